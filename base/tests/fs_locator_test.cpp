/*
 * Tests how locators, paths kept as a list of components plus a file kind, are parsed, combined,
 * stored and streamed, and how folder ids resolve to them. An empty component stands for the
 * parent folder, while the root is a component of its own, "/". The file-type and folder
 * registries are shared by the whole process: the kind of a parsed path comes from the first, and
 * resolving an id reads the second. The fixture sets both up per test; the standard-folder tests
 * go through AtlasStartup or the environment instead.
 */
#include "base/files/fs_locator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/files/atlas_modules.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_memory_stream.h"
#include "scratch_folder.h"

namespace {

using namespace Atlas;

std::string Path(const FS_Locator& l, bool folder = false) { return l.PathString(folder); }

// Appends the components as given, without the path parser, so a test can hold empty ones (parent
// folders) or "C:".
FS_Locator Of(std::initializer_list<const char*> components) {
  FS_Locator l;
  for (const char* c : components) l.Append(c);
  return l;
}

class Registries : public ::testing::Test {
 protected:
  void SetUp() override {
    FS_CreateFileTypeRegistry();
    FS_CreateFolderRegistry();
  }
  void TearDown() override {
    // The registries outlive a test, so what one registered would otherwise still be found by the
    // next.
    FS_ClearFileTypes();
    FS_ClearFolderRegistry();
  }
};

TEST_F(Registries, PathTextRoundTripsAndKeepsTheRoot) {
  // Registered first, since the kind of the path below comes from this entry; the extension
  // matches in either case, but the leaf keeps its spelling.
  FS_RegisterFileType(MakeFourCC("PROJ"), "prj", MakeFourCC("ORVA"));
  FS_Locator l("/data/Scene.PRJ");
  ASSERT_EQ(l.Count(), 3u);
  EXPECT_TRUE(l.At(0).Compare("/"));
  EXPECT_TRUE(l.At(1).Compare("data"));
  EXPECT_EQ(l.Kind(), MakeFourCC("PROJ"));
  EXPECT_EQ(Path(l), "/data/Scene.PRJ");

  FS_Locator folder("/data/");
  EXPECT_EQ(folder.Count(), 2u);
  EXPECT_EQ(Path(folder, true), "/data/");
  EXPECT_EQ(Path(FS_Locator("/")), "/");
  EXPECT_EQ(Path(FS_Locator("rel/x")), "rel/x");
  // Repeated separators are one separator: the path keeps its meaning.
  EXPECT_EQ(Path(FS_Locator("/a//b")), "/a/b");
  // An empty component is the parent folder.
  EXPECT_EQ(Path(Of({"a", "", "b"})), "a/../b");
  EXPECT_TRUE(FS_Locator().PathString().empty());
}

TEST_F(Registries, ComponentAccess) {
  FS_Locator empty;
  EXPECT_THROW(empty.At(0), std::out_of_range);
  EXPECT_THROW(empty.Leaf(), std::out_of_range);
  FS_Locator l = Of({"/", "a", "b"});
  // An index past the end gives the leaf; only a locator without components raises.
  EXPECT_TRUE(l.At(99).Compare("b"));
  l.RemoveLeaf();
  EXPECT_TRUE(l.Leaf().Compare("a"));
  l.SetKind(7);
  l.Clear();
  EXPECT_EQ(l.Count(), 0u);
  EXPECT_EQ(l.Kind(), 0u);
  EXPECT_FALSE(Of({"/", "Temp"}).Equals(Of({"/", "temp"})));
  EXPECT_TRUE(Of({"/", "a"}).Equals(FS_Locator("/a")));
  EXPECT_TRUE(Of({"/", "a"}).ComponentsLess(Of({"/", "b"})));
}

TEST_F(Registries, ExtensionAndStem) {
  FWStr<255> ext, stem;
  FS_Locator l("/x/scene.v2.prj");
  l.GetExtension(ext);
  l.GetStem(stem);
  EXPECT_TRUE(ext.Compare("prj"));
  // Only the last dot starts the extension; earlier ones become underscores in the stem.
  EXPECT_TRUE(stem.Compare("scene_v2"));
  FS_Locator plain("/x/Readme");
  plain.GetExtension(ext);
  plain.GetStem(stem);
  EXPECT_TRUE(ext.IsEmpty());
  EXPECT_TRUE(stem.Compare("Readme"));
  EXPECT_EQ(plain.FileType(), 0u);
}

TEST_F(Registries, CombineAndMakeRelative) {
  FS_Locator out;
  FS_Locator::Combine(Of({"/", "A", "B"}), Of({"", "C"}), out);
  EXPECT_EQ(Path(out), "/A/C");
  EXPECT_THROW(FS_Locator::Combine(FS_Locator(), Of({""}), out), FS_BadPathNameX);
  EXPECT_THROW(FS_Locator::Combine(Of({"/"}), Of({""}), out), FS_BadPathNameX);  // above the root
  // One step up from /A reaches the root, the second would pass it: false here, where Combine
  // raises.
  EXPECT_FALSE(FS_Locator::TryCombine(Of({"/", "A"}), Of({"", "", "x"}), out));

  FS_Locator from = Of({"/", "A", "B"}), to = Of({"/", "A", "X", "Y"}), rel, back;
  FS_Locator::MakeRelative(from, to, rel);
  // The shared start is /A, so one step up leaves B and then X/Y follows; from counts as a folder.
  EXPECT_EQ(Path(rel), "../X/Y");
  FS_Locator::Combine(from, rel, back);
  EXPECT_TRUE(back.Equals(to));
  FS_Locator::MakeRelative(from, from, rel);
  EXPECT_EQ(rel.Count(), 0u);
}

TEST_F(Registries, ValidFileNames) {
  for (const char* bad : {"", "con", "a:b", "x?", "a/b", "..", ".", "a\\b"}) {
    EXPECT_FALSE(FS_IsValidFileName(FWDynamicString(bad))) << bad;
  }
  EXPECT_FALSE(FS_IsValidFileName(FWDynamicString(std::string(256, 'n').c_str())));
  // The length is given because a C string would end at "a", which is a valid name.
  EXPECT_FALSE(FS_IsValidFileName(FWDynamicString(3, "a\0b")));
  // A named string, since the list below holds bare pointers that must stay valid through the
  // loop; 255 bytes pass where 256 failed.
  const std::string longest(255, 'n');
  for (const char* good : {"CON", "aux.txt", "scene.prj", longest.c_str()}) {
    EXPECT_TRUE(FS_IsValidFileName(FWDynamicString(good))) << good;
  }
}

// The stored form of paths in control-file tables and job records.
TEST_F(Registries, StoredComponentsKeepTheRootAsAnEmptyFirstComponent) {
  FS_Locator up;
  up.Append("a");
  up.Append("");
  up.Append("b");
  EXPECT_EQ(FS_StoredComponents(FS_Locator("/home/ana/wood.img")),
            (std::vector<std::string>{"", "home", "ana", "wood.img"}));
  // An empty first component already means the root in the stored form, so a locator's empty
  // parent component is written as "..".
  EXPECT_EQ(FS_StoredComponents(up), (std::vector<std::string>{"a", "..", "b"}));

  const struct {
    std::vector<std::string> stored;
    std::string path;
  } cases[] = {
      {{"", "home", "ana", "wood.img"}, "/home/ana/wood.img"},
      {{"C:", "job", "a.img"}, "/job/a.img"},  // a drive of a file written on Windows
      {{"x:", "a"}, "/a"},
      {{"", "job", "", "a.img"}, "/job/a.img"},  // other empty components are skipped
      {{"rel", "a"}, "rel/a"},
      {{"job", "C:"}, "job/C:"},  // a drive only counts first
      {{""}, "/"},
  };
  for (const auto& c : cases) {
    FS_Locator l;
    // Set before the call to show that it replaces the components but not the kind.
    l.SetKind(MakeFourCC("TWDI"));
    FS_LocatorFromStored(c.stored, l);
    EXPECT_EQ(l.PathString(), c.path) << c.path;
    EXPECT_EQ(l.Kind(), MakeFourCC("TWDI")) << "the kind stays";
  }
  // A POSIX path survives the round trip.
  FS_Locator back;
  FS_LocatorFromStored(FS_StoredComponents(FS_Locator("/home/ana/wood.img")), back);
  EXPECT_EQ(back.PathString(), "/home/ana/wood.img");
}

TEST_F(Registries, LocatorsInStreams) {
  Strm_MemoryStream s;
  FS_Locator l = Of({"/", "data", "scene.prj"});
  l.SetKind(MakeFourCC("PROJ"));
  FS_WriteLocator(s, l);
  // Kind and count take 4 bytes each, every component a 4-byte length, and the texts 1 + 4 + 9
  // bytes: 34 in all.
  EXPECT_EQ(s.Size(), 8u + 3 * 4 + 1 + 4 + 9);
  s.SetPosition(0);
  FS_Locator back;
  FS_ReadLocator(s, back);
  EXPECT_TRUE(back.Equals(l));
  EXPECT_EQ(back.Kind(), MakeFourCC("PROJ"));

  // An old file's drive letter becomes the root.
  Strm_MemoryStream old;
  FS_WriteLocator(old, Of({"C:", "Data", "x"}));
  old.SetPosition(0);
  FS_ReadLocator(old, back);
  EXPECT_EQ(Path(back), "/Data/x");

  // A component length beyond the data raises instead of allocating it.
  Strm_MemoryStream bad;
  // Written by hand: kind 0, one component, then a length of nearly 2 GiB with no bytes behind it.
  Strm_Write32(bad, 0);
  Strm_Write32(bad, 1);
  Strm_Write32(bad, 0x7FFFFFFF);
  bad.SetPosition(0);
  EXPECT_THROW(FS_ReadLocator(bad, back), FS_EndOfDataX);
}

TEST_F(Registries, FileTypeRegistry) {
  const FourCC tiff = MakeFourCC("TIFF"), other = MakeFourCC("OTHR");
  FS_RegisterFileType(tiff, "TIF", MakeFourCC("????"));
  // A second registration adds an extension to the type, and its creator is the one reported; the
  // first extension, given back in lower case, stays the default.
  FS_RegisterFileType(tiff, "tiff", MakeFourCC("IMGX"));
  FWStr<31> ext;
  FS_ExtensionForType(tiff, ext);
  EXPECT_TRUE(ext.Compare("tif"));
  std::vector<FWStr<31>> all;
  FS_ExtensionsForType(tiff, all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(all[1].Compare("tiff"));
  EXPECT_EQ(FS_TypeForExtension("TIFF"), tiff);
  EXPECT_EQ(FS_CreatorForType(tiff), MakeFourCC("IMGX"));
  // Type 0, which a file without an extension has, counts as known without being registered.
  EXPECT_TRUE(FS_IsKnownFileType(0));
  EXPECT_TRUE(FS_IsKnownFileType(tiff));
  EXPECT_FALSE(FS_IsKnownFileType(other));

  FS_UnregisterExtension(tiff, "tif");
  EXPECT_EQ(FS_TypeForExtension("tif"), 0u);
  EXPECT_EQ(FS_TypeForExtension("tiff"), tiff);
  FS_UnregisterExtension(tiff, "TIFF");  // compared as given: no match
  EXPECT_EQ(FS_TypeForExtension("tiff"), tiff);
  FS_UnregisterExtension(tiff, "tiff");  // the last one takes the type along
  EXPECT_FALSE(FS_IsKnownFileType(tiff));
  EXPECT_EQ(FS_CreatorForType(tiff), 0u);
}

TEST_F(Registries, FolderRegistryResolvesRelativeEntries) {
  FS_RegisterFolder(5, Of({"/", "base"}));
  FS_RegisterFolder(5, Of({"/", "other"}));  // the first stays
  FS_RegisterRelativeFolder(6, Of({"sub", "deeper"}), 5);
  FS_RegisterRelativeFolder(7, Of({"x"}), 99);
  // Registering accepts this path; going up twice from /base passes the root, which only shows
  // when the id is resolved.
  FS_RegisterRelativeFolder(8, Of({"", "", "x"}), 5);
  FS_Locator out;
  FS_ResolveFolder(6, out);
  EXPECT_EQ(Path(out), "/base/sub/deeper");
  FS_ResolveFolder(7, out);
  // out held /base/sub/deeper, so an unknown base has to clear it, not just leave it.
  EXPECT_EQ(out.Count(), 0u);
  FS_ResolveFolder(42, out);
  EXPECT_EQ(out.Count(), 0u);
  EXPECT_THROW(FS_ResolveFolder(8, out), FS_BadPathNameX);
}

TEST(StandardFolders, FollowTheProgramAndTheUsersXdgFolders) {
  ScratchFolder scratch;
  // Point the user's folders into the scratch folder before the start, so the folders made below
  // land there and not in the real home.
  setenv("XDG_CONFIG_HOME", scratch.Path("config").c_str(), 1);
  setenv("XDG_CACHE_HOME", scratch.Path("cache").c_str(), 1);
  setenv("HOME", scratch.Path().c_str(), 1);
  std::filesystem::create_directories(scratch.Path("config"));
  scratch.WriteFile("config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");

  AtlasStartup();
  AtlasStartup();
  AtlasShutdown();  // still started: one user left
  FS_Locator l;
  FS_ResolveFolder(kFolderProgramFile, l);
  // The leaf comes from the running executable, so this holds only in a binary named base_tests.
  EXPECT_TRUE(l.Leaf().Compare("base_tests"));
  EXPECT_EQ(FS_ProgramName(), "base_tests");
  FS_Locator program;
  FS_ResolveFolder(kFolderProgram, program);
  l.RemoveLeaf();
  EXPECT_TRUE(program.Equals(l));

  EXPECT_FALSE(scratch.Exists("config/base_tests/Preferences"));  // made on first use
  FS_ResolveFolder(kFolderPreferences, l);
  EXPECT_EQ(Path(l), scratch.Path("config/base_tests/Preferences"));
  EXPECT_TRUE(FS_DirectoryExists(l));
  FS_Locator same;
  FS_ResolveFolder(kFolderPreferencesToo, same);
  EXPECT_TRUE(same.Equals(l));
  FS_ResolveFolder(kFolderTemp, l);
  EXPECT_EQ(Path(l), scratch.Path("cache/base_tests/Temp"));
  EXPECT_TRUE(FS_DirectoryExists(l));
  FS_ResolveFolder(kFolderDesktop, l);
  // Read from user-dirs.dirs, with $HOME replaced and the quotes and comment line dropped.
  EXPECT_EQ(Path(l), scratch.Path("Schreibtisch"));

  AtlasShutdown();  // the last user: the registries go
  FS_ResolveFolder(kFolderProgram, l);
  EXPECT_EQ(l.Count(), 0u);
}

// The folders every program of the suite finds in the same place.
TEST(StandardFolders, SharedDataFoldersLieInTheUsersDataFolder) {
  ScratchFolder scratch;
  // Copied at once, because setenv may invalidate what getenv returned; dataValue later serves
  // only to tell whether the variable was set.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* dataValue = std::getenv("XDG_DATA_HOME");
  const std::string data = dataValue ? dataValue : "";
  setenv("XDG_DATA_HOME", scratch.Path("data").c_str(), 1);
  FS_Locator renderer, jobs;
  FS_RendererFolder(renderer);
  FS_FarmJobsFolder(jobs);
  EXPECT_EQ(Path(renderer), scratch.Path("data/Radeda"));
  EXPECT_EQ(Path(jobs), scratch.Path("data/Orvane/Kestrova Jobs"));
  EXPECT_TRUE(FS_DirectoryExists(renderer));
  EXPECT_TRUE(FS_DirectoryExists(jobs));

  // Without XDG_DATA_HOME: ~/.local/share; a relative value counts as unset.
  setenv("XDG_DATA_HOME", "relative/data", 1);
  setenv("HOME", scratch.Path().c_str(), 1);
  FS_RendererFolder(renderer);
  EXPECT_EQ(Path(renderer), scratch.Path(".local/share/Radeda"));
  unsetenv("HOME");
  unsetenv("XDG_DATA_HOME");
  FS_FarmJobsFolder(jobs);
  // With neither variable there is nothing to derive a folder from; jobs held a path before and
  // must come back empty.
  EXPECT_TRUE(jobs.IsEmpty());

  // Put back for the tests that follow in this process; XDG_DATA_HOME stays unset if it was.
  setenv("HOME", home.c_str(), 1);
  if (dataValue) setenv("XDG_DATA_HOME", data.c_str(), 1);
}

}  // namespace
