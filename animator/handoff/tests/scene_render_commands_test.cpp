// The render commands: which program renders, when a job is written and
// where, and what the commands leave of the output settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "animator/files/project_state.h"
#include "animator/files/radiosity_settings.h"
#include "animator/handoff/network_render_settings.h"
#include "animator/handoff/radiosity_scene_services.h"
#include "animator/handoff/scene_render_commands.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/scene/map_record.h"
#include "animator/rigging/render_settings_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/shell/app_setup.h"
#include "framework/tests/file_dialog_double.h"
#include "render_command_fixture.h"
#include "writer_test_support.h"

namespace {

using namespace handoff_test;
using ::testing::NiceMock;
using ::testing::Return;

namespace fs = std::filesystem;

// Runs the menu command with nothing refused, then checks its three results: the line logged by
// the started program, the job file, and the output settings that the save dialog changed.
TEST_F(RenderCommandsTest, TheRenderCommandWritesTheJobInTheRendererFolderAndStartsTheRenderer) {
  RenderSceneMenuCommand();
  const std::string started = AwaitStart();
  EXPECT_EQ(started.substr(0, 7), "Radeda ") << started;
  // The logged line starts with the program's name and ends with its argument count, so a last
  // part of " 0" means none were passed. The line must hold at least two characters for this
  // offset to be valid.
  EXPECT_EQ(started.substr(started.size() - 2), " 0") << "no arguments: " << started;
  const DecodedControlFile f = DecodeControlFile(Control());
  EXPECT_EQ(f.Codes().front(), "INIT");
  EXPECT_EQ(dialogs_.titles, (std::vector<std::string>{"Save the rendered frames as:"}));
  EXPECT_EQ(dialogs_.offeredName, "Shot.img") << "the output name, its extension for the type";
  EXPECT_STREQ(Default().name.CString(), "Frame.img");
  EXPECT_EQ(Default().outputFolder.PathString(true), Scratch() + "out/");
  EXPECT_TRUE(feedback.alerts.empty());
}

// Runs the same command once per way of ending early. A marker in the job file shows whether
// anything was written, and the missing log shows whether anything was started.
TEST_F(RenderCommandsTest, RefusalsWriteNothingAndStartNothing) {
  Element* light = Make(kKindLight);
  std::ofstream(Control()) << "earlier job";
  // Two of the cases clear the dialog's answer, so the working one is kept here to be put back
  // before each case.
  const std::string answer = dialogs_.answer;
  const struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<std::string> alerts;
  } cases[] = {
      {"a view through a light", [&] { ON_CALL(views_, GetViewElement()).WillByDefault(Return(light)); },
       {"1 The view does not look through a camera. Choose a camera for the view to render."}},
      {"the replace question answered no", [&] { feedback.yes = false; }, {}},
      {"the save dialog cancelled", [&] { dialogs_.answer.clear(); }, {}},
      {"no project open", [&] { Project_State().open = false; }, {}},
      {"no renderer anywhere",
       [&] {
         // The loop does not put this file back, so the case has to stay last; any case after it
         // would also run without the renderer.
         fs::remove(Programs() + "Radeda");
         dialogs_.answer.clear();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases change state that they share, so everything that permits a render is set again
    // before set() spoils one part of it. The newest ON_CALL wins, which lets this line override
    // the light from the first case and lets that case override this line.
    ON_CALL(views_, GetViewElement()).WillByDefault(Return(camera_));
    feedback.yes = true;
    dialogs_.answer = answer;
    Project_State().open = true;
    c.set();
    feedback.alerts.clear();
    RenderSceneMenuCommand();
    EXPECT_EQ(feedback.alerts, c.alerts);
    // A job file that was deleted fails here too: getline then leaves the string empty, which
    // differs from the marker.
    std::ifstream in(Control());
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "earlier job");
  }
  // One check after the loop covers all the cases, as no pass removes the log.
  EXPECT_FALSE(fs::exists(Log()));
}

// The program's own map records: a cross environment whose image is wider
// than high.  The check's alert says why; the renderer never starts and the
// job file keeps the last job.
TEST_F(RenderCommandsTest, AReflectionImageOfTheWrongShapeStopsTheJobBeforeTheRendererStarts) {
  MapRecords_Install();
  ChangeDefault([](ImageOutputSpec& spec) {
    spec.outputFlags |= 1u << 5;
    if (spec.mapQuality == 0) spec.mapQuality = 2;
  });
  // A rendered group with a reflection map of the projection whose image
  // is of the size given.
  const auto mapped = [&](const char* leaf, std::int16_t projection, std::int32_t width, std::int32_t height) {
    Element* group = Make(kKindGroup);
    groups.flags[group] = 1u << 2 | 1u << 1;
    const std::string image = Scratch() + leaf;
    // The file holds no real image, so the sizes that the check judges can come only from the
    // rectangles set on the map record below.
    std::ofstream(image) << "pixels";
    MapRecord* map = MapRecordCreate(group, 2, projection, 11, 1, nullptr);
    map->imageFile = Loc(image);
    map->imageRect = map->cropRect = FWRect(0, 0, width, height);
    Element_SetTextureMaps(group, map);
    return std::pair{group, map};
  };
  // Projection 9 with 400 by 300 must be reported as no cross. Projection 8 with 256 by 255 must
  // be reported as not square, so a difference of a single pixel is enough.
  const auto [group, map] = mapped("wide sky.png", 9, 400, 300);
  // A second group's angular probe that is not square: the same alert names it.
  const auto [ball, second] = mapped("probe.png", 8, 256, 255);
  std::ofstream(Control()) << "earlier job";
  // With this question answered yes, a refused replacement cannot be what keeps the earlier job;
  // the shape check has to stop the command.
  feedback.yes = true;  // replace the earlier job
  RenderSceneMenuCommand();
  EXPECT_EQ(feedback.alerts.size(), 1u);
  // EXPECT_EQ does not end the test, so the list is brought to exactly one entry. If no alert
  // came, the searches below then fail on an empty string instead of indexing past the end.
  feedback.alerts.resize(1);
  EXPECT_NE(feedback.alerts[0].find("\"wide sky.png\""), std::string::npos) << feedback.alerts[0];
  EXPECT_NE(feedback.alerts[0].find("no cross"), std::string::npos) << feedback.alerts[0];
  EXPECT_NE(feedback.alerts[0].find("\"probe.png\""), std::string::npos) << feedback.alerts[0];
  EXPECT_NE(feedback.alerts[0].find("not square"), std::string::npos) << feedback.alerts[0];
  EXPECT_TRUE(failures.empty()) << "no second report over the alert";
  EXPECT_FALSE(fs::exists(Log())) << "the renderer was started";
  std::ifstream in(Control());
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "earlier job");
  // The maps are detached before they are freed, so neither group is left pointing at released
  // memory. The service is removed last, once the records are gone.
  Element_SetTextureMaps(group, nullptr);
  Element_SetTextureMaps(ball, nullptr);
  MapRecordListFree(map);
  MapRecordListFree(second);
  Materials::Install(nullptr);
}

// Three calls vary one condition at a time: frame 2 to 2 with two strips is refused, the same
// frame with one strip passes, and frames 1 to 3 with two strips pass.
TEST_F(RenderCommandsTest, ASingleFrameInStripsCannotBePng) {
  ImageOutputSpec spec;
  spec.formatCode = kOutputPng;
  spec.stripCount = 2;
  SetRange(2, 2);
  EXPECT_FALSE(Render_CheckOutputFormat(spec));
  EXPECT_EQ(feedback.alerts, (std::vector<std::string>{"1 A single frame in PNG cannot be rendered in strips: set the "
                                                       "strips to 1, or choose another output format."}));
  spec.stripCount = 1;
  EXPECT_TRUE(Render_CheckOutputFormat(spec));
  spec.stripCount = 2;
  SetRange(1, 3);
  EXPECT_TRUE(Render_CheckOutputFormat(spec)) << "a sequence in strips passes";
  // The alerts are not cleared between the calls, so a count that is still 1 shows that both
  // accepted calls were silent.
  EXPECT_EQ(feedback.alerts.size(), 1u);
}

// Each row follows a name through the dialog: the stored name, what is offered for it, what the
// user types, and what is stored afterwards. In the first row the empty name is offered as
// "Shot.img" from "Shot.prj", and the answer "Take" is stored as "Take.img".
TEST_F(RenderCommandsTest, TheChosenNameTakesTheFormatsExtension) {
  const struct Case {
    const char* what;
    std::int16_t format;
    std::string name, answer, offered, stored;
    std::uint32_t folderType;
  } cases[] = {
      {"an empty name proposes the project's", kOutputImage, "", "Take", "Shot.img", "Take.img",
       Atlas::MakeFourCC("TWDI")},
      {"depth output gets .twz", kOutputDepth2, "Depth", "Depth", "Depth", "Depth.twz", 0},
      {"the effects output's type", kOutputEffect1, "Fx", "Fx", "Fx", "Fx", Atlas::MakeFourCC("VMFX")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangeDefault([&](ImageOutputSpec& s) {
      s.formatCode = c.format;
      s.name = FWDynamicString(c.name.c_str());
    });
    dialogs_.answer = Scratch() + "out/" + c.answer;
    ASSERT_TRUE(Render_ChooseOutputFile(camera_, Loc(Scratch() + "Shot.prj")));
    EXPECT_EQ(dialogs_.offeredName, c.offered);
    EXPECT_STREQ(Default().name.CString(), c.stored.c_str());
    EXPECT_EQ(Default().outputFolder.Kind(), c.folderType);
  }
  // An empty answer stands for a cancelled dialog, which the function reports by returning false.
  dialogs_.answer.clear();
  EXPECT_FALSE(Render_ChooseOutputFile(camera_, Loc(Scratch() + "Shot.prj")));
}

TEST_F(RenderCommandsTest, NetworkRenderingWritesAFarmJobAndStartsNothing) {
  NetworkRendering().on = true;
  NetworkRendering().jobName = "Turntable";
  RenderSceneMenuCommand();
  const std::vector<std::string> jobs = JobFolders();
  // This has to be an ASSERT, because the next line reads the first entry and an empty list has
  // none.
  ASSERT_EQ(jobs.size(), 1u);
  // Only the first nine characters are compared, the length of "Turntable", so the folder name may
  // continue after the job name.
  EXPECT_EQ(jobs[0].substr(0, 9), "Turntable");
  EXPECT_FALSE(fs::exists(Control()));
  EXPECT_FALSE(fs::exists(Log()));
}

// Passing a locator to RenderSceneCommand moves the job into that program's folder. The job file
// is still called "Radeda.ccn" there, although the program is called "Renderer".
TEST_F(RenderCommandsTest, AnotherRendererGetsTheJobAndItsFilesInItsOwnFolder) {
  fs::create_directories(Scratch() + "other");
  PlaceStandIn(Scratch() + "other/Renderer");
  const Atlas::FS_Locator other = Loc(Scratch() + "other/Renderer");
  // The menu command stops when no project is open, as the refusal cases show, so a start here
  // proves that this path skips that condition.
  Project_State().open = false;  // another renderer needs no saved project
  Make(kKindGroup);               // read from the empty object file
  RenderSceneCommand(&other);
  const std::string started = AwaitStart();
  EXPECT_EQ(started.substr(0, 9), "Renderer ") << started;
  EXPECT_TRUE(fs::exists(Scratch() + "other/Radeda.ccn"));
  EXPECT_FALSE(fs::exists(Control()));
  EXPECT_TRUE(fs::exists(Scratch() + "other/EmptyGroup.fct")) << "the input files copied beside it";
  EXPECT_FALSE(fs::exists(Scratch() + "other/Shot.prj")) << "the renderer does not read the project";
}

// Stands in for the effect settings and records every set call in order, including one that
// repeats the current value, so a test can check both the final state and the steps to it.
class EffectSwitch : public RenderSettingsServices {
 public:
  bool EffectSettingsEnabled() override { return on; }
  void EffectSettingsSetEnabled(bool value) override {
    on = value;
    changes.push_back(value);
  }
  void EffectSettingsWriteRender(EffectRenderBlock*) override { seenFormat = true; }
  bool on = true;
  bool seenFormat = false;
  std::vector<bool> changes;
};

TEST_F(RenderCommandsTest, ASnapshotOfAnEffectsCameraRendersPlainImagesAndPutsBothBack) {
  EffectSwitch effects;
  // The installed pointer refers to a local object, so it must be taken out again before the test
  // returns.
  RenderSettings::Install(&effects);
  ChangeDefault([](ImageOutputSpec& s) { s.formatCode = kOutputEffect2; });
  {
    // The inner block ends the scope object's life, and its destructor is what restores the format
    // and the effect switch checked after the brace.
    PreviewFormatScope scope(camera_);
    EXPECT_EQ(Default().formatCode, kOutputImage);
    EXPECT_FALSE(effects.on);
  }
  EXPECT_EQ(Default().formatCode, kOutputEffect2);
  EXPECT_TRUE(effects.on);

  // Also when the job cannot be written: the temporary folder is gone.
  fs::remove_all(Scratch() + "temp");
  // The folder registered here does not exist, nor does its parent "gone", which makes writing the
  // job fail.
  Atlas::FS_RegisterFolder(kFolderHandOffTemp, Loc(Scratch() + "gone/temp"));
  RenderSnapshot(4, 0, nullptr);
  EXPECT_EQ(Default().formatCode, kOutputEffect2);
  EXPECT_TRUE(effects.on);
  // The first false and true come from the scope object above, the second pair from the failed
  // snapshot. The pair proves that the snapshot did switch the effects off and on again, which the
  // final state alone could not show.
  EXPECT_EQ(effects.changes, (std::vector<bool>{false, true, false, true}));
  EXPECT_FALSE(fs::exists(Log()));
  RenderSettings::Install(nullptr);
}

TEST_F(RenderCommandsTest, ASnapshotRendersAPreviewAndStartsTheRenderer) {
  RenderSnapshot(4, 1, nullptr);
  // The returned line is not examined; the call is here to wait for the start.
  AwaitStart();
  const DecodedControlFile f = DecodeControlFile(Control());
  EXPECT_EQ(f.Codes().front(), "INIT");
  EXPECT_TRUE(dialogs_.titles.empty()) << "a snapshot asks for no file";
}

}  // namespace

namespace {

// The scene export: writes a marker into the file it is given, when asked
// to succeed.
class SceneExportDouble : public RadiositySceneServices {
 public:
  // The path is recorded and the tick changed before success is decided, so a failed export also
  // leaves a changed copy behind. That lets a test see whether the command discards it.
  bool RadiosityWriteScene(RadiositySettings& settings, const Atlas::FS_Locator& file) override {
    files.push_back(file.PathString());
    settingsSeen = &settings;
    // What a writer changes in the copy it is given.
    settings.nextReloadTick = 4242;
    if (!succeed) return false;
    std::ofstream(file.PathString()) << "scene";
    return true;
  }
  std::vector<std::string> files;
  // Kept only to compare addresses; the object may no longer exist when the test looks, so it must
  // not be dereferenced.
  const RadiositySettings* settingsSeen = nullptr;
  bool succeed = true;
};

// The exporter is installed after the base fixture is ready and removed before the base is torn
// down. As a member it outlives TearDown, so the installed pointer stays valid throughout.
class RadiosityCommandTest : public RenderCommandsTest {
 protected:
  void SetUp() override {
    RenderCommandsTest::SetUp();
    RadiosityScene::Install(&exporter);
  }
  void TearDown() override {
    RadiosityScene::Install(nullptr);
    RenderCommandsTest::TearDown();
  }
  std::string Scene() const { return Programs() + "RadScene.rcn"; }
  SceneExportDouble exporter;
};

TEST_F(RadiosityCommandTest, WithoutARadiosityProgramTheCommandEndsSilently) {
  dialogs_.answer.clear();  // the user does not locate one
  RadiosityRenderMenuCommand();
  EXPECT_TRUE(exporter.files.empty());
  EXPECT_TRUE(feedback.alerts.empty());
  EXPECT_FALSE(fs::exists(Scene()));
  EXPECT_FALSE(fs::exists(Log()));
}

TEST_F(RadiosityCommandTest, TheSceneIsExportedBesideTheProgramWhichIsStartedWithoutArguments) {
  PlaceStandIn(Programs() + "Radiosity");
  RadiosityRenderMenuCommand();
  const std::string started = AwaitStart();
  EXPECT_EQ(started.substr(0, 10), "Radiosity ") << started;
  EXPECT_EQ(started.substr(started.size() - 2), " 0") << "no arguments: " << started;
  EXPECT_EQ(exporter.files, (std::vector<std::string>{Scene()}));
  EXPECT_NE(exporter.settingsSeen, &gRadiositySettings) << "the writer works on a copy";
  // The value 4242 was set by the exporter in its copy, so finding it in the global settings shows
  // that the copy was written back.
  EXPECT_EQ(gRadiositySettings.nextReloadTick, 4242) << "kept once the scene was written";
}

// Three attempts fail at different points: the question is answered no, the exporter returns
// false, and no exporter is installed. The marker and the missing log are checked once after all
// three.
TEST_F(RadiosityCommandTest, ARefusedReplaceOrAFailedExportStartsNothing) {
  PlaceStandIn(Programs() + "Radiosity");
  std::ofstream(Scene()) << "earlier scene";
  feedback.yes = false;
  RadiosityRenderMenuCommand();
  EXPECT_EQ(feedback.questions,
            (std::vector<std::string>{"\"RadScene.rcn\" is already there, from an earlier radiosity export. "
                                      "Replace it?"}));
  // The replace question comes before the export, so a no means that the exporter is not called at
  // all.
  EXPECT_TRUE(exporter.files.empty());
  feedback.yes = true;
  exporter.succeed = false;
  // The settings are global and may still hold 4242 from another test, so the tick is reset to
  // make the check below meaningful.
  gRadiositySettings.nextReloadTick = 0;
  RadiosityRenderMenuCommand();
  // The refused attempt added no entry, so the single one belongs to this failed export.
  EXPECT_EQ(exporter.files.size(), 1u);
  EXPECT_EQ(gRadiositySettings.nextReloadTick, 0) << "a failed export changes no setting";
  RadiosityScene::Install(nullptr);
  RadiosityRenderMenuCommand();
  EXPECT_FALSE(fs::exists(Log())) << "no program started";
  std::ifstream in(Scene());
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "earlier scene");
}

}  // namespace
