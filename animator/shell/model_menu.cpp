#include "animator/shell/model_menu.h"

#include <string>
#include <vector>

#include "animator/files/object_file_import.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "animator/shell/app_services.h"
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

std::vector<Element*> SelectedElements() {
  std::vector<Element*> out;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Element_IsSelected(e)) out.push_back(e);
  return out;
}

void ExportCommand(std::int16_t item) {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return;
  BabelLib::Bab_Exporter* exporter = ExporterOfItem(item);
  if (item != 1 && !exporter) return;
  const std::string extension = exporter ? exporter->GetExtensions() : "fac";
  std::string path;
  // A model file of the scene reads its groups from its object file: writing
  // over it would change the scene's source.  The note, and the choice again.
  while (true) {
    if (!dialogs->RunSaveDialog("Export", "Untitled." + extension, {}, path)) return;
    const Element* user = ModelFileUsing(Atlas::FS_Locator(path.c_str()));
    if (!user) break;
    FWDynamicString note, name;
    note.SetFromStringList(kAlertList, kAlertFileOfAModel);
    name = Atlas::FS_Locator(path.c_str()).Leaf();
    note.SubstituteParam(name, 0);
    ShowAlert(kAlertNote, note);
  }
  BabelLib::ExportElementsCommand(SelectedElements(), Atlas::FS_Locator(path.c_str()), exporter);
}

void ExportMenu_Update(FWUserOp* item) {
  if (FileDialogs::Get()) item->flags &= ~std::uint32_t(kOpDisabled);
  else item->flags |= kOpDisabled;
}

void ExportMenu_Command(std::int16_t, std::int16_t item) { ExportCommand(item); }

FWOpMenu* ExportMenu() {
  FWOpMenu* root = FWGetMenuRoot();
  if (!root) return nullptr;
  return dynamic_cast<FWOpMenu*>(root->FindByCommand(MenuCommandNumber(kMenuFile, 19), nullptr));
}

void BuildExportMenu() {
  FWOpMenu* menu = ExportMenu();
  if (!menu) return;
  while (menu->FirstItem()) menu->DeleteItem(0);
  menu->AppendItem(new FWOpItem("Object File...", MenuCommandNumber(kMenuExport, 1), 0, 0, 0, App_MenuUpdate,
                                App_MenuCommand));
  std::vector<BabelLib::Bab_Exporter*> exporters;
  BabelLib::TranslatorGetExporterList(exporters);
  for (std::size_t i = 0; i < exporters.size(); ++i) {
    const std::string text = std::string(exporters[i]->GetDescription()) + "...";
    menu->AppendItem(new FWOpItem(text.c_str(), MenuCommandNumber(kMenuExport, std::int32_t(i) + 2), 0, 0, 0,
                                  App_MenuUpdate, App_MenuCommand));
  }
  FWGetMenuMgr()->BuildMenuBar();
}

}  // namespace

void ExportSelectionCommand(std::int16_t exportItem) { ExportCommand(exportItem); }

void ImportModelCommand() {
  if (FileCommandServices* commands = FileCommands::Get()) commands->ModelImport_RunCommand();
}

void ModelMenu_Install() {
  App_SetMenuRules(kMenuExport, ExportMenu_Update, ExportMenu_Command);
  App_SetDynamicMenuBuilder(kMenuExport, BuildExportMenu);
}
