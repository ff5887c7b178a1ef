/*
 * Runs the vector-art importer's options dialog and the one that lists the kinds of art left out.
 * Build fills the controls from the importer's own options, DoControl keeps slider and number in
 * step while the dialog runs, and GetOKResult writes the values back. The destination takes
 * another path: ChooseFactOutput puts it into the shared import settings as soon as it is picked.
 */
#include "animator/translators/dialogs/import_art_dialog.h"

#include <exception>
#include <string_view>

#include "animator/shell/dialog_helpers.h"
#include "animator/translators/bab_modules.h"
#include "animator/translators/dialogs/dialog_lists.h"
#include "animator/translators/dialogs/import_options_dialog.h"
#include "animator/translators/model_road.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/slider.h"
#include "framework/controls/static_text.h"
#include "framework/op_menu.h"

namespace {

enum : std::int32_t {
  kScale = 6,
  kFlatnessSlider = 7,
  kFlatness = 8,
  kMergeGroups = 11,
  kDestination = 12,
};
// The ignored-art dialog's list and the view whose frame it takes.
enum : std::int32_t { kIgnoredList = 3, kIgnoredNote = 4, kIgnoredListFrame = 5 };
// Its explanatory note, shared with the translators' other texts.
constexpr std::int16_t kIgnoredArtNoteList = 10001, kIgnoredArtNoteItem = 38;
// HierarchyMode's value for all groups merged into one.
constexpr int kMergeIntoOne = 2;

}  // namespace

// The art importer shares its format code with another; its extension is its own.
bool IsArtImporter(const BabelLib::Bab_Importer& importer) {
  // The whole extension string must equal "ai"; an importer that lists further extensions does not
  // match.
  return std::string_view(importer.GetExtensions()) == "ai";
}

bool DImportAIDialog::Build(int fileCount) {
  try {
    // Create can fail by returning false or by throwing, and both end as false, so callers have
    // one failure to check.
    if (!Create(nullptr, kImportArtLayout)) return false;
  } catch (const std::exception&) {
    return false;
  }
  SetTitle(DialogTitleFor("Import Options", fileCount), true);
  FWSetEditTextFloat(this, kScale, options_.Scale, nullptr);
  FWSetEditTextFloat(this, kFlatness, options_.artFlatness, nullptr);
  // 101 steps: the slider stops at every hundredth, the default 0.5 among them.
  if (auto* slider = FWFindControl<Slider>(this, kFlatnessSlider)) slider->SetRange(0, 1, options_.artFlatness, 101);
  FWSetCheckBoxValue(this, kMergeGroups, options_.HierarchyMode != 0, nullptr);
  FWSetPopupValue(this, kDestination, BabelLib::ImportSettingsGet().customPathOn ? 1 : 0, nullptr);
  // The entry for a single output file can be picked only when one file is imported.
  if (auto* popup = FWFindControl<Popup>(this, kDestination))
    if (FWOpMenu* menu = popup->GetMenu()) menu->SetItemEnabled(2, fileCount == 1);
  return true;
}

bool DImportAIDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  // A control that is not a view gives 0, which no case uses, so the base class handles it.
  switch (view ? view->GetItemId() : 0) {
    case kFlatnessSlider:
      // GetOKResult reads the flatness from the number field alone, so a slider move has to be
      // copied there to count.
      FWSetEditTextFloat(this, kFlatness, Dialog_GetSliderValue(this, kFlatnessSlider), nullptr);
      return true;
    case kFlatness:
      Dialog_SetSliderValue(this, kFlatnessSlider, static_cast<float>(FWGetEditTextFloat(this, kFlatness)), true);
      return true;
    case kDestination: ChooseFactOutput(this, kDestination); return true;
    default: return FWModalDialog::DoControl(control);
  }
}

std::uint8_t DImportAIDialog::GetOKResult(FWView*) {
  options_.Scale = static_cast<float>(FWGetEditTextFloat(this, kScale));
  options_.artFlatness = static_cast<float>(FWGetEditTextFloat(this, kFlatness));
  // Build shows any nonzero mode as checked, but only 0 or 2 is written here: a mode of 1 left
  // checked comes back as 2.
  options_.HierarchyMode = FWGetCheckBoxValue(this, kMergeGroups) ? kMergeIntoOne : 0;
  return 1;
}

bool ImportOptionsForArt(BabelLib::Bab_Importer& importer, int fileCount) {
  DImportAIDialog dialog(importer.meshImportOptions);
  // A dialog that cannot be made gives the same answer as a cancel.
  if (!dialog.Build(fileCount)) return false;
  return dialog.RunModal() != 0;
}

ListBox* BuildIgnoredArtDialog(FWModalDialog& dialog, const std::vector<std::string>& kinds) {
  try {
    if (!dialog.Create(nullptr, kIgnoredArtLayout)) return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
  ListBox* list = MakeDialogList(&dialog, kIgnoredListFrame, kIgnoredList, DialogListKind::kPlain);
  // The list is this dialog's whole content, so a layout without the placeholder counts as a
  // failure.
  if (!list) return nullptr;
  FWDynamicString note;
  note.SetFromStringList(kIgnoredArtNoteList, kIgnoredArtNoteItem);
  // When the string list yields no text, the note in the layout is left as it is.
  if (!note.IsEmpty()) FWSetStaticTextString(&dialog, kIgnoredNote, note, nullptr);
  std::int32_t row = 0;
  for (const std::string& kind : kinds) AddRow(*list, kind, row++);
  return list;
}

bool ConfirmIgnoredArt(const std::vector<std::string>& kinds) {
  FWModalDialog dialog;
  if (!BuildIgnoredArtDialog(dialog, kinds)) return false;
  return dialog.RunModal() != 0;
}
