// The search-path model: its defaults, entries typed, rebased and chosen,
// the folders collected, and the 'srch' layout.
#include "animator/shell/search_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "animator/shell/app_setup.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_memory_stream.h"

namespace {

namespace fs = std::filesystem;

// The suite shares one temporary tree. Its name carries the process id, so that two runs at the
// same time neither share folders nor delete each other's. Tests add folders to it and leave them
// for the suite's tear-down, so a new test should use a subfolder name that is still free (tree
// and job are taken, missing must stay absent).
class SearchPathsTest : public shell_test::ShellTest {
 protected:
  static void SetUpTestSuite() {
    ShellTest::SetUpTestSuite();
    root_ = fs::temp_directory_path() / ("search-paths-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "programs");
    // The program folder is the renderer folder the start-up registers.
    Atlas::FS_RegisterFolder(kFolderPrograms, Atlas::FS_Locator((root_ / "programs").c_str()));
  }
  static void TearDownTestSuite() {
    fs::remove_all(root_);
    ShellTest::TearDownTestSuite();
  }
  static Atlas::FS_Locator At(const fs::path& p) { return Atlas::FS_Locator(p.c_str()); }
  // Copies the text out of the local string, so the result outlives it and a failed comparison
  // prints both texts.
  static std::string Text(const SearchPathEntry& e) {
    FWDynamicString t;
    e.GetText(t);
    return t.CString();
  }
  static Atlas::FS_Locator Desktop() {
    Atlas::FS_Locator d;
    Atlas::FS_ResolveFolder(Atlas::kFolderDesktop, d);
    return d;
  }
  static inline fs::path root_;
};

TEST_F(SearchPathsTest, TheDefaultsHaveOneEntryPerDefaultFolder) {
  const SearchPaths paths;
  const struct {
    std::int32_t kind;
    std::vector<std::string> texts;
  } expected[] = {
      {kSearchObjects, {"{Project}Objects", "{Project}"}},
      {kSearchTextureMaps, {"{Project}Textures", "{Project}"}},
      {kSearchReflectionMaps, {"{Project}Reflections", "{Project}Textures", "{Project}"}},
      {kSearchPlugIns, {"{Project}Plug-ins", "{Animator}TW Sockets"}},
      {kSearchShaders, {"{Project}Shaders", "{Animator}TW Shaders"}},
      {kSearchSounds, {"{Project}Sounds", "{Project}"}},
      {kSearchPhotonMaps, {"{Project}Photon Maps", "{Animator}Photon Maps"}},
  };
  EXPECT_EQ(paths.CurrentKind(), 0);
  for (const auto& e : expected) {
    const std::vector<SearchPathEntry>& entries = paths.Entries(e.kind);
    // Asserted, because the loop below indexes both lists with the size of one of them.
    ASSERT_EQ(entries.size(), e.texts.size()) << e.kind;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(Text(entries[i]), e.texts[i]) << e.kind;
      EXPECT_TRUE(entries[i].enabled);
      // The program's own folders take their subfolders along.
      EXPECT_EQ(entries[i].recursive, entries[i].base == kSearchBaseProgram) << Text(entries[i]);
    }
  }
}

TEST_F(SearchPathsTest, ATypedTextTakesItsBaseFromAnExactPrefix) {
  const struct {
    const char* typed;
    std::uint8_t base;
    std::string folder;
  } cases[] = {
      {"{Desktop}Foo", kSearchBaseDesktop, "Foo"},
      {"{desktop}Foo", kSearchBaseAbsolute, "{desktop}Foo"},
      {"{Project}maps/old", kSearchBaseProject, "maps/old"},
      {"{Animator}TW Shaders", kSearchBaseProgram, "TW Shaders"},
      {"/srv/textures", kSearchBaseAbsolute, "/srv/textures"},
  };
  for (const auto& c : cases) {
    SearchPathEntry e;
    e.SetFromText(FWDynamicString(c.typed));
    EXPECT_EQ(e.base, c.base) << c.typed;
    EXPECT_EQ(e.folder.PathString(), c.folder) << c.typed;
    // Read back, a folder without a base has no prefix.
    EXPECT_EQ(Text(e), c.typed);
  }
  // A text without a leading separator is no folder of its own.
  SearchPathEntry e;
  // The entry has the absolute base, but its text starts with a brace, so Resolve refuses it even
  // though no project folder is involved.
  e.SetFromText(FWDynamicString("{desktop}Foo"));
  Atlas::FS_Locator resolved;
  EXPECT_FALSE(e.Resolve(Atlas::FS_Locator(), resolved));
}

TEST_F(SearchPathsTest, AChosenFolderTakesTheFirstBaseItLiesUnder) {
  SearchPaths paths;
  paths.SetCurrentKind(kSearchSounds);
  // Without the defaults, index 0 is one past the end. Setting the entry at the index equal to the
  // size appends it, so the calls for 0 to 4 must come in this order and leave five entries.
  paths.Entries(kSearchSounds).clear();
  // Lies inside the program folder on purpose, so that a folder below it matches two bases and the
  // order of the bases decides.
  const fs::path project = root_ / "programs" / "shots";
  paths.SetProjectFolder(At(project));
  // Under both the project and the program folder: the project comes first.
  paths.SetEntryFromFolder(0, At(project / "audio"));
  paths.SetEntryFromFolder(1, At(root_ / "programs" / "sfx"));
  paths.SetEntryFromFolder(2, At(fs::path(Desktop().PathString()) / "clips"));
  paths.SetEntryFromFolder(3, At("/srv/sounds"));
  // Folders are compared exactly: another case is another folder.
  std::string upper = (root_ / "PROGRAMS" / "x").string();
  // Differs from the program folder by case alone, so no base matches and the entry keeps the
  // whole path.
  paths.SetEntryFromFolder(4, At(upper));
  const auto& e = paths.Entries(kSearchSounds);
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(Text(e[0]), "{Project}audio");
  EXPECT_EQ(Text(e[1]), "{Animator}sfx");
  EXPECT_EQ(Text(e[2]), "{Desktop}clips");
  EXPECT_EQ(Text(e[3]), "/srv/sounds");
  EXPECT_EQ(Text(e[4]), upper);
}

TEST_F(SearchPathsTest, ChangingTheBaseKeepsTheFolderAndNeedsAProjectForBaseOne) {
  SearchPathEntry e;
  e.folder = At("/data/maps");
  // An empty locator stands for no project. The change is refused and the entry stays as it was,
  // base and folder both.
  EXPECT_FALSE(e.ChangeBase(kSearchBaseProject, Atlas::FS_Locator()));
  EXPECT_EQ(e.base, kSearchBaseAbsolute);
  EXPECT_EQ(Text(e), "/data/maps");

  // The folder lies beside the project, not under it. The project base must still be accepted, and
  // resolving against the same project must lead back to exactly /data/maps.
  ASSERT_TRUE(e.ChangeBase(kSearchBaseProject, At("/data/project")));
  EXPECT_EQ(e.base, kSearchBaseProject);
  Atlas::FS_Locator resolved;
  ASSERT_TRUE(e.Resolve(At("/data/project"), resolved));
  EXPECT_EQ(resolved.PathString(), "/data/maps");
  ASSERT_TRUE(e.ChangeBase(kSearchBaseAbsolute, At("/data/project")));
  EXPECT_EQ(Text(e), "/data/maps");
}

TEST_F(SearchPathsTest, ARecursiveEntryCollectsAtMost128Folders) {
  const fs::path tree = root_ / "tree";
  // Makes 1 + 150 + 150 = 301 folders with the tree itself, well over the limit of 128.
  for (int i = 0; i < 150; ++i) fs::create_directories(tree / ("d" + std::to_string(i)) / "sub");
  SearchPaths paths;
  // A reference into the model: the changes to objects further down reach paths without being set
  // back.
  auto& objects = paths.Entries(kSearchObjects);
  objects = {{At(tree), kSearchBaseAbsolute, true, true},
             {At(root_ / "missing"), kSearchBaseAbsolute, true, false},
             {At(root_ / "programs"), kSearchBaseAbsolute, false, false}};
  std::vector<Atlas::FS_Locator> folders;
  // No project file is needed here, since the three entries are absolute.
  SearchPaths_CollectFolders(paths, kSearchObjects, nullptr, folders);
  EXPECT_EQ(folders.size(), kSearchFolderLimit);
  EXPECT_EQ(folders[0].PathString(), tree.string());
  // Collecting stops at the limit without an error, so this call is how a caller learns that
  // folders were left out.
  EXPECT_TRUE(objects[0].HasTooManyFolders(Atlas::FS_Locator()));

  // A plain entry gives its folder; a missing or disabled one nothing.
  objects[0].recursive = false;
  objects[2].enabled = true;
  // The vector still holds the 128 folders of the first call. A size of 2 afterwards shows that
  // collecting replaces the contents and doesn't append to them.
  SearchPaths_CollectFolders(paths, kSearchObjects, nullptr, folders);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[1].PathString(), (root_ / "programs").string());

  // The project file gives the folder of base 1; the project folder itself
  // comes after its own folder of the kind.
  fs::create_directories(root_ / "job" / "Objects");
  SearchPaths defaults;
  // The file itself is never created; what counts is the folder it lies in. With
  // "{Project}Objects" and "{Project}" as defaults this gives job/Objects, then job.
  const Atlas::FS_Locator project = At(root_ / "job" / "shot.prj");
  SearchPaths_CollectFolders(defaults, kSearchObjects, &project, folders);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].PathString(), (root_ / "job" / "Objects").string());
  EXPECT_EQ(folders[1].PathString(), (root_ / "job").string());
}

TEST_F(SearchPathsTest, TheBlockRoundTripsAndAShortOrForeignOneGivesTheDefaults) {
  SearchPaths paths;
  paths.SetCurrentKind(kSearchShaders);
  // The two flags differ, so a block that mixed them up would fail the comparison below.
  paths.Entries(kSearchShaders).push_back({At("/opt/shaders"), kSearchBaseAbsolute, false, true});
  Atlas::Strm_MemoryStream out;
  paths.Write(out);
  std::vector<std::uint8_t> bytes(out.Data(), out.Data() + out.Size());
  {
    Atlas::Strm_MemoryStream in(bytes.data(), std::uint32_t(bytes.size()));
    SearchPaths read;
    EXPECT_TRUE(read.Read(in));
    EXPECT_TRUE(read == paths);
  }
  // Cut anywhere inside, the block gives the defaults.
  const SearchPaths defaults;
  // The cuts are nothing at all, 6 bytes, half the block and all but the last byte.
  for (std::size_t cut : {std::size_t(0), std::size_t(6), bytes.size() / 2, bytes.size() - 1}) {
    Atlas::Strm_MemoryStream in(bytes.data(), std::uint32_t(cut));
    // Starts from the changed model, not from a new one, so the test sees that a failed read
    // resets what was there and leaves no partly read entries behind.
    SearchPaths read = paths;
    EXPECT_FALSE(read.Read(in)) << cut;
    EXPECT_TRUE(read == defaults) << cut;
  }
}

}  // namespace
