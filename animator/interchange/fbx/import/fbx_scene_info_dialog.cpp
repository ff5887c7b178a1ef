/*
 * Shows what the reader found in the file and collects the user's choices before anything is
 * converted. Build fills the controls from the import state, and GetOKResult writes them back, so
 * a cancelled dialog leaves options and current take as they were. The state must already hold the
 * counts, take names and default options, and its importer must still be alive for the file
 * version to show.
 */
#include "animator/interchange/fbx/import/fbx_scene_info_dialog.h"

#include <exception>
#include <memory>
#include <string>

#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/static_text.h"
#include "framework/op_menu.h"

namespace {

enum : std::int32_t {
  kMessage = 3,
  kKitMajor = 9, kKitMinor = 10, kKitRevision = 11,
  kFileMajor = 16, kFileMinor = 17, kFileRevision = 18,
  kTakeCount = 21, kTakePopup = 22,
  kCameras = 24, kLights = 25, kNulls = 26, kSkeletons = 27, kOpticalReferences = 28, kMarkers = 29,
  kOpticalMarkers = 33, kGeometry = 35, kDeformations = 37, kClockwise = 38, kFullConversion = 39,
  kUseSmoothingAngle = 40, kSmoothingAngle = 41, kWeights = 42, kMaterials = 43,
};

// The count's control of each attribute type; 0 where none shows it.
constexpr std::int32_t kCountControls[kFbxAttributeTypes] = {0, 52, 56, 54, 46, 66, 68, 50, 64, 48, 58, 60};

// Ties a check box to the option it edits through a pointer to member, so that filling and reading
// the boxes are the same loop over one table.
struct Box {
  std::int32_t id;
  bool FbxImportOptions::*option;
};
// A new check box option needs one row here to be both shown and read back. NURBS and patches have
// no row, because the geometry box stands for them.
constexpr Box kBoxes[] = {
    {kCameras, &FbxImportOptions::cameras},         {kLights, &FbxImportOptions::lights},
    {kNulls, &FbxImportOptions::nulls},             {kSkeletons, &FbxImportOptions::skeletons},
    {kOpticalReferences, &FbxImportOptions::opticalReferences}, {kMarkers, &FbxImportOptions::markers},
    {kOpticalMarkers, &FbxImportOptions::opticalMarkers},       {kGeometry, &FbxImportOptions::geometry},
    {kDeformations, &FbxImportOptions::deformations},           {kClockwise, &FbxImportOptions::clockwise},
    {kFullConversion, &FbxImportOptions::fullConversion},       {kUseSmoothingAngle, &FbxImportOptions::useSmoothingAngle},
    {kWeights, &FbxImportOptions::weights},         {kMaterials, &FbxImportOptions::materials},
};

void Number(FWWindow* w, std::int32_t id, int value) {
  FWSetStaticTextCString(w, id, std::to_string(value).c_str(), nullptr);
}

}  // namespace

bool DFWModalFBXSceneInfo::Build() {
  try {
    // A window that cannot be made, whether by a false result or an exception, ends as false. The
    // caller takes that as a cancel, so the import stops with nothing changed.
    if (!Create(nullptr, kFbxSceneInfoLayout)) return false;
  } catch (const std::exception&) {
    return false;
  }
  // motionOnly is tested first, so a motion import that also merges shows the motion text.
  const char* message = state_.motionOnly ? "Import FBX motion data..." : state_.merge ? "Merge FBX file..."
                                                                                    : "Import FBX file...";
  FWSetStaticTextCString(this, kMessage, message, nullptr);
  // The window is found by its title among the program's windows.
  SetTitle(FWDynamicString("FBX Scene"), true);
  int major = 0, minor = 0, revision = 0;
  Atlas::KFbxImporter::GetSdkVersion(major, minor, revision);
  Number(this, kKitMajor, major);
  Number(this, kKitMinor, minor);
  Number(this, kKitRevision, revision);
  // Cleared because the variables still hold the kit's version; without an importer the file's
  // version then reads 0, 0, 0.
  major = minor = revision = 0;
  if (state_.importer) state_.importer->GetFileVersion(major, minor, revision);
  Number(this, kFileMajor, major);
  Number(this, kFileMinor, minor);
  Number(this, kFileRevision, revision);
  // This is the importer's own count. It can differ from the number of names in the popup, since
  // the import leaves "Default" out of the list.
  Number(this, kTakeCount, state_.takeCount);
  for (int type = 0; type < kFbxAttributeTypes; ++type)
    if (kCountControls[type]) Number(this, kCountControls[type], state_.Count(type));
  if (auto* popup = FWFindControl<Popup>(this, kTakePopup)) {
    if (state_.takeCount != 0 && !state_.takeNames.empty()) {
      auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
      // Commands count from 1 while places in the popup count from 0: the first take has command 1
      // and is selected as item 0.
      std::int32_t command = 0;
      for (const std::string& name : state_.takeNames) menu->AppendItem(new FWOpItem(name.c_str(), ++command, 0));
      popup->SetMenu(menu.release(), true);
      // The scene's current take shows first chosen.
      const std::string current = state_.scene ? state_.scene->GetCurrentTakeName() : std::string();
      // When the current take is not in the list, as with "Default", nothing is selected here.
      for (std::size_t i = 0; i < state_.takeNames.size(); ++i)
        if (state_.takeNames[i] == current) popup->SelectItem(static_cast<std::int32_t>(i));
    }
  }
  const FbxImportOptions& o = state_.options;
  for (const Box& b : kBoxes) FWSetCheckBoxValue(this, b.id, o.*b.option, nullptr);
  FWSetEditTextFloat(this, kSmoothingAngle, o.smoothingAngle, nullptr);
  return true;
}

std::uint8_t DFWModalFBXSceneInfo::GetOKResult(FWView*) {
  FbxImportOptions& o = state_.options;
  for (const Box& b : kBoxes) o.*b.option = FWGetCheckBoxValue(this, b.id);
  // One box for every kind of geometry.
  o.nurbs = o.patches = o.geometry;
  o.smoothingAngle = static_cast<float>(FWGetEditTextFloat(this, kSmoothingAngle));
  if (auto* popup = FWFindControl<Popup>(this, kTakePopup)) {
    // The place indexes takeNames directly, so the menu must keep that list's order. With three
    // takes, 0 to 2 are accepted; any other value leaves the scene's current take as it is. The
    // take set here is the one whose span FBXApplyTakeTimeRange later reads.
    const std::int32_t chosen = popup->GetSelectedItem();
    if (state_.scene && chosen >= 0 && chosen < static_cast<std::int32_t>(state_.takeNames.size()))
      state_.scene->SetCurrentTake(state_.takeNames[static_cast<std::size_t>(chosen)]);
  }
  return 1;
}

bool FBXRunSceneInfoDialog(FbxImportState& state) {
  DFWModalFBXSceneInfo dialog(state);
  // A failed build and a cancel both return false, and the caller cannot tell them apart.
  if (!dialog.Build()) return false;
  return dialog.RunModal() != 0;
}
