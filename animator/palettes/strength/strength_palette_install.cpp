// The strength palette made with the others at start-up, and reached by the
// group dialog, the views and the "W" key through its slot.
#include "animator/dialogs/single_value_dialogs.h"
#include "animator/palettes/strength/strength_palette.h"
#include "animator/palettes/strength/strength_questions.h"
#include "animator/palettes/strength/strength_view_brush.h"
#include "animator/palettes/strength_palette_services.h"
#include "animator/shell/startup_sequence.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "framework/file_dialogs.h"

namespace {

constexpr std::int16_t kPalettesStartUpStep = 18;
constexpr std::int16_t kTitleList = 25103, kFillTitleList = 25115, kFillTitle = 31;

// Looks the palette up at each call and keeps no pointer to it. The functions it forwards to
// accept a null palette, so a call made while there is none does nothing and reports no map or
// inactive.
class PaletteSlot final : public StrengthPaletteServices {
 public:
  GroupMapEntry* StrengthPalette_CurrentMap() override { return StrengthPaletteCurrentMap(); }
  void StrengthPalette_SetCurrentMap(GroupMapEntry* map) override {
    StrengthPaletteSetMap(GetStrengthPalette(), map);
  }
  void StrengthPalette_Show() override {
    if (TWPaletteStrength* palette = GetStrengthPalette()) palette->Show();
  }
  bool StrengthPalette_Active() override { return StrengthPaletteActive(GetStrengthPalette()); }
  void StrengthPalette_ToggleActive() override {
    TWPaletteStrength* palette = GetStrengthPalette();
    // Without a palette the getter answers false and the setter, given null, returns at once.
    StrengthPaletteSetActive(palette, !StrengthPaletteGetActive(palette));
  }
};

class Questions final : public StrengthQuestionServices {
 public:
  bool AskFillPercent(double& percent) override {
    FWDynamicString title;
    title.SetFromStringList(kFillTitleList, kFillTitle);
    // The range matches the division by 100 in StrengthMapFillCommand, so the fill gets a fraction
    // from 0 to 1.
    return AskForFloat(title, 0, 100, percent);
  }
  bool AskSaveFile(std::int16_t title, std::uint32_t fileType, const FWString& name, Atlas::FS_Locator& file) override {
    FWDynamicString text;
    text.SetFromStringList(kTitleList, title);
    FD_SaveFileDialog dialog;
    dialog.SetDefaultName(name.CString());
    dialog.SetPrompts(FD_StandardPrompts());
    return dialog.Run(text.CString(), fileType, file);
  }
  bool AskOpenFile(std::int16_t prompt, Atlas::FS_Locator& file) override {
    FWDynamicString text;
    text.SetFromStringList(kTitleList, prompt);
    FD_OpenFileDialog dialog;
    dialog.SetPrompts(FD_StandardPrompts());
    return dialog.Run(text.CString(), file);
  }
  // Any nonzero result counts as OK, including the 1 with which the vertex colour dialog ends
  // itself from either of its two buttons.
  bool RunDialog(FWModalDialog& dialog) override { return dialog.RunModal() != 0; }
};

// Run later as start-up work, not during the installation; false reports that no palette could be
// made.
bool CreateStrengthPalette() { return StrengthPaletteCreate() != nullptr; }

}  // namespace

void StrengthPalette_Install() {
  // The slots are given the addresses of these two objects, so they are static and outlive this
  // call.
  static PaletteSlot slot;
  static Questions questions;
  StrengthPalette::Install(&slot);
  StrengthQuestions::Install(&questions);
  StrengthViewBrush_Install(true);
  // Made with the other palettes; the palettes' teardown takes it with them.
  App_AddStartUpWork(kPalettesStartUpStep, CreateStrengthPalette);
}
