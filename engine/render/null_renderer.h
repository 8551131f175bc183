// A renderer that draws nothing: it records the calls of the last frame so
// tests can check what the display list drew, in which order, where and how.
// Its metrics are those of a fixed device size. Text is recorded, not
// rasterised.
#pragma once

#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

struct DrawCommand {
  enum class Kind { Image, Polygon, Text, PushClip, PopClip };
  Kind kind = Kind::Image;
  std::shared_ptr<Texture> texture;  // Image
  RectF src;                         // Image: source pixels; PushClip: clip
  Quad quad;                         // Image: target; Text: box corners
  std::vector<Vec2> points;          // Polygon
  Color color;                       // tint / fill / text colour
  std::string text;                  // Text
  TextStyle style;                   // Text
};

class NullRenderer final : public Renderer {
 public:
  NullRenderer(ContentSettings content, int pixelWidth, int pixelHeight);

  DisplayMetrics metrics() const override { return metrics_; }
  const ContentSettings& content() const override { return content_; }
  bool isHeadless() const override { return true; }

  void beginFrame(Color clear) override;
  void endFrame() override;
  void drawImage(const std::shared_ptr<Texture>& texture, const RectF& src, const Quad& dst,
                 Color tint) override;
  void fillPolygon(const std::vector<Vec2>& points, Color color) override;
  void drawText(const TextStyle& style, const std::string& text, const TextLayout& layout,
                const Affine& transform, Color color) override;
  void pushClip(const RectF& canvasRect) override;
  void popClip() override;
  bool readPixels(PixelBuffer& out) override { return false; }
  bool capture(const std::function<void(Renderer&)>& draw, const RectF& region, Color clear,
               PixelBuffer& out) override;

  // The calls of the last finished frame (or of the current one while a frame
  // is open).
  const std::vector<DrawCommand>& commands() const { return finished_; }

 private:
  ContentSettings content_;
  DisplayMetrics metrics_;
  std::vector<DrawCommand> current_;
  std::vector<DrawCommand> finished_;
  bool inFrame_ = false;
};

}  // namespace engine
