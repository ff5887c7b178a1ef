// Missing files of a project: found by name in the search folders, put to
// the user once per file, and names read from the file that try to leave
// the search folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/env_exception.h"
#include "missing_files_fixture.h"

namespace {

using namespace missing_files_test;

TEST_F(MissingFilesTest, AStoredNameThatClimbsIsLookedForByItsLastComponentInTheSearchFoldersOnly) {
  Touch("etc/passwd");  // where the name leads from the search folder
  Atlas::FS_Locator reference;
  Atlas::FS_LocatorFromStored({"", "gone", "deep", "../etc/passwd"}, reference);
  Atlas::FS_Locator found = reference;
  SearchFolders folders;
  ASSERT_EQ(folders.IndexOf(Loc(Scratch() + "search")), 1);
  ResolvedNames names;
  EXPECT_EQ(FindMissingFile(found, names, folders), kMissingAsk);
  EXPECT_TRUE(found.Equals(reference));

  Touch("search/passwd");
  EXPECT_EQ(FindMissingFile(found, names, folders), kMissingFound);
  EXPECT_EQ(found.PathString(), Scratch() + "search/passwd");

  for (const char* bad : {"..", ".", "", "x/.."}) {
    Atlas::FS_Locator r;
    Atlas::FS_LocatorFromStored({"", "gone", bad}, r);
    Touch("search/x");
    EXPECT_EQ(FindMissingFile(r, names, folders), kMissingAsk) << bad;
  }
}

TEST_F(MissingFilesTest, TwoReferencesToOneMissingFileAskOnce) {
  dialog_.answer = kVerifyRemove;
  MissingFileCheck check = Check();
  Atlas::FS_Locator a = Loc(Scratch() + "gone/box.fact"), b = a;
  EXPECT_EQ(check.Resolve(a), MissingFileCheck::kRemove);
  EXPECT_EQ(check.Resolve(b), MissingFileCheck::kRemove);
  EXPECT_EQ(dialog_.asked, (std::vector<std::string>{"box.fact"}));
}

TEST_F(MissingFilesTest, AFolderTheUserLocatesAFileInIsSearchedForTheNextOnes) {
  Touch("moved/one.fact");
  Touch("moved/two.fact");
  dialog_.answer = kVerifyLocated;
  dialog_.located = Loc(Scratch() + "moved/one.fact");
  MissingFileCheck check = Check();
  Atlas::FS_Locator one = Loc(Scratch() + "gone/one.fact"), two = Loc(Scratch() + "gone/two.fact");
  EXPECT_EQ(check.Resolve(one), MissingFileCheck::kKeep);
  EXPECT_EQ(one.PathString(), Scratch() + "moved/one.fact");
  EXPECT_EQ(check.Resolve(two), MissingFileCheck::kKeep);
  EXPECT_EQ(two.PathString(), Scratch() + "moved/two.fact");
  EXPECT_EQ(dialog_.asked.size(), 1u);
  EXPECT_TRUE(check.Changed());
}

TEST_F(MissingFilesTest, SkipAllAndRemoveAllAnswerTheRestOfThePass) {
  MissingFileCheck check = Check();
  dialog_.answer = kVerifyRemoveAll;
  Atlas::FS_Locator a = Loc(Scratch() + "gone/a"), b = Loc(Scratch() + "gone/b");
  EXPECT_EQ(check.Resolve(a), MissingFileCheck::kRemove);
  EXPECT_EQ(check.Resolve(b), MissingFileCheck::kRemove);
  EXPECT_EQ(dialog_.asked.size(), 1u);

  // A new pass asks again.
  check.BeginPass(kSearchSounds, Atlas::FS_Locator(), {7, 0, 3});
  dialog_.answer = kVerifySkipAll;
  Atlas::FS_Locator c = Loc(Scratch() + "gone/c");
  EXPECT_EQ(check.Resolve(c), MissingFileCheck::kKeep);
  EXPECT_EQ(dialog_.asked.size(), 2u);
  EXPECT_TRUE(check.SkipAll());
}

TEST_F(MissingFilesTest, AModelFileFoundByNameIsUsedAndNamesItsElement) {
  ObjectFile("search/chair.fact");
  Element* model = Model(Scratch() + "gone/chair.fact");
  Element_SetName(model, FWDynamicString("old name"));
  ASSERT_EQ(CountProjectFileReferences(), 1);
  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  Atlas::FS_Locator now;
  ModelFile_GetFileSpec(model, &now);
  EXPECT_EQ(now.PathString(), Scratch() + "search/chair.fact");
  FWDynamicString name;
  Element_GetName(model, name);
  EXPECT_STREQ(name.CString(), "chair.fact");
  EXPECT_TRUE(dialog_.asked.empty());

  // Cancel ends the check with false; what was changed stays.
  Model(Scratch() + "gone/table.fact");
  dialog_.answer = kVerifyCancel;
  EXPECT_FALSE(CheckProjectFiles(Atlas::FS_Locator()));
  EXPECT_EQ(dialog_.prompts, (std::vector<std::string>{"A model file of the scene is missing.|Without it the "
                                                       "model's element is left out of the scene."}));
  ModelFile_GetFileSpec(model, &now);
  EXPECT_EQ(now.PathString(), Scratch() + "search/chair.fact");
}

// A model file that is there but is no object file (overwritten, cut, a
// pipe) cannot be opened: it is looked for by name and put to the user as a
// missing one, and a located file that is none brings the alert naming it
// and the question again.
TEST_F(MissingFilesTest, AModelFileThatIsNoObjectFileIsLookedForAndAskedForAsAMissingOne) {
  handoff_test::FeedbackDouble feedback;
  UserFeedback::Install(&feedback);
  fs::create_directories(Scratch() + "later");
  SearchPathEntry search, later;
  search.folder = Loc(Scratch() + "search");
  later.folder = Loc(Scratch() + "later");
  SearchPaths_Global().Entries(kSearchObjects) = {search, later};
  // Found by name: the folder's file of another kind is passed over.
  Touch("lamp.fact");
  Touch("search/lamp.fact");
  ObjectFile("later/lamp.fact");
  Element* lamp = Model(Scratch() + "lamp.fact");
  // Asked for: the first file located is refused, the second taken.
  Touch("desk.fact");
  ASSERT_EQ(::mkfifo((Scratch() + "shelf.fact").c_str(), 0600), 0);
  ObjectFile("moved/desk.fact");
  fs::create_directories(Scratch() + "elsewhere");
  ObjectFile("elsewhere/shelf.fact");
  Element* desk = Model(Scratch() + "desk.fact");
  Element* shelf = Model(Scratch() + "shelf.fact");
  dialog_.script = {{kVerifyLocated, Loc(Scratch() + "search/lamp.fact")},
                    {kVerifyLocated, Loc(Scratch() + "moved/desk.fact")},
                    {kVerifyLocated, Loc(Scratch() + "elsewhere/shelf.fact")}};
  dialog_.answer = kVerifyCancel;

  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  EXPECT_EQ(dialog_.asked, (std::vector<std::string>{"desk.fact", "desk.fact", "shelf.fact"}));
  EXPECT_EQ(feedback.alerts, (std::vector<std::string>{"1 \"lamp.fact\" holds no objects: it is not an object file."}));
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(lamp, &file);
  EXPECT_EQ(file.PathString(), Scratch() + "later/lamp.fact");
  ModelFile_GetFileSpec(desk, &file);
  EXPECT_EQ(file.PathString(), Scratch() + "moved/desk.fact");
  ModelFile_GetFileSpec(shelf, &file);
  EXPECT_EQ(file.PathString(), Scratch() + "elsewhere/shelf.fact") << "the pipe is never opened";
  UserFeedback::Install(nullptr);
}

TEST_F(MissingFilesTest, SoundsAreLookedForInTheSoundFoldersAndSkipAllEndsTheirPass) {
  fs::create_directories(Scratch() + "sounds");
  Touch("sounds/bell.aiff");
  SearchPathEntry entry;
  entry.folder = Loc(Scratch() + "sounds");
  SearchPaths_Global().Entries(kSearchSounds) = {entry};
  SoundElement* bell = Sound(Scratch() + "gone/bell.aiff");
  SoundElement* horn = Sound(Scratch() + "gone/horn.aiff");
  SoundElement* drum = Sound(Scratch() + "gone/drum.aiff");
  ASSERT_EQ(CountProjectFileReferences(), 3);
  dialog_.answer = kVerifySkipAll;
  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  EXPECT_EQ(dialog_.prompts, (std::vector<std::string>{"A sound of the scene is missing.|"}));
  EXPECT_EQ(bell->file.PathString(), Scratch() + "sounds/bell.aiff");
  EXPECT_EQ(dialog_.asked, (std::vector<std::string>{"horn.aiff"})) << "skip all ends the pass";
  EXPECT_EQ(drum->file.PathString(), Scratch() + "gone/drum.aiff");
  EXPECT_EQ(horn->file.PathString(), Scratch() + "gone/horn.aiff");
}

// The check counts as an unsaved edit only when a reference took a new
// place or went: a project whose files are all where it says opens
// unchanged, so Quit has nothing to ask.
TEST_F(MissingFilesTest, OnlyAReferenceThatMovesOrGoesMakesTheCheckAnEdit) {
  ObjectFile("model.fact");
  Touch("bell.aiff");
  Model(Scratch() + "model.fact");
  Sound(Scratch() + "bell.aiff");
  Posted(0);
  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  EXPECT_FALSE(Posted(kChangeUndoStepClosed));
  {
    MissingFileCheck check = Check();
    Atlas::FS_Locator there = Loc(Scratch() + "model.fact");
    EXPECT_EQ(check.Resolve(there), MissingFileCheck::kKeep);
    EXPECT_FALSE(check.Changed());
  }
  // The user's answers: a file located elsewhere or a removal is an edit, a
  // skipped file stays as read.
  Touch("moved/horn.fact");
  const struct {
    VerifyFileResult answer;
    MissingFileCheck::Outcome outcome;
    bool changed;
  } answers[] = {{kVerifySkip, MissingFileCheck::kKeep, false},
                 {kVerifySkipAll, MissingFileCheck::kKeep, false},
                 {kVerifyLocated, MissingFileCheck::kKeep, true},
                 {kVerifyRemove, MissingFileCheck::kRemove, true},
                 {kVerifyRemoveAll, MissingFileCheck::kRemove, true}};
  for (const auto& a : answers) {
    SCOPED_TRACE(int(a.answer));
    MissingFileCheck check = Check();
    dialog_.answer = a.answer;
    dialog_.located = Loc(Scratch() + "moved/horn.fact");
    Atlas::FS_Locator horn = Loc(Scratch() + "gone/horn.fact");
    EXPECT_EQ(check.Resolve(horn), a.outcome);
    EXPECT_EQ(check.Changed(), a.changed);
  }

  // Found by name in a search folder: the model takes the new place.
  ObjectFile("search/chair.fact");
  Model(Scratch() + "gone/chair.fact");
  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  EXPECT_TRUE(Posted(kChangeUndoStepClosed));
}

}  // namespace

#ifdef TEST_PLUGIN_DIR
namespace {

using namespace missing_files_test;

// A plug-in is looked for in the plug-in folders after the sounds, whose
// skip all does not reach it.  A file of the name that is no library with a
// main entry counts as missing, and one the user locates that is none is
// refused with the alert and asked for again.
TEST_F(MissingFilesTest, PlugInsAreLookedForAsLibrariesAndAWrongFileIsAskedForAgain) {
  for (const char* f : {"plugins", "sounds"}) fs::create_directories(Scratch() + f);
  fs::copy_file(std::string(TEST_PLUGIN_DIR) + "/Capital_64.plf", Scratch() + "plugins/Glow.plf");
  Touch("plugins/Fake.plf");
  SearchPathEntry plugins, sounds;
  plugins.folder = Loc(Scratch() + "plugins");
  sounds.folder = Loc(Scratch() + "sounds");
  SearchPaths_Global().Entries(kSearchPlugIns) = {plugins};
  SearchPaths_Global().Entries(kSearchSounds) = {sounds};
  Sound(Scratch() + "gone/horn.aiff");
  Sound(Scratch() + "gone/drum.aiff");
  PlugInInstance* glow = PlugIn(Scratch() + "gone/Glow.plf", Atlas::MakeFourCC("TWPF"));
  PlugInInstance* fake = PlugIn(Scratch() + "gone/Fake.plf", Atlas::MakeFourCC("TWPM"));
  ASSERT_EQ(CountProjectFileReferences(), 4);
  handoff_test::FeedbackDouble feedback;
  UserFeedback::Install(&feedback);
  dialog_.script = {{kVerifySkipAll, {}},
                    {kVerifyLocated, Loc(std::string(TEST_PLUGIN_DIR) + "/NoEntry_64.plf")},
                    {kVerifyLocated, Loc(std::string(TEST_PLUGIN_DIR) + "/Capital_64.plf")}};
  dialog_.answer = kVerifyCancel;
  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  EXPECT_EQ(dialog_.asked, (std::vector<std::string>{"horn.aiff", "Fake.plf", "Fake.plf"}));
  EXPECT_EQ(dialog_.modes, (std::vector<std::int32_t>{3, 6, 6}));
  EXPECT_EQ(dialog_.prompts.back(), "A plug-in the scene uses is missing.|Without it the plug-in's element renders "
                                    "without it.");
  EXPECT_EQ(feedback.alerts, (std::vector<std::string>{
                                 "1 The file chosen is not a plug-in library. Choose the plug-in's own file."}));
  EXPECT_EQ(glow->location.PathString(), Scratch() + "plugins/Glow.plf");
  EXPECT_EQ(fake->location.PathString(), std::string(TEST_PLUGIN_DIR) + "/Capital_64.plf");
  EXPECT_NE(glow->stateFlags & (1u << 30), 0u);

  // Removed, the instance leaves the live list.
  PlugInInstance* gone = PlugIn(Scratch() + "gone/Lost.plf", Atlas::MakeFourCC("TWPF"));
  plugIns_.pop_back();
  dialog_.script = {{kVerifySkipAll, {}}, {kVerifyRemove, {}}};
  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  bool listed = false;
  for (PlugInInstance* p = PlugInFirstInstance(); p; p = PlugInNextInstance(p)) listed = listed || p == gone;
  EXPECT_FALSE(listed);
  EXPECT_EQ(dialog_.asked.back(), "Lost.plf");
  UserFeedback::Install(nullptr);
}

}  // namespace
#endif

#ifdef TEST_SHADER_DIR
namespace {

using namespace missing_files_test;

// The render layer sets' shaders: each library file is resolved once for
// every shader that uses it; one found by name in the shader folders moves
// them all, a located file that is no layer shader library is refused with
// the note naming it, and a removed one takes its shaders out of their sets.
TEST_F(MissingFilesTest, LayerShaderFilesAreLookedForOnceAndMoveOrLeaveEveryShaderOfThem) {
  fs::create_directories(Scratch() + "shaderlib");
  fs::copy_file(std::string(TEST_SHADER_DIR) + "/layer_test_64.so", Scratch() + "shaderlib/Toon.so");
  Touch("moved/Ink.so");
  SearchPathEntry shaders;
  shaders.folder = Loc(Scratch() + "shaderlib");
  SearchPaths_Global().Entries(kSearchShaders) = {shaders};
  const LayerSetList kept = ProjectLayerSets();
  LayerSetList& list = ProjectLayerSets();
  list.sets.assign(2, LayerSet());
  for (LayerSet& set : list.sets)
    for (const char* name : {"Toon.so", "Ink.so"}) {
      LayerShader shader;
      shader.file = Loc(Scratch() + "gone/" + name);
      set.shaders.push_back(shader);
    }
  ASSERT_EQ(CountProjectFileReferences(), 2) << "one reference a file";
  handoff_test::FeedbackDouble feedback;
  UserFeedback::Install(&feedback);
  dialog_.script = {{kVerifyLocated, Loc(Scratch() + "moved/Ink.so")}, {kVerifyRemove, {}}};
  dialog_.answer = kVerifyCancel;

  EXPECT_TRUE(CheckProjectFiles(Atlas::FS_Locator()));
  EXPECT_EQ(dialog_.asked, (std::vector<std::string>{"Ink.so", "Ink.so"}));
  EXPECT_EQ(dialog_.modes, (std::vector<std::int32_t>{4, 4}));
  EXPECT_EQ(feedback.alerts, (std::vector<std::string>{"1 \"Ink.so\" is not a layer shader library."}));
  for (const LayerSet& set : list.sets) {
    ASSERT_EQ(set.shaders.size(), 1u);
    EXPECT_EQ(set.shaders[0].file.PathString(), Scratch() + "shaderlib/Toon.so");
  }
  UserFeedback::Install(nullptr);
  ProjectLayerSets() = kept;
}

}  // namespace
#endif
