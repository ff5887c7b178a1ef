// The Help menu: the manual and the six pages go to the desktop's opener
// (a stand-in xdg-open on PATH records what it was given); the manual the
// program carries is written into the documentation folder first.
#include "animator/shell/help_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "animator/shell/app_setup.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "base/files/fs_folders.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"

namespace {

namespace fs = std::filesystem;

class HelpMenu : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    bin_ = folder_ / "bin";
    fs::create_directories(bin_);
    log_ = folder_ / "opened.txt";
    std::ofstream(bin_ / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_.string() << "'\n";
    fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
    docs_ = folder_ / "Documentation";
    fs::create_directories(docs_);
    Atlas::FS_RegisterFolder(kFolderDocuments, Atlas::FS_Locator(docs_.string().c_str()));
    shell_test::ProgramMenus_Install(&state);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  static std::vector<FWUserOp*> HelpItems() {
    std::vector<FWUserOp*> items;
    FWUserOp* help = FWGetMenuRoot() ? FWGetMenuRoot()->FindByPath("Help", nullptr) : nullptr;
    for (FWUserOp* i = help ? help->FirstItem() : nullptr; i; i = i->next) items.push_back(i);
    return items;
  }
  // The opener's arguments once `count` arrived (it runs on its own).
  std::vector<std::string> Opened(std::size_t count) {
    std::vector<std::string> lines;
    for (int wait = 0; wait < 1000 && lines.size() < count; ++wait) {
      lines.clear();
      std::ifstream in(log_);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }
  shell_test::MenuStateDouble state;
  fs::path bin_, log_, docs_;
  std::string oldPath_;
};

TEST_F(HelpMenu, TheManualAndEachPageGoToTheDesktopsOpener) {
  const std::vector<FWUserOp*> items = HelpItems();
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(std::string(items[0]->Text().CString()), "User Manual");
  EXPECT_EQ(std::string(items[6]->Text().CString()), "Report a Problem");

  items[0]->Execute();
  const fs::path manual = docs_ / "Orvane Animator User Manual.pdf";
  std::vector<std::string> opened = Opened(1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], manual.string());
  std::ifstream pdf(manual, std::ios::binary);
  std::string head(5, '\0');
  pdf.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-") << "the manual the program carries";

  // An existing manual is opened as it is.
  std::ofstream(manual, std::ios::trunc) << "%PDF-1.4 edited";
  // One at a time: the openers run on their own and would race to the log.
  for (std::size_t n = 0; n < items.size(); ++n) {
    items[n]->Execute();
    opened = Opened(n + 2);
  }
  ASSERT_EQ(opened.size(), 8u);
  EXPECT_EQ(opened[1], manual.string());
  EXPECT_EQ(opened[2], "https://orvane.example.org/");
  EXPECT_EQ(opened[7], "https://orvane.example.org/forums/issues/");
  std::ifstream kept(manual);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "%PDF-1.4 edited");
}

// Without an opener the items end silently.
TEST_F(HelpMenu, WithoutAnOpenerNothingHappens) {
  setenv("PATH", "/nonexistent", 1);
  for (FWUserOp* item : HelpItems()) item->Execute();
  EXPECT_FALSE(fs::exists(log_));
}

// A manual that cannot be written (its folder is a file) opens nothing and
// raises nothing.
TEST_F(HelpMenu, AManualThatCannotBeWrittenOpensNothing) {
  fs::remove_all(docs_);
  std::ofstream(docs_) << "a file where the folder should be";
  EXPECT_NO_THROW(Help_OpenManual(nullptr));
  Help_OpenHomePage(nullptr);
  const std::vector<std::string> opened = Opened(1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://orvane.example.org/") << "only the page";
}

}  // namespace
