// ScrollView: a clipped window onto a content group that the finger drags,
// that glides on after a flick and that code can scroll to a position.
//
// Geometry: the view's origin (its x, y in the parent) is its top-left
// corner; it shows the part of its content inside width x height. The
// content offset is the content group's position inside the view: (0, 0)
// shows the content's top-left corner at the view's top-left, an offset of
// (0, -c) puts content y = c at the view's top edge. Offsets stay within the
// bounds: from -(scroll size - view size) to 0 on each axis (0 on an axis
// whose content is no larger than the view, or whose scrolling is
// disabled). There is no bounce: a drag or a glide stops at the edge. Only
// code can place the content outside the bounds (placeContent, to push a
// short list aside); from there a drag or glide moves it as usual but never
// further out than it was, so it comes back in without a jump.
//
// Touch: a touch that begins anywhere on the view and that nothing above it
// handles drags the content, and keeps doing so wherever the finger goes
// until it lifts (the view takes the touch focus). Objects in the content
// that want taps give themselves an onTap handler and leave onTouch empty:
// taps are still delivered to them, and a drag (a touch that moved further
// than a tap may) never becomes a tap. A touch that begins stops any glide
// or programmatic scroll under way.
//
// Momentum: on release the content goes on at the finger's speed over its
// last kVelocityWindowMs of movement, slowing by the view's friction (the
// share of its speed kept after one second), until it is slower than
// kStopSpeed or reaches an edge.
//
// Time: the view moves only in its frame listener, with the runtime's frame
// time; it reads no clock of its own. The listener is keyed to the view, so
// it ends with it.
//
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "engine/render/geometry.h"
#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"

namespace engine {

class Input;
class Runtime;

struct ScrollViewOptions {
  float left = 0, top = 0;  // the view's top-left corner in its parent
  float width = 768, height = 1382;
  bool horizontalScrollDisabled = false;
  bool verticalScrollDisabled = false;
  // The scrollable content size; 0 takes the bounds of the content's
  // objects (right and bottom edges, measured from the content origin) at
  // each use. setScrollWidth / setScrollHeight change it later.
  float scrollWidth = 0, scrollHeight = 0;
  // Fill of the view's area behind the content; none leaves it transparent
  // (the area still takes the touches that drag).
  std::optional<Color> backgroundColor;
  // Share of a glide's speed kept after one second (0..1).
  double frictionPerSecond = 0.18;
};

class ScrollView final : public Group {
 public:
  // Speeds in canvas units per ms.
  static constexpr double kVelocityWindowMs = 100;
  static constexpr double kStopSpeed = 0.02;  // 20 units per second

  ScrollView(Input& input, const ScrollViewOptions& options);

  // Where to put what scrolls.
  Group& content() { return *content_.get(); }

  // The content offset now (see above).
  Vec2 getContentPosition() const;
  // Scrolls to the offset (clamped to the bounds; an absent axis stays) in
  // timeMs, linearly; 0 jumps at once. onComplete runs once the offset is
  // reached, from the frame listener (at once for a jump); it does not run
  // when a touch or a later scroll takes over first.
  void scrollToPosition(std::optional<float> x, std::optional<float> y, double timeMs = 0,
                        std::function<void()> onComplete = {});
  // Puts the content at this offset at once, inside the bounds or not (an
  // axis whose scrolling is disabled stays at 0); stops any motion.
  void placeContent(Vec2 offset);

  void setScrollWidth(float width);
  void setScrollHeight(float height);
  // The scroll size in use: the set size, or the content's extent for 0.
  Vec2 scrollSize() const;
  // The least offset on each axis (the most the content can move; <= 0).
  Vec2 minOffset() const;

  float viewWidth() const { return width_; }
  float viewHeight() const { return height_; }
  bool isDragging() const { return dragging_.has_value(); }
  // Gliding after a release or scrolling by code.
  bool isMoving() const { return glide_ || programmed_.has_value(); }

  // One frame of glide or programmatic scroll; called by the view's frame
  // listener with the frame time in ms.
  void advance(double frameMs);

 private:
  struct Sample {
    double time;
    Vec2 at;
  };
  struct Drag {
    TouchId id;
    Vec2 startOffset;
  };
  struct Programmed {
    Vec2 from, to;
    double elapsedMs = 0, timeMs = 0;
    std::function<void()> onComplete;
  };
  bool onAreaTouch(const TouchEvent& e);
  // Held to the bounds, widened where needed to take in `from` (an offset
  // the content already has), so motion from outside only comes back in.
  Vec2 clamp(Vec2 offset, Vec2 from) const;
  Vec2 clamp(Vec2 offset) const;
  void setOffset(Vec2 offset);
  void moveFrom(Vec2 from, Vec2 offset);
  void stopMotion();

  Input& input_;  // the runtime's; outlives every object on its stage
  float width_, height_;
  bool scrollsX_, scrollsY_;
  float scrollWidth_, scrollHeight_;
  double friction_;
  Ref<Rect> area_;
  Ref<Group> content_;
  std::optional<Drag> dragging_;
  std::deque<Sample> samples_;
  bool glide_ = false;
  Vec2 velocity_{0, 0};  // units per ms
  std::optional<Programmed> programmed_;
};

// Makes a scroll view on top of `parent` and installs its frame listener on
// the runtime that shows the parent (`runtime`). The view is owned by the
// parent; keep the returned handle.
Ref<ScrollView> newScrollView(Runtime& runtime, Group& parent, const ScrollViewOptions& options);

}  // namespace engine
