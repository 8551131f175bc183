// The recording renderer; pictures go through a temporary software target.
#include "engine/render/null_renderer.h"

#include <cmath>

#include "engine/render/sdl_renderer.h"

namespace engine {

// metrics_ is computed from content_, not from the moved-from parameter, so content_ has to stay
// declared before metrics_.
NullRenderer::NullRenderer(ContentSettings content, int pixelWidth, int pixelHeight)
    : content_(std::move(content)), metrics_(DisplayMetrics::fit(content_, pixelWidth, pixelHeight)) {}

void NullRenderer::beginFrame(Color) {
  current_.clear();
  inFrame_ = true;
}

void NullRenderer::endFrame() {
  // The swap publishes the whole frame at once. Until then commands() still returns the previous
  // frame, and the cleared list keeps its storage for the next one.
  finished_.swap(current_);
  current_.clear();
  inFrame_ = false;
}

void NullRenderer::drawImage(const std::shared_ptr<Texture>& texture, const RectF& src,
                             const Quad& dst, Color tint) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Image;
  // The shared pointer keeps the texture alive for as long as the recording holds this command.
  c.texture = texture;
  c.src = src;
  c.quad = dst;
  c.color = tint;
  current_.push_back(std::move(c));
}

void NullRenderer::fillPolygon(const std::vector<Vec2>& points, Color color) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Polygon;
  c.points = points;
  c.color = color;
  current_.push_back(std::move(c));
}

void NullRenderer::drawText(const TextStyle& style, const std::string& text, const TextLayout& layout,
                            const Affine& transform, Color color) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Text;
  c.text = text;
  c.style = style;
  c.color = color;
  // The box corners are in canvas units: a 100 x 30 box translated by (10, 20) gives (10, 20),
  // (110, 20), (110, 50), (10, 50).
  c.quad = Quad::fromRect(transform, RectF{0, 0, layout.boxWidth, layout.height});
  current_.push_back(std::move(c));
}

void NullRenderer::pushClip(const RectF& canvasRect) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::PushClip;
  // Recorded as passed, not intersected with the clips already open.
  c.src = canvasRect;
  current_.push_back(std::move(c));
}

void NullRenderer::popClip() {
  DrawCommand c;
  c.kind = DrawCommand::Kind::PopClip;
  current_.push_back(std::move(c));
}

bool NullRenderer::capture(const std::function<void(Renderer&)>& draw, const RectF& region,
                           Color clear, PixelBuffer& out) {
  // Content scale 1: one pixel per canvas unit.
  auto soft = SdlRenderer::createOffscreen(content_, static_cast<int>(std::ceil(content_.width)),
                                           static_cast<int>(std::ceil(content_.height)));
  if (!soft) return false;
  soft->keepPixelsAfterUpload();
  // The callback draws on the temporary renderer, so its calls do not appear in this recording.
  return soft->capture(draw, region, clear, out);
}

}  // namespace engine
