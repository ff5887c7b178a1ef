/*
 * Registers the palettes' creation, reset and teardown with the application, then installs the
 * slots, menus and other parts that go with them. Installing makes no palette itself; that waits
 * until the start-up sequence runs the registered step, which walks a fixed table of create
 * functions.
 */
#include "animator/palettes/palette_startup.h"

#include "animator/palettes/library_view_prefs.h"

#include "animator/palettes/locator_palette.h"
#include "animator/palettes/materials_palette.h"
#include "animator/palettes/message_palette.h"
#include "animator/palettes/shaders_palette.h"
#include "animator/palettes/palette_menu.h"
#include "animator/palettes/palette_slots.h"
#include "animator/palettes/size_palettes.h"
#include "animator/palettes/snapshots.h"
#include "animator/palettes/timing_palette.h"
#include "animator/palettes/tools_palette.h"
#include "animator/palettes/tools_palette_commands.h"
#include "animator/palettes/tools_menu.h"
#include "animator/palettes/variant_palette.h"
#include "animator/shell/startup_sequence.h"

namespace {

constexpr std::int16_t kPalettesStartUpStep = 18;
// One alert serves every entry of the table, so it does not tell which palette failed.
constexpr std::int16_t kAlertPaletteMissing = 53;

using PaletteCreate = TWPalette* (*)();

// The order in which the palettes are made (those not built yet left out:
// strength after the message palette).
constexpr PaletteCreate kCreateOrder[] = {
    [] { return static_cast<TWPalette*>(ToolsPaletteCreate()); },
    [] { return static_cast<TWPalette*>(MaterialsPaletteCreate()); },
    [] { return static_cast<TWPalette*>(ShadersPaletteCreate()); },
    [] { return static_cast<TWPalette*>(VariantPaletteCreate()); },
    [] { return static_cast<TWPalette*>(LocatorPaletteCreate()); },
    [] { return static_cast<TWPalette*>(TimingPaletteCreate()); },
    [] { return static_cast<TWPalette*>(ManipulatorPaletteCreate()); },
    [] { return static_cast<TWPalette*>(MessagePaletteCreate()); },
    [] { return static_cast<TWPalette*>(LightIconPaletteCreate()); },
    [] { return static_cast<TWPalette*>(CameraIconPaletteCreate()); },
    [] { return static_cast<TWPalette*>(EffectorIconPaletteCreate()); },
    [] { return static_cast<TWPalette*>(IKHandleIconPaletteCreate()); },
};

// Closes the palettes but does not destroy them: creation is registered as start-up work only, so
// nothing here would make them again after a reset. Destroying is left to teardown.
void ResetPalettes() {
  PalettesCloseAll();
  ToolsPaletteResetGrid();
}

}  // namespace

bool Palettes_CreateAll() {
  // A null result ends the loop. If the locator, fifth in the table, fails, the four before it
  // stay made and the timing palette and those after it are not tried.
  for (PaletteCreate create : kCreateOrder)
    if (!create()) return StartUpAlert(kStartUpAlertList, kAlertPaletteMissing);
  return true;
}

void Palettes_Install() {
  App_AddStartUpWork(kPalettesStartUpStep, Palettes_CreateAll);
  App_AddResetWork(ResetPalettes);
  App_AddTeardownWork(PalettesDestroyAll);
  PaletteSlots_Install();
  PaletteMenu_Install();
  LibraryViewPrefs_Install();
  ToolsMenu_Install();
  Snapshots_Install();
}
