// The missing-file dialog: its message, its buttons, and locating a file
// with the open dialog of the file's kind, answered on the headless screen.
#include "animator/dialogs/verify_file_dialog.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "animator/dialogs/small_dialogs_install.h"
#include "animator/dialogs/tests/open_file_test_support.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/view.h"

namespace {

using Atlas::FS_Locator;
using VideoImage::Vid_FileLocator;

class VerifyFileDialog : public OpenFileTest {
 protected:
  // These fill the first and the last place of the message, around the file's name and the folder
  // it was in.
  FWDynamicString first{"The image"}, second{"Where is it now?"};
};

TEST_F(VerifyFileDialog, TheMessageNamesTheFileAsItIsAndWhereItWas) {
  // Each name holds a marker that the message itself uses. With repeated replacing, "a^2b.png"
  // would become "amediab.png", since ^2 stands for the place. The empty path has no parts at all
  // and so falls back to an empty name and "Unknown".
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"/media/a^2b.png", "The image \"a^2b.png\" cannot be found on \"media\". Where is it now?"},
      {"/disk/^0^3.png", "The image \"^0^3.png\" cannot be found on \"disk\". Where is it now?"},
      {"", "The image \"\" cannot be found on \"Unknown\". Where is it now?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    DFWModalVerifyFile dialog(kVerifyKindImage, FWDynamicString("a"));
    dialog.SetUp(Vid_FileLocator(FS_Locator(c.path)), first, second, false, false);
    EXPECT_EQ(std::string(dialog.Message().CString()), c.message);
    // Before any button is pressed the answer is already Cancel.
    EXPECT_EQ(dialog.Action(), kVerifyCancel);
  }
}

// The message in the US locale is drawn in font -1 at 10 points, elsewhere
// in the context's own font; the context keeps its font either way.
TEST_F(VerifyFileDialog, TheMessageTakesTheUSFontOnlyInTheUSLocale) {
  DFWModalVerifyFile dialog(kVerifyKindImage, FWDynamicString("a"));
  dialog.SetUp(Vid_FileLocator(FS_Locator("/media/sky.png")), first, second, false, false);
  FWView* message = dialog.ViewMngr().FindViewById(DFWModalVerifyFile::kMessageItem);
  ASSERT_NE(message, nullptr);
  const FWRect box = message->GetFrame();
  const FWFontSpec own{1, 14, 0}, us{-1, 10, 0};
  // Draws on a fresh white image with the context set to its own font, and checks that the drawing
  // gave that font back. The top byte is masked off so that only colours are compared.
  auto pixels = [&](auto draw) {
    ImageBuffer image(FWRect(0, 0, box.right + 4, box.bottom + 4), 32);
    image.Fill(FWColor::RGB(255, 255, 255));
    FWDrawContext context(&image);
    context.SetFont(own);
    draw(context);
    EXPECT_EQ(context.GetFont().family, own.family);
    EXPECT_EQ(context.GetFont().size, own.size);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) out.push_back(image.Row32(y)[x] & 0xFFFFFF);
    return out;
  };
  // Makes the reference picture for a font by drawing the message directly, without the dialog. It
  // puts the context's own font back because the check in pixels applies to this drawing too.
  auto in = [&](const FWFontSpec& font) {
    return pixels([&](FWDrawContext& context) {
      context.SetFont(font);
      const FWString& text = dialog.Message();
      context.DrawStringInBox(box, std::string_view(text.CString(), text.Length()));
      context.SetFont(own);
    });
  };
  const auto drawnUS = in(us), drawnOwn = in(own);
  ASSERT_FALSE(drawnUS == drawnOwn) << "the two fonts must draw differently for the test to tell them apart";
  // "C" names no country and still counts as US. The same dialog is drawn under each locale, so
  // the locale has to be read at drawing time and not when the dialog is built.
  for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    setenv("LC_ALL", locale, 1);
    const auto drawn = pixels([&](FWDrawContext& context) { dialog.DrawUserView(&context, message); });
    const bool ownFont = std::string_view(locale) == "de_DE.UTF-8";
    EXPECT_TRUE(drawn == (ownFont ? drawnOwn : drawnUS)) << "not drawn in " << (ownFont ? "the context's font" : "font -1 at 10");
  }
  // Later tests in this process would otherwise run under the last locale of the loop.
  unsetenv("LC_ALL");
}

TEST_F(VerifyFileDialog, SkipAndDropOffDimTheirButtons) {
  // All four combinations, so that a flag acting on the other pair of buttons would show.
  for (const bool skipOff : {false, true}) {
    for (const bool dropOff : {false, true}) {
      DFWModalVerifyFile dialog(kVerifyKindSound, FWDynamicString("a"));
      dialog.SetUp(Vid_FileLocator(FS_Locator("/x/a.aif")), first, second, skipOff, dropOff);
      for (std::int32_t item : {5, 6, 7, 8}) {
        FWView* button = dialog.ViewMngr().FindViewById(item);
        ASSERT_NE(button, nullptr);
        // Items 5 and 6 are the two skip buttons and follow skipOff; 7 and 8 are the two drop
        // buttons and follow dropOff.
        EXPECT_EQ(button->IsDisabled(), item <= 6 ? skipOff : dropOff) << item;
      }
    }
  }
}

TEST_F(VerifyFileDialog, EachButtonEndsTheDialogWithItsActionAndCancelGivesUp) {
  const struct {
    // Item 4 is not among the buttons the dialog handles itself. It goes through the base class
    // and leaves the stored action at Cancel.
    std::int32_t item;
    VerifyFileResult action;
  } cases[] = {{5, kVerifySkip}, {6, kVerifySkipAll}, {7, kVerifyRemove}, {8, kVerifyRemoveAll}, {4, kVerifyCancel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Vid_FileLocator source(FS_Locator("/gone/a.png"));
    clicker->ClickNext(c.item);
    EXPECT_EQ(AskVerifyFile(source, first, second, kVerifyKindImage, false, false), c.action);
    // Only a located file may replace the source; the other answers leave its path alone.
    EXPECT_EQ(source.Locator().PathString(), "/gone/a.png");
  }
  // Nothing to look for: no dialog.
  Vid_FileLocator none;
  // No click is queued, so a dialog shown here would have nothing to end it. The empty mode must
  // be answered before one is built.
  EXPECT_EQ(AskVerifyFile(none, first, second, kVerifyKindImage, false, false), kVerifySkip);
}

TEST_F(VerifyFileDialog, ALocatedSoundReplacesTheSourceAsASingleFile) {
  const std::string sound = Text("found.aif", "FORM");
  // Made with its flag set to true, so the checks below show that the whole source was replaced,
  // mode included, and not just its path.
  Vid_FileLocator source(FS_Locator("/gone/voice.aif"), true);
  // Return is the dialog's OK, which opens the file question; the text and the second Return
  // answer that one. All keys are queued first because the call blocks until the dialog ends.
  Key(FWKey::kReturn);  // Locate...
  Type(sound);
  Key(FWKey::kReturn);
  EXPECT_EQ(AskLocateFile(source, first, second, kVerifyKindSound), kVerifyLocated);
  EXPECT_EQ(source.Locator().PathString(), sound);
  EXPECT_EQ(source.GetMode(), Vid_FileLocator::kSingleFile);
  EXPECT_FALSE(source.IsSequence());
}

TEST_F(VerifyFileDialog, AModelThatIsNoObjectFileKeepsTheDialogOpen) {
  const std::string junk = Text("junk.fac", "no model at all");
  FS_Locator file("/gone/cube.fac");
  // The open dialog accepts the junk file, but the check of its content then fails and OK is
  // refused. That leaves the missing-file dialog waiting, which is why a last Escape is needed to
  // end it.
  Key(FWKey::kReturn);
  Type(junk);
  Key(FWKey::kReturn);
  Key(FWKey::kEscape);  // back in the missing-file dialog
  EXPECT_EQ(AskLocateFileLocator(file, first, second, kVerifyKindModel), kVerifyCancel);
  EXPECT_EQ(file.PathString(), "/gone/cube.fac");
}

TEST_F(VerifyFileDialog, TheProjectChecksAskThroughTheSlot) {
  // Fills the VerifyFiles slot that the project checks call through. It is emptied again at the
  // end so that other tests do not find it filled.
  SmallDialogs_Install();
  const std::string sound = Text("found.aif", "FORM");
  FS_Locator located;
  Key(FWKey::kReturn);
  Type(sound);
  Key(FWKey::kReturn);
  EXPECT_EQ(VerifyFiles::Get()->VerifyFile(first, second, kVerifyKindSound, FS_Locator("/gone/a.aif"), located),
            kVerifyLocated);
  EXPECT_EQ(located.PathString(), sound);
  // Item 6 answers although no flags were passed, so the slot's question leaves the skip buttons
  // active.
  clicker->ClickNext(6);
  EXPECT_EQ(VerifyFiles::Get()->VerifyFile(first, second, kVerifyKindSound, FS_Locator("/gone/a.aif"), located),
            kVerifySkipAll);
  SmallDialogs_Uninstall();
}

// A folder is no file of any kind: answered with one, the dialog stays
// open and the source keeps its path.
TEST_F(VerifyFileDialog, AFolderAnsweredForTheFileLocatesNothing) {
  const std::string folder = scratch.Path("sounds");
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  // Each of these kinds asks through a different open dialog, so each has to turn the folder down
  // by its own path.
  for (const std::uint32_t kind : {kVerifyKindSound, kVerifyKindImage, kVerifyKindTexture, kVerifyKindModel}) {
    SCOPED_TRACE(kind);
    FS_Locator file("/gone/voice.aif");
    Key(FWKey::kReturn);  // Locate...
    Type(folder);
    Key(FWKey::kReturn);
    Key(FWKey::kEscape);  // the open dialog, if it stayed
    Key(FWKey::kEscape);  // the missing-file dialog
    EXPECT_EQ(AskLocateFileLocator(file, first, second, kind), kVerifyCancel);
    EXPECT_EQ(file.PathString(), "/gone/voice.aif");
  }
}

// The missing name is a folder, very long, or not UTF-8: the message still
// names it and the dialog answers.
TEST_F(VerifyFileDialog, AFolderOrAnOddNameAsTheMissingFileStillAsks) {
  const std::string longName = std::string(300, 'n') + ".png";
  // Two bytes are added per round, so the name ends at 300 bytes but only 150 characters. That
  // separates a limit counted in bytes from one counted in characters.
  std::string utf8;
  while (utf8.size() < 300) utf8 += "\xc3\xa9";
  // The cases are a trailing slash, the root alone, two names longer than the message can be, and
  // bytes that are never valid UTF-8 followed by a marker.
  for (const std::string& path : {std::string("/media/pics/"), std::string("/"), "/d/" + longName,
                                  "/d/" + utf8 + ".png", std::string("/d/\xff\xfe^1.png")}) {
    SCOPED_TRACE(path);
    DFWModalVerifyFile dialog(kVerifyKindImage, FWDynamicString("a"));
    dialog.SetUp(Vid_FileLocator(FS_Locator(path.c_str())), first, second, false, false);
    // The names alone pass 255 bytes, so the message has to be cut short and not overflow.
    EXPECT_LE(dialog.Message().Length(), 255u);
    Vid_FileLocator source(FS_Locator(path.c_str()));
    // The dialog above was only set up. This one is run, to show that such a name does not keep
    // the buttons from answering.
    clicker->ClickNext(5);
    EXPECT_EQ(AskVerifyFile(source, first, second, kVerifyKindImage, false, false), kVerifySkip);
  }
}

}  // namespace
