/*
 * Keeps loaded atlas pages in two parallel tables, one of descriptors and one of image sheets, and
 * makes images from them by frame name. The public load calls go through loadPages to loadPage,
 * which reads the descriptor, chooses the picture file, gets a texture and stores both entries
 * under keys that pageKey builds. Lookups rebuild the same keys and walk the pages in number order
 * until a descriptor knows the frame. Unloading removes both entries of a page, while textures
 * live on in the images that share them. A lookup may itself trigger a load, so getting an image
 * can change the tables.
 */
#include "scripts/spriteSheetController.h"

#include <algorithm>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/base/service.h"
#include "config.h"
#include "engine/render/display_metrics.h"  // Required for: pickImageVariant
#include "engine/render/texture.h"

namespace game {
namespace {

// Formats are compared exactly, case included, and the same text becomes part of the table keys.
constexpr std::string_view kRGB888 = "RGB888";
constexpr std::string_view kRGBA8888 = "RGBA8888";

// Tells an unknown pair from a known family that simply has no pages in a format; pageCount gives
// 0 for both. Only the warning in loadPages depends on it.
bool isKnownPair(std::string_view family, std::string_view format) {
  if (format != kRGB888 && format != kRGBA8888) return false;
  for (const SpriteSheetController::FamilyPages& entry : SpriteSheetController::catalogue()) {
    if (entry.family == family) return true;
  }
  return false;
}

// Prefix "sheetinfo_", family "Main", format "RGB888" and page 0 give "sheetinfo_Main_RGB888_0".
// The two tables' keys for one page differ only in the prefix, and storing, finding and erasing
// must all build them here to meet the same entry.
std::string pageKey(std::string_view prefix, std::string_view family, std::string_view format,
                    int page) {
  std::string key(prefix);
  key += family;
  key += '_';
  key += format;
  key += '_';
  key += std::to_string(page);
  return key;
}

// The image sheet of one page: the base rectangles mapped onto whichever
// picture was loaded (the base page or its "@4x" twin).
engine::ImageSheet makeSheet(std::shared_ptr<engine::Texture> texture,
                             const atlas::Descriptor& info) {
  const atlas::Sheet& sheet = info.getSheet();
  // Factors from the descriptor's units to the texture's. A texture as wide as the sheet's content
  // gives 1 and leaves x and width unchanged; one reporting twice that width would double both.
  const float sx = static_cast<float>(texture->width()) / sheet.sheetContentWidth;
  const float sy = static_cast<float>(texture->height()) / sheet.sheetContentHeight;
  // Names by index so that a frame of the sheet carries its own name.
  std::vector<std::string> names(sheet.frames.size());
  // Turns the name-to-index map round into a list by position. Indices count from 1, so index 1
  // names frame 0; the range check keeps a bad index from writing outside the list, and a frame no
  // entry points at keeps an empty name.
  for (const auto& [name, index] : info.frameIndex()) {
    if (index >= 1 && index <= static_cast<int>(names.size())) names[index - 1] = name;
  }
  engine::ImageSheet result;
  // Moved only after width and height have been read above, since the local pointer is null from
  // here on.
  result.texture = std::move(texture);
  result.frames.reserve(sheet.frames.size());
  // The frames keep the descriptor's order, which getImageFromSpriteSheet relies on when it turns
  // a descriptor index into a position in this list.
  for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
    const atlas::FrameRect& r = sheet.frames[i];
    engine::SheetFrame frame;
    frame.name = names[i];
    frame.rect = engine::RectF{r.x * sx, r.y * sy, r.width * sx, r.height * sy};
    result.frames.push_back(std::move(frame));
  }
  return result;
}

}  // namespace

int SpriteSheetController::pageCount(std::string_view family, std::string_view format) {
  for (const FamilyPages& entry : catalogue()) {
    if (entry.family != family) continue;
    if (format == kRGB888) return entry.rgb888;
    if (format == kRGBA8888) return entry.rgba8888;
    return 0;
  }
  return 0;
}

SpriteSheetController::SpriteSheetController(std::string resourceDir,
                                             ContentScaleSource contentScale)
    : resourceDir_(std::move(resourceDir)), contentScale_(std::move(contentScale)) {}

std::string SpriteSheetController::sheetInfoKey(std::string_view family,
                                                std::string_view format, int page) {
  return pageKey("sheetinfo_", family, format, page);
}

std::string SpriteSheetController::sheetImageKey(std::string_view family,
                                                 std::string_view format, int page) {
  return pageKey("sheetimage_", family, format, page);
}

std::string SpriteSheetController::resourceDir() const {
  return resourceDir_.empty() ? engine::paths::resourceDir() : resourceDir_;
}

float SpriteSheetController::contentScale() const {
  return contentScale_ ? contentScale_() : 1.0f;
}

// Every step that can fail comes before the tables are written, so a failed reload leaves a page
// already held as it was. The descriptor is read from disk on each call, even when the texture is
// reused.
bool SpriteSheetController::loadPage(std::string_view family, std::string_view format, int page,
                                     bool inBackground) {
  const std::string stem = atlas::pageStem(family, format, page);
  const std::string dir = resourceDir();
  const std::string infoPath = engine::paths::join(dir, stem + ".json");
  std::string error;
  std::optional<atlas::Descriptor> info = atlas::Descriptor::load(infoPath, &error);
  if (!info) {
    engine::log::printParts("<WARNING> atlas page ", stem, ": no descriptor (", error, ")");
    return false;
  }

  const std::string infoKey = sheetInfoKey(family, format, page);
  const std::string imageKey = sheetImageKey(family, format, page);
  // The scale is asked for at each load. If a reload picks a different picture path, the name
  // comparison below fails and a new texture is made.
  const std::string suffix = config::content().imageSuffix(contentScale());
  const std::string basePath = engine::paths::join(dir, stem + atlas::pageImageExtension(format));
  const std::string imagePath = engine::pickImageVariant(basePath, suffix);

  // A page loaded again from the same file keeps the texture it has.
  std::shared_ptr<engine::Texture> texture;
  if (auto held = sheetimage_.find(imageKey); held != sheetimage_.end() && held->second.texture &&
                                              held->second.texture->name() == imagePath) {
    // Reuse skips the file check, and images made before and after the reload share one texture.
    texture = held->second.texture;
    // Loaded before to be decoded where first needed, and now wanted in
    // the background: its decoding starts on the worker now.
    if (inBackground) texture->want();
  } else {
    std::error_code ec;
    // The error-code form does not throw; a path that cannot be examined counts as no picture.
    if (!std::filesystem::is_regular_file(imagePath, ec)) {
      engine::log::printParts("<WARNING> atlas page ", stem, ": no picture");
      return false;
    }
    // Its size is the descriptor's, in base pixels, whichever variant of
    // the file is read.
    const atlas::Sheet& sheet = info->getSheet();
    // In the background the worker gets the picture now; otherwise the texture is given the
    // worker's shared pointer for a want() that comes later.
    texture = inBackground ? engine::Texture::decodeInBackground(imagePath, sheet.sheetContentWidth,
                                                                 sheet.sheetContentHeight, *decoder_)
                           : engine::Texture::decodeWhenWanted(imagePath, sheet.sheetContentWidth,
                                                               sheet.sheetContentHeight, decoder_, true);
    if (!texture) return false;
  }

  // Must run before the next line, which moves the descriptor out of `info`.
  engine::ImageSheet sheet = makeSheet(std::move(texture), *info);
  // A reload assigns into the existing map entry, so pointers handed out by pageInfo and pageSheet
  // stay valid but show the new content.
  sheetinfo_.insert_or_assign(infoKey, std::move(*info));
  sheetimage_.insert_or_assign(imageKey, std::move(sheet));
  return true;
}

void SpriteSheetController::loadSpriteSheet(std::string_view family, std::string_view format) {
  loadPages(family, format, false);
}

void SpriteSheetController::loadBothSpriteSheetsInBackground(std::string_view family) {
  loadPages(family, kRGB888, true);
  loadPages(family, kRGBA8888, true);
}

// An unknown pair is only logged: its count is 0, so the loop does not run. A page that fails does
// not stop the ones after it. The kMaxPages bound matches the range that unloading and lookups
// probe, so no page is stored where they would not find it.
void SpriteSheetController::loadPages(std::string_view family, std::string_view format, bool inBackground) {
  const int count = pageCount(family, format);
  if (!isKnownPair(family, format)) {
    engine::log::printParts("<WARNING> atlas: no family '", family, "' in format '", format, "'");
  }
  for (int page = 0; page < kMaxPages && page < count; ++page) loadPage(family, format, page, inBackground);
}

// Probes every possible page number instead of asking the catalogue, and steps over gaps, so pages
// after a missing one are dropped too.
void SpriteSheetController::unloadSpriteSheet(std::string_view family, std::string_view format) {
  for (int page = 0; page < kMaxPages; ++page) {
    auto info = sheetinfo_.find(sheetInfoKey(family, format, page));
    if (info == sheetinfo_.end()) continue;
    sheetimage_.erase(sheetImageKey(family, format, page));
    sheetinfo_.erase(info);
  }
}

void SpriteSheetController::loadBothSpriteSheets(std::string_view family) {
  loadSpriteSheet(family, kRGB888);
  loadSpriteSheet(family, kRGBA8888);
}

void SpriteSheetController::unloadBothSpriteSheets(std::string_view family) {
  unloadSpriteSheet(family, kRGB888);
  unloadSpriteSheet(family, kRGBA8888);
}

bool SpriteSheetController::isPageLoaded(std::string_view family, std::string_view format,
                                         int page) const {
  return sheetinfo_.count(sheetInfoKey(family, format, page)) != 0;
}

bool SpriteSheetController::isLoaded(std::string_view family, std::string_view format) const {
  return isPageLoaded(family, format, 0);
}

// With no page held the answer is true, because all_of accepts an empty list; a caller that needs
// the pictures must load the family first.
bool SpriteSheetController::isDecoded(std::string_view family) const {
  const std::vector<std::shared_ptr<engine::Texture>> pages = pageTextures(family);
  return std::all_of(pages.begin(), pages.end(), [](const auto& t) { return t->ready(); });
}

// Loads nothing. The returned shared pointers keep the textures alive even if the family is
// unloaded meanwhile.
std::vector<std::shared_ptr<engine::Texture>> SpriteSheetController::pageTextures(std::string_view family) const {
  std::vector<std::shared_ptr<engine::Texture>> textures;
  for (std::string_view format : {kRGB888, kRGBA8888}) {
    for (int page = 0; page < kMaxPages; ++page) {
      const engine::ImageSheet* sheet = pageSheet(family, format, page);
      if (sheet && sheet->texture) textures.push_back(sheet->texture);
    }
  }
  return textures;
}

// The pointer refers to the table's own entry and dangles once that page is unloaded.
const atlas::Descriptor* SpriteSheetController::pageInfo(std::string_view family,
                                                         std::string_view format,
                                                         int page) const {
  auto it = sheetinfo_.find(sheetInfoKey(family, format, page));
  return it == sheetinfo_.end() ? nullptr : &it->second;
}

const engine::ImageSheet* SpriteSheetController::pageSheet(std::string_view family,
                                                           std::string_view format,
                                                           int page) const {
  auto it = sheetimage_.find(sheetImageKey(family, format, page));
  return it == sheetimage_.end() ? nullptr : &it->second;
}

// The lowest-numbered page that holds the name wins, and pages not held are skipped.
std::unique_ptr<engine::Image> SpriteSheetController::getImageFromSpriteSheet(
    std::string_view family, std::string_view format, std::string_view frameName, float width,
    float height) {
  // Page 0 stands for the whole pair here, so a pair whose page 0 could not be loaded is tried
  // again at each call.
  if (!isLoaded(family, format)) loadSpriteSheet(family, format);
  for (int page = 0; page < kMaxPages; ++page) {
    const atlas::Descriptor* info = pageInfo(family, format, page);
    if (!info) continue;
    std::optional<int> index = info->getFrameIndex(frameName);
    if (!index) continue;
    const engine::ImageSheet* sheet = pageSheet(family, format, page);
    if (!sheet) return nullptr;
    // Shown soon, most likely: its decoding starts now.
    if (sheet->texture) sheet->texture->want();
    // Descriptor indices count from 1, the display list's from 0.
    return engine::Image::fromSheet(*sheet, *index - 1, width, height);
  }
  engine::log::printParts("<WARNING> atlas: no frame '", frameName, "' in ", family, " / ",
                          format);
  return nullptr;
}

engine::Ref<engine::DisplayObject> SpriteSheetController::placeImage(
    engine::Group& group, std::string_view family, std::string_view format, std::string_view frameName,
    float width, float height, float x, float y) {
  std::unique_ptr<engine::Image> image = getImageFromSpriteSheet(family, format, frameName, width, height);
  if (!image) return {};
  // Position and name are set before the insert, because moving the image into the group leaves
  // this pointer null.
  image->x = x;
  image->y = y;
  image->name = std::string(frameName);
  return group.insert(std::move(image));
}

SpriteSheetController& spriteSheetController() {
  return engine::Service<SpriteSheetController>::get();
}

// When no image can be made, placeImage adds nothing to the group, so the plate is the only object
// inserted. It takes the same size, position and name, and callers can treat either result alike.
engine::Ref<engine::DisplayObject> placeImageOrPlate(engine::Group& group, std::string_view family,
                                                     std::string_view format,
                                                     std::string_view frameName, float width,
                                                     float height, float x, float y) {
  engine::Ref<engine::DisplayObject> image =
      spriteSheetController().placeImage(group, family, format, frameName, width, height, x, y);
  if (image) return image;
  engine::Ref<engine::Rect> plate = group.emplace<engine::Rect>(width, height);
  plate->fill = engine::Color::rgb255(90, 90, 96);
  plate->x = x;
  plate->y = y;
  plate->name = std::string(frameName);
  return plate;
}

}  // namespace game
