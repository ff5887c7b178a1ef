// The Bones kind: its messages, the bone services it asks through its
// block's callback, its saved parameters and its options dialog.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_options_dialog.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_services.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "base/files/strm_memory_stream.h"

namespace {

using deformers_test::DeformersTest;
namespace M = DeformMessage;
namespace S = DeformService;

Atlas::Matrix4 Moved(double x, double y, double z) {
  Atlas::Matrix4 m;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// The host as the bone services see it: two bones, the first carrying by
// +1 in x, the second by +5 in y, with the answers the case sets.
struct FakeHost {
  std::vector<std::string> asked;
  Element* bones[2] = {reinterpret_cast<Element*>(0x100), reinterpret_cast<Element*>(0x200)};
  std::int32_t listAnswer = 0;
  Atlas::Matrix4 skeleton = Moved(0, 0, -1);
  std::uint8_t table[3] = {255, 0, 255};
  bool offFromActive = false, swapFromActive = false;
};
FakeHost* gHost = nullptr;

std::int32_t FakeCallback(Atlas::FourCC service, std::int32_t size, DeformerServiceRequest* q) {
  if (size != std::int32_t(sizeof *q) || !q->bone) return 3;
  FakeHost& h = *gHost;
  DeformerBoneRequest& r = *q->bone;
  h.asked.push_back(Atlas::FourCCText(service));
  if (service == S::kBoneListBegin) {
    if (h.listAnswer) return h.listAnswer;
    r.list.assign(std::begin(h.bones), std::end(h.bones));
    r.count = 2;
    r.matrix = h.skeleton;
  } else if (service == S::kBoneInfo) {
    const bool first = r.bone == h.bones[0];
    r.values.restMatrix = Moved(first ? 0 : -10, 0, 0);
    r.values.poseMatrix = first ? Moved(1, 0, 0) : Moved(10, 5, 0);
    r.values.length = 2;
    r.values.strength = 1;
    r.values.falloffType = 1;
    r.values.innerRadius = 4, r.values.outerRadius = 1;  // the width is their distance either way
    if (first) r.values.weightMap = {h.table, 3};
  } else if (service == S::kBoneActive) {
    if (h.offFromActive && r.bone == h.bones[0]) r.values.boneFlags |= kBoneOff;
    if (h.swapFromActive) r.values.innerRadius = 9, r.values.outerRadius = 2;
  }
  return 0;
}

class BonesDeformerTest : public DeformersTest {
 protected:
  void SetUp() override {
    DeformersTest::SetUp();
    gHost = &host_;
    region_.settings.box.minimum = {-20, -20, -20};
    region_.settings.box.maximum = {20, 20, 20};
    record_.settings.kind = 11;
    Init(1);
  }
  void TearDown() override {
    gHost = nullptr;
    DeformersTest::TearDown();
  }
  template <class Block>
  std::int32_t Send(Atlas::FourCC message, Block& b, bool withCallback = true) {
    b.callback = withCallback ? FakeCallback : nullptr;
    return DeformBonesHandler(message, std::int32_t(sizeof b), &b);
  }
  void Init(std::uint8_t isNew) {
    DeformerInitBlock b;
    b.deformer = &record_;
    b.isNew = isNew;
    Send(M::kInitialise, b);
  }
  std::int32_t Bones(Atlas::FourCC message, Element* element = nullptr) {
    DeformerBonesBlock b;
    b.deformer = &record_;
    b.element = element;
    return Send(message, b);
  }
  std::array<double, 3> Deform(std::array<double, 3> p, std::int32_t vertex = 0, bool withCallback = true) {
    DeformerDeformBlock b;
    b.deformer = &record_;
    b.region = &region_;
    b.point = p.data();
    b.vertexIndex = vertex;
    EXPECT_EQ(Send(M::kDeform, b, withCallback), 0);
    return p;
  }

  FakeHost host_;
  DeformerRecord record_;
  DeformRegionRecord region_;
};

TEST_F(BonesDeformerTest, ANewBonesStartsUnfetchedAndMovesNothingWithoutACallback) {
  const BonesParameters& p = record_.settings.bones;
  EXPECT_EQ(p.refetchFlags, kBonesRefetch);
  EXPECT_EQ(p.blendMode, 1);
  EXPECT_EQ(p.blendPower, 3);
  EXPECT_EQ(p.boneCount, 0);
  // The renderer's case: a refetch asked for, no callback to ask it of.
  const std::array<double, 3> q = Deform({0, 0, 2}, 0, false);
  EXPECT_EQ(q, (std::array<double, 3>{0, 0, 2}));
  EXPECT_TRUE(host_.asked.empty());
  EXPECT_EQ(p.refetchFlags, kBonesRefetch) << "still to be fetched";
  // With one, the deformation fetches first.
  const std::array<double, 3> moved = Deform({0, 0, 2});
  EXPECT_EQ(host_.asked, (std::vector<std::string>{"DBLB", "DBLI", "DBLI", "DBLR"}));
  EXPECT_EQ(p.refetchFlags, 0);
  EXPECT_NEAR(moved[0], 255 * double(1.0f / 255.0f), 1e-12) << "on the first bone, which carries it by x + 1";
  // Fetched, a point deforms with the bones it has, callback or not.
  EXPECT_EQ(Deform({0, 0, 2}, 0, false), moved);
}

TEST_F(BonesDeformerTest, FetchingTakesTheListTheSkeletonAndEachBone) {
  host_.listAnswer = 5;
  Bones(M::kGetBones);
  EXPECT_EQ(record_.settings.bones.boneCount, 0) << "a failed list changes nothing";
  EXPECT_EQ(record_.settings.bones.refetchFlags, kBonesRefetch);
  host_.listAnswer = 0;
  EXPECT_EQ(Bones(M::kGetBones), 0);
  const BonesParameters& p = record_.settings.bones;
  EXPECT_EQ(p.boneCount, 2);
  EXPECT_EQ(p.refetchFlags, 0);
  EXPECT_EQ(p.intoBones.m[3][2], -1);
  EXPECT_EQ(p.outOfBones.m[3][2], 1);
  ASSERT_EQ(record_.bones.size(), 2u);
  EXPECT_EQ(record_.boneElements[1], host_.bones[1]);
  EXPECT_EQ(record_.bones[0].falloffRange, 3) << "|outer - inner|";
  EXPECT_EQ(record_.bones[0].weightMap.bytes, host_.table);
  // 'DGCH' asks for a refetch, which the next 'DABN' makes before updating.
  DeformerChannelsBlock load;
  load.deformer = &record_;
  Send(M::kLoadChannels, load);
  EXPECT_EQ(p.refetchFlags, kBonesRefetch);
  host_.asked.clear();
  EXPECT_EQ(Bones(M::kApplyBones), 0);
  EXPECT_EQ(host_.asked, (std::vector<std::string>{"DBLB", "DBLI", "DBLI", "DBLR", "DBLA", "DBLA"}));
}

TEST_F(BonesDeformerTest, TheHostsCallbackWithoutAContextKeepsTheBonesFetched) {
  Bones(M::kGetBones);
  ASSERT_EQ(record_.bones.size(), 2u);
  // Through the table the block carries the host's own callback; with no
  // context it has no element to ask, which must not read as no bones.
  DeformerChannelsBlock load;
  load.deformer = &record_;
  DeformerSend(11, nullptr, M::kLoadChannels, load);
  DeformerBonesBlock b;
  b.deformer = &record_;
  DeformerSend(11, nullptr, M::kGetBones, b);
  EXPECT_EQ(record_.settings.bones.boneCount, 2);
  EXPECT_EQ(record_.bones.size(), 2u);
  EXPECT_EQ(record_.settings.bones.refetchFlags, kBonesRefetch) << "still to be fetched";
  DeformerServiceRequest q;
  DeformerBoneRequest bone;
  q.bone = &bone;
  for (Atlas::FourCC s : {S::kBoneListBegin, S::kBoneInfo, S::kBoneActive, S::kBoneListRelease})
    EXPECT_EQ(DeformerContextCallback(s, std::int32_t(sizeof q), &q), kDeformerRefused) << Atlas::FourCCText(s);
  EXPECT_EQ(DeformerContextCallback(S::kGetChannel, std::int32_t(sizeof q), &q), 0) << "the others answer 0";
}

TEST_F(BonesDeformerTest, UpdatingOrdersSwappedRadiiAndSwitchesOffWhatTheHostSays) {
  Bones(M::kGetBones);
  host_.swapFromActive = true;
  host_.offFromActive = true;
  Bones(M::kApplyBones);
  const BoneRecord& b = record_.bones[0];
  EXPECT_EQ(b.innerRadius, 2);
  EXPECT_EQ(b.outerRadius, 9);
  EXPECT_EQ(b.falloffRange, 7);
  EXPECT_TRUE(b.boneFlags & kBoneOff);
  // The switched-off first bone is carried along with hold 0: only the
  // second moves the point now, though the point lies on the first.
  const std::array<double, 3> q = Deform({0, 0, 2});
  EXPECT_NEAR(q[0], 0, 1e-12);
  EXPECT_NEAR(q[1], 5, 1e-12);
  EXPECT_EQ(record_.bones[0].weight, 0);
}

TEST_F(BonesDeformerTest, AWeightTableZeroKeepsItsVertex) {
  Bones(M::kGetBones);
  const std::array<double, 3> q = Deform({0, 0, 2}, 1);
  // Byte 0: the first bone holds nothing; the second, 10 away, carries it.
  EXPECT_NEAR(q[0], 0, 1e-12);
  EXPECT_NEAR(q[1], 5, 1e-12);
}

TEST_F(BonesDeformerTest, QueriesInitialisationAndDuplicates) {
  auto ask = [&](Atlas::FourCC query, std::int32_t preset, void* data = nullptr) {
    std::int32_t answer = preset;
    DeformerQueryBlock q;
    q.query = query;
    q.answer = &answer;
    q.data = data;
    DeformerSend(11, nullptr, M::kQuery, q);
    return answer;
  };
  EXPECT_EQ(ask(M::kHasAmount, 1), 2);
  EXPECT_EQ(ask(M::kHasOptions, 0), 1);
  EXPECT_EQ(ask(M::kWorkSize, 0), 0);
  PStr text[256] = {};
  EXPECT_EQ(ask(M::kDisplayName, 0, text), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Bones");
  // The Linear Wave's axis flags.
  const struct {
    std::int8_t axis, expectedAxis;
    std::uint8_t x, y;
  } axes[] = {{0, 0, 0, 1}, {1, 1, 1, 0}, {2, 2, 1, 0}, {7, 1, 1, 0}, {-1, 1, 1, 0}};
  for (const auto& a : axes) {
    record_.settings.axis = a.axis;
    record_.settings.deformed[2] = 1;
    Init(1);
    EXPECT_EQ(record_.settings.axis, a.expectedAxis) << int(a.axis);
    EXPECT_EQ(record_.settings.deformed[0], a.x) << int(a.axis);
    EXPECT_EQ(record_.settings.deformed[1], a.y) << int(a.axis);
    EXPECT_EQ(record_.settings.deformed[2], 0) << int(a.axis);
  }
  // Not new: nothing is reset.
  record_.settings.bones.blendMode = 3;
  Init(0);
  EXPECT_EQ(record_.settings.bones.blendMode, 3);
  // A duplicate takes the settings, not the bones.
  Bones(M::kGetBones);
  DeformerRecord copy;
  copy.settings.kind = 11;
  DeformerDuplicateBlock d;
  d.target = &copy;
  d.source = &record_;
  DeformerSend(11, nullptr, M::kDuplicate, d);
  EXPECT_EQ(copy.settings.bones.boneCount, 2);
  EXPECT_EQ(copy.settings.bones.blendMode, 3);
  EXPECT_EQ(copy.settings.bones.intoBones.m[3][2], -1);
  EXPECT_TRUE(copy.bones.empty());
  // Its count names bones it does not have: it deforms with none.
  DeformRegionRecord region = region_;
  std::array<double, 3> p{0, 0, 2};
  DeformerDeformBlock b;
  b.deformer = &copy;
  b.region = &region;
  b.point = p.data();
  EXPECT_EQ(DeformBonesHandler(M::kDeform, std::int32_t(sizeof b), &b), 0);
  EXPECT_EQ(p, (std::array<double, 3>{0, 0, 2}));
}

TEST_F(BonesDeformerTest, TheParameterBlockIs272BytesAndACutOneChangesNothing) {
  Bones(M::kGetBones);
  record_.settings.bones.blendMode = 2;
  record_.settings.bones.blendPower = 6;
  Atlas::Strm_MemoryStream out;
  BonesPrivateTransfer(out, M::kWriteParameters, record_);
  ASSERT_EQ(out.GetSize(), 272u);
  DeformerRecord read;
  read.settings.kind = 11;
  out.SetPosition(0);
  BonesPrivateTransfer(out, M::kReadParameters, read);
  const BonesParameters &a = record_.settings.bones, &b = read.settings.bones;
  EXPECT_EQ(b.boneCount, a.boneCount);
  EXPECT_EQ(b.refetchFlags, a.refetchFlags);
  EXPECT_EQ(b.blendMode, 2);
  EXPECT_EQ(b.blendPower, 6);
  EXPECT_EQ(b.intoBones.m[3][2], -1);
  EXPECT_EQ(b.outOfBones.m[3][2], 1);
  // The bones' work: 436 bytes each.
  Atlas::Strm_MemoryStream work;
  BonesPrivateTransfer(work, M::kWriteWork, record_);
  EXPECT_EQ(work.GetSize(), 2u * 436u);
  // Cut after the matrices: the reader stops, keeping what it had.
  DeformerRecord cut;
  cut.settings.bones.blendMode = 3;
  Atlas::Strm_MemoryStream shortBlock;
  shortBlock.SetContents(out.Data(), 260);
  EXPECT_ANY_THROW(BonesPrivateTransfer(shortBlock, M::kReadParameters, cut));
  EXPECT_EQ(cut.settings.bones.blendMode, 3);
  EXPECT_EQ(cut.settings.bones.intoBones.m[3][2], 0);
}

}  // namespace
