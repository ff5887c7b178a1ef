// The strength palette: its shape by the map's kind, fill and invert with
// their undo steps, the hue field's range, and the "W" key.
#include "animator/palettes/strength/strength_palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/palettes/palette_slots.h"
#include "animator/palettes/strength/tests/strength_test_support.h"
#include "animator/palettes/strength_palette_services.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/undo_subobject_records.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/palette_key_services.h"
#include "animator/views/cursor_idlers.h"
#include "framework/controls/edit_text.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

// Press and Type go through the palette's own DoControl, so a test covers the handler behind a
// control id as well as the value it changes. The 2 by 2 grid gives the group four vertices, which
// is why the weight maps written out below hold four bytes.
class StrengthPaletteTest : public StrengthTest {
 protected:
  void SetUp() override {
    StrengthTest::SetUp();
    palette = StrengthPaletteCreate();
    ASSERT_NE(palette, nullptr);
    group.AddGrid(2, 2);
  }
  void TearDown() override {
    // Setting a vertex map adds this idler to a list kept outside the fixture. It comes off before
    // the base teardown, so that a later test does not find one left from this palette.
    CursorIdlers_Remove(kBrushIdlerCode);
    StrengthTest::TearDown();
  }
  void Press(std::int32_t id) { palette->DoControl(palette->ViewMngr().FindViewById(id)); }
  // Setting the text does not by itself make the palette read it; the press that follows does.
  // Both steps are needed, in this order.
  void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(palette, id, FWDynamicString(text), nullptr);
    Press(id);
  }
  std::string Field(std::int32_t id) {
    FWDynamicString text;
    Dialog_GetFieldString(palette, id, &text);
    return text.CString();
  }

  TWPaletteStrength* palette = nullptr;
  StrengthGroup group;
};

TEST_F(StrengthPaletteTest, AnImageMapHidesTheBrushSectionAndAVertexMapBringsItBack) {
  GroupMapEntry* vertexMap = group.Map(200);
  palette->Show();
  StrengthPaletteSetMap(palette, vertexMap);
  // Measured with the brush section showing, as the height that the later map changes are compared
  // with.
  const FWRect full = palette->GetContentRect();
  EXPECT_TRUE(Dialog_IsControlShown(palette, 8));
  EXPECT_NE(CursorIdlers_Find(kBrushIdlerCode), nullptr) << "the brush follows the mouse";
  EXPECT_TRUE(StrengthPaletteActive(palette));

  GroupMapEntry* imageMap = group.Map(0);
  // The kind has to be in place before the map is handed over, since that call is where the
  // palette chooses its shape.
  imageMap->entryKind = 2;
  StrengthPaletteSetMap(palette, imageMap);
  EXPECT_FALSE(Dialog_IsControlShown(palette, 8));
  EXPECT_LT(palette->GetContentRect().Height(), full.Height());
  EXPECT_EQ(CursorIdlers_Find(kBrushIdlerCode), nullptr);
  EXPECT_FALSE(StrengthPaletteActive(palette)) << "an image map is not painted";

  StrengthPaletteSetMap(palette, vertexMap);
  EXPECT_TRUE(Dialog_IsControlShown(palette, 8));
  // The height must come back exactly. A difference between what hiding takes off and what showing
  // adds would build up with each change of map.
  EXPECT_EQ(palette->GetContentRect().Height(), full.Height());
  EXPECT_NE(CursorIdlers_Find(kBrushIdlerCode), nullptr);
}

TEST_F(StrengthPaletteTest, TheMapsNameIsShownCutToThirtyCharacters) {
  GroupMapEntry* map = group.Map(0);
  // The name has 43 characters. The first 30 end inside "long", so the cut goes by count and not
  // by word.
  map->name.Set("a strength map with a very long name indeed");
  StrengthPaletteSetMap(palette, map);
  EXPECT_EQ(std::string(palette->GetTitle().CString()), "a strength map with a very lon");
}

TEST_F(StrengthPaletteTest, FillTakesTheTruncatedFractionAndInvertTwiceRestores) {
  GroupMapEntry* map = group.Map({0, 10, 128, 255});
  StrengthPaletteSetMap(palette, map);
  // Half of 255 is 127.5 and the fill stores 127; rounding to nearest would give 128 and fail
  // here.
  answers.percent = 50;
  Press(13);
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>(4, 127)));
  answers.percent = 100;
  Press(13);
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>(4, 255)));
  // The refused question returns before it writes a percentage, so the map keeps the 255s of the
  // fill before it.
  answers.accept = false;
  Press(13);
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>(4, 255))) << "a cancelled fill changes nothing";

  map->data = {0, 10, 128, 255};
  Press(12);
  // Each weight w becomes 255 - w, so 10 gives 245 and 128 gives 127. The same step applied again
  // gives w back, with no loss at either end.
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>{255, 245, 127, 0}));
  Press(12);
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>{0, 10, 128, 255}));
}

// Each fill and invert is one undo step holding the bytes before it.
TEST_F(StrengthPaletteTest, FillAndInvertRecordTheBytesTheyReplace) {
  GroupMapEntry* map = group.Map({0, 10, 128, 255});
  StrengthPaletteSetMap(palette, map);
  // 40 percent of 255 is exactly 102, so the second record below, taken by the invert, must hold
  // four 102s: the result of the fill and not the map's first bytes.
  answers.percent = 40;
  Press(13);
  Press(12);
  ASSERT_EQ(undo.records.size(), 2u);
  EXPECT_EQ(undo.steps, 2);
  for (const auto& record : undo.records) {
    EXPECT_EQ(record.object, map);
    EXPECT_EQ(record.field, kFieldEntryBytes);
  }
  EXPECT_EQ(undo.records[0].bytes, (std::vector<std::uint8_t>{0, 10, 128, 255}));
  EXPECT_EQ(undo.records[1].bytes, (std::vector<std::uint8_t>(4, 102)));
}

TEST_F(StrengthPaletteTest, AHueOutOfRangeIsRefusedAndThePreviousHueComesBack) {
  GroupMapEntry* map = group.Map(0);
  map->colour = 0xff00ff00;  // green: hue 120
  StrengthPaletteSetMap(palette, map);
  ASSERT_NEAR(palette->hue, 120, 1.5);
  const float before = palette->hue;
  // The key is queued before the text is typed because the alert runs inside the press. Queued
  // afterwards, it would come too late to close it.
  ws->InjectKeyDown(FWKey::kEscape);  // the range alert's cancel
  Type(1, "400");
  // Compared exactly, since a refused entry must leave the stored hue as it was. The field is
  // allowed 0.01 because its text can round the number.
  EXPECT_EQ(palette->hue, before);
  EXPECT_EQ(map->colour, 0xff00ff00u);
  EXPECT_NEAR(std::stof(Field(1)), before, 0.01);

  Type(1, "240");
  EXPECT_EQ(palette->hue, 240);
  EXPECT_EQ(map->colour & 0xffffffu, 0x0000ffu) << "blue";
  // One record after two entries: the refused 400 left no undo step, and only the accepted 240
  // did.
  ASSERT_EQ(undo.records.size(), 1u);
  EXPECT_EQ(undo.records[0].field, kFieldEntryColour);
}

TEST_F(StrengthPaletteTest, TheStrengthIsClampedAndTheRadiusNeverZero) {
  // The setter takes a fraction while the palette keeps a percentage, so 0.25 becomes 25. 1.7
  // would be 170 and is held to 100; -0.5 is held to 0.
  StrengthPaletteSetStrength(palette, 1.7f);
  EXPECT_EQ(palette->strength, 100);
  StrengthPaletteSetStrength(palette, -0.5f);
  EXPECT_EQ(palette->strength, 0);
  StrengthPaletteSetStrength(palette, 0.25f);
  EXPECT_EQ(Field(5), "25");
  // The radius has a floor of one, so a zero from a caller still leaves a brush with a size.
  StrengthPaletteSetRadius(palette, 0);
  EXPECT_EQ(palette->radius, 1);
  Type(2, "33");
  EXPECT_EQ(palette->radius, 33);
}

// A typed radius beyond any view is held to the largest circle the views'
// coordinates can draw, so the outline round the mouse cannot overflow.
TEST_F(StrengthPaletteTest, AHugeTypedRadiusIsHeldToWhatAViewCanDraw) {
  palette->Show();
  StrengthPaletteSetMap(palette, group.Map(0));
  auto* brush = static_cast<BrushIdler*>(CursorIdlers_Find(kBrushIdlerCode));
  ASSERT_NE(brush, nullptr);
  brush->cursor = FWPoint(20, 30);
  // The first number is the largest a signed 32-bit integer holds, so adding to it before the
  // limit is applied would overflow. The second fits there easily but is past 32767, the most a
  // 16-bit coordinate can hold.
  for (const char* typed : {"2147483647", "40000"}) {
    Type(2, typed);
    EXPECT_EQ(palette->radius, kLargestBrushRadius) << typed;
    // The field is written again with the limited value, so the user sees the radius in use and
    // not the number typed.
    EXPECT_EQ(Field(2), std::to_string(kLargestBrushRadius)) << typed;
  }
  StrengthPaletteSetRadius(palette, -7);
  EXPECT_EQ(palette->radius, 1);
}

TEST_F(StrengthPaletteTest, TheFileAndToolButtonsHaveTheirHelpTexts) {
  struct Case {
    std::int32_t button;
    std::int16_t entry;
  };
  // Each button is paired with its entry in string list 25606. The entries do not follow the order
  // of the button ids: 17 takes entry 4 and 20 takes entry 7.
  for (Case c : {Case{15, 1}, Case{16, 2}, Case{21, 3}, Case{17, 4}, Case{20, 7}}) {
    const FWRect frame = palette->ViewMngr().FindViewById(c.button)->GetFrame();
    FWDynamicString text, expected;
    // FWPoint takes the vertical coordinate first. Two pixels in from the top left corner puts the
    // point inside the button and off its edge.
    ASSERT_TRUE(palette->GetHelpText(FWPoint(std::int16_t(frame.top + 2), std::int16_t(frame.left + 2)), text));
    expected.SetFromStringList(25606, c.entry);
    EXPECT_EQ(std::string(text.CString()), expected.CString()) << c.button;
  }
  const FWRect invert = palette->ViewMngr().FindViewById(12)->GetFrame();
  FWDynamicString text;
  // The invert button has no help text, and the palette reports that by returning false.
  EXPECT_FALSE(palette->GetHelpText(FWPoint(std::int16_t(invert.top + 2), std::int16_t(invert.left + 2)), text));
}

// The application's "W" goes through the palettes' key slot to the
// strength palette, shown or not.
TEST_F(StrengthPaletteTest, WTogglesTheActiveFlagWithThePaletteHidden) {
  PaletteSlots_Install();
  StrengthPalette_Install();
  ASSERT_FALSE(palette->IsVisible());
  // The flag starts on, so the first toggle must turn it off and the second must bring it back.
  ASSERT_TRUE(palette->active);
  PaletteKeys::Get()->StrengthPalette_ToggleActive();
  EXPECT_FALSE(palette->active);
  PaletteKeys::Get()->StrengthPalette_ToggleActive();
  EXPECT_TRUE(palette->active);
  // The return value tells whether the flag changed, not what it now is: setting true on an active
  // palette gives false.
  EXPECT_FALSE(StrengthPaletteSetActive(palette, true)) << "unchanged";
  StrengthPalette::Install(nullptr);
  // The slots outlive this test. The questions slot gets the test's answers again, and the two
  // slots around it are emptied so that later tests do not reach this palette.
  StrengthQuestions::Install(&answers);
  PaletteKeys::Install(nullptr);
}

// Hidden, the palette gives no map to paint; the group dialog's road shows
// it with the map.
TEST_F(StrengthPaletteTest, TheGroupDialogsRoadShowsThePaletteWithTheMap) {
  StrengthPalette_Install();
  // Done after the palette's install, so that whatever the install puts in the questions slot, the
  // test's answers are the ones in use.
  StrengthQuestions::Install(&answers);
  GroupMapEntry* map = group.Map(9);
  StrengthPaletteServices* slot = StrengthPalette::Get();
  slot->StrengthPalette_SetCurrentMap(map);
  // The map is kept though it is not given out: showing the palette makes it available below
  // without setting it again. Hiding is different, as it drops the map itself.
  EXPECT_EQ(slot->StrengthPalette_CurrentMap(), nullptr) << "hidden";
  slot->StrengthPalette_Show();
  EXPECT_EQ(slot->StrengthPalette_CurrentMap(), map);
  EXPECT_TRUE(slot->StrengthPalette_Active());
  palette->Hide();
  EXPECT_EQ(slot->StrengthPalette_CurrentMap(), nullptr);
  EXPECT_EQ(palette->map, nullptr) << "hiding forgets the map";
  StrengthPalette::Install(nullptr);
}

}  // namespace
