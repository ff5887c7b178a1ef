// The about box of a plug-in, opened on the test plug-ins through the
// plug-in host: the texts of their 'INFO' answer, the note of flag bit 31,
// the bound of the texts, and an 'INFO' that fails.
#include "animator/dialogs/plugin_about_dialog.h"

#include <optional>
#include <string>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/plugin_host/tests/plugin_test_support.h"
#include "framework/controls/control_access.h"
#include "framework/controls/static_text.h"

namespace {

struct Shown {
  std::string kind, name, version;
  std::string author, copyright, description;
  bool icon = false;
};

class PlugInAboutTest : public plugin_test::PlugInHostTest {
 protected:
  void SetUp() override {
    PlugInHostTest::SetUp();
    ws = screen_.Start();
  }
  void TearDown() override {
    screen_.Stop();
    PlugInHostTest::TearDown();
  }

  // The about box of the module installed as the only entry of a gallery of
  // its kind, as shown; Escape closes it.  Nothing when no box opened.
  std::optional<Shown> About(const std::string& module, std::uint32_t kind = kPlugInKindModel,
                             std::int32_t entry = 1) {
    const std::string extension = kind == kPlugInKindFlare ? ".plf" : ".plm";
    const std::filesystem::path file = Install(module + extension, module + extension);
    PlugInGallery gallery(kind, kind == kPlugInKindFlare ? kPlugInCreatorFlare : kPlugInCreatorModel);
    gallery.Add(FWStr<255>((module + extension).c_str()), Atlas::FS_Locator(file.c_str()));
    std::optional<Shown> shown;
    DialogClicker clicker;
    clicker.LookNext(
        [&](FWWindow* front) {
          auto* box = dynamic_cast<DFWModalPlugAbout*>(front);
          if (!box) return;
          Shown s;
          auto text = [&](int item) {
            auto* t = FWFindControl<StaticText>(front, item);
            return t ? std::string(t->GetLabelText().CString()) : std::string("<missing>");
          };
          s.kind = text(kPlugInAboutKind);
          s.name = text(kPlugInAboutName);
          s.version = text(kPlugInAboutVersion);
          s.author = box->Author().CString();
          s.copyright = box->Copyright().CString();
          s.description = box->Description().CString();
          s.icon = box->HasIcon();
          shown = s;
        },
        [&] {
          ws->SetFocus(0);
          ws->InjectKeyDown(FWKey::kEscape);
          ws->InjectKeyUp(FWKey::kEscape);
        });
    ShowPlugInAbout(gallery, entry);
    EXPECT_EQ(FWGetModalStack().count, 0);
    // The short-lived instance is gone whatever happened.
    EXPECT_EQ(PlugInFirstInstance(), nullptr);
    return shown;
  }

  static std::string Note() {
    FWStr<255> note;
    note.SetFromStringList(kPlugInAboutNoteList, kPlugInAboutNoteEntry);
    return note.CString();
  }

  FWHeadlessWindowSystem* ws = nullptr;
  HeadlessDialogScreen screen_;
};

TEST_F(PlugInAboutTest, TheBoxShowsThePlugInsInfoTextsWithItsLineBreaks) {
  const std::optional<Shown> shown = About("about");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->kind, "Model plug-in");
  EXPECT_EQ(shown->name, "About Test");
  EXPECT_EQ(shown->version, "3000000000");  // unsigned, in decimal
  EXPECT_EQ(shown->author, "A. Writer");
  EXPECT_EQ(shown->description, "Two\rlines");
  // Bit 31 clear: no note.
  EXPECT_EQ(shown->copyright, "(c) Test Makers\rAll rights kept");
  EXPECT_TRUE(shown->icon);
}

TEST_F(PlugInAboutTest, FlagBit31AddsTheNoteAndTheCopyrightStopsAt255Characters) {
  ASSERT_FALSE(Note().empty());
  const std::optional<Shown> noted = About("about_1");
  ASSERT_TRUE(noted);
  EXPECT_EQ(noted->copyright, "(c) Test Makers\rAll rights kept\r" + Note());

  // A copyright of the full 255 characters has no room left for the note.
  const std::optional<Shown> full = About("about_2");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->copyright, std::string(255, 'c'));
}

TEST_F(PlugInAboutTest, AFailedInfoOpensAnEmptyBoxWithoutAnIcon) {
  const std::optional<Shown> shown = About("about_3");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->kind, "");
  EXPECT_EQ(shown->name, "");
  EXPECT_EQ(shown->version, "");
  EXPECT_EQ(shown->author, "");
  EXPECT_EQ(shown->copyright, "");
  EXPECT_EQ(shown->description, "");
  EXPECT_FALSE(shown->icon);
}

TEST_F(PlugInAboutTest, AFlareGalleryNamesFlaresAndAnEntryOutsideTheGalleryOpensNothing) {
  const std::optional<Shown> flare = About("flare", kPlugInKindFlare);
  ASSERT_TRUE(flare);
  EXPECT_EQ(flare->kind, "Flare plug-in");
  EXPECT_FALSE(About("about", kPlugInKindModel, 2));
}

}  // namespace
