// Collect Files, the suite's other programs and the favourite folders, on
// the headless screen.
#include "animator/dialogs/file_collect_dialog.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "animator/dialogs/sibling_programs.h"
#include "animator/dialogs/tests/open_file_test_support.h"
#include "animator/files/project_state.h"
#include "animator/shell/app_setup.h"
#include "animator/shell/prefs_file.h"
#include "base/files/fs_folders.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/file_dialogs.h"

namespace {

namespace fs = std::filesystem;
using Atlas::FS_Locator;

std::string SaveTitle() {
  FWDynamicString text;
  text.SetFromStringList(25125, 2);
  return text.CString();
}

class CollectAndSiblings : public OpenFileTest {
 protected:
  // Runs `act` on the dialog in front once `ready` holds for it.
  void When(std::function<bool(FWWindow*)> ready, std::function<void(FWWindow*)> act) {
    waiting_ = [this, ready = std::move(ready), act = std::move(act)](FWWindow* d) {
      if (!ready(d)) return clicker->LookNext(waiting_, {});
      auto keep = std::move(waiting_);  // act may wait again
      act(d);
    };
    clicker->LookNext(waiting_, {});
  }
  void When(const std::string& title, std::function<void(FWWindow*)> act) {
    When([title](FWWindow* d) { return TitleOf(d) == title; }, std::move(act));
  }
  static std::string NameField(FWWindow* d) {
    FWDynamicString text;
    FWGetEditTextString(d, FD_FileDialogWindow::kNameItem, text);
    return text.CString();
  }
  static std::vector<std::string> Listed(FWWindow* d) {
    std::vector<std::string> names;
    auto* list = dynamic_cast<ListBox*>(d->ViewMngr().FindViewById(FD_FileDialogWindow::kListItem));
    for (std::int32_t i = 0; list && list->GetItem(i); ++i) names.push_back(list->GetItem(i)->GetText().CString());
    return names;
  }
  std::function<void(FWWindow*)> waiting_;
};

// The boxes stand for bits 1 to 7; the rest of the word goes through as
// it came, and the save dialog offers the name without its last extension.
TEST_F(CollectAndSiblings, TheBoxesSetTheirBitsAndTheDestinationIsAskedForOnOK) {
  // The destination dialog starts beside the project.
  Project_State().locator = FS_Locator(scratch.Path("scene.prj.bak").c_str());
  const std::uint32_t settings = 0x1u | (1u << 2) | (1u << 9);
  std::uint32_t out = settings;
  FS_Locator destination;
  std::string offered;
  int destinationAsked = 0;
  clicker->ClickNext(6, [&] {
    clicker->ClickNext(7, [&] {  // bit 2 off
      clicker->ClickNext(12, [&] {
        Key(FWKey::kReturn);
        When(SaveTitle(), [&](FWWindow*) {
          // Cancel there: the collect dialog stays, and OK asks again.
          ++destinationAsked;
          Key(FWKey::kEscape);
          Key(FWKey::kReturn);
          When(SaveTitle(), [&](FWWindow* d) {
            ++destinationAsked;
            offered = NameField(d);
            FWSetEditTextString(d, FD_FileDialogWindow::kNameItem, FWDynamicString("out"), nullptr);
            Key(FWKey::kReturn);
          });
        });
      });
    });
  });
  ASSERT_TRUE(AskFileCollect(FWDynamicString("scene.prj.bak"), out, destination));
  EXPECT_EQ(out, 0x1u | (1u << 1) | (1u << 7) | (1u << 9));
  EXPECT_EQ(destination.PathString(), scratch.Path("out"));
  EXPECT_EQ(offered, "scene.prj");
  EXPECT_EQ(destinationAsked, 2);

  // Cancel: nothing changes.
  std::uint32_t kept = settings;
  FS_Locator none;
  clicker->ClickNext(7, [&] { Key(FWKey::kEscape); });
  EXPECT_FALSE(AskFileCollect(FWDynamicString("scene"), kept, none));
  EXPECT_EQ(kept, settings);
  EXPECT_TRUE(none.IsEmpty());
  Project_State() = ProjectState();
}

// File > Collect Files through its dialogs: the project's copy in the
// folder chosen, and the preferences written after it.
TEST_F(CollectAndSiblings, ACollectionWritesTheProjectCopyAndThenThePreferences) {
  Project_State() = ProjectState();
  Project_State().open = true;
  Project_State().locator = FS_Locator(scratch.Path("trip.prj").c_str());
  Atlas::FS_RegisterStandardFolders();  // the preferences' folder
  FS_Locator preferences;
  Prefs_CurrentLocator(preferences);
  ASSERT_FALSE(preferences.IsEmpty());
  ASSERT_FALSE(fs::exists(preferences.PathString()));
  clicker->ClickNext(7, [&] {
    Key(FWKey::kReturn);
    When(SaveTitle(), [&](FWWindow* d) {
      FWSetEditTextString(d, FD_FileDialogWindow::kNameItem, FWDynamicString("collected"), nullptr);
      Key(FWKey::kReturn);
    });
  });
  CollectProjectFiles();
  const fs::path copy = scratch.Path("collected/trip.prj");
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_TRUE(fs::exists(preferences.PathString())) << preferences.PathString();
  Project_State() = ProjectState();
}

TEST_F(CollectAndSiblings, ARendererBesideTheProgramIsFoundWithoutAskingAnotherIsAskedForEachTime) {
  FWDynamicString name;
  SiblingProgramFileName(kSiblingRenderer, name);
  EXPECT_EQ(std::string(name.CString()), "Radeda");
  SiblingProgramFileName(3, name);
  EXPECT_EQ(name.Length(), 0u);
  FS_Locator program;
  EXPECT_FALSE(SiblingProgramLocator(3, program));
  EXPECT_TRUE(program.IsEmpty());

  Text("programs/Radeda", "#!/bin/sh\n");
  ASSERT_TRUE(FindSiblingProgram(kSiblingRenderer, program));
  EXPECT_EQ(program.PathString(), programs + "/Radeda");
  EXPECT_EQ(Atlas::FourCCText(program.Kind()), "APPL");

  // The radiosity program is nowhere: the Applications dialog lists what
  // may be run, and what the user picks is not kept.
  fs::create_directories(scratch.Path("bin"));
  const std::string standIn = Text("bin/solver", "#!/bin/sh\n");
  ::chmod(standIn.c_str(), 0755);
  Text("bin/readme.txt", "words");
  std::vector<std::vector<std::string>> listed;
  auto showsBin = [](FWWindow* d) {
    for (const std::string& n : Listed(d))
      if (n == "solver") return true;
    return false;
  };
  for (int run = 0; run < 2; ++run) {
    When("Where is the program?", [&](FWWindow* d) {
      FWSetEditTextString(d, FD_FileDialogWindow::kNameItem, FWDynamicString(scratch.Path("bin").c_str()), nullptr);
      Key(FWKey::kReturn);  // a folder's name opens it
      When(showsBin, [&](FWWindow* shown) {
        listed.push_back(Listed(shown));
        Type("solver");
        Key(FWKey::kReturn);
      });
    });
    ASSERT_TRUE(FindSiblingProgram(kSiblingRadiosity, program));
    EXPECT_EQ(program.PathString(), standIn);
    EXPECT_EQ(Atlas::FourCCText(program.Kind()), "APPL");
  }
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], std::vector<std::string>{"solver"});
  // Cancelled: nothing found.
  Answer("");
  EXPECT_FALSE(FindSiblingProgram(kSiblingRadiosity, program));
}

// A folder at the program's name is no program: the user is asked.  A
// program that cannot be started fails aloud.
TEST_F(CollectAndSiblings, AFolderOrAFileThatCannotRunIsNoProgramToStart) {
  fs::create_directories(programs + "/Radeda");
  FS_Locator program;
  Answer("");
  EXPECT_FALSE(FindSiblingProgram(kSiblingRenderer, program));
  EXPECT_ANY_THROW(LaunchProgram(FS_Locator((programs + "/Radeda").c_str())));
  const std::string plain = Text("plain", "#!/bin/sh\n");
  ::chmod(plain.c_str(), 0644);
  // No execute bit: not even the superuser may run it.
  EXPECT_ANY_THROW(LaunchProgram(FS_Locator(plain.c_str())));
  const std::string junk = Text("junk", std::string("\x7f" "ELF\x02\x01", 6));
  ::chmod(junk.c_str(), 0755);
  EXPECT_ANY_THROW(LaunchProgram(FS_Locator(junk.c_str())));
}

TEST_F(CollectAndSiblings, TheFavouriteFoldersAreThoseOfTheShadersAndTheFifthFolder) {
  Atlas::FS_RegisterFolder(kFolderShaders, Atlas::FS_Locator(scratch.Path("shaders").c_str()));
  Atlas::FS_RegisterFolder(kFolderFifth, Atlas::FS_Locator(scratch.Path("fifth").c_str()));
  RegisterFavouriteFolders();
  FS_Locator folder;
  Atlas::FS_ResolveFolder(kFolderFavouriteShaders, folder);
  EXPECT_EQ(folder.PathString(), scratch.Path("shaders"));
  Atlas::FS_ResolveFolder(kFolderFavouriteFifth, folder);
  EXPECT_EQ(folder.PathString(), scratch.Path("fifth"));
}

}  // namespace
