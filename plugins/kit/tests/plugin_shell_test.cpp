// The kit's shell driven by a test host that calls Main directly.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugins/kit/plugin_shell.h"

namespace {

constexpr std::uint32_t kNest = Atlas::MakeFourCC("NEST");
constexpr std::uint32_t kCall = Atlas::MakeFourCC("CALL");
constexpr std::uint32_t kFree = Atlas::MakeFourCC("FREE");
constexpr std::uint32_t kThrow = Atlas::MakeFourCC("THRW");
constexpr std::uint32_t kAlloc = Atlas::MakeFourCC("ALLO");
constexpr std::uint32_t kHostAsk = Atlas::MakeFourCC("HOST");

// The host side: answers callbacks from a queue and remembers the codes.
std::deque<std::int32_t> gAnswers;
std::vector<std::uint32_t> gCodes;
std::int32_t TestHost(std::uint32_t code, std::uint32_t, void* block) {
  gCodes.push_back(code);
  if (code == kHost_CREA) static_cast<HostCreatorBlock*>(block)->kind = kHostKindAnimator;
  if (code == kHost_ALOC) {
    auto* alloc = static_cast<HostAllocBlock*>(block);
    static std::uint8_t blocks[2][64];
    alloc->data = blocks[0];
    alloc->secondData = blocks[1];
  }
  if (gAnswers.empty()) return 0;
  const std::int32_t answer = gAnswers.front();
  gAnswers.pop_front();
  return answer;
}

int gHandled = 0;
int gNestedAnswer = -1;
PlugInCallContext gOuterBefore;

std::int32_t Count(PlugInCallContext&) {
  ++gHandled;
  return 0;
}

// Opens calls until ten are open, then tries an eleventh.
std::int32_t Nest(PlugInCallContext& call) {
  ++gHandled;
  if (PlugInShell_Depth() < kPlugInMaxCalls) return Main(kNest, std::uint32_t(call.size), call.record);
  gOuterBefore = *PlugInShell_Current();
  gNestedAnswer = Main(kNest, std::uint32_t(call.size), call.record);
  return 0;
}

std::int32_t Generate(PlugInCallContext& call) {
  ++gHandled;
  gNestedAnswer = Main(kPlugIn_INIT, std::uint32_t(call.size), call.record) +
                  Main(kPlugIn_GENM, std::uint32_t(call.size), call.record);
  return 0;
}

std::int32_t CallTwice(PlugInCallContext&) {
  HostCallbackBlock block{};
  CallHost(kHost_RSET, sizeof block, &block);
  CallHost(kHost_RSET, sizeof block, &block);
  return 0;
}

std::int32_t FreeFailing(PlugInCallContext&) {
  HostFree(reinterpret_cast<void*>(0x1000));
  return 0;
}

std::int32_t Throw(PlugInCallContext&) { throw std::runtime_error("handler"); }

std::int32_t Alloc(PlugInCallContext&) {
  HostAlloc(64);
  return 0;
}

std::uint32_t gKinds[2];
std::int32_t gResized = -1;
std::int32_t AskHost(PlugInCallContext&) {
  gResized = ResizeInstanceData(24, 0);
  gKinds[0] = GetHostKind();
  gKinds[1] = GetHostKind();
  return 0;
}

// A callback fails, then the host kind is asked.
constexpr std::uint32_t kFailThenAsk = Atlas::MakeFourCC("FTHA");
std::int32_t FailThenAsk(PlugInCallContext&) {
  HostCallbackBlock block{};
  CallHost(kHost_RSET, sizeof block, &block);
  GetHostKind();
  return 0;
}

// An inner call of the same instance (a fresh record, the same refcon)
// resizes the data blocks while the outer call is open.
constexpr std::uint32_t kOuter = Atlas::MakeFourCC("OUTR");
constexpr std::uint32_t kResize = Atlas::MakeFourCC("RSZE");
std::int32_t Resize(PlugInCallContext&) { return ResizeInstanceData(40, 0) ? 0 : 1; }
std::int32_t Outer(PlugInCallContext& call) {
  alignas(8) std::uint8_t inner[48];
  std::memcpy(inner, call.record, sizeof inner);
  return Main(kResize, sizeof inner, inner);
}

constexpr PlugInSelectorEntry kEntries[] = {
    {kHostAsk, 48, AskHost},     {kFailThenAsk, 48, FailThenAsk}, {kOuter, 48, Outer}, {kResize, 48, Resize},
    {kPlugIn_INIT, 48, Count},   {kPlugIn_INFO, 1088, Count}, {kNest, 48, Nest},
    {kPlugIn_GENM, 48, Generate}, {kCall, 48, CallTwice},     {kFree, 48, FreeFailing},
    {kThrow, 48, Throw},         {kAlloc, 48, Alloc},
};
constexpr PlugInShellTable kTable{kEntries, sizeof kEntries / sizeof kEntries[0], nullptr};

class KitShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAnswers.clear();
    gCodes.clear();
    gHandled = 0;
    gNestedAnswer = -1;
    std::memset(record_, 0, sizeof record_);
    Header()->callback = TestHost;
    Header()->refcon = this;
  }
  PlugInCallHeader* Header() { return reinterpret_cast<PlugInCallHeader*>(record_); }
  std::int32_t Call(std::uint32_t selector, std::uint32_t size = 48) { return Main(selector, size, record_); }

  alignas(8) std::uint8_t record_[1200];
};

}  // namespace

const PlugInShellTable& PlugInShell_Table() { return kTable; }

TEST_F(KitShellTest, AnEleventhNestedCallAnswersZeroAndLeavesTheTenContexts) {
  EXPECT_EQ(Call(kNest), 0);
  EXPECT_EQ(gHandled, kPlugInMaxCalls);
  EXPECT_EQ(gNestedAnswer, 0);
  EXPECT_EQ(gOuterBefore.selector, kNest);
  EXPECT_EQ(PlugInShell_Depth(), 0);
}

TEST_F(KitShellTest, CallsWhileAGenerationIsOpenAnswerZeroAtOnce) {
  EXPECT_EQ(Call(kPlugIn_GENM), 0);
  EXPECT_EQ(gHandled, 1);  // neither the inner 'INIT' nor the inner 'GENM' ran
  EXPECT_EQ(gNestedAnswer, 0);
}

TEST_F(KitShellTest, RecordSizesAreCheckedBeforeAnyHandler) {
  EXPECT_EQ(Call(Atlas::MakeFourCC("XXXX"), 4096), kPlugInBadRecordErr);
  EXPECT_EQ(Call(Atlas::MakeFourCC("XXXX"), 0xFFFFFFFFu), kPlugInBadRecordErr);  // no size is large enough
  EXPECT_EQ(Call(kPlugIn_INFO, 1087), kPlugInBadRecordErr);
  EXPECT_EQ(gHandled, 0);
  EXPECT_EQ(Call(kPlugIn_INFO, 1088), 0);
  EXPECT_EQ(gHandled, 1);
}

TEST_F(KitShellTest, AnExceptionInAHandlerOrARefusedAllocationAnswersOne) {
  EXPECT_EQ(Call(kThrow), kPlugInMemoryErr);
  gAnswers = {kPlugInMemoryErr};
  EXPECT_EQ(Call(kAlloc), kPlugInMemoryErr);
  EXPECT_EQ(gCodes, std::vector<std::uint32_t>{kHost_MMAL});
  EXPECT_EQ(PlugInShell_Depth(), 0);
}

TEST_F(KitShellTest, AFailedCallbackStaysTheAnswerButAFailedFreeChangesNothing) {
  gAnswers = {5, 0};
  EXPECT_EQ(Call(kCall), 5);
  gAnswers = {3};
  EXPECT_EQ(Call(kFree), 0);
  EXPECT_EQ(gCodes.back(), kHost_MFRE);
}

TEST_F(KitShellTest, DescribeAnswersTheSharedTexts) {
  auto* desc = reinterpret_cast<PlugInDescRecord*>(record_);
  desc->code = 3;
  EXPECT_EQ(Call(kPlugIn_DESC, sizeof(PlugInDescRecord)), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(desc->text + 1), desc->text[0]),
            "Incompatible plug-in parameter record was received");
  desc->code = 12;  // this plug-in has no texts of its own
  EXPECT_EQ(Call(kPlugIn_DESC, sizeof(PlugInDescRecord)), 0);
  EXPECT_EQ(desc->text[0], 0);
}

// Runs before the kind is known (tests run in the order they are written):
// asking for it must neither fail the call nor forget an earlier failure.
TEST_F(KitShellTest, AskingTheHostKindKeepsTheCallsEarlierFailure) {
  gAnswers = {5, kPlugInUnsupportedErr};  // 'RSET' fails, 'CREA' refused
  EXPECT_EQ(Call(kFailThenAsk), 5);
  EXPECT_EQ(gCodes, (std::vector<std::uint32_t>{kHost_RSET, kHost_CREA}));
}

TEST_F(KitShellTest, TheHostKindIsAskedOnceAndDataBlocksFollowTheHostsAnswer) {
  Header()->dataSize = 8;
  Header()->secondSize = 16;
  gAnswers = {0, kPlugInUnsupportedErr};  // 'ALOC' done, the first 'CREA' refused
  EXPECT_EQ(Call(kHostAsk), 0);           // a refused 'CREA' is not the call's failure
  EXPECT_EQ(gResized, 1);
  EXPECT_EQ(Header()->dataSize, 24);
  EXPECT_EQ(Header()->secondSize, 16);  // 0 kept the second block's size
  EXPECT_NE(Header()->data, nullptr);
  EXPECT_EQ(gKinds[0], 0u);
  EXPECT_EQ(gKinds[1], kHostKindAnimator);
  gCodes.clear();
  EXPECT_EQ(Call(kHostAsk), 0);
  EXPECT_EQ(gCodes, std::vector<std::uint32_t>{kHost_ALOC});  // the kind is known now
}

TEST_F(KitShellTest, AnInnerCallsResizedBlocksReachTheOuterCallsHeader) {
  Header()->dataSize = 8;
  EXPECT_EQ(Call(kOuter), 0);
  EXPECT_EQ(Header()->dataSize, 40);
  EXPECT_NE(Header()->data, nullptr);
}
