/*
 * Runs the vehicle's settings window on a working copy of the record, so that cancelling leaves
 * the live one alone. Opening it detects the layout and compares it with the live record; the
 * Update item then moves the pivots to fit what was found. Item numbers tie the controls to fields
 * through GetItemBinding, and ItemHit reads the controls back before it acts on one. Open dialogs
 * form a chain, through which the one editing a given record can be found and told that the record
 * has ended.
 */
#include "plugins/vehicle/source/vehicle_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugins/kit/plugin_shell.h"

namespace {

// The dialog opened last; previous_ leads from it to the older ones.
CVehicleDialog* gCurrent = nullptr;

// Indexed by layoutStatus, so the order must follow the status values. The two texts with %s go
// through WithName.
constexpr const char* kLayoutMessages[] = {
    "",
    "You need to open plug-in's interface at frame 0 to update layout",
    "No plug-in's child objects to be detected as vehicle's chassis and wheels",
    "Not enough visible plug-in's child objects with real geometry to detect vehicle's chassis and wheels",
    "The child %s has no real geometry (counting its children) to be detected as chassis or wheel",
    "Too many child objects (wheels)",
    "Invalid child type (%s). Only groups, plug-ins or box/cross effectors can be chassis or wheels",
};

// The message with the name in place of its %s.
std::string WithName(const char* message, const std::uint8_t* counted) {
  std::string text = message;
  const std::string name(reinterpret_cast<const char*>(counted + 1), counted[0]);
  const auto at = text.find("%s");
  // Replaced as plain text and not through a format call, so a percent sign in an object's name
  // does no harm. A message without %s comes back as it is.
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

void SetAlertTitle(const char* title) { PlugInShell_AlertTitle() = PStrFrom(title); }

}  // namespace

// Returns 1 when the box is confirmed and 2 otherwise; a question compares the result with 1.
std::int32_t PlugInShell_Alert(std::int16_t layout, const char* message, const char* second) {
  CTWU_ModalBox box(layout, PStrFrom(message), PStrFrom(second));
  // The kit keeps a marker whose text is empty; these boxes show nothing there.
  for (const char* marker : {"^0", "^1"})
    if (const std::int16_t id = box.FindControlWithText(marker); id != -1) ControlSetText(box.FindControl(id), PStr255{});
  return box.Run() ? 1 : 2;
}

CVehicleDialog* CVehicleDialog::Editing(const CVehicleTag& tag) {
  for (CVehicleDialog* open = gCurrent; open; open = open->previous_)
    if (open->Edits(tag)) return open;
  return nullptr;
}

CVehicleDialog::CVehicleDialog(CVehicleTag& live)
    : CTWU_Window(kVehicleDialogLayout, "Vehicle 1.0"), working(live), live_(live) {
  const TW_ResourceFileRef file = PlugInShell_ResourceFile();
  if (file) {
    visiblePicture_ = TW_MakeDiskImage(file, Atlas::MakeFourCC("PICT"), 12000);
    hiddenPicture_ = TW_MakeDiskImage(file, Atlas::MakeFourCC("PICT"), 12001);
  }
  // The destructor restores the former head, so dialogs must close in the reverse order of their
  // opening.
  previous_ = gCurrent;
  gCurrent = this;
  TW_SetListFlags(FindControl(27), 5);
  TW_SetControlDrawImmediate(FindControl(11), 1);
  SetSteeringRange();
  ShowDriveItems();
  // Detection runs on the copy; the live record keeps the stored layout that the comparison below
  // needs. The comparison is made just for a detected layout, as a failed one has nothing to
  // compare.
  working.UpdateLayout();
  if (working.layoutStatus == kLayoutDetected) {
    working.layoutMismatch = !working.MatchesLayout(live, 1e-4f);
    if (working.layoutMismatch) {
      SetAlertTitle("Vehicle");
      PlugInShell_Alert(kVehicleNoticeLayout,
                        "The vehicle layout does not match with actual child objects. Use 'Update' button to rebuild it",
                        "");
      SetAlertTitle("");
      working.currentPanel = 2;
    }
  }
  ControlSetValue(FindControl(5), std::int16_t(working.currentPanel));
  working.displayMode = 1;
  RefreshLayoutItems();
  ShowPositionKeyWarning();
}

CVehicleDialog::~CVehicleDialog() {
  working.ClearSceneReferences();
  gCurrent = previous_;
  if (visiblePicture_) TW_DestroyDiskImage(visiblePicture_);
  if (hiddenPicture_) TW_DestroyDiskImage(hiddenPicture_);
}

// Called while Run may still be active, so it just sets the mark and asks the window to stop.
// Interface sees the mark afterwards and deletes the record.
void CVehicleDialog::FinishLive() {
  liveFinished_ = true;
  if (Dialog()) TW_StopDialog(Dialog(), 0);
}

// Binds controls straight to fields of the working copy, not of the live record. False means the
// item has no field of its own, as with the slider 11 or the list 27, which ItemHit handles
// instead.
bool CVehicleDialog::GetItemBinding(std::int16_t id, ItemBinding& b) {
  CVehicleTag& w = working;
  switch (id) {
    case 7: b.BindFloat(&w.force, kNoLimit, kNoLimit); return true;
    case 8: b.BindFloat(&w.brake, kNoLimit, kNoLimit); return true;
    case 10: b.BindFloat(&w.steering, kNoLimit, kNoLimit); return true;
    case 13: b.BindFloat(&w.speedMax, kNoLimit, kNoLimit); return true;
    case 15: b.BindFloat(&w.frictionSlip, kNoLimit, kNoLimit); return true;
    case 16: b.BindLong(&w.forwardDirection, kNoLimit, kNoLimit); return true;
    case 17: b.BindLong(&w.driveMode, kNoLimit, kNoLimit); return true;
    case 18: b.BindLong(&w.drivenWheels, 1, kNoLimit); return true;
    case 19: b.BindLong(&w.chassisShape, kNoLimit, kNoLimit); return true;
    case 21: b.BindFloat(&w.suspensionStiffness, kNoLimit, kNoLimit); return true;
    case 22: b.BindFloat(&w.suspensionDamping, kNoLimit, kNoLimit); return true;
    case 23: b.BindFloat(&w.suspensionCompression, kNoLimit, kNoLimit); return true;
    case 31: b.BindLong(&w.displayMode, kNoLimit, kNoLimit); return true;
    case 32: b.BindLong(&w.proxiesOnly, kNoLimit, kNoLimit); return true;
    case 33: b.Init(w.proxyColour, kBindColour, kNoLimit, kNoLimit); return true;
    case 35: b.BindLong(&w.adjustChassisCentre, kNoLimit, kNoLimit); return true;
    default: return false;
  }
}

void CVehicleDialog::ItemHit(std::int16_t id) {
  // Brings the fields up to date first, since the cases below decide by values such as driveMode,
  // steering and displayMode.
  ReadAllItems();
  switch (id) {
    case 5: working.currentPanel = ControlGetValue(FindControl(5)); break;
    case 10: SetSteeringRange(); break;
    case 11: {
      const TW_Control slider = FindControl(11);
      // The middle of the slider is straight ahead: with a maximum of 90, position 60 gives 15 and
      // position 30 gives -15.
      working.steering = float(TW_GetControlValue(slider) - TW_GetControlMax(slider) * 0.5);
      PStr255 text;
      PStrPrintf(text, "%.2f", double(working.steering));
      // Item 10 is bound to the same field. Were its old text left there, the next ReadAllItems
      // would undo the slider's move.
      ControlSetText(FindControl(10), text);
      break;
    }
    case 17: ShowDriveItems(); break;
    case 19:
      if (ControlGetValue(FindControl(19)) > 1)
        PlugInShell_Alert(kVehicleNoticeLayout,
                          "With this choice you're responsible for a simplified (rational) chassis' geometry", "");
      break;
    case 24:
      if (PlugInShell_Alert(kVehicleQuestionLayout, "Set default values ?", "") == 1) {
        working.ResetParameters();
        // The reset changes the fields alone; without this the controls would bring the old values
        // back at the next hit.
        WriteAllItems();
        ShowDriveItems();
      }
      break;
    case 27:
      // Mode 4 is the one where a new choice in the list rebuilds the preview.
      if (PreviewActive() && working.displayMode == 4) ResetGeneratedGeometry();
      break;
    case 31:
      Enable(32, PreviewActive());
      Enable(33, PreviewActive());
      // Asks for a current layout and not for an active preview, so that a change of mode which
      // ends the preview also resets the geometry.
      if (LayoutCurrent()) ResetGeneratedGeometry();
      break;
    case 32:
    case 33:
      if (PreviewActive()) ResetGeneratedGeometry();
      break;
    case 35:
      if (working.adjustChassisCentre == 0) {
        std::uint8_t name[256];
        working.body.ObjectName(name);
        PlugInShell_Alert(kVehicleNoticeLayout,
                          WithName("With this choice you're responsible for a rational center of chassis object (%s)",
                                   name)
                              .c_str(),
                          "");
      }
      break;
    case 36: Update(); break;
    default: CTWU_Window::ItemHit(id); break;
  }
}

// Acts on the status found when the dialog opened; the scene is not searched again. A detected
// layout is applied to the objects, and a failed one is explained in a message, with the child's
// name where one is to blame.
void CVehicleDialog::Update() {
  SetAlertTitle("Vehicle");
  const std::int32_t status = working.layoutStatus;
  if (status == kLayoutDetected) {
    // The order matters: MovePlugInPivot goes to body.centre, which CentreChassisPivot may just
    // have changed.
    working.FitWheelPivots();
    if (working.adjustChassisCentre) working.CentreChassisPivot();
    working.MovePlugInPivot();
    working.layoutMismatch = false;
    RefreshLayoutItems();
  } else if (status == kLayoutChildWithoutGeometry) {
    if (const VehicleWheel* wheel = working.FirstUnfittedWheel()) {
      std::uint8_t name[256];
      wheel->ObjectName(name);
      PlugInShell_Alert(kVehicleMessageLayout, WithName(kLayoutMessages[status], name).c_str(), "");
    }
  } else if (status == kLayoutInvalidChildKind) {
    PlugInShell_Alert(kVehicleMessageLayout, WithName(kLayoutMessages[status], OffendingChildName()).c_str(), "");
  } else if (status > 0 && status <= kLayoutTooManyChildren) {
    PlugInShell_Alert(kVehicleMessageLayout, kLayoutMessages[status], "");
  }
  SetAlertTitle("");
  // One update per opening.
  for (std::int16_t item : {36, 35})
    if (TW_GetControlEnable(FindControl(item))) TW_SetControlEnable(FindControl(item), 0);
}

// Touches the control just when its state differs, and accepts an item that does not exist.
void CVehicleDialog::Enable(std::int16_t id, bool on) {
  const TW_Control control = FindControl(id);
  if (control && (TW_GetControlEnable(control) != 0) != on) TW_SetControlEnable(control, on ? 1 : 0);
}

void CVehicleDialog::RefreshLayoutItems() {
  const TW_Control list = FindControl(27);
  // Removed from the end, so the places of the remaining rows do not shift.
  for (std::int32_t n = TW_CountListItems(list); n > 0; --n) TW_RemoveListItem(list, n - 1);
  if (LayoutCurrent()) {
    std::uint8_t name[256];
    working.body.ObjectName(name);
    // ObjectName gives at most 254 characters, so the zero lands at index 255 at the latest,
    // inside the buffer.
    name[name[0] + 1] = 0;
    ControlSetTitleIfChanged(FindControl(29), reinterpret_cast<const char*>(name + 1));
  } else {
    ControlSetTitleIfChanged(FindControl(29), "N/A");
  }
  Enable(27, LayoutCurrent());
  Enable(31, LayoutCurrent());
  Enable(32, PreviewActive());
  Enable(33, PreviewActive());
  if (!LayoutCurrent()) return;
  for (std::size_t k = 0; k < working.wheels.size(); ++k) {
    const VehicleWheel& wheel = working.wheels[k];
    std::uint8_t name[256];
    wheel.ObjectName(name);
    name[name[0] + 1] = 0;
    // Row k stands for wheel k, hidden ones included; the picture tells the two apart.
    TW_InsertListItemEx(list, std::int32_t(k), reinterpret_cast<const char*>(name + 1), std::int32_t(k), 0, 0,
                        reinterpret_cast<TW_ExtraData>(wheel.IsVisible() ? visiblePicture_ : hiddenPicture_));
  }
  TW_ScrollList2Item(list, 0);
}

void CVehicleDialog::SetSteeringRange() {
  // The slider's values are 16-bit: a stored or typed angle past them (or
  // not a number at all) would not convert.
  constexpr double kHalfRange = 16383;
  // Fractions are cut off for the slider alone; the field keeps its exact angle.
  const double steering = std::isfinite(working.steering) ? std::trunc(working.steering) : 0.0;
  const std::int32_t t = std::int32_t(std::clamp(steering, -kHalfRange, kHalfRange));
  // The range is at least 45 to each side and widens for larger angles. 20.7 gives t = 20, a
  // maximum of 90 and position 65; 60 gives a maximum of 120 and position 120. At the limit the
  // maximum is 32766, which still fits 16 bits.
  const std::int32_t r = std::max(std::abs(t), 45);
  const TW_Control slider = FindControl(11);
  TW_SetControlMax(slider, 2 * r);
  ControlSetValue(slider, std::int16_t(t + r));
}

void CVehicleDialog::ShowPositionKeyWarning() {
  HostChannelInfoBlock block{};
  block.object = PlugInShell_GetObjectId();
  block.channel = 1010;
  // A single key does not bring up the warning, nor does a question the host refuses, whose error
  // is cleared below.
  const bool keyed = CallHost(kHost_GCHI, sizeof block, &block) && block.keyCount >= 2;
  const TW_Control warning = FindControl(12);
  if (keyed) {
    TW_SetControlVisible(warning, 1);
    ControlSetTitleIfChanged(
        warning, "Warning: the plug-in's position animation channel has keyframes. The steering will be handled auto");
  } else {
    TW_SetControlVisible(warning, 0);
  }
  PlugInShell_ClearErrors();
}

// Item 18 edits drivenWheels and is shown for drive mode 4 alone.
void CVehicleDialog::ShowDriveItems() { TW_SetControlVisible(FindControl(18), working.driveMode == 4 ? 1 : 0); }
