// The space of a vertex position a shader reads through the model callback:
// camera space in every frame, and the coordinates as stored while a
// displacing call runs, in a frame whose camera comes from its control
// record and whose vertex went through the projection stage.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "frame_builder.h"
#include "override_fixture.h"
#include "plugins/abi/plugin_records.h"
#include "renderer/Source/FrameRecords.h"
#include "renderer/Source/FrameSetup.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/TWShaderModel.h"

namespace {

using Point = std::array<double, 3>;

// The test's own camera: turned 30 degrees about y and moved, as row
// vectors (a point p goes to p x M).
Point ToCamera(const Point& model) {
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  const double m[4][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}, {0.4, -0.3, 7}};
  Point out{};
  for (int k = 0; k < 3; ++k) out[k] = model[0] * m[0][k] + model[1] * m[1][k] + model[2] * m[2][k] + m[3][k];
  return out;
}

class ShaderModelVertexTest : public OverrideTest {
 protected:
  // A 160 x 120 antialiased frame (two sub-samples a pixel) of the lens:
  // its camera read from the control record, its one group holding the
  // model point in camera space, as the model reader leaves it, then
  // projected by the frame's stage.
  Coord* Frame(double distance, bool rayTraced) {
    CameraFields camera;
    camera.distance = distance;
    camera.scale = 2 * 160;
    camera.aspectY = 1.1;  // non-square pixels
    camera.offsetX = 3;
    camera.offsetY = -2;
    ByteWriter records;
    AddCamera(records, camera);
    Close();
    Open(records, false);
    RenderOptionsFields o;
    o.width = 160;
    o.height = 120;
    o.output = 3 | (1u << 8);
    SetupScreen(o.mode, o.output, o.flags, o.width, o.height, o.low, o.high, o.filter);
    ReadCamera();
    EXPECT_FALSE(UEAborted()) << ErrorId();
    gRenderScene.RayTracingActive = rayTraced;
    group_ = MakeGroup();
    Coord* c = AddCoord(group_, eye_[0], eye_[1], eye_[2]);
    CalcPerspective(group_);
    return c;
  }

  // The position 'GETV' answers for the vertex, with the calling thread in
  // a call whose record holds `flags` (none: outside any shader call).
  Point Read(Coord* c, const std::uint32_t* flags) {
    ShaderModelVertexRecord r{};
    r.group = group_;
    r.vertex = c;
    if (flags) {
      ShaderCallRecord records[1] = {};
      records[0].resultFlags = *flags;
      ShaderInstance shader{};
      shader.threadRecords = records;
      shader.threadCount = 1;
      ShaderCallScope scope(&shader, nullptr, 0);
      EXPECT_EQ(TWModelShade(kShaderModel_GETV, sizeof r, &r), 0);
    } else {
      EXPECT_EQ(TWModelShade(kShaderModel_GETV, sizeof r, &r), 0);
    }
    return {r.position[0], r.position[1], r.position[2]};
  }

  const Point eye_ = ToCamera({0.5, -0.25, 0.75});
  GroupRec* group_ = nullptr;
};

TEST_F(ShaderModelVertexTest, APositionIsInTheSpaceOfTheFrameAndTheCall) {
  const std::uint32_t displacing = kShaderDisplaces, shading = kShaderColourResult;
  enum Expected { kCamera, kSecond, kStored };
  struct Case {
    const char* name;
    bool rayTraced;
    const std::uint32_t* flags;
    Expected expected;
  } cases[] = {
      {"scanline, flag 0x4000 clear", false, &shading, kCamera},
      {"scanline, no shader call", false, nullptr, kCamera},
      {"scanline, flag 0x4000 set", false, &displacing, kStored},
      {"ray traced, flag 0x4000 clear", true, &shading, kSecond},
      {"ray traced, no shader call", true, nullptr, kSecond},
      {"ray traced, flag 0x4000 set", true, &displacing, kStored},
  };
  for (const double distance : {1.5, 0.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (distance > 0 ? ", perspective" : ", parallel"));
      Coord* v = Frame(distance, c.rayTraced);
      ASSERT_EQ(gRenderScene.camera.projection.perspective, distance > 0);
      const Point stored{v->position[0], v->position[1], v->position[2]};
      ASSERT_GT(std::fabs(stored[0] - eye_[0]), 1) << "the stage projected the vertex";
      const Point got = Read(v, c.flags);
      for (int k = 0; k < 3; ++k) {
        if (c.expected == kCamera) {
          EXPECT_NEAR(got[k], eye_[k], 1e-9) << k;
        } else {
          EXPECT_EQ(got[k], c.expected == kSecond ? v->eyePosition[k] : stored[k]) << k;
        }
      }
      // Reading changes nothing of the vertex.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(v->position[k], stored[k]) << k;
    }
  }
}

}  // namespace
