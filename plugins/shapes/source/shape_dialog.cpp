// 'INTF': the settings dialog.  The user edits a copy of the controls; the
// record takes them only once every rule holds, and a cancel puts back the
// record from before the dialog (an apply-now may have changed it).
#include "plugins/shapes/source/shape_dialog.h"

#include <cstring>

#include "base/pstring_ring.h"
#include "plugins/kit/api/plugin_controls.h"
#include "plugins/shapes/source/shape_entry.h"
#include "plugins/shapes/source/shape_prefs.h"
#include "plugins/shapes/source/shape_state.h"

namespace {

// Runs the modal settings dialog against the live record of the current instance. ShapeInterface
// saves a copy of the record, fills the controls from it, then loops: run the dialog, start again
// from the saved copy, read the controls, validate, and leave once the rules hold. While the
// dialog runs, the hit functions and the key filter keep panel, picture and face counts in step
// with the controls. They share gResources, which is set right after the dialog opens and cleared
// when OpenDialog is destroyed, so drawing and estimating belong between those two points.
constexpr std::int32_t kDialogId = 15000;
constexpr std::int32_t kKindItem = 3, kTabsItem = 37, kPreviewItem = 193, kSavePrefsItem = 195,
                       kApplyItem = 200, kPolyhedronItem = 152;

// The resource file of the dialog running; the hit functions draw from it.
TW_ResourceFileRef gResources = nullptr;

// The result goes into the shared state, where a caller of the plug-in can look it up; nothing
// here acts on it. The record has to hold its new values before this call.
void RequestRegeneration() {
  HostResetBlock reset{};
  gShape.LastCallbackResult = ShapeCallHost(kHost_RSET, sizeof reset, &reset);
}

std::int32_t PreviewPicture(TW_Dialog d) {
  // Indexed by kind: 7 gives picture 139 and 8 gives 138, so the order is not simply ascending.
  // The 0 at index 11 is a placeholder, since that kind returns from the line for the solids
  // first.
  static constexpr std::int16_t kByKind[] = {129, 130, 131, 132, 133, 134, 135, 139, 138, 136, 137, 0, 140, 141, 142};
  const std::int32_t kind = GetItemValue(d, kKindItem);
  if (kind == 11) return 1001 + GetItemValue(d, kPolyhedronItem);
  return kind >= 0 && kind < 15 ? kByKind[kind] : 128;
}

std::int32_t DrawPreview(TW_Control control, TW_Context context) {
  TW_DiskImageRef image = TW_MakeDiskImage(gResources, Atlas::MakeFourCC("PICT"), PreviewPicture(TW_GetControlDialog(control)));
  if (!image) return 0;
  if (TW_ImageBuffer buffer = TW_GetDiskImageBuffer(image)) {
    TW_Rect from{}, to{};
    TW_GetBufferBounds(buffer, &from);
    // The picture's own bounds are mapped onto the control's, so any picture size fills the
    // preview item.
    TW_GetControlBounds(control, &to);
    TW_DrawImage(context, buffer, &from, &to);
  }
  // Reached with or without a buffer, so the image is released either way.
  TW_DestroyDiskImage(image);
  return 0;
}

void RedrawPreview(TW_Dialog d) {
  if (TW_Control c = TW_FindControlByID(d, kPreviewItem)) TW_InvalControl(c);
}

void ShowEstimates(TW_Dialog d) {
  SetItemTitleNumber(d, 32, ShapeEstimateFaces(d, gResources, false));
  SetItemTitleNumber(d, 33, ShapeEstimateFaces(d, gResources, true));
}

void ShowPanel(TW_Dialog d) {
  // The kind's value is used directly as the panel number, so the tab panels must stand in the
  // same order as the kinds.
  if (TW_Control tabs = TW_FindControlByID(d, kTabsItem)) TW_SetCurrentTabPanel(tabs, GetItemValue(d, kKindItem));
}

// After the kind or the solid changed.
void ShowKind(TW_Dialog d) {
  ShowPanel(d);
  RedrawPreview(d);
  ShowEstimates(d);
}

std::int32_t KindHit(TW_Control c, TW_Context) {
  ShowKind(TW_GetControlDialog(c));
  return 0;
}
std::int32_t PolyhedronHit(TW_Control c, TW_Context) {
  const TW_Dialog d = TW_GetControlDialog(c);
  RedrawPreview(d);
  ShowEstimates(d);
  return 0;
}
std::int32_t EstimateHit(TW_Control c, TW_Context) {
  ShowEstimates(TW_GetControlDialog(c));
  return 0;
}
std::int32_t ApplyHit(TW_Control c, TW_Context) {
  // This reads into the instance's own record; the copy ShapeInterface took beforehand is what a
  // later cancel restores.
  ShapeReadDialog(TW_GetControlDialog(c), gShape.params);
  RequestRegeneration();
  return 0;
}
// One popup of an axis pair names the axis; the other then shows none.
std::int32_t AxisHit(TW_Control c, TW_Context) {
  // The same pairs as the As::Axis rows of the control table. ShapeReadDialog looks at the second
  // popup only when the first is negative, so the unused one has to be cleared here.
  static constexpr std::int32_t kPairs[][2] = {{71, 72}, {84, 85}, {160, 166}};
  const std::int32_t id = TW_GetControlID(c);
  for (const auto& pair : kPairs) {
    if (id == pair[0]) SetPopupValue(TW_GetControlDialog(c), pair[1], -1);
    if (id == pair[1]) SetPopupValue(TW_GetControlDialog(c), pair[0], -1);
  }
  return 0;
}

// "]" and "[" step through the kinds, and through the solids on the
// uniform polyhedron's panel.
std::int32_t KeyFilter(TW_Dialog d, std::int32_t character, std::int32_t) {
  if (character != ']' && character != '[') return 0;
  const std::int32_t kind = GetItemValue(d, kKindItem), number = GetItemValue(d, kPolyhedronItem);
  if (character == ']') {
    // From kind 10 the step goes to 11, where "]" then walks the solids and stops at 75. Kinds 12
    // to 14 also go to 11, so this key does not reach them.
    if (kind != 11)
      SetPopupValue(d, kKindItem, kind < 10 ? kind + 1 : 11);
    else
      SetPopupValue(d, kPolyhedronItem, number < 74 ? number + 1 : 75);
  } else if (kind != 11) {
    SetPopupValue(d, kKindItem, kind < 2 ? 0 : kind - 1);
  } else if (number != 0) {
    // Solid 1 goes to 0, and the next "[" leaves the solids for kind 10.
    SetPopupValue(d, kPolyhedronItem, number < 2 ? 0 : number - 1);
  } else {
    SetPopupValue(d, kKindItem, 10);
  }
  ShowKind(d);
  return 0;
}

void InstallHits(TW_Dialog d) {
  // The switches and divisions that Estimate reads, display and render alike, so that a change
  // refreshes both counts. A control newly used by Estimate needs an entry here; the kind and the
  // solid have handlers of their own.
  static constexpr std::int16_t kEstimateItems[] = {
      197, 41,  42,  48,  49,  53,  54,  55,  56,  58,  67,  68,  69,  70,  77,  80,  81,  82,  83,
      90,  91,  96,  97,  98,  99,  108, 109, 110, 111, 121, 122, 123, 124, 126, 134, 135, 138, 144,
      147, 148, 150, 156, 157, 158, 159, 165, 173, 174, 176, 177, 184, 185, 186, 187, 188, 189};
  SetItemHitFunction(d, kKindItem, KindHit);
  SetItemHitFunction(d, kPolyhedronItem, PolyhedronHit);
  SetItemHitFunction(d, kApplyItem, ApplyHit);
  for (std::int32_t item : {71, 72, 84, 85, 160, 166}) SetItemHitFunction(d, item, AxisHit);
  for (std::int32_t item : kEstimateItems) SetItemHitFunction(d, item, EstimateHit);
  if (TW_Control preview = TW_FindControlByID(d, kPreviewItem)) TW_SetUserControlDraw(preview, DrawPreview);
  TW_SetDialogKeyFilterFunction(d, KeyFilter);
}

// The dialog and its resource file, released on every path.
struct OpenDialog {
  // Members are initialised in declaration order, so the file must stay declared before the dialog
  // made from it.
  TW_ResourceFileRef file = OpenPluginResourceFile("Gandry");
  TW_Dialog dialog = file ? TW_MakeDialog(file, kDialogId) : nullptr;
  ~OpenDialog() {
    // The dialog goes first, while the file it was made from is still open.
    if (dialog) TW_DestroyDialog(dialog);
    if (file) TW_CloseResourceFile(file);
    gResources = nullptr;
  }
};

}  // namespace

std::int32_t ShapeInterface(void* record) {
  auto& header = *static_cast<PlugInCallHeader*>(record);
  if (const std::int32_t e = ShapeEnsureInstance(header, false, false)) return e;
  ShapeRefreshState(header);
  OpenDialog open;
  if (!open.dialog) return 0;
  gResources = open.file;
  const TW_Dialog d = open.dialog;
  ShapeParams& live = *gShape.params;
  const ShapeParams before = live;
  ShapeWriteDialog(d, before);
  InstallHits(d);
  // Apply works only on an instance that has already generated its shape.
  if (TW_Control apply = TW_FindControlByID(d, kApplyItem)) TW_SetControlEnable(apply, gShape.work->generated != 0);
  ShowPanel(d);
  ShowEstimates(d);
  TW_SetDialogTitle(d, "Gandry v6.0.1");
  while (true) {
    if (!TW_ExecuteDialog(d)) {
      live = before;
      RequestRegeneration();
      return kPlugInCanceledErr;
    }
    // Each pass starts from the saved record, so values from an apply-now or a refused attempt do
    // not linger in fields the read leaves alone.
    live = before;
    ShapeReadDialog(d, &live);
    if (ShapeValidate(live, open.file)) break;
  }
  // Restored once more so that the second read compares the controls with the record from before
  // the dialog. Without this it would compare them with the values just read and report no change.
  live = before;
  const bool changed = ShapeReadDialog(d, &live);
  // A failed save raises an alert but does not undo the accepted settings.
  if (GetItemValue(d, kSavePrefsItem) && WriteShapePrefs(live) != 0)
    ShowAlert(open.file, CToPStringTemp("The preferences could not be saved."));
  // An unchanged plane that is already generated is the one case that skips the regeneration.
  if (changed || live.kind != kShapePlane || !gShape.work->generated) RequestRegeneration();
  return 0;
}
