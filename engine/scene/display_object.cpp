// Display list: ownership, transforms, bounds and drawing.
#include "engine/scene/display_object.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

// Implements the display list as a tree in which groups hold shared ownership of their children
// and children hold raw pointers back to their parents. Transforms and alpha are combined from the
// root downward while drawing, and bounds are gathered from the leaves upward. Removal runs in a
// fixed order: an object is cut from its parent, marked removed with all its contents, then parked
// on the stage until releaseRemoved frees it. Handles read that mark, so they go empty before the
// memory does. Text alone caches derived data, which its setters discard.
bool isRemovedObject(const DisplayObject& object) { return object.isRemoved(); }

namespace {

Color withAlpha(Color c, float alpha) {
  c.a *= alpha;
  return c;
}

// Climbs to the topmost ancestor. The cast gives nullptr when that is not a Stage, as for a
// detached object or a group not yet on a stage.
Stage* stageOf(DisplayObject* object) {
  DisplayObject* top = object;
  while (top->parent()) top = top->parent();
  return dynamic_cast<Stage*>(top);
}

RectF unite(const RectF& a, const RectF& b) {
  // An empty rectangle must not count as a point at 0,0: joined with a box spanning x 100 to 150,
  // it would stretch the result to 0 to 150.
  if (a.empty()) return b;
  if (b.empty()) return a;
  const float l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  const float r = std::max(a.x + a.w, b.x + b.w), bt = std::max(a.y + a.h, b.y + b.h);
  return RectF{l, t, r - l, bt - t};
}

}  // namespace

// ---------------------------------------------------------------- object

DisplayObject::~DisplayObject() = default;

// While a unique_ptr owns the object, weak_from_this has nothing to lock, so the handle comes out
// empty. Adoption by a group is what makes it work.
Ref<DisplayObject> DisplayObject::ref() {
  return Ref<DisplayObject>(weak_from_this().lock());
}

// Recurses because a handle checks only its own object's flag, and the children of a removed group
// stay in children_. Dropping the handlers also lets go of whatever they captured.
void DisplayObject::markRemoved() {
  removed_ = true;
  onTouch = nullptr;
  onTap = nullptr;
  if (auto* g = dynamic_cast<Group*>(this)) {
    for (auto& c : g->children_) c->markRemoved();
  }
}

void DisplayObject::removeSelf() {
  if (removed_) return;
  // Must be looked up before detach, which clears parent_ and so cuts the path to the stage.
  Stage* stage = stageOf(this);
  if (stage == this) return;  // the stage itself stays
  // Handlers may hold the last handles of other objects: clear them only
  // after this object can no longer be reached.
  Group* parent = parent_;
  std::shared_ptr<DisplayObject> self = parent ? parent->detach(*this) : nullptr;
  markRemoved();
  // With no stage above, nothing else keeps the object here, and this function's share of it ends
  // on return.
  if (self && stage) stage->keepUntilReleased(std::move(self));
}

void DisplayObject::toFront() {
  if (!parent_) return;
  auto& v = parent_->children_;
  // From the front: what is lifted every frame is found there at once.
  auto it = std::find_if(v.rbegin(), v.rend(), [this](const auto& c) { return c.get() == this; });
  // A reverse iterator's base() lies one past its element, hence the prev. The rotation keeps the
  // order of the others: lifting B in [A, B, C, D] gives [A, C, D, B].
  if (it != v.rend()) std::rotate(std::prev(it.base()), it.base(), v.end());
}

void DisplayObject::toFrontInOrder(const std::vector<DisplayObject*>& objects) {
  // In place when, from the last, each is the next one down from the top
  // of its group (an object listed twice never is: it falls to the turns).
  std::vector<std::pair<const Group*, std::size_t>> below;
  bool inPlace = true;
  for (auto it = objects.rbegin(); it != objects.rend() && inPlace; ++it) {
    // Counts are kept per parent, since the list may mix objects from several groups. Detached
    // objects are skipped here just as toFront ignores them.
    const Group* parent = (*it)->parent_;
    if (!parent) continue;
    auto at = std::find_if(below.begin(), below.end(), [parent](const auto& b) { return b.first == parent; });
    if (at == below.end()) at = below.insert(below.end(), {parent, 0});
    const auto& v = parent->children_;
    // With children [A, B, C, D], the list {C, D} matches D at index 3 and C at index 2, so
    // nothing moves. The list {D, C} fails at once, as C is not on top. The size test comes first
    // because the unsigned subtraction would wrap.
    inPlace = at->second < v.size() && v[v.size() - 1 - at->second].get() == *it;
    ++at->second;
  }
  if (inPlace) return;
  for (DisplayObject* o : objects) o->toFront();
}

void DisplayObject::toBack() {
  if (!parent_) return;
  auto& v = parent_->children_;
  auto it = std::find_if(v.begin(), v.end(), [this](const auto& c) { return c.get() == this; });
  // Moves one element to the front and shifts those before it up by one: sending C back in [A, B,
  // C] gives [C, A, B].
  if (it != v.end()) std::rotate(v.begin(), it, it + 1);
}

Vec2 DisplayObject::size() const {
  const RectF b = localBounds();
  return {b.w, b.h};
}

RectF DisplayObject::localBounds() const { return RectF{}; }

Affine DisplayObject::localTransform() const {
  // translate * rotate * scale written out (the same values); most objects
  // are not turned and need no sine or cosine.
  if (rotation == 0) return Affine{xScale, 0, 0, yScale, x, y};
  const Affine r = Affine::rotate(rotation);
  // Scale applies first, along the object's own axes, so xScale multiplies the first column and
  // yScale the second. The position is not scaled or turned.
  return Affine{r.a * xScale, r.b * xScale, r.c * yScale, r.d * yScale, x, y};
}

Affine DisplayObject::contentTransform() const {
  Affine t = localTransform();
  // Each ancestor multiplies from the left, nearest first. An object at x 10 in a group at x 100
  // with xScale 2 has its origin at 10 * 2 + 100 = 120 on the canvas.
  for (const Group* g = parent_; g; g = g->parent_) t = g->localTransform() * t;
  return t;
}

Vec2 DisplayObject::localToContent(Vec2 p) const { return contentTransform().apply(p); }
Vec2 DisplayObject::contentToLocal(Vec2 p) const { return contentTransform().inverse().apply(p); }

RectF DisplayObject::contentBounds() const {
  const RectF local = localBounds();
  if (local.empty()) return RectF{};
  const Affine t = parent_ ? parent_->contentTransform() : Affine{};
  // Transforms the corners and takes the upright box around them, so a 100 x 100 square turned by
  // 45 degrees reports about 141 x 141. Clips of the groups above are not applied.
  return Quad::fromRect(t * localTransform(), local).bounds();
}

void DisplayObject::draw(Renderer& renderer, const Affine& parentTransform, float parentAlpha) const {
  if (!isVisible || removed_) return;
  const float a = parentAlpha * alpha;
  // Returning here skips a group's whole subtree, since its children are drawn from drawSelf.
  // Nested alphas multiply: 0.5 inside 0.5 draws at 0.25.
  if (a <= 0) return;
  drawSelf(renderer, parentTransform * localTransform(), a);
}

// ---------------------------------------------------------------- group

Group::~Group() {
  // A child can outlive the group while someone else shares it; its parent_ must not point at
  // freed memory.
  for (auto& c : children_) c->parent_ = nullptr;
}

Ref<DisplayObject> Group::child(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return Ref<DisplayObject>(children_[index]);
}

int Group::indexOf(const DisplayObject& object) const {
  for (int i = 0; i < numChildren(); ++i) {
    if (children_[i].get() == &object) return i;
  }
  return -1;
}

void Group::adopt(int index, std::shared_ptr<DisplayObject> object) {
  if (!object) return;
  // The handle that insert returns in this case already resolves to nothing.
  if (isRemoved()) {
    // Inserting into a removed group: the object is removed with it.
    object->markRemoved();
    if (Stage* s = stageOf(this)) s->keepUntilReleased(std::move(object));
    return;
  }
  index = std::clamp(index, 0, numChildren());
  object->parent_ = this;
  children_.insert(children_.begin() + index, std::move(object));
}

// Only unlinks: the object is not marked removed, so insert can use this for moves and removeSelf
// for removal. The caller receives the group's share, and dropping it may free the object.
std::shared_ptr<DisplayObject> Group::detach(DisplayObject& object) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == &object) {
      std::shared_ptr<DisplayObject> out = std::move(*it);
      children_.erase(it);
      out->parent_ = nullptr;
      return out;
    }
  }
  return nullptr;
}

// The count is taken before any detach. When the object is already in this group the index is one
// too high, and adopt clamps it to the top.
bool Group::insert(const Ref<DisplayObject>& object) { return insert(numChildren(), object); }

bool Group::insert(int index, const Ref<DisplayObject>& object) {
  // This share keeps the object alive between detach, whose result is dropped below, and adopt.
  std::shared_ptr<DisplayObject> s = object.weak().lock();
  if (!s || s->isRemoved() || isRemoved()) return false;
  // Walks from this group up to the root. Meeting the object on the way means the move would close
  // a loop, and every walk along parent_ would then run forever.
  for (const DisplayObject* g = this; g; g = g->parent_) {
    if (g == s.get()) {
      log::print("scene: a group cannot go inside itself");
      return false;
    }
  }
  if (s->parent_ == this) {
    // Moving within the group: the index counts without the object.
    detach(*s);
  } else if (s->parent_) {
    s->parent_->detach(*s);
  }
  // For a move within [A, B, C], insert(1, A) first leaves [B, C] and then gives [B, A, C].
  adopt(index, std::move(s));
  return true;
}

void Group::removeAllChildren() {
  while (!children_.empty()) children_.back()->removeSelf();
}

RectF Group::localBounds() const {
  RectF out;
  for (const auto& c : children_) {
    // Hidden children do not widen the bounds, but children at alpha 0 still do.
    if (!c->isVisible) continue;
    const RectF b = c->localBounds();
    if (b.empty()) continue;
    out = unite(out, Quad::fromRect(c->localTransform(), b).bounds());
  }
  if (clip && !out.empty()) out = out.intersect(*clip);
  return out;
}

Vec2 Group::size() const {
  const RectF b = localBounds();
  return {b.w, b.h};
}

void Group::drawSelf(Renderer& renderer, const Affine& transform, float alpha) const {
  // The clip stays in force while the children draw, so the push and the pop below must test the
  // same condition.
  if (clip) renderer.pushClip(Quad::fromRect(transform, *clip).bounds());
  for (const auto& c : children_) c->draw(renderer, transform, alpha);
  if (clip) renderer.popClip();
}

Runtime* runtimeOf(const DisplayObject& object) {
  const DisplayObject* o = &object;
  while (o->parent()) o = o->parent();
  const auto* stage = dynamic_cast<const Stage*>(o);
  return stage ? stage->runtime() : nullptr;
}

void Stage::keepUntilReleased(std::shared_ptr<DisplayObject> removed) {
  graveyard_.push_back(std::move(removed));
}

void Stage::releaseRemoved() {
  // Destructors may remove more objects (handlers holding the last
  // handles); loop until nothing is left.
  while (!graveyard_.empty()) {
    std::vector<std::shared_ptr<DisplayObject>> batch;
    // Swapping first means a destructor that calls keepUntilReleased appends to an empty
    // graveyard_, not to the vector being cleared. The outer loop then picks up those additions.
    batch.swap(graveyard_);
    batch.clear();
  }
}

// ---------------------------------------------------------------- image

int ImageSheet::findFrame(const std::string& name) const {
  // With duplicate names the lowest index wins.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

Image::Image(std::shared_ptr<Texture> tex, float width, float height)
    : width(width), height(height), texture(std::move(tex)) {
  // Tests the member, as tex has been moved from. Without a texture the frame stays empty and
  // drawSelf draws nothing.
  if (texture) {
    frame.rect = RectF{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  }
}

Image::Image(std::shared_ptr<Texture> tex, const SheetFrame& f, float width, float height)
    : width(width), height(height), texture(std::move(tex)), frame(f) {}

std::unique_ptr<Image> Image::fromSheet(const ImageSheet& sheet, int frameIndex, float width,
                                        float height) {
  if (!sheet.texture || frameIndex < 0 || frameIndex >= static_cast<int>(sheet.frames.size())) {
    return nullptr;
  }
  // The image shares the texture and copies the frame, so it does not depend on the sheet living
  // on.
  return std::make_unique<Image>(sheet.texture, sheet.frames[frameIndex], width, height);
}

void Image::drawSelf(Renderer& renderer, const Affine& transform, float alpha) const {
  if (!texture || frame.rect.empty()) return;
  RectF box = anchoredBox(width, height);
  if (frame.sourceWidth > 0 && frame.sourceHeight > 0) {
    // Trimmed frame: draw only the kept rectangle inside the full box.
    const float kx = width / frame.sourceWidth, ky = height / frame.sourceHeight;
    // A 100 x 50 source drawn at 200 x 100 gives kx = ky = 2. A kept 40 x 20 piece at 10, 5 then
    // lands, with centred anchors, at -100 + 20, -50 + 10, sized 80 x 40.
    box = RectF{box.x + frame.sourceX * kx, box.y + frame.sourceY * ky, frame.rect.w * kx,
                frame.rect.h * ky};
  }
  renderer.drawImage(texture, frame.rect, Quad::fromRect(transform, box), withAlpha(fill, alpha));
}

// ---------------------------------------------------------------- shapes

void Rect::drawSelf(Renderer& renderer, const Affine& transform, float alpha) const {
  const RectF box = anchoredBox(width, height);
  if (fill.a > 0) renderer.fillQuad(Quad::fromRect(transform, box), withAlpha(fill, alpha));
  if (strokeWidth > 0 && stroke.a > 0) {
    const Quad q = Quad::fromRect(transform, box);
    // The corners are already transformed, so the stroke width has to be scaled by hand. The root
    // of the determinant is the mean scale: 4 by 1 gives 2. Mirroring makes the determinant
    // negative, hence fabs.
    const float scale = std::sqrt(std::fabs(transform.determinant()));
    renderer.strokePolygon({q.p[0], q.p[1], q.p[2], q.p[3]}, strokeWidth * scale,
                           withAlpha(stroke, alpha));
  }
}

bool Circle::hitLocal(Vec2 p) const {
  const RectF b = localBounds();
  const float cx = b.x + radius, cy = b.y + radius;
  const float dx = p.x - cx, dy = p.y - cy;
  // Comparing squares avoids a root; a point exactly on the edge counts as a hit.
  return dx * dx + dy * dy <= radius * radius;
}

void Circle::drawSelf(Renderer& renderer, const Affine& transform, float alpha) const {
  const RectF b = localBounds();
  const float scale = std::sqrt(std::fabs(transform.determinant()));
  std::vector<Vec2> pts = circlePoints({b.x + radius, b.y + radius}, radius,
                                       scale * renderer.metrics().contentScale);
  // The outline is built as a circle in local space and transformed afterwards, so uneven scales
  // turn it into an ellipse.
  for (Vec2& p : pts) p = transform.apply(p);
  if (fill.a > 0) renderer.fillPolygon(pts, withAlpha(fill, alpha));
  if (strokeWidth > 0 && stroke.a > 0) {
    renderer.strokePolygon(pts, strokeWidth * scale, withAlpha(stroke, alpha));
  }
}

Line::Line(float x1, float y1, float x2, float y2) {
  x = x1;
  y = y1;
  // Line(100, 50, 130, 90) stores {0, 0} and {30, 40}. Two points are there from the start, which
  // localBounds relies on when it reads points_[0].
  points_ = {{0, 0}, {x2 - x1, y2 - y1}};
}

// Subtracts the current x, y, so a line moved since its creation measures new points from where it
// stands now. Rotation and scale are not undone.
void Line::append(float px, float py) { points_.push_back({px - x, py - y}); }

RectF Line::localBounds() const {
  RectF out{points_[0].x, points_[0].y, 0, 0};
  float l = out.x, t = out.y, r = out.x, b = out.y;
  for (const Vec2& p : points_) {
    l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
  }
  const float half = strokeWidth / 2;
  // Half the stroke is added on each side: points 0,0 and 30,40 with width 4 give -2, -2, 34, 44.
  // This also keeps a level or upright line from having zero extent.
  return RectF{l - half, t - half, r - l + strokeWidth, b - t + strokeWidth};
}

void Line::drawSelf(Renderer& renderer, const Affine& transform, float alpha) const {
  if (strokeWidth <= 0 || stroke.a <= 0) return;
  const float scale = std::sqrt(std::fabs(transform.determinant()));
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    renderer.drawLine(transform.apply(points_[i]), transform.apply(points_[i + 1]), strokeWidth * scale,
                      withAlpha(stroke, alpha));
  }
}

// ---------------------------------------------------------------- text

Text::Text(std::string text, TextStyle style) : text_(std::move(text)), style_(std::move(style)) {}

void Text::setText(std::string text) {
  // Setting the same text again keeps the cached layout, so repeating it each frame costs only a
  // comparison.
  if (text == text_) return;
  text_ = std::move(text);
  layout_.reset();
}

void Text::setStyle(TextStyle style) {
  if (style == style_) return;
  style_ = std::move(style);
  layout_.reset();
}

void Text::setFontSize(float size) {
  TextStyle s = style_;
  s.size = size;
  // Goes through setStyle so that an unchanged size keeps the layout and a changed one drops it.
  setStyle(std::move(s));
}

const TextLayout& Text::layout() const {
  // Built on first use after a change. Any new code that alters text_ or style_ must reset layout_
  // too, or size, bounds and drawing go stale. The returned reference holds only until the next
  // such reset.
  if (!layout_) layout_ = layoutText(style_, text_);
  return *layout_;
}

Vec2 Text::size() const { return {layout().boxWidth, layout().height}; }

RectF Text::localBounds() const { return anchoredBox(layout().boxWidth, layout().height); }

void Text::drawSelf(Renderer& renderer, const Affine& transform, float alpha) const {
  if (text_.empty()) return;
  const RectF box = localBounds();
  // The shift to the box's top-left is applied inside the object's transform, so the text turns
  // and scales about its anchor.
  renderer.drawText(style_, text_, layout(), transform * Affine::translate(box.x, box.y), withAlpha(fill, alpha));
}

// ---------------------------------------------------------------- pictures

bool captureObjectPicture(Renderer& renderer, const DisplayObject& object, const RectF& visible,
                          const std::string& what, PixelBuffer& out) {
  const RectF region = object.contentBounds().intersect(visible);
  if (region.empty()) {
    log::printParts("scene: nothing to save in ", what);
    return false;
  }
  // Passing the parent's full transform puts the object at its canvas position, matching region.
  // Ancestors' alpha is left out, as drawing starts from 1.
  const Affine parent = object.parent() ? object.parent()->contentTransform() : Affine{};
  const bool drawn = renderer.capture(
      [&object, &parent](Renderer& r) { object.draw(r, parent, 1.0f); }, region, Color{0, 0, 0, 1},
      out);
  if (!drawn) {
    log::printParts("scene: cannot draw the picture for ", what);
    return false;
  }
  return true;
}

bool saveObjectPicture(Renderer& renderer, const DisplayObject& object, const RectF& visible,
                       const std::string& path) {
  PixelBuffer pixels;
  // A failed capture skips the write; the path doubles as the label in the log.
  return captureObjectPicture(renderer, object, visible, path, pixels) && savePixels(pixels, path);
}

Ref<DisplayObject> findByName(Group& root, const std::string& name) {
  for (int i = 0; i < root.numChildren(); ++i) {
    Ref<DisplayObject> c = root.child(i);
    if (c && c->name == name) return c;
    // A child's whole subtree is searched before its next sibling, so a deep match in the first
    // child beats a direct match in the second. The root's own name is not tested.
    if (auto g = c.as<Group>()) {
      if (auto hit = findByName(*g, name)) return hit;
    }
  }
  return {};
}

}  // namespace engine
