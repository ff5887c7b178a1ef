// Each deformer kind alone on a cube of 8 x 8 x 8 points, saved in its
// project and rendered to PNG through the renderer process: every vertex
// the renderer deforms lands on the program's doubles, and the picture is
// the one the renderer makes of a plain group whose points and normals are
// the program's own deformation of the cube (written to an object file by
// the program's writer).  The cube undeformed gives a picture apart from
// both, so that each kind is seen to move the render.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "deform_calls.h"
#include "rendered_scene_fixture.h"
#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deform_render_services.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_handle_messages.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/dialog/deform_clipboard.h"
#include "animator/deformers/element_context_callback.h"
#include "animator/deformers/region_editing.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/object_file_format.h"
#include "animator/files/project_operations.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/scene_evaluation_services.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"
#include "base/math/matrix.h"
#include "framework/program_clipboard.h"

namespace {

namespace fs = std::filesystem;
using Three = std::array<double, 3>;

constexpr int kSide = 8;  // points along each edge: 512 in all
constexpr int kPoints = kSide * kSide * kSide;
// The cube's box, which is also the region's.
constexpr Three kLow = {-1, 0, -1}, kHigh = {1, 2, 1};

std::int32_t Index(int i, int j, int k) { return i + kSide * (j + kSide * k); }

// The grid's points, each with the unit normal away from the cube's middle.
void CubeGrid(std::vector<Three>& points, std::vector<Three>& normals) {
  points.assign(kPoints, {});
  normals.assign(kPoints, {});
  for (int k = 0; k < kSide; ++k)
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        const int at[3] = {i, j, k};
        Three p, n;
        for (int a = 0; a < 3; ++a) p[a] = kLow[a] + (kHigh[a] - kLow[a]) * at[a] / (kSide - 1);
        for (int a = 0; a < 3; ++a) n[a] = p[a] - (kLow[a] + kHigh[a]) / 2;
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& v : n) v /= length;
        points[std::size_t(Index(i, j, k))] = p;
        normals[std::size_t(Index(i, j, k))] = n;
      }
}

// The six faces in 7 x 7 squares, turned outwards; the inner points take
// part in no facet but are deformed all the same.
std::vector<ObjectPolygon> CubeFacets() {
  std::vector<ObjectPolygon> facets;
  for (int axis = 0; axis < 3; ++axis)
    for (int side : {0, kSide - 1}) {
      const int b = (axis + 1) % 3, c = (axis + 2) % 3;
      for (int u = 0; u + 1 < kSide; ++u)
        for (int v = 0; v + 1 < kSide; ++v) {
          auto at = [&](int du, int dv) {
            int grid[3];
            grid[axis] = side;
            grid[b] = u + du;
            grid[c] = v + dv;
            return std::uint32_t(Index(grid[0], grid[1], grid[2]) + 1);
          };
          // Two triangles a square: a bent square has no one plane.
          const std::uint32_t p00 = at(0, 0), p01 = at(0, 1), p11 = at(1, 1), p10 = at(1, 0);
          if (side == 0) {
            facets.push_back(rendered_scene::WhiteFacet({p00, p01, p11}));
            facets.push_back(rendered_scene::WhiteFacet({p00, p11, p10}));
          } else {
            facets.push_back(rendered_scene::WhiteFacet({p00, p10, p11}));
            facets.push_back(rendered_scene::WhiteFacet({p00, p11, p01}));
          }
        }
    }
  return facets;
}

// A group of the points ('DCOR' doubles) and normals; its box is the
// undeformed cube's, as the deformed group's is.
void WriteCubeFile(const fs::path& path, const std::vector<Three>& points, const std::vector<Three>& normals) {
  using namespace FactIds;
  const float box[6] = {float(kLow[0]), float(kLow[1]), float(kLow[2]), float(kHigh[0]), float(kHigh[1]), float(kHigh[2])};
  rendered_scene::WriteGroupObjectFile(path, box, kPoints, CubeFacets(), [&](Atlas::Strm_Stream& s) {
    {
      ChunkScope c(s, kDCOR);
      for (const Three& p : points)
        for (double v : p) Atlas::Strm_WriteDouble(s, v);
      c.Complete();
    }
    ChunkScope c(s, kNVRT);
    for (const Three& n : normals)
      for (double v : n) Atlas::Strm_WriteFloat(s, float(v));
    c.Complete();
  });
}

// One kind on the cube: its amount and what it changes from the defaults
// before its channels are made.
struct KindCase {
  const char* name;
  std::int32_t kind;
  double amount;
  std::function<void(DeformerSettings&)> set;
};

void Nothing(DeformerSettings&) {}

const KindCase kCases[] = {
    {"Scale", 0, -60, Nothing},
    {"Shear", 1, 40, Nothing},
    {"Twist", 2, 120, Nothing},
    {"Taper", 3, 60, [](DeformerSettings& d) { d.deformed[2] = 1; }},
    {"Bend", 4, 70, [](DeformerSettings& d) { d.centred = 1; }},
    {"Bulge", 5, 80, Nothing},
    {"Linear Wave", 6, 0.3, [](DeformerSettings& d) { d.linearWave.waves = 3; }},
    {"Circular Wave", 7, 60, Nothing},
    {"Stretch", 8, 100, Nothing},  // the box is widened after the capture
    {"Bezier", 9, 100,
     [](DeformerSettings& d) {
       for (int i : {2, 3, 5}) d.bezier.controls[std::size_t(i)][0] += 0.6;
     }},
    {"Bezier II", 10, 100,
     [](DeformerSettings& d) {
       for (int i : {7, 8, 9, 10}) d.bezier2.controls[std::size_t(i)][2] += 0.5;
     }},
    {"Circular Wave II", 12, 1.2, [](DeformerSettings& d) { d.circularWave2.height = 0.3; }},
    {"Run Wave", 13, 0.6, Nothing},
};

// Pixels of the two pictures with a channel more than `by` apart.
int Differing(const rendered_scene::Rgb& a, const rendered_scene::Rgb& b, int by) {
  if (a.bytes.size() != b.bytes.size()) return -1;
  int count = 0;
  for (std::size_t i = 0; i < a.bytes.size(); i += 3)
    for (std::size_t k = 0; k < 3; ++k)
      if (std::abs(int(a.bytes[i + k]) - int(b.bytes[i + k])) > by) {
        ++count;
        break;
      }
  return count;
}

class DeformedKindRenderTest : public rendered_scene::RenderedSceneTest {
 protected:
  void AdjustOutput(ImageOutputSpec& output) override {
    output.outputFlags &= ~((1u << 6) | (1u << 5) | (1u << 3));  // no maps: the scene has none
  }

  // A new project of the one group from `file`, the camera looking down at
  // it from a corner, frame 0 to render.
  Element* NewScene(const std::string& project, const char* file,
                    const std::function<void(const fs::path&)>& write) {
    FreeScene();
    if (!NewProject(Atlas::FS_Locator((folder_ / project).c_str()))) {
      ADD_FAILURE() << LastAlert();
      return nullptr;
    }
    UseTestOutput();
    gProjectTime.rangeMode = 2;  // frame 0 alone
    gProjectTime.rangeFirst = gProjectTime.rangeLast = 0;
    Element* cube = Import(file, write);
    AimCameraAtOrigin();
    Element* camera = Element_FirstOfKind(kKindCamera);
    SetThree(camera, 1010, 5, 4, 3.5);
    SetThree(camera, 1100, 0, 1, 0);
    // A radial light off to one side: the shading follows the normals.
    Element* light = Element_FirstOfKind(kKindLight);
    LightSetType(light, 3);
    SetThree(light, 1010, 1, 6, 5);
    return cube;
  }

  rendered_scene::Rgb RenderScene(const char* client = nullptr) {
    return RenderWith(Element_FirstOfKind(kKindCamera), client);
  }

  // The kind alone in a region on the cube's box.
  static DeformerContext* Deform(Element* cube, const KindCase& c) {
    if (!Element_GetDeformerData(cube)) Element_SetDeformerData(cube, NewDeformerContext(cube));
    DeformerContext* context = Element_GetDeformerData(cube);
    DeformerNode* bend = DeformRegionAddWithDeformer(context, Atlas::MakeFourCC("BEND"), "Cube", kLow, kHigh);
    EXPECT_NE(bend, nullptr);
    if (!bend) return nullptr;
    DeformRegion* region = context->firstRegion;
    DeformerNode* node = bend;
    if (c.kind != 4) {
      node = DeformerNodeNew(context, region, bend, c.kind);
      EXPECT_NE(node, nullptr);
      if (!node) return nullptr;
      DeformerNodeRemove(context, region, bend);
    }
    node->record.settings.amount = c.amount;
    c.set(node->record.settings);
    if (c.kind != 4) EXPECT_EQ(DeformerCreateChannels(context, region, node, nullptr), 0);
    DeformerStoreAmount(context, node, 1, false);
    // The Stretch captured the box when it was made: widened in x, the
    // captured content follows.
    if (c.kind == 8) DeformRegionSetMaximum(context, region, node, {2, kHigh[1], kHigh[2]});
    return context;
  }

  // The group's stream at frame 0, as the hand-off builds it.
  static std::vector<std::uint8_t> StreamAtZero(Element* e) {
    SceneEvaluation::Require("scene").Scene_EvaluateAt(0, 0, false);
    DeformRenderServices& render = DeformRender::Require("deformers");
    render.RebuildGroupGeometry(e, 0, 0);
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(render.GeometryBufferBuildForElement(e, false, 0, &out));
    return out;
  }

  // Renders the kind on the cube through the walk-recording renderer and
  // checks every walked vertex against the program's evaluators; the
  // program's deformed points and normals, in the cube's own space.
  rendered_scene::Rgb RenderDeformed(const KindCase& c, std::vector<Three>& points, std::vector<Three>& normals);
};

rendered_scene::Rgb DeformedKindRenderTest::RenderDeformed(const KindCase& c, std::vector<Three>& points,
                                                           std::vector<Three>& normals) {
  std::vector<Three> grid, gridNormals;
  CubeGrid(grid, gridNormals);
  Element* cube = NewScene(std::string(c.name) + ".prj", "cube.fact",
                           [&](const fs::path& file) { WriteCubeFile(file, grid, gridNormals); });
  if (!cube) return {};
  DeformerContext* context = Deform(cube, c);
  if (!context) return {};
  EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  fs::remove(Renderer() / "DeformCalls.txt");
  const rendered_scene::Rgb picture = RenderScene(DEFORM_CLIENT_PATH);

  const std::vector<deform_calls::Walked> walked = deform_calls::ReadCalls(Renderer() / "DeformCalls.txt");
  EXPECT_EQ(walked.size(), 1u);
  if (walked.empty()) return {};
  std::vector<std::uint8_t> stream = StreamAtZero(cube);
  EXPECT_EQ(walked[0].stream, stream) << "the renderer walks the program's stream";
  Atlas::Matrix4 into, back;
  Element_GetCachedMatrix0(cube, &into);
  EXPECT_TRUE(Atlas::MatrixInvert(into, back));
  {
    DeformerChannelTime at(0);
    DeformersLoadChannels(context);
  }
  points.assign(kPoints, {});
  normals.assign(kPoints, {});
  std::vector<bool> seen(kPoints, false);
  int moved = 0;
  for (const deform_calls::Call& call : walked[0].calls) {
    EXPECT_EQ(call.result, 0);
    if (call.before.size() != 6 || call.after.size() != 6 || call.vertex < 0 || call.vertex >= kPoints) {
      ADD_FAILURE() << "vertex " << call.vertex << " walked without its normal";
      continue;
    }
    seen[std::size_t(call.vertex)] = true;
    double p[3] = {call.before[0], call.before[1], call.before[2]};
    double n[3] = {call.before[3], call.before[4], call.before[5]};
    EXPECT_EQ(DeformElementIfEnabled(&stream, call.vertex, p, n, nullptr), 0);
    double direct[3] = {call.before[0], call.before[1], call.before[2]};
    Atlas::TransformPointInPlace(direct[0], direct[1], direct[2], into);
    DeformPointDirect(context, call.vertex, direct, nullptr, nullptr);
    Atlas::TransformPointInPlace(direct[0], direct[1], direct[2], back);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(p[k], call.after[std::size_t(k)]) << "vertex " << call.vertex << " axis " << k;
      EXPECT_EQ(n[k], call.after[std::size_t(3 + k)]) << "normal " << call.vertex << " axis " << k;
      EXPECT_NEAR(direct[k], call.after[std::size_t(k)], 1e-9) << "vertex " << call.vertex << " axis " << k;
      points[std::size_t(call.vertex)][std::size_t(k)] = p[k];
      normals[std::size_t(call.vertex)][std::size_t(k)] = n[k];
    }
    if (call.after != call.before) ++moved;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kPoints) << "every point of the cube walked";
  EXPECT_GT(moved, 0);
  return picture;
}

TEST_F(DeformedKindRenderTest, EachKindRendersTheCubeAsTheProgramDeformsIt) {
  std::vector<Three> grid, gridNormals;
  CubeGrid(grid, gridNormals);
  ASSERT_NE(NewScene("plain.prj", "plain.fact", [&](const fs::path& file) { WriteCubeFile(file, grid, gridNormals); }),
            nullptr);
  const rendered_scene::Rgb plain = RenderScene();
  ASSERT_FALSE(plain.bytes.empty());

  for (const KindCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<Three> points, normals;
    const rendered_scene::Rgb deformed = RenderDeformed(c, points, normals);
    if (HasFailure()) return;
    ASSERT_NE(NewScene(std::string(c.name) + " golden.prj", "golden.fact",
                       [&](const fs::path& file) { WriteCubeFile(file, points, normals); }),
              nullptr);
    const rendered_scene::Rgb golden = RenderScene();
    ASSERT_FALSE(golden.bytes.empty());
    // The golden's normals went through the file as floats: a level of
    // shading apart at most.
    EXPECT_EQ(Differing(deformed, golden, 2), 0) << "pixels apart from the program's deformed cube";
    EXPECT_GT(Differing(deformed, plain, 8), 1000) << "pixels the deformation changed";
  }
}

// A region holding a Bezier II dragged at a knot and a Twist, copied
// through the deformer clipboard from one cube to another; saved, opened
// again and rendered: each cube's every vertex the renderer walks lands
// where the program deforms it, and both cubes deform alike.
TEST_F(DeformedKindRenderTest, ACopiedRegionRendersOnBothGroupsAsTheProgramDeformsThem) {
  std::vector<Three> grid, gridNormals;
  CubeGrid(grid, gridNormals);
  const auto write = [&](const fs::path& file) { WriteCubeFile(file, grid, gridNormals); };
  Element* first = NewScene("copied.prj", "first.fact", write);
  ASSERT_NE(first, nullptr);
  Element* second = Import("second.fact", write);
  ASSERT_NE(second, nullptr);
  SetThree(second, 1010, 0, 0, -3);
  for (Element* e : {first, second})
    if (!Element_GetDeformerData(e)) Element_SetDeformerData(e, NewDeformerContext(e));
  DeformerContext* c = Element_GetDeformerData(first);
  DeformRegion* r = DeformRegionCreate(c, nullptr, "Cube", {}, {}, kLow, kHigh, false);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(DeformerNodeSetKind(c, r, r->firstDeformer, 10), 0);
  DeformerNode* bezier = r->firstDeformer;
  DeformerNodeSetAmount(c, bezier, 100);
  DeformPoint position{}, offset{0, 0, 0.5};
  DeformerTrackBlock track;
  track.deformer = &bezier->record;
  track.region = &r->record;
  track.handle = 9;  // K2
  track.position = position.data();
  track.offset = offset.data();
  for (Atlas::FourCC phase : {DeformMessage::kTrackStart, DeformMessage::kTrackStep, DeformMessage::kTrackEnd}) {
    track.phase = phase;
    ASSERT_EQ(DeformerSend(10, c, DeformMessage::kTrackHandle, track), 0);
  }
  DeformerNode* twist = DeformerNodeAdd(c, r, bezier, 2, false);
  ASSERT_NE(twist, nullptr);
  DeformerNodeSetAmount(c, twist, 60);
  ASSERT_TRUE(DeformClipboardCopyRegions(first, {r}));
  const ClipboardSnapshot data = ClipboardData(kDeformRegionsClipType);
  ASSERT_TRUE(DeformClipboardPasteRegions(Element_GetDeformerData(second), data.bytes.get(), data.length, nullptr, {}));
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();

  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  UseTestOutput();
  Element* a = Element_FirstOfKind(kKindGroup);
  Element* b = a ? Element_NextOfKind(a) : nullptr;
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(Element_GetDeformerData(b)->regionCount, 1);
  ASSERT_EQ(Element_GetDeformerData(b)->firstRegion->deformerCount, 2);
  fs::remove(Renderer() / "DeformCalls.txt");
  ASSERT_FALSE(RenderScene(DEFORM_CLIENT_PATH).bytes.empty());
  const std::vector<deform_calls::Walked> walked = deform_calls::ReadCalls(Renderer() / "DeformCalls.txt");
  ASSERT_FALSE(walked.empty());
  std::vector<std::vector<Three>> deformed;
  for (Element* cube : {a, b}) {
    SCOPED_TRACE(cube == a ? "first" : "second");
    const std::vector<std::uint8_t> stream = StreamAtZero(cube);
    const auto found = std::find_if(walked.begin(), walked.end(),
                                    [&](const deform_calls::Walked& w) { return w.stream == stream; });
    ASSERT_NE(found, walked.end()) << "the renderer walks the group's stream";
    Atlas::Matrix4 into, back;
    Element_GetCachedMatrix0(cube, &into);
    ASSERT_TRUE(Atlas::MatrixInvert(into, back));
    DeformerContext* context = Element_GetDeformerData(cube);
    {
      DeformerChannelTime at(0);
      DeformersLoadChannels(context);
    }
    std::vector<Three> points(kPoints);
    int moved = 0;
    for (const deform_calls::Call& call : found->calls) {
      ASSERT_GE(call.after.size(), 3u);
      ASSERT_TRUE(call.vertex >= 0 && call.vertex < kPoints);
      double direct[3] = {call.before[0], call.before[1], call.before[2]};
      Atlas::TransformPointInPlace(direct[0], direct[1], direct[2], into);
      DeformPointDirect(context, call.vertex, direct, nullptr, nullptr);
      Atlas::TransformPointInPlace(direct[0], direct[1], direct[2], back);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(direct[k], call.after[std::size_t(k)], 1e-9) << "vertex " << call.vertex << " axis " << k;
        points[std::size_t(call.vertex)][std::size_t(k)] = call.after[std::size_t(k)];
      }
      if (call.after != call.before) ++moved;
    }
    EXPECT_GT(moved, 100);
    deformed.push_back(points);
  }
  ASSERT_EQ(deformed.size(), 2u);
  for (int i = 0; i < kPoints; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(deformed[0][std::size_t(i)][std::size_t(k)], deformed[1][std::size_t(i)][std::size_t(k)], 1e-9)
          << "vertex " << i;
}

}  // namespace
