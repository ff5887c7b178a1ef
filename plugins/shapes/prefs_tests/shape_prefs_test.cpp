// The preferences file over a host whose folders, file references and
// streams are plain files in a folder of the test's own.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/abi/host_api.h"
#include "plugins/shapes/source/shape_prefs.h"
#include "plugins/shapes/tests/command_output.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the host's file functions with plain files under gFolder, then checks
// WriteShapePrefs and ReadShapePrefs through them. Directory and file references are heap strings
// that hold a path, and streams are FILE pointers. Tests steer the outcome through gFolder,
// gNoFolder or the state of the disk, then look at the answer and the bytes left behind. The last
// test writes the file the same way but lets the separate runner program read it.
fs::path gFolder;
bool gNoFolder = false;

std::vector<unsigned char> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void Put(const fs::path& p, const std::vector<unsigned char>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

FILE* F(TW_Stream s) { return reinterpret_cast<FILE*>(s); }
// Refers to the string inside the reference, so it is valid only until TW_DestroyFileRef.
const std::string& P(TW_FileRef f) { return *reinterpret_cast<std::string*>(f); }

// Reads a value stored with its highest byte first by reversing the bytes for a little-endian
// machine: 00 00 00 07 becomes 7. A short read answers -1 and leaves *out unchanged.
template <class T>
std::int32_t ReadBig(TW_Stream s, T* out) {
  unsigned char b[sizeof(T)];
  if (std::fread(b, 1, sizeof b, F(s)) != sizeof b) return -1;
  unsigned char r[sizeof(T)];
  for (std::size_t i = 0; i < sizeof b; ++i) r[i] = b[sizeof b - 1 - i];
  std::memcpy(out, r, sizeof r);
  return 0;
}
// The mirror of ReadBig: the value's bytes are reversed before they are written, and anything
// short of the full size answers -1.
template <class T>
std::int32_t WriteBig(TW_Stream s, T value) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &value, sizeof b);
  unsigned char r[sizeof(T)];
  for (std::size_t i = 0; i < sizeof b; ++i) r[i] = b[sizeof b - 1 - i];
  return std::fwrite(r, 1, sizeof r, F(s)) == sizeof r ? 0 : -1;
}

}  // namespace

// The host functions the preferences use.
TW_DirectoryRef TW_GetPreferencesDirectory(void) {
  // The caller owns the new string and gives it back through TW_DestroyDirectoryRef; null stands
  // for a host without a preferences folder.
  return gNoFolder ? nullptr : reinterpret_cast<TW_DirectoryRef>(new std::string(gFolder.string()));
}
void TW_DestroyDirectoryRef(TW_DirectoryRef d) { delete reinterpret_cast<std::string*>(d); }
TW_FileRef TW_MakeFileRef(TW_DirectoryRef d, const char* name, uint32_t type, const char* extension) {
  EXPECT_EQ(type, Atlas::MakeFourCC("pref"));
  EXPECT_STREQ(extension, "prf");
  return reinterpret_cast<TW_FileRef>(
      new std::string(*reinterpret_cast<std::string*>(d) + "/" + name + "." + extension));
}
void TW_DestroyFileRef(TW_FileRef f) { delete reinterpret_cast<std::string*>(f); }
// Excludes the terminator, so a caller's buffer needs one byte more than this.
int32_t TW_GetFilePathNameSize(TW_FileRef f) { return int32_t(P(f).size()); }
void TW_GetFilePathName(TW_FileRef f, char* buffer, int32_t* length) {
  // On entry *length is the buffer's size with room for the terminator, on return the characters
  // copied. A 20-character path needs 21; with 20 it loses its last character.
  const std::size_t n = std::min<std::size_t>(P(f).size(), std::size_t(*length - 1));
  std::memcpy(buffer, P(f).data(), n);
  buffer[n] = 0;
  *length = int32_t(n);
}
// On POSIX std::remove also deletes an empty folder, but refuses one that holds something.
int32_t TW_DeleteFile(TW_FileRef f) { return std::remove(P(f).c_str()) == 0 ? 0 : -1; }
TW_Stream TW_OpenFileStream(TW_FileRef f, int32_t mode) {
  // Mode 0 reads; any other mode creates the file or empties an existing one. A failed open gives
  // a null stream.
  return reinterpret_cast<TW_Stream>(std::fopen(P(f).c_str(), mode == 0 ? "rb" : "wb"));
}
void TW_CloseStream(TW_Stream s) { std::fclose(F(s)); }
int32_t TW_ReadUInt8(TW_Stream s, uint8_t* out) { return ReadBig(s, out); }
int32_t TW_ReadSInt32(TW_Stream s, int32_t* out) { return ReadBig(s, out); }
int32_t TW_ReadUInt32(TW_Stream s, uint32_t* out) { return ReadBig(s, out); }
int32_t TW_ReadFloat64(TW_Stream s, double* out) { return ReadBig(s, out); }
// The value arrives as 32 bits and only its low byte is stored.
int32_t TW_WriteUInt8(TW_Stream s, uint32_t v) { return WriteBig(s, std::uint8_t(v)); }
int32_t TW_WriteSInt32(TW_Stream s, int32_t v) { return WriteBig(s, v); }
int32_t TW_WriteUInt32(TW_Stream s, uint32_t v) { return WriteBig(s, v); }
int32_t TW_WriteFloat64(TW_Stream s, double v) { return WriteBig(s, v); }

namespace {

class ShapePrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    gFolder = fs::path(TEST_BINARY_DIR) / ("prefs-" + std::to_string(::getpid()));
    fs::remove_all(gFolder);
    fs::create_directories(gFolder);
    gNoFolder = false;
  }
  // Removes whatever gFolder names at that moment, so a test that redirects it has to put it back.
  void TearDown() override { fs::remove_all(gFolder); }
  fs::path File() const { return gFolder / "Gandry6Prefs.prf"; }

  // Opaque red sticks on a sphere of radius 7 with 9 latitude divisions.
  static ShapeParams Saved() {
    ShapeParams p{};
    ShapeDefaultParams(&p);
    p.kind = kShapeSphere;
    p.sphereRadius = 7;
    p.sphereLatDivs = 9;
    // Alpha, red, green, blue in memory.
    const std::uint8_t red[4] = {255, 255, 0, 0};
    std::memcpy(p.stickColor, red, 4);
    p.faceColor[2] = 0x42;
    // Set on purpose, so the tests can see that this one setting does not come back.
    p.triangulate = 1;
    return p;
  }
};

TEST_F(ShapePrefs, SavedSettingsComeBackWithoutTriangulation) {
  ASSERT_EQ(WriteShapePrefs(Saved()), 0);
  const auto bytes = Bytes(File());
  ASSERT_EQ(bytes.size(), kShapePrefsSize);
  EXPECT_EQ(bytes[0], kShapeSphere);
  // The stick colour takes bytes 56 to 59 of the file, in the reverse of its order in memory.
  const std::vector<unsigned char> stick(bytes.begin() + 56, bytes.begin() + 60);
  EXPECT_EQ(stick, (std::vector<unsigned char>{0, 0, 0xFF, 0xFF})) << "blue, green, red, alpha";
  // The name used while writing must be gone once the write has succeeded.
  EXPECT_FALSE(fs::exists(gFolder / "Gandry6Prefs-new.prf"));

  ShapeParams read;
  // Filled with a pattern so that any byte the reader leaves unset, padding included, shows in the
  // memcmp below.
  std::memset(&read, 0xAB, sizeof read);
  ASSERT_TRUE(ReadShapePrefs(&read));
  ShapeParams expected = Saved();
  expected.triangulate = 0;
  EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0);
}

TEST_F(ShapePrefs, AShortFileCountsForNothing) {
  ASSERT_EQ(WriteShapePrefs(Saved()), 0);
  const auto whole = Bytes(File());
  // Each length from 0 to one byte short of the whole file.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    Put(File(), std::vector<unsigned char>(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
    ShapeParams read;
    std::memset(&read, 0xAB, sizeof read);
    ASSERT_FALSE(ReadShapePrefs(&read)) << length;
    // The pattern still being there shows that a failed read stores nothing, so a caller keeps the
    // settings it had.
    ASSERT_EQ(read.kind, 0xAB) << "left untouched at " << length;
  }
  fs::remove(File());
  ShapeParams read;
  EXPECT_FALSE(ReadShapePrefs(&read));
  gNoFolder = true;
  EXPECT_FALSE(ReadShapePrefs(&read));
  EXPECT_EQ(WriteShapePrefs(Saved()), -1);
}

TEST_F(ShapePrefs, AFailedWriteKeepsTheOldFile) {
  ShapeParams old;
  ShapeDefaultParams(&old);
  ASSERT_EQ(WriteShapePrefs(old), 0);
  const auto before = Bytes(File());
  // A disk that takes 100 bytes of any new file.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the write
  // fail with an error the code can answer.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise it again
  // afterwards.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::int32_t answer = WriteShapePrefs(Saved());
  // Restored before any check, since the limit also holds for files the test program itself
  // writes.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(answer, -1);
  EXPECT_EQ(Bytes(File()), before) << "byte for byte";
  EXPECT_FALSE(fs::exists(gFolder / "Gandry6Prefs-new.prf"));
}

// Places no file can be written: the answer says so, and whatever was
// there stays. An oversized file gives its first fields.
TEST_F(ShapePrefs, UnwritablePlacesAndOversizedFiles) {
  // The preferences folder is a file.
  const fs::path folder = gFolder;
  // With a plain file as the folder, no path below it can be opened.
  gFolder = folder / "plain";
  Put(gFolder, {1, 2, 3});
  EXPECT_EQ(WriteShapePrefs(Saved()), -1);
  EXPECT_EQ(Bytes(gFolder), (std::vector<unsigned char>{1, 2, 3}));
  gFolder = folder;
  // The file's name is taken by a folder, which keeps what it holds.
  fs::create_directories(File());
  // The content keeps the folder from being deleted as if it were an old preferences file.
  Put(File() / "inside", {9});
  EXPECT_EQ(WriteShapePrefs(Saved()), -1);
  EXPECT_EQ(Bytes(File() / "inside"), (std::vector<unsigned char>{9}));
  EXPECT_FALSE(fs::exists(gFolder / "Gandry6Prefs-new.prf"));
  fs::remove_all(File());
  // A read-only folder.
  if (::geteuid() != 0) {
    // Root ignores permission bits, so this part runs only for other users.
    ASSERT_EQ(WriteShapePrefs(Saved()), 0);
    const auto before = Bytes(File());
    // Without write permission on the folder no entry can be created, renamed or deleted, though
    // the file itself stays writable.
    fs::permissions(gFolder, fs::perms::owner_read | fs::perms::owner_exec);
    ShapeParams other = Saved();
    other.kind = kShapeTorus;
    EXPECT_EQ(WriteShapePrefs(other), -1);
    // Given back before the check, because TearDown needs it to delete the folder.
    fs::permissions(gFolder, fs::perms::owner_all);
    EXPECT_EQ(Bytes(File()), before);
  }
  // Bytes beyond the record's are not read.
  ASSERT_EQ(WriteShapePrefs(Saved()), 0);
  auto longer = Bytes(File());
  // The extra bytes are 0xFF, so reading on into them would not pass for zeros.
  longer.resize(longer.size() + 100000, 0xFF);
  Put(File(), longer);
  ShapeParams read{};
  ASSERT_TRUE(ReadShapePrefs(&read));
  EXPECT_EQ(read.kind, kShapeSphere);
  EXPECT_EQ(read.sphereRadius, 7.0);
}

// Returns the line from "mesh " up to its newline, or to the end of the output if there is none;
// empty when the program printed no such line.
std::string MeshLine(const std::string& out) {
  const std::size_t at = out.find("mesh ");
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// Through the animation program's host: a new shape takes the saved
// settings from the program's own preferences folder.
TEST_F(ShapePrefs, ANewShapeInTheProgramStartsFromThem) {
  const std::string run = std::string(PLUGINRUN_PATH) + " " + fs::path(GANDRY_PLUGIN).parent_path().string() + " Gandry.plm";
  // Set for the child process only, so the program keeps its settings under the test's folder and
  // not the user's.
  const std::string env = "XDG_CONFIG_HOME=" + gFolder.string() + " ";
  // Runs before anything is saved, which makes it the mesh of the default settings.
  const std::string plain = MeshLine(CommandOutput(env + run + " --mesh " + (gFolder / "a.obj").string() + " INIT SETM GENM 2>&1"));
  ASSERT_FALSE(plain.empty());

  // The program's folder for its preferences, where the saved file goes.
  const fs::path folder = gFolder / "pluginrun" / "Preferences";
  fs::create_directories(folder);
  // WriteShapePrefs goes through the functions above, so this puts the file where the program will
  // look.
  gFolder = folder;
  ASSERT_EQ(WriteShapePrefs(Saved()), 0);
  ShapeParams saved = Saved();
  // Reading the preferences clears this setting, so the record has to match for the two meshes to
  // agree.
  saved.triangulate = 0;
  // The raw bytes of the structure in this machine's layout. The temporary stream closes at the
  // end of the statement, before the program opens the file.
  std::ofstream(folder / "saved.rec", std::ios::binary).write(reinterpret_cast<const char*>(&saved), sizeof saved);
  const std::string fromPrefs = MeshLine(CommandOutput(env + run + " --mesh " + (folder / "b.obj").string() + " INIT SETM GENM 2>&1"));
  const std::string fromRecord = MeshLine(CommandOutput(env + run + " --data " + (folder / "saved.rec").string() + " --mesh " +
                                                 (folder / "c.obj").string() + " INIT SETM GENM 2>&1"));
  // Without this, a program that ignored both the preferences and the record would pass the
  // comparison below.
  EXPECT_NE(fromPrefs, plain);
  EXPECT_EQ(fromPrefs, fromRecord);
  // Two levels up from pluginrun/Preferences is the test's own folder, which TearDown then removes
  // whole.
  gFolder = folder.parent_path().parent_path();
}

}  // namespace
