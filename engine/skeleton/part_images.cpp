#include "engine/skeleton/part_images.h"

#include <filesystem>

#include "engine/base/paths.h"
#include "engine/render/texture.h"

namespace engine::skeleton {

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
      if (!path.empty() && std::filesystem::is_regular_file(path, ec)) texture = loadTexture(path);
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
