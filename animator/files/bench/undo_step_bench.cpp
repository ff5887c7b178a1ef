// One undo step that takes a keyed channel from each of 1,000 groups, then
// its undo: both go through the slot file, so the step costs disk bandwidth
// and per-record work, not memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/files/undo_transfers.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "base/files/fs_folders.h"

namespace {

constexpr int kGroups = 1000;
constexpr std::int32_t kChannelId = 2000;

// Gives the element one scalar channel with eight keys at times 0 to 7, whose values equal their
// times.
void AddKeyedChannel(Element* e) {
  ChannelDeclaration d;
  d.valueKind = ChannelScalar;
  d.id = kChannelId;
  d.element = e;
  Channel* c = Channel_Create(d);
  Element_SetChannels(e, ChannelList_Append(Element_GetChannels(e), c, nullptr));
  for (int k = 0; k < 8; ++k) {
    const double v = k;
    Channel_InsertKey(c, k, ValueTypeDouble, &v);
  }
}

void BM_UndoStepOfThousandChannelDeletions(benchmark::State& state) {
  char pattern[] = "/tmp/undo_bench_XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no scratch folder");
    return;
  }
  Scene_Start();
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(pattern));
  Element_ResetRegistry();
  // Plain elements registered under kind 5, with no kind routines installed; this is why the end
  // of the run frees them by hand.
  Element_RegisterKind(5);
  std::vector<Element*> groups;
  for (int i = 0; i < kGroups; ++i) {
    auto* e = new Element;
    Element_InitFull(e, 5);
    Element_AddToScene(e);
    AddKeyedChannel(e);
    groups.push_back(e);
  }
  Files_InstallUndoTransfers();
  Undo_InstallStore();
  Undo_CreateRing(8);
  // The reference is taken after Undo_InstallStore and must not be used once
  // Undo::Install(nullptr) has run.
  UndoServices& store = *Undo::Get();

  for (auto _ : state) {
    Undo_BeginStep();
    for (Element* e : groups) {
      // The record comes before the deletion: afterwards the element no longer has the channel to
      // be recorded.
      store.Undo_RecordWholeChannel(e, kChannelId);
      Channel_DeleteGroup(e, kChannelId);
    }
    Undo_EndStep();
    // The undo returns the channels, so the next iteration has the same 1,000 to delete. The
    // elements themselves stay in the scene throughout, which keeps the pointers in `groups`
    // valid.
    Undo_PerformStep();
  }
  state.SetItemsProcessed(state.iterations() * kGroups);

  // The ring is destroyed while the store is still installed.
  Undo_DestroyRing();
  Undo::Install(nullptr);
  for (Element* e : groups) {
    // An element leaves the scene list before it is freed, so the list does not keep a dead
    // pointer. Its channels are freed next, and the element takes the head that ChannelList_Free
    // returns, so that Element_FreeParts does not meet the freed list.
    ElementList_Remove(e);
    Element_SetChannels(e, ChannelList_Free(Element_GetChannels(e)));
    Element_FreeParts(e);
    delete e;
  }
  Element_ResetRegistry();
  Atlas::FS_ClearFolderRegistry();
  Scene_Stop();
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_UndoStepOfThousandChannelDeletions)->Unit(benchmark::kMillisecond);

}  // namespace
