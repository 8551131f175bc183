// Textures and pixel pictures.
//
// A Texture is a picture loaded from a file (PNG or JPEG through SDL2_image)
// and kept in memory in RGBA; renderers upload it on first draw and drop
// their copy once the last shared_ptr to it is gone. Textures are shared:
// an atlas loader and every image cut from it hold the same shared_ptr, so
// dropping the atlas never breaks an image already made.
//
// A PixelBuffer is a read-back picture (RGBA, 8 bits per channel, rows top
// to bottom) that can be saved as PNG or JPEG.
//
// Needs SDL2 and SDL2_image, but no window and no video driver.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/geometry.h"

struct SDL_Surface;

namespace engine {

class Texture {
 public:
  // Takes ownership of the surface (converted to RGBA32 if needed).
  explicit Texture(SDL_Surface* surface, std::string name = {});
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }   // pixels
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  // Never reused within one run of the program: renderers key their GPU
  // copies by it.
  std::uint64_t id() const { return id_; }
  SDL_Surface* surface() const { return surface_; }
  // Colour at a pixel (tests, hit masks); transparent black outside.
  Color pixel(int x, int y) const;

 private:
  SDL_Surface* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  std::string name_;
  std::uint64_t id_;
};

// Loads a PNG or JPEG. Returns nullptr (and logs) when the file is missing or
// unreadable.
std::shared_ptr<Texture> loadTexture(const std::string& path);

// A texture of one colour (tests, placeholders).
std::shared_ptr<Texture> makeSolidTexture(int width, int height, Color color);

struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4

  Color at(int x, int y) const;  // transparent black outside
  bool empty() const { return width <= 0 || height <= 0; }
};

// Writes the picture; the format follows the extension (".png", or ".jpg" /
// ".jpeg" at quality 90). Replaces an existing file only once the new one is
// whole (it is written beside it first), so a reader never finds half a
// picture under the name. False on failure, the old file then untouched.
bool savePixels(const PixelBuffer& pixels, const std::string& path);
// The same, logging nothing: what went wrong, or "" on success. Touches no
// renderer and no main-thread state, so it may run on a worker thread with
// pixels of its own.
std::string writePixels(const PixelBuffer& pixels, const std::string& path);

}  // namespace engine
