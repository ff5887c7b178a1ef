// Directory and file references, the copy-out rule and the home folder.
#include <cstring>
#include <fstream>

#include "animator/plugin_host/api/host_handles.h"
#include "animator/plugin_host/api/plugin_home.h"
#include "animator/plugin_host/api/tests/host_api_fixture.h"
#include "base/files/fs_file_types.h"
#include "framework/file_dialog_services.h"
#include "framework/tests/file_dialog_double.h"

namespace host_api_test {
namespace {

using Files = HostApiTest;

TEST_F(Files, CopyOutWritesWhatFitsWithItsTerminatorAndSizesCountTheTerminator) {
  // Ten characters, so the size reported is 11 with the terminator.
  TW_FileRef file = ScratchFile("abcdefghij");
  EXPECT_EQ(TW_GetFileNameSize(file), 11);
  EXPECT_EQ(TW_GetFileNameSize(nullptr), 0);
  // The length argument goes both ways: size is the room passed in, length the value expected
  // back, and text what the buffer must then hold.
  struct Case {
    std::int32_t size;
    std::string text;
    std::int32_t length;
  };
  // With room for 4, three characters and the terminator are written and 4 comes back. With room
  // for 64, only the 11 that are needed are reported. With 0 or -3, neither the buffer nor the
  // length changes.
  for (const Case& c : {Case{0, "\x7F\x7F", 0}, Case{-3, "\x7F\x7F", -3}, Case{1, "", 1}, Case{4, "abc", 4},
                        Case{11, "abcdefghij", 11}, Case{64, "abcdefghij", 11}}) {
    char buffer[64];
    // The fill and the terminator at index 2 make an untouched buffer read as exactly two 0x7F
    // characters, so any write in the first two cases would show.
    std::memset(buffer, 0x7F, sizeof buffer);
    buffer[2] = '\0';
    std::int32_t length = c.size;
    TW_GetFileName(file, buffer, &length);
    EXPECT_EQ(std::string(buffer), c.text) << c.size;
    EXPECT_EQ(length, c.length) << c.size;
  }
  TW_DestroyFileRef(file);
}

TEST_F(Files, DirectoryNamesOutsideTheComponentsAreEmptyAndPathsEndWithTheSeparatorForFoldersOnly) {
  TW_DirectoryRef directory = DirectoryFor(dir_);
  const std::int32_t count = TW_GetNumDirectoryNames(directory);
  ASSERT_GT(count, 1);
  // Valid indexes run from 0 to count - 1, so these lie just before, just after and well past the
  // range.
  for (std::int32_t index : {-1, count, count + 5}) {
    EXPECT_EQ(TW_GetDirectoryNameSize(directory, index), 0) << index;
    char buffer[8] = "xxxxxxx";
    std::int32_t length = sizeof buffer;
    TW_GetDirectoryName(directory, index, buffer, &length);
    EXPECT_EQ(std::string(buffer), "") << index;
    // The size call answers 0 for such an index, but the copy still writes an empty string and
    // counts its terminator, hence 1.
    EXPECT_EQ(length, 1) << index;
  }
  // The last component is the folder's own name.
  EXPECT_EQ(CopyOut([&](char* b, std::int32_t* l) { TW_GetDirectoryName(directory, count - 1, b, l); }),
            dir_.filename().string());
  EXPECT_EQ(CopyOut([&](char* b, std::int32_t* l) { TW_GetDirectoryPathName(directory, b, l); }),
            dir_.string() + "/");
  // The extension is given without a dot; the path puts the dot in.
  TW_FileRef file = ScratchFile("picture", 0, "tga");
  EXPECT_EQ(CopyOut([&](char* b, std::int32_t* l) { TW_GetFilePathName(file, b, l); }),
            (dir_ / "picture.tga").string());
  // The borrowed directory lives in the reference and changes it in place.
  TW_DirectoryRef inside = TW_GetFileDirectory(file);
  EXPECT_EQ(TW_GetFileDirectory(file), inside);
  // The file's path changes with its directory, without the directory being set again.
  EXPECT_EQ(TW_AppendDirectoryName(inside, "sub"), 0);
  EXPECT_EQ(CopyOut([&](char* b, std::int32_t* l) { TW_GetFilePathName(file, b, l); }),
            (dir_ / "sub" / "picture.tga").string());
  TW_DestroyDirectoryRef(inside);  // borrowed: nothing
  // Still answering with the extra component shows that the destroy call left the borrowed
  // reference alive.
  EXPECT_EQ(TW_GetNumDirectoryNames(inside), count + 1);
  TW_DestroyFileRef(file);
  EXPECT_EQ(TW_GetNumDirectoryNames(inside), 0);  // gone with its file
  EXPECT_EQ(TW_CreateDirectory(nullptr), -1);
  TW_AppendDirectoryName(directory, "a");
  TW_AppendDirectoryName(directory, "b");
  // Neither "a" nor "b" exists yet, so one call has to make the whole chain.
  EXPECT_EQ(TW_CreateDirectory(directory), 0);
  EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b"));
  TW_DestroyDirectoryRef(directory);
}

// A folder the disk cannot make or write into (a plain file stands where
// a folder should be: this works also for a test run as root, which
// read-only folders do not stop): failures are answered, nothing is made.
TEST_F(Files, AFolderThatCannotBeMadeOrWrittenIntoIsAFailureAnswered) {
  // The temporary stream is closed at the end of the statement, so the six bytes are on disk
  // before anything below looks at them.
  std::ofstream(dir_ / "plain") << "a file";
  TW_DirectoryRef blocked = DirectoryFor(dir_ / "plain");
  // Appending a name changes only the reference. The disk is first asked when the folder is to be
  // created, and there the failure is -2, as against -1 for a null reference.
  ASSERT_EQ(TW_AppendDirectoryName(blocked, "sub"), 0);
  EXPECT_EQ(TW_CreateDirectory(blocked), -2);
  TW_FileRef file = TW_MakeFileRef(blocked, "out", 0, "bin");
  ASSERT_NE(file, nullptr);
  for (std::int32_t mode : {0, 1, 2}) EXPECT_EQ(TW_OpenFileStream(file, mode), nullptr) << mode;
  EXPECT_EQ(TW_DeleteFile(file), -2);
  // Still the six bytes of "a file": none of the attempts replaced or emptied it.
  EXPECT_EQ(fs::file_size(dir_ / "plain"), 6u);
  // The two handles are the directory and the file reference made above. This has to be counted
  // before they are destroyed, and a refused open must not have left a stream handle.
  EXPECT_EQ(HostHandleCount(), 2u) << "nothing was left behind";
  TW_DestroyFileRef(file);
  TW_DestroyDirectoryRef(blocked);
}

TEST_F(Files, AnEmptyExtensionMakesAReferenceAndANullOneDoesNot) {
  TW_DirectoryRef directory = DirectoryFor(dir_);
  TW_FileRef file = TW_MakeFileRef(directory, "name", 0, "");
  EXPECT_NE(file, nullptr);
  // Just the terminator: the extension is present but empty.
  EXPECT_EQ(TW_GetFileRefExtensionSize(file), 1);
  EXPECT_EQ(TW_MakeFileRef(directory, "name", 0, nullptr), nullptr);
  EXPECT_EQ(TW_MakeFileRef(directory, nullptr, 0, ""), nullptr);
  EXPECT_EQ(TW_MakeFileRef(nullptr, "name", 0, ""), nullptr);
  EXPECT_EQ(TW_SetFileRefExtension(file, nullptr), -1);
  EXPECT_EQ(TW_SetFileName(file, "other"), 0);
  EXPECT_EQ(TW_SetFileRefType(file, Atlas::MakeFourCC("TEXT")), 0);
  EXPECT_EQ(TW_GetFileRefType(file), Atlas::MakeFourCC("TEXT"));
  // With an empty extension the path has no dot at its end, so the reference now names exactly
  // this file.
  std::ofstream(dir_ / "other") << "x";
  EXPECT_EQ(TW_DeleteFile(file), 0);
  EXPECT_FALSE(fs::exists(dir_ / "other"));
  // The file is already gone, and deleting what is not there is a failure.
  EXPECT_EQ(TW_DeleteFile(file), -2);
  TW_DestroyFileRef(file);
  TW_DestroyDirectoryRef(directory);
}

TEST_F(Files, TheFileTypeRegistryIsLeftAsItWas) {
  // Two known types are registered first, so that there is something the calls below could
  // disturb.
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TGA "), "tga", Atlas::MakeFourCC("TWAM"));
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("RSRC"), "rsc", Atlas::MakeFourCC("TWAM"));
  TW_FileRef typed = ScratchFile("picture", Atlas::MakeFourCC("TGA "), "tga");
  // The type differs from the registered one only in its case and carries the same extension. Were
  // it registered on the way to the path, it would show up in the checks below.
  TW_FileRef other = ScratchFile("probe", Atlas::MakeFourCC("rsrc"), "rsc");
  std::int32_t length = 0;
  // A null buffer with no room has to be accepted.
  TW_GetFilePathName(typed, nullptr, &length);
  EXPECT_GT(TW_GetFilePathNameSize(typed), 1);
  EXPECT_GT(TW_GetFilePathNameSize(other), 1);
  std::vector<FWStr<31>> extensions;
  Atlas::FS_ExtensionsForType(Atlas::MakeFourCC("TGA "), extensions);
  // Still one extension: working out the path did not add "tga" a second time.
  EXPECT_EQ(extensions.size(), 1u);
  EXPECT_EQ(Atlas::FS_TypeForExtension("rsc"), Atlas::MakeFourCC("RSRC"));
  EXPECT_FALSE(Atlas::FS_IsKnownFileType(Atlas::MakeFourCC("rsrc")));
  TW_DestroyFileRef(typed);
  TW_DestroyFileRef(other);
}

TEST_F(Files, TheOpenDialogsChoiceIsSplitAtItsLastDotWhenUntyped) {
  ScriptedDialogs dialogs;
  // From here the file questions are answered by the local double. It has to be uninstalled before
  // it goes out of scope, which the last line does.
  FileDialogs::Install(&dialogs);
  struct Case {
    std::string chosen, name, extension;
  };
  // Only the last dot separates: "picture.final.tga" keeps "picture.final" as its name. Without a
  // dot the whole text is the name and the extension is empty.
  for (const Case& c : {Case{"picture.final.tga", "picture.final", "tga"}, Case{"README", "README", ""}}) {
    dialogs.answer = (dir_ / c.chosen).string();
    TW_FileRef file = TW_AskUserForExistingFile("Pick one");
    ASSERT_NE(file, nullptr) << c.chosen;
    EXPECT_EQ(CopyOut([&](char* b, std::int32_t* l) { TW_GetFileName(file, b, l); }), c.name);
    EXPECT_EQ(CopyOut([&](char* b, std::int32_t* l) { TW_GetFileRefExtension(file, b, l); }), c.extension);
    EXPECT_EQ(TW_GetFileRefType(file), 0u);
    // Joining the parts again must give back the chosen path, with no stray dot after "README".
    EXPECT_EQ(CopyOut([&](char* b, std::int32_t* l) { TW_GetFilePathName(file, b, l); }), dialogs.answer);
    TW_DestroyFileRef(file);
  }
  EXPECT_EQ(dialogs.titles.back(), "Pick one");
  // Cancelled, or no text: no reference.
  dialogs.answer.clear();
  EXPECT_EQ(TW_AskUserForExistingFile("Pick"), nullptr);
  EXPECT_EQ(TW_AskUserForNewFile("new.txt"), nullptr);
  // The suggested name reaches the dialog even though the answer was a cancel.
  EXPECT_EQ(dialogs.offeredName, "new.txt");
  EXPECT_EQ(TW_AskUserForExistingFile(nullptr), nullptr);
  FileDialogs::Install(nullptr);
}

TEST_F(Files, SetHomePathMovesTheHomeOnlyToAFolderThatExists) {
  fs::create_directories(dir_ / "elsewhere");
  // The argument is the path of a file, and the folder containing it would become the home. That
  // folder does not exist here, so the home stays where it was.
  EXPECT_EQ(TW_SetHomePath((dir_ / "missing" / "file.plm").c_str()), 0);
  EXPECT_TRUE(PluginHostHomeDirectory().Equals(Atlas::FS_Locator(dir_.c_str())));
  EXPECT_EQ(TW_SetHomePath(nullptr), 0);
  // The file itself is not there either; its folder is enough.
  EXPECT_EQ(TW_SetHomePath((dir_ / "elsewhere" / "file.plm").c_str()), 1);
  TW_DirectoryRef home = TW_GetHomeDirectory();
  EXPECT_EQ(CopyOut([&](char* b, std::int32_t* l) { TW_GetDirectoryPathName(home, b, l); }),
            (dir_ / "elsewhere").string() + "/");
  TW_DestroyDirectoryRef(home);
  // Without a plug-in's home there is none to give or move.
  PluginHostSetHomeDirectory(Atlas::FS_Locator());
  EXPECT_EQ(TW_GetHomeDirectory(), nullptr);
  EXPECT_EQ(TW_SetHomePath((dir_ / "elsewhere" / "file.plm").c_str()), 0);
}

TEST_F(Files, TheNamedFoldersAreThePreferencesAndTemporaryFolders) {
  TW_DirectoryRef preferences = TW_GetPreferencesDirectory(), temporary = TW_GetTemporaryDirectory();
  ASSERT_NE(preferences, nullptr);
  ASSERT_NE(temporary, nullptr);
  // The second argument allows for longer paths, as these folders do not lie under the test's own.
  // Only a part of each path is checked, since the rest depends on the machine.
  const std::string p = CopyOut([&](char* b, std::int32_t* l) { TW_GetDirectoryPathName(preferences, b, l); }, 1024);
  const std::string t = CopyOut([&](char* b, std::int32_t* l) { TW_GetDirectoryPathName(temporary, b, l); }, 1024);
  EXPECT_NE(p.find("Preferences"), std::string::npos) << p;
  EXPECT_NE(t.find("Temp"), std::string::npos) << t;
  TW_DestroyDirectoryRef(preferences);
  TW_DestroyDirectoryRef(temporary);
  // QuickTime is not there: the conversions answer -1 for nothing, else -2.
  TW_FileRef file = ScratchFile("x");
  char spec[64];
  EXPECT_EQ(TW_FileRefToFSSpec(nullptr, spec), -1);
  EXPECT_EQ(TW_FileRefToFSSpec(file, spec), -2);
  TW_DestroyFileRef(file);
}

}  // namespace
}  // namespace host_api_test
