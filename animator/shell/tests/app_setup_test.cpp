/*
 * Runs the shell's start-up steps one at a time against real resources and folders: the file type
 * table, the Japanese region flag and the program's folders. Each test first puts the global state
 * in question into a known or opposite condition, calls the step, and reads the result back
 * through the public lookups. The order of calls matters, because file types and folders go into
 * registries that earlier calls have already filled.
 */
#include "animator/shell/app_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "animator/shell/tests/shell_test_support.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/fourcc.h"
#include "base/small_settings.h"

namespace {

namespace fs = std::filesystem;
using Atlas::MakeFourCC;

class AppSetup : public shell_test::ShellTest {};

TEST_F(AppSetup, ExtensionsNameTheirTypes) {
  App_RegisterFileTypes();
  const struct {
    const char* extension;
    char type[5];
  } cases[] = {{"prj", "AMSU"}, {"fac", "FACT"}, {"pic", "PIC "}, {"pct", "PICT"}, {"so", "shlb"},
               {"ccn", "TWDC"}, {"png", "PNGf"}, {"unk", "????"}};
  for (const auto& c : cases)
    EXPECT_EQ(Atlas::FS_TypeForExtension(c.extension), MakeFourCC(c.type)) << c.extension;
}

// The art importer registers 'TEXT' as "ai" before the program's table:
// text files (the Shockwave export's name list) are still named ".txt".
TEST_F(AppSetup, TheTablesExtensionNamesATypeAModuleRegisteredFirst) {
  // Registering before the program's table recreates the order in which the table has to add its
  // own extension to a type already known.
  Atlas::FS_RegisterFileType(MakeFourCC("TEXT"), "ai", MakeFourCC("ART5"));
  App_RegisterFileTypes();
  FWStr<31> extension;
  Atlas::FS_ExtensionForType(MakeFourCC("TEXT"), extension);
  EXPECT_STREQ(extension.CString(), "txt");
  EXPECT_EQ(Atlas::FS_TypeForExtension("ai"), MakeFourCC("TEXT")) << "the importer's files keep their type";
  Atlas::FS_ExtensionForType(MakeFourCC("PICT"), extension);
  EXPECT_STREQ(extension.CString(), "pct");
}

// Builds a version resource of eight bytes with the region in bytes 4 and 5, high byte first:
// region 1 gives 00 01. Without `whole` it is cut to four bytes, so the region is gone.
std::vector<std::uint8_t> Version(std::int16_t region, bool whole) {
  std::vector<std::uint8_t> bytes{0x09, 0x00, 0x80, 0x00, std::uint8_t(region >> 8), std::uint8_t(region), 0, 0};
  if (!whole) bytes.resize(4);
  return bytes;
}

TEST_F(AppSetup, TheRegionFlagFollowsTheVersionResource) {
  const struct {
    int region;  // -1: a version of four bytes only
    bool flag;
  } cases[] = {{0, false}, {1, true}, {-1, false}};
  for (const auto& c : cases) {
    // The flag starts as the opposite of what is expected, so a call that left it alone would fail
    // the case.
    SetJapaneseRegion(c.flag ? 0 : 1);
    // The short version is built with region 1 and then cut, so a true flag could not come from
    // the bytes that remain.
    resource_test::OpenScratchResources file(
        "region.rsrc", {{MakeFourCC("vers"), 1, 0, Version(std::int16_t(c.region < 0 ? 1 : c.region), c.region >= 0)}});
    App_ApplyRegion();
    EXPECT_EQ(IsJapaneseRegion() != 0, c.flag) << c.region;
  }
  // No version resource at all.
  CloseResourceFile(resources_);
  SetJapaneseRegion(1);
  App_ApplyRegion();
  EXPECT_EQ(IsJapaneseRegion(), 0);
  // The fixture's own file was closed for the last case, so its handle is renewed before the
  // fixture goes on.
  resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
}

TEST_F(AppSetup, FoldersAreMadeInTheRendererFolderAndOneThatCannotBeIsTheRendererFolder) {
  Atlas::FS_Locator renderer;
  Atlas::FS_RendererFolder(renderer);
  const fs::path base = renderer.PathString();
  // Leftovers of an earlier run would hide whether the folders are made by this one.
  fs::remove_all(base / "Scripts");
  fs::remove_all(base / "TW Sockets");
  // A file where folder 1000 belongs keeps it from being made.
  std::ofstream(base / "Scripts") << "in the way";
  // The registry is emptied and rebuilt in this order so that App_SetUpFolders adds to the
  // standard folders alone.
  Atlas::FS_ClearFolderRegistry();
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterStandardFolders();
  App_SetUpFolders();
  auto resolved = [](std::int32_t id) {
    Atlas::FS_Locator l;
    Atlas::FS_ResolveFolder(id, l);
    return fs::path(l.PathString());
  };
  // The folder could not be made, so its id falls back to the renderer folder instead of staying
  // unresolved.
  EXPECT_EQ(resolved(kFolderPrograms), base);
  EXPECT_EQ(resolved(kFolderPlugIns), base / "TW Sockets");
  EXPECT_TRUE(fs::is_directory(base / "TW Sockets"));
  EXPECT_TRUE(fs::is_directory(base / "TW Shaders"));
  EXPECT_EQ(resolved(kFolderShaders), base / "TW Shaders");
  EXPECT_EQ(resolved(kFolderSecond), base);
  Atlas::FS_Locator temp;
  Atlas::FS_ResolveFolder(Atlas::kFolderTemp, temp);
  EXPECT_EQ(resolved(kFolderProgramTemp), fs::path(temp.PathString()));
  // Takes the blocking file away again, so later code can make the folder.
  fs::remove(base / "Scripts");
}

}  // namespace
