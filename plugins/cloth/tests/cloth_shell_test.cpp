// The cloth plug-in's shell driven through Main by the in-process host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/tests/cloth_test_host.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/plugin_shell.h"

namespace {

// The first byte holds the length and the text follows without a terminator, so a zero first byte
// gives an empty string.
std::string Counted(const std::uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

TEST(ClothShellTest, InfoAnswersTheIdentity) {
  TestHost host;
  auto& instance = host.NewInstance();
  PlugInInfoRecord info{};
  EXPECT_EQ(host.CallRecord(instance, kPlugIn_INFO, &info, sizeof info), 0);
  EXPECT_EQ(info.id, Atlas::MakeFourCC("VLTX"));
  EXPECT_EQ(info.version, 1u);
  EXPECT_EQ(Counted(info.name), "Veltrix");
  EXPECT_EQ(Counted(info.description), "Cloth Simulator");
  // Rights and author are checked through their length bytes alone: above 0 means some text was
  // filled in, whatever it says.
  EXPECT_GT(info.rights[0], 0);
  EXPECT_GT(info.author[0], 0);
  EXPECT_EQ(info.flags, 0x6000000Fu);
}

TEST(ClothShellTest, RecordSizesAndUnknownSelectors) {
  TestHost host;
  auto& instance = host.NewInstance();
  std::vector<std::uint8_t> record(2048);
  struct Case {
    std::uint32_t selector;
    std::uint32_t size;
    // 3 is the answer both to an unknown selector and to a record one byte shorter than its
    // struct. Code 3 is also the one whose text the describe test below reads.
    std::int32_t answer;
  } cases[] = {{Atlas::MakeFourCC("XXXX"), 2000, 3},
               {kPlugIn_SETM, sizeof(PlugInSetModelRecord) - 1, 3},
               {kPlugIn_INFO, sizeof(PlugInInfoRecord) - 1, 3},
               {kPlugIn_CHEK, sizeof(PlugInCheckRecord), 0},
               {kPlugIn_UCHN, sizeof(PlugInChannelsRecord), 0},
               {kPlugIn_GATR, sizeof(PlugInCallHeader) + 8, 0}};
  for (const Case& c : cases) {
    // Each case starts from zeros, so nothing an earlier call wrote into the shared buffer reaches
    // the next one.
    std::fill(record.begin(), record.end(), 0);
    EXPECT_EQ(host.CallRecord(instance, c.selector, record.data(), c.size), c.answer) << std::hex << c.selector;
  }
  // 'CHEK' claims every selector, whatever is asked.
  PlugInCheckRecord check{};
  check.selector = Atlas::MakeFourCC("ZZZZ");
  EXPECT_EQ(host.CallRecord(instance, kPlugIn_CHEK, &check, sizeof check), 0);
}

TEST(ClothShellTest, DescribeGivesSharedAndLibraryTexts) {
  TestHost host;
  auto& instance = host.NewInstance();
  PlugInDescRecord desc{};
  desc.code = 3;
  EXPECT_EQ(host.CallRecord(instance, kPlugIn_DESC, &desc, sizeof desc), 0);
  EXPECT_EQ(Counted(desc.text), "Incompatible plug-in parameter record was received");
  desc.code = 100;
  EXPECT_EQ(host.CallRecord(instance, kPlugIn_DESC, &desc, sizeof desc), 0);
  EXPECT_GT(desc.text[0], 0);
  // The fallback text starts with "unknown", as code 9 shows below, so its absence here means code
  // 100 has a text of its own.
  EXPECT_EQ(Counted(desc.text).find("unknown"), std::string::npos);
  desc.code = 9;
  host.CallRecord(instance, kPlugIn_DESC, &desc, sizeof desc);
  EXPECT_EQ(Counted(desc.text), "unknown error (9)");
}

TEST(ClothShellTest, ProjectInfoIsAcceptedAndItsFailuresSwallowed) {
  TestHost host;
  host.objects = {{1000, Atlas::MakeFourCC("PLUG"), "Cloth", 0, 0}};
  auto& instance = host.NewInstance();
  ASSERT_EQ(host.Call(instance, kPlugIn_INIT), 0);
  PlugInNoticeRecord notice{};
  notice.mode = kNoticeModeTime;
  // The table's first allocation is refused: the memory error stays inside
  // the handler and the call answers the host's refusal, not 1.
  host.refuseMmal = true;
  EXPECT_EQ(host.CallRecord(instance, kPlugIn_PINF, &notice, sizeof notice), -108);
  host.refuseMmal = false;
  // The same record goes in again after the refusal, which shows that the failed attempt left the
  // instance able to take the notice.
  EXPECT_EQ(host.CallRecord(instance, kPlugIn_PINF, &notice, sizeof notice), 0);
  EXPECT_EQ(host.Call(instance, kPlugIn_FINI), 0);
}

// The host kind is asked once per process: the renderer gets a process of its own.
TEST(ClothShellTest, TheRendererGeneratesWithoutTheResourceFile) {
  // The result has to fit an exit status, so two counts share it: opens during GENM times ten,
  // plus opens during INTF. One open in each gives 11; none in GENM and one in INTF gives 1. A
  // failed call gives -1, which matches neither expected status.
  const auto generate = [](std::uint32_t kind) {
    TestHost host;
    auto& instance = host.NewInstance();
    host.kind = kind;
    host.ownGroup = 0;
    if (host.Call(instance, kPlugIn_INIT) != 0) return -1;
    // Taken after INIT, so whatever INIT opened is left out of both counts.
    const int opens = TestResourceOpens();
    if (host.Call(instance, kPlugIn_GENM) != 0) return -1;
    const int generateOpens = TestResourceOpens() - opens;
    if (host.Call(instance, kPlugIn_INTF) != 0) return -1;
    const int dialogOpens = TestResourceOpens() - opens - generateOpens;
    host.Call(instance, kPlugIn_FINI);
    return generateOpens * 10 + dialogOpens;
  };
  // The statement runs in the death test's child process, so the host kind remembered there never
  // reaches this process or the next check.
  EXPECT_EXIT(std::exit(generate(kHostKindRenderer)), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(std::exit(generate(kHostKindAnimator)), testing::ExitedWithCode(11), "");
}

TEST(ClothShellTest, SingularSetModelMatricesKeepTheIdentityInverse) {
  TestHost host;
  auto& instance = host.NewInstance();
  PlugInSetModelRecord setm{};
  // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so this sets each matrix to the
  // identity.
  for (auto& m : setm.matrix)
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0;
  setm.matrix[0][0] = 0;  // a zero row
  // Element 12 is a translation, so this matrix stays invertible and its inverse must hold -5
  // there. The singular matrix 0 in the same record must not stop it from being inverted.
  setm.matrix[1][12] = 5;
  setm.frame = 7;
  ASSERT_EQ(host.CallRecord(instance, kPlugIn_SETM, &setm, sizeof setm), 0);
  // The state is reached through a static getter and not through the instance, so what this test
  // sets would still be there for later tests.
  const ModelTransformState& state = ModelTransformState::Get();
  EXPECT_EQ(state.frame, 7);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(state.inverse[0][i], i % 5 == 0 ? 1.0 : 0.0);
  EXPECT_EQ(state.inverse[1][12], -5.0);
  // Back to the identity for the other tests.
  setm.matrix[0][0] = 1;
  setm.matrix[1][12] = 0;
  host.CallRecord(instance, kPlugIn_SETM, &setm, sizeof setm);
}

TEST(ClothShellTest, EveryHostBlockIsGivenBackAfterFini) {
  TestHost host;
  host.children.push_back(CubeGroup(2001));
  host.objects = {{1000, Atlas::MakeFourCC("PLUG"), "Cloth", 0, 0}, {2001, Atlas::MakeFourCC("GRUP"), "Cube", 1000, 0}};
  auto& instance = host.NewInstance();
  ASSERT_EQ(host.Call(instance, kPlugIn_INIT), 0);
  PlugInNoticeRecord notice{};
  host.CallRecord(instance, kPlugIn_PINF, &notice, sizeof notice);
  ASSERT_EQ(host.Call(instance, kPlugIn_INTF), 0);
  EXPECT_EQ(host.Call(instance, kPlugIn_ABOU), 0);
  // Without this, the two balance checks below would also pass if nothing had ever been allocated.
  EXPECT_GT(host.allocations, 0);
  EXPECT_EQ(host.Call(instance, kPlugIn_FINI), 0);
  EXPECT_EQ(host.calls[kHost_MMAL], host.calls[kHost_MFRE]);
  EXPECT_EQ(host.liveBlocks(), 0);
  // Tags are counted apart from host blocks: FINI has to end the instance's tag as well as return
  // its memory.
  EXPECT_EQ(LiveClothTagCount(), 0);
}

}  // namespace
