/*
 * Adds maps dropped on a slot list of the material dialog to the shown element, giving them the
 * slot's role and map type in one undo step, and then refreshes that slot and the statistics.
 */
#include "animator/materials/surfaces/material_dialog/material_dialog.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_drops.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"
#include "framework/controls/check_box.h"

namespace {
constexpr std::uint32_t kRedrawMask = 0x7fffff00;
}

MaterialSlotDrop::MaterialSlotDrop(DFWDialogMaterial* owner, Element* const* element)
    : CTextureDrop(owner, element), owner_(owner) {}

void MaterialSlotDrop::AddMaps(Atlas::ObjectNode* maps, Channel* channels, std::int32_t list) {
  Element* e = ShownElement();
  const MaterialMapSlot* slot = MaterialSlotByList(list);
  // A list that belongs to no slot takes nothing.
  if (!e || !maps || !slot) return;
  {
    // The reflection switch is set inside the same step as the maps, so one undo takes back both.
    SceneUndoStep step;
    ApplyMapListToElement(e, maps, channels, slot->mapType, slot->role, 0);
    // Reflection maps render only with the switch on.
    if (slot->mapType == 11 || slot->mapType == 12) {
      owner_->SetRenderFlag(1, true, nullptr);
      FWSetCheckBoxValue(owner_, 33, true, nullptr);
    }
  }
  if (slot->mapType == 5 || slot->mapType == 9) Element_PostChange(1, nullptr, kRedrawMask);
  owner_->FillSlotList(list);
  owner_->DimSlotButtons(*slot);
  owner_->UpdateStatistics(nullptr);
}
