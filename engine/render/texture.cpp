// Textures as RGBA surfaces, and writing read-back pictures to files.
#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "engine/base/log.h"

namespace engine {
namespace {

constexpr int kJpegQuality = 90;

std::uint64_t nextTextureId() {
  // Textures may be made on a worker thread (pages decoded in the background).
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// Once per program, whichever thread gets here first.
void ensureImageLoaders() {
  static std::once_flag once;
  std::call_once(once, [] {
    const int want = IMG_INIT_PNG | IMG_INIT_JPG;
    if ((IMG_Init(want) & want) != want) {
      log::printParts("render: picture loaders incomplete: ", IMG_GetError());
    }
  });
}

std::string lowerExtension(const std::string& path) {
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

Texture::Texture(SDL_Surface* surface, std::string name) : name_(std::move(name)), id_(nextTextureId()) {
  if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    surface = converted;
  }
  surface_ = surface;
  if (surface_) {
    width_ = surface_->w;
    height_ = surface_->h;
  }
}

Texture::~Texture() {
  if (surface_) SDL_FreeSurface(surface_);
}

Color Texture::pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color{0, 0, 0, 0};
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
  const std::uint8_t* p = row + x * 4;
  return Color::rgb255(p[0], p[1], p[2], p[3]);
}

std::shared_ptr<Texture> loadTexture(const std::string& path) {
  ensureImageLoaders();
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) {
    log::printParts("render: cannot load picture ", path, ": ", IMG_GetError());
    return nullptr;
  }
  auto texture = std::make_shared<Texture>(surface, path);
  if (!texture->surface()) {
    log::printParts("render: cannot convert picture ", path, ": ", SDL_GetError());
    return nullptr;
  }
  return texture;
}

std::shared_ptr<Texture> makeSolidTexture(int width, int height, Color color) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height),
                                                        32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  auto to8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  SDL_FillRect(surface, nullptr,
               SDL_MapRGBA(surface->format, to8(color.r), to8(color.g), to8(color.b), to8(color.a)));
  return std::make_shared<Texture>(surface, "solid");
}

Color PixelBuffer::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color{0, 0, 0, 0};
  const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  return Color::rgb255(p[0], p[1], p[2], p[3]);
}

std::string writePixels(const PixelBuffer& pixels, const std::string& path) {
  if (pixels.empty() || pixels.rgba.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 4) {
    return "no picture to save as " + path;
  }
  const std::string ext = lowerExtension(path);
  if (ext != "png" && ext != "jpg" && ext != "jpeg") return "unknown picture type for " + path;
  ensureImageLoaders();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width, pixels.height, 32,
      pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return std::string("cannot wrap picture: ") + SDL_GetError();
  // Beside the target, so the rename below stays on one file system.
  const std::string partial = path + ".part";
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
  if (!error.empty()) std::filesystem::remove(partial, ec);
  return error;
}

bool savePixels(const PixelBuffer& pixels, const std::string& path) {
  const std::string error = writePixels(pixels, path);
  if (!error.empty()) log::printParts("render: ", error);
  return error.empty();
}

}  // namespace engine
