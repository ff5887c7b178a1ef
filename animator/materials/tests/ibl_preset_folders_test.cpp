// Preset folders and files: the standard folders, the scan for a folder's
// preset, and the search for the images a moved preset names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_preset_folders.h"
#include "animator/materials/ibl/ibl_preset_load.h"
#include "animator/materials/ibl/ibl_preset_services.h"
#include "animator/materials/ibl/ibl_records.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_write_png.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "base/tests/scratch_folder.h"
#include "framework/draw/image_buffer.h"

namespace {

namespace fs = std::filesystem;

// Alerts are recorded so a test can check their number and wording. An ok/cancel/all question
// fails the test, while three-way and yes/no questions are quietly answered with cancel and no.
class NoQuestions : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString& text) override {
    alerts.push_back(text.CString());
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  OkCancelAllAnswer AskOkCancelAll(const FWString& text) override {
    // ADD_FAILURE marks the test as failed but does not leave the function, so an answer is still
    // returned and the code under test stops in an orderly way.
    ADD_FAILURE() << "asked: " << text.CString();
    return kProblemStop;
  }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
  std::vector<std::string> alerts;
};

// The missing-file question: answers in turn, and "locates" the file
// under the name in `locateIn`.
class MissingImageDouble : public IBLMissingImageServices {
 public:
  std::int32_t AskForMissingImage(const FWString& prompt, const Atlas::FS_Locator& missing,
                                  Atlas::FS_Locator& located) override {
    prompts.push_back(prompt.CString());
    asked.push_back(std::string(missing.Leaf().CString()));
    // An empty list answers 2. Otherwise the first answer is used up, so {4, 2, 2} serves three
    // questions in that order and a fourth would get 2 again.
    const std::int32_t answer = answers.empty() ? 2 : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    // Only answer 1 fills in the location: the missing leaf is joined to locateIn, so first.png
    // with locateIn at elsewhere gives elsewhere/first.png. Whether that file exists is not
    // checked here, and with other answers `located` stays as the caller passed it.
    if (answer == 1) {
      located = locateIn;
      located.Append(missing.Leaf().CString());
    }
    return answer;
  }
  std::vector<std::int32_t> answers;
  Atlas::FS_Locator locateIn;
  std::vector<std::string> prompts, asked;
};

class IBLPresetFolderTest : public ::testing::Test {
 protected:
  // The folder registry has to exist before the two folders are registered in it. A failed ASSERT
  // leaves SetUp early and skips the test body, but TearDown still runs, so TearDown must cope
  // with a half-built fixture.
  void SetUp() override {
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    ASSERT_NE(resources_, 0);
    VideoImage::Vid_RegisterEngines();
    Atlas::FS_CreateFolderRegistry();
    fs::create_directories(scratch_.Path("data/Radeda"));
    fs::create_directories(scratch_.Path("shaders"));
    // Folder 1005 points at the tree that Root() spells out, and 1001 at the folder where the
    // shader test puts its accepted copy. Both lie in the scratch folder, so no real user folder
    // is touched.
    Atlas::FS_RegisterFolder(1005, scratch_.Locator("data/Radeda"));
    Atlas::FS_RegisterFolder(1001, scratch_.Locator("shaders"));
    UserFeedback::Install(&feedback_);
    IBLMissingImages::Install(&missing_);
  }
  void TearDown() override {
    // The installed services are pointers to members of this fixture, so they are taken out before
    // the fixture is destroyed.
    IBLMissingImages::Install(nullptr);
    UserFeedback::Install(nullptr);
    Atlas::FS_ClearFolderRegistry();
    if (resources_) CloseResourceFile(resources_);
  }
  // The expected path is spelled out by hand rather than asked of PresetEnvironmentFolder, so the
  // test can compare the two.
  std::string Root() const { return scratch_.Path("data/Radeda/TW Presets/Environment"); }
  // Binary mode keeps the \r\n in the texts as written on every platform. Missing parent folders
  // are created first, because ofstream does not create them and would fail silently.
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Writes a real PNG, so the searched files are images and not just names. The ASSERT returns
  // from this helper alone; the calling test carries on with the failure recorded.
  void PutPNG(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    ImageBuffer image(FWRect{0, 0, 4, 2});
    Atlas::FS_Locator file(path.c_str());
    ASSERT_TRUE(VideoImage::WritePNG(image, file, nullptr));
  }
  // A preset in the folder, read without questions.
  std::unique_ptr<CFileIBL> Preset(const std::string& path, const std::string& text) {
    Write(path, text);
    auto preset = std::make_unique<CFileIBL>(path.c_str());
    preset->DeclareSections();
    preset->errorLimit = -1;
    // What Read reports is not looked at here, so a text that does not parse shows up only in the
    // caller's later expectations.
    preset->Read();
    return preset;
  }
  static std::string Path(const Atlas::FS_Locator& l) { return l.PathString(); }

  ScratchFolder scratch_;
  NoQuestions feedback_;
  MissingImageDouble missing_;
  // Zero means no resource file is open; TearDown closes it only when non-zero.
  int resources_ = 0;
};

TEST_F(IBLPresetFolderTest, StandardFoldersAndFileNames) {
  Atlas::FS_Locator l;
  PresetEnvironmentFolder(l);
  EXPECT_EQ(Path(l), Root());
  PresetTexturesFolder(l);
  EXPECT_EQ(Path(l), Root() + "/Textures");
  // This check must come before the next call, which is passed true and creates the preset folder,
  // and with it Root().
  EXPECT_FALSE(fs::exists(Root())) << "only looked up";
  StandardIBLPresetFolder(l, true);
  EXPECT_TRUE(fs::is_directory(Root() + "/TW IBL Presets"));

  const Atlas::FS_Locator sunset(scratch_.Path("Sunset").c_str());
  // One dot joins name and extension whether or not the extension brings its own, so ".ibl" and
  // "ibl" give the same leaf. Null adds no dot at all, and "_Icon.png" gets one in front of the
  // underscore.
  const struct {
    const char* extension;
    const char* leaf;
  } files[] = {{".ibl", "Sunset.ibl"}, {"ibl", "Sunset.ibl"}, {nullptr, "Sunset"}, {"_Icon.png", "Sunset._Icon.png"}};
  for (const auto& f : files) {
    // The file is named after its folder and lies inside it: folder Sunset with "ibl" gives
    // Sunset/Sunset.ibl.
    FolderFileWithExtension(l, sunset, f.extension);
    EXPECT_EQ(Path(l), scratch_.Path("Sunset/") + f.leaf) << (f.extension ? f.extension : "null");
  }

  CFileIBL ibl;
  ibl.DeclareSections();
  CINISection* background = ibl.FindSection("Background");
  ASSERT_NE(background, nullptr);
  // The entry is built once, before the names are set. The loop below relies on FileName() reading
  // the section's current value at every call.
  IBLMapEntry entry(background);
  // Slash and backslash both separate, even mixed in one path, and whatever follows the last of
  // them is the name. A path that ends in a separator, such as "dir/", therefore has an empty
  // name.
  const struct {
    const char* text;
    const char* name;
  } names[] = {{"dir/sky.hdr", "sky.hdr"}, {"C:\\maps\\sky.hdr", "sky.hdr"}, {"a\\b/c\\sky.hdr", "sky.hdr"},
               {"sky.hdr", "sky.hdr"}, {"dir/", ""}};
  for (const auto& n : names) {
    ASSERT_TRUE(background->FindEntry("BGfile")->ParseValue(std::string("\"") + n.text + "\""));
    EXPECT_EQ(entry.FileName(), n.name) << n.text;
  }
  ASSERT_TRUE(background->FindEntry("BGmap")->ParseValue("3"));
  CINISection* sun = ibl.FindSection("Sun");
  IBLMapEntry integerEntry(sun);
  EXPECT_EQ(integerEntry.FileName(), "") << "a section without a quoted file";
  EXPECT_EQ(ImageFileLeafName(VideoImage::Vid_FileLocator()), "");
}

TEST_F(IBLPresetFolderTest, TheFirstReadablePresetOfAFolderIsFoundWithoutQuestions) {
  const std::string good = "[Header]\r\nName = \"P\"\r\n";
  std::string twentyProblems = "[Header]\r\n";
  // The header is present, so the twenty unreadable values are what must rule this file out.
  for (int i = 0; i < 20; ++i) twentyProblems += "North = bad\r\n";
  const std::string dir = scratch_.Path("presets");
  // Four unusable candidates sort ahead of a.IBL, each for a different reason: no header, too many
  // problems, too large, and a folder with a preset's name. Finding a.IBL shows that all four were
  // passed over.
  Write(dir + "/0 no header.ibl", "[Background]\r\nBGfile = \"a.png\"\r\n");
  Write(dir + "/1 problems.ibl", twentyProblems);
  // 2u << 20 is 2,097,152 spaces, and the 22 bytes of the valid text take the file just past 2
  // MiB. Its content is otherwise good, so size alone decides.
  Write(dir + "/2 large.ibl", good + std::string(2u << 20, ' '));
  fs::create_directories(dir + "/3 folder.ibl");
  Write(dir + "/a.IBL", good);
  Write(dir + "/b.ibl", good);
  Write(dir + "/c.txt", good);

  std::unique_ptr<CFileIBL> found = FindFirstPreset(Atlas::FS_Locator(dir.c_str()));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Path(), dir + "/a.IBL") << "extensions compare ignoring case, files in name order";
  // Removing the winner brings up the next one in name order, which shows that the scan reads the
  // folder afresh.
  fs::remove(dir + "/a.IBL");
  found = FindFirstPreset(Atlas::FS_Locator(dir.c_str()));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Path(), dir + "/b.ibl");
  fs::remove(dir + "/b.ibl");
  // The unusable files and c.txt are still there, so null means that none of them serves as a last
  // resort.
  EXPECT_EQ(FindFirstPreset(Atlas::FS_Locator(dir.c_str())), nullptr);
  // A folder that does not exist gives null too, not an exception.
  EXPECT_EQ(FindFirstPreset(Atlas::FS_Locator(scratch_.Path("none").c_str())), nullptr);
}

TEST_F(IBLPresetFolderTest, AnOversizedOrNonFilePresetIsRefusedWithTheAlert) {
  const std::string large = scratch_.Path("Large/Large.ibl");
  Write(large, "[Header]\r\n" + std::string(2u << 20, ' '));
  EXPECT_FALSE(OpenPresetFile(Atlas::FS_Locator(large.c_str())));
  // An ASSERT, because the next line indexes the first alert and would read past an empty vector.
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_NE(feedback_.alerts[0].find("too large"), std::string::npos) << feedback_.alerts[0];
  fs::create_directories(scratch_.Path("Folder.ibl"));
  EXPECT_FALSE(OpenPresetFile(scratch_.Locator("Folder.ibl")));
  // The count runs on from the first refusal, so 2 means the folder raised exactly one alert of
  // its own.
  EXPECT_EQ(feedback_.alerts.size(), 2u);
}

TEST_F(IBLPresetFolderTest, ImagesAreSoughtInThePresetFolderTheSharedTexturesAndLocatedFolders) {
  // both.png lies in two searched places to test their order, and shared.png only among the shared
  // textures. first.png and second.png lie in a folder that is not searched until the user locates
  // it.
  PutPNG(Root() + "/Textures/shared.png");
  PutPNG(Root() + "/Textures/both.png");
  PutPNG(scratch_.Path("Sunset/both.png"));
  PutPNG(scratch_.Path("elsewhere/first.png"));
  PutPNG(scratch_.Path("elsewhere/second.png"));
  // The preset names maps/both.png, yet the file lies directly in Sunset, so the search has to go
  // by the leaf name and ignore the stored folder.
  auto preset = Preset(scratch_.Path("Sunset/Sunset.ibl"),
                       "[Header]\r\n[Background]\r\nBGfile = \"maps/both.png\"\r\n"
                       "[Background2]\r\nBGfile = \"shared.png\"\r\n"
                       "[Reflection]\r\nREFfile = \"first.png\"\r\n"
                       "[Enviroment]\r\nEVfile = \"second.png\"\r\n"
                       "[TW Foreground]\r\nFGmap = 1\r\n");
  // The same vector goes to every call below, so what one call learns about folders can serve the
  // next.
  std::vector<Atlas::FS_Locator> folders{scratch_.Locator("Sunset")};
  auto entry = [&](const char* name) { return IBLMapEntry(preset->FindSection(name)); };

  IBLMapEntry both = entry("Background");
  EXPECT_EQ(ResolvePresetImage(folders, both, 1), 1);
  EXPECT_EQ(Path(both.imageFile.Locator()), scratch_.Path("Sunset/both.png")) << "the preset's own folder first";
  // A pipe of the image's name in the preset folder is no image (and is
  // never opened: it would hold the reader).
  ASSERT_EQ(::mkfifo(scratch_.Path("Sunset/shared.png").c_str(), 0600), 0);
  IBLMapEntry shared = entry("Background2");
  EXPECT_EQ(ResolvePresetImage(folders, shared, 1), 1);
  EXPECT_EQ(Path(shared.imageFile.Locator()), Root() + "/Textures/shared.png");
  EXPECT_TRUE(missing_.asked.empty());

  IBLMapEntry first = entry("Reflection");
  // first.png is in no searched folder yet. Without asking, mode 3 answers 2 for it and mode 5
  // answers 4.
  EXPECT_EQ(ResolvePresetImage(folders, first, 3), 2);
  IBLMapEntry dropped = entry("Reflection");
  EXPECT_EQ(ResolvePresetImage(folders, dropped, 5), 4);
  EXPECT_TRUE(missing_.asked.empty()) << "modes 3 and 5 do not ask";

  missing_.answers = {1};
  missing_.locateIn = scratch_.Locator("elsewhere");
  // The entry that came back with 2 above is used again: an unsuccessful search leaves it fit for
  // another try.
  EXPECT_EQ(ResolvePresetImage(folders, first, 1), 1);
  EXPECT_EQ(Path(first.imageFile.Locator()), scratch_.Path("elsewhere/first.png"));
  IBLMapEntry second = entry("Enviroment");
  EXPECT_EQ(ResolvePresetImage(folders, second, 1), 1) << "the located folder serves the next image";
  // The single answer was used up by first.png. A question about second.png would have been
  // answered 2 and would appear in this list.
  EXPECT_EQ(missing_.asked, std::vector<std::string>{"first.png"});
  EXPECT_EQ(missing_.prompts, std::vector<std::string>{"A map of the scene is missing."});

  IBLMapEntry unnamed = entry("TW Foreground");
  // The section has a map code but no file name. There is nothing to search or ask for, so the
  // result is 4 even in mode 1, and the number of questions stays at 1.
  EXPECT_EQ(ResolvePresetImage(folders, unnamed, 1), 4);
  EXPECT_EQ(missing_.asked.size(), 1u);
}

#ifdef TEST_SHADER_DIR
// A downloaded preset must not bring code with it: its shader maps come
// from the shader folders only.
TEST_F(IBLPresetFolderTest, AShaderMapIsTakenOnlyFromTheShaderFolders) {
  const fs::path library = fs::path(TEST_SHADER_DIR) / "probe_dialog_64.so";
  fs::create_directories(scratch_.Path("Sunset"));
  // The same library is copied here and later into the shader folder, so the two copies differ
  // only in where they lie.
  fs::copy_file(library, scratch_.Path("Sunset/checker.shd"));
  auto preset = Preset(scratch_.Path("Sunset/Sunset.ibl"),
                       "[Header]\r\n[Reflection]\r\nREFfile = \"checker.shd\"\r\nREFmap = 201\r\n");
  std::vector<Atlas::FS_Locator> folders{scratch_.Locator("Sunset")};
  IBLMapEntry entry(preset->FindSection("Reflection"));
  bool refused = false;
  // Mode 5 asks nothing; the file beside the preset counts as not found, and the optional flag
  // tells the caller why.
  EXPECT_EQ(ResolvePresetImage(folders, entry, 5, &refused), 4);
  EXPECT_TRUE(refused);
  missing_.answers = {1};
  missing_.locateIn = scratch_.Locator("Sunset");
  EXPECT_EQ(ResolvePresetImage(folders, entry, 1), 4) << "located beside the preset, still refused";
  // A missing shader has its own wording, different from the prompt for a missing image.
  EXPECT_EQ(missing_.prompts, std::vector<std::string>{"A shader the scene uses is missing."});

  fs::copy_file(library, scratch_.Path("shaders/checker.shd"));
  // Reset first, since a true left over from the earlier call would hide whether this one refuses.
  refused = false;
  EXPECT_EQ(ResolvePresetImage(folders, entry, 5, &refused), 1);
  EXPECT_FALSE(refused);
  EXPECT_EQ(Path(entry.imageFile.Locator()), scratch_.Path("shaders/checker.shd"));
}
#endif

TEST_F(IBLPresetFolderTest, PreparingTheMapEntriesFollowsTheAnswers) {
  // Only bg.png exists, so three of the four images are missing.
  PutPNG(scratch_.Path("Sunset/bg.png"));
  const std::string text =
      "[Header]\r\n[Reflection]\r\nREFfile = \"r1.png\"\r\n[Background]\r\nBGfile = \"bg.png\"\r\n"
      "[Background2]\r\nBGfile = \"b2.png\"\r\n[Enviroment]\r\nEVfile = \"e.png\"\r\n";
  // The text lists Reflection first, but the entries are expected in the order Background,
  // Background2, Reflection, Enviroment. The questions follow that order as well.
  auto preset = Preset(scratch_.Path("Sunset/Sunset.ibl"), text);
  auto names = [](const std::vector<IBLMapEntry>& entries) {
    std::vector<std::string> out;
    for (const IBLMapEntry& e : entries) out.push_back(e.section->Name());
    return out;
  };
  // Answer 0 stops everything at the first question. Answer 3 keeps all the missing ones and 5
  // drops them all, both without asking again. Answers 4 and 2 concern one image: {4, 2, 2} drops
  // Background2, then keeps Reflection and Enviroment, with three questions.
  const struct {
    std::vector<std::int32_t> answers;
    bool result;
    std::vector<std::string> kept;
    std::size_t questions;
  } cases[] = {
      {{0}, false, {}, 1},
      {{3}, true, {"Background", "Background2", "Reflection", "Enviroment"}, 1},
      {{4, 2, 2}, true, {"Background", "Reflection", "Enviroment"}, 3},
      {{5}, true, {"Background"}, 1},
  };
  for (const auto& c : cases) {
    // One preset serves all cases, so the record of questions is cleared and the answers are
    // replaced for each.
    missing_.asked.clear();
    missing_.answers = c.answers;
    std::vector<IBLMapEntry> entries;
    EXPECT_EQ(preset->PrepareMapEntries(entries), c.result) << c.answers[0];
    // After a stop the contents of the list are left open, so nothing is expected of them.
    if (c.result) {
      EXPECT_EQ(names(entries), c.kept) << c.answers[0];
    }
    EXPECT_EQ(missing_.asked.size(), c.questions) << c.answers[0];
  }
}

TEST_F(IBLPresetFolderTest, ANewPresetFolderIsProposedUniqueAfterTheProject) {
  Atlas::FS_Locator standard;
  StandardIBLPresetFolder(standard, true);
  // With Street and Street 2 taken, the first free name is Street 3. The project's folder and
  // extension do not enter into the name.
  fs::create_directories(Path(standard) + "/Street");
  fs::create_directories(Path(standard) + "/Street 2");
  Atlas::FS_Locator folder;
  std::string name;
  ProposeNewPresetFolder("/home/u/Street.prj", folder, name);
  EXPECT_EQ(name, "Street 3");
  EXPECT_EQ(Path(folder), Path(standard));
  // Without a project path a fixed name is used, with no number because no folder of that name
  // exists yet.
  ProposeNewPresetFolder("", folder, name);
  EXPECT_EQ(name, "IBL Preset");
}

}  // namespace
