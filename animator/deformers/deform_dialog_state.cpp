#include "animator/deformers/deform_dialog_state.h"

#include <algorithm>

#include "animator/deformers/region_editing.h"
#include "base/fw_string.h"

namespace {

constexpr int kRegionStrings = 8100;
constexpr int kNewRegionName = 10;

DeformRegion* LastRegion(DeformerContext* context) {
  DeformRegion* last = context->firstRegion;
  while (last && last->next) last = last->next;
  return last;
}

// Each mark onto its item's off bit, in list order; re-evaluates once when
// a bit changed.
template <class Item, class Flags>
bool SyncChecks(DeformerContext* context, Item* first, const std::vector<bool>& checks, std::uint32_t off,
                Flags flagsOf) {
  bool changed = false;
  std::size_t i = 0;
  for (Item* item = first; item && i < checks.size(); item = item->next, ++i) {
    std::uint32_t& flags = flagsOf(item);
    const std::uint32_t want = checks[i] ? flags & ~off : flags | off;
    changed |= want != flags;
    flags = want;
  }
  if (changed) DeformersChanged(context);
  return changed;
}

}  // namespace

DeformDialogBox DeformDialogCentredBox(const double box[6]) {
  DeformDialogBox out;
  for (int i = 0; i < 3; ++i) {
    out.centre[i] = (box[i] + box[i + 3]) * 0.5;
    const double extent = std::max(box[i + 3] - box[i], 0.01);
    const double half = extent * 0.5 + extent * 0.0001;
    out.minimum[i] = -half;
    out.maximum[i] = half;
  }
  return out;
}

std::string DeformDialogProposedRegionName(std::int32_t regionCount) {
  FWStr<256> text, number(std::to_string(regionCount + 1).c_str());
  text.SetFromStringList(kRegionStrings, kNewRegionName);
  text.SubstituteParam(number, 0);
  return std::string(text.Data(), text.Length());
}

DeformDialogSelection DeformDialogFirstSelection(const DeformerContext* context) {
  DeformDialogSelection s;
  s.region = context ? context->firstRegion : nullptr;
  s.instance = s.region ? s.region->firstDeformer : nullptr;
  return s;
}

DeformRegion* DeformDialogNewRegion(DeformerContext* context, DeformDialogSelection* selection,
                                    const std::string& name, const DeformDialogBox& box) {
  if (!context) return nullptr;
  DeformPoint position{}, rotation{};
  if (selection->region) {
    position = selection->region->record.settings.position;
    rotation = selection->region->record.settings.rotation;
  }
  DeformRegion* made = DeformRegionCreate(context, LastRegion(context), name.substr(0, kRegionNameMax), position,
                                          rotation, box.minimum, box.maximum, true);
  if (!made) return nullptr;
  selection->region = made;
  selection->instance = made->firstDeformer;
  return made;
}

bool DeformDialogSyncRegionChecks(DeformerContext* context, const std::vector<bool>& checks) {
  return context && SyncChecks(context, context->firstRegion, checks, kRegionOff,
                               [](DeformRegion* r) -> std::uint32_t& { return r->record.settings.flags; });
}

bool DeformDialogSyncInstanceChecks(DeformerContext* context, DeformRegion* region, const std::vector<bool>& checks) {
  return context && region &&
         SyncChecks(context, region->firstDeformer, checks, kDeformerOff,
                    [](DeformerNode* n) -> std::uint32_t& { return n->record.settings.flags; });
}

bool DeformDialogSelectRegion(DeformDialogSelection* selection, DeformRegion* region) {
  if (selection->region == region) return false;
  selection->region = region;
  selection->instance = region ? region->firstDeformer : nullptr;
  return true;
}

bool DeformDialogSelectInstance(DeformDialogSelection* selection, DeformerNode* instance) {
  if (selection->instance == instance) return false;
  selection->instance = instance;
  return selection->region && !(selection->region->record.settings.flags & kRegionOff);
}

std::int32_t DeformDialogValueFields(std::int32_t code, std::int32_t fields[3]) {
  auto put = [fields](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t n) {
    fields[0] = a;
    fields[1] = b;
    fields[2] = c;
    return n;
  };
  switch (code) {
    case 1000: return put(14, 0, 0, 1);
    case 1001: return put(24, 25, 26, 3);
    case 1002: return put(28, 0, 0, 1);
    case 1003: return put(29, 0, 0, 1);
    case 1004: return put(30, 0, 0, 1);
    case 1005: return put(32, 33, 34, 3);
    case 1006: return put(39, 40, 41, 3);
    default: return 0;
  }
}
