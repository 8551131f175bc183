// Shapes shared by every backend, built on fillPolygon.
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Works out the corners of lines, outlines and circles; the shapes drawn here reach the backend
// through fillPolygon, an outline as one drawLine per edge.
void Renderer::fillQuad(const Quad& q, Color color) {
  fillPolygon({q.p[0], q.p[1], q.p[2], q.p[3]}, color);
}

void Renderer::drawLine(Vec2 a, Vec2 b, float width, Color color) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0 || width <= 0) return;
  // The line's normal, half the width long: from (0, 0) to (10, 0) with width 4 it is (0, 2), so
  // the corners lie at y = 2 and y = -2.
  const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
  fillPolygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
              color);
}

void Renderer::strokePolygon(const std::vector<Vec2>& points, float width, Color color) {
  const std::size_t n = points.size();
  if (n < 2 || width <= 0) return;
  // The modulo joins the last point back to the first.
  for (std::size_t i = 0; i < n; ++i) drawLine(points[i], points[(i + 1) % n], width, color);
}

std::vector<Vec2> circlePoints(Vec2 centre, float radius, float pixelScale) {
  // About one corner per 4 device pixels of circumference, 12 at least.
  const float circumference = 2 * 3.14159265f * std::fabs(radius) * std::max(0.01f, pixelScale);
  // Radius 50 at scale 1 has a circumference of about 314, which gives 78 corners.
  const int n = std::clamp(static_cast<int>(circumference / 4), 12, 256);
  std::vector<Vec2> pts;
  pts.reserve(n);
  for (int i = 0; i < n; ++i) {
    const float t = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
    pts.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
  }
  return pts;
}

}  // namespace engine
