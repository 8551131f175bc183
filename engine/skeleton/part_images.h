// Pictures for a skeleton's regions: the image factories a skeleton is
// given (skeleton.h), drawing each region as an image file or as a frame of
// an atlas page, named after the region.
//
// PartImages reads every picture a skeleton data can show when it is made,
// so that decoding happens while a screen is built and the frame that first
// shows a region only makes an image object. A picture file that some
// PartImages (or an image made from it) still holds is not decoded again.
//
// Region names come from the skeleton file and are outside input: a name is
// joined onto the folder only when it stays inside it (engine/base/paths.h);
// any other name has no picture.
//
// Depends on engine/render (textures) and the display list. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/display_object.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine::skeleton {

class PartImages {
 public:
  // Reads "<folder>/<region name>.png" once for each region name of `data`.
  // The names whose picture cannot be read are added to `missing` (when
  // given), each once.
  static std::shared_ptr<const PartImages> fromFolder(const SkeletonData& data, const std::string& folder,
                                                      std::vector<std::string>* missing = nullptr);

  // A new image of the region's picture at the region's size, or nullptr
  // when it has none.
  std::unique_ptr<Image> make(const RegionData& region) const;
  std::size_t size() const { return textures_.size(); }

 private:
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
};

// A factory that draws every region with its picture from `images`.
Skeleton::ImageFactory fileImageFactory(std::shared_ptr<const PartImages> images);
// A factory that draws every region as the frame of `sheet` with the
// region's name (nothing for a name the sheet does not hold).
Skeleton::ImageFactory sheetImageFactory(std::shared_ptr<const ImageSheet> sheet);

}  // namespace engine::skeleton
