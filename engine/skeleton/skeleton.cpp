/*
 * Turns a pose into pictures on the display list. The pose lives in bones_ and slots_, which
 * callers, the setup pose methods and setAttachment may change at will; no picture moves until
 * updateWorldTransform composes the bones, asks the factory for pictures first shown now and
 * places them. pictures_, regionLocal_ and shown_ are sized once from the data's slots and share
 * their indices with slots_, so the slot list must keep its size and order.
 */
#include "engine/skeleton/skeleton.h"

#include <cmath>
#include <numbers>

namespace engine::skeleton {

namespace {

constexpr float kDegreesPerRadian = static_cast<float>(180.0 / std::numbers::pi);
// A bone of length 0 is still drawn as a short tick when debugging.
constexpr float kDebugMinLength = 4;
constexpr float kDebugLineWidth = 2;
constexpr Color kDebugColor{1.0f, 0.25f, 0.2f, 1.0f};

// Applied to a point from right to left: scale, then turn, then move, so x and y are not affected
// by the bone's own scale.
Affine trs(float x, float y, float rotation, float scaleX, float scaleY) {
  return Affine::translate(x, y) * Affine::rotate(rotation) * Affine::scale(scaleX, scaleY);
}

// Position, rotation and scales of a display object that draws with `m`.
// Exact for every transform without shear; a mirror comes out as a negative
// x scale.
void place(DisplayObject& o, const Affine& m) {
  const float det = m.determinant();
  float sx = std::sqrt(m.a * m.a + m.b * m.b);
  float rotation = 0;
  float sy = 0;
  if (sx > 1e-6f) {
    // A negative determinant means a mirror. For a pure scale of (-2, 3), sx is first 2 and det is
    // -6; negating sx gives -2, rotation 0 and sy = -6 / -2 = 3.
    if (det < 0) {
      sx = -sx;
      rotation = std::atan2(-m.b, -m.a);
    } else {
      rotation = std::atan2(m.b, m.a);
    }
    // The determinant over the x scale gives the y axis's height across the x axis, with its sign.
    // With a=2, b=0, c=1, d=3 this is 6 / 2 = 3, and the slant in c is dropped.
    sy = det / sx;
  } else {
    // The x axis has collapsed: turn by the y axis instead.
    sx = 0;
    sy = std::sqrt(m.c * m.c + m.d * m.d);
    rotation = std::atan2(-m.c, m.d);
  }
  o.x = m.tx;
  o.y = m.ty;
  o.rotation = rotation * kDegreesPerRadian;
  o.xScale = sx;
  o.yScale = sy;
}

}  // namespace

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data, Group& parent) : data_(std::move(data)) {
  auto group = std::make_unique<Group>();
  group->name = "skeleton";
  group_ = parent.insert(std::move(group));
  pictures_.resize(data_->slots.size());
  regionLocal_.resize(data_->slots.size());
  for (std::size_t s = 0; s < data_->slots.size(); ++s) {
    const SlotData& slot = data_->slots[s];
    pictures_[s].resize(slot.regions.size());
    for (const RegionData& r : slot.regions) {
      // Where a region sits on its bone is fixed by the data, so it is composed once here and
      // reused by each update.
      regionLocal_[s].push_back(trs(r.x, r.y, r.rotation, r.scaleX, r.scaleY));
    }
  }
  shown_.assign(data_->slots.size(), -1);
  setToSetupPose();
}

Skeleton::~Skeleton() = default;

void Skeleton::setToSetupPose() {
  setBonesToSetupPose();
  setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
  bones_.resize(data_->bones.size());
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    const BoneData& b = data_->bones[i];
    Bone& bone = bones_[i];
    bone.x = b.x;
    bone.y = b.y;
    bone.rotation = b.rotation;
    bone.scaleX = b.scaleX;
    bone.scaleY = b.scaleY;
  }
}

void Skeleton::setSlotsToSetupPose() {
  slots_.resize(data_->slots.size());
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].attachment = data_->slots[i].attachment;
    slots_[i].color = data_->slots[i].color;
  }
}

bool Skeleton::setAttachment(std::string_view slot, std::string_view attachment) {
  const int s = data_->findSlot(slot);
  if (s < 0) return false;
  int region = -1;
  // An empty name leaves region at -1, which hides the slot's picture at the next
  // updateWorldTransform.
  if (!attachment.empty()) {
    region = data_->slots[s].findRegion(attachment);
    if (region < 0) return false;
  }
  slots_[s].attachment = region;
  return true;
}

Skeleton::Picture& Skeleton::picture(int slot, int region) { return pictures_[slot][region]; }

Ref<DisplayObject> Skeleton::imageOf(int slot, int region) const {
  if (slot < 0 || slot >= static_cast<int>(pictures_.size())) return nullptr;
  if (region < 0 || region >= static_cast<int>(pictures_[slot].size())) return nullptr;
  return pictures_[slot][region].object;
}

void Skeleton::make(int slot, int region) {
  Picture& p = picture(slot, region);
  // Set before the checks below, so a region first shown without a factory stays without a picture
  // even when a factory is set later.
  p.asked = true;
  Group* g = group_.get();
  if (!g || !factory_) return;
  const SlotData& slotData = data_->slots[slot];
  const RegionData& regionData = slotData.regions[region];
  std::unique_ptr<DisplayObject> object = factory_(slotData, regionData);
  if (!object) return;
  object->setSize(regionData.width, regionData.height);
  p.object = g->insert(std::move(object));
  p.image = p.object.as<Image>();
  made_.push_back(p.object);
}

// Walks the pictures by slot, then region, and moves those out of place. With slots 0 and 2 at
// indices 0 and 1 and a new picture for slot 1 at index 2, the new one goes to 1 and slot 2's ends
// at 2. Pictures given away are skipped and take no index.
void Skeleton::putInDrawOrder() {
  Group* g = group_.get();
  if (!g) return;
  int next = 0;
  for (auto& slot : pictures_) {
    for (Picture& p : slot) {
      DisplayObject* o = p.object.get();
      if (!o || o->parent() != g) continue;
      if (g->indexOf(*o) != next) g->insert(next, p.object);
      ++next;
    }
  }
}

void Skeleton::updateWorldTransform() {
  const Affine root = Affine::scale(flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f);
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    const Bone& b = bones_[i];
    const int parent = data_->bones[i].parent;
    // The parent's world is already this update's, because the reader accepts only parents listed
    // before their children.
    const Affine& above = parent < 0 ? root : bones_[parent].world;
    bones_[i].world = above * trs(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
  }

  Group* g = group_.get();
  if (!g) return;
  bool madeOne = false;
  for (std::size_t s = 0; s < slots_.size(); ++s) {
    const int region = slots_[s].attachment;
    // Only the picture shown at the last update needs hiding; it is kept, so showing that region
    // again costs no new picture.
    if (shown_[s] != region && shown_[s] >= 0) {
      DisplayObject* before = pictures_[s][shown_[s]].object.get();
      if (before && before->parent() == g) before->isVisible = false;
    }
    shown_[s] = region;
    if (region < 0) continue;
    Picture& p = pictures_[s][region];
    if (!p.asked) {
      make(static_cast<int>(s), region);
      madeOne = true;
    }
    DisplayObject* o = p.object.get();
    if (!o || o->parent() != g) continue;  // nothing to draw, or given away
    o->isVisible = true;
    place(*o, bones_[data_->slots[s].bone].world * regionLocal_[s][region]);
    if (Image* image = p.image.get()) image->fill = slots_[s].color;
  }
  // New pictures go in on top of the group, so the order needs mending only after one was made.
  if (madeOne) putInDrawOrder();
  drawBones(*g);
}

void Skeleton::drawBones(Group& g) {
  if (!debugBones) {
    for (const auto& line : boneLines_) {
      if (Line* l = line.get()) l->isVisible = false;
    }
    return;
  }
  if (boneLines_.size() != bones_.size()) {
    // Starts at the number of lines already made, so each bone gets one line, at the same index.
    for (std::size_t i = boneLines_.size(); i < bones_.size(); ++i) {
      const float length = std::max(data_->bones[i].length, kDebugMinLength);
      auto line = std::make_unique<Line>(0.0f, 0.0f, length, 0.0f);
      line->stroke = kDebugColor;
      line->strokeWidth = kDebugLineWidth;
      boneLines_.push_back(g.insert(std::move(line)));
    }
  }
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    Line* l = boneLines_[i].get();
    if (!l) continue;
    l->isVisible = true;
    // Raised on each update, since pictures made since the last one would otherwise cover the
    // lines.
    l->toFront();
    place(*l, bones_[i].world);
  }
}

}  // namespace engine::skeleton
