#pragma once
// Preferences files in memory for the tests: the bytes the writer makes,
// the places of their blocks, and bodies changed in place.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/shell/prefs_blocks.h"

namespace prefs_test {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(const PreferencesRecord& record);

struct BlockPlace {
  std::size_t header = 0;  // where its id begins
  std::uint32_t size = 0;  // its body's length
  std::size_t Body() const { return header + 8; }
};
// The n-th block with the id (0 the first) inside 'pref'.
BlockPlace FindBlock(const Bytes& file, const char* id, int n = 0);
// Replaces a block's body, fixing its length and the 'pref' length.
Bytes WithBody(const Bytes& file, const char* id, const Bytes& body, int n = 0);
Bytes Body(const Bytes& file, const char* id, int n = 0);

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value);
void Put16(Bytes& bytes, std::size_t at, std::uint16_t value);
std::uint32_t Get32(const Bytes& bytes, std::size_t at);

// Reads the bytes into the record; the report says what was passed over.
PrefsReadReport Read(const Bytes& file, PreferencesRecord& record);

}  // namespace prefs_test

#include <filesystem>

#include "animator/shell/tests/shell_test_support.h"

namespace prefs_test {

// A headless program whose configuration and cache folders are its own
// (ctest runs the cases of one program side by side in one home), with an
// empty "Preferences" folder and the record at its defaults in every case.
class PrefsFolderTest : public shell_test::ShellTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static std::filesystem::path Folder();
  static std::filesystem::path Current() { return Folder() / "Animator Preferences 6.prf"; }
  static void Put(const std::filesystem::path& file, const Bytes& bytes);
  static Bytes Contents(const std::filesystem::path& file);
};

}  // namespace prefs_test
