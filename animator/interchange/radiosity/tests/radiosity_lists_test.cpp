// The radiosity record: its defaults, the export lists and the queries the
// scene and the render ask, and where the solution file lies.
#include "animator/interchange/radiosity/radiosity_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "base/files/fs_folders.h"
#include "base/fourcc.h"

namespace fs = std::filesystem;

namespace {

// Gives the first line only, and an empty string when the file cannot be opened, so a missing file
// shows up as a failed comparison and not as an exception.
std::string ReadLine(const fs::path& p) {
  std::ifstream in(p);
  std::string text;
  std::getline(in, text);
  return text;
}

// Checks the settings record and the functions that answer questions about it, using a record
// local to each test. The fixture registers its own folder as the program's temporary folder, so
// temporary results land under root_ and never in the real one. A record gets a project place only
// where a test sets one; without it the result belongs in the temporary folder. The elements' ids
// 7 and 8 let a test see an id copied into a list entry.
class RadiosityListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. An earlier run may have
    // had the same id, so leftovers are removed first; a stray result file would change which
    // place is found.
    root_ = fs::temp_directory_path() / ("radiosity_lists_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "temp");
    fs::create_directories(root_ / "project");
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator((root_ / "temp").c_str()));
    group_.kind = kKindGroup;
    group_.id = 7;
    light_.kind = kKindLight;
    light_.id = 8;
    camera_.kind = kKindCamera;
  }
  void TearDown() override { fs::remove_all(root_); }

  // The four bytes are no complete solution. The tests that use this depend only on whether a file
  // exists at the path.
  static void Touch(const fs::path& p) { std::ofstream(p) << "FORM"; }
  // A solution for an element, as the reader leaves it.
  static void Solve(RadiositySettings& r, Element* e, std::int32_t own = 0) {
    // The reader takes ownership of the solution by the move. Position 40 is an arbitrary mark
    // that RadiosityElementResult is later expected to return.
    auto solution = std::make_unique<RadiositySolution>();
    solution->element = e;
    solution->ownGeometry = own;
    solution->position = 40;
    RadiosityReaderOf(&r).solutions.push_back(std::move(solution));
  }

  fs::path root_;
  Element group_, light_, camera_;
};

TEST_F(RadiosityListsTest, ANewSceneStartsFromTheDefaults) {
  RadiositySettings r;
  // Spoils fields of several kinds, the reader's state included, so that the checks after the init
  // prove a reset and not merely a fresh object's values.
  r.resultName.Set("Other.fac");
  r.reloadMode = 0;
  r.solutionId = 9;
  r.enabled = 0;
  r.lightsSolved = 1;
  r.options.method = 1;
  r.options.timeLimit = 5;
  r.solutionTitle = "old";
  RadiosityReaderOf(&r).state = kReaderWaiting;
  RadiositySettingsInit(&r);
  EXPECT_STREQ(r.resultName.CString(), "Rad00001.fac");
  EXPECT_EQ(r.reloadMode, 1);
  EXPECT_EQ(r.reloadInterval, 1.0f);
  EXPECT_EQ(r.solutionId, 1);
  EXPECT_TRUE(r.enabled);
  EXPECT_FALSE(r.lightsSolved);
  EXPECT_TRUE(r.solutionTitle.empty());
  EXPECT_EQ(RadiosityReaderState(&r), kReaderIdle);
  const RadiositySolutionOptions& o = r.options;
  EXPECT_EQ(o.method, 0);
  EXPECT_EQ(o.oppositeOffset, 0.0001);
  EXPECT_EQ(o.colourOpacity, 1.0);
  EXPECT_EQ(o.timeLimit, 7200);
  EXPECT_EQ(o.visibility, 0);
  EXPECT_EQ(o.visibilityError, 0.1);
  EXPECT_EQ(o.quadLevel, 0);
  EXPECT_EQ(o.patchSubdivisions, 2.0);
  EXPECT_EQ(o.elementSubdivisions, 2.0);
  EXPECT_EQ(o.error, 0.01);
  EXPECT_EQ(o.formFactorError, 4.0);
  EXPECT_EQ(o.areaError, 12.0);
  EXPECT_EQ(o.scheduledIterations, 3);
  EXPECT_EQ(o.bestLevels, 0);
}

TEST_F(RadiosityListsTest, AGroupIsSolvedOnlyWithAnExportedEntryAndASolution) {
  RadiositySettings r;
  // An entry alone makes the group exported but not solved. Solved needs three things at once: the
  // settings enabled, an entry marked as exported, and a loaded solution. The steps below take
  // these away one at a time.
  EXPECT_TRUE(RadiosityAddObject(&r, &group_));
  EXPECT_TRUE(RadiosityObjectExported(&r, &group_));
  EXPECT_FALSE(RadiosityElementSolved(&r, &group_)) << "no solution loaded";
  Solve(r, &group_);
  EXPECT_TRUE(RadiosityElementSolved(&r, &group_));
  EXPECT_TRUE(RadiosityElementSolvedForLights(&r, &group_));
  EXPECT_FALSE(RadiosityElementTessellated(&r, &group_));

  // Lights on solved objects: lights light every group again.
  RadiositySetLightsSolved(&r, true);
  // The flag affects only the question asked for lights; the group itself still counts as solved.
  EXPECT_FALSE(RadiosityElementSolvedForLights(&r, &group_));
  EXPECT_TRUE(RadiosityElementSolved(&r, &group_));

  r.objects.back().exported = 0;
  EXPECT_FALSE(RadiosityElementSolved(&r, &group_));
  // Restored first, so that the next false can come only from the settings being switched off.
  r.objects.back().exported = 1;
  RadiositySetEnabled(&r, false);
  EXPECT_FALSE(RadiosityElementSolved(&r, &group_));
  // Null settings are a valid argument to both queries and mean nothing is solved or enabled.
  EXPECT_FALSE(RadiosityElementSolved(nullptr, &group_));
  EXPECT_FALSE(RadiosityIsEnabled(nullptr));
}

TEST_F(RadiosityListsTest, EntriesAreAddedOnceAndRemovedWithTheirSolution) {
  RadiositySettings r;
  EXPECT_TRUE(RadiosityAddObject(&r, &group_));
  EXPECT_FALSE(RadiosityAddObject(&r, &group_));
  ASSERT_EQ(r.objects.size(), 1u);
  // The counter holds the last id given out, not the next free one: it stands at 1 after the first
  // object received id 1, and the refused second add did not move it.
  EXPECT_EQ(r.nextObjectId, 1);
  EXPECT_EQ(r.objects[0].objectId, 1);
  EXPECT_EQ(r.objects[0].elementId, 7);
  EXPECT_TRUE(r.objects[0].exported);
  EXPECT_FALSE(r.objects[0].keepOwnGeometry);

  EXPECT_TRUE(RadiosityAddLight(&r, &light_));
  EXPECT_FALSE(RadiosityAddLight(&r, &light_));
  EXPECT_FALSE(RadiosityAddLight(&r, &camera_)) << "a camera gives no light";
  EXPECT_EQ(r.lights.size(), 1u);
  EXPECT_TRUE(RadiosityHasData(&r));

  // The solution must go with the entry; it is tied to the element by a plain pointer and would
  // otherwise still be found for it.
  Solve(r, &group_);
  EXPECT_TRUE(RadiosityRemoveObject(&r, &group_));
  EXPECT_EQ(RadiosityFindSolution(&r, &group_), nullptr);
  EXPECT_FALSE(RadiosityElementListed(&r, &group_));
}

TEST_F(RadiosityListsTest, ADeletedLightLeavesTheListAndStopsTheReadBack) {
  RadiositySettings r;
  RadiosityAddLight(&r, &light_);
  // State and count are set by hand to look like a read-back with five records pending. Removing
  // the light must clear both, not just the state.
  RadiosityReaderOf(&r).state = 3;
  RadiosityReaderOf(&r).count = 5;
  RadiosityElementRemoved(&r, &light_);
  EXPECT_TRUE(r.lights.empty());
  EXPECT_EQ(RadiosityReaderState(&r), kReaderIdle);
  EXPECT_EQ(r.reader->count, 0);
}

TEST_F(RadiosityListsTest, TheOutputResultLiesInTheOutputFolderOrBesideTheProject) {
  RadiositySettings r;
  r.projectPlace = Atlas::FS_Locator((root_ / "project" / "Scene.prj").c_str());
  Atlas::FS_Locator out;
  RadiosityOutputLocation(&r, &out);
  // The project place names the project file, and the result takes that file's folder with the
  // result name in it, Rad00001.fac.
  EXPECT_EQ(out.PathString(), (root_ / "project" / "Rad00001.fac").string());
  EXPECT_EQ(out.Kind(), Atlas::MakeFourCC("FACT"));

  fs::create_directories(root_ / "out");
  r.outputFolder = Atlas::FS_Locator((root_ / "out").c_str());
  RadiosityOutputLocation(&r, &out);
  EXPECT_EQ(out.PathString(), (root_ / "out" / "Rad00001.fac").string());
  // The settings still name the output folder, but it is gone from the disk, so the place falls
  // back to the project's folder.
  fs::remove_all(root_ / "out");
  RadiosityOutputLocation(&r, &out);
  EXPECT_EQ(out.PathString(), (root_ / "project" / "Rad00001.fac").string()) << "the folder vanished";

  RadiosityTempLocation(&r, &out);
  EXPECT_EQ(out.PathString(), (root_ / "temp" / "Rad00001.fac").string());
}

// A project never saved has no folder: its solution stays at the temporary
// place, and the render finds it there instead of an empty name.
TEST_F(RadiosityListsTest, AnUnsavedProjectsSolutionIsLocatedAtTheTemporaryPlace) {
  RadiositySettings r;
  Atlas::FS_Locator out;
  RadiosityOutputLocation(&r, &out);
  EXPECT_EQ(out.PathString(), (root_ / "temp" / "Rad00001.fac").string());
  // Locating needs a file that exists, unlike RadiosityOutputLocation, which gives a path either
  // way. On failure locatedResult stays empty.
  EXPECT_FALSE(RadiosityLocateResult(&r, true));
  EXPECT_TRUE(r.locatedResult.IsEmpty());
  Touch(root_ / "temp" / "Rad00001.fac");
  // The argument asks for the output, and with no project place that is the temporary folder, so
  // the file is found there.
  EXPECT_TRUE(RadiosityLocateResult(&r, true));
  EXPECT_EQ(r.locatedResult.PathString(), (root_ / "temp" / "Rad00001.fac").string());

  RadiosityAddObject(&r, &group_);
  Solve(r, &group_, 1);  // with the solver's own geometry
  Atlas::FS_Locator file;
  // The return value is the solution's position within the located file, here the 40 that Solve
  // stored, and the file itself comes back through the last argument.
  EXPECT_EQ(RadiosityElementResult(&r, &group_, &file), 40);
  EXPECT_EQ(file.PathString(), (root_ / "temp" / "Rad00001.fac").string());
}

TEST_F(RadiosityListsTest, LocatingPrefersTheTemporaryResultUnlessAskedForTheOutput) {
  RadiositySettings r;
  r.projectPlace = Atlas::FS_Locator((root_ / "project" / "Scene.prj").c_str());
  Touch(root_ / "project" / "Rad00001.fac");
  // Only the project's file exists so far, so it is found although the temporary place has
  // priority. Once both exist, false gives the temporary file and true the output one.
  EXPECT_TRUE(RadiosityLocateResult(&r, false));
  EXPECT_EQ(r.locatedResult.PathString(), (root_ / "project" / "Rad00001.fac").string());
  Touch(root_ / "temp" / "Rad00001.fac");
  EXPECT_TRUE(RadiosityLocateResult(&r, false));
  EXPECT_EQ(r.locatedResult.PathString(), (root_ / "temp" / "Rad00001.fac").string());
  EXPECT_TRUE(RadiosityLocateResult(&r, true));
  EXPECT_EQ(r.locatedResult.PathString(), (root_ / "project" / "Rad00001.fac").string());
  Atlas::FS_Locator found;
  EXPECT_TRUE(RadiosityFindResultFile(&r, &found));
  EXPECT_EQ(found.PathString(), (root_ / "temp" / "Rad00001.fac").string());

  // Both files are deleted, not just the preferred one; otherwise the search below would still
  // find the project's copy.
  RadiosityResetFiles(&r);
  EXPECT_FALSE(fs::exists(root_ / "temp" / "Rad00001.fac"));
  EXPECT_FALSE(fs::exists(root_ / "project" / "Rad00001.fac"));
  EXPECT_FALSE(RadiosityFindResultFile(&r, &found));
  EXPECT_EQ(r.solutionId, 1);
}

TEST_F(RadiosityListsTest, BindingAfterAReadDropsTheTemporaryResultAndUsesTheOutput) {
  RadiositySettings r;
  r.projectPlace = Atlas::FS_Locator((root_ / "project" / "Scene.prj").c_str());
  // The entry is given the light's pointer but not its id 8; binding fills that in from the
  // element.
  r.lights.push_back({1, &light_, 0});
  Touch(root_ / "temp" / "Rad00001.fac");
  RadiosityBindElements(&r);
  // Unlike a save, binding does not carry the temporary file over to the project: it is deleted,
  // and resultFile names the output place even though no file lies there.
  EXPECT_FALSE(fs::exists(root_ / "temp" / "Rad00001.fac"));
  EXPECT_EQ(r.resultFile.PathString(), (root_ / "project" / "Rad00001.fac").string());
  EXPECT_EQ(r.lights[0].elementId, 8);
}

TEST_F(RadiosityListsTest, ASavedProjectTakesItsSolutionAlong) {
  RadiositySettings r;
  // The result is bound to the temporary place first and the project place set afterwards, the
  // order in which a first save meets them.
  RadiosityUseTempResult(&r);
  std::ofstream(root_ / "temp" / "Rad00001.fac") << "solved";
  r.projectPlace = Atlas::FS_Locator((root_ / "project" / "Scene.prj").c_str());
  RadiosityMoveResultOnSave(&r);
  EXPECT_EQ(ReadLine(root_ / "project" / "Rad00001.fac"), "solved");
  // Saved where the result already lies: nothing is copied.
  RadiosityUseOutputResult(&r);
  // With resultFile already at the output place, source and destination are the same file.
  // Removing the temporary file makes sure the text can only come from the project's own copy,
  // which the second call must leave whole.
  fs::remove(root_ / "temp" / "Rad00001.fac");
  RadiosityMoveResultOnSave(&r);
  EXPECT_EQ(ReadLine(root_ / "project" / "Rad00001.fac"), "solved");
}

}  // namespace
