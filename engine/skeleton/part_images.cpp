#include "engine/skeleton/part_images.h"

#include <filesystem>

#include "engine/base/paths.h"
#include "engine/render/texture.h"

namespace engine::skeleton {

namespace {

// Pictures in use by any skeleton, by path: the run and the drowning of one
// robot share their folder, and a picture is decoded once while either
// holds it. Weak, so nothing is kept once the last image lets go.
std::shared_ptr<Texture> sharedTexture(const std::string& path) {
  static std::map<std::string, std::weak_ptr<Texture>, std::less<>> inUse;
  if (auto it = inUse.find(path); it != inUse.end()) {
    if (auto texture = it->second.lock()) return texture;
  }
  std::erase_if(inUse, [](const auto& entry) { return entry.second.expired(); });
  auto texture = loadTexture(path);
  if (texture) inUse[path] = texture;
  return texture;
}

}  // namespace

std::shared_ptr<const PartImages> PartImages::fromFolder(const SkeletonData& data, const std::string& folder,
                                                         std::vector<std::string>* missing) {
  auto images = std::make_shared<PartImages>();
  std::map<std::string, bool, std::less<>> tried;
  for (const SlotData& slot : data.slots) {
    for (const RegionData& region : slot.regions) {
      if (!tried.emplace(region.name, true).second) continue;
      const std::string path = paths::join(folder, region.name + ".png");
      std::shared_ptr<Texture> texture;
      std::error_code ec;
      // A name that climbs out of the folder gives no path, and no picture.
      if (!path.empty() && std::filesystem::is_regular_file(path, ec)) texture = sharedTexture(path);
      if (texture) {
        images->textures_.emplace(region.name, std::move(texture));
      } else if (missing) {
        missing->push_back(region.name);
      }
    }
  }
  return images;
}

std::unique_ptr<Image> PartImages::make(const RegionData& region) const {
  auto it = textures_.find(region.name);
  if (it == textures_.end()) return nullptr;
  return std::make_unique<Image>(it->second, region.width, region.height);
}

Skeleton::ImageFactory fileImageFactory(std::shared_ptr<const PartImages> images) {
  return [images = std::move(images)](const SlotData&, const RegionData& region) -> std::unique_ptr<DisplayObject> {
    if (!images) return nullptr;
    return images->make(region);
  };
}

Skeleton::ImageFactory sheetImageFactory(std::shared_ptr<const ImageSheet> sheet) {
  return [sheet = std::move(sheet)](const SlotData&, const RegionData& region) -> std::unique_ptr<DisplayObject> {
    if (!sheet) return nullptr;
    return Image::fromSheet(*sheet, sheet->findFrame(region.name), region.width, region.height);
  };
}

}  // namespace engine::skeleton
