// Collecting a project's files into one folder, over a scene of model files,
// maps and sounds whose files a scratch folder holds.
#include "animator/files/collect_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "animator/elements/records/light_record.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/project_state.h"
#include "animator/files/radiosity_settings.h"
#include "animator/files/render_settings_chunks.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/sound_element_record.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"

namespace {

namespace fs = std::filesystem;

// The user: answers the replace questions in turn (then Cancel), and the
// failure reports with the go-on answer; every text asked is noted.
class Answers : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString& text) override {
    alerts.push_back(text.CString());
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString& text) override {
    questions.push_back(text.CString());
    if (replies.empty()) return kAnswerCancel;
    const ThreeWayAnswer a = replies.front();
    replies.erase(replies.begin());
    return a;
  }
  bool AskYesNo(const FWString& text) override {
    reports.push_back(text.CString());
    return goOn;
  }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}

  std::vector<ThreeWayAnswer> replies;
  bool goOn = false;
  std::vector<std::string> questions, reports, alerts;
};

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CollectFilesTest : public scene_test::SceneTest {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;

  void SetUp() override {
    SceneTest::SetUp();
    root_ = fs::temp_directory_path() /
            ("collect-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "project");
    fs::create_directories(root_ / "elsewhere");
    project_ = root_ / "project" / "scene.prj";
    Write(project_, "the project as saved");
    Project_State() = ProjectState();
    Project_State().open = true;
    Project_State().locator = Atlas::FS_Locator(project_.c_str());
    UserFeedback::Install(&user_);
  }
  void TearDown() override {
    UserFeedback::Install(nullptr);
    // The maps go before their owners, which have no materials to free them.
    for (auto [owner, map] : maps_) {
      Element_SetTextureMaps(owner, nullptr);
      delete map;
    }
    for (Element* m : models_) {
      ElementList_Remove(m);
      ModelFile_Free(m);
    }
    for (SoundElement* s : sounds_) {
      ElementList_Remove(s);
      delete s;
    }
    Project_State() = ProjectState();
    SceneTest::TearDown();
    fs::remove_all(root_);
  }
  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  fs::path File(const std::string& name, const std::string& text) {
    const fs::path path = root_ / "elsewhere" / name;
    Write(path, text);
    return path;
  }
  Element* Model(const fs::path& file) {
    Element* m = ModelFile_Create();
    const Atlas::FS_Locator locator(file.c_str());
    ModelFile_SetFileSpec(m, &locator);
    Element_AddToScene(m);
    models_.push_back(m);
    return m;
  }
  void Sound(const fs::path& file) {
    auto* sound = new SoundElement;
    if (ElementKind_StorageClass(kKindSound) == kStorageFull) Element_InitFull(sound, kKindSound);
    else Element_InitLight(sound, kKindSound);
    sound->file = Atlas::FS_Locator(file.c_str());
    Element_AddToScene(sound);
    sounds_.push_back(sound);
  }
  // A map of the role (1 texture, 2 reflection) on a new group.
  void Map(const fs::path& image, std::int16_t role, std::int16_t projection = 1) {
    Element* owner = Add(kKindGroup);
    auto* map = new MapRecord;
    Atlas::ObjectNodeInit(map, kObjectTextureMap, 0);
    map->owner = owner;
    map->role = role;
    map->projection = projection;
    map->imageFile = VideoImage::Vid_FileLocator(Atlas::FS_Locator(image.c_str()));
    Element_SetTextureMaps(owner, map);
    maps_.push_back({owner, map});
  }
  CollectOptions Into(const fs::path& folder, std::uint32_t subFolders) {
    CollectOptions options;
    options.destination = Atlas::FS_Locator(folder.c_str());
    options.subFolders = subFolders;
    return options;
  }
  static std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_, project_;
  Answers user_;
  std::vector<SoundElement*> sounds_;
  std::vector<Element*> models_;
  std::vector<std::pair<Element*, MapRecord*>> maps_;
};

TEST(CollectFolderName, OnlyAProjectExtensionAfterAtLeastOneCharacterGoes) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.prj", "a"}, {".prj", ".prj"}, {"Scene.PRJ", "Scene"}, {"scene", "scene"}, {"x.prj.bak", "x.prj.bak"}};
  for (const auto& [leaf, folder] : cases) {
    FWDynamicString out;
    CollectDefaultFolderName(FWDynamicString(leaf), out);
    EXPECT_STREQ(out.CString(), folder) << leaf;
  }
}

TEST_F(CollectFilesTest, ATextureOfTwoMapsIsCopiedOnceAndATextureThatIsAlsoAReflectionGoesIntoBoth) {
  const fs::path wood = File("wood.png", "wood"), sky = File("sky.png", "sky");
  Map(wood, 1);
  Map(root_ / "elsewhere" / "WOOD.png", 1);  // the same file named in another case
  Map(sky, 1);
  Map(sky, 2);
  Model(File("cube.fact", "cube"));
  Sound(File("tick.wav", "tick"));
  FileCollectList list;
  GatherProjectFiles(list);
  ASSERT_EQ(list.Entries().size(), 5u);
  CollectOptions options = Into(root_ / "out", 0xfe);
  ASSERT_TRUE(CollectProjectFilesInto(options));
  EXPECT_EQ(Listing(root_ / "out"),
            (std::vector<std::string>{"Objects", "Objects/cube.fact", "Reflections", "Reflections/sky.png", "Sounds",
                                      "Sounds/tick.wav", "Textures", "Textures/sky.png", "Textures/wood.png",
                                      "scene.prj"}));
  EXPECT_EQ(Contents(root_ / "out" / "Textures" / "wood.png"), "wood");
  EXPECT_TRUE(user_.questions.empty());
  // The open project stays the one it was.
  EXPECT_EQ(Project_State().locator.PathString(), project_.string());
}

TEST_F(CollectFilesTest, ALightsOwnPhotonMapGoesIntoThePhotonMapsFolder) {
  element_records_test::TypedRoutines<LightElement> lights{kKindLight};
  Element_SetKindRoutines(kKindLight, &lights);
  Element* light = Add(kKindLight);
  const fs::path photons = File("key.phot", "photons");
  Light_Record(light)->photonMapSettings.file = Atlas::FS_Locator(photons.c_str());
  Light_Record(light)->photonMapSettings.SetFileMode(1);
  // A light whose photon file is gone has nothing to give.
  Element* other = Add(kKindLight);
  Light_Record(other)->photonMapSettings.file = Atlas::FS_Locator((root_ / "gone.phot").c_str());
  Light_Record(other)->photonMapSettings.SetFileMode(1);
  CollectOptions options = Into(root_ / "out", 0xfe);
  EXPECT_TRUE(CollectProjectFilesInto(options));
  EXPECT_EQ(Listing(root_ / "out"), (std::vector<std::string>{"Photon Maps", "Photon Maps/key.phot", "scene.prj"}));
  ElementList_DeleteAll();
  Element_SetKindRoutines(kKindLight, nullptr);
}

// A light whose geometry is on and is an object file brings that file, with
// the model files; one whose geometry is off or is an element brings none.
TEST_F(CollectFilesTest, ALightsGeometryFileGoesWithTheModelFiles) {
  element_records_test::TypedRoutines<LightElement> lights{kKindLight};
  Element_SetKindRoutines(kKindLight, &lights);
  struct Case {
    const char* file;
    bool on;
    std::int32_t kind;
  };
  for (const Case& c : {Case{"lamp.fact", true, 1}, Case{"off.fact", false, 1}, Case{"element.fact", true, 2}}) {
    LightElement* light = Light_Record(Add(kKindLight));
    light->flags[kLightGeometryOn] = c.on;
    light->geometryKind = c.kind;
    light->geometryFile = Atlas::FS_Locator(File(c.file, c.file).c_str());
  }
  CollectOptions options = Into(root_ / "out", 0xfe);
  EXPECT_TRUE(CollectProjectFilesInto(options));
  EXPECT_EQ(Listing(root_ / "out"), (std::vector<std::string>{"Objects", "Objects/lamp.fact", "scene.prj"}));
  ElementList_DeleteAll();
  Element_SetKindRoutines(kKindLight, nullptr);
}

// The radiosity solution file goes with the model files when it is there.
TEST_F(CollectFilesTest, TheRadiositySolutionFileGoesWithTheModelFilesWhenItIsThere) {
  for (const bool there : {true, false}) {
    SCOPED_TRACE(there);
    const fs::path solution = there ? File("Rad00001.fac", "solved") : root_ / "gone.fac";
    GetRadiositySettings().resultFile = Atlas::FS_Locator(solution.c_str());
    fs::remove_all(root_ / "out");
    CollectOptions options = Into(root_ / "out", 0xfe);
    EXPECT_TRUE(CollectProjectFilesInto(options));
    const std::vector<std::string> collected =
        there ? std::vector<std::string>{"Objects", "Objects/Rad00001.fac", "scene.prj"}
              : std::vector<std::string>{"scene.prj"};
    EXPECT_EQ(Listing(root_ / "out"), collected);
  }
  GetRadiositySettings() = RadiositySettings();
}

// The render layer sets as their owner tells them: only their shaders.
class LayerShaders : public RenderSettingsOwnerServices {
 public:
  bool NetworkRendering() override { return false; }
  void NetworkName(FWString&) override {}
  void SetNetworkSettings(bool, const FWString&) override {}
  void WriteLayerSets(Atlas::Strm_Stream&) override {}
  std::function<void()> ReadLayerSets(Atlas::Strm_Stream&, std::uint32_t) override { return {}; }
  std::vector<Atlas::FS_Locator> LayerShaderFiles() override { return files; }
  std::vector<Atlas::FS_Locator> files;
};

// The render layers' shader libraries go into the shaders folder with their
// resource files, a library a texture map also uses once.
TEST_F(CollectFilesTest, TheRenderLayersShadersGoWithTheirResourceFilesIntoTheShadersFolder) {
  const fs::path glow = File("glow.so", "glow"), blur = File("blur.so", "blur");
  File("glow.rsc", "glow resources");
  Map(blur, 1, kProjectionShaderMap);
  LayerShaders layers;
  layers.files = {Atlas::FS_Locator(glow.c_str()), Atlas::FS_Locator(blur.c_str())};
  RenderSettingsOwner::Install(&layers);
  CollectOptions options = Into(root_ / "out", 0xfe);
  const bool collected = CollectProjectFilesInto(options);
  RenderSettingsOwner::Install(nullptr);
  ASSERT_TRUE(collected);
  EXPECT_EQ(Listing(root_ / "out"), (std::vector<std::string>{"Shaders", "Shaders/blur.so", "Shaders/glow.rsc",
                                                               "Shaders/glow.so", "scene.prj"}));
  EXPECT_EQ(Contents(root_ / "out" / "Shaders" / "glow.rsc"), "glow resources");
  EXPECT_TRUE(user_.questions.empty());
}

TEST_F(CollectFilesTest, WithoutSubFolderBitsEveryFileLandsInTheDestination) {
  Map(File("wood.png", "wood"), 1);
  Map(File("spherical.png", "s"), 2, 22);
  Model(File("cube.fact", "cube"));
  CollectOptions options = Into(root_ / "out", 0);
  ASSERT_TRUE(CollectProjectFilesInto(options));
  EXPECT_EQ(Listing(root_ / "out"),
            (std::vector<std::string>{"cube.fact", "scene.prj", "spherical.png", "wood.png"}));
}

TEST_F(CollectFilesTest, AnExistingFileIsReplacedOrKeptAsAnsweredAndCancelEndsTheCollection) {
  Map(File("a.png", "new a"), 1);
  Map(File("b.png", "new b"), 1);
  Map(File("c.png", "new c"), 1);
  fs::create_directories(root_ / "out");
  for (const char* name : {"a.png", "b.png", "c.png"}) Write(root_ / "out" / name, "old");
  // Keep a, replace b, then cancel at c: no project copy.
  user_.replies = {kAnswerSecond, kAnswerFirst};
  CollectOptions options = Into(root_ / "out", 0);
  EXPECT_FALSE(CollectProjectFilesInto(options));
  EXPECT_EQ(user_.questions.size(), 3u);
  EXPECT_NE(user_.questions.at(0).find("a.png"), std::string::npos);
  EXPECT_EQ(Contents(root_ / "out" / "a.png"), "old");
  EXPECT_EQ(Contents(root_ / "out" / "b.png"), "new b");
  EXPECT_EQ(Contents(root_ / "out" / "c.png"), "old");
  EXPECT_FALSE(fs::exists(root_ / "out" / "scene.prj"));
}

TEST_F(CollectFilesTest, CollectingIntoTheProjectsOwnFolderLeavesItsFilesAsTheyAre) {
  const fs::path texture = root_ / "project" / "wood.png";
  Write(texture, "wood");
  Map(texture, 1);
  const std::string before = Contents(project_);
  CollectOptions options = Into(root_ / "project", 0);
  ASSERT_TRUE(CollectProjectFilesInto(options));
  EXPECT_EQ(Contents(project_), before);
  EXPECT_EQ(Contents(texture), "wood");
  EXPECT_TRUE(user_.questions.empty()) << "a file is never offered to be copied onto itself";
  EXPECT_EQ(Listing(root_ / "project"), (std::vector<std::string>{"scene.prj", "wood.png"}));
}

TEST_F(CollectFilesTest, AFailedCopyIsReportedByNameAndLeavesNoPartialFile) {
  // A file that opens but cannot be read.
  Map("/proc/self/mem", 1);
  Map(File("wood.png", "wood"), 1);
  fs::create_directories(root_ / "out");
  Write(root_ / "out" / "mem", "kept");
  user_.replies = {kAnswerFirst};
  // Stop at the report: nothing after it, and the file there stays whole.
  CollectOptions options = Into(root_ / "out", 0);
  EXPECT_FALSE(CollectProjectFilesInto(options));
  ASSERT_EQ(user_.reports.size(), 1u);
  EXPECT_NE(user_.reports[0].find("\"mem\""), std::string::npos) << user_.reports[0];
  EXPECT_EQ(Listing(root_ / "out"), (std::vector<std::string>{"mem"}));
  EXPECT_EQ(Contents(root_ / "out" / "mem"), "kept");
  // Going on copies the next file, and the project.
  fs::remove(root_ / "out" / "mem");
  user_.goOn = true;
  EXPECT_TRUE(CollectProjectFilesInto(options));
  EXPECT_EQ(Listing(root_ / "out"), (std::vector<std::string>{"scene.prj", "wood.png"}));
}

TEST_F(CollectFilesTest, ASourceThatIsNotAPlainFileIsReportedAndNotCopied) {
  const fs::path pipe = root_ / "elsewhere" / "voice.wav";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Sound(pipe);
  Map(File("wood.png", "wood"), 1);
  user_.goOn = true;
  CollectOptions options = Into(root_ / "out", 0);
  auto collected = std::async(std::launch::async, [&] { return CollectProjectFilesInto(options); });
  if (collected.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // A reader waits for a writer: give it one and its end of data.
    ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    ADD_FAILURE() << "the copy of a pipe never returned";
  }
  EXPECT_TRUE(collected.get());
  ASSERT_EQ(user_.reports.size(), 1u);
  EXPECT_NE(user_.reports[0].find("\"voice.wav\""), std::string::npos) << user_.reports[0];
  EXPECT_EQ(Listing(root_ / "out"), (std::vector<std::string>{"scene.prj", "wood.png"}));
}

TEST_F(CollectFilesTest, AFileOfTheLongestNameThereIsReplacedWhenTheUserSaysSo) {
  const std::string name = std::string(251, 'w') + ".png";
  Map(File(name, "new wood"), 1);
  fs::create_directories(root_ / "out");
  Write(root_ / "out" / name, "old wood");
  user_.replies = {kAnswerFirst};
  CollectOptions options = Into(root_ / "out", 0);
  EXPECT_TRUE(CollectProjectFilesInto(options));
  EXPECT_TRUE(user_.reports.empty()) << user_.reports[0];
  EXPECT_EQ(Contents(root_ / "out" / name), "new wood");
  EXPECT_EQ(Listing(root_ / "out"), (std::vector<std::string>{"scene.prj", name}));
}

TEST_F(CollectFilesTest, AFileWhereTheFolderIsToGoIsReplacedOnlyWhenTheUserSaysSo) {
  Write(root_ / "out", "a file");
  CollectOptions options = Into(root_ / "out", 0);
  EXPECT_FALSE(CollectProjectFilesInto(options));
  EXPECT_EQ(Contents(root_ / "out"), "a file");
  user_.replies = {kAnswerFirst};
  EXPECT_TRUE(CollectProjectFilesInto(options));
  EXPECT_TRUE(fs::is_directory(root_ / "out"));
  EXPECT_TRUE(fs::exists(root_ / "out" / "scene.prj"));
}

// The file where the folder is to go is the project's own or one the
// project uses: replaced by the folder, it would be lost before it could
// be collected.  It stays, whatever the user answers, and nothing is made.
TEST_F(CollectFilesTest, TheProjectsOwnFileOrOneItUsesIsNeverReplacedByTheFolder) {
  const fs::path texture = File("wood", "wood");
  Map(texture, 1);
  for (const fs::path& where : {texture, project_}) {
    SCOPED_TRACE(where.string());
    const std::string before = Contents(where);
    user_.replies = {kAnswerFirst};
    user_.alerts.clear();
    CollectOptions options = Into(where, 0);
    EXPECT_FALSE(CollectProjectFilesInto(options));
    EXPECT_TRUE(fs::is_regular_file(where));
    EXPECT_EQ(Contents(where), before);
    ASSERT_EQ(user_.alerts.size(), 1u) << "said why";
    EXPECT_NE(user_.alerts[0].find(where.filename().string()), std::string::npos) << user_.alerts[0];
  }
}

// Two files whose names differ only in case are two files here: both go.
TEST_F(CollectFilesTest, FilesWhoseNamesDifferOnlyInCaseAreBothCollected) {
  Map(File("wood.png", "lower"), 1);
  Map(File("WOOD.png", "upper"), 1);
  CollectOptions options = Into(root_ / "out", 0);
  ASSERT_TRUE(CollectProjectFilesInto(options));
  EXPECT_EQ(Contents(root_ / "out" / "wood.png"), "lower");
  EXPECT_EQ(Contents(root_ / "out" / "WOOD.png"), "upper");
  EXPECT_TRUE(user_.questions.empty());
}

// One file reached through a linked folder is one file: copied once, and
// nobody is asked to replace the copy by itself.
TEST_F(CollectFilesTest, OneFileReachedThroughALinkedFolderIsCopiedOnce) {
  const fs::path wood = File("wood.png", "wood");
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "alias");
  Map(wood, 1);
  Map(root_ / "alias" / "wood.png", 1);
  FileCollectList list;
  GatherProjectFiles(list);
  EXPECT_EQ(list.Entries().size(), 1u);
  CollectOptions options = Into(root_ / "out", 0);
  ASSERT_TRUE(CollectProjectFilesInto(options));
  EXPECT_TRUE(user_.questions.empty());
  EXPECT_EQ(Listing(root_ / "out"), (std::vector<std::string>{"scene.prj", "wood.png"}));
}

// A link left where a copy goes is never written through.
TEST_F(CollectFilesTest, ALinkWhereACopyGoesIsNotWrittenThrough) {
  Map(File("wood.png", "wood"), 1);
  fs::create_directories(root_ / "out");
  fs::create_symlink(root_ / "victim", root_ / "out" / "wood.png");
  user_.goOn = true;
  CollectOptions options = Into(root_ / "out", 0);
  EXPECT_TRUE(CollectProjectFilesInto(options));
  EXPECT_FALSE(fs::exists(root_ / "victim"));
  EXPECT_TRUE(fs::is_symlink(root_ / "out" / "wood.png"));
  ASSERT_EQ(user_.reports.size(), 1u);
  EXPECT_NE(user_.reports[0].find("\"wood.png\""), std::string::npos) << user_.reports[0];
  EXPECT_EQ(Listing(root_ / "out"), (std::vector<std::string>{"scene.prj", "wood.png"})) << "no copy left behind";
}

// A file of the user's own beside the one replaced stays as it is.
TEST_F(CollectFilesTest, ReplacingAFileLeavesTheFilesBesideIt) {
  Map(File("wood.png", "new wood"), 1);
  fs::create_directories(root_ / "out");
  Write(root_ / "out" / "wood.png", "old wood");
  Write(root_ / "out" / "wood.png.part", "mine");
  user_.replies = {kAnswerFirst};
  CollectOptions options = Into(root_ / "out", 0);
  EXPECT_TRUE(CollectProjectFilesInto(options));
  EXPECT_EQ(Contents(root_ / "out" / "wood.png"), "new wood");
  EXPECT_EQ(Contents(root_ / "out" / "wood.png.part"), "mine");
}

// Two files of one name from two folders cannot both go into one: the
// second is reported, and the first is not replaced by it.
TEST_F(CollectFilesTest, ASecondFileOfTheSameNameIsReportedAndDoesNotReplaceTheFirst) {
  fs::create_directories(root_ / "elsewhere" / "b");
  Map(File("wood.png", "A"), 1);
  const fs::path b = root_ / "elsewhere" / "b" / "wood.png";
  Write(b, "B");
  Map(b, 1);
  user_.replies = {kAnswerFirst};
  user_.goOn = true;
  CollectOptions options = Into(root_ / "out", 0);
  EXPECT_TRUE(CollectProjectFilesInto(options));
  EXPECT_TRUE(user_.questions.empty());
  ASSERT_EQ(user_.reports.size(), 1u);
  EXPECT_NE(user_.reports[0].find("\"wood.png\" could not be copied: another"), std::string::npos) << user_.reports[0];
  EXPECT_EQ(Contents(root_ / "out" / "wood.png"), "A");
}

// A disk that fills part way (here: the file size limit) leaves neither a
// part of the copy nor a damaged old file, and the failure is reported.
TEST_F(CollectFilesTest, ACopyCutShortByTheFileSizeLimitLeavesNoPartAndTheOldFileWhole) {
  Map(File("big.png", std::string(64 * 1024, 'b')), 1);
  Map(File("old.png", std::string(64 * 1024, 'n')), 1);
  fs::create_directories(root_ / "out");
  Write(root_ / "out" / "old.png", "old");
  user_.replies = {kAnswerFirst};
  user_.goOn = true;
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  CollectOptions options = Into(root_ / "out", 0);
  CollectProjectFilesInto(options);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldSignal);
  ASSERT_EQ(user_.reports.size(), 2u);
  EXPECT_NE(user_.reports[0].find("\"big.png\""), std::string::npos) << user_.reports[0];
  EXPECT_NE(user_.reports[1].find("\"old.png\""), std::string::npos) << user_.reports[1];
  EXPECT_EQ(Contents(root_ / "out" / "old.png"), "old");
  EXPECT_FALSE(fs::exists(root_ / "out" / "big.png"));
  for (const std::string& name : Listing(root_ / "out"))
    EXPECT_TRUE(name == "old.png" || name == "scene.prj") << name << " was left behind";
}

// A folder no file can be made in (the tests run as root, for whom a mode
// bars nothing: a folder of the kernel's own file system): each copy and
// the project copy are reported, and nothing is left there.
TEST_F(CollectFilesTest, AFolderThatTakesNoFilesReportsEachCopyAndTheProjectCopy) {
  const fs::path barred = "/sys/kernel";
  const fs::path probe = barred / ("collect-probe-" + std::to_string(::getpid()));
  if (!fs::is_directory(barred) || std::ofstream(probe)) {
    fs::remove(probe);
    GTEST_SKIP() << "no folder here refuses new files";
  }
  auto names = [&] {
    std::vector<std::string> leaves;
    for (const auto& e : fs::directory_iterator(barred)) leaves.push_back(e.path().filename().string());
    std::sort(leaves.begin(), leaves.end());
    return leaves;
  };
  const std::vector<std::string> before = names();
  Map(File("wood.png", "wood"), 1);
  Model(File("cube.fact", "cube"));
  user_.goOn = true;
  CollectOptions options = Into(barred, 0);
  EXPECT_FALSE(CollectProjectFilesInto(options));
  ASSERT_EQ(user_.reports.size(), 2u);
  EXPECT_NE(user_.reports[0].find("\"cube.fact\""), std::string::npos) << user_.reports[0];
  EXPECT_NE(user_.reports[1].find("\"wood.png\""), std::string::npos) << user_.reports[1];
  EXPECT_EQ(user_.alerts.size(), 1u) << "the project copy's failure";
  EXPECT_EQ(names(), before);
}

// A destination that is a link: to a folder it collects into that folder
// and keeps the link; a loop or a link to nothing is reported, nothing is
// copied and the link stays.
TEST_F(CollectFilesTest, ADestinationLinkedToAFolderTakesTheFilesAndABrokenOneIsReported) {
  Map(File("wood.png", "wood"), 1);
  fs::create_directories(root_ / "real");
  fs::create_symlink(root_ / "real", root_ / "to-folder");
  fs::create_symlink(root_ / "loop-b", root_ / "loop-a");
  fs::create_symlink(root_ / "loop-a", root_ / "loop-b");
  fs::create_symlink(root_ / "nowhere", root_ / "dangling");

  CollectOptions linked = Into(root_ / "to-folder", 0);
  EXPECT_TRUE(CollectProjectFilesInto(linked));
  EXPECT_TRUE(fs::is_symlink(root_ / "to-folder"));
  EXPECT_EQ(Listing(root_ / "real"), (std::vector<std::string>{"scene.prj", "wood.png"}));
  EXPECT_TRUE(user_.alerts.empty());

  for (const char* name : {"loop-a", "dangling"}) {
    SCOPED_TRACE(name);
    user_.alerts.clear();
    user_.reports.clear();
    CollectOptions broken = Into(root_ / name, 0);
    EXPECT_FALSE(CollectProjectFilesInto(broken));
    EXPECT_EQ(user_.alerts.size() + user_.reports.size(), 1u) << "the failure is reported once";
    EXPECT_TRUE(fs::is_symlink(root_ / name));
    EXPECT_FALSE(fs::exists(root_ / "nowhere"));
  }
}

// A file of the user's where a sub-folder is to go is never replaced: each
// file for that folder is reported, the user's file stays as it was and the
// other files are collected.
TEST_F(CollectFilesTest, AFileWhereASubFolderIsToGoIsKeptAndTheFilesForItReported) {
  Map(File("wood.png", "wood"), 1);
  Map(File("oak.png", "oak"), 1);
  Model(File("cube.fact", "cube"));
  fs::create_directories(root_ / "out");
  FWDynamicString sub;
  sub.SetFromStringList(30001, CollectSubFolderName(kCollectTextures));
  const fs::path blocker = root_ / "out" / sub.CString();
  Write(blocker, "the user's own file");
  user_.goOn = true;
  CollectOptions options = Into(root_ / "out", 1u << kCollectTextures);
  CollectProjectFilesInto(options);
  EXPECT_EQ(Contents(blocker), "the user's own file");
  EXPECT_EQ(user_.reports.size(), 2u) << "one report per file that could not go";
  EXPECT_TRUE(fs::exists(root_ / "out" / "cube.fact"));
  EXPECT_TRUE(fs::exists(root_ / "out" / "scene.prj"));
}

// Collected again into its own folder with sub-folders, a project whose
// textures already sit in the textures sub-folder keeps them as they are:
// nothing is asked, reported or copied.
TEST_F(CollectFilesTest, CollectingAgainIntoTheSameFolderAndSubFoldersAsksAndCopiesNothing) {
  FWDynamicString sub;
  sub.SetFromStringList(30001, CollectSubFolderName(kCollectTextures));
  const fs::path textures = root_ / "project" / sub.CString();
  fs::create_directories(textures);
  Write(textures / "wood.png", "wood");
  Map(textures / "wood.png", 1);
  const std::vector<std::string> before = Listing(root_ / "project");
  const std::string project = Contents(project_);
  CollectOptions options = Into(root_ / "project", 1u << kCollectTextures);
  EXPECT_TRUE(CollectProjectFilesInto(options));
  EXPECT_TRUE(user_.questions.empty());
  EXPECT_TRUE(user_.reports.empty());
  EXPECT_TRUE(user_.alerts.empty());
  EXPECT_EQ(Listing(root_ / "project"), before);
  EXPECT_EQ(Contents(textures / "wood.png"), "wood");
  EXPECT_EQ(Contents(project_), project);
}

}  // namespace
