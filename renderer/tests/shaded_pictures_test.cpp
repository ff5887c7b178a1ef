// Whole frames through the shading pass: a lit sphere, a transparent quad
// over an opaque one and a flat-shaded cube, each the same on one thread and
// on eight.  The subpixel colour rows are taken as the third pass gets them.
#include <png.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "light_doubles.h"
#include "render_scene_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FacetPainters.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/PackedWords.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/UMemory.h"

namespace {

std::uint32_t Word(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  const std::uint8_t bytes[4] = {a, b, c, d};
  return PackedWord(bytes);
}

class ShadedPicturesTest : public RenderSceneTest {
 protected:
  void SetUp() override {
    RenderSceneTest::SetUp();
    gLights = LightDoubles{};
    gRenderScene.anyShadingOption = true;
    ThreadStorage(8);
  }
  void TearDown() override {
    gRenderScene.lights = nullptr;
    RenderSceneTest::TearDown();
  }
  // The frame's subpixel colour rows on `threads` threads.
  Rows Render(std::int32_t threads) {
    RendererPreferences().threadCount = threads;
    std::uint32_t facets = 0;
    for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) facets += g->facetCount;
    gRenderScene.counters.facetTotal = facets;
    const Rows rows = ShadeSamples();
    EXPECT_EQ(Error().kind, 0) << ErrorId();
    return rows;
  }
  // One picture on one thread and on eight: the same bytes.
  Rows RenderBoth() {
    const Rows one = Render(1);
    const Rows eight = Render(8);
    EXPECT_TRUE(one == eight) << "eight threads paint other bytes than one";
    return one;
  }
  // The colour word of subpixel (x, y) of the frame.
  static std::uint32_t At(const Rows& rows, std::int32_t x, std::int32_t y) {
    const auto row = rows.find(y);
    if (row == rows.end()) return 0;
    const std::size_t j = std::size_t(x - gRenderScene.frameWindow.firstColumn) * 4;
    std::uint32_t w;
    std::memcpy(&w, row->second.data() + j, 4);
    return w;
  }
  // A point light of colour 1 at the eye.
  void LightAtTheEye() {
    light_.colour[0] = light_.colour[1] = light_.colour[2] = 1;
    light_.threadSlots = slots_;
    light_.internalFlags = 1u << kLightClassShift;  // lights always
    gRenderScene.lights = &light_;
  }

  // A sphere of the radius at the eye-space centre, its vertices carrying
  // their normals, smooth-shaded in white.
  GroupRec* Sphere(const double centre[3], double radius, int rings) {
    GroupRec* g = MakeGroup();
    g->flags |= kGroupHiddenSurface | kGroupStoresNormals | 0x200;  // in the layer rendered
    g->shadingMode = 2;
    g->attributes.word[31] = 1;
    g->normalOffset = kCoordBaseSize;
    SetRecordSizes(g, kFacetBaseSize, kCoordBaseSize + 16);
    const int segments = 2 * rings;
    for (int i = 0; i <= rings; ++i) {
      const double theta = std::numbers::pi * i / rings;
      for (int j = 0; j < segments; ++j) {
        const double phi = 2 * std::numbers::pi * j / segments;
        const double n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        Coord* c = AddCoord(g, centre[0] + radius * n[0], centre[1] + radius * n[1], centre[2] + radius * n[2]);
        const float fn[3] = {float(n[0]), float(n[1]), float(n[2])};
        std::memcpy(reinterpret_cast<unsigned char*>(c) + kCoordBaseSize, fn, sizeof fn);
      }
    }
    auto index = [&](int i, int j) { return static_cast<std::uint32_t>(i * segments + (j % segments)); };
    const ARGB white{255, 255, 255, 255};
    for (int i = 0; i < rings; ++i)
      for (int j = 0; j < segments; ++j) {
        if (i == 0) {
          AddFacet(g, {index(0, j), index(1, j + 1), index(1, j)}, white);
        } else if (i == rings - 1) {
          AddFacet(g, {index(i, j), index(i, j + 1), index(i + 1, j)}, white);
        } else {
          AddFacet(g, {index(i, j), index(i, j + 1), index(i + 1, j + 1), index(i + 1, j)}, white);
        }
      }
    RunStages(g);
    return g;
  }

  // A flat quad square to the view, unlit, in the colour.
  GroupRec* Quad(double x0, double y0, double x1, double y1, double z, ARGB colour, bool halfTransparent) {
    GroupRec* g = MakeGroup();
    g->flags |= kGroupHiddenSurface;
    if (halfTransparent) {
      g->flags |= 0x8000 | kGroupTransparent;
      g->attributes.word[56] = 1;
      g->attributes.word[31] = 0.5f;
    }
    g->shadingMode = 1;
    const double c[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    AddQuad(g, c);
    RunStages(g);
    for (Facet* f : Facets(g)) f->color = colour;
    return g;
  }

  LightRec light_;
  LightPixel slots_[8]{};
};

// The expected brightness at subpixel (x, y): the cosine between the
// sphere's normal and the direction to the eye where the view ray meets it.
double SphereCosine(double x, double y, const double c[3], double r) {
  const double f = gRenderScene.camera.projection.focal;
  double d[3] = {x / f, y / f, 1};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (double& k : d) k /= length;
  const double b = d[0] * c[0] + d[1] * c[1] + d[2] * c[2];
  const double cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2] - r * r;
  const double t = b - std::sqrt(b * b - cc);
  double n[3], cosine = 0;
  for (int k = 0; k < 3; ++k) {
    n[k] = (t * d[k] - c[k]) / r;
    cosine += n[k] * -d[k];
  }
  return cosine;
}

TEST_F(ShadedPicturesTest, AWhiteSphereUnderALightAtTheEyeFallsOffByTheCosine) {
  const double centre[3] = {0, 0, 20}, radius = 3;
  Sphere(centre, radius, 24);
  LightAtTheEye();
  const Rows rows = RenderBoth();
  EXPECT_NE(slots_[0].facet, nullptr);  // evaluated at the sphere
  EXPECT_NEAR(WordByte(At(rows, 0, 0), 1), 255, 1);
  const double screenRadius = gRenderScene.camera.projection.focal * radius / std::sqrt(20 * 20 - radius * radius);
  for (double fraction : {0.3, 0.6, 0.8}) {
    for (int sign : {-1, 1}) {
      const auto x = static_cast<std::int32_t>(sign * fraction * screenRadius);
      // Shaded once per 4 x 4 block, at its origin.
      const std::int32_t left = gRenderScene.frameWindow.firstColumn;
      const double expected = 255 * SphereCosine(x - (x - left) % 4, 0, centre, radius);
      const std::uint32_t w = At(rows, x, 0);
      for (int k = 1; k < 4; ++k) EXPECT_NEAR(WordByte(w, k), expected, 3) << fraction << " " << sign;
    }
  }
  // Nothing off the sphere.
  EXPECT_EQ(At(rows, static_cast<std::int32_t>(screenRadius + 4), 0), 0u);
}

TEST_F(ShadedPicturesTest, AHalfTransparentRedQuadOverABlueOneCompositesByTheRule) {
  for (float& c : gRenderScene.ambientColour) c = 1;  // flat shading keeps the colours
  gRenderScene.LayeredTransparency = true;
  for (std::int32_t N : {1, 4}) {
    SCOPED_TRACE(N);
    ClearScene();
    Frame(64, 48, N);
    ThreadStorage(8);
    const double k = N / 4.0;
    // Opaque groups first, as the frame set-up orders them.
    Quad(-1 * k, -1.5 * k, 2 * k, 1.5 * k, 12, ARGB{255, 0, 0, 255}, false);
    Quad(-2 * k, -1 * k, 1 * k, 1 * k, 10, ARGB{255, 255, 0, 0}, true);
    const Rows rows = RenderBoth();
    // Red alone: half its colour, half the light through; blue is opaque.
    const std::uint32_t redColour = Word(255, DitherByte(To12Bit(0.25f), 8), 0, 0);
    const std::uint8_t half = DitherByte(To12Bit(0.5f), 8);
    std::uint32_t expected = redColour, T = Word(255, half, half, half);
    ApplyTransColor(&expected, &T, Word(255, 0, 0, 255), OpaqueTransmission());
    const std::int32_t y = 0, overlap = static_cast<std::int32_t>(-0.2 * 40 * k), redOnly = static_cast<std::int32_t>(-1.5 * 40 * k),
                       blueOnly = static_cast<std::int32_t>(1.5 * 40 * k);
    for (int b = 0; b < 4; ++b) {
      EXPECT_NEAR(WordByte(At(rows, overlap, y), b), WordByte(expected, b), 1) << b;
      EXPECT_NEAR(WordByte(At(rows, redOnly, y), b), WordByte(redColour, b), 1) << b;
    }
    EXPECT_EQ(WordByte(At(rows, blueOnly, y), 3), 255);
    EXPECT_EQ(WordByte(At(rows, blueOnly, y), 1), 0);
  }
}

// Ambient light only, shaded with the product's own functions: every face
// shows its own colour and no light or ray service is asked.
TEST_F(ShadedPicturesTest, AFlatCubeUnderAmbientLightShowsEachFacesColour) {
  for (float& c : gRenderScene.ambientColour) c = 1;
  GroupRec* g = MakeGroup();
  g->flags |= kGroupHiddenSurface;
  g->shadingMode = 1;
  // A unit cube turned 30 degrees about y and 20 about x, 8 units away.
  const double ay = std::numbers::pi / 6, ax = std::numbers::pi / 9;
  auto place = [&](double x, double y, double z, double out[3]) {
    const double x1 = x * std::cos(ay) + z * std::sin(ay), z1 = -x * std::sin(ay) + z * std::cos(ay);
    const double y2 = y * std::cos(ax) - z1 * std::sin(ax), z2 = y * std::sin(ax) + z1 * std::cos(ax);
    out[0] = x1, out[1] = y2, out[2] = z2 + 8;
  };
  for (int i = 0; i < 8; ++i) {
    double p[3];
    place(i & 1 ? 0.5 : -0.5, i & 2 ? 0.5 : -0.5, i & 4 ? 0.5 : -0.5, p);
    AddCoord(g, p[0], p[1], p[2]);
  }
  struct Face {
    std::initializer_list<std::uint32_t> corners;
    ARGB colour;
    double centre[3];
  };
  const Face faces[] = {
      {{0, 2, 3, 1}, {255, 200, 30, 30}, {0, 0, -0.5}},  {{4, 5, 7, 6}, {255, 30, 200, 30}, {0, 0, 0.5}},
      {{0, 1, 5, 4}, {255, 30, 30, 200}, {0, -0.5, 0}},  {{2, 6, 7, 3}, {255, 200, 200, 30}, {0, 0.5, 0}},
      {{0, 4, 6, 2}, {255, 30, 200, 200}, {-0.5, 0, 0}}, {{1, 3, 7, 5}, {255, 200, 30, 200}, {0.5, 0, 0}},
  };
  for (const Face& f : faces) AddFacet(g, f.corners, f.colour);
  RunStages(g);
  const Rows rows = RenderBoth();
  int seen = 0;
  for (const Face& f : faces) {
    double p[3], o[3];
    place(f.centre[0], f.centre[1], f.centre[2], p);
    place(0, 0, 0, o);
    // Faces whose outward normal points away from the eye are hidden.
    double facing = 0;
    for (int k = 0; k < 3; ++k) facing += (p[k] - o[k]) * p[k];
    if (facing >= 0) continue;
    double x = p[0], y = p[1], z = p[2];
    PointPerspective(&x, &y, &z);
    const std::uint32_t w = At(rows, static_cast<std::int32_t>(std::floor(x)) + 1, static_cast<std::int32_t>(std::floor(y)) + 1);
    ++seen;
    EXPECT_EQ(WordByte(w, 1), f.colour.red);
    EXPECT_EQ(WordByte(w, 2), f.colour.green);
    EXPECT_EQ(WordByte(w, 3), f.colour.blue);
  }
  EXPECT_EQ(seen, 3);
}

// The same pictures through the PNG output.
TEST_F(ShadedPicturesTest, ThePngOutputShowsTheSphere) {
  const double centre[3] = {0, 0, 20};
  Sphere(centre, 3, 24);
  LightAtTheEye();
  gRenderScene.options.pngOutput = true;
  const std::string path = Scratch() + "sphere.png";
  UFFileRec* output = nullptr;
  UFGetNameFile(nullptr, path.c_str(), &output);
  ASSERT_NE(output, nullptr);
  RendererPreferences().threadCount = 8;
  gRenderScene.counters.facetTotal = gRenderScene.firstGroup->facetCount;
  RenderFrame(output);
  UFReleaseFile(output);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  const std::size_t centrePixel = (std::size_t(image.height / 2) * image.width + image.width / 2) * 4;
  EXPECT_NEAR(pixels[centrePixel], 255, 1);
}

}  // namespace
