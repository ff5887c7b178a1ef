/*
 * Edits the mesh import options and the destination of the object file. RunImportOptionsDialog
 * ties the dialog to the importer's options; FillControls copies options to controls and
 * ReadControls copies them back, on OK or before the presets dialog opens. The destination is kept
 * in the shared ImportSettings instead and changes as soon as the popup is used, which the art
 * dialog also does through ChooseFactOutput. The folder chooser and the presets dialog are reached
 * through replaceable functions, with the built-in ones used while those are empty.
 */
#include "animator/translators/dialogs/import_options_dialog.h"

#include <array>
#include <exception>
#include <string>

#include "animator/shell/dialog_helpers.h"
#include "animator/translators/bab_modules.h"
#include "animator/translators/dialogs/dialog_lists.h"
#include "animator/translators/dialogs/import_art_dialog.h"
#include "animator/translators/dialogs/import_preset_dialog.h"
#include "animator/translators/model_road.h"
#include "base/files/fs_actions.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/controls/push_button.h"
#include "framework/file_dialog_services.h"
#include "framework/file_dialogs.h"
#include "framework/op_menu.h"

namespace {

// kChecksArea is the layout's placeholder and kChecks the id of the list made over it;
// kChecksFrame is the view redrawn when the focus moves.
enum : std::int32_t {
  kScale = 6,
  kFlipAxis = 7,
  kExchangeAxis = 8,
  kInvertNormals = 10,
  kSmoothAngle = 11,
  kCalcNormals = 12,
  kSeparateMode = 14,
  kHierarchyMode = 15,
  kReportProbs = 17,
  kChecksFrame = 18,
  kChecksArea = 19,
  kChecks = 1019,
  kPresets = 20,
  kDestination = 21,
};
constexpr std::int16_t kAlertList = 25102;
constexpr int kFileInUse = 219;

// The check list's rows, in order, with the option each shows.
constexpr std::array<std::pair<const char*, bool MeshImportOptions::*>, 7> kChecksRows = {{
    {"Weld Vertices", &MeshImportOptions::Chk_WeldVertices},
    {"Remove Invalid Polygons", &MeshImportOptions::Chk_RemoveNonPlanar},
    {"Remove Double-Sided Polygons", &MeshImportOptions::Chk_RemoveDblSide},
    {"Remove Orphan Vertices", &MeshImportOptions::Chk_RemoveOrphan},
    {"Fix Wind Order", &MeshImportOptions::Chk_FixWind},
    {"Break Concave Quads", &MeshImportOptions::Chk_BreakConcaveQuads},
    {"Break Non-Planar Quads", &MeshImportOptions::Chk_BreakNonPlanarQuads},
}};

// One chooser for the whole program, made on first use; while it is empty, ChooseFolder falls back
// to FD_ChooseFolder.
ImportFolderChooser& FolderChooser() {
  static ImportFolderChooser chooser;
  return chooser;
}

ImportPresetRunner& PresetRunner() {
  static ImportPresetRunner runner;
  return runner;
}

bool ChooseFolder(const Atlas::FS_Locator& initial, const char* prompt, Atlas::FS_Locator& chosen) {
  if (FolderChooser()) return FolderChooser()(initial, prompt, chosen);
  return FD_ChooseFolder(initial, prompt, chosen);
}

std::int32_t DestinationEntry() {
  const BabelLib::ImportSettings& s = BabelLib::ImportSettingsGet();
  // A chosen file wins over a folder: with both flags set the entry is 2.
  return s.factOutputFileChosen ? 2 : s.customPathOn ? 1 : 0;
}

Atlas::FS_Locator FolderOf(const std::string& path) {
  Atlas::FS_Locator folder(path.c_str());
  folder.RemoveLeaf();
  return folder;
}

void ChooseFolderEntry() {
  BabelLib::ImportSettings& s = BabelLib::ImportSettingsGet();
  // Starts in the folder chosen earlier if it still exists, otherwise in the folder of the file
  // being imported.
  const Atlas::FS_Locator start = !s.customPathFolder.IsEmpty() && Atlas::FS_DirectoryExists(s.customPathFolder)
                                      ? s.customPathFolder
                                      : FolderOf(s.importSourcePath);
  Atlas::FS_Locator chosen;
  // A cancel returns before any setting is touched, so the earlier destination stays in force.
  if (!ChooseFolder(start, "Select a Folder to write FACT", chosen)) return;
  s.customPathFolder = chosen;
  s.customPathOn = true;
  // Must be cleared, because DestinationEntry looks at the file flag first and would go on showing
  // entry 2.
  s.factOutputFileChosen = false;
}

void ChooseFileEntry() {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return;
  BabelLib::ImportSettings& s = BabelLib::ImportSettingsGet();
  const FWDynamicString& leaf = s.factOutputFile.Leaf();
  // Proposes the leaf name of the file chosen last time, or an empty name when there is none.
  const std::string proposed = s.factOutputFile.IsEmpty() ? std::string() : std::string(leaf.Data(), leaf.Length());
  std::string path;
  if (!dialogs->RunSaveDialog("Output FACT file name", proposed, {}, path) || path.empty()) return;
  Atlas::FS_Locator chosen(path.c_str());
  chosen.SetKind(Atlas::MakeFourCC("FACT"));
  // A model file in use is refused before the settings change, so the user sees the alert and the
  // earlier destination remains.
  if (BabelLib::IsModelFileInUse(chosen)) {
    FWDynamicString text;
    GetIndStringToFWString(text, kAlertList, kFileInUse);
    FWShowError(text);
    return;
  }
  s.factOutputFile = chosen;
  // customPathOn can stay as it is, since the file flag takes precedence.
  s.factOutputFileChosen = true;
}

void LayoutButtonTitles(FWWindow* window) {
  PreorderTraversal<FWView> walk(window->ViewMngr().GetViewTree());
  for (FWView* v = walk.First(); v; v = walk.Next())
    if (auto* button = dynamic_cast<PushButton*>(v)) button->Layout();
}

}  // namespace

void ImportOptions_SetFolderChooser(ImportFolderChooser chooser) { FolderChooser() = std::move(chooser); }
void ImportOptions_SetPresetRunner(ImportPresetRunner runner) { PresetRunner() = std::move(runner); }

void ChooseFactOutput(FWWindow* dialog, std::int32_t popup) {
  BabelLib::ImportSettings& s = BabelLib::ImportSettingsGet();
  switch (FWGetPopupValue(dialog, popup)) {
    case 0:
      s.customPathOn = false;
      s.factOutputFileChosen = false;
      break;
    case 1: ChooseFolderEntry(); break;
    case 2: ChooseFileEntry(); break;
    default: break;
  }
  // The popup already shows the entry just picked, but a cancelled chooser or a refused file
  // leaves the settings unchanged. Setting it from them again corrects that: picking the folder
  // entry and cancelling, with both flags off, brings back 0.
  FWSetPopupValue(dialog, popup, DestinationEntry(), nullptr);
}

bool DImportOptionsDialog::Build(int fileCount) {
  try {
    if (!Create(nullptr, kImportOptionsLayout)) return false;
  } catch (const std::exception&) {
    return false;
  }
  SetTitle(DialogTitleFor("Import Options", fileCount), true);
  LayoutButtonTitles(this);
  // Without the placeholder checks_ stays null and the dialog still opens; the options of the list
  // then keep their values, because ReadControls skips them.
  checks_ = MakeDialogList(this, kChecksArea, kChecks, DialogListKind::kChecks);
  if (checks_)
    for (std::size_t i = 0; i < kChecksRows.size(); ++i) AddRow(*checks_, kChecksRows[i].first, std::int32_t(i));
  // Has to come after the rows are added, since it ticks them by index in the order of
  // kChecksRows.
  FillControls(options_);
  FWSetPopupValue(this, kDestination, BabelLib::ImportSettingsGet().customPathOn ? 1 : 0, nullptr);
  if (auto* popup = FWFindControl<Popup>(this, kDestination))
    if (FWOpMenu* menu = popup->GetMenu()) menu->SetItemEnabled(2, fileCount == 1);
  return true;
}

void DImportOptionsDialog::FillControls(const MeshImportOptions& o) {
  FWSetEditTextFloat(this, kScale, o.Scale, nullptr);
  FWSetEditTextFloat(this, kSmoothAngle, o.SmoothAngle, nullptr);
  FWSetPopupValue(this, kFlipAxis, o.FlipAxis, nullptr);
  FWSetPopupValue(this, kExchangeAxis, o.ExchangeAxis, nullptr);
  // Any nonzero value is shown as entry 1, so a stored 2 is read back as 1.
  FWSetPopupValue(this, kCalcNormals, o.CalcNormals != 0 ? 1 : 0, nullptr);
  FWSetPopupValue(this, kSeparateMode, o.SeparateMode, nullptr);
  FWSetPopupValue(this, kHierarchyMode, o.HierarchyMode, nullptr);
  FWSetCheckBoxValue(this, kInvertNormals, o.InvertNormals, nullptr);
  FWSetCheckBoxValue(this, kReportProbs, o.Chk_ReportProbs, nullptr);
  if (checks_)
    for (std::size_t i = 0; i < kChecksRows.size(); ++i)
      if (ListBoxItem* row = checks_->GetItem(std::int32_t(i))) row->SetChecked(o.*kChecksRows[i].second);
  if (checks_) checks_->Invalidate();
}

// Fields without a control here, such as artFlatness, keep the value they already have in o. The
// number and popup values are stored as the controls give them, with no range check.
void DImportOptionsDialog::ReadControls(MeshImportOptions& o) {
  o.Scale = static_cast<float>(FWGetEditTextFloat(this, kScale));
  o.SmoothAngle = static_cast<float>(FWGetEditTextFloat(this, kSmoothAngle));
  o.FlipAxis = FWGetPopupValue(this, kFlipAxis);
  o.ExchangeAxis = FWGetPopupValue(this, kExchangeAxis);
  o.CalcNormals = FWGetPopupValue(this, kCalcNormals);
  o.SeparateMode = FWGetPopupValue(this, kSeparateMode);
  o.HierarchyMode = FWGetPopupValue(this, kHierarchyMode);
  o.InvertNormals = FWGetCheckBoxValue(this, kInvertNormals);
  o.Chk_ReportProbs = FWGetCheckBoxValue(this, kReportProbs);
  if (checks_)
    for (std::size_t i = 0; i < kChecksRows.size(); ++i)
      if (ListBoxItem* row = checks_->GetItem(std::int32_t(i))) o.*kChecksRows[i].second = row->IsChecked();
}

void DImportOptionsDialog::ShowPresets() {
  // The presets dialog works on options_ directly: a new preset is written from it and a loaded
  // one is stored in it. So the shown values go in first, a loaded result goes on to the controls,
  // and the saved copy comes back at the end, leaving OK as the step that changes the options.
  // With Scale stored as 1, 2 typed and a preset of 5, the field ends at 5 and options_.Scale at
  // 1.
  const MeshImportOptions saved = options_;
  ReadControls(options_);
  Hide();
  const bool loaded = PresetRunner() ? PresetRunner()(options_) : RunImportPresetDialog(options_);
  // If nothing was loaded the controls are not refilled and keep what the user typed.
  if (loaded) FillControls(options_);
  options_ = saved;
  Show();
}

void DImportOptionsDialog::FocusChanged(FWView*) {
  if (FWView* frame = ViewMngr().FindViewById(kChecksFrame)) frame->Invalidate();
}

bool DImportOptionsDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  switch (view ? view->GetItemId() : 0) {
    case kPresets: ShowPresets(); return true;
    case kDestination: ChooseFactOutput(this, kDestination); return true;
    default: return FWModalDialog::DoControl(control);
  }
}

std::uint8_t DImportOptionsDialog::GetOKResult(FWView*) {
  ReadControls(options_);
  // Reads options_, so it must follow ReadControls to pick up the new choice.
  BabelLib::ImportSettingsGet().reportProblemsRemembered = options_.Chk_ReportProbs;
  return 1;
}

bool RunImportOptionsDialog(BabelLib::Bab_Importer& importer, int fileCount) {
  // The art importer shows its own dialog after it has read the file.
  if (IsArtImporter(importer)) return true;
  DImportOptionsDialog dialog(importer.meshImportOptions);
  // A window that cannot be made is reported like a cancel.
  if (!dialog.Build(fileCount)) return false;
  return dialog.RunModal() != 0;
}
