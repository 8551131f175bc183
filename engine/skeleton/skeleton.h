// A posed figure made from skeleton data: its bones and slots as they stand
// now, and the display group in which its pictures are drawn.
//
// Each skeleton has a group of its own, inserted into the group it is made
// in; the group belongs to that parent (removing the parent, or the group,
// removes the skeleton's pictures) and the skeleton holds only a handle, so
// every operation is safe after the group has gone (it does nothing).
//
// Pictures: the first time a slot shows a region, updateWorldTransform asks
// the image factory for a picture of it and inserts that into the group;
// from then on the same picture is placed, turned, scaled, tinted and put in
// draw order by every updateWorldTransform. A picture that has been moved
// out of the group (or removed) has been given away: it is neither posed
// nor made again. Without a factory, or when the factory gives nothing,
// nothing is drawn for that region (and it is not asked again).
//
// The display list draws a picture from a position, a rotation and two
// scales, so the shear of a non-uniformly scaled parent with turned children
// is not drawn (see FORMAT.md).
//
// Depends on the display list. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/scene/display_object.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine::skeleton {

// A bone as it stands now: its local transform and, after
// updateWorldTransform, its transform into the skeleton's group.
struct Bone {
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  Affine world;
};

struct Slot {
  int attachment = -1;  // region shown, -1: none
  Color color;
};

class Skeleton {
 public:
  // Gives the picture for a region of a slot, detached (the skeleton
  // inserts it), or nullptr for none. Called from updateWorldTransform.
  using ImageFactory =
      std::function<std::unique_ptr<DisplayObject>(const SlotData& slot, const RegionData& region)>;

  // Makes the skeleton's group on top of `parent`, in the setup pose.
  // `data` must not be null.
  Skeleton(std::shared_ptr<const SkeletonData> data, Group& parent);
  ~Skeleton();
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  const SkeletonData& data() const { return *data_; }
  const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }
  const Ref<Group>& group() const { return group_; }

  void setImageFactory(ImageFactory factory) { factory_ = std::move(factory); }

  // Mirror the whole figure about its origin (applied at the next
  // updateWorldTransform).
  bool flipX = false;
  bool flipY = false;
  // Draws every bone as a line (origin to its length along its x axis) over
  // the pictures.
  bool debugBones = false;

  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();
  // Shows region `attachment` in slot `slot`; an empty name shows nothing.
  // False (nothing changed) when the slot or the region does not exist.
  bool setAttachment(std::string_view slot, std::string_view attachment);

  // Composes the bones' world transforms and places every picture.
  void updateWorldTransform();

  std::vector<Bone>& bones() { return bones_; }
  const std::vector<Bone>& bones() const { return bones_; }
  std::vector<Slot>& slots() { return slots_; }
  const std::vector<Slot>& slots() const { return slots_; }

  // The picture made for that slot's region, or nothing (not made yet,
  // removed).
  Ref<DisplayObject> imageOf(int slot, int region) const;
  // Every picture the factory gave, in the order they were made.
  const std::vector<Ref<DisplayObject>>& madeImages() const { return made_; }

 private:
  struct Picture {
    bool asked = false;         // the factory was asked (whatever it gave)
    Ref<DisplayObject> object;  // empty when the factory gave nothing
    Ref<Image> image;           // the same object when it is an Image (tinted)
  };
  Picture& picture(int slot, int region);
  void make(int slot, int region);
  void putInDrawOrder();
  void drawBones(Group& group);

  std::shared_ptr<const SkeletonData> data_;
  Ref<Group> group_;
  ImageFactory factory_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  std::vector<std::vector<Picture>> pictures_;  // [slot][region]
  std::vector<std::vector<Affine>> regionLocal_;  // [slot][region]: region space -> bone space
  std::vector<int> shown_;                      // region drawn per slot at the last update, -1 none
  std::vector<Ref<DisplayObject>> made_;
  std::vector<Ref<Line>> boneLines_;
};

}  // namespace engine::skeleton
