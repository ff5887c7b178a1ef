// The deformer kinds through the program's direct evaluator and the
// renderer's stream walk alike: each case's point must come out of both
// the same, and where the kinds' own formulas put it.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_stream_writer.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/tests/deformers_test_support.h"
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
  static std::int32_t Change(DeformerNode* n, const char (&code)[5]) {
    DeformerChangeBlock b;
    b.change = Atlas::MakeFourCC(code);
    b.deformer = &n->record;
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

}  // namespace
