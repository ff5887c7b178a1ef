// The host callbacks called as a plug-in calls them: the checks every set
// makes, the small callbacks, the memory callbacks and the instance list.
#include "animator/plugin_host/tests/plugin_test_support.h"

#include "animator/scene/change_queue.h"
#include "base/ticks.h"

namespace plugin_test {
namespace {

class HostCallbackTest : public PlugInHostTest {
 protected:
  // The instance is always given the model callback, even for the flare kind; tests of other sets
  // call those functions directly. Passing nullptr as the place to insert appends to the live
  // list, so instances stand in the order they were made.
  PlugInInstance* Instance(std::uint32_t kind = kPlugInKindModel) {
    PlugInInstance* instance =
        PlugInInstanceNew(kind, Atlas::FS_Locator("/p/probe.plm"), 0, PlugInHostCallbackModel, &box_,
                          kind == kPlugInKindFlare ? kPlugInCreatorFlare : kPlugInCreatorModel, nullptr, 0);
    PlugInListInsertAfter(nullptr, instance);
    return instance;
  }
  // Does not fill in the refcon: each block must carry its own, which lets tests pass a null or
  // freed one.
  template <class Block>
  std::int32_t Model(std::uint32_t code, Block& block) {
    return PlugInHostCallbackModel(code, sizeof block, &block);
  }
};

TEST_F(HostCallbackTest, SizesAndCodesAreCheckedBeforeAnyHandler) {
  PlugInInstance* instance = Instance();
  HostCreatorBlock crea{instance, 0, 0};
  // Eight bytes is too short for the creator record. The call is refused before the handler runs,
  // so kind keeps its 0.
  EXPECT_EQ(PlugInHostCallbackModel(kHost_CREA, 8, &crea), kPlugInBadRecordErr);
  EXPECT_EQ(crea.kind, 0u);
  // An unknown code has an error of its own, distinct from that of a wrong size.
  EXPECT_EQ(PlugInHostCallbackBasic(Atlas::MakeFourCC("NOPE"), 16, &crea), kPlugInUnsupportedErr);
  struct {
    std::uint32_t size;
    std::int16_t check;
  } kobj[] = {{296, 0}, {304, 0}, {288, 3}, {300, 3}};
  // Two sizes are accepted for these codes, 296 and 304. The check is for exactly these and not
  // for a range: 300 lies between them and is refused.
  for (const auto& c : kobj) {
    EXPECT_EQ(PlugInCallbackBlockSize(kHost_KOBJ, c.size), c.check) << c.size;
    EXPECT_EQ(PlugInCallbackBlockSize(kHost_UOBJ, c.size), c.check) << c.size;
  }
  // The table's sizes are the records' own.
  EXPECT_EQ(PlugInCallbackBlockSize(kHost_STAT, sizeof(HostStatusBlock)), 0);
  EXPECT_EQ(PlugInCallbackBlockSize(kHost_ALOC, sizeof(HostAllocBlock)), 0);
  EXPECT_EQ(PlugInCallbackBlockSize(kHost_VERS, sizeof(HostVersionBlock)), 0);
  EXPECT_EQ(PlugInCallbackBlockSize(kHost_DUPG, sizeof(HostDuplicateGroupBlock)), 0);
  EXPECT_EQ(PlugInCallbackBlockSize(kHost_MMAL, sizeof(HostMemAllocBlock)), 0);
  EXPECT_EQ(PlugInCallbackBlockSize(kHost_GETG, 424), 0);
  EXPECT_EQ(PlugInCallbackBlockSize(kHost_GETV, 120), 0);
  EXPECT_EQ(PlugInCallbackSupported(kHost_GETV), 0);
  EXPECT_EQ(PlugInCallbackSupported(Atlas::MakeFourCC("NOPE")), 3);
}

TEST_F(HostCallbackTest, ASetAnswersCodesItDoesNotServeWithoutActing) {
  PlugInInstance* instance = Instance(kPlugInKindFlare);
  // The check asks whether the host knows the code at all, not whether this set acts on it: it
  // answers 0 for 'GETV', which the flare set then leaves alone below.
  HostCheckBlock check{instance, kHost_GETV, 0};
  EXPECT_EQ(PlugInHostCallbackFlare(kHost_CHEK, sizeof check, &check), 0);
  check.code = Atlas::MakeFourCC("NOPE");
  EXPECT_EQ(PlugInHostCallbackFlare(kHost_CHEK, sizeof check, &check), 3);
  std::uint8_t getv[120];
  std::memset(getv, 0xAB, sizeof getv);
  // The first eight bytes carry the refcon, so the call comes from a valid instance. The loop
  // starts after them and expects the marker in each byte the set might have written.
  std::memcpy(getv, &instance, sizeof instance);
  EXPECT_EQ(PlugInHostCallbackFlare(kHost_GETV, sizeof getv, getv), 0);
  for (std::size_t i = 8; i < sizeof getv; ++i) ASSERT_EQ(getv[i], 0xAB);
  // The basic set serves no status display.
  HostStatusBlock status{};
  status.refcon = instance;
  EXPECT_EQ(PlugInHostCallbackBasic(kHost_STAT, sizeof status, &status), 0);
  // A status call that is served turns the cursor, so no animation means the handler did not run.
  EXPECT_EQ(cursor_.animations, 0);
  // Nor does the flare set: 'STAT' answers 0 and leaves the block.
  std::uint8_t stat[sizeof(HostStatusBlock)];
  std::memset(stat, 0xAB, sizeof stat);
  std::memcpy(stat, &instance, sizeof instance);
  EXPECT_EQ(PlugInHostCallbackFlare(kHost_STAT, sizeof stat, stat), 0);
  for (std::size_t i = 8; i < sizeof stat; ++i) ASSERT_EQ(stat[i], 0xAB);
  EXPECT_EQ(cursor_.animations, 0);
  // Nor does it make elements: the block is left as it came.
  std::uint8_t aobj[656];
  std::memset(aobj, 0xAB, sizeof aobj);
  std::memcpy(aobj, &instance, sizeof instance);
  EXPECT_EQ(PlugInHostCallbackBasic(kHost_AOBJ, sizeof aobj, aobj), 0);
  for (std::size_t i = 8; i < sizeof aobj; ++i) ASSERT_EQ(aobj[i], 0xAB);
}

TEST_F(HostCallbackTest, TheSmallCallbacks) {
  PlugInInstance* instance = Instance();
  HostCreatorBlock crea{instance, 0, 0};
  EXPECT_EQ(Model(kHost_CREA, crea), 0);
  EXPECT_EQ(crea.kind, Atlas::MakeFourCC("TWAM"));
  HostVersionBlock vers{};
  vers.refcon = instance;
  EXPECT_EQ(Model(kHost_VERS, vers), 0);
  EXPECT_EQ(vers.version, 9);
  EXPECT_EQ(vers.text[0], 5);
  EXPECT_EQ(CountedText(vers.text), "8.0.0");
  EXPECT_EQ(vers.region, Atlas::MakeFourCC("USA_"));
  // The size is right but there is no block; the call answers 3 instead of writing through the
  // null pointer.
  EXPECT_EQ(PlugInHostCallbackModel(kHost_VERS, sizeof vers, nullptr), 3);
  HostConfigBlock cfig{instance, 1, 2};
  EXPECT_EQ(Model(kHost_CFIG, cfig), 0);
  HostDuplicateGroupBlock dupg{};
  dupg.refcon = instance;
  EXPECT_EQ(Model(kHost_DUPG, dupg), 8);
}

TEST_F(HostCallbackTest, SuspendingAndResumingLeavesTheChangeQueueAsItWas) {
  PlugInInstance* instance = Instance();
  // Posted before the suspension: suspending holds back changes already queued as well, and does
  // not drop them.
  Element_PostChange(1, ChangeNumber(7), 0xFFFFFFFF);
  HostBackBlock back{instance, 0, 0};
  EXPECT_EQ(Model(kHost_BACK, back), 0);
  ChangeMessage message;
  // False here means held back, not empty: the same change is taken after the resume.
  EXPECT_FALSE(ChangeQueue_TakeNext(&message));
  back.resume = 1;
  EXPECT_EQ(Model(kHost_BACK, back), 0);
  ASSERT_TRUE(ChangeQueue_TakeNext(&message));
  EXPECT_EQ(message.code, 1);
  // Without a refcon there is no instance to count the suspension against, so the call is refused.
  back.refcon = nullptr;
  EXPECT_EQ(Model(kHost_BACK, back), 3);
  ChangeQueue_Clear();
}

// A plug-in resumes only what it suspended: a lone 'BACK' 1 leaves the
// host's own suspension in place, and a suspension the plug-in leaves behind
// is lifted when its call ends (else the program would see no change again).
TEST_F(HostCallbackTest, APlugInResumesOnlyTheSuspensionsItMade) {
  ChangeMessage message;
  PlugInInstance* instance = Instance();
  ChangeQueue_SuspendPush();  // the host's
  HostBackBlock back{instance, 1, 0};
  EXPECT_EQ(Model(kHost_BACK, back), 0);
  Element_PostChange(1, ChangeNumber(7), 0xFFFFFFFF);
  // Still held, as the plug-in's resume did not count against the host's push. The single pop that
  // follows is enough to let the change through.
  EXPECT_FALSE(ChangeQueue_TakeNext(&message));
  ChangeQueue_SuspendPop();
  ASSERT_TRUE(ChangeQueue_TakeNext(&message));

  // The probe suspends twice in one call and never resumes. Two are used so that lifting just one
  // at the end of the call would still hold back the next change.
  PlugInInstance* probe = Probe("call INIT BACK 0\ncall INIT BACK 0\n");
  PlugInPlainRecord record{};
  EXPECT_EQ(PlugInStandardCall(probe, kPlugIn_INIT, sizeof record, &record.header), 0);
  Element_PostChange(2, ChangeNumber(7), 0xFFFFFFFF);
  ASSERT_TRUE(ChangeQueue_TakeNext(&message));
  EXPECT_EQ(message.code, 2);
  ChangeQueue_Clear();
}

// A clock the test drives: 2 ms a step.
std::uint64_t gNow = 0;
std::uint64_t DrivenNow() { return gNow; }
// Returns at once, so time moves only when a test changes gNow.
void NoSleep(std::uint64_t) {}

TEST_F(HostCallbackTest, AnArmedStatusUpdatesAtMostEveryHalfSecond) {
  PlugInInstance* instance = Instance();
  // The tick source is shared by the whole program, so the previous one is kept and put back at
  // the end.
  const FWTickSource previous = FWSetTickSource({DrivenNow, NoSleep});
  gNow = 1'000'000'000;
  HostStatusBlock status{};
  status.refcon = instance;
  FWStr<255> first("Growing"), second("leaves");
  PlugInSetCountedString(status.firstLine, 256, first);
  PlugInSetCountedString(status.secondLine, 256, second);
  status.maximum = 1000;

  EXPECT_EQ(Model(kHost_STAT, status), 0);  // not armed: only the cancel test
  EXPECT_TRUE(feedback_.status.empty());
  PlugInStatusArm();
  // Time moves 2 ms a step, so half a second is 250 steps. The first step opens the phase, updates
  // follow at about steps 250, 500 and 750, and the next would fall due only at 1000, after the
  // loop.
  for (int step = 0; step < 1000; ++step) {
    status.current = step;
    ASSERT_EQ(Model(kHost_STAT, status), 0);
    gNow += 2'000'000;
  }
  EXPECT_EQ(feedback_.status, std::vector<std::string>{"Generating plug-in geometry"});
  // The phase takes both lines, the start value and the maximum from the block at the moment it
  // opens.
  EXPECT_EQ(feedback_.phases, std::vector<std::string>{"Growing|leaves|0|1000"});
  // 2 s are 120 ticks: three updates after the phase was pushed.
  EXPECT_EQ(feedback_.progress.size(), 3u);
  for (std::size_t i = 1; i < feedback_.progress.size(); ++i)
    EXPECT_GE(feedback_.progress[i] - feedback_.progress[i - 1], 250);  // 30 ticks of 2 ms steps
  cursor_.cancel = true;
  EXPECT_EQ(Model(kHost_STAT, status), kPlugInCanceledErr);
  // One call before arming, a thousand in the loop and one cancelled: each turns the cursor,
  // whether or not the display is updated.
  EXPECT_EQ(cursor_.animations, 1002);
  PlugInStatusClose();
  // Closing pops just what was pushed, one phase and one status, so the display is left balanced.
  EXPECT_EQ(feedback_.phasePops, 1);
  EXPECT_EQ(feedback_.statusPops, 1);
  EXPECT_FALSE(PlugInStatusIsOpen());
  FWSetTickSource(previous);
}

// A block kept from an earlier regeneration (a plug-in's static block)
// still holds that one's next update time: the new display pushes its own
// phase before it sets any value.
TEST_F(HostCallbackTest, AStatusBlockKeptFromAnEarlierDisplayOpensItsPhaseFirst) {
  PlugInInstance* instance = Instance();
  const FWTickSource previous = FWSetTickSource({DrivenNow, NoSleep});
  gNow = 1'000'000'000;
  HostStatusBlock status{};
  status.refcon = instance;
  status.maximum = 10;
  PlugInStatusArm();
  ASSERT_EQ(Model(kHost_STAT, status), 0);
  PlugInStatusClose();
  // The block really does carry an update time from the first display; without that the rest of
  // the test would show nothing.
  ASSERT_NE(status.nextUpdate, 0u);
  gNow += 2'000'000'000;  // far past the kept update time
  PlugInStatusArm();
  status.current = 5;
  ASSERT_EQ(Model(kHost_STAT, status), 0);
  // The old time has long passed, so going by it alone would set the value 5 on a display with no
  // phase yet. Instead a second phase is opened and no progress is reported.
  EXPECT_EQ(feedback_.phases.size(), 2u);
  EXPECT_TRUE(feedback_.progress.empty());
  PlugInStatusClose();
  // One pop for each of the two displays.
  EXPECT_EQ(feedback_.phasePops, 2);
  FWSetTickSource(previous);
}

TEST_F(HostCallbackTest, ResizingTheDataBlocks) {
  PlugInInstance* instance = Instance();
  HostAllocBlock aloc{};
  aloc.refcon = instance;
  aloc.dataSize = 16;
  ASSERT_EQ(Model(kHost_ALOC, aloc), 0);
  ASSERT_NE(aloc.data, nullptr);
  EXPECT_EQ(aloc.data, instance->data);
  EXPECT_EQ(instance->dataSize, 16);
  std::memset(instance->data, 7, 16);

  // The current sizes: nothing changes, no pointer is written.
  HostAllocBlock same{instance, reinterpret_cast<void*>(1), 16, 0, reinterpret_cast<void*>(2), 0, 0};
  // The pointers 1 and 2 are markers and are never followed. They survive because the sizes, 16
  // and 0, match what the instance has.
  EXPECT_EQ(Model(kHost_ALOC, same), 0);
  EXPECT_EQ(same.data, reinterpret_cast<void*>(1));
  EXPECT_EQ(same.secondData, reinterpret_cast<void*>(2));

  // Growing keeps the bytes; 0 frees.
  HostAllocBlock grow{instance, nullptr, 32, 0, nullptr, 8, 0};
  EXPECT_EQ(Model(kHost_ALOC, grow), 0);
  // Byte 15 is the last of the original 16, so the whole old block was carried over.
  EXPECT_EQ(static_cast<std::uint8_t*>(instance->data)[15], 7);
  EXPECT_EQ(grow.secondData, instance->secondData);
  HostAllocBlock none{instance, reinterpret_cast<void*>(1), 0, 0, nullptr, 8, 0};
  EXPECT_EQ(Model(kHost_ALOC, none), 0);
  // A size of 0 frees the first block and clears both the caller's pointer and the instance's. The
  // second block's size is unchanged at 8.
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(instance->data, nullptr);
  EXPECT_EQ(instance->dataSize, 0);

  // Freeing by a size of 0 does not count as a memory failure; only the negative size below raises
  // the bit.
  EXPECT_EQ(instance->stateFlags & (1u << kPlugInMemoryFailed), 0u);
  HostAllocBlock negative{instance, nullptr, -1, 0, nullptr, 0, 0};
  EXPECT_EQ(Model(kHost_ALOC, negative), 3);
  EXPECT_NE(instance->stateFlags & (1u << kPlugInMemoryFailed), 0u);
  HostFreeMemoryBlock limit{instance, 0};
  EXPECT_EQ(Model(kHost_FREE, limit), 0);
  EXPECT_EQ(limit.limit, 268435456);
}

TEST_F(HostCallbackTest, OnlyBlocksTheHostGaveCanBeFreedOrResized) {
  PlugInInstance* instance = Instance();
  HostMemAllocBlock mmal{instance, 100, nullptr};
  ASSERT_EQ(Model(kHost_MMAL, mmal), 0);
  void* block = mmal.block;
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, 100);
  mmal.size = 200;
  // The block still holds the pointer from the first call, so this one resizes it to 200. The
  // memory may move, so the pointer must be read again from the block.
  ASSERT_EQ(Model(kHost_PMAL, mmal), 0);
  void* grown = mmal.block;
  HostMemFreeBlock mfre{instance, grown};
  ASSERT_EQ(Model(kHost_MFRE, mfre), 0);
  // A successful free clears the caller's pointer; the refused ones below leave it as it was.
  EXPECT_EQ(mfre.block, nullptr);
  EXPECT_EQ(instance->stateFlags & (1u << kPlugInMemoryFailed), 0u);

  // A freed block, a block never given and a stack address are refused.
  int onTheStack = 0;
  // None of these may be read or written, so the host has to compare addresses with the blocks it
  // gave. Both the free and the resize are tried, under codes other than the ones that succeeded
  // above.
  for (void* pointer : {grown, block, static_cast<void*>(&onTheStack)}) {
    HostMemFreeBlock again{instance, pointer};
    EXPECT_EQ(Model(kHost_PFRE, again), 3);
    EXPECT_EQ(again.block, pointer);
    HostMemAllocBlock resize{instance, 10, pointer};
    EXPECT_EQ(Model(kHost_MMAL, resize), 3);
  }
  EXPECT_NE(instance->stateFlags & (1u << kPlugInMemoryFailed), 0u);
  EXPECT_EQ(PlugInMemoryBlockCount(), 0u);
}

TEST_F(HostCallbackTest, AFreedInstancesRefconIsRefused) {
  PlugInInstance* instance = Instance();
  HostMemAllocBlock mmal{instance, 8, nullptr};
  ASSERT_EQ(Model(kHost_MMAL, mmal), 0);
  // Taken off the live list before it is freed, or the list would keep a pointer to freed memory.
  PlugInListRemove(instance);
  PlugInInstanceFree(instance, false);
  // From here the refcon points to a freed instance, so the host must refuse it without reading
  // through it, whatever the callback.
  HostMemFreeBlock mfre{instance, mmal.block};
  EXPECT_EQ(Model(kHost_MFRE, mfre), 3);
  HostAllocBlock aloc{instance, nullptr, 64, 0, nullptr, 0, 0};
  EXPECT_EQ(Model(kHost_ALOC, aloc), 3);
  HostStatusBlock status{};
  status.refcon = instance;
  EXPECT_EQ(Model(kHost_STAT, status), 3);
  HostMemFreeBlock noRefcon{nullptr, mmal.block};
  EXPECT_EQ(Model(kHost_MFRE, noRefcon), 3);
}

TEST_F(HostCallbackTest, ScratchRecordsOfOneCallDoNotOverlap) {
  PlugInInstance* instance = Instance();
  auto* first = static_cast<std::uint8_t*>(PlugInScratchAlloc(instance, 3000));
  auto* second = static_cast<std::uint8_t*>(PlugInScratchAlloc(instance, 3000));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  std::memset(first, 1, 3000);
  std::memset(second, 2, 3000);
  EXPECT_EQ(first[2999], 1);
  // The blocks may lie in either order, but one must end before the other begins. Scratch given
  // earlier in a call has to stay valid while more is asked for.
  EXPECT_TRUE(second + 3000 <= first || first + 3000 <= second);
  // Releases all scratch of the call, so neither pointer may be used after this.
  PlugInResetCallState(instance);
  EXPECT_TRUE(instance->scratch.empty());
  EXPECT_EQ(PlugInScratchAlloc(instance, 0), nullptr);
}

TEST_F(HostCallbackTest, TheLiveListKeepsCreationOrder) {
  PlugInInstance* a = Instance();
  PlugInInstance* b = Instance();
  PlugInInstance* c = Instance();
  EXPECT_EQ(PlugInFirstInstance(), a);
  EXPECT_EQ(PlugInNextInstance(a), b);
  PlugInListRemove(b);
  EXPECT_EQ(PlugInNextInstance(a), c);
  // Puts b back behind a, and c follows it again, so inserting in the middle keeps the rest of the
  // chain.
  PlugInListInsertAfter(a, b);
  EXPECT_EQ(PlugInNextInstance(b), c);
  EXPECT_EQ(a->node.kind, kPlugInInstanceNodeKind);
  EXPECT_EQ(a->capabilityFlags, 7u);
  EXPECT_EQ(a->timeMode, 5);
  // All three instances share this location; the first in the list is the one found.
  EXPECT_EQ(PlugInFindByLocation(Atlas::FS_Locator("/p/probe.plm")), a);
  PlugInSetTime(c, 2, 12, 0.5);
  EXPECT_EQ(c->frame, 12);
  EXPECT_EQ(c->time2, 0.5);
}

// Copying over an instance that is already live moves it to the end of the
// list; it is never linked twice (which would loop the list).
TEST_F(HostCallbackTest, CopyingOverALiveInstanceLinksItOnce) {
  PlugInInstance* a = Instance();
  PlugInInstance* b = Instance();
  PlugInInstance* c = Instance();
  // Covers a destination already at the end and one at the front. The first copy leaves a, b, c as
  // it was; the second gives b, c, a.
  for (PlugInInstance* destination : {c, a}) {
    // A target that is not null is reused: the copy goes into that instance, and the pointer still
    // names it afterwards.
    PlugInInstance* target = destination;
    PlugInInstanceCopy(b, &target, &box_);
    ASSERT_EQ(target, destination);
    std::vector<PlugInInstance*> order;
    // The limit of 10 ends the walk if the list loops, so that such a fault fails the size check
    // and does not hang the test.
    for (PlugInInstance* i = PlugInFirstInstance(); i && order.size() < 10; i = PlugInNextInstance(i))
      order.push_back(i);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), destination);
    EXPECT_EQ(std::count(order.begin(), order.end(), destination), 1);
  }
  // Onto itself: the bytes stay.
  PlugInInstance* self = Probe("settings");
  PlugInInstance* target = self;
  // If the destination's data were freed before the source was read, copying an instance onto
  // itself would lose the bytes.
  PlugInInstanceCopy(self, &target, &box_);
  ASSERT_EQ(target, self);
  ASSERT_EQ(self->dataSize, 8);
  EXPECT_EQ(std::memcmp(self->data, "settings", 8), 0);
}

TEST_F(HostCallbackTest, CapabilitiesFollowTheInfoFlags) {
  struct Case {
    // The result depends on the earlier flags as well as the info. In the last case 0x10 stays up
    // although 0xB lacks it, while 0x2 is dropped; in the one before, 0x1F adds 0x10 to a start of
    // 7.
    std::uint32_t before, info, after;
  } cases[] = {{7, 0, 1}, {7, 0xF, 7}, {7, 0x1, 0}, {7, 0x3, 1}, {7, 0x1F, 0x17}, {0x17, 0xB, 0x15}};
  for (const Case& c : cases) EXPECT_EQ(PlugInCapabilitiesFromInfo(c.before, c.info), c.after) << c.info;
}

TEST_F(HostCallbackTest, CollectingWarnsAboutPlugInsThatMayNotBeCopied) {
  // With no instances there is nothing to warn about: the check passes and shows no alert.
  EXPECT_TRUE(PlugInCollectCheck());
  EXPECT_TRUE(feedback_.alerts.empty());
  // The top bit is what forbids copying. The second probe has the same low flags without it and is
  // not counted, so the text speaks of one plug-in.
  Probe("infoflags 0x8000000F\n");
  Probe("infoflags 0xF\n");
  EXPECT_FALSE(PlugInCollectCheck());
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].text,
            "One plug-in of the project may not be copied and was left out of the collected files.");
  // The check goes through the live instances afresh each time. Two now have the bit, which
  // changes the wording from one to some.
  Probe("infoflags 0x80000000\n");
  EXPECT_FALSE(PlugInCollectCheck());
  ASSERT_EQ(feedback_.alerts.size(), 2u);
  EXPECT_EQ(feedback_.alerts[1].text,
            "Some plug-ins of the project may not be copied and were left out of the collected files.");
}

}  // namespace
}  // namespace plugin_test
