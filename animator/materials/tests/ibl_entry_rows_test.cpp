// The rows the preset dialogs show of entries and lights, and what the
// value editor offers and takes back.
#include <gtest/gtest.h>

#include <string>

#include "animator/materials/ibl/ibl_entry_rows.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ini/ini_file.h"
#include "framework/draw/image_buffer.h"

namespace {

// Without a text the entry has a kind but no value. A text that does not parse fails the test but
// still returns the entry.
CINIEntry Entry(std::int32_t kind, const char* value = nullptr) {
  CINIEntry e("Key", kind);
  if (value) {
    EXPECT_TRUE(e.ParseValue(value)) << value;
  }
  return e;
}

TEST(IBLEntryRows, RowsShowKeyValueAndLights) {
  EXPECT_EQ(EntryRowText(Entry(kINIReal, "2.5")), "Key : 2.5");
  EXPECT_EQ(EntryRowText(Entry(kINIQuotedText)), "Key : ") << "no value: the key and the separator";
  CFileIBL ibl;
  ibl.DeclareSections();
  CINISection* light = ibl.DeclareLightSection(2);
  // A freshly declared light has neither value set, so the row falls back to a placeholder name
  // and an intensity of 1.
  EXPECT_EQ(LightRowText(*light), "<Unnamed Light> <Intensity = 1>");
  light->FindEntry("LIGHTname")->SetText("Fill");
  light->FindEntry("LIGHTmulti")->SetReal(0.5);
  EXPECT_EQ(LightRowText(*light), "Fill <Intensity = 0.5>");
  const std::uint8_t white[3] = {255, 255, 255}, orange[3] = {255, 128, 0};
  auto swatch = ColorSwatchImage(white);
  ASSERT_EQ(swatch->Width(), 12);
  ASSERT_EQ(swatch->Height(), 12);
  // Four bytes a pixel make 48 bytes for the 12 pixels of a row.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(swatch->Row(y)[x], 255) << x << "," << y;
  swatch = ColorSwatchImage(orange);
  // Byte 44 starts pixel 11 of row 11, the last corner of the swatch.
  const std::uint8_t* p = swatch->Row(11) + 44;  // BGRA
  EXPECT_EQ((std::vector<int>{p[2], p[1], p[0], p[3]}), (std::vector<int>{255, 128, 0, 255}));
}

// A switch turns any nonzero number into 1. Text is written in quotes with its blanks kept, a line
// break becomes a blank, and inner double quotes become single ones so that they cannot end the
// value.
TEST(IBLEntryRows, TheValueEditorTakesEachKindByItsRules) {
  const struct {
    std::int32_t kind;
    const char* typed;
    const char* written;
  } cases[] = {
      {kINIInteger, "12", "12"},
      {kINISwitch, "7", "1"},
      {kINISwitch, "-3", "1"},
      {kINIReal, "0.25", "0.25"},
      {kINIQuotedText, "  in side  ", "\"  in side  \""},
      {kINIQuotedText, "two\nlines \"q\"", "\"two lines 'q'\""},
  };
  for (const auto& c : cases) {
    CINIEntry e = Entry(c.kind);
    const IBLValueEditorSetup setup = EntryEditorSetup(e);
    EXPECT_TRUE(setup.hasField);
    // The offered text is passed along with the typed one, since an unchanged field counts as no
    // edit.
    ApplyEditedValue(e, c.typed, setup.text);
    EXPECT_TRUE(e.HasValue()) << c.typed;
    EXPECT_EQ(e.FormatValue(), c.written) << c.typed;
  }
  EXPECT_EQ(EntryEditorSetup(Entry(kINIInteger)).prompt, "Enter Integer value");
  EXPECT_EQ(EntryEditorSetup(Entry(kINIReal)).prompt, "Enter Float Value");
  EXPECT_FALSE(EntryEditorSetup(Entry(kINIColor)).hasField) << "a colour shows no prompt";
  EXPECT_EQ(EntryEditorSetup(Entry(kINIColor)).prompt, "");
}

TEST(IBLEntryRows, AFieldLeftAsGivenOrEmptyKeepsTheValue) {
  CINIEntry latitude = Entry(kINIReal, "34.123456789");
  const IBLValueEditorSetup setup = EntryEditorSetup(latitude);
  // The field offers fewer digits than the entry holds, so storing the offered text would turn
  // 34.123456789 into 34.1235.
  EXPECT_EQ(setup.text, "34.1235");
  ApplyEditedValue(latitude, setup.text, setup.text);
  EXPECT_DOUBLE_EQ(latitude.Real(), 34.123456789) << "OK without typing keeps every digit";

  CINIEntry set = Entry(kINIInteger);
  set.SetInteger(5);
  // A pair of empty quotes between blanks counts as empty input.
  ApplyEditedValue(set, " \"\" ", EntryEditorSetup(set).text);
  EXPECT_EQ(set.Integer(), 5);
  EXPECT_TRUE(set.HasValue()) << "a program-set value stays";
  // This value came from parsing, not from SetInteger, so the same empty input does remove it.
  CINIEntry read = Entry(kINIInteger, "3");
  ApplyEditedValue(read, "", EntryEditorSetup(read).text);
  EXPECT_FALSE(read.HasValue()) << "only the read bit is cleared";
}

}  // namespace
