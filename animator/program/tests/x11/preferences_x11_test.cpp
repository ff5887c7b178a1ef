// The preferences file of the running program: written at the first start,
// left alone at the next, rewritten by the preferences dialog's OK, and
// damaged, newer and older files at start-up.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

const std::string kFolder = kPreferencesFolder;
const std::string kCurrent = kPreferencesFile;

// The blocks of the 'pref' chunk, which starts after 'sgtr' and 'vers'.
std::vector<TopChunk> Blocks(const std::string& file) { return TopChunks(file, 32); }

// Gives a pointer into `blocks`, so the vector must outlive it and stay unchanged; callers keep
// theirs in a named variable for that reason. Where an id occurs twice, as "skin" does, the first
// block is the one found. Null when the id is absent.
const TopChunk* Block(const std::vector<TopChunk>& blocks, const std::string& id) {
  for (const TopChunk& b : blocks)
    if (b.id == id) return &b;
  return nullptr;
}

// Overwrites four bytes in place, highest byte first: 0x02000000 becomes 02 00 00 00. The length
// of `bytes` stays the same, so block positions found earlier still hold. `at` + 4 must lie within
// the string.
void Put32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(std::uint8_t(v >> (24 - 8 * i)));
}

// WaitForEnd gives -1 for a program that is still running; its low bits do not read as a normal
// exit, so a timeout counts as false here, like a signal or a status other than 0.
bool EndsByItself(ProgramProcess& program) {
  const int status = program.WaitForEnd();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PreferencesOnDisplay, TheFirstStartWritesTheFileTheNextLeavesItAndOKRewritesItWithItsValues) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  std::string patched;
  {
    // `first` stays in scope to the end of this block although its program has quit: the home
    // folder is shared and goes with its last user, so `second` finds the file there.
    ProgramProcess first;
    const std::string window = first.MainFrame();
    ASSERT_FALSE(window.empty()) << "main frame: " << first.State();
    const fs::path file = first.Home() / kCurrent;
    ASSERT_TRUE(Eventually([&] { return fs::exists(file); }));
    ASSERT_TRUE(SendKeys(window, "ctrl+q"));
    EXPECT_TRUE(EndsByItself(first));
    const std::string bytes = FileBytes(file);
    ASSERT_GE(bytes.size(), 32u);
    // The first 28 bytes are fixed: 'sgtr', size 4, 'pref', 'vers', size 4, the version 0x01000000
    // and the next 'pref'. That chunk's own size takes bytes 28 to 31, which is why its blocks
    // start at 32. The length is passed because the literal holds zero bytes.
    EXPECT_EQ(bytes.substr(0, 28), std::string("sgtr\0\0\0\x04prefvers\0\0\0\x04\x01\0\0\0pref", 28));
    std::vector<std::string> ids;
    for (const TopChunk& b : Blocks(bytes)) ids.push_back(b.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"keyf", "hier", "grid", "rulr", "dtad", "mthd", "uind", "rtod",
                                             "colr", "fcht", "prvw", "rend", "proj", "disp", "invk", "dynm",
                                             "entr", "objt", "lwav", "icon", "skin", "skin", "srch"}));
    // Two decimals in 'mthd', as another program's file might say.
    patched = bytes;
    const std::vector<TopChunk> blocks = Blocks(bytes);
    const TopChunk* numbers = Block(blocks, "mthd");
    ASSERT_NE(numbers, nullptr);
    // Past the block's 8 bytes of id and size and the first byte of its body, the two bytes 0 and
    // 2 make the 16-bit number 2, high byte first.
    patched[numbers->position + 8 + 1] = 0;
    patched[numbers->position + 8 + 2] = 2;
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the second program starts.
    std::ofstream(file, std::ios::binary) << patched;

    ProgramProcess second;
    const std::string again = second.MainFrame();
    ASSERT_FALSE(again.empty()) << "main frame: " << second.State();
    // The stamp is taken once the main frame is there, and the second of sleep gives a late write
    // time to show. The same stamp then serves to notice the write that OK makes.
    const FileStamp before = Stamp(file);
    ::sleep(1);
    EXPECT_FALSE(Rewritten(file, before)) << "a second start rewrote the file";

    const std::string dialog = OpenPreferences(again);
    ASSERT_FALSE(dialog.empty()) << "the preferences dialog did not open";
    ASSERT_TRUE(SendKeys(dialog, "Return"));
    EXPECT_TRUE(Eventually([&] { return Rewritten(file, before); }));
    ASSERT_TRUE(SendKeys(again, "ctrl+q"));
    EXPECT_TRUE(EndsByItself(second));
    // Compared with the patched bytes, not the first ones: OK has to carry the changed 'mthd'
    // value through reading and writing without altering another byte.
    EXPECT_EQ(FileBytes(file), patched);
  }
}

TEST(PreferencesOnDisplay, DamagedNewerAndOlderFilesAtStart) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const std::string good = FirstStartPreferences();
  ASSERT_FALSE(good.empty());
  const std::vector<TopChunk> blocks = Blocks(good);
  const TopChunk* grid = Block(blocks, "grid");
  ASSERT_NE(grid, nullptr);

  std::string notSgtr = good;
  notSgtr[0] = 'S';
  // Keeps the block's 8 header bytes and 32 bytes of its body, so the size in the header promises
  // more than the file holds.
  const std::string cutInGrid = good.substr(0, grid->position + 40);
  std::string oldVersion = good;
  // Offset 20 is the value of 'vers': 12 bytes of 'sgtr' with its content, then 8 bytes of id and
  // size. 0x00FFFFFF is one below the 0x01000000 that the program writes.
  Put32(oldVersion, 20, 0x00FFFFFF);
  std::string newerVersion = good;
  Put32(newerVersion, 20, 0x02000000);
  std::string newerGrid = good;
  newerGrid[grid->position + 8] = 4;  // a 'grid' of version 4

  const struct {
    const char* what;
    std::string bytes;
    bool damaged;
  } cases[] = {{"not sgtr", notSgtr, true},           {"cut inside grid", cutInGrid, true},
               {"vers 0x00FFFFFF", oldVersion, true}, {"vers 0x02000000", newerVersion, false},
               {"grid of version 4", newerGrid, false}};
  for (const auto& c : cases) {
    // Each case has a program of its own, destroyed at the end of the round together with the home
    // folder, so no ".damaged" copy is left over for the next case.
    ProgramProcess program({}, {{kCurrent, c.bytes}});
    const std::string window = program.MainFrame();
    ASSERT_FALSE(window.empty()) << c.what << ", main frame: " << program.State();
    const fs::path file = program.Home() / kCurrent;
    const fs::path copy = program.Home() / (kCurrent + ".damaged");
    if (c.damaged) {
      // The warning names both files; Return dismisses it.
      std::vector<unsigned long> withAlert;
      ASSERT_TRUE(Eventually([&] { return !(withAlert = UntitledWindows(window)).empty(); })) << c.what;
      for (unsigned long alert : withAlert) SendKeys(std::to_string(alert), "Return");
      // Moved aside, then written afresh.
      ASSERT_TRUE(Eventually([&] {
        // Between the move and the new write the file is missing and FileBytes gives an empty
        // string, which fails the first test. The second is needed because a damaged file can
        // itself begin with "sgtr".
        const std::string now = FileBytes(file);
        return now.substr(0, 4) == "sgtr" && now != c.bytes;
      })) << c.what;
      EXPECT_EQ(FileBytes(copy), c.bytes) << c.what;
      EXPECT_EQ(FileBytes(file).substr(0, 4), "sgtr") << c.what;
    }
    // With an alert up Control+Q would not reach the main frame.
    ASSERT_TRUE(SendKeys(window, "ctrl+q"));
    EXPECT_TRUE(EndsByItself(program)) << c.what;
    if (!c.damaged) {
      EXPECT_EQ(FileBytes(file), c.bytes) << c.what;
      EXPECT_FALSE(fs::exists(copy)) << c.what;
    }
  }
}

TEST(PreferencesOnDisplay, AHugeUndoDepthGivesARingOf256AndAnOlderGenerationStays) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  std::string file = FirstStartPreferences();
  ASSERT_FALSE(file.empty());
  const std::vector<TopChunk> blocks = Blocks(file);
  const TopChunk* project = Block(blocks, "proj");
  ASSERT_NE(project, nullptr);
  // The depth is a 32-bit number 6 bytes into the body of 'proj'. It is set to the largest signed
  // value; the file written later must hold 256 at the same place.
  Put32(file, project->position + 8 + 6, 0x7FFFFFFF);
  const std::string older = kFolder + "/Animator Preferences 5.prf";
  ProgramProcess program({}, {{older, file}});
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  const fs::path current = program.Home() / kCurrent;
  ASSERT_TRUE(Eventually([&] { return fs::exists(current); })) << program.State();
  const fs::path temp = program.Home() / ".cache/Orvane_Animator/Temp";
  const auto slots = [&] {
    int n = 0;
    std::error_code notYet;
    // With an error code, a folder that does not exist yet gives an empty range instead of an
    // exception, so the count is 0 until the program has made it.
    for (const auto& entry : fs::directory_iterator(temp, notYet))
      if (entry.path().filename().string().rfind("Undo Step ", 0) == 0) ++n;
    return n;
  };
  EXPECT_TRUE(Eventually([&] { return slots() == 256; })) << slots();
  EXPECT_EQ(FileBytes(program.Home() / older), file);
  std::string written = FileBytes(current);
  // Expected is the older file with the depth alone changed: the other settings must come over
  // from the older generation byte for byte, while that file itself stays as it was.
  std::string expected = file;
  Put32(expected, project->position + 8 + 6, 256);
  EXPECT_EQ(written, expected);
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  EXPECT_TRUE(EndsByItself(program));
}

TEST(PreferencesOnDisplay, AReadOnlyFolderChangesNoFileAndOKSaysItCouldNotSave) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  const std::string good = FirstStartPreferences();
  ASSERT_FALSE(good.empty());
  ProgramProcess program({}, {{kCurrent, good}});
  // Done after the constructor, which has to write the file into this folder first. The destructor
  // gives the owner's permissions back before it deletes the home folder.
  fs::permissions(program.Home() / kFolder, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  const std::string dialog = OpenPreferences(window);
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(SendKeys(dialog, "Return"));
  std::vector<unsigned long> withAlert;
  EXPECT_TRUE(Eventually([&] { return !(withAlert = UntitledWindows(window)).empty(); }));
  for (unsigned long alert : withAlert) SendKeys(std::to_string(alert), "Return");
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  EXPECT_TRUE(EndsByItself(program));
  EXPECT_EQ(FileBytes(program.Home() / kCurrent), good);
}

}  // namespace
