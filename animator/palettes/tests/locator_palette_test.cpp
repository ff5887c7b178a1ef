/*
 * Drives the locator palette through the Locator service and reads back its fields by view id, its
 * title and its lookup by kind. The slots are installed and the palette created before a position
 * is sent, and a hidden palette ignores positions.
 */
#include "animator/palettes/locator_palette.h"

#include <gtest/gtest.h>

#include <string>

#include "animator/palettes/locator_services.h"
#include "animator/palettes/palette_slots.h"
#include "animator/palettes/tools_palette_command_services.h"
#include "animator/shell/palette_key_services.h"
#include "animator/shell/prefs_record.h"
#include "animator/shell/tests/shell_test_support.h"
#include "animator/shell/tool_palette_services.h"
#include "framework/controls/static_text.h"
#include "framework/view_manager.h"

namespace {

class LocatorPalette : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    new FWApp;
    PaletteSlots_Install();
    palette = LocatorPaletteCreate();
    ASSERT_NE(palette, nullptr);
  }
  void TearDown() override {
    // Installed services outlive a single test, so each slot is emptied before the base fixture
    // ends.
    Locator::Install(nullptr);
    ToolPalettes::Install(nullptr);
    PaletteKeys::Install(nullptr);
    ToolsPaletteCommands::Install(nullptr);
    ShellTest::TearDown();
  }
  std::string Field(std::int32_t id) {
    auto* text = dynamic_cast<StaticText*>(palette->ViewMngr().FindViewById(id));
    // The text "(none)" tells a missing view from a field that is present but empty.
    return text ? text->GetLabelText().CString() : "(none)";
  }
  void DragTo(double x, double y, double z) {
    const double p[3] = {x, y, z};
    Locator::Get()->LocatorShowPosition(p);
  }
  TWPaletteLocator* palette = nullptr;
};

TEST_F(LocatorPalette, ShowsADraggedPositionOnlyWhileShownWithTheProgramsDecimals) {
  DragTo(1, 2, 3);
  EXPECT_EQ(Field(1006), "") << "hidden: nothing changes";
  palette->Show();
  EXPECT_EQ(Field(1002), "No view");
  EXPECT_EQ(Field(1006), "-");
  EXPECT_EQ(Field(1008), "-");
  Prefs_Record().numbers.decimals = 2;
  // Two decimals are a maximum, with at least one kept: 0.126 rounds to 0.13, 1.5 gains no zero
  // and -2 becomes -2.0.
  DragTo(1.5, -2, 0.126);
  EXPECT_EQ(Field(1006), "1.5");
  EXPECT_EQ(Field(1007), "-2.0");
  EXPECT_EQ(Field(1008), "0.13");
  palette->Show();
  EXPECT_EQ(Field(1006), "1.5") << "showing a shown palette keeps its fields";
  Prefs_Record().numbers = PrefsNumbers{};

  // Field 1 is the title, cut to its first 30 characters.
  LocatorSetField(1, FWDynamicString("A view name much longer than thirty characters"));
  EXPECT_EQ(std::string(palette->GetTitle().CString()), std::string("A view name much longer than thirty characters").substr(0, 30));
  LocatorSetField(5, FWDynamicString("nothing"));
  EXPECT_EQ(FindPaletteOfKind(kLocatorPaletteKind), palette);
}

}  // namespace
