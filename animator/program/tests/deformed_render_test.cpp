// A bent and tapered cube and an inheriting child rendered over two frames
// by the renderer process: the streams the renderer walks are the program's
// own, byte for byte (the second frame rebuilt from the first and its
// difference), and every vertex it deforms lands on the program's doubles.
// The process is a test build of Rezaro_64 whose walk writes each call down
// (renderer/tests/host/deform_dump_stage.cpp).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "deform_calls.h"
#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deform_render_services.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/element_context_callback.h"
#include "animator/files/object_file_format.h"
#include "animator/files/project_operations.h"
#include "animator/handoff/render_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/scene_evaluation_services.h"
#include "base/byte_order.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/math/matrix.h"

namespace {

namespace fs = std::filesystem;
using deform_calls::Bytes;
using deform_calls::Call;
using deform_calls::ReadCalls;
using deform_calls::Walked;

// An object file of one group: the box from (-1, 0, -1) to (1, height, 1) as
// doubles ('DCOR'), each corner with the unit normal pointing out of it.
void WriteBoxFile(const fs::path& path, double height) {
  using namespace FactIds;
  using rendered_scene::WhiteFacet;
  std::vector<std::array<double, 3>> points;
  for (int i = 0; i < 8; ++i) points.push_back({i & 1 ? 1.0 : -1.0, i & 2 ? height : 0.0, i & 4 ? 1.0 : -1.0});
  const std::vector<ObjectPolygon> facets = {WhiteFacet({1, 3, 4, 2}), WhiteFacet({5, 6, 8, 7}),
                                             WhiteFacet({1, 2, 6, 5}), WhiteFacet({3, 7, 8, 4}),
                                             WhiteFacet({1, 5, 7, 3}), WhiteFacet({2, 4, 8, 6})};
  const float box[6] = {-1, 0, -1, 1, float(height), 1};
  rendered_scene::WriteGroupObjectFile(path, box, std::int32_t(points.size()), facets, [&](Atlas::Strm_Stream& s) {
    {
      ChunkScope c(s, kDCOR);
      for (const auto& p : points)
        for (double v : p) Atlas::Strm_WriteDouble(s, v);
      c.Complete();
    }
    ChunkScope c(s, kNVRT);
    const float k = float(1 / std::sqrt(3.0));
    for (const auto& p : points)
      for (int a = 0; a < 3; ++a) Atlas::Strm_WriteFloat(s, a == 1 ? (p[1] > 0 ? k : -k) : float(p[a]) * k);
    c.Complete();
  });
}

class DeformedRenderTest : public rendered_scene::RenderedSceneTest {
 protected:
  void AdjustOutput(ImageOutputSpec& output) override {
    output.outputFlags &= ~((1u << 6) | (1u << 5) | (1u << 3));  // no maps: the scene has none
  }

  static DeformerContext* Context(Element* e) {
    if (!Element_GetDeformerData(e)) Element_SetDeformerData(e, NewDeformerContext(e));
    return Element_GetDeformerData(e);
  }

  // The body bends from 60° at frame 1 to 90° at frame 2 and tapers, in one
  // region; the arm inherits that and has a Taper region of its own.
  void BuildScene() {
    body_ = Import("body.fact", [](const fs::path& file) { WriteBoxFile(file, 10); });
    arm_ = Import("arm.fact", [](const fs::path& file) { WriteBoxFile(file, 4); });
    ASSERT_TRUE(body_ && arm_);
    DeformerNode* bend =
        DeformRegionAddWithDeformer(Context(body_), Atlas::MakeFourCC("BEND"), "Body", {-1, 0, -1}, {1, 10, 1});
    ASSERT_NE(bend, nullptr);
    bend->record.settings.centred = 1;
    Channel* amount = Channel_FindById(Element_GetChannels(body_), bend->record.channels[0]);
    ASSERT_NE(amount, nullptr);
    const double first = 60, second = 90;
    Channel_InsertKey(amount, Time_FrameToTime(1), ValueTypeDouble, &first);
    Channel_InsertKey(amount, Time_FrameToTime(2), ValueTypeDouble, &second);
    DeformRegion* region = Context(body_)->firstRegion;
    DeformerNode* taper = DeformerNodeNew(Context(body_), region, bend, 3);
    taper->record.settings.amount = 50;
    taper->record.settings.taper = {1, 0};
    taper->record.settings.deformed[2] = 1;
    DeformerCreateChannels(Context(body_), region, taper, nullptr);
    DeformerStoreAmount(Context(body_), taper, 1, false);
    // Then one of every further kind with a step, each by a little.
    DeformerNode* last = taper;
    for (const auto& [kind, amount] : extraKinds_) {
      last = DeformerNodeNew(Context(body_), region, last, kind);
      ASSERT_NE(last, nullptr) << kind;
      last->record.settings.amount = amount;
      // The Bezier's end swung aside, so that its lattice bends.
      if (kind == 9)
        for (int i : {2, 3, 5}) last->record.settings.bezier.controls[std::size_t(i)][0] += 0.5;
      if (kind == 10)
        for (int i : {7, 8, 9, 10}) last->record.settings.bezier2.controls[std::size_t(i)][2] += 0.25;
      DeformerCreateChannels(Context(body_), region, last, nullptr);
      DeformerStoreAmount(Context(body_), last, 1, false);
    }

    DeformerNode* own =
        DeformRegionAddWithDeformer(Context(arm_), Atlas::MakeFourCC("TAPR"), "Arm", {-1, 0, -1}, {1, 4, 1});
    ASSERT_NE(own, nullptr);
    own->record.settings.amount = 30;
    DeformerStoreAmount(Context(arm_), own, 1, false);
    Atlas::ObjectNodeSetParent(arm_, body_);
    Element_SetHierarchyFlags(arm_, Element_GetHierarchyFlags(arm_) | kElementInheritsDeformation);
    Element_RenumberHierarchy();
    SetThree(arm_, 1010, 0.25, 3, 0);
  }

  // The element's stream at a frame, as the hand-off builds it.
  static Bytes StreamAt(Element* e, std::int32_t frame) {
    const double time = Time_FrameToTime(frame);
    SceneEvaluation::Require("scene").Scene_EvaluateAt(time, time, false);
    DeformRenderServices& render = DeformRender::Require("deformers");
    render.RebuildGroupGeometry(e, time, time);
    Bytes out;
    EXPECT_TRUE(render.GeometryBufferBuildForElement(e, false, 0, &out));
    return out;
  }

  // Hands frames 1 and 2 off into the renderer folder's control file.
  void WriteJob() {
    HandOffFramesOneAndTwo(DEFORM_CLIENT_PATH);
    control_ = ControlBytes();
  }
  // Runs the walk-recording renderer process on the control file; the
  // host's log.
  std::string RunJob() {
    fs::remove(Renderer() / "DeformCalls.txt");
    const std::string log = RunHost();
    EXPECT_TRUE(WIFEXITED(status_)) << status_;
    return log;
  }
  std::vector<Walked> Walks() const { return ReadCalls(Renderer() / "DeformCalls.txt"); }
  // Hands the scene off, renders it and compares every walked vertex with
  // the program's evaluators.
  void ExpectWalksAsTheProgram();
  // The scene in a saved project, handed off.
  void HandOff() {
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "bent.prj").c_str()))) << LastAlert();
    UseTestOutput();
    BuildScene();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    WriteJob();
  }

  // Kinds and amounts added to the body's region after its Taper.
  std::vector<std::pair<std::int32_t, double>> extraKinds_;
  std::string control_;  // the control file as the hand-off wrote it
  Element* body_ = nullptr;
  Element* arm_ = nullptr;
};

TEST_F(DeformedRenderTest, TheRendererWalksTheProgramsStreamsToTheProgramsDoubles) { ExpectWalksAsTheProgram(); }

// Scale, Shear, Twist, Bulge, both waves, Stretch, both Beziers, Circular
// Wave II and Run Wave in the body's region: the renderer runs each as the program
// does.
TEST_F(DeformedRenderTest, EveryKindWithAStepRendersAsTheProgramDeforms) {
  extraKinds_ = {{0, 10}, {1, 10}, {2, 30}, {5, 20}, {6, 0.2}, {7, 80}, {8, 100}, {9, 80}, {10, 60}, {12, 1}, {13, 0.1}};
  ExpectWalksAsTheProgram();
}

void DeformedRenderTest::ExpectWalksAsTheProgram() {
  HandOff();
  ASSERT_FALSE(HasFailure());
  const std::string log = RunJob();
  EXPECT_NE(log.find("error 0  0"), std::string::npos) << log;
  const std::vector<Walked> walked = Walks();
  // The second frame went as the first's difference.
  EXPECT_NE(control_.find("DDEF"), std::string::npos);

  // The program's streams of both frames, each element's distinct.
  std::map<std::string, Bytes> program;
  for (std::int32_t frame : {1, 2}) {
    program["body " + std::to_string(frame)] = StreamAt(body_, frame);
    program["arm " + std::to_string(frame)] = StreamAt(arm_, frame);
  }
  ASSERT_NE(program["body 1"], program["body 2"]);
  ASSERT_NE(program["arm 1"], program["arm 2"]);

  // Each element of each frame walked once, with the program's bytes; every
  // vertex, with its normal, through the program's evaluator: the same
  // doubles as the renderer's.
  ASSERT_EQ(walked.size(), 4u);
  // Where each context deforms: the element's points into its space (the
  // cached matrix for its own, then on through world space into the
  // body's for the arm) and back.
  struct Section {
    DeformerContext* context;
    Atlas::Matrix4 into, back;
  };
  auto section = [](DeformerContext* context, const Atlas::Matrix4& into) {
    Section s{context, into, {}};
    EXPECT_TRUE(Atlas::MatrixInvert(into, s.back));
    return s;
  };
  Atlas::Matrix4 bodyOwn, armOwn, armWorld, bodyWorld, bodyFromWorld, armToBody;
  Element_GetCachedMatrix0(body_, &bodyOwn);
  Element_GetCachedMatrix0(arm_, &armOwn);
  Element_GetCachedMatrix6(arm_, &armWorld);
  Element_GetCachedMatrix6(body_, &bodyWorld);
  ASSERT_TRUE(Atlas::MatrixInvert(bodyWorld, bodyFromWorld));
  Atlas::MatrixMultiply(armOwn, armWorld, armToBody);
  Atlas::MatrixMultiply(armToBody, bodyFromWorld, armToBody);
  const std::vector<Section> bodySections = {section(Context(body_), bodyOwn)};
  const std::vector<Section> armSections = {section(Context(arm_), armOwn), section(Context(body_), armToBody)};
  std::map<std::string, int> seen;
  for (const Walked& w : walked) {
    std::string which;
    for (const auto& [name, bytes] : program)
      if (bytes == w.stream) which = name;
    ASSERT_FALSE(which.empty()) << "a stream the program did not build, " << w.stream.size() << " bytes";
    ++seen[which];
    ASSERT_EQ(w.calls.size(), 8u) << which;
    Bytes stream = program[which];
    int moved = 0;
    const bool arm = which.rfind("arm", 0) == 0;
    {
      DeformerChannelTime at(Time_FrameToTime(which.back() - '0'));
      DeformersLoadChannels(Context(arm_));
      DeformersLoadChannels(Context(body_));
    }
    for (const Call& c : w.calls) {
      ASSERT_EQ(c.result, 0) << which;
      ASSERT_EQ(c.before.size(), 6u) << which << ": every vertex with its normal";
      ASSERT_EQ(c.after.size(), 6u);
      double p[3] = {c.before[0], c.before[1], c.before[2]}, n[3] = {c.before[3], c.before[4], c.before[5]};
      ASSERT_EQ(DeformElementIfEnabled(&stream, c.vertex, p, n, nullptr), 0);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p[k], c.after[std::size_t(k)]) << which << " vertex " << c.vertex << " axis " << k;
        EXPECT_EQ(n[k], c.after[std::size_t(3 + k)]) << which << " normal " << c.vertex << " axis " << k;
      }
      if (c.after != c.before) ++moved;
      // The live contexts, each in its own space as the sections are.
      double direct[3] = {c.before[0], c.before[1], c.before[2]};
      for (const Section& section : arm ? armSections : bodySections) {
        Atlas::TransformPointInPlace(direct[0], direct[1], direct[2], section.into);
        DeformPointDirect(section.context, c.vertex, direct, nullptr, nullptr);
        Atlas::TransformPointInPlace(direct[0], direct[1], direct[2], section.back);
      }
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(direct[k], c.after[std::size_t(k)], 1e-9) << which << " vertex " << c.vertex << " axis " << k;
    }
    EXPECT_GT(moved, 0) << which;
  }
  EXPECT_EQ(seen.size(), 4u);
  Atlas::ObjectNodeSetParent(arm_, nullptr);
}

std::size_t Find(const std::string& in, const Bytes& what) {
  return in.find(std::string(what.begin(), what.end()));
}
std::size_t Find(const Bytes& in, const char* tag) {
  const std::string text(in.begin(), in.end());
  return text.find(tag);
}

// The body's pooled stream damaged inside the control file: the renderer
// walks none of it, reports 'RRTN' and ends the job with the control file
// kept.  The body's region also holds a Bezier, a Bezier II and a Run Wave,
// last in that order.
TEST_F(DeformedRenderTest, ADamagedStreamInTheControlFileEndsTheJobAndKeepsIt) {
  extraKinds_ = {{9, 80}, {10, 60}, {13, 0.1}};
  HandOff();
  ASSERT_FALSE(HasFailure());
  const Bytes body = StreamAt(body_, 1);
  const std::size_t at = Find(control_, body);
  ASSERT_NE(at, std::string::npos) << "the body's stream is pooled whole";
  const std::uint32_t total = Atlas::LoadBE32(body.data() + 8);
  // The settings bodies of the Run Wave and the Bezier II, and the Bezier's
  // lattice body.
  const std::string text(body.begin(), body.end());
  const std::size_t runWave = text.rfind("DCLS") + 8, bezier2 = text.rfind("DCLS", runWave - 9) + 8;
  const std::size_t work = Find(body, "WORK") + 4;
  // The segment count is the last byte of the word that ends it.
  const std::size_t segments = bezier2 + 32 + 20 * 24 + 16 + 1 - 3;
  const struct {
    const char* what;
    std::size_t offset;
    std::uint32_t word;
    std::int32_t result;
  } cases[] = {
      {"total past the buffer", 8, total + 16, 7},
      {"a chunk past the total", 20, 0x7FFFFFF0, 7},
      {"'DCLS' of 547", Find(body, "DCLS") + 4, 547, 7},
      {"'RCLS' of 391", Find(body, "RCLS") + 4, 391, 7},
      {"version 5", 0, 5, 8},
      {"an unknown tag", Find(body, "OPRC"), Atlas::MakeFourCC("XXXX"), 7},
      {"'HPRC' with a length", Find(body, "HPRC") + 4, 8, 7},
      {"a Bezier's 'WORK' cut by one", work, Atlas::LoadBE32(body.data() + work) - 1, 7},
      {"a Run Wave of octaves -1", runWave + 40, 0xFFFFFFFF, 7},
      {"a Bezier II of 5 segments", segments, (Atlas::LoadBE32(body.data() + segments) & 0xFFFFFF00u) | 5, 7},
  };
  ASSERT_EQ(body[segments + 3], 4) << "a new Bezier II has four segments";
  ASSERT_EQ(Atlas::LoadBE32(body.data() + runWave + 40), 4u) << "and a new Run Wave four octaves";
  for (const auto& c : cases) {
    ASSERT_LT(c.offset + 4, body.size()) << c.what;
    std::string damaged = control_;
    for (int k = 0; k < 4; ++k) damaged[at + c.offset + std::size_t(k)] = char(c.word >> (24 - 8 * k));
    std::ofstream(Control(), std::ios::binary | std::ios::trunc) << damaged;
    const std::string log = RunJob();
    EXPECT_TRUE(log.find("error 1 RRTN") != std::string::npos || log.find("error 2 RRTN") != std::string::npos)
        << c.what << "\n" << log;
    EXPECT_TRUE(fs::exists(Control())) << c.what;
    // The job ended at the first vertex the damaged stream refused, left as
    // it was: no walk came after.
    const std::vector<Walked> walked = Walks();
    ASSERT_FALSE(walked.empty()) << c.what;
    const Walked& last = walked.back();
    EXPECT_EQ(last.stream, Bytes(damaged.begin() + std::ptrdiff_t(at), damaged.begin() + std::ptrdiff_t(at + body.size())))
        << c.what;
    ASSERT_EQ(last.calls.size(), 1u) << c.what;
    EXPECT_EQ(last.calls[0].result, c.result) << c.what;
    EXPECT_EQ(last.calls[0].after, last.calls[0].before) << c.what;
  }
  Atlas::ObjectNodeSetParent(arm_, nullptr);
}

}  // namespace
