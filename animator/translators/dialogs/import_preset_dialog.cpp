/*
 * Lets the user load, create, rename, delete and mark as default the option presets of one file
 * format. Build merges the user's presets with the shipped ones into names_, and a name's index
 * there is its row's id, so after a change to names_ the rows must be rebuilt with Refill before
 * their ids are used again. Loading fills the caller's options and sets loaded_, which
 * RunImportPresetDialog checks along with the modal result. Changes to files and to the default
 * are written at once, whichever way the dialog closes.
 */
#include "animator/translators/dialogs/import_preset_dialog.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/translators/dialogs/dialog_lists.h"
#include "animator/translators/dialogs/import_presets.h"
#include "animator/translators/model_road.h"
#include "base/files/fs_actions.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_view.h"
#include "framework/controls/static_text.h"

namespace {

enum : std::int32_t {
  kLoad = 3,
  kClose = 4,
  kNew = 5,
  kDelete = 6,
  kDefaultLabel = 7,
  kList = 8,
  kRename = 9,
  kListArea = 18
};
constexpr std::int16_t kAlertList = 25102;
constexpr int kNewFailed = 208, kRenameFailed = 211, kIncomplete = 212, kAskDelete = 213;
constexpr std::int32_t kNameMaximum = 31;

FWDynamicString Alert(int index) {
  FWDynamicString text;
  GetIndStringToFWString(text, kAlertList, index);
  return text;
}

std::string Folded(std::string s) {
  // The cast to unsigned char matters, as tolower is undefined for negative values other than EOF,
  // which a plain char can hold for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool AskName(std::string& name) {
  AskForNameServices* ask = AskForNameDialogs::Get();
  // With no name service registered this acts like a cancel.
  return ask && ask->AskForName(name, kNameMaximum);
}

}  // namespace

bool DImportPresetDialog::Build() {
  try {
    if (!Create(nullptr, kImportPresetLayout)) return false;
  } catch (const std::exception&) {
    return false;
  }
  SetTitle(FWDynamicString(("Import Presets (" + format_ + ")").c_str()), true);
  list_ = MakeDialogList(this, kListArea, kList, DialogListKind::kChecks);
  GetImportPresetFolder(format_, folder_);
  if (!Atlas::FS_DirectoryExists(folder_)) {
    try {
      Atlas::FS_MakeDirectories(folder_);
    } catch (...) {
      // The list stays empty; writing a preset then reports why.
    }
  }
  Atlas::FS_Locator shipped;
  GetImportPresetFolder(format_, shipped, true);
  // The shipped default is read only when the user's folder yields none.
  if (!ReadDefaultPresetName(folder_, default_)) ReadDefaultPresetName(shipped, default_);
  // The user's names go in first, so a shipped preset with the same name, ignoring case, is left
  // out: user "Small" with shipped "small" and "Large" gives "Small" and "Large".
  names_ = ListImportPresets(folder_);
  for (const std::string& name : ListImportPresets(shipped))
    if (!NameTaken(name)) names_.push_back(name);
  // Comparing folded names puts "alpha" before "Beta", which a plain byte comparison would
  // reverse.
  std::stable_sort(names_.begin(), names_.end(),
                   [](const std::string& a, const std::string& b) { return Folded(a) < Folded(b); });
  Refill();
  return true;
}

bool DImportPresetDialog::NameTaken(const std::string& name) const {
  return std::any_of(names_.begin(), names_.end(), [&](const std::string& n) { return Folded(n) == Folded(name); });
}

Atlas::FS_Locator DImportPresetDialog::FileOf(const std::string& name) const { return ImportPresetFile(format_, name); }

void DImportPresetDialog::Refill() {
  if (!list_) return;
  list_->RemoveAllItems();
  // The mark needs an exact match with default_, case included, unlike the test in NameTaken.
  for (std::size_t i = 0; i < names_.size(); ++i) AddRow(*list_, names_[i], std::int32_t(i), names_[i] == default_);
  ShowDefault();
  SelectionChanged();
}

void DImportPresetDialog::ShowDefault() {
  // A default whose preset is not in the list is shown as "None", though default_ keeps the name.
  const bool listed = std::find(names_.begin(), names_.end(), default_) != names_.end();
  const std::string text = "Default Preset: " + (listed && !default_.empty() ? default_ : std::string("None"));
  FWSetStaticTextCString(this, kDefaultLabel, text.c_str(), nullptr);
}

void DImportPresetDialog::SelectionChanged() {
  // Load and rename need exactly one row, delete at least one; without a list the count is 0 and
  // all three are turned off.
  const std::size_t selected = list_ ? SelectedRowIds(*list_).size() : 0;
  Dialog_SetControlActive(this, kLoad, selected == 1);
  Dialog_SetControlActive(this, kRename, selected == 1);
  Dialog_SetControlActive(this, kDelete, selected >= 1);
}

void DImportPresetDialog::NewPreset() {
  // With 4 presets listed the proposal is "Preset 5"; whether the name is free is checked only
  // after the user confirms it.
  std::string name = "Preset " + std::to_string(names_.size() + 1);
  if (!AskName(name)) return;
  Atlas::FS_Locator file = folder_;
  file.Append((name + ".txt").c_str());
  // Writing comes last, so a name that is invalid or taken never reaches the disk.
  if (!IsValidPresetName(name) || NameTaken(name) || !WritePresetFile(file, options_)) {
    FWShowError(Alert(kNewFailed));
    return;
  }
  names_.push_back(name);
  Cancel();  // the preset is written; nothing is loaded
}

void DImportPresetDialog::DeleteSelected() {
  if (!list_) return;
  const std::vector<std::int32_t> rows = SelectedRowIds(*list_);
  if (rows.empty() || !FWAskDecision(Alert(kAskDelete))) return;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // Rows are matched to names by position, which holds because names_ is replaced only after the
    // loop.
    const bool chosen = std::find(rows.begin(), rows.end(), std::int32_t(i)) != rows.end();
    Atlas::FS_Locator file = folder_;
    file.Append((names_[i] + ".txt").c_str());
    // A file that cannot be deleted (a shipped preset) keeps its row.
    if (!chosen || Atlas::FS_DeleteFilePAC(file) != 0) kept.push_back(names_[i]);
  }
  names_ = std::move(kept);
  Refill();
}

void DImportPresetDialog::RenameSelected() {
  if (!list_) return;
  const std::vector<std::int32_t> rows = SelectedRowIds(*list_);
  if (rows.size() != 1) return;
  const std::string old = names_[rows[0]];
  std::string name = old;
  if (!AskName(name) || name == old) return;
  Atlas::FS_Locator from = folder_, to = folder_;
  from.Append((old + ".txt").c_str());
  to.Append((name + ".txt").c_str());
  // A change of case alone, "small" to "Small", finds its own row as taken; this lets it through.
  const bool sameRow = Folded(name) == Folded(old);
  // The move is tried only once the name has passed, and names_ changes only after the move
  // succeeds.
  if (!IsValidPresetName(name) || (NameTaken(name) && !sameRow) || Atlas::FS_MoveFilePAC(from, to) != 0) {
    FWShowError(Alert(kRenameFailed));
    return;
  }
  names_[rows[0]] = name;
  // The default is remembered by name, so it has to follow the rename or it would no longer match
  // a listed preset.
  if (default_ == old) {
    default_ = name;
    WriteDefaultPresetName(folder_, default_);
  }
  std::stable_sort(names_.begin(), names_.end(),
                   [](const std::string& a, const std::string& b) { return Folded(a) < Folded(b); });
  Refill();
}

void DImportPresetDialog::ToggleDefault(std::int32_t row) {
  if (row < 0 || row >= std::int32_t(names_.size())) return;
  // Toggling the current default clears it, toggling another row replaces it. All marks are then
  // set again, so with "A" as default, ticking "B" also unticks "A".
  default_ = default_ == names_[row] ? std::string() : names_[row];
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (ListBoxItem* item = list_ ? list_->GetItem(std::int32_t(i)) : nullptr) item->SetChecked(names_[i] == default_);
  if (!WriteDefaultPresetName(folder_, default_)) FWShowError(Alert(kNewFailed));
  ShowDefault();
  if (list_) list_->Invalidate();
}

bool DImportPresetDialog::LoadRow(std::int32_t row) {
  if (row < 0 || row >= std::int32_t(names_.size())) return false;
  BabelLib::ImportSettings& settings = BabelLib::ImportSettingsGet();
  // These two settings and the separate copy of the options let a declined load leave everything
  // here as it was.
  const bool customOn = settings.customPathOn;
  const Atlas::FS_Locator customFolder = settings.customPathFolder;
  MeshImportOptions copy = options_;
  // The question comes up only when the read reports failure; if the user agrees, whatever copy
  // then holds is taken over.
  if (!ReadImportPreset(FileOf(names_[row]), copy) && !FWAskDecision(Alert(kIncomplete))) {
    settings.customPathOn = customOn;
    settings.customPathFolder = customFolder;
    return false;
  }
  options_ = copy;
  loaded_ = true;
  return true;
}

bool DImportPresetDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  switch (view ? view->GetItemId() : 0) {
    case kNew: NewPreset(); return true;
    case kDelete: DeleteSelected(); return true;
    case kRename: RenameSelected(); return true;
    case kList:
      switch (list_->GetNotificationKind()) {
        case kOutlineSelectionChanged: SelectionChanged(); break;
        case kOutlineChecksChanged: {
          auto* item = dynamic_cast<ListBoxItem*>(list_->GetNotificationNode());
          // The list toggled the row's mark already; the default decides them all.
          if (item) ToggleDefault(item->GetId());
          break;
        }
        case kOutlineActivated: {
          auto* item = dynamic_cast<ListBoxItem*>(list_->GetNotificationNode());
          // The dialog closes only after a load; if the user declines an incomplete preset, it
          // stays open.
          if (item && LoadRow(item->GetId())) EndDialog(1);
          break;
        }
        default: break;
      }
      return true;
    default: return FWModalDialog::DoControl(control);
  }
}

std::uint8_t DImportPresetDialog::GetOKResult(FWView*) {
  const std::vector<std::int32_t> rows = list_ ? SelectedRowIds(*list_) : std::vector<std::int32_t>{};
  // With no row or several selected there is no single preset to load, so the result is 0.
  if (rows.size() != 1) return 0;
  return LoadRow(rows[0]) ? 1 : 0;
}

bool RunImportPresetDialog(MeshImportOptions& options) {
  DImportPresetDialog dialog(options, BabelLib::ImportSettingsGet().importFormatName);
  if (!dialog.Build()) return false;
  // NewPreset leaves through Cancel without setting loaded_, so creating a preset reports false
  // and the options dialog keeps its controls.
  return dialog.RunModal() != 0 && dialog.Loaded();
}
