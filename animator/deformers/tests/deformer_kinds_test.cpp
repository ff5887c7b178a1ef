// The deformer kinds through the program's direct evaluator and the
// renderer's stream walk alike: each case's point must come out of both
// the same, and where the kinds' own formulas put it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_stream_writer.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "renderer/DeformMgr/source/DeformLattices.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"

namespace {

using deformers_test::DeformersTest;
namespace M = DeformMessage;

class DeformerKindsTest : public DeformersTest {
 protected:
  // One region of the box at the origin, holding a new deformer of the kind.
  DeformerNode* Single(std::int32_t kind, const DeformPoint& minimum, const DeformPoint& maximum) {
    context_ = NewContext();
    region_ = DeformRegionInsertWithBox(context_, nullptr, "R", {}, {}, minimum, maximum);
    DeformRegionUpdateMatrices(region_->record, &context_->origin);
    return DeformerNodeNew(context_, region_, nullptr, kind);
  }
  // The point through both evaluators: they agree within 1e-9; the direct
  // one's answer.
  DeformPoint Deform(const DeformPoint& p) {
    GeometryBuffer b;
    DeformerObjectPass(b, *context_, nullptr);
    std::vector<std::uint8_t> stream = b.Take();
    double direct[3] = {p[0], p[1], p[2]}, walked[3] = {p[0], p[1], p[2]};
    EXPECT_EQ(DeformPointDirect(context_, -1, direct, nullptr, nullptr), 0);
    EXPECT_EQ(DeformElementIfEnabled(&stream, -1, walked, nullptr, nullptr), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(direct[k], walked[k], 1e-9) << "axis " << k;
    return {direct[0], direct[1], direct[2]};
  }
  static std::int32_t Ask(DeformerNode* n, Atlas::FourCC query) {
    DeformerQueryBlock q;
    std::int32_t answer = -7;
    q.query = query;
    q.deformer = &n->record;
    q.answer = &answer;
    DeformerSend(n->record.settings.kind, nullptr, M::kQuery, q);
    return answer;
  }
  std::int32_t Change(DeformerNode* n, const char (&code)[5]) {
    DeformerChangeBlock b;
    b.change = Atlas::MakeFourCC(code);
    b.deformer = &n->record;
    b.region = region_ ? &region_->record : nullptr;
    return DeformerSend(n->record.settings.kind, nullptr, M::kChange, b);
  }
  static void ExpectPoint(const DeformPoint& got, const DeformPoint& want) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << "axis " << k;
  }

  DeformerContext* context_ = nullptr;
  DeformRegion* region_ = nullptr;
};

TEST_F(DeformerKindsTest, ScaleCollapsesOrKeepsTheFlaggedCoordinates) {
  DeformerNode* n = Single(0, {0, 0, 0}, {10, 10, 10});
  const DeformerSettings& d = n->record.settings;
  // A new Scale has no axis and scales on all three.
  EXPECT_EQ(d.axis, -1);
  EXPECT_EQ(d.deformed[0] + d.deformed[1] + d.deformed[2], 3);
  EXPECT_EQ(d.flags & 0x1F80u, 0x380u);
  n->record.settings.deformed[1] = 0;
  n->record.settings.amount = -100;
  ExpectPoint(Deform({3, 4, 5}), {0, 4, 0});
  ExpectPoint(Deform({30, -4, 50}), {0, -4, 0});  // no box test
  n->record.settings.amount = 0;
  ExpectPoint(Deform({3, 4, 5}), {3, 4, 5});
  n->record.settings.amount = 50;
  ExpectPoint(Deform({2, 4, -2}), {3, 4, -3});
  // 'DAAX' gives back all three axes.
  n->record.settings.flags |= 0x1C00;
  EXPECT_EQ(Change(n, "DAAX"), 0);
  EXPECT_EQ(d.deformed[1], 1);
  EXPECT_EQ(d.flags & 0x1F80u, 0u);
  EXPECT_EQ(Change(n, "DFFG"), 0);
}

TEST_F(DeformerKindsTest, ShearLeansTheContentAboutTheLowEnd) {
  DeformerNode* n = Single(1, {0, 2, 0}, {1, 6, 1});
  n->record.settings.amount = 90;
  ASSERT_EQ(n->record.settings.axis, 1);
  ASSERT_EQ(n->record.settings.deformed[0], 1);
  const double e = 4;
  ExpectPoint(Deform({0.5, 6, 0.5}), {0.5 + e, 6 - e, 0.5});
  ExpectPoint(Deform({0.5, 9, 0.5}), {0.5 + e, 9 - e, 0.5});  // above: rigid with the top
  ExpectPoint(Deform({0.5, 2, 0.5}), {0.5, 2, 0.5});
  ExpectPoint(Deform({0.5, 4, 0.5}), {0.5 + e / 2, 4 - e / 2, 0.5});
  // Along Z the lean towards y goes the other way.
  n->record.settings.axis = 2;
  n->record.settings.deformed[1] = 1;
  n->record.settings.deformed[0] = 0;
  region_->record.settings.box.minimum = {0, 0, 0};
  region_->record.settings.box.maximum = {1, 1, 2};
  ExpectPoint(Deform({0, 0, 2}), {0, -2, 0});
  // No dialog, no 'DIND' answer.
  EXPECT_EQ(Ask(n, M::kHasOptions), 0);
  EXPECT_EQ(Ask(n, M::kHasAmount), 1);
  DeformerInitBlock init;
  init.deformer = &n->record;
  init.isNew = 1;
  EXPECT_EQ(DeformerSend(1, nullptr, M::kInitialise, init), kDeformerUnknownMessage);
}

TEST_F(DeformerKindsTest, TwistTurnsInProportionToTheHeight) {
  DeformerNode* n = Single(2, {-1, 0, -1}, {1, 10, 1});
  const DeformerSettings& d = n->record.settings;
  EXPECT_EQ(d.deformed[0], 1);
  EXPECT_EQ(d.deformed[1], 0);
  EXPECT_EQ(d.deformed[2], 1);
  n->record.settings.amount = 360;
  ExpectPoint(Deform({1, 10, 0}), {1, 10, 0});
  ExpectPoint(Deform({1, 5, 0}), {-1, 5, 0});
  ExpectPoint(Deform({1, 2.5, 0}), {0, 2.5, 1});
  ExpectPoint(Deform({1, 0, 0}), {1, 0, 0});
  ExpectPoint(Deform({1, -3, 0}), {1, -3, 0});
  // A box without height: everything above is turned by the whole amount.
  region_->record.settings.box.maximum[1] = 0;
  n->record.settings.amount = 90;
  ExpectPoint(Deform({1, 1, 0}), {0, 1, 1});
  // The axis flags follow the axis; an unknown axis becomes Y.
  for (const auto& [axis, x, y, z, after] : std::vector<std::array<int, 5>>{
           {0, 0, 1, 1, 0}, {1, 1, 0, 1, 1}, {2, 1, 1, 0, 2}, {-1, 1, 0, 1, 1}, {7, 1, 0, 1, 1}}) {
    n->record.settings.axis = static_cast<std::int8_t>(axis);
    EXPECT_EQ(Change(n, "DAAX"), 0);
    EXPECT_EQ(d.axis, after);
    EXPECT_EQ((std::array<int, 3>{d.deformed[0], d.deformed[1], d.deformed[2]}), (std::array<int, 3>{x, y, z}))
        << axis;
  }
  EXPECT_EQ(Ask(n, M::kHasOptions), 0);
}

TEST_F(DeformerKindsTest, BulgeDoublesTheMiddleInEitherForm) {
  DeformerNode* n = Single(5, {-1, 0, -1}, {1, 10, 1});
  n->record.settings.amount = 100;
  n->record.settings.deformed[2] = 1;
  for (std::uint8_t cosine : {0, 1}) {
    SCOPED_TRACE(int(cosine));
    n->record.settings.squared = cosine;
    ExpectPoint(Deform({1, 5, 0.5}), {2, 5, 1});
    ExpectPoint(Deform({1, 0, 0.5}), {1, 0, 0.5});   // at lo: processed, factor 1
    ExpectPoint(Deform({1, 10, 0.5}), {1, 10, 0.5});
    ExpectPoint(Deform({1, -0.1, 1}), {1, -0.1, 1});  // outside: never moved
    ExpectPoint(Deform({1, 10.1, 1}), {1, 10.1, 1});
  }
  // A quarter of the way: sin 45° against (1 - cos 90°) / 2.
  n->record.settings.squared = 0;
  EXPECT_NEAR(Deform({1, 2.5, 0})[0], 1 + std::sqrt(0.5), 1e-9);
  n->record.settings.squared = 1;
  EXPECT_NEAR(Deform({1, 2.5, 0})[0], 1.5, 1e-9);
  EXPECT_EQ(Ask(n, M::kHasOptions), 1);
}

TEST_F(DeformerKindsTest, LinearWaveDisplacesAcrossTheAxis) {
  DeformerNode* n = Single(6, {-1, 0, -1}, {1, 10, 1});
  const LinearWaveParameters& w = n->record.settings.linearWave;
  EXPECT_EQ(w.waves, 2.0);
  EXPECT_EQ(w.phase, 0.0);
  EXPECT_EQ(n->record.settings.deformed[0], 1);
  n->record.settings.amount = 3;
  for (double y : {0.0, 5.0, 10.0}) ExpectPoint(Deform({0.5, y, 0.5}), {0.5, y, 0.5});
  ExpectPoint(Deform({0.5, 2.5, 0.5}), {3.5, 2.5, 0.5});
  ExpectPoint(Deform({0.5, 7.5, 0.5}), {-2.5, 7.5, 0.5});
  ExpectPoint(Deform({0.5, 11, 0.5}), {0.5, 11, 0.5});
  // Phase 90 starts on the crest; the raised cosine never goes below 0.
  n->record.settings.linearWave.phase = 90;
  ExpectPoint(Deform({0, 0, 0}), {3, 0, 0});
  n->record.settings.linearWave = {1, 0, 1};
  ExpectPoint(Deform({0, 5, 0}), {3, 5, 0});
  ExpectPoint(Deform({0, 2.5, 0}), {1.5, 2.5, 0});
}

TEST_F(DeformerKindsTest, CircularWaveRingsMoveAlongTheAxis) {
  // The box is thinnest in y: the new wave runs along it with flag y only.
  DeformerNode* n = Single(7, {-2, -1, -2}, {2, 1, 2});
  const DeformerSettings& d = n->record.settings;
  EXPECT_EQ(d.axis, 1);
  EXPECT_EQ(d.amount, 100);
  EXPECT_EQ(d.circularWaves, 3);
  EXPECT_EQ((std::array<int, 3>{d.deformed[0], d.deformed[1], d.deformed[2]}), (std::array<int, 3>{0, 1, 0}));
  EXPECT_EQ(d.flags & 0x1C00u, 0x1400u);
  // Ring width 2, outer radius 2: ρ = 0.5 gives θ = 0.5·π·3 + π.
  ExpectPoint(Deform({0.5, 0, 0}), {0.5, std::sin(2.5 * 3.141592653589793), 0});
  ExpectPoint(Deform({0, 0.25, 0}), {0, 0.25, 0});  // on the axis line
  ExpectPoint(Deform({2, 0, 0}), {2, 0, 0});        // at the outer radius
  n->record.settings.amount = 0;
  ExpectPoint(Deform({0.5, 0, 0}), {0.5, 0, 0});
  n->record.settings.amount = -50;
  ExpectPoint(Deform({0.5, 0, 0}), {0.5, 0, 0});
  n->record.settings.amount = 100;
  n->record.settings.circularWaves = 0;
  ExpectPoint(Deform({0.5, 0, 0}), {0.5, 0, 0});
  n->record.settings.circularWaves = 3;
  // Both cross extents 0: nothing moves.
  region_->record.settings.box.minimum = {0, -1, 0};
  region_->record.settings.box.maximum = {0, 1, 0};
  ExpectPoint(Deform({0, 0, 0}), {0, 0, 0});
  // Axis z: flag z only, amount and count kept.
  n->record.settings.axis = 2;
  EXPECT_EQ(Change(n, "DAAX"), 0);
  EXPECT_EQ((std::array<int, 3>{d.deformed[0], d.deformed[1], d.deformed[2]}), (std::array<int, 3>{0, 0, 1}));
  EXPECT_EQ(d.flags & 0x1C00u, 0x0C00u);
  EXPECT_EQ(d.circularWaves, 3);
  EXPECT_EQ(Change(n, "DRGN"), 0);
}

TEST_F(DeformerKindsTest, LinearWaveKeepsItsTwoChannels) {
  DeformerNode* n = Single(6, {0, 0, 0}, {1, 1, 1});
  n->record.settings.linearWave = {4, 30, 0};
  element.sent.clear();
  ASSERT_EQ(DeformerCreateChannels(context_, region_, n, "Wave"), 0);
  // Folder, amount, half waves after it, phase after that.
  ASSERT_EQ(element.Count("ADCH"), 3);
  std::vector<std::string> names;
  for (const auto& r : element.sent)
    if (r.code == "ADCH") names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Wave", "Half Waves", "Phase"}));
  EXPECT_NE(n->record.channels[1], 0);
  EXPECT_NE(n->record.channels[2], n->record.channels[1]);
  element.values = {{n->record.channels[1], {6}}, {n->record.channels[2], {45}}};
  DeformersLoadChannels(context_);
  EXPECT_EQ(n->record.settings.linearWave.waves, 6);
  EXPECT_EQ(n->record.settings.linearWave.phase, 45);
  element.sent.clear();
  DeformerChannelsBlock store;
  store.deformer = &n->record;
  EXPECT_EQ(DeformerSend(6, context_, M::kStoreChannels, store), 0);
  EXPECT_EQ(element.Count("SDCH"), 2);
}

TEST_F(DeformerKindsTest, StretchMapsTheCapturedBoxIntoTheCurrentOne) {
  DeformerNode* n = Single(8, {10, 0, 0}, {20, 10, 10});
  const DeformerSettings& d = n->record.settings;
  EXPECT_EQ(d.amount, 100);
  EXPECT_EQ(d.stretch.fade, 1);
  EXPECT_EQ(d.stretch.captured, 1);
  EXPECT_EQ(d.axis, -1);
  EXPECT_EQ(d.flags & 0x1F80u, 0x380u);
  EXPECT_EQ(Ask(n, M::kHasAmount), 2);
  // Just captured: nothing moves, whatever the amount.
  for (double amount : {100.0, 250.0, -40.0}) {
    n->record.settings.amount = amount;
    ExpectPoint(Deform({15, 5, 5}), {15, 5, 5});
    ExpectPoint(Deform({22.5, 5, 5}), {22.5, 5, 5});
  }
  n->record.settings.amount = 100;
  region_->record.settings.box.maximum[0] = 30;
  ExpectPoint(Deform({15, 5, 5}), {20, 5, 5});       // twice the extent
  ExpectPoint(Deform({22.5, 5, 5}), {28.75, 5, 5});  // half-way through the fade
  ExpectPoint(Deform({26, 5, 5}), {26, 5, 5});       // beyond the margin in x
  ExpectPoint(Deform({15, 5, 21}), {15, 5, 21});     // beyond it in z only
  n->record.settings.stretch.fade = 0;
  ExpectPoint(Deform({20.5, 5, 5}), {20.5, 5, 5});
  ExpectPoint(Deform({20, 5, 5}), {30, 5, 5});
  n->record.settings.amount = 0;
  ExpectPoint(Deform({15, 5, 5}), {15, 5, 5});
}

TEST_F(DeformerKindsTest, AFlatCapturedAxisIsWidenedAndTheFadeHasAChannel) {
  DeformerNode* n = Single(8, {0, 4, 0}, {10, 4, 10});
  const StretchParameters& s = n->record.settings.stretch;
  EXPECT_NEAR(s.boxMaximum[1] - s.boxMinimum[1], 2e-5, 1e-12);
  EXPECT_NEAR(s.boxMinimum[1], 4 - 1e-5, 1e-12);
  region_->record.settings.box.maximum[0] = 20;
  ExpectPoint(Deform({5, 4, 5}), {10, 4, 5});
  element.sent.clear();
  ASSERT_EQ(DeformerCreateChannels(context_, region_, n, "Stretch"), 0);
  EXPECT_EQ(element.Count("ADCH"), 2);
  EXPECT_EQ(element.sent[2].name, "Fade");
  element.values = {{n->record.channels[1], {0.25}}};
  DeformersLoadChannels(context_);
  EXPECT_EQ(n->record.settings.stretch.fade, 0.25);
}

TEST_F(DeformerKindsTest, CircularWaveIISendsTrainsOutFromTheAxis) {
  DeformerNode* n = Single(12, {-2, -1, -2}, {2, 1, 2});
  const DeformerSettings& d = n->record.settings;
  EXPECT_EQ(d.axis, 1);
  EXPECT_EQ(d.deformed[0] + d.deformed[1] + d.deformed[2], 0);
  const CircularWave2Parameters& w = d.circularWave2;
  EXPECT_EQ(w.waves, 3u);
  EXPECT_EQ((std::array<double, 5>{w.height, w.wavelength, w.gap, w.radius1, w.radius2}),
            (std::array<double, 5>{0, 1, 0.5, 1, 1.5}));
  // g = 2: the front at 1.25 g leaves the axis line in the gap.
  n->record.settings.amount = 2.5;
  ExpectPoint(Deform({0, 0.5, 0}), {0, 0.5, 0});
  // |r| = 1: u = 0.75, a crest eased in by the train's end.
  ExpectPoint(Deform({1, 0, 0}), {1, 2 * 0.84375, 0});
  ExpectPoint(Deform({0, 0, 1}), {0, 2 * 0.84375, 1});
  ExpectPoint(Deform({3, 0, 0}), {3, 0, 0});  // at ρ = 1.5: never moved
  n->record.settings.amount = 0;
  ExpectPoint(Deform({1, 0, 0}), {1, 0, 0});
}

TEST_F(DeformerKindsTest, RunWaveLiftsTheSameInBothProgramsToTheBit) {
  DeformerNode* n = Single(13, {-1, 0, -2}, {3, 5, 2});
  const RunWaveParameters& w = n->record.settings.runWave;
  EXPECT_EQ(w.scale, 4);
  EXPECT_EQ(w.octaves, 4u);
  EXPECT_EQ(w.size, (DeformPoint{1, 1, 1}));
  n->record.settings.amount = 1.5;
  n->record.settings.runWave.exponent = 1.5;
  n->record.settings.runWave.offset = {0.25, 0, -3};
  GeometryBuffer b;
  DeformerObjectPass(b, *context_, nullptr);
  std::vector<std::uint8_t> stream = b.Take();
  for (const DeformPoint& p : {DeformPoint{0.1, 1, 0.2}, DeformPoint{2.9, 4, -1.7}, DeformPoint{-0.5, 2, 1.1}}) {
    double direct[3] = {p[0], p[1], p[2]}, walked[3] = {p[0], p[1], p[2]};
    DeformPointDirect(context_, -1, direct, nullptr, nullptr);
    DeformElementIfEnabled(&stream, -1, walked, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(direct, walked, sizeof direct), 0) << p[0];
    EXPECT_NE(direct[1], p[1]);
    EXPECT_EQ(direct[0], p[0]);
  }
  // A stream whose count of octaves is damaged is refused whole.
  n->record.settings.runWave.octaves = 0xFFFFFFFFu;
  GeometryBuffer damaged;
  DeformerObjectPass(damaged, *context_, nullptr);
  std::vector<std::uint8_t> bad = damaged.Take();
  double p[3] = {0.1, 1, 0.2};
  EXPECT_EQ(DeformElementIfEnabled(&bad, -1, p, nullptr, nullptr), 7);
  EXPECT_EQ(p[1], 1);
}

TEST_F(DeformerKindsTest, ANewBezierLeavesEveryPointAndBendsWithItsEnd) {
  DeformerNode* n = Single(9, {0, 0, 0}, {12, 4, 2});
  const DeformerSettings& d = n->record.settings;
  ASSERT_NE(n->record.work, nullptr);
  EXPECT_EQ(n->record.workSize, 576u);
  EXPECT_EQ(d.axis, 0);
  EXPECT_EQ(d.amount, 100);
  const std::array<DeformPoint, 6> rest = {DeformPoint{0, 2, 1}, {4, 2, 1}, {8, 2, 1}, {12, 2, 1}, {0, 3, 1}, {12, 3, 1}};
  EXPECT_EQ(d.bezier.controls, rest);
  EXPECT_EQ(d.bezier.value, 1);
  EXPECT_EQ(Ask(n, M::kHasAmount), 2);
  EXPECT_EQ(Ask(n, M::kWorkSize), 576);
  for (const DeformPoint& p : {DeformPoint{0, 0, 0}, {6, 1, 1.5}, {12, 4, 2}, {15, 3, 1}, {-2, 1, 0.5}, {3, 9, -4}})
    ExpectPoint(Deform(p), p);

  // The end raised by 2 with its inner point and roll handle; only y moves.
  for (int i : {2, 3, 5}) n->record.settings.bezier.controls[std::size_t(i)][1] += 2;
  n->record.settings.deformed[0] = n->record.settings.deformed[2] = 0;
  ExpectPoint(Deform({12, 1, 1}), {12, 3, 1});
  ExpectPoint(Deform({6, 1, 1}), {6, 2, 1});
  ExpectPoint(Deform({0, 1, 1}), {0, 1, 1});
  ExpectPoint(Deform({15, 1, 1}), {15, 3, 1});  // beyond the end: carried, not bent
  n->record.settings.amount = 50;
  ExpectPoint(Deform({12, 1, 1}), {12, 2, 1});
  ExpectPoint(Deform({6, 1, 1}), {6, 1.5, 1});
  // A box change puts the points back to rest for the new box.
  EXPECT_EQ(Change(n, "DRGN"), 0);
  EXPECT_EQ(d.bezier.controls, rest);
}

TEST_F(DeformerKindsTest, BezierAxesExtentsAndHandlesThatGiveNoDirection) {
  EXPECT_EQ(Single(9, {0, 0, 0}, {2, 2, 2})->record.settings.axis, 1);  // a tie goes to Y
  DeformerNode* flat = Single(9, {0, 0, 0}, {10, 0, 3});
  const auto* work = reinterpret_cast<const BezierWork*>(flat->record.work.get());
  EXPECT_EQ(work->extent[1], 1e-6);
  for (const auto& point : work->lattice)
    for (double v : point) EXPECT_TRUE(std::isfinite(v));
  // A roll handle on its end point, then no roll length: finite points.
  DeformerNode* n = Single(9, {0, 0, 0}, {12, 4, 2});
  n->record.settings.bezier.controls[5] = n->record.settings.bezier.controls[3];
  n->record.settings.bezier.controls[3][1] += 1;
  n->record.settings.bezier.controls[5][1] += 1;
  for (double roll : {1.0, 0.0}) {
    n->record.settings.bezier.value = roll;
    for (const DeformPoint& p : {DeformPoint{11, 1, 1}, {14, 3, 1}, {-1, 1, 1}, {6, 0, 2}}) {
      const DeformPoint q = Deform(p);
      for (double v : q) EXPECT_TRUE(std::isfinite(v)) << roll;
    }
  }
}

// An end whose roll handle gives no direction (on the end point, along the
// end's tangent) or a roll length of 0 keeps the box's roll there: both
// lattice kinds build finite lattices and deform every point to finite
// values.
TEST_F(DeformerKindsTest, RollHandlesThatGiveNoDirectionKeepTheLatticeFinite) {
  // The slots of the far end's point, its inner point and its roll handle.
  struct Kind {
    std::int32_t kind;
    std::size_t end, inner, roll;
  };
  for (const Kind& k : {Kind{9, 3, 2, 5}, Kind{10, 4, 3, 5}}) {
    for (const char* how : {"on the end", "along the tangent", "no roll length"}) {
      SCOPED_TRACE(std::to_string(k.kind) + " " + how);
      DeformerNode* n = Single(k.kind, {0, 0, 0}, {12, 4, 2});
      DeformerSettings& d = n->record.settings;
      if (k.kind == 10) d.bezier2.segments = 1;
      DeformPoint* P = k.kind == 9 ? d.bezier.controls.data() : d.bezier2.controls.data();
      P[k.end][1] += 1;  // the end raised, so that the lattice bends
      const std::string what = how;
      if (what == "on the end") P[k.roll] = P[k.end];
      if (what == "along the tangent")
        for (int a = 0; a < 3; ++a) P[k.roll][a] = P[k.end][a] + 2 * (P[k.end][a] - P[k.inner][a]);
      if (what == "no roll length") (k.kind == 9 ? d.bezier.value : d.bezier2.values[0]) = 0;
      for (const DeformPoint& p : {DeformPoint{11, 1, 1}, {14, 3, 1}, {-1, 1, 1}, {6, 0, 2}, {12, 4, 2}}) {
        const DeformPoint q = Deform(p);
        for (double v : q) EXPECT_TRUE(std::isfinite(v));
      }
      const double* lattice = k.kind == 9 ? &reinterpret_cast<const BezierWork*>(n->record.work.get())->lattice[0][0]
                                          : &reinterpret_cast<const Bezier2Work*>(n->record.work.get())->lattice[0][0];
      const int count = k.kind == 9 ? 16 * 3 : 4 * 4 * 3;  // one segment: four layers of four
      for (int i = 0; i < count; ++i) EXPECT_TRUE(std::isfinite(lattice[i])) << i;
    }
  }
}

TEST_F(DeformerKindsTest, ANewBezierIIHasFourSegmentsAndLeavesEveryPoint) {
  DeformerNode* n = Single(10, {0, 0, 0}, {12, 4, 2});
  const DeformerSettings& d = n->record.settings;
  EXPECT_EQ(n->record.workSize, 1856u);
  EXPECT_EQ(d.axis, 0);
  EXPECT_EQ(d.bezier2.segments, 4);
  EXPECT_EQ(d.bezier2.latticeFlags, 7);
  const auto& P = d.bezier2.controls;
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(P[std::size_t(4 * i)], (DeformPoint{3.0 * i, 2, 1})) << i;
    EXPECT_NEAR(P[std::size_t(4 * i + 1)][1], 2 + 1.0 / 3, 1e-12);
  }
  EXPECT_EQ(P[2], (DeformPoint{1, 2, 1}));
  EXPECT_EQ(P[3], (DeformPoint{2, 2, 1}));
  for (const DeformPoint& p : {DeformPoint{0, 0, 0}, {6, 1, 1.5}, {12, 4, 2}, {15, 3, 1}, {-2, 1, 0.5}})
    ExpectPoint(Deform(p), p);
  // Inside the dead band nothing moves, even with the end raised.
  n->record.settings.bezier2.controls[16][1] += 2;
  n->record.settings.amount = 0.00005;
  ExpectPoint(Deform({12, 1, 1}), {12, 1, 1});
}

// One segment is the Bezier of the same four points and roll handles.
TEST_F(DeformerKindsTest, OneBezierIISegmentIsABezier) {
  const std::array<DeformPoint, 6> curve = {DeformPoint{0, 2, 1}, {4, 3, 1}, {8, 4, 1.5}, {12, 4, 1}, {0, 3, 1}, {12, 5, 1}};
  for (std::uint8_t follows : {0, 1}) {
    SCOPED_TRACE(int(follows));
    DeformerNode* bezier = Single(9, {0, 0, 0}, {12, 4, 2});
    bezier->record.settings.bezier.controls = curve;
    bezier->record.settings.bezier.followAnchor = follows;
    const std::vector<DeformPoint> points = {{1, 1, 1}, {6, 3, 0.5}, {11, 2, 1.5}, {14, 2, 1}, {-1, 2, 1}};
    std::vector<DeformPoint> expected;
    for (const DeformPoint& p : points) expected.push_back(Deform(p));
    DeformerNode* two = Single(10, {0, 0, 0}, {12, 4, 2});
    DeformerSettings& d = two->record.settings;
    d.bezier2.segments = 1;
    d.bezier2.latticeFlags = follows;
    // K0, R0, O0, I1, K1, R1.
    d.bezier2.controls[0] = curve[0], d.bezier2.controls[1] = curve[4], d.bezier2.controls[2] = curve[1];
    d.bezier2.controls[3] = curve[2], d.bezier2.controls[4] = curve[3], d.bezier2.controls[5] = curve[5];
    for (std::size_t i = 0; i < points.size(); ++i) ExpectPoint(Deform(points[i]), expected[i]);
  }
}

TEST_F(DeformerKindsTest, BezierIISegmentCountsOutsideOneToFourAreRefused) {
  DeformerNode* n = Single(10, {0, 0, 0}, {12, 4, 2});
  n->record.settings.bezier2.controls[16][1] += 2;
  for (int count : {0, 5, 255}) {
    n->record.settings.bezier2.segments = static_cast<std::uint8_t>(count);
    double p[3] = {12, 1, 1};
    EXPECT_EQ(DeformPointDirect(context_, -1, p, nullptr, nullptr), 0);
    EXPECT_EQ(p[1], 1) << count;
    GeometryBuffer b;
    DeformerObjectPass(b, *context_, nullptr);
    std::vector<std::uint8_t> stream = b.Take();
    double q[3] = {12, 1, 1};
    EXPECT_EQ(DeformElementIfEnabled(&stream, -1, q, nullptr, nullptr), 7) << count;
  }
}

}  // namespace
