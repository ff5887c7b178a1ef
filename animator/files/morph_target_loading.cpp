/*
 * Finds the morph targets that need vertex lists and reads these from each target's object file. A
 * first pass builds a work list with one bit mask per target, so the total is known before the
 * progress display opens and nothing is shown when there is no work. A second pass opens the files
 * and stores the lists through MorphTargetServices.
 */
#include "animator/files/morph_target_loading.h"

#include <vector>

#include "animator/deformers/morph_target_services.h"
#include "animator/files/feedback_scopes.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/vertex_list.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/env_exception.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "base/user_hooks.h"

using Atlas::ObjectNode;

namespace {

constexpr std::int16_t kStatusList = 25107;
constexpr std::int16_t kReadingModels = 10;
constexpr std::int16_t kTitleList = 25109;
constexpr std::int16_t kMorphTitle = 25;
constexpr std::int16_t kUnitList = 25108;
constexpr std::int16_t kMorphUnit = 15;
constexpr std::int32_t kProgressInterval = 60;

// The lists of each sub-record of the target to read: one bit per list.
std::uint32_t ListsToLoad(MorphTargetServices& m, ObjectNode* target, std::int32_t lists, bool all) {
  // Two lists give mask 3 and three give 7, so every list is read.
  if (all || m.MorphTarget_ReloadAll(target)) return (1u << lists) - 1;
  // One mask serves all sub-records: if sub-record 0 lacks list 1 and sub-record 2 lacks list 0,
  // the mask is 3 and both lists are read for each sub-record.
  std::uint32_t missing = 0;
  const std::int32_t n = m.MorphTarget_SubRecordCount(target);
  for (std::int32_t sub = 0; sub < n; ++sub)
    for (std::int32_t list = 0; list < lists; ++list)
      if (!m.MorphTarget_HasList(target, sub, list)) missing |= 1u << list;
  return missing;
}

void Load(Element* chain, std::int32_t lists, bool all) {
  MorphTargetServices* m = MorphTargets::Get();
  if (!m) return;
  std::vector<std::pair<ObjectNode*, std::uint32_t>> work;
  std::int32_t count = 0;
  for (ObjectNode* target : m->MorphTargets(chain)) {
    const std::uint32_t load = ListsToLoad(*m, target, lists, all);
    if (!load) continue;
    work.emplace_back(target, load);
    count += m->MorphTarget_SubRecordCount(target);
  }
  if (work.empty()) return;
  StatusLineScope status({kStatusList, kReadingModels});
  ProgressScope progress({kTitleList, kMorphTitle}, {kUnitList, kMorphUnit}, count, kProgressInterval);
  std::int32_t done = 0;
  for (auto [target, load] : work) {
    Atlas::Strm_FileStream s(m->MorphTarget_File(target), Atlas::kStrmRead);
    const std::int32_t n = m->MorphTarget_SubRecordCount(target);
    for (std::int32_t sub = 0; sub < n; ++sub) {
      progress.Set(++done);
      std::uint8_t cancelled = 0;
      User_PollCancelKey(cancelled);
      // Polled once per sub-record, before its lists are read; lists already set stay in their
      // targets.
      if (cancelled) throw User_KeyCancelX();
      for (std::int32_t list = 0; list < lists; ++list) {
        // The shift binds tighter than the bitwise and, so this tests the bit of the current list.
        if (!(load & 1u << list)) continue;
        const MorphListSource source = m->MorphTarget_ListSource(target, sub, list);
        m->MorphTarget_SetList(target, sub, list, ReadVertexListAt(s, source.id, source.position, source.size));
      }
    }
  }
}

}  // namespace

// Covers lists 0 and 1 only; a missing list 2 triggers no read.
void LoadMorphTargetVertexLists() { Load(nullptr, 2, false); }

void LoadMorphTargetListsOf(Element* chain) { Load(chain, 3, true); }
