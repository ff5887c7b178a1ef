// The deformer table, the message protocol and the Taper and Bend handlers.
#include <gtest/gtest.h>

#include <string>

#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "base/files/strm_memory_stream.h"

namespace {

using deformers_test::DeformersTest;
namespace M = DeformMessage;

class DeformerProtocolTest : public DeformersTest {};

// Returns what the handler left in answer. The status of the send is dropped, so an unanswered
// query shows only as the preset coming back: kHasOptions goes in as 0 and returns 1, which proves
// that a handler wrote it.
std::int32_t Ask(std::int32_t kind, Atlas::FourCC query, std::int32_t preset, void* data = nullptr) {
  std::int32_t answer = preset;
  DeformerQueryBlock b;
  b.query = query;
  b.answer = &answer;
  b.data = data;
  DeformerSend(kind, nullptr, M::kQuery, b);
  return answer;
}

TEST_F(DeformerProtocolTest, TableCodesAndUnknownKinds) {
  EXPECT_EQ(DeformerKindCount(), 14);
  EXPECT_EQ(Atlas::FourCCText(DeformerKindCode(3)), "TAPR");
  EXPECT_EQ(Atlas::FourCCText(DeformerKindCode(13)), "RWAV");
  // The 14 kinds run from 0 to 13, so these are the first number past the end and the first below
  // the start.
  for (std::int32_t kind : {14, -1}) {
    EXPECT_EQ(Atlas::FourCCText(DeformerKindCode(kind)), "????");
    DeformerQueryBlock b;
    EXPECT_EQ(DeformerGetIdentity(kind, &b), 1);
    EXPECT_EQ(DeformerDispatch(kind, nullptr, M::kQuery, sizeof b, &b), 1);
  }
  DeformerQueryBlock b;
  ASSERT_EQ(DeformerGetIdentity(4, &b), 0);
  EXPECT_EQ(b.callback, &DeformerContextCallback);
  // Filled beforehand, so that a lookup which cleared the text for an unknown kind would be told
  // apart from one that leaves it alone.
  FWStr<255> name("unchanged");
  DeformerKindName(99, name);
  EXPECT_TRUE(name == "unchanged");
  DeformerKindName(4, name);
  EXPECT_TRUE(name == "Bend");
  EXPECT_EQ(DeformerKindOfCode(Atlas::MakeFourCC("BEND"), 1), 4);
  EXPECT_EQ(DeformerKindOfCode(Atlas::MakeFourCC("SCAL"), 1), -1);
}

TEST_F(DeformerProtocolTest, QueriesAnswerWhatTheKindKnowsAndKeepThePresetsElse) {
  for (std::int32_t kind : {3, 4}) {
    EXPECT_EQ(Ask(kind, M::kHasAmount, 1), 1);
    EXPECT_EQ(Ask(kind, M::kHasOptions, 0), 1);
    EXPECT_EQ(Ask(kind, M::kWorkSize, 0), 0);
    EXPECT_EQ(Ask(kind, M::kExtent, 0), 0);
    EXPECT_EQ(Ask(kind, M::kAmountRange, 0), 0);
    // A Pascal string: byte 0 holds the length and the characters start at byte 1, which leaves
    // room for 255.
    PStr text[256] = {};
    EXPECT_EQ(Ask(kind, M::kDisplayName, 0, text), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), kind == 3 ? "Taper" : "Bend");
  }
  // A kind whose handler comes later answers nothing at all.
  EXPECT_EQ(Ask(0, M::kHasAmount, 1), 1);
  DeformerChannelsBlock other;
  EXPECT_EQ(DeformerSend(4, nullptr, M::kStoreChannels, other), kDeformerUnknownMessage);
  // A block of another size than the message's is not read.
  DeformerInitBlock init;
  DeformerRecord record;
  record.settings.axis = 3;
  init.deformer = &record;
  init.isNew = 1;
  DeformerGetIdentity(4, &init);
  // Dispatch is called directly because it takes the size as an argument. With the full block a
  // new deformer's axis 3 would become 1, as in the first case of the next test, so a 3 here means
  // the settings were not touched.
  EXPECT_EQ(DeformerDispatch(4, nullptr, M::kInitialise, sizeof(DeformerMessageHeader), &init), 0);
  EXPECT_EQ(record.settings.axis, 3);
}

TEST_F(DeformerProtocolTest, BendInitialisesOnlyNewDeformers) {
  // A new Bend turns axis 3 into 1 and keeps 0 and 2, then marks one deformed axis other than its
  // own: index 1 for axis 0, index 0 for axes 1 and 2. The last row is not new and keeps its
  // values.
  const struct {
    std::int8_t axis;
    std::uint8_t isNew;
    std::int8_t axisAfter;
    std::uint8_t x, y, z;
  } cases[] = {{3, 1, 1, 1, 0, 0}, {0, 1, 0, 0, 1, 0}, {2, 1, 2, 1, 0, 0}, {3, 0, 3, 0, 0, 1}};
  for (const auto& c : cases) {
    DeformerRecord r;
    r.settings.axis = c.axis;
    r.settings.deformed[0] = 0, r.settings.deformed[1] = 0, r.settings.deformed[2] = 1;
    r.settings.centred = 1;
    DeformerInitBlock b;
    b.deformer = &r;
    b.isNew = c.isNew;
    ASSERT_EQ(DeformerSend(4, nullptr, M::kInitialise, b), 0);
    EXPECT_EQ(r.settings.axis, c.axisAfter);
    EXPECT_EQ(r.settings.deformed[0], c.x);
    EXPECT_EQ(r.settings.deformed[1], c.y);
    EXPECT_EQ(r.settings.deformed[2], c.z);
    EXPECT_EQ(r.settings.centred, c.isNew ? 0 : 1);
  }
}

TEST_F(DeformerProtocolTest, PrivateParametersAndDuplicates) {
  // Bend takes one byte and Taper the next two, so the order of the reads matters: 7 becomes
  // centred 1, 0 stays smooth 0 and 9 becomes sine 1.
  Atlas::Strm_MemoryStream in;
  Atlas::Strm_Write8(in, 7);
  Atlas::Strm_Write8(in, 0);
  Atlas::Strm_Write8(in, 9);
  in.SetPosition(0);
  DeformerRecord bend, taper;
  bend.settings.kind = 4;
  taper.settings.kind = 3;
  DeformerPrivateTransferOf(4)(in, M::kReadParameters, bend);
  DeformerPrivateTransferOf(3)(in, M::kReadParameters, taper);
  EXPECT_EQ(bend.settings.centred, 1);
  EXPECT_EQ(taper.settings.taper.smooth, 0);
  EXPECT_EQ(taper.settings.taper.sine, 1);
  Atlas::Strm_MemoryStream out;
  DeformerPrivateTransferOf(4)(out, M::kWriteParameters, bend);
  DeformerPrivateTransferOf(3)(out, M::kWriteParameters, taper);
  // An unknown code must add no bytes to the three already written.
  DeformerPrivateTransferOf(3)(out, Atlas::MakeFourCC("XXXX"), taper);
  EXPECT_EQ(std::vector<std::uint8_t>(out.Data(), out.Data() + out.Size()), (std::vector<std::uint8_t>{1, 0, 1}));
  EXPECT_EQ(DeformerPrivateTransferOf(0), nullptr);

  DeformerRecord copy;
  DeformerDuplicateBlock dupe;
  dupe.target = &copy;
  dupe.source = &taper;
  ASSERT_EQ(DeformerSend(3, nullptr, M::kDuplicate, dupe), 0);
  EXPECT_EQ(copy.settings.taper.sine, 1);
  dupe.source = &bend;
  ASSERT_EQ(DeformerSend(4, nullptr, M::kDuplicate, dupe), 0);
  EXPECT_EQ(copy.settings.centred, 1);
}

TEST_F(DeformerProtocolTest, DeformMessagesRunTheSharedSteps) {
  DeformerRecord bend;
  bend.settings.kind = 4;
  bend.settings.amount = 90;
  DeformRegionRecord region;
  region.settings.box.minimum = {-1, 0, -1};
  region.settings.box.maximum = {1, 10, 1};
  double p[3] = {0, 12, 0};
  DeformerDeformBlock b;
  b.deformer = &bend;
  b.region = &region;
  b.point = p;
  ASSERT_EQ(DeformerSend(4, nullptr, M::kDeform, b), 0);
  // The box's 10 units of y bend through 90 degrees, an arc of radius 10 / (pi / 2), about 6.366.
  // Its top lands at (r, r) heading along x, so the point 2 above it goes straight on to (r + 2,
  // r).
  const double r = 1800.0 / (90.0 * 3.141592653589793);
  EXPECT_NEAR(p[0], r + 2, 1e-9);
  EXPECT_NEAR(p[1], r, 1e-9);
}

}  // namespace
