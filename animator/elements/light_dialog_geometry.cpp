// The light dialog's geometry page: the scale fields, the source of the
// light's body (none, an object file, the first group) and the names of
// that source.
#include <string>

#include "animator/dialogs/object_file_chooser_services.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/user_control.h"
#include "framework/draw_context.h"
#include "framework/view_containers.h"

namespace {

// Chooses and shows the source of the light's body and edits its scale. Control clicks and scale
// fields arrive in separate functions, but both open a step and call RecordGeometry before using a
// setter, so one undo code covers source and scale alike. ShowSource then brings the page into
// line with the new kind. The source names are painted by DrawSourceName, which reads the light at
// drawing time, so invalidating the two controls is enough to renew them once
// LightDialogInstallGeometry has set the callback.
constexpr std::int32_t kGeometryField = 57;

void RecordGeometry(LightElement* l) {
  // Without undo services nothing is recorded and the edit still goes ahead.
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObjectField(l, kGeometryField);
}

void ShowSource(DFWDialogLight* d, std::int32_t kind) {
  Dialog_SetControlVisible(d, 207, kind != 0);
  // The kind doubles as the branch number, so the branches must stay in the order none, file,
  // group.
  if (auto* group = FWFindControl<FWBranchingControl>(d, 183)) group->SelectBranch(kind);
  for (std::int32_t id : {184, 185}) Dialog_InvalidateControl(d, id);
}

bool ChooseFile(Atlas::FS_Locator* file) {
  ObjectFileChooserServices* chooser = ObjectFileChoosers::Get();
  // A missing chooser counts as a cancel, which callers treat as no change.
  return chooser && chooser->ObjectFileChooser(file);
}

void DrawSourceName(FWUserControl* control, FWDrawContext* context) {
  const LightElement* l = Light_Record(LightDialogElement());
  if (!l || !context) return;
  const std::int32_t kind = control->GetItemId() == 184 ? 1 : 2;
  // Both name controls share this callback, and the one whose kind is not in use draws nothing.
  if (l->geometryKind != kind) return;
  FWDynamicString name;
  if (kind == 1 && l->geometryFile.Count() > 0) name = l->geometryFile.Leaf();
  if (kind == 2 && l->geometryElement) name = Element_NameString(l->geometryElement);
  context->DrawStringInBox(control->GetFrame(), std::string_view(name.Data(), std::size_t(name.Length())));
}

}  // namespace

void LightDialogInstallGeometry(DFWDialogLight* d) {
  for (std::int32_t id : {184, 185})
    if (auto* name = FWFindControl<FWUserControl>(d, id)) name->SetDrawCallback(DrawSourceName);
}

bool LightDialogGeometryControl(DFWDialogLight* d, LightElement* l, std::int32_t item) {
  switch (item) {
    case 227: {
      const std::int32_t kind = FWGetRadioButtonSetValue(d, item);
      if (kind == LightGetGeometryKind(l)) return true;
      if (kind == 1) {
        Atlas::FS_Locator file;
        // The file is asked for before any step is opened, so a cancel only puts the radio button
        // back.
        if (!ChooseFile(&file)) {
          LightSetRadio(d, 227, LightGetGeometryKind(l));
          return true;
        }
        CameraUndoStep step;
        RecordGeometry(l);
        LightSetGeometryFile(l, file);
      } else if (kind == 2) {
        // The first group found is taken. With none in the scene the choice cannot stand, and the
        // button returns to the stored kind.
        Element* group = Element_FirstOfKind(kKindGroup);
        if (!group) {
          LightSetRadio(d, 227, LightGetGeometryKind(l));
          return true;
        }
        CameraUndoStep step;
        RecordGeometry(l);
        LightSetGeometryElement(l, group);
      } else {
        CameraUndoStep step;
        RecordGeometry(l);
        LightClearGeometry(l);
      }
      // Box 146 is read back from the light after the source has changed instead of being derived
      // from the button.
      LightSetCheck(d, 146, LightGetGeometryOn(l));
      ShowSource(d, kind);
      LightPostViews();
      return true;
    }
    case 225: {
      Atlas::FS_Locator file;
      if (!ChooseFile(&file)) return true;
      {
        CameraUndoStep step;
        RecordGeometry(l);
        LightSetGeometryFile(l, file);
      }
      // A chosen file makes the kind 1 whatever it was before, so the radio set and the page
      // switch to it as well.
      LightSetRadio(d, 227, 1);
      ShowSource(d, 1);
      LightPostViews();
      return true;
    }
    case 145: {
      const std::uint8_t byElement = FWGetCheckBoxValue(d, item);
      if (byElement == l->geometryScaleByElement) return true;
      {
        CameraUndoStep step;
        RecordGeometry(l);
        // The null stands for the scale numbers, which this check box does not edit; the field
        // function passes null for the flag in turn.
        LightSetGeometryScale(l, nullptr, &byElement);
      }
      LightPostViews();
      return true;
    }
    default: return false;
  }
}

void LightDialogGeometryField(DFWDialogLight* d, LightElement* l, std::int32_t item) {
  if (item < 142 || item > 144) return;
  double scale[3];
  LightGetGeometryScale(l, scale, nullptr);
  // Item 143 edits scale[1]. All three factors were loaded beforehand because the setter takes the
  // whole array.
  if (!Dialog_GetFloatField(d, item, 4, scale[item - 142], nullptr)) return;
  {
    CameraUndoStep step;
    RecordGeometry(l);
    LightSetGeometryScale(l, scale, nullptr);
  }
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
}

void LightDialogFillGeometry(DFWDialogLight* d, LightElement* l) {
  double scale[3];
  std::uint8_t byElement = 0;
  LightGetGeometryScale(l, scale, &byElement);
  for (int i = 0; i < 3; ++i) LightShowNumber(d, 142 + i, scale[i]);
  LightSetCheck(d, 145, byElement);
}
