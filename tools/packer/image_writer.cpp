/*
 * Saves cairo surfaces as PNG or JPEG and strings as plain files, each through a temporary sibling
 * that commit() renames once the content is complete. Failures come back as false, with a message
 * if `error` is given. The temporary name depends on the target alone, so two threads must not
 * write the same target at once.
 */
#include "tools/packer/image_writer.h"

#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#include <jpeglib.h>  // libjpeg-turbo's libjpeg-6b interface

namespace atlas {

namespace {

// Appends to the full name instead of replacing the extension: a.png and a.json get a.png.tmp and
// a.json.tmp and cannot collide. Staying in the same directory also keeps the rename within one
// file system.
std::filesystem::path temporaryFor(const std::filesystem::path& file) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  return tmp;
}

bool commit(const std::filesystem::path& tmp, const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    if (error) *error = "cannot move " + tmp.string() + " into place";
    return false;
  }
  return true;
}

}  // namespace

bool writePng(cairo_surface_t* surface, const std::filesystem::path& file, std::string* error) {
  const auto tmp = temporaryFor(file);
  cairo_surface_flush(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, tmp.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    if (error) *error = "cannot write " + file.string() + ": " + cairo_status_to_string(status);
    // The error_code overload does not throw, so a failed clean-up cannot hide the write error
    // already reported.
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return commit(tmp, file, error);
}

bool writeJpeg(cairo_surface_t* surface, const std::filesystem::path& file, std::string* error) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // The loop below reads 32-bit pixels with alpha in the top byte, which holds for ARGB32 only.
  if (!data || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    if (error) *error = "page surface is not ARGB32";
    return false;
  }

  const auto tmp = temporaryFor(file);
  FILE* out = std::fopen(tmp.c_str(), "wb");
  if (!out) {
    if (error) *error = "cannot open " + tmp.string();
    return false;
  }
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Must follow in_color_space, which it reads, and precede the settings below, which it would
  // reset.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
  // The defaults store chroma at half resolution; a factor of 1 for every component keeps it full.
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  cinfo.optimize_coding = TRUE;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&cinfo, TRUE);

  std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The stride counts bytes and may include padding, so the row offset is applied before the
    // cast to pixels.
    const auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(cinfo.next_scanline) * stride);
    for (int x = 0; x < width; ++x) {
      // Premultiplied ARGB over white: out = colour + (255 - alpha).
      const uint32_t p = src[x];
      // Premultiplied channels do not exceed alpha, so the sums stay within 255. Half-transparent
      // red with alpha 128 and red 128 gives white 127, hence 255, 127, 127; a fully transparent
      // pixel gives pure white.
      const unsigned a = p >> 24;
      const unsigned white = 255 - a;
      row[x * 3 + 0] = static_cast<JSAMPLE>(((p >> 16) & 0xff) + white);
      row[x * 3 + 1] = static_cast<JSAMPLE>(((p >> 8) & 0xff) + white);
      row[x * 3 + 2] = static_cast<JSAMPLE>((p & 0xff) + white);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Buffered data may fail only when flushed, so the result is taken before fclose() and before
  // the rename.
  const bool ok = std::fflush(out) == 0 && !std::ferror(out);
  std::fclose(out);
  if (!ok) {
    if (error) *error = "cannot write " + tmp.string();
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return commit(tmp, file, error);
}

bool writeTextFile(const std::string& text, const std::filesystem::path& file, std::string* error) {
  const auto tmp = temporaryFor(file);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing here brings a late write failure into the stream state; the destructor would
    // swallow it. The enclosing block closes the file before commit() moves it.
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + tmp.string();
      return false;
    }
  }
  return commit(tmp, file, error);
}

}  // namespace atlas
