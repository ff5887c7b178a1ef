/*
 * Lets tests make a preferences file in memory, alter a chosen block and see how the reader takes
 * it, and gives tests on disk a folder of their own. Bytes from the writer go through FindBlock,
 * which the body helpers use to cut or splice, and then into Read. The fixture points the
 * configuration and cache variables at a per-process folder before the base suite set-up runs,
 * then empties the preferences folder and resets the shared record before a case.
 */
#include "animator/shell/tests/prefs_test_support.h"

#include <cstring>
#include <stdexcept>

#include "base/files/strm_memory_stream.h"

namespace prefs_test {

Bytes Written(const PreferencesRecord& record) {
  Atlas::Strm_MemoryStream out;
  Prefs_WriteBlocks(out, record);
  return Bytes(out.Data(), out.Data() + out.Size());
}

std::uint32_t Get32(const Bytes& bytes, std::size_t at) {
  // Most significant byte first: 00 00 01 02 gives 258. The casts come before the shifts because a
  // byte would otherwise promote to a signed int, and at() throws when fewer than four bytes are
  // left.
  return std::uint32_t(bytes.at(at)) << 24 | std::uint32_t(bytes.at(at + 1)) << 16 |
         std::uint32_t(bytes.at(at + 2)) << 8 | bytes.at(at + 3);
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + std::size_t(i)) = std::uint8_t(value >> (24 - 8 * i));
}

void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = std::uint8_t(value >> 8);
  bytes.at(at + 1) = std::uint8_t(value);
}

BlockPlace FindBlock(const Bytes& file, const char* id, int n) {
  // 'sgtr' and 'vers' take 12 bytes each, the 'pref' header 8.
  for (std::size_t at = 32; at + 8 <= file.size();) {
    const std::uint32_t size = Get32(file, at + 4);
    // The id is compared first, so n falls on matches alone: with n = 1 the first match lowers it
    // to 0 and the second is returned.
    if (std::memcmp(&file[at], id, 4) == 0 && n-- == 0) return {at, size};
    at += 8 + size;
  }
  throw std::runtime_error(std::string("no block ") + id);
}

Bytes Body(const Bytes& file, const char* id, int n) {
  const BlockPlace p = FindBlock(file, id, n);
  return Bytes(file.begin() + std::ptrdiff_t(p.Body()), file.begin() + std::ptrdiff_t(p.Body() + p.size));
}

Bytes WithBody(const Bytes& file, const char* id, const Bytes& body, int n) {
  const BlockPlace p = FindBlock(file, id, n);
  Bytes out(file.begin(), file.begin() + std::ptrdiff_t(p.Body()));
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), file.begin() + std::ptrdiff_t(p.Body() + p.size), file.end());
  Put32(out, p.header + 4, std::uint32_t(body.size()));
  // The 'pref' length sits at 28 and counts what follows its header, up to the end of the file. A
  // 100-byte file whose 4-byte body becomes 6 bytes grows to 102, so 70 is stored here.
  Put32(out, 28, std::uint32_t(out.size() - 32));
  return out;
}

PrefsReadReport Read(const Bytes& file, PreferencesRecord& record) {
  Bytes copy = file;
  Atlas::Strm_MemoryStream in(copy.data(), std::uint32_t(copy.size()));
  PrefsReadReport report;
  Prefs_ReadBlocks(in, record, report);
  return report;
}

}  // namespace prefs_test

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "animator/shell/prefs_file.h"
#include "animator/shell/prefs_record.h"
#include "base/files/fs_folders.h"

namespace prefs_test {

void PrefsFolderTest::SetUpTestSuite() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string own = std::string(config ? config : "/tmp") + "/prefs-" + std::to_string(::getpid());
  std::filesystem::create_directories(own + "/config");
  std::filesystem::create_directories(own + "/cache");
  ::setenv("XDG_CONFIG_HOME", (own + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (own + "/cache").c_str(), 1);
  ShellTest::SetUpTestSuite();
}

void PrefsFolderTest::TearDownTestSuite() { ShellTest::TearDownTestSuite(); }

std::filesystem::path PrefsFolderTest::Folder() {
  Atlas::FS_Locator folder;
  Atlas::FS_ResolveFolder(Atlas::kFolderPreferences, folder);
  return folder.PathString();
}

void PrefsFolderTest::SetUp() {
  ShellTest::SetUp();
  // A case may have taken rights away from the folder; without them the listing below would throw.
  std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all);
  for (const auto& entry : std::filesystem::directory_iterator(Folder())) std::filesystem::remove_all(entry.path());
  // A fresh program's record: the reset keeps the fields that hold only an
  // initial value, which an earlier suite of this binary may have changed.
  Prefs_Record() = PreferencesRecord{};
  Prefs_SetDefaults();
}

void PrefsFolderTest::TearDown() {
  std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all);
  Prefs_SetDefaults();
  ShellTest::TearDown();
}

void PrefsFolderTest::Put(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes PrefsFolderTest::Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened yields an empty vector, the same as an empty file.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace prefs_test
