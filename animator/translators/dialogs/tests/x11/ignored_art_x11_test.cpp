// The left-out art dialog on the test display: an art file holding text
// and an image stops its import on the dialog, shown over the main window
// with each kind once in the order met under the translators' note; Return
// imports the rest, Escape nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animator/translators/ai/fm_ai_importer.h"
#include "animator/translators/dialogs/translator_dialogs_install.h"
#include "animator/translators/model_import_dialog_services.h"
#include "animator/translators/model_road.h"
#include "animator/translators/tw_translator.h"
#include "base/files/atlas_modules.h"
#include "base/files/fs_locator.h"
#include "base/files/resource_file.h"
#include "base/files/strm_file_stream.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/static_text.h"
#include "framework/dialogs.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/modal_stack.h"
#include "framework/tests/x11/x11_test_display.h"
#include "framework/view_manager.h"

namespace {

namespace fs = std::filesystem;

// What the dialog showed while it waited for its answer.
struct Seen {
  bool shown = false;
  std::vector<std::string> rows;
  std::string note;
  int darkListPixels = 0;
};

class IgnoredArtX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("SUITE_TEST_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no test display (SUITE_TEST_DISPLAY)";
    AtlasStartup();
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    ASSERT_NE(resources_, 0);
    std::unique_ptr<FWX11WindowSystem> system = x11_test::ConnectToTestDisplay();
    // Dialogs the main frame owns paint only once it shows, as in the program.
    system->ShowWindow(system->MainWindow(), true);
    x11_ = system.get();
    FWSetWindowSystem(std::move(system));
    new FWApp;
    TranslatorDialogs_Install();
    folder_ = fs::temp_directory_path() / ("ignored-art-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    if (!x11_) return;
    ModelImportDialogs::Install(nullptr);
    BabelLib::ImportSettingsGet() = {};
    FWFlushDeferredDeletes();
    FWDeleteApp();
    FWGetEventManager()->ResetQuit();
    FWGetModalStack() = {};
    FWSetWindowSystem(nullptr);
    CloseResourceFile(resources_);
    AtlasShutdown();
    fs::remove_all(folder_);
  }

  // The art imported with the dialog answered by the key typed into it on
  // the display, after what it shows is read.
  Seen ImportAnswering(const std::string& body, const char* key) {
    const fs::path path = folder_ / "left-out.eps";
    std::ofstream(path, std::ios::binary) << body;
    BabelLib::ImportSettingsGet().importSourcePath = path.string();
    BabelLib::ImportSettingsGet().importSourceName = "left-out.eps";
    Seen seen;
    // Run by the dialog's loop before its first message: the dialog is up.
    FWSetOpenQueueStart([&] {
      auto* dialog = dynamic_cast<FWModalDialog*>(FWGetEventDispatcher()->GetTargetWindow());
      if (!dialog) return;
      seen.shown = dialog->IsVisible();
      if (auto* list = dynamic_cast<ListBox*>(dialog->ViewMngr().FindViewById(3))) {
        ListTraversal<ListBoxItem> walk(&list->Items());
        for (ListBoxItem* item = walk.First(); item; item = walk.Next())
          seen.rows.emplace_back(item->GetText().Data(), item->GetText().Length());
        FWUpdateWindowNow(dialog->GetNativeWindow());
        FWRect f = list->GetFrame();
        const FWPoint origin = list->GetContentOrigin();
        f.Offset(std::int16_t(origin.h + dialog->GetOriginH()), std::int16_t(origin.v + dialog->GetOriginV()));
        for (std::uint32_t p : x11_test::ShownPixels(*x11_, dialog->GetNativeWindow(),
                                                     FWPixelRect{f.left + 2, f.top + 2, f.right - 2, f.bottom - 2}))
          seen.darkListPixels += (p >> 16 & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
      }
      const FWString& note = FWGetStaticText(dialog, 4);
      seen.note.assign(note.Data(), note.Length());
      const std::string type = "DISPLAY=" + std::string(std::getenv("SUITE_TEST_DISPLAY")) + " xdotool key --window " +
                               std::to_string(x11_->XWindowOf(dialog->GetNativeWindow())) + " " + key +
                               " >/dev/null 2>&1";
      EXPECT_EQ(std::system(type.c_str()), 0) << type;
    });
    Atlas::Strm_FileStream in(Atlas::FS_Locator(path.string().c_str()), Atlas::kStrmRead);
    ImportOptions options;
    options.skipOptionsDialog = true;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    importer_.Import(target_, in, options);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    FWSetOpenQueueStart(nullptr);
    return seen;
  }
  int Groups() {
    int n = 0;
    for (GroupSpace::Group* g = target_.FirstGroup(); g; g = target_.NextGroup()) ++n;
    return n;
  }

  FWX11WindowSystem* x11_ = nullptr;
  int resources_ = 0;
  fs::path folder_;
  BabelLib::Fm_AI_Importer importer_;
  TW_Translator target_;
};

// Text, an image and text again around a filled square.
const std::string kArt =
    "%!PS-Adobe-3.0\n%%Creator: test\n%%EndComments\n"
    "0 To\n(Hello) Tx\nTO\n"
    "1 2 3 4 5 6 7 8 9 10 11 12 13 XI\n"
    "0 To\n(again) Tx\nTO\n"
    "0 0 m\n10 0 l\n10 10 l\n0 10 l\nf\n";

TEST_F(IgnoredArtX11, TextAndAnImageAreListedOnceEachUnderTheNote) {
  const Seen seen = ImportAnswering(kArt, "Return");
  ASSERT_TRUE(seen.shown) << "the import did not stop on the dialog";
  EXPECT_EQ(seen.rows, (std::vector<std::string>{"Text Object", "Image"}));
  EXPECT_EQ(seen.note, "This file contains items that cannot be imported. They will be left out.");
  EXPECT_GT(seen.darkListPixels, 20) << "the rows' text reached the display";
  EXPECT_GT(Groups(), 0) << "Return imports the rest";
}

TEST_F(IgnoredArtX11, EscapeImportsNothing) {
  const Seen seen = ImportAnswering(kArt, "Escape");
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(Groups(), 0);
}

}  // namespace
