/*
 * Builds the control-file bytes of soft-shadow lights and checks what a renderer makes of them.
 * Each Expect function takes the renderer as a callable of lights, thread count and effect bytes,
 * so the same checks serve whoever supplies one. A check renders several frames that differ in one
 * respect and compares them with each other or with a computed ratio, not with stored pictures.
 * Apart from the byte-for-byte repeat check, they read green values along the frame's shadow row,
 * with the box's shadow at the middle column and open ground near the right edge.
 */
#include "soft_shadow_scene.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "gi_cgil_builder.h"
#include "lit_scene.h"
#include "renderer/Source/LightRec.h"

namespace soft_shadow_scene {

namespace {

// The length is big-endian and counts the body alone, without the code or itself.
std::vector<std::uint8_t> SubRecord(const char* code, const std::vector<std::uint8_t>& body) {
  ByteWriter w;
  w.Text(code).BE32(static_cast<std::uint32_t>(body.size())).Append(body);
  return w.Bytes();
}

}  // namespace

LightFields AreaLight(float w, float h, std::int32_t samples) { return lit_scene::AreaLight(w, h, samples, samples); }

// The size is a radius for a radial light (kind 2) and an angle in degrees for a parallel one
// (kind 3).
LightFields SoftLight(std::int32_t kind, float size, std::int16_t perSide, const std::vector<std::uint8_t>& optm) {
  LightFields l = lit_scene::Light(kind, kLightAreaValue, 0, -1.5, 6);
  ByteWriter fields;
  fields.F32(size).BE16(static_cast<std::uint16_t>(perSide)).BE16(0);
  fields.BE16(0);  // the ray-traced shadow short
  // Only a parallel light carries six more floats, so its fields take 34 bytes against a radial
  // light's 10.
  if (kind == 3)
    for (int k = 0; k < 6; ++k) fields.F32(0);
  l.fields = fields.Bytes();
  // An empty optm still writes an 'OPTM' header of length 0; a caller wanting no record must clear
  // the extension.
  l.extension = SubRecord("OPTM", optm);
  return l;
}

std::vector<std::uint8_t> Optimise(float amount, std::int32_t quality) {
  ByteWriter w;
  w.F32(amount).BE32(static_cast<std::uint32_t>(quality));
  return w.Bytes();
}

LightFields GIAreaLight() {
  LightFields light = AreaLight(4, 4, 32);
  ByteWriter flags;
  flags.BE32(1);
  // Goes in front of the records the area light already carries.
  const std::vector<std::uint8_t> lfl2 = SubRecord("LFL2", flags.Bytes());
  light.extension.insert(light.extension.begin(), lfl2.begin(), lfl2.end());
  return light;
}

std::vector<std::uint8_t> BounceGI() {
  ByteWriter cgil;
  AddCgil(cgil, BounceCgil(32, 2));
  cgil.BE32(0).BE32(0).BE32(0);
  return cgil.Bytes();
}

std::vector<int> Frame::Row() const {
  std::vector<int> row(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) row[std::size_t(x)] = Green(x, ShadowRow());
  return row;
}

// Columns from 10% to 90% of the rise out of the shadow, scanning right from the centre. With low
// 20 and high 120 it counts from the first value of 30 or more to the first of 110 or more. A row
// without contrast gives 0. The row needs at least 10 columns for the window around the centre.
int Ramp(const std::vector<int>& row) {
  const int width = int(row.size()), centre = width / 2;
  const int low = *std::min_element(row.begin() + centre - 5, row.begin() + centre + 5);
  const int high = row[std::size_t(width - 4)];
  int a = -1, b = -1;
  for (int x = centre; x < width; ++x) {
    const int v = row[std::size_t(x)];
    if (a < 0 && v >= low + (high - low) / 10) a = x;
    if (b < 0 && v >= low + 9 * (high - low) / 10) b = x;
  }
  return b - a;
}

double UnoccludedRatio(const Frame& frame, int x, double w) {
  // The ground point under column x of the shadow row, at depth 6.
  const double gx = (x + 0.5 - frame.width / 2.0) * 6 / frame.Scale(), height = 3.0;
  const int n = 200;
  double sum = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Midpoints of a 200 x 200 grid over the square light: for w = 4 the first lies at -1.99
      // from the light's centre, before gx is taken off.
      const double u = (i + 0.5) / n * w - w / 2 - gx, v = (j + 0.5) / n * w - w / 2;
      sum += height / std::sqrt(u * u + v * v + height * height);
    }
  return sum / (n * n) / (height / std::sqrt(gx * gx + height * height));
}

void ExpectPenumbraWidensWithLightSize(const Render& render) {
  const Frame small = render({AreaLight(1, 1, 64)}, 2, {});
  const Frame large = render({AreaLight(4, 4, 64)}, 2, {});
  int ramps[2];
  // Three columns wider at 160 columns, fewer in a smaller frame.
  const double wider = 3.0 * small.width / 160;
  for (int k = 0; k < 2; ++k) {
    const std::vector<int> row = (k ? large : small).Row();
    // An umbra under the box: darker than the lit ground far off.
    EXPECT_LT(row[row.size() / 2], row[row.size() - 4] / 2);
    ramps[k] = Ramp(row);
  }
  EXPECT_GT(ramps[0], 0);
  EXPECT_GT(ramps[1], ramps[0] + wider) << ramps[0] << " against " << ramps[1];
}

void ExpectFarGroundUnoccluded(const Render& render) {
  // With no range the light of a cell is its share of the area times the
  // cosine: far from the box the ground's light against a tiny light's is
  // the mean cosine over the rectangle against the cosine to its centre.
  const Frame ambient = render({}, 2, {});
  const Frame area = render({AreaLight(4, 4, 100)}, 2, {});
  const Frame point = render({AreaLight(0.001f, 0.001f, 1)}, 2, {});
  const int x = area.width - 6, y = area.ShadowRow();
  const double expected = UnoccludedRatio(area, x, 4);
  const double a = area.Green(x, y) - ambient.Green(x, y);
  const double p = point.Green(x, y) - ambient.Green(x, y);
  // Keeps the ratio meaningful: at 40 levels, one level of rounding is 2.5%, inside the 5% allowed
  // below.
  ASSERT_GT(p, 40);
  EXPECT_NEAR(a / p, expected, 0.05 * expected);
}

void ExpectRadialAndParallelLightsSoft(const Render& render) {
  struct Case {
    const char* name;
    LightFields soft, hard;
  };
  const Case cases[] = {
      {"radial light of radius 1", SoftLight(2, 1, 8, Optimise(0, 3)), SoftLight(2, 0.001f, 1, Optimise(0, 3))},
      {"parallel light of 2 degrees", SoftLight(3, 2, 8, Optimise(0, 3)), SoftLight(3, 0.01f, 1, Optimise(0, 3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> soft = render({c.soft}, 2, {}).Row();
    const std::vector<int> hard = render({c.hard}, 2, {}).Row();
    EXPECT_LT(soft[soft.size() / 2], soft[soft.size() - 4] / 2);
    EXPECT_GT(soft[soft.size() - 4], 60);
    // Equal ramps pass, since both are counted in whole columns.
    EXPECT_GE(Ramp(soft), Ramp(hard));
  }
}

void ExpectSameOnEveryRunAndThreadCount(const Render& render) {
  const std::vector<LightFields> lights = {AreaLight(4, 4, 50), SoftLight(2, 1, 6, Optimise(0.5f, 2))};
  const Frame once = render(lights, 1, {});
  const Frame again = render(lights, 1, {});
  const Frame eight = render(lights, 8, {});
  // Two empty frames would compare equal.
  ASSERT_FALSE(once.rgba.empty());
  EXPECT_TRUE(once.rgba == again.rgba);
  EXPECT_TRUE(once.rgba == eight.rgba);
}

void ExpectGIAreaLightLights(const Render& render) {
  const Frame dark = render({}, 4, {});
  const Frame lit = render({GIAreaLight()}, 4, BounceGI());
  ASSERT_EQ(lit.rgba.size(), dark.rgba.size());
  // The ground beside the box takes the light, the ground under it less.
  const int side = lit.width - 10, y = lit.ShadowRow();
  EXPECT_GT(lit.Green(side, y), dark.Green(side, y) + 30);
  EXPECT_LT(lit.Green(lit.width / 2, y), lit.Green(side, y));
}

}  // namespace soft_shadow_scene
