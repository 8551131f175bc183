// Textures and pixel pictures.
//
// A Texture is a picture loaded from a file (PNG or JPEG through SDL2_image)
// or made in memory, in RGBA. Textures are shared: an atlas loader and every
// image cut from it hold the same shared_ptr, so dropping the atlas never
// breaks an image already made.
//
// Size: width() and height() are the picture's nominal size, fixed when the
// texture is made; renderers map source rectangles by it, so a picture whose
// file turns out larger (a double-resolution page described in base pixels)
// still shows whole. pixelWidth() / pixelHeight() are the pixels decoded.
//
// Pixels: a texture may be made before its pixels exist
// (decodeInBackground: the file is decoded on a worker thread while the
// frames go on; ready() tells when), or before anyone wants them
// (decodeWhenWanted: nothing is decoded until want(), ready() or surface()
// asks, so a picture nobody shows is never decoded). Renderers skip a
// texture that is not ready until its pixels come, except one to be drawn
// whole (drawnWhole) and in a capture, where they wait for them. Once a renderer holds its
// own copy (uploaded), a texture read from a file lets its pixels go
// (releasePixels), so each picture is in memory once; asking for them again
// (surface(), pixel(), another renderer) reads the file again.
//
// A PixelBuffer is a read-back picture (RGBA, 8 bits per channel, rows top
// to bottom) that can be saved as PNG or JPEG.
//
// Needs SDL2 and SDL2_image, but no window and no video driver. Textures
// are made, used and dropped on the main thread; only the decoding itself
// runs on the worker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/geometry.h"

struct SDL_Surface;

namespace engine {

class Worker;

class Texture {
 public:
  // Takes ownership of the surface (converted to RGBA32 if needed). The
  // nominal size is the surface's. `path`: the file it was read from, which
  // lets the pixels go after upload; empty for pictures made in memory,
  // which keep them.
  explicit Texture(SDL_Surface* surface, std::string name = {}, std::string path = {});
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Decodes `path` on `worker` (which it must not outlive unless it is
  // ready: a texture that needs its pixels after the worker has gone reads
  // the file itself). `width` x `height` is the nominal size.
  static std::shared_ptr<Texture> decodeInBackground(const std::string& path, int width, int height,
                                                     Worker& worker);
  // Decodes `path` only once its pixels are wanted: on `worker` from want()
  // or ready() on, on the calling thread when surface() comes first (or the
  // worker is gone). `drawnWhole`: renderers wait for the pixels rather
  // than draw without the picture until they come.
  static std::shared_ptr<Texture> decodeWhenWanted(const std::string& path, int width, int height,
                                                   std::weak_ptr<Worker> worker, bool drawnWhole);
  // Asks for the pixels: their decoding starts in the background unless
  // they are there or on their way. Never waits.
  void want() const;
  // Whether the pixels were asked for (or are there); never asks.
  bool wanted() const;
  // Whether the pixels are there, without asking for them.
  bool decoded() const;
  bool drawnWhole() const { return drawnWhole_; }

  int width() const { return width_; }   // nominal
  int height() const { return height_; }
  // Decoded pixels; 0 until the pixels have been there once.
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  const std::string& name() const { return name_; }
  // Never reused within one run of the program: renderers key their copies
  // by it.
  std::uint64_t id() const { return id_; }

  // True once the pixels have been decoded (or failed to be: then surface()
  // is null). Never blocks; asks for them (want) when nobody has.
  bool ready() const;
  // The pixels, waiting for the decoding or reading the file again when
  // needed; nullptr when the file cannot be read.
  SDL_Surface* surface() const;
  // Colour at a decoded pixel (tests, hit masks); transparent black outside.
  Color pixel(int x, int y) const;

  // Renderers, once they hold their own copy: lets the pixels go when they
  // can be read from the file again. True when they went.
  bool releasePixels();
  bool holdsPixels() const { return surface_ != nullptr; }
  // True when every pixel is fully opaque: a picture read from a file
  // without an alpha channel (a JPEG page). Known once the pixels have been
  // there; renderers draw such a picture without blending and leave out
  // what it covers.
  bool opaque() const { return opaque_; }

  struct Decode;  // the worker's half (texture.cpp)
  friend std::shared_ptr<Texture> loadTexture(const std::string& path, int width, int height);
  friend std::shared_ptr<Texture> loadTexture(const std::string& path);

 private:
  Texture(std::string path, int width, int height);
  void take(SDL_Surface* surface, bool opaque) const;

  mutable SDL_Surface* surface_ = nullptr;
  mutable std::shared_ptr<Decode> decode_;  // while the worker may still decode
  int width_ = 0, height_ = 0;
  mutable int pixelWidth_ = 0, pixelHeight_ = 0;
  mutable bool opaque_ = false;
  bool drawnWhole_ = false;
  std::string name_;
  std::string path_;
  std::uint64_t id_;
};

// Loads a PNG or JPEG whose nominal size is `width` x `height` (a page
// described in base pixels, whichever variant of the file is read).
// nullptr (logged) when the file is missing or unreadable.
std::shared_ptr<Texture> loadTexture(const std::string& path, int width, int height);

// Loads a PNG or JPEG. Returns nullptr (and logs) when the file is missing or
// unreadable.
std::shared_ptr<Texture> loadTexture(const std::string& path);

// Lets go of what SDL keeps for the calling thread (its last error): for
// the end of a worker thread that decoded or wrote pictures (Worker's
// atThreadEnd).
void forgetPictureThreadState();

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
