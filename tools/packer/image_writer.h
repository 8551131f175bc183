// Writes a rendered atlas page to disk: PNG with its alpha for "RGBA8888"
// pages, JPEG over a white backdrop for "RGB888" pages.
//
// Both writers are deterministic: cairo's PNG writer stores no time stamp,
// and the JPEG settings are fixed (quality kJpegQuality, no chroma
// subsampling so the 2 x 2 "pixel" frame keeps its colour, Huffman tables
// optimised, integer DCT), so the same pixels always give the same bytes.
// Files are written under a temporary name and renamed into place, so an
// interrupted build never leaves a half-written page behind.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>

namespace atlas {

inline constexpr int kJpegQuality = 92;

// `surface` must be a CAIRO_FORMAT_ARGB32 image surface. Returns false and
// sets `error` on failure.
bool writePng(cairo_surface_t* surface, const std::filesystem::path& file, std::string* error);
bool writeJpeg(cairo_surface_t* surface, const std::filesystem::path& file, std::string* error);
bool writeTextFile(const std::string& text, const std::filesystem::path& file, std::string* error);

}  // namespace atlas
