/*
 * Recolours cairo image surfaces in place and adds glows to them, working on 32-bit premultiplied
 * pixels with alpha in the top byte. Both effects flush the surface before touching its memory and
 * mark it dirty once they have written. A glow takes alpha into a float plane, spreads it with up
 * to three box blurs along rows and columns, then blends the glow colour into the pixels by that
 * level.
 */
#include "platform/display/PixelEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

struct Pixels {
  std::uint32_t* data;
  int width, height, stride;  // stride in pixels
  std::uint32_t& at(int x, int y) { return data[y * stride + x]; }
};

// The result borrows the surface's memory, so it must not outlive the image. Cairo gives the
// stride in bytes; dividing by 4 turns it into pixels.
Pixels pixelsOf(cairo_surface_t* image) {
  cairo_surface_flush(image);
  return {reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image)),
          cairo_image_surface_get_width(image), cairo_image_surface_get_height(image),
          cairo_image_surface_get_stride(image) / 4};
}

std::uint32_t pack(float a, float r, float g, float b) {
  // Clamping before adding the half keeps 255.5 truncating to 255, so no channel spills into its
  // neighbour.
  auto c = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
  return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// One horizontal box pass of radius r over each row; values beyond the ends read as outside.
void blurRows(std::vector<float>& v, int w, int h, int r, float outside, std::vector<float>& pad) {
  // Holds r outside values, the row, then r + 1 more; the extra one is read when the window slides
  // past the last pixel.
  pad.assign(std::size_t(w) + 2 * r + 1, outside);
  const float norm = 1.0f / float(2 * r + 1);
  for (int y = 0; y < h; ++y) {
    float* row = &v[std::size_t(y) * w];
    std::copy(row, row + w, pad.begin() + r);
    // The first window is centred on pixel 0. Each step then adds the entering value and drops the
    // leaving one, so the cost does not depend on r.
    double sum = 0;
    for (int j = 0; j <= 2 * r; ++j) sum += pad[j];
    for (int x = 0; x < w; ++x) {
      row[x] = float(sum) * norm;
      sum += pad[x + 2 * r + 1] - pad[x];
    }
  }
}

// One vertical box pass of radius r, a whole row at a time (kind to the cache).
void blurColumns(std::vector<float>& v, int w, int h, int r, float outside, std::vector<float>& out,
                 std::vector<float>& sum) {
  // Results go to a second buffer because rows leaving the window must still hold their unblurred
  // values.
  out.resize(v.size());
  sum.assign(w, 0.0f);
  const float norm = 1.0f / float(2 * r + 1);
  auto add = [&](int y, float k) {
    if (y < 0 || y >= h) {
      for (int x = 0; x < w; ++x) sum[x] += k * outside;
      return;
    }
    const float* row = &v[std::size_t(y) * w];
    for (int x = 0; x < w; ++x) sum[x] += k * row[x];
  };
  for (int j = -r; j <= r; ++j) add(j, 1);
  for (int y = 0; y < h; ++y) {
    float* o = &out[std::size_t(y) * w];
    for (int x = 0; x < w; ++x) o[x] = sum[x] * norm;
    add(y + r + 1, 1);
    add(y - r, -1);
  }
  v.swap(out);
}

// Radii of up to three passes adding up to reach.
std::vector<int> passRadii(int reach, int passes) {
  // The remainder goes to the first passes: reach 8 in 3 passes gives 3, 3, 2. passes must not be
  // zero.
  std::vector<int> radii(passes, 0);
  for (int i = 0; i < passes; ++i) radii[i] = reach / passes + (i < reach % passes ? 1 : 0);
  return radii;
}

struct GlowColour {
  float r, g, b, strength, alpha;
};

// Puts the glow (coverage = blurred level × strength × alpha) together with the content.
template <bool Inner, bool Knockout>
void composite(Pixels& px, const float* level, const GlowColour& c) {
  for (int y = 0; y < px.height; ++y) {
    std::uint32_t* row = &px.at(0, y);
    const float* lv = level + std::size_t(y) * px.width;
    for (int x = 0; x < px.width; ++x) {
      std::uint32_t p = row[x];
      std::uint32_t a = p >> 24;
      // Where the content is opaque an outer glow is hidden; an inner one has no room
      // where there is no content.
      if (!Inner && !Knockout && a == 255) continue;
      if (Inner && a == 0) continue;
      // Strength is applied before the cap and alpha after it: strength 2 turns level 0.5 into
      // full coverage, which alpha 0.5 then halves.
      float g = std::min(1.0f, lv[x] * c.strength) * c.alpha;
      if (Inner) g *= float(a) / 255.0f;
      // A knockout must still write where there is no glow, since it has to erase the content.
      if (!Knockout && g <= 0) continue;
      float sa = float(a), sr = float((p >> 16) & 0xff), sg = float((p >> 8) & 0xff),
            sb = float(p & 0xff);
      if (Inner) {
        float keep = Knockout ? 0 : 1 - g;  // the glow goes over the content
        row[x] = pack(g * 255 + sa * keep, c.r * g + sr * keep, c.g * g + sg * keep,
                      c.b * g + sb * keep);
      } else {
        // With content alpha 51 and g 0.5, k is 0.4: the glow adds 102, giving alpha 153, or 102
        // when knocked out.
        float k = g * (1 - sa / 255.0f);  // the glow shows where the content does not cover
        float keep = Knockout ? 0 : 1;
        row[x] = pack(255 * k + sa * keep, c.r * k + sr * keep, c.g * k + sg * keep,
                      c.b * k + sb * keep);
      }
    }
  }
}

}  // namespace

int PixelEffects::glowReach(double blur, double deviceScale) {
  // Blur is a full width, so half of it reaches each way: blur 8 at scale 1.5 reaches 6 pixels.
  double v = blur * deviceScale / 2;
  // Written as a negation so that NaN also gives 0.
  if (!(v > 0)) return 0;
  // The cap keeps an infinite blur convertible to int; the tiny subtraction stops rounding noise
  // just above a whole number from adding a pixel.
  return int(std::ceil(std::min(v, 256.0) - 1e-9));
}

void PixelEffects::applyColorTransform(cairo_surface_t* image, const ColorTransform& ct) {
  Pixels px = pixelsOf(image);
  const float rm = float(ct.redMultiplier), gm = float(ct.greenMultiplier),
              bm = float(ct.blueMultiplier), am = float(ct.alphaMultiplier);
  const float ro = float(ct.redOffset), go = float(ct.greenOffset), bo = float(ct.blueOffset),
              ao = float(ct.alphaOffset);
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      std::uint32_t& p = px.at(x, y);
      std::uint32_t a = p >> 24;
      if (a == 0) continue;
      // Multipliers and offsets apply to unpremultiplied colour, so alpha is divided out here and
      // the new alpha multiplied back in below. Red 64 at alpha 128 is 127.5 straight.
      float un = 255.0f / float(a);
      float r = float((p >> 16) & 0xff) * un, g = float((p >> 8) & 0xff) * un,
            b = float(p & 0xff) * un;
      float na = std::clamp(float(a) * am + ao, 0.0f, 255.0f);
      if (na <= 0) {
        p = 0;
        continue;
      }
      float k = na / 255.0f;
      p = pack(na, std::clamp(r * rm + ro, 0.0f, 255.0f) * k,
               std::clamp(g * gm + go, 0.0f, 255.0f) * k,
               std::clamp(b * bm + bo, 0.0f, 255.0f) * k);
    }
  }
  cairo_surface_mark_dirty(image);
}

void PixelEffects::applyGlow(cairo_surface_t* image, const GlowFilter& f, double deviceScale) {
  Pixels px = pixelsOf(image);
  int w = px.width, h = px.height;
  if (w <= 0 || h <= 0) return;
  // Non-finite strength or alpha counts as 0, which keeps NaN out of the blend.
  float strength = std::isfinite(f.strength) ? float(std::max(f.strength, 0.0)) : 0;
  float glowAlpha = std::isfinite(f.alpha) ? float(std::clamp(f.alpha, 0.0, 1.0)) : 0;

  // The alpha to spread: the content's for an outer glow, the outside's for an inner one.
  std::vector<float> level(std::size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = &px.at(0, y);
    float* lv = &level[std::size_t(y) * w];
    if (f.inner)
      for (int x = 0; x < w; ++x) lv[x] = 1 - float(row[x] >> 24) / 255.0f;
    else
      for (int x = 0; x < w; ++x) lv[x] = float(row[x] >> 24) / 255.0f;
  }
  // Beyond the image counts as empty, so an inner glow also creeps in from the image's own edges.
  float outside = f.inner ? 1.0f : 0.0f;
  int reachX = glowReach(f.blurX, deviceScale), reachY = glowReach(f.blurY, deviceScale);
  // No more passes than the larger reach can fill. Reaches 5 and 1 give radii 2, 2, 1 and 1, 0, 0;
  // zero radii are skipped.
  int passes = std::min(3, std::max(reachX, reachY));
  if (passes > 0) {
    std::vector<int> rx = passRadii(reachX, passes), ry = passRadii(reachY, passes);
    std::vector<float> pad, out, sum;
    for (int i = 0; i < passes; ++i) {
      if (rx[i] > 0) blurRows(level, w, h, rx[i], outside, pad);
      if (ry[i] > 0) blurColumns(level, w, h, ry[i], outside, out, sum);
    }
  }

  GlowColour c{float((f.color >> 16) & 0xff), float((f.color >> 8) & 0xff), float(f.color & 0xff),
               strength, glowAlpha};
  // The mode is chosen once here, so the pixel loop tests only compile-time constants for it.
  if (f.inner)
    f.knockout ? composite<true, true>(px, level.data(), c)
               : composite<true, false>(px, level.data(), c);
  else
    f.knockout ? composite<false, true>(px, level.data(), c)
               : composite<false, false>(px, level.data(), c);
  cairo_surface_mark_dirty(image);
}

}  // namespace platform
