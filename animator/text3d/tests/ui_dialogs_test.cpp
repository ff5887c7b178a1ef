// The text and font entry and the settings dialog as a user answers them on
// the headless screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "animator/text3d/fnt_font.h"
#include "animator/text3d/tests/dialog_fixture.h"
#include "animator/text3d/ui_glyphar_dialog.h"
#include "animator/text3d/ui_text_and_font.h"
#include "base/fw_string.h"
#include "framework/alerts.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/file_dialogs.h"
#include "framework/window_system.h"

namespace Glyphar {
namespace {

using testing::Choose;
using testing::DialogUser;
using testing::TextOf;
using testing::TypeInto;

TextBytes Bytes(const std::string& s) { return TextBytes(s.begin(), s.end()); }
std::string Str(const TextBytes& b) { return std::string(b.begin(), b.end()); }

std::int32_t Selected(FWWindow* dialog) { return FWGetPopupValue(dialog, kFontListItem); }

class TextAndFontTest : public testing::DialogTest {
 protected:
  std::vector<TextBytes> Installed() {
    std::vector<TextBytes> fonts;
    Fnt_EnumerateSystemFonts(fonts);
    return fonts;
  }
  // A file the Type 1 dialog can pick (its content matters only to the
  // title's probe).
  std::string PickableFile() {
    const std::string path = std::filesystem::temp_directory_path() / ("t1-" + std::to_string(::getpid()) + ".pfb");
    std::ofstream(path) << "not a font";
    return path;
  }
};

TEST_F(TextAndFontTest, OkStoresTheTextAndTheSelectedFaceEntryZeroWhenNoneMatches) {
  const std::vector<TextBytes> fonts = Installed();
  ASSERT_GT(fonts.size(), 3u);
  for (const std::string& stored : {std::string(), std::string("Gone Font"), Str(fonts[2])}) {
    FontChoice font;
    font.faceName = Bytes(stored);
    TextBytes text = Bytes("old");
    const std::int32_t expected = stored == Str(fonts[2]) ? 2 : 0;
    user->Then(DialogUser::Press(FWKey::kReturn, [&](FWWindow* d) {
      EXPECT_EQ(Selected(d), expected) << stored;
      EXPECT_EQ(TextOf(d, kTextItem), "old");
      EXPECT_NE(testing::StaticTexts(d).find("Font:"), std::string::npos);
      TypeInto(d, kTextItem, "Ag");
    }));
    ASSERT_TRUE(RunTextAndFontDialog(font, text));
    EXPECT_EQ(Str(font.faceName), Str(fonts[std::size_t(expected)]));
    EXPECT_EQ(Str(text), "Ag");
    EXPECT_EQ(font.fontFile.Count(), 0u);
  }
  EXPECT_EQ(user->titles.front(), "Text And Font");
}

TEST_F(TextAndFontTest, AnEmptyTextIsStoredEmptyAndCancelChangesNothing) {
  FontChoice font;
  TextBytes text = Bytes("keep");
  user->Then(DialogUser::Press(FWKey::kEscape, [](FWWindow* d) {
    TypeInto(d, kTextItem, "changed");
    Choose(d, kFontListItem, 1);
  }));
  EXPECT_FALSE(RunTextAndFontDialog(font, text));
  EXPECT_EQ(Str(text), "keep");
  EXPECT_TRUE(font.faceName.empty());

  user->Then(DialogUser::Press(FWKey::kReturn, [](FWWindow* d) { TypeInto(d, kTextItem, ""); }));
  EXPECT_TRUE(RunTextAndFontDialog(font, text));
  EXPECT_TRUE(text.empty());
}

// The last entry runs the file dialog: cancelled, the selection returns to
// the entry chosen before; with a file, OK stores an empty face and the
// file, and the next run selects the last entry again.  Cancel after a
// pick keeps the earlier choice.
TEST_F(TextAndFontTest, TheTypeOneEntryPicksAFileOrReturnsToTheEarlierSelection) {
  const std::string file = PickableFile();
  FontChoice font;
  TextBytes text = Bytes("A");
  std::int32_t last = -1;
  user->Then([&](FWWindow* d) {
    last = std::int32_t(static_cast<TextAndFontDialog*>(d)->Fonts().size()) - 1;
    Choose(d, kFontListItem, 1);
    Choose(d, kFontListItem, last);  // opens the file dialog, answered below
    EXPECT_EQ(Selected(d), 1) << "back to the entry chosen before";
    Choose(d, kFontListItem, last);
    EXPECT_EQ(Selected(d), last);
    d->DoControl(d->ViewMngr().FindViewById(1));  // OK
  });
  user->Then(DialogUser::Press(FWKey::kEscape));
  user->Then(DialogUser::Press(FWKey::kReturn, [&](FWWindow* d) {
    TypeInto(d, FD_FileDialogWindow::kNameItem, file);
  }));
  ASSERT_TRUE(RunTextAndFontDialog(font, text));
  EXPECT_TRUE(font.faceName.empty());
  EXPECT_EQ(font.fontFile.PathString(), file);
  EXPECT_EQ(user->titles.at(1), "Select a font file");

  user->Then(DialogUser::Press(FWKey::kEscape, [&](FWWindow* d) {
    EXPECT_EQ(Selected(d), last) << "a Type 1 file selects the last entry";
    Choose(d, kFontListItem, 0);
  }));
  EXPECT_FALSE(RunTextAndFontDialog(font, text));
  EXPECT_EQ(font.fontFile.PathString(), file);
  std::filesystem::remove(file);
}

TEST_F(TextAndFontTest, TheFileDialogsTitleShowsTheProbedNameOrEmptyBrackets) {
  Type1FileDialogHook hook;
  hook.SetDialog(user);
  hook.SelectionChanged({Atlas::FS_Locator(PickableFile().c_str())});
  EXPECT_EQ(hook.Title(), "Select a font file []");
  EXPECT_EQ(std::string(user->GetTitle().CString()), hook.Title());
}

class SettingsDialogTest : public testing::DialogTest {
 protected:
  TextToolSettings Start() {
    TextToolSettings s;
    s.text = Bytes("Ag");
    s.font.faceName = Bytes("DejaVu Sans");
    s.frontFaceColor = {0.5f, 0.5f, 0.5f};
    return s;
  }
};

TEST_F(SettingsDialogTest, CancelInTheFirstEntryShowsNoSettings) {
  UI_GlypharDialog dialog;
  TextToolSettings s = Start();
  user->Then(DialogUser::Press(FWKey::kEscape));
  EXPECT_FALSE(dialog.Run(s));
  EXPECT_EQ(user->titles, std::vector<std::string>{"Text And Font"});
}

// Restore puts back every field's value at opening; an untouched 0.5 comes
// back as 127/255; OK reads the rest as typed.
TEST_F(SettingsDialogTest, RestoreReloadsTheFieldsAndOkReadsThem) {
  UI_GlypharDialog dialog;
  TextToolSettings s = Start();
  user->Then(DialogUser::Press(FWKey::kReturn));
  user->Then(DialogUser::Click(kRestoreItem, [](FWWindow* d) {
    TypeInto(d, 17, "99");
    TypeInto(d, 33, "4");
    FWSetCheckBoxValue(d, 36, true, nullptr);
    FWSetRadioButtonSetValue(d, 10, 2, nullptr);
  }));
  user->Then(DialogUser::Press(FWKey::kReturn, [](FWWindow* d) {
    EXPECT_EQ(FWGetEditTextFloat(d, 17), 30);
    EXPECT_EQ(FWGetEditTextFloat(d, 33), 0);
    EXPECT_FALSE(FWGetCheckBoxValue(d, 36));
    EXPECT_EQ(FWGetRadioButtonSetValue(d, 10), 0);
    TypeInto(d, 35, "3");
    TypeInto(d, 34, "30");
  }));
  ASSERT_TRUE(dialog.Run(s));
  EXPECT_EQ(s.depth, 30);
  EXPECT_EQ(s.bevelSteps, 3);
  EXPECT_FLOAT_EQ(s.bevelAngle, 30);
  EXPECT_EQ(s.frontFaceColor, (RGBColor{127 / 255.0f, 127 / 255.0f, 127 / 255.0f}));
  EXPECT_EQ(Str(s.text), "Ag");
}

// Item 7 reopens the entry: Cancel there keeps text and font; a changed
// text goes to the preview, and Cancel in the settings leaves the caller's.
TEST_F(SettingsDialogTest, TheTextAndFontButtonChangesOnlyThePreviewUntilOk) {
  UI_GlypharDialog dialog;
  TextToolSettings s = Start();
  user->Then(DialogUser::Press(FWKey::kReturn));
  user->Then(DialogUser::Click(kTextAndFontItem));
  user->Then(DialogUser::Press(FWKey::kEscape, [](FWWindow* d) { TypeInto(d, kTextItem, "lost"); }));
  user->Then(DialogUser::Click(kTextAndFontItem, [&](FWWindow*) { EXPECT_EQ(Str(dialog.Preview().Text()), "Ag"); }));
  user->Then(DialogUser::Press(FWKey::kReturn, [](FWWindow* d) { TypeInto(d, kTextItem, "New"); }));
  user->Then(DialogUser::Press(FWKey::kEscape, [&](FWWindow*) { EXPECT_EQ(Str(dialog.Preview().Text()), "New"); }));
  EXPECT_FALSE(dialog.Run(s));
  EXPECT_EQ(Str(s.text), "Ag");
  EXPECT_EQ(Str(s.font.faceName), "DejaVu Sans");
}

// A longest segment of 0 would reach the geometry: the out-of-range alert
// names the range, and cancelling it keeps the earlier value.
TEST_F(SettingsDialogTest, ANumberOutOfItsRangeBringsUpTheAlertAndKeepsTheValue) {
  UI_GlypharDialog dialog;
  TextToolSettings s = Start();
  std::string alert;
  user->Then(DialogUser::Press(FWKey::kReturn));
  user->Then(DialogUser::Press(FWKey::kReturn, [](FWWindow* d) {
    TypeInto(d, 15, "0");
    TypeInto(d, 35, "100000");
  }));
  auto message = [&](FWWindow* d) {
    auto* shown = dynamic_cast<FWStandardAlert*>(d);
    ASSERT_NE(shown, nullptr);
    alert += std::string(shown->GetMessage().CString()) + "\n";
  };
  user->Then(DialogUser::Press(FWKey::kEscape, message));
  user->Then(DialogUser::Press(FWKey::kEscape, message));
  ASSERT_TRUE(dialog.Run(s));
  EXPECT_NE(alert.find("0.01"), std::string::npos) << alert;
  EXPECT_NE(alert.find("100000"), std::string::npos) << alert;
  EXPECT_EQ(s.maxSegmentLength, 100);
  EXPECT_EQ(s.bevelSteps, 0);
}

TEST(SettingsColours, AColourButtonValueTruncatesEachComponent) {
  EXPECT_EQ(ColorValueOf({0.5f, 1, 0}), 0xFF7FFF00u);
  EXPECT_EQ(ColorValueOf({0.999f, 0.004f, 0.0f}), 0xFFFE0100u);
}

}  // namespace
}  // namespace Glyphar

namespace Glyphar {
namespace {

// The darkness of the preview of "Ag" in a font, drawn into an image.
int Ink(const FontChoice& font) {
  ImageBuffer image(FWRect(0, 0, 120, 40));
  FWDrawContext context(&image);
  context.SetForeColorRGB(0, 0, 0);
  context.SetBackColorRGB(255, 255, 255);
  DrawFontListEntry(context, FWRect(0, 0, 120, 40), Bytes("Ag"), font);
  const FWRaster raster = image.Raster();
  int dark = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) dark += 255 - int(raster.Get(x, y) & 0xFF);
  return dark;
}

// The preview finds a face by its full name, so a bold style draws bold.
TEST_F(SettingsDialogTest, ThePreviewDrawsInTheChosenFacesStyle) {
  FontChoice regular, bold;
  regular.faceName = Bytes("DejaVu Sans");
  bold.faceName = Bytes("DejaVu Sans Bold");
  const int plain = Ink(regular), heavy = Ink(bold);
  EXPECT_GT(plain, 20 * 255);
  EXPECT_GT(heavy, plain * 6 / 5) << plain << " " << heavy;
}

}  // namespace
}  // namespace Glyphar
