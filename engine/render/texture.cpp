// Textures as RGBA surfaces, and writing read-back pictures to files.
#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>  // Required for: std::once_flag
#include <optional>

#include "engine/base/claimed_work.h"
#include "engine/base/log.h"
#include "engine/base/worker.h"

namespace engine {
namespace {

constexpr int kJpegQuality = 90;

// The atomic increment gives each caller a different number, starting at 1.
std::uint64_t nextTextureId() {
  // Textures may be made on a worker thread (pages decoded in the background).
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// Once per program, whichever thread gets here first.
void ensureImageLoaders() {
  // IMG_Init returns the loaders that are available, so the result is compared with the wanted
  // set. A missing loader is only logged; pictures of the other type can still be read.
  static std::once_flag once;
  std::call_once(once, [] {
    const int want = IMG_INIT_PNG | IMG_INIT_JPG;
    if ((IMG_Init(want) & want) != want) {
      log::printParts("render: picture loaders incomplete: ", IMG_GetError());
    }
  });
}

// "shots/Page.JPG" gives "jpg", and a path without a dot gives "". The cast through unsigned char
// matters because tolower is undefined for negative char values.
std::string lowerExtension(const std::string& path) {
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// RGBA32 pixels of a file, or nullptr with `error` set; `opaque` tells
// whether the file had no alpha channel (nor a transparent colour). Logs
// nothing and touches nothing shared: runs on the worker as well as the
// main thread.
SDL_Surface* decodeFile(const std::string& path, std::string* error, bool* opaque) {
  ensureImageLoaders();
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) {
    *error = "cannot load picture " + path + ": " + IMG_GetError();
    return nullptr;
  }
  *opaque = surface->format->Amask == 0 && !SDL_HasColorKey(surface) && !surface->format->palette;
  if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    surface = converted;
    if (!surface) *error = "cannot convert picture " + path + ": " + SDL_GetError();
  }
  return surface;
}

}  // namespace

// The decoding of one file, shared by the texture and the worker's job:
// the worker does it unless the main thread, needing the pixels first, has
// claimed it.
struct Decoded {
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface{nullptr, SDL_FreeSurface};
  std::string error;
  bool opaque = false;
};
struct Texture::Decode {
  explicit Decode(const std::string& file)
      : path(file), work([file] {
          Decoded d;
          d.surface.reset(decodeFile(file, &d.error, &d.opaque));
          return d;
        }) {}
  std::string path;
  ClaimedWork<Decoded> work;
  // Main thread only: the worker to post to when wanted, and whether that
  // was done (a decoding asked for at once is posted when made).
  std::weak_ptr<Worker> worker;
  bool posted = true;
};

Texture::Texture(SDL_Surface* surface, std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path)), id_(nextTextureId()) {
  if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    surface = converted;
  }
  take(surface, false);
  width_ = pixelWidth_;
  height_ = pixelHeight_;
}

// Makes a texture without pixels. The nominal size comes from the caller, and surface() fills in
// the rest on demand.
Texture::Texture(std::string path, int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), name_(path), path_(std::move(path)),
      id_(nextTextureId()) {}

Texture::~Texture() {
  if (surface_) SDL_FreeSurface(surface_);
}

std::shared_ptr<Texture> Texture::decodeInBackground(const std::string& path, int width, int height,
                                                     Worker& worker) {
  ensureImageLoaders();  // once, here on the main thread
  std::shared_ptr<Texture> texture(new Texture(path, width, height));
  auto decode = std::make_shared<Decode>(path);
  texture->decode_ = decode;
  std::weak_ptr<Decode> job = decode;
  // A texture dropped before its turn is never decoded.
  worker.run([job] {
    if (auto d = job.lock()) d->work.run();
  });
  return texture;
}

std::shared_ptr<Texture> Texture::decodeWhenWanted(const std::string& path, int width, int height,
                                                   std::weak_ptr<Worker> worker, bool drawnWhole) {
  ensureImageLoaders();  // once, here on the main thread
  std::shared_ptr<Texture> texture(new Texture(path, width, height));
  auto decode = std::make_shared<Decode>(path);
  decode->worker = std::move(worker);
  decode->posted = false;
  texture->decode_ = decode;
  texture->drawnWhole_ = drawnWhole;
  return texture;
}

void Texture::want() const {
  if (!decode_ || decode_->posted) return;
  decode_->posted = true;
  std::shared_ptr<Worker> worker = decode_->worker.lock();
  if (!worker) return;  // decoded where it is first needed
  std::weak_ptr<Decode> job = decode_;
  worker->run([job] {
    if (auto d = job.lock()) d->work.run();
  });
}

bool Texture::wanted() const { return !decode_ || decode_->posted || decode_->work.finished(); }

bool Texture::decoded() const { return !decode_ || decode_->work.finished(); }

void Texture::take(SDL_Surface* surface, bool opaque) const {
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = surface;
  if (surface_) {
    pixelWidth_ = surface_->w;
    pixelHeight_ = surface_->h;
    opaque_ = opaque;
  }
}

bool Texture::ready() const {
  if (!decode_) return true;
  want();
  if (!decode_->work.finished()) return false;
  surface();  // takes the result
  return true;
}

SDL_Surface* Texture::surface() const {
  if (decode_) {
    decode_->work.wait();
    std::optional<Decoded> done = decode_->work.take();
    decode_.reset();
    SDL_Surface* result = done ? done->surface.release() : nullptr;
    if (done && !done->error.empty()) log::printParts("render: ", done->error);
    take(result, done && done->opaque);
    if (result && (pixelWidth_ != width_ || pixelHeight_ != height_)) {
      // Shown whole all the same: renderers map by the nominal size.
      if (pixelWidth_ * height_ != pixelHeight_ * width_) {
        log::printParts("render: ", path_, " is ", pixelWidth_, " x ", pixelHeight_, ", not in the proportion of ",
                        width_, " x ", height_);
      }
    }
    return surface_;
  }
  if (!surface_ && !path_.empty()) {
    // Released after an upload and wanted again: read the file once more.
    std::string error;
    bool opaque = false;
    SDL_Surface* again = decodeFile(path_, &error, &opaque);
    take(again, opaque);
    if (!error.empty()) log::printParts("render: ", error);
  }
  return surface_;
}

Color Texture::pixel(int x, int y) const {
  SDL_Surface* s = surface();
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return Color{0, 0, 0, 0};
  // Rows are stepped by pitch and not by width * 4, because a surface may pad its rows.
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
  const std::uint8_t* p = row + x * 4;
  return Color::rgb255(p[0], p[1], p[2], p[3]);
}

bool Texture::releasePixels() {
  // Refuses a picture made in memory, which could not be read again, and one whose decoding has
  // not been collected yet.
  if (path_.empty() || decode_ || !surface_) return false;
  SDL_FreeSurface(surface_);
  surface_ = nullptr;
  return true;
}

std::shared_ptr<Texture> loadTexture(const std::string& path) {
  std::string error;
  bool opaque = false;
  SDL_Surface* surface = decodeFile(path, &error, &opaque);
  if (!surface) {
    log::printParts("render: ", error);
    return nullptr;
  }
  auto texture = std::make_shared<Texture>(surface, path, path);
  texture->opaque_ = opaque;
  return texture;
}

// Reads the file at its own size, then overrides only the nominal size; the decoded pixel size
// stays as loaded.
std::shared_ptr<Texture> loadTexture(const std::string& path, int width, int height) {
  std::shared_ptr<Texture> texture = loadTexture(path);
  if (texture) {
    texture->width_ = std::max(0, width);
    texture->height_ = std::max(0, height);
  }
  return texture;
}

void forgetPictureThreadState() { SDL_TLSCleanup(); }

std::shared_ptr<Texture> makeSolidTexture(int width, int height, Color color) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height),
                                                        32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  // Clamps, then rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.
  auto to8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  SDL_FillRect(surface, nullptr,
               SDL_MapRGBA(surface->format, to8(color.r), to8(color.g), to8(color.b), to8(color.a)));
  return std::make_shared<Texture>(surface, "solid");
}

Color PixelBuffer::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color{0, 0, 0, 0};
  // Widening y before the multiplication keeps the offset from overflowing int in large pictures.
  const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  return Color::rgb255(p[0], p[1], p[2], p[3]);
}

std::string writePixels(const PixelBuffer& pixels, const std::string& path) {
  // The surface below reads width * height * 4 bytes straight from the vector, so a shorter buffer
  // is turned away here.
  if (pixels.empty() || pixels.rgba.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 4) {
    return "no picture to save as " + path;
  }
  const std::string ext = lowerExtension(path);
  if (ext != "png" && ext != "jpg" && ext != "jpeg") return "unknown picture type for " + path;
  ensureImageLoaders();
  // Wraps the caller's bytes without copying them. Freeing the surface leaves them alone, and
  // `pixels` must stay unchanged until the file is written.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width, pixels.height, 32,
      pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return std::string("cannot wrap picture: ") + SDL_GetError();
  // Beside the target, so the rename below stays on one file system.
  const std::string partial = path + ".part";
  // The format comes from the extension of `path`, since the partial name ends in ".part".
  const int rc = ext == "png" ? IMG_SavePNG(surface, partial.c_str())
                              : IMG_SaveJPG(surface, partial.c_str(), kJpegQuality);
  SDL_FreeSurface(surface);
  std::string error;
  std::error_code ec;
  if (rc != 0) {
    error = "cannot write " + path + ": " + IMG_GetError();
  } else {
    std::filesystem::rename(partial, path, ec);
    if (ec) error = "cannot put the picture in place as " + path + ": " + ec.message();
  }
  // Clears away the partial file after either kind of failure. The message was built before this,
  // so reusing `ec` loses nothing.
  if (!error.empty()) std::filesystem::remove(partial, ec);
  return error;
}

bool savePixels(const PixelBuffer& pixels, const std::string& path) {
  const std::string error = writePixels(pixels, path);
  if (!error.empty()) log::printParts("render: ", error);
  return error.empty();
}

}  // namespace engine
