// Skeleton data: the bones, slots, regions and animations of one figure, as
// read from a skeleton file (the format is described in FORMAT.md beside
// this header). Data is immutable once read and shared (shared_ptr) by every
// skeleton and animation state made from it.
//
// The reader never throws and never trusts the file: a file that is
// missing, too large, not JSON, or breaks a rule of the format is refused
// with one message that names the file and the place of the fault.
//
// Depends on engine/base (JSON) and engine/render (Color). Any thread may
// read a file; the data itself is read-only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/geometry.h"

namespace engine::skeleton {

struct BoneData {
  std::string name;
  int parent = -1;  // index of an earlier bone; -1 only for the root (bone 0)
  float x = 0, y = 0;  // skeleton units in the parent's space
  float rotation = 0;  // degrees, clockwise on screen
  float scaleX = 1, scaleY = 1;
  float length = 0;  // drawn by bone debugging only
};

// A picture a slot can show: a width x height rectangle centred at (x, y) in
// its bone's space.
struct RegionData {
  std::string name;
  float x = 0, y = 0;
  float rotation = 0;
  float scaleX = 1, scaleY = 1;
  float width = 0, height = 0;
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color color;          // tint; alpha multiplies the opacity
  int attachment = -1;  // region shown in the setup pose, -1: none
  std::vector<RegionData> regions;
  // Index of the region with that name, or -1.
  int findRegion(std::string_view name) const;
};

enum class TimelineProperty { Rotate, Translate, Scale, Attachment, Color };

struct Timeline {
  TimelineProperty property = TimelineProperty::Rotate;
  int target = 0;            // bone index (rotate, translate, scale) or slot index
  std::vector<float> times;  // seconds, non-decreasing, at least one
  // Numeric keys: valuesPerKey() numbers per key, key after key.
  std::vector<float> values;
  // Attachment keys: the region index per key, -1 for none.
  std::vector<int> attachments;

  int valuesPerKey() const;
};

struct Animation {
  std::string name;
  float duration = 0;  // seconds
  std::vector<Timeline> timelines;
};

class SkeletonData {
 public:
  std::vector<BoneData> bones;  // parents before children; bone 0 is the root
  std::vector<SlotData> slots;  // in draw order, back to front
  std::vector<Animation> animations;

  // Index, or -1 when there is none of that name.
  int findBone(std::string_view name) const;
  int findSlot(std::string_view name) const;
  const Animation* findAnimation(std::string_view name) const;
};

struct ReadResult {
  std::shared_ptr<const SkeletonData> data;  // nullptr on failure
  std::string error;                         // why, naming the file; empty on success
  explicit operator bool() const { return static_cast<bool>(data); }
};

// Reads skeleton files. `scale` multiplies every length in the file (bone
// and region positions, region sizes, bone lengths, translate keys); it must
// be finite and above 0 (anything else reads as 1).
class SkeletonReader {
 public:
  // Largest file read; a skeleton is a few kilobytes.
  static constexpr std::size_t kMaxFileBytes = 4u << 20;

  explicit SkeletonReader(float scale = 1);
  float scale() const { return scale_; }

  ReadResult readFile(const std::string& path) const;
  // `source` names the text in messages (a file name, "test").
  ReadResult readText(std::string_view text, const std::string& source) const;

 private:
  float scale_;
};

}  // namespace engine::skeleton
