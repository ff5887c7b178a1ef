// A light's highlight at a point through the surface's highlight shaders:
// the texture points of the point's pixel, the shaders that run for one
// light, and the evaluator that picks them or the standard highlight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/LightHighlight.h"
#include "renderer/Source/lights/SoftShadowPoint.h"
#include "shader_fixture.h"

namespace {

// A vertex record as the group lays it out: the coordinates, then texture
// set 0 and bump frame 0.
struct VertexRecord {
  Coord coord{};
  float texture[3] = {0, 0, 0};
  float frame[9] = {};
};

class LightHighlightTest : public ShaderTest {
 protected:
  void SetUp() override {
    ShaderTest::SetUp();
    file_ = ShaderFile("probe");
    group_ = Group();
    group_->textureOffset[0] = group_->textureOffset[1] = offsetof(VertexRecord, texture);
    group_->bumpOffset[0] = group_->bumpOffset[1] = offsetof(VertexRecord, frame);
    facet_.group = group_;
    // A facet in the plane z = 1, seen along z.
    facet_.plane[2] = 1;
    facet_.flags = 3u << kFacetAxisShift;
    for (int i = 0; i < 4; ++i) facet_.vertex[i] = &vertices_[i].coord;
    v_.attributes = &attributes_;
    v_.group = group_;
    v_.facet = &facet_;
    v_.groupFlags = 0x2;  // highlights
    v_.view[2] = -1;
    attributes_.word[39] = 1;  // highlight strength
    attributes_.word[36] = 1;  // exponent
    light_.threadSlots = slots_;
    for (float& c : light_.colour) c = 1;
  }
  // Vertex i at (x, y, 1) with texture point (u, v) and a frame scaled by s.
  void Vertex(int i, double x, double y, float u, float w, float s = 1) {
    VertexRecord& r = vertices_[i];
    r.coord.eyePosition[0] = x, r.coord.eyePosition[1] = y, r.coord.eyePosition[2] = 1;
    r.texture[0] = u, r.texture[1] = w;
    for (int k = 0; k < 9; ++k) r.frame[k] = k % 4 == 0 ? s : 0;
  }
  void Vertices(int n) { facet_.flags = (facet_.flags & ~kFacetVertexMask) | std::uint32_t(n - 1); }
  // The highlight shader: its second added colour, the highlight mark.
  ShaderInstance* HighlightShader(float red) {
    ProbeParameters p = Probed(kShaderHighlightMark);
    p.added2[0] = red;
    ShaderInstance* s = Open(group_, file_, p);
    EXPECT_NE(s, nullptr);
    return s;
  }

  std::int32_t file_ = 0;
  GroupRec* group_ = nullptr;
  Facet facet_{};
  VertexRecord vertices_[4];
  GroupAttributes attributes_{};
  ShaderVarsRec v_{};
  LightRec light_{};
  LightPixel slots_[4]{};
};

TEST_F(LightHighlightTest, ThePixelsTexturePointsFollowTheFacetsVertices) {
  // Positions 0.1 apart to the left and up of the point.
  struct Case {
    const char* name;
    int vertices;
    double point[2];
    double u, v;  // at the point
    float frame;  // the first entry of the point's frame
  } const cases[] = {
      {"one vertex", 1, {0.3, 0.3}, 0.0, 0.0, 1},
      {"half way along two", 2, {0.5, 0}, 0.5, 0.0, 1.5f},
      {"inside a triangle", 3, {0.25, 0.5}, 0.25, 0.5, 2.25f},
      {"in a quad's second triangle", 4, {0.25, 0.75}, 0.25, 0.75, 3},
      {"outside the triangle", 3, {2, 2}, 1 / 3.0, 1 / 3.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unit square of texture over the unit square of positions; the
    // frames' scale grows from vertex to vertex.
    Vertex(0, 0, 0, 0, 0, 1);
    Vertex(1, 1, 0, 1, 0, 2);
    Vertex(2, c.vertices == 4 ? 1 : 0, 1, c.vertices == 4 ? 1.0f : 0.0f, 1, 3);
    Vertex(3, 0, 1, 0, 1, 4);
    Vertices(c.vertices);
    const double p[3][3] = {{c.point[0], c.point[1], 1}, {c.point[0] - 0.1, c.point[1], 1}, {c.point[0], c.point[1] - 0.1, 1}};
    double t[3][3];
    float m[9] = {};
    InitPixelUV(&facet_, 0, 0, p, t, m);
    EXPECT_NEAR(t[0][0], c.u, 1e-9);
    EXPECT_NEAR(t[0][1], c.v, 1e-9);
    EXPECT_NEAR(m[0], c.frame, 1e-6);
    if (c.vertices >= 3) {
      // One unit of texture per unit of distance: the neighbours a tenth on.
      EXPECT_NEAR(t[1][0], c.u + 0.1, 1e-9);
      EXPECT_NEAR(t[1][1], c.v, 1e-9);
      EXPECT_NEAR(t[2][1], c.v + 0.1, 1e-9);
      EXPECT_NEAR(t[2][0], c.u, 1e-9);
    } else {
      EXPECT_EQ(t[1][0], t[0][0]);
      EXPECT_EQ(t[2][1], t[0][1]);
    }
  }
  // Texture twice as dense as the positions: the neighbours two tenths on.
  Vertex(0, 0, 0, 0, 0);
  Vertex(1, 1, 0, 2, 0);
  Vertex(2, 0, 1, 0, 2);
  Vertices(3);
  const double p[3][3] = {{0.25, 0.25, 1}, {0.15, 0.25, 1}, {0.25, 0.15, 1}};
  double t[3][3];
  float m[9] = {7};
  InitPixelUV(&facet_, 0, -1, p, t, m);
  EXPECT_NEAR(t[1][0], 0.5 + 0.2, 1e-9);
  EXPECT_NEAR(t[2][1], 0.5 + 0.2, 1e-9);
  EXPECT_EQ(m[0], 7) << "no bump set, no frame written";
}

TEST_F(LightHighlightTest, OnlyTheShadersMarkedForHighlightsRunForTheLight) {
  LightHighlightPixel pixel;
  v_.specular[0] = 0.25f;
  // A shader that lights its sample, and one that only colours it.
  Open(group_, file_, Probed(kShaderHighlightMark | kShaderUsesLighting));
  Open(group_, file_, Probed(kShaderColourResult));
  EXPECT_EQ(ShadeLightHighlight(&v_, &pixel), 0);
  EXPECT_FALSE(pixel.set);
  EXPECT_EQ(v_.specular[0], 0.25f);
  EXPECT_EQ(probe_.shadeCalls, 0);

  ShaderInstance* s = HighlightShader(0.5f);
  const std::uint32_t flags = s->threadRecords[0].resultFlags;
  v_.position[0] = 0.5;
  EXPECT_EQ(ShadeLightHighlight(&v_, &pixel), 1);
  EXPECT_TRUE(pixel.set);
  EXPECT_EQ(probe_.shadeCalls, 1);
  // The highlight light starts from nothing and takes the shader's colour.
  EXPECT_FLOAT_EQ(v_.specular[0], 0.5f);
  // The shader ran with the highlight mark alone and its record is as it was.
  EXPECT_EQ(probe_.flags & ~0xF0u, kShaderHighlightMark);
  EXPECT_EQ(s->threadRecords[0].resultFlags, flags);
  EXPECT_FLOAT_EQ(probe_.point[0], 0.5f);
}

TEST_F(LightHighlightTest, TheEvaluatorTakesTheShadersHighlightOrTheStandardOne) {
  // Light straight along the normal, seen from straight above: r = 1.
  const double L[3] = {0, 0, -1}, N[3] = {0, 0, -1};
  const float colour[3] = {0.5f, 0.5f, 0.5f};
  float out[3];
  {
    CLightHighlight h;
    ASSERT_TRUE(h.Init(&light_, &v_));
    h.Eval(L, N, 1, colour, out, 0);
    EXPECT_EQ(h.Mode(), 0);
    EXPECT_FLOAT_EQ(out[0], 0.5f);  // colour x strength x 1
  }
  HighlightShader(0.25f);
  v_.specular[0] = 0.125f;
  slots_[0].colour[0] = 9;
  CLightHighlight h;
  ASSERT_TRUE(h.Init(&light_, &v_));
  h.Eval(L, N, 1, colour, out, 0);
  EXPECT_EQ(h.Mode(), 1);
  // The shader's highlight plus the standard term of the strength it left.
  EXPECT_FLOAT_EQ(out[0], 0.25f + 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.5f);
  // The point's own highlight light and the light's entry are as they were.
  EXPECT_FLOAT_EQ(v_.specular[0], 0.125f);
  EXPECT_FLOAT_EQ(slots_[0].colour[0], 9);
  // No highlight for a surface without them or a light that gives none.
  v_.groupFlags = 0;
  EXPECT_FALSE(h.Init(&light_, &v_));
  v_.groupFlags = 0x2;
  light_.flags |= kLightNoSpecular;
  EXPECT_FALSE(h.Init(&light_, &v_));
}

}  // namespace
