// The roads of a light's photon-map file and of the bake's database options
// in the started program: the light dialog's popups open the dialogs from
// the program's resource file, and what the user does there reaches the
// light and the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "animator/elements/light_dialog.h"
#include "animator/elements/photon_dialogs.h"
#include "animator/elements/photon_map_files.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/static_text.h"
#include "framework/file_dialogs.h"
#include "framework/idle.h"
#include "framework/view_manager.h"

namespace {

namespace fs = std::filesystem;

// An id that finds no StaticText gives an empty string, so a wrong id shows up as a failed
// comparison in the test, not as a crash.
std::string Label(FWWindow* w, std::int32_t id) {
  auto* text = FWFindControl<StaticText>(w, id);
  return text ? std::string(text->GetLabelText().Data(), text->GetLabelText().Length()) : "";
}

void Click(FWWindow* w, std::int32_t id) { w->DoControl(w->ViewMngr().FindViewById(id)); }

// The save dialog taken as it opens: the folder and name it proposes.
class AcceptSaveDialog : public FWIdleTimer {
 public:
  // Null means there is no dialog to act on at this firing, so nothing is clicked.
  void Fire() override {
    auto* dialog = started_program::ModalOrRetry<FD_FileDialogWindow>(this);
    if (!dialog) return;
    Click(dialog, FD_FileDialogWindow::kOKItem);
  }
};

// The photon-map file dialog: a new file named, its texts read, then OK.
class NameNewFile : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = started_program::ModalOrRetry<DPhotonMapFileDialog>(this);
    if (!dialog) return;
    before = Label(dialog, DPhotonMapFileDialog::kPath);
    // Armed before the click on New, because the save dialog opens inside that click and the
    // status is read as soon as it returns.
    FWIdleTimer::StartOnce(&save, 10);
    Click(dialog, DPhotonMapFileDialog::kNew);
    status = Label(dialog, DPhotonMapFileDialog::kStatus);
    Click(dialog, 1);
  }
  AcceptSaveDialog save;
  std::string before, status;
};

// Answers the bake options dialog: keeps the radius text for the test, types 250 as the count and
// presses OK, item 1.
class SetSegmentsCount : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = started_program::ModalOrRetry<DPhotonMapBakeDialog>(this);
    if (!dialog) return;
    radius = Label(dialog, DPhotonMapBakeDialog::kMinRadius);
    FWSetEditTextString(dialog, DPhotonMapBakeDialog::kCount, FWDynamicString("250"), nullptr);
    Click(dialog, 1);
  }
  std::string radius;
};

class PhotonMapRoad : public started_program::StartedProgram {
 protected:
  // Makes a project, adds a light named "Key" and opens the light dialog on it. The program must
  // have been started; what comes back is the light's record, not its element.
  LightElement* ShownLight() {
    files_.next = (scratch_ / "scene.prj").string();
    Menu(1);
    Element* light = Element_Create(kKindLight);
    Element_SetName(light, FWDynamicString("Key"));
    Element_AddToScene(light);
    OpenLightDialogFor(light);
    return Light_Record(light);
  }
  // Sets the popup's value, then passes the control to the dialog as a user's pick would be; the
  // value goes first so that the handler reads the new entry.
  void Choose(std::int32_t id, std::int32_t entry) {
    FWSetPopupValue(LightDialog(), id, entry, nullptr);
    Click(LightDialog(), id);
  }
};

TEST_F(PhotonMapRoad, ANewFileNamedInTheFileDialogBecomesTheLightsFileBesideTheProject) {
  ASSERT_TRUE(Start()->Started());
  LightElement* key = ShownLight();
  ASSERT_TRUE(Project_State().open);
  Project_State().locator = Atlas::FS_Locator((scratch_ / "scene.prj").c_str());
  NameNewFile answer;
  // The answering timer starts before Choose, since the file dialog runs within that call and
  // needs something to close it.
  FWIdleTimer::StartOnce(&answer, 10);
  Choose(160, 2);
  EXPECT_EQ(answer.before, "N/A");
  EXPECT_EQ(answer.status, "File not found") << "the renderer makes the file";
  const fs::path folder = scratch_ / kPhotonMapsFolder;
  EXPECT_TRUE(fs::is_directory(folder));
  const std::string file = key->photonMapSettings.file.PathString();
  EXPECT_EQ(fs::path(file).parent_path(), folder) << file;
  // rfind at position 0 tests for a prefix: a name starting with "Key" gives 0, while one with
  // "Key" further in gives npos.
  EXPECT_EQ(fs::path(file).filename().string().rfind("Key", 0), 0u) << file;
  EXPECT_EQ(key->photonMapSettings.GetFileMode(), 2);
  // Record and popup are checked separately, as the choice has to reach both.
  EXPECT_EQ(FWGetPopupValue(LightDialog(), 160), 2);
}

TEST_F(PhotonMapRoad, TheDatabaseOptionsEditTheScenesBakeSettingsOnOK) {
  ASSERT_TRUE(Start()->Started());
  LightElement* key = ShownLight();
  // The bake settings belong to the whole program, not to this light, so a copy is kept and put
  // back at the end. The checks in between are EXPECTs, which let a failing test still reach that
  // last line.
  const PhotonBakeSettings saved = PhotonBakeSettings::Current();
  key->photonMapSettings.SetFlag(PhotonMapSettings::kPhotonMapOn, true);
  key->photonMapSettings.SetBakeMode(2);  // the popup's entry again opens the options
  SetSegmentsCount answer;
  FWIdleTimer::StartOnce(&answer, 10);
  Choose(165, 2);
  EXPECT_EQ(answer.radius.rfind("Min Radius = ", 0), 0u) << answer.radius;
  // The radius text has to name the light as well, which ties the dialog to the light it was
  // opened from.
  EXPECT_NE(answer.radius.find("(Key)"), std::string::npos) << answer.radius;
  EXPECT_EQ(PhotonBakeSettings::Current().segmentsCount, 250);
  EXPECT_TRUE(key->photonMapSettings.BakesToDatabase());
  PhotonBakeSettings::Current() = saved;
}

}  // namespace
