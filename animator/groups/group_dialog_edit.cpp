// The group dialog as the Edit menu's element dialog: Copy puts the shown
// group's surface and texture maps on the clipboard as a material, Paste
// gives it the clipboard's material; a focused text field that can copy
// keeps Copy, and its Cut, Clear and text Paste.
#include "animator/channels/curves/project_time.h"
#include "animator/files/material_clipboard.h"
#include "animator/files/surface_record.h"
#include "animator/groups/group_dialog.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/element_access.h"
#include "animator/shell/element_dialog_edit.h"
#include "framework/controls/edit_text.h"

namespace {

constexpr std::int16_t kEditLabels = 25202, kLabelCopyMaterial = 16;

class GroupDialogEdit final : public ElementDialogEdit {
 public:
  FWWindow* DialogEdit_Window() override { return GroupDialog(); }
  std::int32_t DialogEdit_Kind() override { return kGroupDialogId; }

  CopyChoice DialogEdit_CopyChoice(FWDynamicString& label) override {
    if (FWFocusedEditTextCanCopy(GroupDialog())) return CopyChoice::kNoChoice;
    if (!GroupDialogElement()) return CopyChoice::kNothingToCopy;
    label.SetFromStringList(kEditLabels, kLabelCopyMaterial);
    return CopyChoice::kCopies;
  }

  void DialogEdit_Copy() override {
    Element* group = GroupDialogElement();
    if (!group) return;
    MaterialRecord record;
    MaterialInit(&record);
    Surface_ReadRecord(&record, group, gProjectTime.currentTime);
    MaterialCopyToClipboard(record, Element_GetChannels(group), Element_GetTextureMaps(group));
  }

  void DialogEdit_Paste(const ClipboardSnapshot& data) override {
    if (ElementDialogEdit_PasteMaterial(data, GroupDialogElement())) GroupDialogRebuild();
  }
};

}  // namespace

ElementDialogEdit& GroupDialogEditTarget() {
  static GroupDialogEdit edit;
  return edit;
}
