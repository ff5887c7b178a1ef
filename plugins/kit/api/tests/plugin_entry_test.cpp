// The entry steps plug-ins with an entry of their own share: the record
// checks before a handler runs, and sizing the instance's blocks.
#include <gtest/gtest.h>

#include <vector>

#include "plugins/kit/api/plugin_entry.h"

namespace {

int gHandled = 0;
std::uint32_t gHandledSize = 0;

std::int32_t Handler(std::uint32_t size, void*) {
  ++gHandled;
  gHandledSize = size;
  return 42;
}

std::int32_t NoHost(std::uint32_t, std::uint32_t, void*) { return 0; }

const PlugInEntrySelector kTable[] = {
    {kPlugIn_INFO, 100, false, Handler},
    {kPlugIn_INIT, 48, true, Handler},
};

TEST(PlugInEntry, TheHandlerRunsOnlyForARecordItsSelectorTakes) {
  struct Case {
    const char* what;
    std::uint32_t selector, size;
    bool record, callback;
    std::int32_t answer;
  } const cases[] = {
      {"large enough", kPlugIn_INFO, 100, true, false, 42},
      {"one byte short", kPlugIn_INFO, 99, true, false, kPlugInBadRecordErr},
      {"no record", kPlugIn_INFO, 100, false, false, kPlugInBadRecordErr},
      {"with the callback it needs", kPlugIn_INIT, 48, true, true, 42},
      {"without the callback it needs", kPlugIn_INIT, 48, true, false, kPlugInBadRecordErr},
      {"a selector not listed", kPlugIn_GENM, 4096, true, true, -7},
      {"a selector not listed, no record", kPlugIn_GENM, 0, false, false, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gHandled = 0;
    std::vector<unsigned char> bytes(4096);
    auto* header = reinterpret_cast<PlugInCallHeader*>(bytes.data());
    header->callback = c.callback ? NoHost : nullptr;
    EXPECT_EQ(PlugInDispatchSelector(kTable, c.selector, c.size, c.record ? bytes.data() : nullptr, -7), c.answer);
    EXPECT_EQ(gHandled, c.answer == 42 ? 1 : 0);
    if (gHandled) {
      EXPECT_EQ(gHandledSize, c.size);
    }
  }
}

TEST(PlugInEntry, CheckAnswersForTheTablesSelectorsOnly) {
  for (const std::uint32_t selector : {kPlugIn_INFO, kPlugIn_INIT, kPlugIn_GENM}) {
    PlugInCheckRecord check{};
    check.selector = selector;
    EXPECT_EQ(PlugInCheckSelector(kTable, &check), selector == kPlugIn_GENM ? kPlugInBadRecordErr : 0);
  }
}

// What the host answers 'ALOC': a refusal, no block, or blocks of its own.
struct AllocHost {
  std::int32_t answer = 0;
  bool giveNone = false;
  bool moveSecond = false;
  int calls = 0;
  HostAllocBlock asked{};
  unsigned char data[64], second[64], elsewhere[64];
} gAlloc;

std::int32_t AnswerAlloc(std::uint32_t code, std::uint32_t size, void* block) {
  EXPECT_EQ(code, kHost_ALOC);
  EXPECT_EQ(size, sizeof(HostAllocBlock));
  ++gAlloc.calls;
  auto* b = static_cast<HostAllocBlock*>(block);
  gAlloc.asked = *b;
  if (gAlloc.answer) return gAlloc.answer;
  if (gAlloc.giveNone) {
    b->data = nullptr;
    return 0;
  }
  if (!b->data) b->data = gAlloc.data;
  if (!b->secondData || gAlloc.moveSecond) b->secondData = gAlloc.moveSecond ? gAlloc.elsewhere : gAlloc.second;
  return 0;
}

TEST(PlugInEntry, InstanceBlocksAreAskedForOnlyWhenMissingOrOfAnotherSize) {
  gAlloc = {};
  PlugInCallHeader h{};
  h.data = gAlloc.data;
  h.dataSize = 16;
  h.secondData = gAlloc.second;
  h.secondSize = 32;
  PlugInBlocksChanged changed;
  changed.data = changed.second = true;
  ASSERT_EQ(PlugInSizeInstanceBlocks(h, 16, 32, AnswerAlloc, changed), 0);
  EXPECT_EQ(gAlloc.calls, 0);
  EXPECT_FALSE(changed.data || changed.second);

  // The same address at another size is a block to write again.
  ASSERT_EQ(PlugInSizeInstanceBlocks(h, 24, 32, AnswerAlloc, changed), 0);
  EXPECT_EQ(gAlloc.calls, 1);
  EXPECT_EQ(gAlloc.asked.dataSize, 24);
  EXPECT_EQ(gAlloc.asked.secondSize, 32);
  EXPECT_TRUE(changed.data);
  EXPECT_FALSE(changed.second);
  EXPECT_EQ(h.dataSize, 24);

  // A moved second block alone.
  gAlloc.moveSecond = true;
  ASSERT_EQ(PlugInSizeInstanceBlocks(h, 24, 40, AnswerAlloc, changed), 0);
  EXPECT_FALSE(changed.data);
  EXPECT_TRUE(changed.second);
  EXPECT_EQ(h.secondData, gAlloc.elsewhere);
  EXPECT_EQ(h.secondSize, 40);
}

TEST(PlugInEntry, ARefusedOrEmptyAnswerLeavesTheHeaderAsItWas) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "no block");
    gAlloc = {};
    gAlloc.answer = refused ? 5 : 0;
    gAlloc.giveNone = !refused;
    PlugInCallHeader h{};
    PlugInBlocksChanged changed;
    EXPECT_EQ(PlugInSizeInstanceBlocks(h, 16, 32, AnswerAlloc, changed), refused ? 5 : kPlugInMemoryErr);
    EXPECT_EQ(gAlloc.calls, 1);
    EXPECT_EQ(h.data, nullptr);
    EXPECT_EQ(h.dataSize, 0);
    EXPECT_EQ(h.secondData, nullptr);
    EXPECT_EQ(h.secondSize, 0);
  }
}

}  // namespace
