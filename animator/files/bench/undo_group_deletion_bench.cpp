// One undo step that deletes 1,000 keyed groups, then its undo: every group
// goes whole into the slot file and comes back under its id.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/files/undo_transfers.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_folders.h"

namespace {

constexpr int kGroups = 1000;

// The bench's own routines for the group kind. Create allocates a GroupElement, and Free has to
// delete it as that type.
class BenchGroups : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override {
    auto* g = new GroupElement;
    Element_InitFull(g, kKindGroup);
    if (name) Element_SetName(g, *name);
    return g;
  }
  void Copy(const Element* source, Element* target) override { Element_CopyCommon(source, target); }
  void Free(Element* e) override {
    // The parts are freed while the element still exists; the delete then gives back the record
    // itself.
    Element_FreeParts(e);
    delete static_cast<GroupElement*>(e);
  }
};

// Three channels of eight keys give 24 keys to a group and 24,000 to the scene. Key k holds k *
// id: key 3 of channel 2010 is 6030.
void AddKeyedChannels(Element* e) {
  for (std::int32_t id : {2000, 2010, 2020}) {
    ChannelDeclaration d;
    d.valueKind = ChannelScalar;
    d.id = id;
    d.element = e;
    Channel* c = Channel_Create(d);
    // The append returns the list's head, which must go back to the element: for the first channel
    // the head changes from none to the new channel.
    Element_SetChannels(e, ChannelList_Append(Element_GetChannels(e), c, nullptr));
    for (int k = 0; k < 8; ++k) {
      const double v = k * id;
      Channel_InsertKey(c, k, ValueTypeDouble, &v);
    }
  }
}

void BM_UndoStepDeletingThousandKeyedGroups(benchmark::State& state) {
  // mkdtemp writes the folder's name over the X's, so this has to be a writable array. It names
  // the folder again when the run removes it.
  char pattern[] = "/tmp/undo_groups_bench_XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no scratch folder");
    return;
  }
  Scene_Start();
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(pattern));
  Element_ResetRegistry();
  Element_RegisterKind(kKindGroup);
  BenchGroups routines;
  Element_SetKindRoutines(kKindGroup, &routines);
  for (int i = 0; i < kGroups; ++i) {
    Element* g = routines.Create(nullptr);
    Element_AddToScene(g);
    AddKeyedChannels(g);
  }
  // The transfers, the store and the ring have to be in place before the first step begins.
  Files_InstallUndoTransfers();
  Undo_InstallStore();
  Undo_CreateRing(8);

  for (auto _ : state) {
    // The loop below asks for the first group again after a removal and keeps no pointer to a
    // group that has gone. It ends when the kind is empty.
    Undo_BeginStep();
    while (Element* g = Element_FirstOfKind(kKindGroup)) Element_RemoveFromScene(g, true);
    Undo_EndStep();
    Undo_PerformStep();
    // The next iteration deletes what this undo brought back. With groups missing it would time a
    // smaller step but still count 1,000 items.
    if (Element_CountOfKind(kKindGroup) != kGroups) {
      state.SkipWithError("the groups did not come back");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kGroups);

  // The ring goes while the store and the transfers are still installed. The remaining groups are
  // then deleted before their kind's routines are taken away, and `routines` itself is a local
  // that must not stay registered after the return.
  Undo_DestroyRing();
  Undo::Install(nullptr);
  UndoTransfers::Install(nullptr);
  Undo_SetStepReplayer(nullptr);
  ElementList_DeleteAll();
  Element_SetKindRoutines(kKindGroup, nullptr);
  Element_ResetRegistry();
  Atlas::FS_ClearFolderRegistry();
  Scene_Stop();
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_UndoStepDeletingThousandKeyedGroups)->Unit(benchmark::kMillisecond);

}  // namespace
