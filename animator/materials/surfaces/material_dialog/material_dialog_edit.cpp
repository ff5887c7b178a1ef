// The material dialog as the Edit menu's element dialog: its selected slot
// is the current item.  With the material box selected Copy puts the
// surface and maps on the clipboard as a material; with a map slot, the
// slot's selected maps.  Paste takes a material or texture maps into the
// shown element and shows them.
#include "animator/materials/maps/map_record_names.h"
#include "animator/materials/surfaces/material_dialog/material_dialog.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_drops.h"
#include "animator/shell/element_dialog_edit.h"

namespace {

constexpr std::int16_t kEditLabels = 25202, kLabelCopyMaterial = 16;
constexpr Atlas::FourCC kMaterialType = Atlas::MakeFourCC("TWMA");

const MaterialMapSlot* SelectedMapSlot() {
  DFWDialogMaterial* d = MaterialDialog();
  return d ? MaterialSlotByUserItem(d->SelectedSlot()) : nullptr;
}

class MaterialDialogEdit final : public ElementDialogEdit {
 public:
  FWWindow* DialogEdit_Window() override { return MaterialDialog(); }
  std::int32_t DialogEdit_Kind() override { return kDialogEditMaterialSheet; }
  std::int16_t DialogEdit_CurrentItem() override { return std::int16_t(MaterialDialogSelectedSlotIndex()); }

  CopyChoice DialogEdit_CopyChoice(FWDynamicString& label) override {
    bool hasMaps = false;
    const std::int32_t index = MaterialDialogSlotHasMaps(&hasMaps);
    if (!index) return CopyChoice::kNoChoice;
    if (!MaterialDialogElement() || !hasMaps) return CopyChoice::kNothingToCopy;
    if (const MaterialMapSlot* s = SelectedMapSlot())
      label = ElementDialogEdit_MapsLabel(MapTypeNameEntry(s->mapType, s->role, s->role == 2 ? 3 : 1));
    else
      label.SetFromStringList(kEditLabels, kLabelCopyMaterial);
    return CopyChoice::kCopies;
  }

  void DialogEdit_Copy() override {
    if (SelectedMapSlot()) CopySlotMapsFromDialog();
    else CopyMaterialFromDialog();
  }

  void DialogEdit_Paste(const ClipboardSnapshot& data) override {
    // Maps go into the selected slot, which refills itself.
    if (data.type != kMaterialType) {
      ElementDialogEdit_PasteMapsWith(data, PasteMapsIntoMaterialDialogSlot);
      return;
    }
    // The working record and the slot lists follow the element.
    if (ElementDialogEdit_PasteMaterial(data, MaterialDialogElement())) UpdateMaterialDialog();
  }
};

}  // namespace

ElementDialogEdit& MaterialDialogEditTarget() {
  static MaterialDialogEdit edit;
  return edit;
}
