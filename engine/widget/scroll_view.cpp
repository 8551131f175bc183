// The scroll view: drag, glide, bounds and programmatic scrolling.
#include "engine/widget/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/input.h"
#include "engine/scene/runtime.h"

namespace engine {

// Negative sizes become 0, and friction is held to 0..1 because a larger value would make a glide
// speed up.
ScrollView::ScrollView(Input& input, const ScrollViewOptions& options)
    : input_(input),
      width_(std::max(0.0f, options.width)),
      height_(std::max(0.0f, options.height)),
      scrollsX_(!options.horizontalScrollDisabled),
      scrollsY_(!options.verticalScrollDisabled),
      scrollWidth_(std::max(0.0f, options.scrollWidth)),
      scrollHeight_(std::max(0.0f, options.scrollHeight)),
      friction_(std::clamp(options.frictionPerSecond, 0.0, 1.0)) {
  x = options.left;
  y = options.top;
  clip = RectF{0, 0, width_, height_};
  name = "scrollView";

  // The area behind the content takes the touches that drag; hidden when
  // there is no background, it still takes them.
  auto area = emplace<Rect>(width_, height_);
  area->anchorX = 0;
  area->anchorY = 0;
  area->isHitTestable = true;
  area->isVisible = options.backgroundColor.has_value();
  if (options.backgroundColor) area->fill = *options.backgroundColor;
  area->name = "scrollArea";
  area_ = area;

  // Added after the area so that it lies in front of it.
  content_ = emplace<Group>();
  content_->name = "scrollContent";

  // The handler holds nothing: it finds its view as the area's parent, so
  // it can never reach a view that is gone.
  area->onTouch = [](const TouchEvent& e) {
    DisplayObject* target = e.target.get();
    auto* view = target ? dynamic_cast<ScrollView*>(target->parent()) : nullptr;
    return view ? view->onAreaTouch(e) : false;
  };
}

Vec2 ScrollView::getContentPosition() const {
  const Group* c = content_.get();
  return c ? Vec2{c->x, c->y} : Vec2{0, 0};
}

// An axis with a set size keeps it, and the other is measured from the content at each call, so
// objects added later count without any notice to the view.
Vec2 ScrollView::scrollSize() const {
  Vec2 size{scrollWidth_, scrollHeight_};
  if (size.x > 0 && size.y > 0) return size;
  Vec2 extent{0, 0};
  if (const Group* c = content_.get()) {
    const RectF bounds = c->contentBounds();
    if (!bounds.empty()) {
      const Vec2 origin = c->localToContent({0, 0});
      // Edges are measured from the group's origin, not from the first object: a lone object
      // spanning 40 to 140 gives an extent of 140, not 100.
      extent = {bounds.x + bounds.w - origin.x, bounds.y + bounds.h - origin.y};
    }
  }
  if (size.x <= 0) size.x = extent.x;
  if (size.y <= 0) size.y = extent.y;
  return size;
}

// A 300 wide view on content 1000 wide gives -700; content 200 wide gives min(0, 100) = 0. The
// result is never above 0, which std::clamp in the functions below needs for its lower limit.
Vec2 ScrollView::minOffset() const {
  const Vec2 size = scrollSize();
  return {scrollsX_ ? std::min(0.0f, width_ - size.x) : 0.0f,
          scrollsY_ ? std::min(0.0f, height_ - size.y) : 0.0f};
}

Vec2 ScrollView::clamp(Vec2 offset) const {
  const Vec2 least = minOffset();
  return {std::clamp(offset.x, least.x, 0.0f), std::clamp(offset.y, least.y, 0.0f)};
}

// With a least offset of -700 and from = 50, the range is -700..50: a wish for 80 gives 50, a wish
// for 30 gives 30. A drag passes its start offset throughout, while advance passes the current
// one, so there the range narrows as the content comes back in.
Vec2 ScrollView::clamp(Vec2 offset, Vec2 from) const {
  const Vec2 least = minOffset();
  return {std::clamp(offset.x, std::min(least.x, from.x), std::max(0.0f, from.x)),
          std::clamp(offset.y, std::min(least.y, from.y), std::max(0.0f, from.y))};
}

void ScrollView::moveFrom(Vec2 from, Vec2 offset) {
  Group* c = content_.get();
  if (!c) return;
  const Vec2 o = clamp(offset, from);
  c->x = o.x;
  c->y = o.y;
}

void ScrollView::placeContent(Vec2 offset) {
  stopMotion();
  Group* c = content_.get();
  if (!c) return;
  c->x = scrollsX_ ? offset.x : 0.0f;
  c->y = scrollsY_ ? offset.y : 0.0f;
}

void ScrollView::setOffset(Vec2 offset) {
  Group* c = content_.get();
  if (!c) return;
  const Vec2 o = clamp(offset);
  c->x = o.x;
  c->y = o.y;
}

void ScrollView::stopMotion() {
  // An unfinished programmed scroll is dropped with its onComplete uncalled. A drag is not ended
  // here.
  glide_ = false;
  velocity_ = {0, 0};
  programmed_.reset();
}

void ScrollView::setScrollWidth(float width) {
  scrollWidth_ = std::max(0.0f, width);
  // Applying the current offset again pulls the content inside the new bounds, even if
  // placeContent had put it outside. A programmed scroll goes on, each step held to the new bounds
  // by moveFrom.
  setOffset(getContentPosition());
}

void ScrollView::setScrollHeight(float height) {
  scrollHeight_ = std::max(0.0f, height);
  setOffset(getContentPosition());
}

void ScrollView::scrollToPosition(std::optional<float> toX, std::optional<float> toY,
                                  double timeMs, std::function<void()> onComplete) {
  const Vec2 now = getContentPosition();
  // The target is clamped once, at the call, so the scroll runs at an even pace to a place it can
  // reach.
  const Vec2 target = clamp({toX.value_or(now.x), toY.value_or(now.y)});
  stopMotion();
  // Only a positive timeMs gets past this branch, so advance can divide by it.
  if (timeMs <= 0) {
    setOffset(target);
    if (onComplete) onComplete();
    return;
  }
  programmed_ = Programmed{now, target, 0, timeMs, std::move(onComplete)};
}

bool ScrollView::onAreaTouch(const TouchEvent& e) {
  const Vec2 finger{e.x, e.y};
  switch (e.phase) {
    case TouchPhase::Began:
      if (dragging_) return true;  // a second finger does not take over
      stopMotion();
      dragging_ = Drag{e.id, getContentPosition()};
      samples_.clear();
      samples_.push_back({e.time, finger});
      input_.setFocus(e.target, e.id);
      return true;
    case TouchPhase::Moved: {
      if (!dragging_ || dragging_->id != e.id) return false;
      // Each move is worked out from where the drag began, not from the last event, so rounding
      // does not add up and a finger that overshot an edge must come back before the content
      // follows.
      const Vec2 start = dragging_->startOffset;
      moveFrom(start, {scrollsX_ ? start.x + (e.x - e.xStart) : start.x,
                       scrollsY_ ? start.y + (e.y - e.yStart) : start.y});
      samples_.push_back({e.time, finger});
      // Old samples go, but two always stay so that a speed can be worked out. With samples at 0,
      // 50 and 120 ms, the one at 0 is dropped at 120.
      while (samples_.size() > 2 && e.time - samples_.front().time > kVelocityWindowMs) {
        samples_.pop_front();
      }
      return true;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      if (!dragging_ || dragging_->id != e.id) return false;
      dragging_.reset();
      input_.releaseFocus(e.id);
      velocity_ = {0, 0};
      // Only a finger still moving when it lifts flings: the samples must
      // reach into the last window before the release.
      if (e.phase == TouchPhase::Ended && samples_.size() >= 2 &&
          e.time - samples_.back().time <= kVelocityWindowMs) {
        const Sample& first = samples_.front();
        const Sample& last = samples_.back();
        const double span = last.time - first.time;
        if (span > 0) {
          // Samples at 50 and 120 ms with y going from 300 to 230 give -70 / 70 = -1 unit per ms.
          // A span of 0 is skipped above, leaving the speed at 0.
          velocity_ = {scrollsX_ ? static_cast<float>((last.at.x - first.at.x) / span) : 0.0f,
                       scrollsY_ ? static_cast<float>((last.at.y - first.at.y) / span) : 0.0f};
        }
      }
      samples_.clear();
      glide_ = std::hypot(velocity_.x, velocity_.y) >= kStopSpeed;
      return true;
    }
  }
  return false;
}

void ScrollView::advance(double frameMs) {
  if (frameMs <= 0) return;
  if (programmed_) {
    Programmed& p = *programmed_;
    p.elapsedMs += frameMs;
    // At 250 of 1000 ms, a scroll from 0 to -400 stands at -100. The cap at 1 makes a last frame
    // that runs over land on the target.
    const double f = std::min(1.0, p.elapsedMs / p.timeMs);
    moveFrom(getContentPosition(), {static_cast<float>(p.from.x + (p.to.x - p.from.x) * f),
               static_cast<float>(p.from.y + (p.to.y - p.from.y) * f)});
    if (f >= 1) {
      // The callback is moved out and the scroll cleared before it runs, so it can start a new
      // scroll without having it wiped here.
      auto done = std::move(p.onComplete);
      programmed_.reset();
      if (done) done();
    }
    return;
  }
  if (!glide_ || dragging_) return;
  const Vec2 before = getContentPosition();
  const Vec2 wanted{static_cast<float>(before.x + velocity_.x * frameMs),
                    static_cast<float>(before.y + velocity_.y * frameMs)};
  moveFrom(before, wanted);
  const Vec2 after = getContentPosition();
  // An edge stops the glide on its axis (no bounce).
  if (after.x != wanted.x) velocity_.x = 0;
  // The exact comparison works because the clamp returns an offset within the range unchanged; a
  // difference means an edge cut it short.
  if (after.y != wanted.y) velocity_.y = 0;
  // Scaling by time makes the slowing independent of the frame rate: at friction 0.18, 500 ms
  // keeps about 0.42 of the speed, in one frame or in many. Friction 0 ends the glide after one
  // frame, and 1 lets it run to an edge.
  const double keep = std::pow(friction_, frameMs / 1000.0);
  velocity_ = {static_cast<float>(velocity_.x * keep), static_cast<float>(velocity_.y * keep)};
  if (std::hypot(velocity_.x, velocity_.y) < kStopSpeed) stopMotion();
}

// The view takes its touch focus from this runtime's Input and its frames from the same runtime,
// so pass the one that shows the parent.
Ref<ScrollView> newScrollView(Runtime& runtime, Group& parent, const ScrollViewOptions& options) {
  Ref<ScrollView> view = parent.emplace<ScrollView>(runtime.input(), options);
  runtime.addFrameListener(
      [view](const FrameEvent& e) {
        if (ScrollView* v = view.get()) v->advance(e.frameMs);
      },
      Owner(view));
  return view;
}

}  // namespace engine
