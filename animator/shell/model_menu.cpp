#include "animator/shell/model_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/files/object_file_import.h"
#include "animator/files/object_file_writer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/selection.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "animator/shell/app_services.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/imported_models.h"
#include "animator/shell/long_operation_feedback.h"
#include "animator/shell/object_export_dialog_services.h"
#include "animator/shell/file_command_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/translators/bab_modules.h"
#include "animator/translators/mesh/import_pipeline.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_registry.h"
#include "animator/shell/menu_dispatch.h"
#include "base/files/fs_actions.h"
#include "base/fourcc.h"
#include "framework/file_dialog_services.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

constexpr std::uint32_t kMaskAll = 0x7fffffff;

// Item 1 is the object file; item n + 1 the registry's exporter n.
BabelLib::Bab_Exporter* ExporterOfItem(std::int16_t item) {
  std::vector<BabelLib::Bab_Exporter*> exporters;
  BabelLib::TranslatorGetExporterList(exporters);
  const int index = item - 2;
  return index >= 0 && index < int(exporters.size()) ? exporters[std::size_t(index)] : nullptr;
}

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kAlertFileOfAModel = 79;
constexpr std::int16_t kQuestionList = 25103, kReplaceFramesQuestion = 3;
constexpr std::int16_t kStatusList = 25107, kSequenceStatus = 6;
constexpr std::int16_t kUnitList = 25108, kFrameUnit = 4;
constexpr std::int16_t kPhaseList = 25109, kSequencePhase = 11;
constexpr std::int16_t kMenuTexts = 25210, kObjectFileItem = 1;

// The model file whose object file the locator names, or null.  The path
// typed may reach the file by another spelling or a link.
const Element* ModelFileUsing(const Atlas::FS_Locator& file) {
  for (Element* e = Element_FirstOfKind(kKindModelFile); e; e = Element_NextOfKind(e)) {
    Atlas::FS_Locator used;
    ModelFile_GetFileSpec(e, &used);
    if (!used.IsEmpty() && (used.Equals(file) || Atlas::FS_SameExistingFile(used, file))) return e;
  }
  return nullptr;
}

// The export's choices, kept while the program runs: the element choice
// (1 whole hierarchies, 2 each selected element) and the options word.
struct ExportChoices {
  std::int32_t mode = 1;
  std::uint32_t options = 0;
};
ExportChoices& RememberedExport() {
  static ExportChoices choices;
  return choices;
}

// Mode 1: each selected full element's top-most selected ancestor; mode 2:
// each selected full element.  In scene order; marked with the scratch bit.
// File > Export with nothing selected takes the whole scene: every root.
std::vector<Element*> MarkExportList(std::int32_t mode) {
  constexpr std::uint32_t kMark = 1u << kFlagScratchMark;
  const bool wholeScene = Selection_Count() == 0;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) e->flagWord &= ~kMark;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    if (wholeScene && Element_IsFull(e) && !Element_GetParent(e)) e->flagWord |= kMark;
    if (!Element_IsFull(e) || !Element_IsSelected(e)) continue;
    Element* top = e;
    if (mode == 1)
      for (Element* p = Element_GetParent(e); p; p = Element_GetParent(p))
        if (Element_IsSelected(p)) top = p;
    top->flagWord |= kMark;
  }
  std::vector<Element*> out;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Element_IsFull(e) && (e->flagWord & kMark)) out.push_back(e);
  return out;
}

FWDynamicString ListText(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  text.SetFromStringList(list, item);
  return text;
}

// The save dialog until a file no model file of the scene reads is chosen;
// false when cancelled.  A model file reads its groups from its object
// file: writing over it would change the scene's source.
bool AskForExportFile(FileDialogServices* dialogs, const std::string& extension, std::string& path) {
  while (true) {
    if (!dialogs->RunSaveDialog("Export", "Untitled." + extension, {}, path)) return false;
    const Element* user = ModelFileUsing(Atlas::FS_Locator(path.c_str()));
    if (!user) return true;
    FWDynamicString note = ListText(kAlertList, kAlertFileOfAModel), name;
    name = Atlas::FS_Locator(path.c_str()).Leaf();
    note.SubstituteParam(name, 0);
    ShowAlert(kAlertNote, note);
  }
}

struct ExportRequest {
  BabelLib::Bab_Exporter* exporter = nullptr;
  std::int32_t mode = 1;
  std::uint32_t options = 0;
  std::vector<Element*> list;
};

// The save-model dialog, then the list it chooses; false when cancelled or
// nothing is to be written.  Options chosen from the starting options 3 are
// not kept; the others are.
bool AskForExportChoices(ExportRequest& request, bool fromOptions3, std::int32_t& replace) {
  ObjectExportDialogServices* questions = ObjectExportDialogs::Get();
  if (!questions) return false;
  ExportChoices& kept = RememberedExport();
  std::int32_t mode = kept.mode;
  std::uint32_t options = fromOptions3 ? 3u : kept.options;
  if (!questions->AskForSaveModelOptions(mode, options, replace)) return false;
  kept.mode = mode;
  if (!fromOptions3) kept.options = options;
  request.mode = mode;
  request.options = options;
  request.list = MarkExportList(mode);
  return !request.list.empty();
}

bool WriteExport(const ExportRequest& request, const Atlas::FS_Locator& target) {
  for (Element* e : request.list) Element_SetChannelTiming(e, gProjectTime.timeMode);
  return BabelLib::ExportElementsCommand(request.list, target, request.exporter,
                                         request.mode == 1 ? kObjectListHierarchy : kObjectListGiven,
                                         request.options);
}

void ExportOnce(FileDialogServices* dialogs, ExportRequest& request, const std::string& extension,
                bool fromOptions3) {
  std::string path;
  if (!AskForExportFile(dialogs, extension, path)) return;
  // Only an object file of the export menu may come back as a model.
  std::int32_t replace = request.exporter || fromOptions3 ? -1 : 0;
  if (!AskForExportChoices(request, fromOptions3, replace)) return;
  const Atlas::FS_Locator target(path.c_str());
  if (WriteExport(request, target) && replace > 0) ImportObjectFileAsModel(target);
}

}  // namespace

std::string SequenceFrameFile(const std::string& path, std::int32_t frame, std::int32_t last) {
  std::int32_t width = 1;
  for (std::int32_t n = last - 1; n >= 10; n /= 10) ++width;
  std::string number = std::to_string(frame - 1);
  if (std::int32_t(number.size()) < width) number.insert(0, std::size_t(width) - number.size(), '0');
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return hasExtension ? path.substr(0, dot) + number + path.substr(dot) : path + number;
}

namespace {

// Alt held: one file per frame of a range, the frame's number in its name.
void ExportSequence(FileDialogServices* dialogs, ExportRequest& request, const std::string& extension,
                    bool fromOptions3) {
  ObjectExportDialogServices* questions = ObjectExportDialogs::Get();
  if (!questions) return;
  const std::int32_t end = std::max(1, Time_FrameCount());
  std::int32_t first = 1, last = end;
  if (!questions->AskForExportFrames(first, last, end)) return;
  if (first > last) std::swap(first, last);
  std::string path;
  if (!AskForExportFile(dialogs, extension, path)) return;
  for (std::int32_t f = first; f <= last; ++f) {
    if (!Atlas::FS_FileExists(Atlas::FS_Locator(SequenceFrameFile(path, f, last).c_str()))) continue;
    UserFeedbackServices* feedback = UserFeedback::Get();
    if (!feedback || !feedback->AskYesNo(ListText(kQuestionList, kReplaceFramesQuestion))) return;
    break;
  }
  std::int32_t replace = -1;
  if (!AskForExportChoices(request, fromOptions3, replace)) return;

  const std::int32_t savedFrame = gProjectTime.currentFrame;
  const double savedTime = gProjectTime.currentTime;
  {
    StatusScope status(ListText(kStatusList, kSequenceStatus), 30);
    User_PushProgressPhase(ListText(kPhaseList, kSequencePhase), ListText(kUnitList, kFrameUnit), first, last, 30);
    BusyCursorScope cursor(30);
    try {
      for (std::int32_t f = first; f <= last; ++f) {
        User_CheckCancel();
        Progress_Set(f);
        cursor.Animate();
        gProjectTime.currentFrame = f;
        gProjectTime.currentTime = Time_FrameToTime(f);
        App_UpdateSceneToCurrentTime();
        const Atlas::FS_Locator file(SequenceFrameFile(path, f, last).c_str());
        if (!WriteExport(request, file)) {
          // A frame file of an earlier run would pass for this run's.
          if (Atlas::FS_FileExists(file)) Atlas::FS_DeleteFile(file);
          break;
        }
      }
    } catch (const User_KeyCancelX&) {
    } catch (...) {
      User_PopProgressPhase();
      gProjectTime.currentFrame = savedFrame;
      gProjectTime.currentTime = savedTime;
      App_UpdateSceneToCurrentTime();
      throw;
    }
    User_PopProgressPhase();
  }
  gProjectTime.currentFrame = savedFrame;
  gProjectTime.currentTime = savedTime;
  App_UpdateSceneToCurrentTime();
}

void ExportCommand(std::int16_t item, bool fromOptions3) {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return;
  ExportRequest request;
  request.exporter = ExporterOfItem(item);
  if (item != 1 && !request.exporter) return;
  const std::string extension = request.exporter ? request.exporter->GetExtensions() : "fac";
  if (FWIsKeyDown(FWKey::kAlt)) ExportSequence(dialogs, request, extension, fromOptions3);
  else ExportOnce(dialogs, request, extension, fromOptions3);
}

void ExportMenu_Update(FWUserOp* item) {
  if (FileDialogs::Get()) item->flags &= ~std::uint32_t(kOpDisabled);
  else item->flags |= kOpDisabled;
}

void ExportMenu_Command(std::int16_t, std::int16_t item) { ExportCommand(item, false); }

// The sub-menu under a menu item, or null.
FWOpMenu* SubMenuOf(std::int16_t menu, std::int16_t item) {
  FWOpMenu* root = FWGetMenuRoot();
  if (!root) return nullptr;
  return dynamic_cast<FWOpMenu*>(root->FindByCommand(MenuCommandNumber(menu, item), nullptr));
}

// The object file first, then one item per registered exporter.
void FillExportMenu(FWOpMenu* menu, std::int16_t commandMenu) {
  while (menu->FirstItem()) menu->DeleteItem(0);
  menu->AppendItem(new FWOpItem(ListText(kMenuTexts, kObjectFileItem).CString(), MenuCommandNumber(commandMenu, 1), 0,
                                0, 0, App_MenuUpdate, App_MenuCommand));
  std::vector<BabelLib::Bab_Exporter*> exporters;
  BabelLib::TranslatorGetExporterList(exporters);
  for (std::size_t i = 0; i < exporters.size(); ++i) {
    const std::string text = std::string(exporters[i]->GetDescription()) + "...";
    menu->AppendItem(new FWOpItem(text.c_str(), MenuCommandNumber(commandMenu, std::int32_t(i) + 2), 0, 0, 0,
                                  App_MenuUpdate, App_MenuCommand));
  }
}

// File > Export and the element menu's Export, alike.
void ExportMenu_Build() {
  FWOpMenu* file = SubMenuOf(kMenuFile, 19);
  FWOpMenu* element = SubMenuOf(kMenuElementCommands, 2);
  if (file) FillExportMenu(file, kMenuExport);
  if (element) FillExportMenu(element, kMenuElementExport);
  if (file || element) FWGetMenuMgr()->BuildMenuBar();
}

}  // namespace

void ExportSelectionCommand(std::int16_t exportItem, bool fromOptions3) { ExportCommand(exportItem, fromOptions3); }

void ImportModelCommand() {
  if (FileCommandServices* commands = FileCommands::Get()) commands->ModelImport_RunCommand();
}

void ModelMenu_Install() {
  App_SetMenuRules(kMenuExport, ExportMenu_Update, ExportMenu_Command);
  App_SetDynamicMenuBuilder(kMenuExport, ExportMenu_Build);
}
