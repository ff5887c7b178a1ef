#include "animator/shell/motion_export_menu.h"

#include <string>
#include <vector>

#include "animator/feedback/user_feedback_services.h"
#include "animator/files/project_state.h"
#include "animator/interchange/motion/motion_export.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection.h"
#include "animator/shell/app_services.h"
#include "animator/shell/menu_dispatch.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "framework/file_dialog_services.h"
#include "framework/file_dialog_session.h"

namespace {

constexpr std::int16_t kTitleList = 25115, kExportTitle = 24;
// Entry n: the default name of format n, ^0 the project's name.
constexpr std::int16_t kDefaultNameList = 25302;
constexpr std::int16_t kMotionTextList = 25300, kNothingToExport = 8;

constexpr std::int16_t kFormatOfItem[] = {kExportBVA, kExportBVH, kExportTWA, kExportMaya};

std::int16_t FormatOfItem(std::int16_t item) {
  return item >= 1 && item <= std::int16_t(std::size(kFormatOfItem)) ? kFormatOfItem[item - 1] : 0;
}

// What the file is saved as: its extension comes from the type.
std::uint32_t FileTypeOf(std::int16_t format) {
  switch (format) {
    case kExportBVA: return Atlas::MakeFourCC("BVA ");
    case kExportBVH: return Atlas::MakeFourCC("BVH ");
    case kExportTWA: return Atlas::MakeFourCC("OBM ");
    default: return Atlas::MakeFourCC("TEXT");
  }
}

bool Available() {
  return Project_State().open && Selection_Count() > 0 && MotionExportDialogs::Get() && FileDialogs::Get();
}

// Whole list: the first selected element's top-most selected ancestor with
// everything below it; selected elements: each one, in scene order.
std::vector<Element*> Candidates(std::int16_t selectionMode) {
  std::vector<Element*> out;
  Element* first = nullptr;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    if (!Element_IsSelected(e)) continue;
    if (selectionMode != kExportWholeList) {
      out.push_back(e);
    } else if (!first) {
      first = e;
    }
  }
  if (!first) return out;
  for (Element* up = Element_GetParent(first); up; up = Element_GetParent(up))
    if (Element_IsSelected(up)) first = up;
  ElementStack tree;
  if (!Hierarchy_Contains(tree, first)) return out;
  for (std::int32_t i = 0; i <= IntStack_TopIndex(tree); ++i) out.push_back(IntStack_At(tree, i));
  return out;
}

std::string DefaultName(std::int16_t format) {
  FWDynamicString name;
  name.SetFromStringList(kDefaultNameList, format);
  const Atlas::FS_Locator& locator = Project_State().locator;
  const std::string leaf = locator.IsEmpty() ? std::string() : std::string(locator.Leaf().CString());
  const std::string bare = FD_NameWithoutExtension(leaf);
  name.SubstituteParam(FWDynamicString(std::uint32_t(bare.size()), bare.data()), 0);
  return std::string(name.CString(), name.Length());
}

bool AskForFile(std::int16_t format, Atlas::FS_Locator& file) {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return false;
  FWDynamicString title;
  title.SetFromStringList(kTitleList, kExportTitle);
  std::string path;
  const std::uint32_t type = FileTypeOf(format);
  if (!dialogs->RunSaveDialog(title.CString(), DefaultName(format), {FWFileFilter{"", {type}}}, path)) return false;
  if (path.empty()) return false;
  file = Atlas::FS_Locator(path.c_str());
  file.SetKind(type);
  return true;
}

}  // namespace

bool MotionExportCommand(std::int16_t format) {
  MotionExportDialogServices* options = MotionExportDialogs::Get();
  if (!options || format == 0) return false;
  MotionExportSettings settings;
  MotionExportSettings_Init(settings, format);
  if (!options->AskForMotionExportOptions(settings)) return false;
  const std::vector<Element*> candidates = Candidates(settings.selectionMode);
  if (candidates.empty() || !MotionExport_BuildList(settings, &candidates)) {
    ShowAlertFromList(kAlertStop, kMotionTextList, kNothingToExport);
    return false;
  }
  Atlas::FS_Locator file;
  if (!AskForFile(format, file)) return false;
  // A failed write keeps whatever the file held before (it says why itself).
  return MotionExport_WriteFile(settings, file);
}

void MotionExportMenu_Update(FWUserOp* item) {
  if (item) App_EnableMenuItem(item, Available());
}

// Asked again: a key equivalent comes without the menu's update.
void MotionExportMenu_Command(std::int16_t, std::int16_t item) {
  if (Available()) MotionExportCommand(FormatOfItem(item));
}

void MotionExportMenu_Install() {
  App_SetMenuRules(kMenuMotionExport, MotionExportMenu_Update, MotionExportMenu_Command);
}
