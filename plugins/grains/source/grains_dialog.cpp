// 'INTF': the settings dialog of "Tidwell.rsc".
#include <cstring>

#include "plugins/abi/host_api.h"
#include "plugins/grains/source/grains_entry.h"
#include "plugins/grains/source/grains_state.h"
#include "plugins/kit/api/plugin_controls.h"

namespace {

constexpr std::int32_t kDialogId = 1000;
constexpr std::int32_t kWidthItem = 1003, kDepthItem = 1004, kShapeItem = 1005, kSpacingXItem = 1006,
                       kHeightItem = 1007, kSpacingZItem = 1008, kFileNameItem = 1009, kChooseItem = 1010,
                       kThresholdItem = 1013, kFirstItem = 1014, kLastItem = 1015;
// The dialog keeps names to 255 characters.
constexpr std::int32_t kMostNameLength = 255;

void SetEditText(TW_Control control, const char* text) {
  if (control) TW_SetEditTextString(control, text);
}

// Runs while the dialog is open and changes just the text of the name item; the record gets the
// name when ReadDialog runs. Cancelling the file question leaves the text as it was.
std::int32_t PickImageFile(TW_Control, TW_Context) {
  TW_FileRef file = TW_AskUserForExistingFile("Enter name of the Image file");
  if (!file) return 0;
  // Only the name: the file is looked for in the plug-in's folder.
  char name[1024] = {};
  // Goes in as the room in name; the last byte is set to 0 afterwards so that the text ends
  // whatever was written.
  std::int32_t length = sizeof name;
  TW_GetFileName(file, name, &length);
  name[sizeof name - 1] = 0;
  TW_DestroyFileRef(file);
  SetEditText(gGrains.fileNameControl, name);
  if (gGrains.fileNameControl) TW_InvalControl(gGrains.fileNameControl);
  return 0;
}

void FillDialog(TW_Dialog d, const ImageGrainsParams& p) {
  SetItemReal(d, kWidthItem, p.widthFactor, 4);
  SetItemReal(d, kDepthItem, p.depthFactor, 4);
  SetItemReal(d, kSpacingXItem, p.spacingX, 4);
  SetItemReal(d, kHeightItem, p.heightScale, 4);
  SetItemReal(d, kSpacingZItem, p.spacingZ, 4);
  SetPopupValue(d, kShapeItem, p.shape);
  char name[kMostNameLength + 1];
  // The stored name may lack a terminator, so the search for its end is bounded and a 0 is added
  // to the copy.
  const std::size_t length = strnlen(p.fileName, kMostNameLength);
  std::memcpy(name, p.fileName, length);
  name[length] = 0;
  SetEditText(TW_FindControlByID(d, kFileNameItem), name);
  SetItemInteger(d, kFirstItem, p.firstFrame);
  SetItemInteger(d, kLastItem, p.lastFrame);
  SetItemInteger(d, kThresholdItem, p.threshold);
}

template <class T>
void Take(T& field, T value, bool& changed) {
  // Written as a negated equality so that a NaN on either side counts as a change.
  if (!(field == value)) changed = true;
  field = value;
}

// The items back into the record; true when any field changed.
bool ReadDialog(TW_Dialog d, ImageGrainsParams& p) {
  bool changed = false;
  Take(p.widthFactor, GetItemReal(d, kWidthItem), changed);
  Take(p.depthFactor, GetItemReal(d, kDepthItem), changed);
  Take(p.spacingX, GetItemReal(d, kSpacingXItem), changed);
  Take(p.heightScale, GetItemReal(d, kHeightItem), changed);
  Take(p.spacingZ, GetItemReal(d, kSpacingZItem), changed);
  Take(p.shape, GetItemValue(d, kShapeItem), changed);
  Take(p.firstFrame, GetItemInteger(d, kFirstItem), changed);
  Take(p.lastFrame, GetItemInteger(d, kLastItem), changed);
  Take(p.threshold, GetItemInteger(d, kThresholdItem), changed);
  char name[kMostNameLength + 1] = {};
  if (TW_Control c = TW_FindControlByID(d, kFileNameItem)) {
    std::int32_t length = sizeof name;
    TW_GetEditTextString(c, name, &length);
    name[kMostNameLength] = 0;
  }
  // Compared before the field is cleared, and with a bound, since the old name need not be
  // terminated.
  if (std::strncmp(p.fileName, name, sizeof p.fileName) != 0) changed = true;
  // Clearing the whole field first leaves no bytes of a longer old name behind the new one.
  std::memset(p.fileName, 0, sizeof p.fileName);
  std::strcpy(p.fileName, name);
  return changed;
}

}  // namespace

// Edits the instance's record in place. Cancelling answers kPlugInCanceledErr with the settings as
// they were before the dialog, and the resource file is closed on both ways out of it.
std::int32_t ImageGrainsInterface(void* record) {
  auto& h = *static_cast<PlugInCallHeader*>(record);
  if (const std::int32_t e = ImageGrainsEnsureInstance(h, false, false)) return e;
  // ImageGrainsEnsureInstance may have resized the blocks, so the shared pointers are renewed
  // before gGrains.params is read.
  GrainsRefreshState(h);
  TW_ResourceFileRef resources = OpenPluginResourceFile("Tidwell");
  if (!resources) return kPlugInResourceErr;
  std::int32_t answer = 0;
  if (TW_Dialog d = TW_MakeDialog(resources, kDialogId)) {
    FillDialog(d, *gGrains.params);
    SetItemHitFunction(d, kChooseItem, PickImageFile);
    // Set before the dialog runs, because PickImageFile is not handed the dialog and finds the
    // name item through this pointer.
    gGrains.fileNameControl = TW_FindControlByID(d, kFileNameItem);
    TW_SetDialogTitle(d, "Tidwell 1.0.1");
    if (TW_ExecuteDialog(d)) {
      // The dialog may have run other calls of this instance.
      GrainsRefreshState(h);
      // The host is asked to reset only when a field differs; confirming an unedited dialog sends
      // nothing.
      if (ReadDialog(d, *gGrains.params)) {
        HostResetBlock reset{};
        GrainsCallHost(kHost_RSET, sizeof reset, &reset);
      }
    } else {
      answer = kPlugInCanceledErr;
    }
    // Cleared before the dialog goes, so the shared state does not keep a pointer to a destroyed
    // control.
    gGrains.fileNameControl = nullptr;
    TW_DestroyDialog(d);
  }
  TW_CloseResourceFile(resources);
  return answer;
}
