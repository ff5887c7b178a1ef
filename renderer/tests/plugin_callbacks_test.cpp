// The lens-flare plug-ins' callback: its table, its memory services and the
// checks of the blocks plug-ins pass.
#include <gtest/gtest.h>

#include <cstring>

#include "renderer/Source/PluginCallbacks.h"
#include "renderer/Source/UMemory.h"
#include "renderer_fixture.h"

namespace {

// Drives the callback table through FlareHost with hand-built parameter blocks and reads the
// result codes: 0 for done, 2 for a code it does not offer, 3 for a block it refuses, 4 once an
// abort is pending. The blocks carry the address of the fixture's context, so what a call changes
// can be read there. The memory services remember what they gave out, so both kinds of block are
// dropped before the base class tears down.
class PluginCallbacksTest : public RendererTest {
 protected:
  void TearDown() override {
    ReleasePluginTempBlocks();
    ForgetPluginPermBlocks();
    RendererTest::TearDown();
  }
  FlarePluginContext context_;
};

TEST_F(PluginCallbacksTest, TheTableAndItsChecks) {
  // CHEK asks whether the host has another code: MMAL is there, GETV, asked below, is not. The
  // block has 16 bytes, so 15 is one short.
  HostCheckBlock check{&context_, kHost_MMAL, 0};
  EXPECT_EQ(FlareHost(kHost_CHEK, sizeof check, &check), 0);
  EXPECT_EQ(FlareHost(kHost_CHEK, 15, &check), 3);  // smaller than its block
  check.code = kHost_GETV;
  EXPECT_EQ(FlareHost(kHost_CHEK, sizeof check, &check), 3);
  HostCallbackBlock plain{&context_};
  for (std::uint32_t code : {kHost_GETV, kHost_PMAL, kHost_PFRE, Atlas::MakeFourCC("RSET")})
    EXPECT_EQ(FlareHost(code, 512, &plain), 2) << Atlas::FourCCText(code);
  EXPECT_EQ(FlareHost(Atlas::MakeFourCC("ORES"), 8, &plain), 0);
  EXPECT_EQ(FlareHost(Atlas::MakeFourCC("CRES"), 8, &plain), 0);
  HostCallbackBlock none{nullptr};
  EXPECT_EQ(FlareHost(Atlas::MakeFourCC("ORES"), 8, &none), 3);
  HostCreatorBlock creator{&context_, 0, 0};
  EXPECT_EQ(FlareHost(kHost_CREA, sizeof creator, &creator), 0);
  EXPECT_EQ(creator.kind, Atlas::MakeFourCC("TWAR"));
  // The limit starts at -1, so the range check below fails unless the call writes it.
  HostFreeMemoryBlock free{&context_, -1};
  EXPECT_EQ(FlareHost(kHost_FREE, sizeof free, &free), 0);
  EXPECT_GE(free.limit, 0);
  EXPECT_LE(free.limit, 1024000000);
  // A pending abort answers every code with 4.
  UEInternalError(Atlas::MakeFourCC("TEST"), 1, 0, nullptr);
  // The same block was answered 0 above, so the 4 comes from the abort, which stays pending; this
  // part therefore ends the test.
  EXPECT_EQ(FlareHost(kHost_CREA, sizeof creator, &creator), 4);
  EXPECT_EQ(FlareHost(Atlas::MakeFourCC("ZZZZ"), 8, &plain), 4);
}

TEST_F(PluginCallbacksTest, BlocksAreResizedAndReleasedOnlyWhenTheCodeGaveThemOut) {
  // Both memory services go through one set of checks. FlareHost takes the code first, so lambdas
  // bring it to the two-argument form of DoPermMalloc and DoPermFree.
  struct List {
    const char* name;
    std::int32_t (*alloc)(std::uint32_t, void*);
    std::int32_t (*release)(std::uint32_t, void*);
  } lists[] = {
      {"MMAL", [](std::uint32_t n, void* b) { return FlareHost(kHost_MMAL, n, b); },
       [](std::uint32_t n, void* b) { return FlareHost(kHost_MFRE, n, b); }},
      {"PMAL", DoPermMalloc, DoPermFree},
  };
  for (const List& l : lists) {
    HostMemAllocBlock a{&context_, 100, nullptr};
    ASSERT_EQ(l.alloc(sizeof a, &a), 0) << l.name;
    ASSERT_NE(a.block, nullptr);
    std::memset(a.block, 7, 100);
    a.size = 400;
    // With a block already in it the request is a resize; byte 99, the last of the old 100, has to
    // survive.
    ASSERT_EQ(l.alloc(sizeof a, &a), 0);
    EXPECT_EQ(static_cast<unsigned char*>(a.block)[99], 7);
    // A pointer the code did not give out changes nothing.
    void* foreign = AllocateMemoryBlock(64);
    HostMemAllocBlock other{&context_, 128, foreign};
    EXPECT_EQ(l.alloc(sizeof other, &other), 3) << l.name;
    EXPECT_EQ(other.block, foreign);
    HostMemFreeBlock f{&context_, foreign};
    EXPECT_EQ(l.release(sizeof f, &f), 3) << l.name;
    EXPECT_EQ(f.block, foreign);
    ReleaseMemoryBlock(foreign);
    HostMemAllocBlock negative{&context_, -5, nullptr};
    EXPECT_EQ(l.alloc(sizeof negative, &negative), 3);
    // One byte less than the 24 of the block.
    EXPECT_EQ(l.alloc(23, &a), 3);
    // Released once; the same pointer again is foreign.
    f.block = a.block;
    EXPECT_EQ(l.release(sizeof f, &f), 0);
    EXPECT_EQ(f.block, nullptr);
    // a.block still holds the old address, since the release cleared the pointer in f alone.
    f.block = a.block;
    EXPECT_EQ(l.release(sizeof f, &f), 3) << l.name;
  }
  // The temporary blocks a run left are released after it.
  std::uint64_t before[4], after[4];
  GetMemoryStats(&before[0], &before[1], &before[2], &before[3]);
  HostMemAllocBlock left{&context_, 1000, nullptr};
  ASSERT_EQ(FlareHost(kHost_MMAL, sizeof left, &left), 0);
  ReleasePluginTempBlocks();
  GetMemoryStats(&after[0], &after[1], &after[2], &after[3]);
  EXPECT_EQ(after[3], before[3]);
  HostMemFreeBlock gone{&context_, left.block};
  EXPECT_EQ(FlareHost(kHost_MFRE, sizeof gone, &gone), 3);
}

TEST_F(PluginCallbacksTest, AllocateResizesTheHeadersBlocks) {
  HostAllocBlock a{&context_, nullptr, 13, 0, nullptr, 40, 0};
  ASSERT_EQ(FlareHost(kHost_ALOC, sizeof a, &a), 0);
  EXPECT_EQ(context_.header.dataSize, 16);  // a multiple of 8
  EXPECT_EQ(context_.header.secondSize, 40);
  ASSERT_NE(a.data, nullptr);
  EXPECT_EQ(a.data, context_.header.data);
  EXPECT_EQ(a.secondData, context_.header.secondData);
  std::memset(a.secondData, 5, 40);
  // The second block shrinks into a new block that keeps its first bytes.
  a.secondSize = 8;
  ASSERT_EQ(FlareHost(kHost_ALOC, sizeof a, &a), 0);
  EXPECT_EQ(context_.header.secondSize, 8);
  EXPECT_EQ(static_cast<unsigned char*>(a.secondData)[7], 5);
  // Blocks other than the instance's own are refused.
  int elsewhere = 0;
  // One pointer that is not the instance's is enough for a refusal: the second one here is its
  // own.
  HostAllocBlock foreign{&context_, &elsewhere, 64, 0, a.secondData, 8, 0};
  EXPECT_EQ(FlareHost(kHost_ALOC, sizeof foreign, &foreign), 3);
  EXPECT_EQ(context_.header.dataSize, 16);
  HostAllocBlock orphan{nullptr, nullptr, 8, 0, nullptr, 0, 0};
  EXPECT_EQ(FlareHost(kHost_ALOC, sizeof orphan, &orphan), 3);
  EXPECT_EQ(FlareHost(kHost_ALOC, 39, &a), 3);
  // Size 0 releases.
  a.dataSize = 0;
  // The pointers stay in the request, as the call accepts the instance's own blocks; the zero
  // sizes ask for the release.
  a.secondSize = 0;
  ASSERT_EQ(FlareHost(kHost_ALOC, sizeof a, &a), 0);
  EXPECT_EQ(context_.header.data, nullptr);
  EXPECT_EQ(context_.header.secondData, nullptr);
}

}  // namespace
