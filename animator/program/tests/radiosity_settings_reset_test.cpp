// The radiosity export settings belong to their project: a new project and
// an opened one that stores no export folder start from the defaults, not
// from the export folder and job name of the project before, through the
// File menu and through the project operations themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/files/radiosity_settings.h"
#include "animator/program/tests/started_program.h"
#include "rendered_scene_fixture.h"

namespace {

// The export folder and job name a user gave the project in the dialog.
void GiveExportSettings(const std::filesystem::path& folder) {
  RadiositySettings& r = GetRadiositySettings();
  r.outputFolder = Atlas::FS_Locator((folder / "exports").c_str());
  r.resultName.Set("Old job");
}

void ExpectDefaults() {
  const RadiositySettings& r = GetRadiositySettings();
  EXPECT_TRUE(r.outputFolder.IsEmpty());
  EXPECT_EQ(std::string(r.resultName.CString()), kRadiosityDefaultResultName);
}

class RadiositySettingsReset : public started_program::StartedProgram {
 protected:
  void GiveExportSettings() { ::GiveExportSettings(scratch_); }
};

class RadiositySettingsResetOperations : public rendered_scene::RenderedSceneTest {};

TEST_F(RadiositySettingsResetOperations, NewProjectAndOpenProjectStartFromTheDefaults) {
  const Atlas::FS_Locator plain((folder_ / "plain.prj").c_str());
  ASSERT_TRUE(NewProject(plain)) << LastAlert();
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "other.prj").c_str()))) << LastAlert();
  GiveExportSettings(folder_);
  FreeScene();
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "third.prj").c_str()))) << LastAlert();
  {
    SCOPED_TRACE("new");
    ExpectDefaults();
  }
  GiveExportSettings(folder_);
  FreeScene();
  ASSERT_TRUE(SetProjectLocator(plain));
  ASSERT_TRUE(OpenProject()) << LastAlert();
  {
    SCOPED_TRACE("open");
    ExpectDefaults();
  }
}

TEST_F(RadiositySettingsReset, NewAndOpenStartFromTheDefaultsNotThePreviousProjects) {
  ASSERT_TRUE(Start()->Started());
  // A project saved with the defaults.
  const std::string plain = (scratch_ / "plain.prj").string();
  files_.next = plain;
  Menu(1);  // New
  ASSERT_TRUE(Project_State().open);
  Menu(9);  // Save
  Menu(5);  // Close

  files_.next = (scratch_ / "other.prj").string();
  Menu(1);
  GiveExportSettings();
  Menu(5);
  files_.next = (scratch_ / "third.prj").string();
  Menu(1);
  {
    SCOPED_TRACE("new");
    ExpectDefaults();
  }
  GiveExportSettings();
  files_.next = plain;
  Menu(2);  // Open, over the open project
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  {
    SCOPED_TRACE("open");
    ExpectDefaults();
  }
  Menu(5);
}

}  // namespace
