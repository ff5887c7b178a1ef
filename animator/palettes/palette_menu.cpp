/*
 * Ties menu items to palettes by number: an item number becomes a palette kind, and
 * FindPaletteOfKind turns the kind into the palette to check, enable, show, hide or put back in
 * its default layout. In the Palettes submenu the Alt key is read both when an item is updated and
 * when it is chosen, so the text shown and the action taken follow the same key.
 * PaletteMenu_Install hooks up both paths.
 */
#include "animator/palettes/palette_menu.h"

#include <map>

#include "animator/files/project_state.h"
#include "animator/palettes/tw_palette.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/palette_menu_services.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"

void WindowMenu_ShowItemText(FWUserOp* item, bool resetKey) {
  static std::map<std::int32_t, FWDynamicString> ownTexts;
  // The item's text is saved before the first SetText below, because after that the item may hold
  // the Alt form, which must not be built from itself. The map is never emptied, so each command's
  // own text is taken once.
  auto [own, first] = ownTexts.try_emplace(item->command);
  if (first) {
    own->second = item->Text();
    if (own->second.Length() > 31) own->second.SetLength(31);
  }
  FWDynamicString text;
  if (resetKey) {
    text.SetFromStringList(kWindowMenuTexts, 7);
    text.SubstituteParam(own->second, 0);
  }
  item->SetText(text.Length() ? text : own->second);
  item->flags |= kOpTextChanged;
}

std::int32_t PaletteMenu_KindOfItem(std::int16_t item) {
  switch (item) {
    case 1: return 1000;
    case 2: return 1001;
    case 3: return 1004;
    default: return 0;
  }
}

void PaletteMenu_UpdateItem(FWUserOp* item, std::int32_t kind) {
  if (!item) return;
  item->flags |= kOpToggle;
  TWPalette* palette = FindPaletteOfKind(kind);
  App_EnableMenuItem(item, Project_State().open && palette);
  // Without a project the check mark stays as it was.
  if (Project_State().open) {
    const bool shown = palette && palette->IsVisible();
    item->flags = shown ? item->flags | kOpChecked : item->flags & ~kOpChecked;
  }
  WindowMenu_ShowItemText(item, FWIsKeyDown(FWKey::kAlt) != 0);
}

void PaletteMenu_Run(std::int32_t kind, bool resetKey) {
  TWPalette* palette = FindPaletteOfKind(kind);
  if (!palette) return;
  if (resetKey) {
    palette->ResetLayout();
    return;
  }
  if (palette->IsVisible())
    palette->Hide();
  else
    palette->Show();
  Element_PostChange(39, nullptr, 0x7fffffff);
}

// Items 1 to 5 give kinds 1100 to 1104, so item 3 gives 1102; other numbers give 0, which the
// submenu's command rule skips.
std::int32_t PaletteMenu_KindOfSubmenuItem(std::int16_t item) { return item >= 1 && item <= 5 ? 1099 + item : 0; }

namespace {

class FolderPaletteItems final : public PaletteMenuServices {
 public:
  void PaletteMenu_UpdateFolderItem(FWUserOp* item, std::int32_t kind) override {
    PaletteMenu_UpdateItem(item, kind);
    if (TWPalette* palette = FindPaletteOfKind(kind)) App_EnableMenuItem(item, palette->FolderHasFiles());
  }
  void PaletteMenu_Toggle(std::int32_t kind, bool resetKey) override { PaletteMenu_Run(kind, resetKey); }
};

}  // namespace

void PaletteMenu_Install() {
  // Static, so that the pointer handed to Install stays valid after this returns.
  static FolderPaletteItems folderItems;
  PaletteMenus::Install(&folderItems);
  App_SetMenuRules(
      kPalettesSubmenu,
      [](FWUserOp* item) { PaletteMenu_UpdateItem(item, PaletteMenu_KindOfSubmenuItem(std::int16_t(item->command & 0xFFFF))); },
      [](std::int16_t, std::int16_t item) {
        if (const std::int32_t kind = PaletteMenu_KindOfSubmenuItem(item))
          PaletteMenu_Run(kind, FWIsKeyDown(FWKey::kAlt) != 0);
      });
}
