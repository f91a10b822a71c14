// The icon artwork: a rounded dark tile with a faint grid and a green load graph whose area
// under the line is shaded, the picture of a system monitor. Computed by the compiler, so the
// program carries the finished pixels.
#include "icon.hpp"

namespace qv::app {

namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

// The graph's corner points (x, y) in pixel coordinates, left to right.
constexpr int kGraph[][2] = {{4, 22}, {9, 17}, {13, 20}, {18, 9}, {22, 14}, {27, 6}};
constexpr int kGraphPoints = sizeof(kGraph) / sizeof(kGraph[0]);

// Height of the graph line at column x (linear between corners), or -1 outside it.
constexpr double graph_y(double x) {
  for (int i = 0; i + 1 < kGraphPoints; ++i) {
    double x0 = kGraph[i][0], y0 = kGraph[i][1], x1 = kGraph[i + 1][0], y1 = kGraph[i + 1][1];
    if (x >= x0 && x <= x1) return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
  }
  return -1;
}

// Squared distance from (px, py) to the graph line.
constexpr double line_distance2(double px, double py) {
  double best = 1e9;
  for (int i = 0; i + 1 < kGraphPoints; ++i) {
    double x0 = kGraph[i][0], y0 = kGraph[i][1], dx = kGraph[i + 1][0] - x0,
           dy = kGraph[i + 1][1] - y0;
    double t = ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
    double d2 = ex * ex + ey * ey;
    if (d2 < best) best = d2;
  }
  return best;
}

// Inside the tile: a 30 x 30 square at (1, 1) with corners rounded by a radius of 6.
constexpr bool in_tile(double x, double y) {
  constexpr double lo = 1, hi = 31, r = 6;
  if (x < lo || x > hi || y < lo || y > hi) return false;
  double cx = x < lo + r ? lo + r : (x > hi - r ? hi - r : x);
  double cy = y < lo + r ? lo + r : (y > hi - r ? hi - r : y);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

constexpr Rgba pixel(int px, int py) {
  double x = px + 0.5, y = py + 0.5;  // pixel centre
  if (!in_tile(x, y)) return {0, 0, 0, 0};
  if (line_distance2(x, y) <= 1.1 * 1.1) return {0x4a, 0xe2, 0x8a, 0xff};  // the line
  double top = graph_y(x);
  if (top >= 0 && y > top && y < 26) return {0x1f, 0x6b, 0x4e, 0xff};    // area under the line
  if (py == 26 && px >= 4 && px <= 27) return {0x5c, 0x6b, 0x7a, 0xff};  // base line
  if ((py == 10 || py == 18) && px % 2 == 0 && px >= 4 && px <= 27) {
    return {0x33, 0x3d, 0x4a, 0xff};  // dotted grid
  }
  return {0x1b, 0x22, 0x2c, 0xff};  // tile
}

constexpr IconPixels draw() {
  IconPixels out{};
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      Rgba p = pixel(x, y);
      auto* o = &out[(y * kIconSize + x) * 4];
      o[0] = p.r;
      o[1] = p.g;
      o[2] = p.b;
      o[3] = p.a;
    }
  }
  return out;
}

constexpr IconPixels kIcon = draw();
static_assert(kIcon.size() == 4096);

}  // namespace

const IconPixels& window_icon() {
  return kIcon;
}

}  // namespace qv::app
