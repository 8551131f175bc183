// The display list: groups, images, rectangles, circles, lines and text.
//
// Ownership: a Group owns its children (shared internally, never handed
// out). Objects are made detached as std::unique_ptr (or directly inside a
// group with Group::emplace) and inserting them hands them to the group; from
// then on callers hold Ref<T> handles (handle.h) that resolve to nothing once
// the object is removed. removeSelf() takes the object and all it contains
// out of the picture at once - not drawn, not touched, handles empty,
// timers / tweens / listeners keyed to it dropped - and the memory is freed
// at the frame's removal point, so removing an object inside its own touch
// handler or a timer is safe.
//
// Geometry: x, y place the object's anchor point in its parent (canvas units
// for objects on the stage); rotation in degrees, clockwise on screen;
// negative scales mirror. anchorX / anchorY (0..1, default 0.5: centred)
// choose the point of a sized object that sits at x, y; groups ignore
// anchors (their origin is their 0,0). Alpha multiplies down the tree.
//
// Touch eligibility: an object takes touches and taps while it and every
// group above it is (visible and alpha > 0) or isHitTestable. A hit-testable
// object takes touches even while invisible. A group with a clip takes no
// touches outside the clip for its contents.
//
// Main thread only; never change the display list from another thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/render/text.h"
#include "engine/scene/events.h"
#include "engine/scene/handle.h"

namespace engine {

class Group;
struct PixelBuffer;
class Renderer;
class Runtime;
class Texture;
class Stage;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  float x = 0, y = 0;
  float rotation = 0;                    // degrees
  float xScale = 1, yScale = 1;          // negative mirrors
  float anchorX = 0.5f, anchorY = 0.5f;  // 0..1 of the object's size
  float alpha = 1;                       // 0..1
  bool isVisible = true;
  bool isHitTestable = false;
  std::string name;  // free label for logs and tests

  // Touch and tap handlers: return true when handled (delivery stops), false
  // to let the event go on to the next object beneath. They run on the main
  // thread between frames; capture handles or values, never references.
  std::function<bool(const TouchEvent&)> onTouch;
  std::function<bool(const TapEvent&)> onTap;

  // The group holding this object; nullptr when detached. Valid only until
  // the current callback returns.
  Group* parent() const { return parent_; }
  bool isRemoved() const { return removed_; }
  // Handle to this object; empty while it is detached (not yet inserted).
  Ref<DisplayObject> ref();
  template <class T>
  Ref<T> refAs() {
    return ref().template as<T>();
  }

  // Takes the object (and everything in it) out of its group for good.
  // Calling it twice, or on a detached object, is harmless.
  void removeSelf();
  // Draw order within the parent group.
  void toFront();
  void toBack();
  // toFront on each in turn. What a frame keeps over everything is lifted
  // again every frame and mostly stands so already at the top of its
  // groups: then nothing is moved.
  static void toFrontInOrder(const std::vector<DisplayObject*>& objects);

  // Size in the object's own units before scaling: the image / rect size, the
  // circle's diameter, the text box, the bounds of a group's contents.
  virtual Vec2 size() const;
  // Changes the drawn size where the object has one (images, rects; circles
  // take the width as diameter); others ignore it.
  virtual void setSize(float width, float height) {}

  Affine localTransform() const;    // own space -> parent space
  Affine contentTransform() const;  // own space -> canvas (stage) space
  Vec2 localToContent(Vec2 p) const;
  Vec2 contentToLocal(Vec2 p) const;
  // Axis-aligned bounds on the canvas; empty for nothing drawn.
  RectF contentBounds() const;

  // Draws this object (skipped when invisible or at alpha 0).
  void draw(Renderer& renderer, const Affine& parentTransform, float parentAlpha) const;

 protected:
  DisplayObject() = default;
  // The object's extent in its own space (anchor applied).
  virtual RectF localBounds() const;
  virtual bool hitLocal(Vec2 p) const { return localBounds().contains(p); }
  virtual void drawSelf(Renderer& renderer, const Affine& transform, float alpha) const = 0;
  // Top-left of a w x h box placed by the anchor.
  RectF anchoredBox(float w, float h) const { return RectF{-anchorX * w, -anchorY * h, w, h}; }

 private:
  friend class Group;
  friend class TouchDispatcher;
  void markRemoved();
  Group* parent_ = nullptr;
  bool removed_ = false;
  // Set by Group: the touch walk asks it of every object it passes.
  bool isGroup_ = false;
};

class Group : public DisplayObject {
 public:
  Group() { isGroup_ = true; }
  ~Group() override;

  int numChildren() const { return static_cast<int>(children_.size()); }
  // Index 0 is drawn first (bottom); numChildren() - 1 is on top.
  Ref<DisplayObject> child(int index) const;
  int indexOf(const DisplayObject& object) const;  // -1 when not a child

  // Makes an object of type T on top of this group.
  template <class T, class... Args>
  Ref<T> emplace(Args&&... args) {
    return insert(std::make_unique<T>(std::forward<Args>(args)...));
  }
  // Hands a detached object to this group, on top or at `index` (clamped to
  // 0..numChildren()).
  template <class T>
  Ref<T> insert(std::unique_ptr<T> object) {
    return insert(numChildren(), std::move(object));
  }
  template <class T>
  Ref<T> insert(int index, std::unique_ptr<T> object) {
    std::shared_ptr<T> shared(std::move(object));
    adopt(index, shared);
    return Ref<T>(shared);
  }
  // Moves a live object from wherever it is into this group, keeping its
  // local x, y. A group cannot be moved into itself or its own contents
  // (refused and logged; returns false).
  bool insert(const Ref<DisplayObject>& object);
  bool insert(int index, const Ref<DisplayObject>& object);

  // Removes every child (as removeSelf on each).
  void removeAllChildren();

  // Contents are drawn and touched only inside this rectangle (group space).
  std::optional<RectF> clip;

  Vec2 size() const override;

 protected:
  RectF localBounds() const override;
  bool hitLocal(Vec2 p) const override { return false; }
  void drawSelf(Renderer& renderer, const Affine& transform, float alpha) const override;

 private:
  friend class DisplayObject;
  friend class TouchDispatcher;
  void adopt(int index, std::shared_ptr<DisplayObject> object);
  std::shared_ptr<DisplayObject> detach(DisplayObject& object);
  std::vector<std::shared_ptr<DisplayObject>> children_;
};

// The root group of a runtime. Holds removed objects until the frame's
// removal point (releaseRemoved).
class Stage final : public Group {
 public:
  void keepUntilReleased(std::shared_ptr<DisplayObject> removed);
  void releaseRemoved();
  std::size_t pendingReleases() const { return graveyard_.size(); }
  // The runtime that owns this stage; nullptr for a stage of its own (tests)
  // and once the runtime is going down.
  Runtime* runtime() const { return runtime_; }

 private:
  friend class Runtime;
  std::vector<std::shared_ptr<DisplayObject>> graveyard_;
  Runtime* runtime_ = nullptr;
};

// The runtime whose stage holds the object, found through its parents;
// nullptr for a detached object or one in a group that is not on a stage.
// Lets a widget that is handed only a group reach the timers, tweens and
// input of the runtime showing it. Valid until the current callback returns.
Runtime* runtimeOf(const DisplayObject& object);

// One frame of an image sheet (atlas page): its pixel rectangle and, when the
// packer trimmed transparent borders, where that rectangle sat in the
// untrimmed picture (source size 0 = not trimmed).
struct SheetFrame {
  std::string name;
  RectF rect;  // texture pixels
  float sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
};

struct ImageSheet {
  std::shared_ptr<Texture> texture;
  std::vector<SheetFrame> frames;
  // Index of the frame with that name, or -1.
  int findFrame(const std::string& name) const;
};

class Image : public DisplayObject {
 public:
  // The whole texture at width x height canvas units.
  Image(std::shared_ptr<Texture> texture, float width, float height);
  // One frame, the untrimmed picture drawn at width x height.
  Image(std::shared_ptr<Texture> texture, const SheetFrame& frame, float width, float height);
  // nullptr when the index is outside the sheet (0-based) or the sheet has
  // no texture.
  static std::unique_ptr<Image> fromSheet(const ImageSheet& sheet, int frameIndex, float width,
                                          float height);

  float width, height;
  Color fill;  // tint; white draws the picture as it is
  std::shared_ptr<Texture> texture;  // shared with the sheet
  SheetFrame frame;

  Vec2 size() const override { return {width, height}; }
  void setSize(float w, float h) override { width = w, height = h; }

 protected:
  RectF localBounds() const override { return anchoredBox(width, height); }
  void drawSelf(Renderer& renderer, const Affine& transform, float alpha) const override;
};

class Rect : public DisplayObject {
 public:
  Rect(float width, float height) : width(width), height(height) {}
  float width, height;
  Color fill;                     // default white
  Color stroke{0, 0, 0, 1};
  float strokeWidth = 0;          // canvas units, centred on the edge; 0 = none

  Vec2 size() const override { return {width, height}; }
  void setSize(float w, float h) override { width = w, height = h; }

 protected:
  RectF localBounds() const override { return anchoredBox(width, height); }
  void drawSelf(Renderer& renderer, const Affine& transform, float alpha) const override;
};

class Circle : public DisplayObject {
 public:
  explicit Circle(float radius) : radius(radius) {}
  float radius;
  Color fill;
  Color stroke{0, 0, 0, 1};
  float strokeWidth = 0;

  Vec2 size() const override { return {2 * radius, 2 * radius}; }
  void setSize(float w, float h) override { radius = w / 2; }

 protected:
  RectF localBounds() const override { return anchoredBox(2 * radius, 2 * radius); }
  bool hitLocal(Vec2 p) const override;
  void drawSelf(Renderer& renderer, const Affine& transform, float alpha) const override;
};

// A polyline from (x1, y1) to (x2, y2) and on through appended points. x, y
// is the first point; the points are kept relative to it. Lines take no
// touches and ignore anchors.
class Line : public DisplayObject {
 public:
  Line(float x1, float y1, float x2, float y2);
  void append(float px, float py);  // in the parent's space, like the first two
  const std::vector<Vec2>& points() const { return points_; }
  Color stroke;  // default white
  float strokeWidth = 1;

 protected:
  RectF localBounds() const override;
  bool hitLocal(Vec2) const override { return false; }
  void drawSelf(Renderer& renderer, const Affine& transform, float alpha) const override;

 private:
  std::vector<Vec2> points_;
};

// Text in one font, size and colour, aligned inside its box. The box is the
// wrap width (when set) or the widest line, by the lines' height; the anchor
// places that box.
class Text : public DisplayObject {
 public:
  Text(std::string text, TextStyle style);
  const std::string& text() const { return text_; }
  void setText(std::string text);
  const TextStyle& style() const { return style_; }
  void setStyle(TextStyle style);
  void setFontSize(float size);
  // Measured width of the widest line (canvas units, before scaling).
  float measuredWidth() const { return layout().width; }
  const TextLayout& layout() const;
  Color fill;  // text colour, default white

  Vec2 size() const override;

 protected:
  RectF localBounds() const override;
  void drawSelf(Renderer& renderer, const Affine& transform, float alpha) const override;

 private:
  std::string text_;
  TextStyle style_;
  mutable std::optional<TextLayout> layout_;
};

// Draws `object` alone (with its place on the canvas) into a picture and
// saves it as PNG or JPEG by the path's extension, cut to the part of its
// bounds inside `visible` (canvas units). False (logged) when nothing would
// be saved or the write failed.
bool saveObjectPicture(Renderer& renderer, const DisplayObject& object, const RectF& visible,
                       const std::string& path);
// The drawing half of it: the picture of `object` cut to `visible`, into
// `out`. False (logged, naming `what`) when nothing would be drawn.
bool captureObjectPicture(Renderer& renderer, const DisplayObject& object, const RectF& visible,
                          const std::string& what, PixelBuffer& out);

// The first object named `name` under `root`, depth first (a group before
// its contents' contents); empty when there is none. For tests and test
// hooks: game code keeps handles instead of looking objects up by name.
Ref<DisplayObject> findByName(Group& root, const std::string& name);

}  // namespace engine
