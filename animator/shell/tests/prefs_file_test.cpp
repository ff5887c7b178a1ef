// The preferences file on disk: its names, the start-up read with its
// fallbacks, and writes that fail.
#include "animator/scene/skin_preferences.h"
#include "animator/shell/prefs_file.h"

#include <array>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "animator/channels/channel_prefs.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/prefs_record.h"
#include "animator/shell/tests/prefs_test_support.h"
#include "base/field_chart.h"
#include "framework/alerts.h"

namespace {

using namespace prefs_test;
namespace fs = std::filesystem;

// Runs the start-up load and the write on a test folder, then looks at the result code, the bytes
// left there and the settings that reached their owners. A typical test puts a file in place,
// calls Prefs_Load and compares the current file with Written of the expected record. The undo
// ring, the field chart, the skin preferences and the icon owners hold state outside that record,
// so the tests that change them reset or remove it at their end.
class PrefsFile : public PrefsFolderTest {
 protected:
  // Marks blocks on both sides of 'grid': keyChoice1 goes into 'keyf' before it, the decimals into
  // 'mthd' after it. A file cut inside 'grid' therefore shows how far the reading went.
  static Bytes WithDecimals(std::int16_t decimals) {
    PreferencesRecord r;
    r.numbers.decimals = decimals;
    r.keys.keyChoice1 = 2;
    return Written(r);
  }
  // Renaming a new file over the old one changes the inode, and writing in place changes the
  // modification time, so the pair shows either kind of rewrite.
  struct Stamp {
    ino_t inode;
    timespec modified;
  };
  static Stamp StampOf(const fs::path& file) {
    // The word struct is needed because a function of the same name hides the type. If the call
    // fails, the zeroed value stands, so a missing file gives a stamp of zeros.
    struct stat st {};
    ::stat(file.c_str(), &st);
    return {st.st_ino, st.st_mtim};
  }
  // Nanoseconds count as well, since a load and a rewrite can fall within the same second.
  static bool Untouched(const fs::path& file, const Stamp& before) {
    const Stamp now = StampOf(file);
    return now.inode == before.inode && now.modified.tv_sec == before.modified.tv_sec &&
           now.modified.tv_nsec == before.modified.tv_nsec;
  }
};

TEST_F(PrefsFile, TheGenerationOfTheNameFoundIsAnswered) {
  const struct {
    const char* name;
    std::int32_t generation;
  } cases[] = {
      {"Animator Prefs.prf", 0},         {"Animator Prefs 3.prf", 3},          {"Animator Prefs 6.prf", 6},
      {"Animator Preferences 1.prf", 1}, {"Animator Preferences 5.prf", 5}, {"Animator Preferences 6.prf", 6},
  };
  Atlas::FS_Locator found;
  // An empty folder gives -1, because 0 is already the generation of the name without a number.
  EXPECT_EQ(Prefs_Locate(found), -1);
  for (const auto& c : cases) {
    // A single byte is no valid preferences file, yet the generation is answered: the name
    // decides. Each file is removed again so that the next round has one candidate.
    Put(Folder() / c.name, {1});
    EXPECT_EQ(Prefs_Locate(found), c.generation) << c.name;
    EXPECT_EQ(found.Leaf(), c.name);
    fs::remove(Folder() / c.name);
  }
}

TEST_F(PrefsFile, TheFirstStartWritesTheCurrentFileAndTheSecondLeavesItAlone) {
  EXPECT_EQ(Prefs_Load(), PrefsLoadResult::kWritten);
  ASSERT_TRUE(fs::exists(Current()));
  EXPECT_EQ(Contents(Current()), Written(PreferencesRecord{}));
  const Stamp before = StampOf(Current());
  EXPECT_EQ(Prefs_Load(), PrefsLoadResult::kCurrent);
  EXPECT_TRUE(Untouched(Current(), before));
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(PrefsFile, AnOlderGenerationIsAppliedAndTheCurrentOneWrittenBesideIt) {
  const Bytes old = WithDecimals(2);
  Put(Folder() / "Animator Preferences 5.prf", old);
  EXPECT_EQ(Prefs_Load(), PrefsLoadResult::kWritten);
  EXPECT_EQ(FWGetDecimalPlaces(), 2);
  // The mode is keyChoice1 from 'keyf': 2 in this file, 1 by default.
  EXPECT_EQ(AnimationPrefs().newPositionMode, 2);
  EXPECT_EQ(Contents(Folder() / "Animator Preferences 5.prf"), old);
  // The settings are written out unchanged, so the two files are equal byte for byte under
  // different names.
  EXPECT_EQ(Contents(Current()), old);
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(PrefsFile, ADamagedFileIsKeptBesideItselfWithAWarningAndReplaced) {
  Bytes notSgtr = WithDecimals(3);
  notSgtr[0] = 'X';
  const Bytes good = WithDecimals(3);
  // Thirty bytes into the body of 'grid', 'keyf' is complete and 'mthd' has not been reached.
  const Bytes cutInGrid(good.begin(), good.begin() + std::ptrdiff_t(FindBlock(good, "grid").Body() + 30));
  Bytes tooOld = good;
  Put32(tooOld, 20, 0x00FFFFFF);
  // The first size above the limit; the copy kept aside must still hold every byte of it.
  const Bytes oversized(kPrefsMaxFileSize + 1, 'p');
  const struct {
    const char* what;
    Bytes bytes;
    std::int32_t positionMode;  // applied from 'keyf' before the damage
  } cases[] = {{"not sgtr", notSgtr, 1}, {"cut inside grid", cutInGrid, 2}, {"vers below 1.0", tooOld, 1},
               {"oversized", oversized, 1}};
  const fs::path copy = Folder() / "Animator Preferences 6.prf.damaged";
  Put(copy, {'o', 'l', 'd'});  // an older copy is replaced
  for (const auto& c : cases) {
    // Alerts gather over the loop, so they are cleared to let each case expect exactly one.
    alerts.alerts.clear();
    Put(Current(), c.bytes);
    EXPECT_EQ(Prefs_Load(), PrefsLoadResult::kDamaged) << c.what;
    EXPECT_EQ(Contents(copy), c.bytes) << c.what;
    // The third case follows one that applied mode 2 and still expects 1, so a load begins from
    // the defaults and not from the settings of the load before.
    EXPECT_EQ(AnimationPrefs().newPositionMode, c.positionMode) << c.what;
    // Decimals stay at their default although the first three files were made with 3: none of them
    // is read as far as 'mthd'.
    PreferencesRecord expected;
    expected.keys.keyChoice1 = c.positionMode;
    EXPECT_EQ(Contents(Current()), Written(expected)) << c.what;
    ASSERT_EQ(alerts.alerts.size(), 1u) << c.what;
    EXPECT_EQ(alerts.alerts[0].first, kAlertCaution) << c.what;
    // The text has to name both the damaged file and its copy, so the user can find the old
    // settings.
    EXPECT_NE(alerts.alerts[0].second.find(Current().string()), std::string::npos) << alerts.alerts[0].second;
    EXPECT_NE(alerts.alerts[0].second.find(copy.string()), std::string::npos) << alerts.alerts[0].second;
  }
}

TEST_F(PrefsFile, ADamagedOlderGenerationStaysWhereItIsAndTheCurrentFileIsWrittenBesideIt) {
  const fs::path older = Folder() / "Animator Preferences 5.prf";
  Bytes damaged = WithDecimals(3);
  damaged[0] = 'X';
  Put(older, damaged);
  // The answer is kWritten and not kDamaged: nothing is about to replace the older file, so it
  // needs neither a copy nor a warning, and the defaults go under the current name.
  EXPECT_EQ(Prefs_Load(), PrefsLoadResult::kWritten);
  EXPECT_EQ(Contents(older), damaged);
  EXPECT_FALSE(fs::exists(Folder() / "Animator Preferences 5.prf.damaged"));
  EXPECT_EQ(Contents(Current()), Written(PreferencesRecord{}));
  EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(PrefsFile, APipeOrADeviceInTheFilesPlaceIsMovedAsideUnread) {
  // Mode 0600 lets the test's own user open the pipe, so permissions are not what keeps it from
  // being read.
  ASSERT_EQ(::mkfifo(Current().c_str(), 0600), 0);
  EXPECT_EQ(Prefs_Load(), PrefsLoadResult::kDamaged);  // a read would wait for a writer for ever
  // The entry under the new name is still a pipe, so it was renamed and not copied.
  EXPECT_EQ(fs::status(Folder() / "Animator Preferences 6.prf.damaged").type(), fs::file_type::fifo);
  EXPECT_EQ(Contents(Current()), Written(PreferencesRecord{}));

  // A link cannot be made over an existing name, so the file just written goes first.
  fs::remove(Current());
  fs::create_symlink("/dev/zero", Current());
  EXPECT_EQ(Prefs_Load(), PrefsLoadResult::kDamaged);  // a copy of it would never end
  // is_symlink looks at the link itself and does not follow it to the device.
  EXPECT_TRUE(fs::is_symlink(Folder() / "Animator Preferences 6.prf.damaged"));
  EXPECT_EQ(Contents(Current()), Written(PreferencesRecord{}));
}

TEST_F(PrefsFile, ADamagedFileThatCannotBeKeptAsideIsLeftAsItIs) {
  Bytes damaged = WithDecimals(3);
  // Changing the last letter of 'sgtr' is enough to fail the signature check.
  damaged[3] = '?';
  Put(Current(), damaged);
  // A folder in the copy's place makes the copy fail.
  fs::create_directories(Folder() / "Animator Preferences 6.prf.damaged" / "inside");
  // With no copy kept, writing the defaults would destroy the only data there is, so the load
  // writes nothing.
  EXPECT_EQ(Prefs_Load(), PrefsLoadResult::kNotWritten);
  EXPECT_EQ(Contents(Current()), damaged);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].second.find(Current().string()), std::string::npos);
}

TEST_F(PrefsFile, AFileWithABlockOfANewerProgramIsAppliedWithoutItAndNotRewritten) {
  const Bytes file = WithBody(WithDecimals(2), "grid", Bytes(160, 4));  // 'grid' of version 4
  Put(Current(), file);
  const Stamp before = StampOf(Current());
  // A skipped block gives kKept. The other settings apply, but a rewrite would put this program's
  // own 'grid' in place of the newer one and lose what it held.
  EXPECT_EQ(Prefs_Load(), PrefsLoadResult::kKept);
  EXPECT_EQ(FWGetDecimalPlaces(), 2);
  EXPECT_EQ(Prefs_Record().grid.lineCount, 10);
  EXPECT_TRUE(Untouched(Current(), before));
  EXPECT_EQ(Contents(Current()), file);
  EXPECT_TRUE(alerts.alerts.empty());

  // A newer file version is read like the current one.
  Bytes newer = WithDecimals(5);
  Put32(newer, 20, 0x02000000);
  Put(Current(), newer);
  // A higher file version alone skips no block, so the answer is kCurrent and not kKept.
  EXPECT_EQ(Prefs_Load(), PrefsLoadResult::kCurrent);
  EXPECT_EQ(FWGetDecimalPlaces(), 5);
}

TEST_F(PrefsFile, TheUndoDepthReadSizesTheUndoRing) {
  // The ring starts at 8, so the 20 seen after the load must come from the file.
  Undo_CreateRing(8);
  PreferencesRecord r;
  r.project.undoDepth = 20;
  Put(Current(), Written(r));
  Prefs_Load();
  EXPECT_EQ(Undo_RingSize(), 20);
  Bytes huge = Written(r);
  // The depth follows the version and five option bytes. It is brought down to 256 before it
  // reaches the ring, which would otherwise be asked for more than two billion entries.
  Put32(huge, FindBlock(huge, "proj").Body() + 6, 0x7FFFFFFF);
  Put(Current(), huge);
  Prefs_Load();
  EXPECT_EQ(Prefs_Record().project.undoDepth, 256);
  EXPECT_EQ(Undo_RingSize(), 256);
  Undo_DestroyRing();
}

// Owners that rebuild from their sizes (the manipulators) take groups 1 to
// 4 through their setters, and give them back through their getters.
TEST_F(PrefsFile, TheManipulatorGroupsGoThroughTheirOwnersSettersAndGetters) {
  // The services count groups from 1 and the record from 0, so group 3 here is icons.groups[2].
  // IconSizes answers null, which leaves the getter and setter as the only way to the values.
  struct Owners : PrefsIconOwnerServices {
    float* IconSizes(int) override { return nullptr; }
    bool GetIconSizes(int group, float out[4]) override {
      if (group < 1 || group > 4) return false;
      std::copy(sets[group - 1].begin(), sets[group - 1].end(), out);
      return true;
    }
    void SetIconSizes(int group, const float in[4]) override {
      if (group < 1 || group > 4) return;
      std::copy(in, in + 4, sets[group - 1].begin());
      ++applied;
    }
    std::array<PrefsIconGroup, 4> sets{};
    int applied = 0;
  } owners;
  PrefsIconOwners::Install(&owners);
  PreferencesRecord r;
  for (int g = 0; g < 4; ++g) r.icons.groups[std::size_t(g)] = {float(g + 1), 2, 3, 4};
  Put(Current(), Written(r));
  Prefs_Load();
  // Each of the four groups is set exactly once; calls for other groups return before the count.
  EXPECT_EQ(owners.applied, 4);
  for (int g = 0; g < 4; ++g) EXPECT_EQ(owners.sets[std::size_t(g)], (PrefsIconGroup{float(g + 1), 2, 3, 4})) << g;

  owners.sets[2] = {9, 9, 9, 9};  // the rotate handle resized meanwhile
  // The change was made in the owner and not in the record, so the write has to ask the getters
  // for the present values.
  ASSERT_TRUE(Prefs_Write());
  r.icons.groups[2] = {9, 9, 9, 9};
  EXPECT_EQ(Contents(Current()), Written(r));

  Preferences_ResetAll(true);
  EXPECT_EQ(owners.sets[1], (PrefsIconGroup{8, 3, 6, 1})) << "the reset gives every handle the initial sizes";
  // The services object is local to the test, so its pointer is withdrawn before the object goes
  // out of scope.
  PrefsIconOwners::Install(nullptr);
}

TEST_F(PrefsFile, TheLightAndCameraIconSizesComeFromTheFileGoBackIntoItAndReset) {
  struct Owners : PrefsIconOwnerServices {
    float light[4] = {0, 0, 0, 0}, camera[4] = {0, 0, 0, 0};
    // Sizes are read and written in place through this pointer, with no setter involved. Groups 5
    // and 6 are icons.groups[4] and [5] in the record; other groups have no storage here and get
    // null.
    float* IconSizes(int group) override { return group == 5 ? light : group == 6 ? camera : nullptr; }
  } owners;
  PrefsIconOwners::Install(&owners);
  PreferencesRecord r;
  r.icons.groups[4] = {1, 2, 3, 4};
  r.icons.groups[5] = {5, 6, 7, 8};
  Put(Current(), Written(r));
  Prefs_Load();
  EXPECT_EQ(std::vector<float>(owners.light, owners.light + 4), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(std::vector<float>(owners.camera, owners.camera + 4), (std::vector<float>{5, 6, 7, 8}));

  // Changed in the owner alone, so the file can show the 9 only if the write fetches the sizes
  // again.
  owners.camera[1] = 9;
  ASSERT_TRUE(Prefs_Write());
  r.icons.groups[5][1] = 9;
  EXPECT_EQ(Contents(Current()), Written(r));

  Preferences_ResetAll(true);
  EXPECT_EQ(std::vector<float>(owners.camera, owners.camera + 4), (std::vector<float>{8, 3, 6, 1}));
  PrefsIconOwners::Install(nullptr);
}

// Runs `work` in a child whose files may not grow past `limit` bytes; its
// exit status is work's answer.
template <class Work>
int InChildWithFileLimit(rlim_t limit, Work work) {
  // The limit and the ignored signal belong to the child, so the test process can go on writing
  // files of full size.
  const pid_t child = ::fork();
  // SIGXFSZ would end the child at the limit; once ignored, the write fails with an error the code
  // can handle. _exit skips the exit handlers and the buffered output copied from the parent,
  // which would otherwise run or appear twice.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit l{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &l);
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit status and gives -1, which differs from 0 for a true
  // answer and 1 for a false one.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PrefsFile, AWriteThatFailsKeepsTheGoodFileAndSaysWhy) {
  Prefs_Load();
  const Bytes good = Contents(Current());
  // The new value makes the next contents differ from the good ones, so an overwritten file would
  // be noticed. The child gets it with its copy of the memory.
  Prefs_Record().numbers.decimals = 9;
  // A full disk: the file may not grow past 100 bytes.
  EXPECT_EQ(InChildWithFileLimit(100, [] {
              std::string reason;
              return !Prefs_Write(&reason) && !reason.empty();
            }),
            0);
  EXPECT_EQ(Contents(Current()), good);
  for (const auto& entry : fs::directory_iterator(Folder()))
    EXPECT_EQ(entry.path().filename(), Current().filename()) << "a working file was left behind";

  // The name taken by a folder: the write cannot be put in place.
  fs::remove(Current());
  fs::create_directories(Current() / "inside");
  std::string reason;
  EXPECT_FALSE(Prefs_Write(&reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(fs::is_directory(Current()));
}

TEST_F(PrefsFile, AReadOnlyFolderChangesNoFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  Prefs_Load();
  const Bytes good = Contents(Current());
  // Without write permission on the folder no file can be created, renamed or removed in it, but
  // the existing file could still be opened and overwritten. The comparison of contents covers
  // that second way.
  fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec);
  Prefs_Record().numbers.decimals = 9;
  std::string reason;
  EXPECT_FALSE(Prefs_Write(&reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(Contents(Current()), good);
}

}  // namespace

namespace {

// The field chart's settings go into the 'fcht' block and come back from it
// on the next start; a file of the defaults gives the reset chart.
TEST_F(PrefsFile, TheFieldChartSettingsSurviveAQuitAndAStart) {
  Prefs_Load();
  FieldChart_SetOption(kFieldChartGrid, 1);
  FieldChart_SetOption(kFieldChartCross, 1);
  FieldChart_SetOption(kFieldChartGridMode, 2);
  FieldChart_SetDivisions(7);
  FieldChart_SetColor(1, {255, 200, 10, 20});
  FieldChart_SetColor(2, {255, 0, 0, 0});
  ASSERT_TRUE(Prefs_Write());

  // Clears the chart, so the values checked next can only come from the file.
  FieldChart_Reset();
  Prefs_Load();
  EXPECT_EQ(FieldChart_GetOption(kFieldChartGrid), 1u);
  EXPECT_EQ(FieldChart_GetOption(kFieldChartCross), 1u);
  EXPECT_EQ(FieldChart_GetOption(kFieldChartDiagonals), 0u);
  EXPECT_EQ(FieldChart_GetOption(kFieldChartGridMode), 2u);
  EXPECT_EQ(FieldChart_Divisions(), 7);
  const Atlas::ColorARGB red = FieldChart_StoredColor(1);
  EXPECT_EQ(red.red, 200);
  EXPECT_EQ(red.blue, 20);
  // Black is kept black (it only draws as 1, 1, 1).
  EXPECT_EQ(FieldChart_StoredColor(2).red, 0);
  // The options share one word: each switch is the bit numbered by its constant, and the grid mode
  // starts at bit 8, so mode 2 adds 0x200.
  EXPECT_EQ(Prefs_Record().framework.flagWord, (1 << kFieldChartGrid) | (1 << kFieldChartCross) | (2 << 8));

  // A file of the defaults: the chart as reset.
  Put(Current(), Written(PreferencesRecord{}));
  Prefs_Load();
  EXPECT_EQ(FieldChart_GetOption(kFieldChartGrid), 0u);
  EXPECT_EQ(FieldChart_Divisions(), 0);
  EXPECT_EQ(FieldChart_StoredColor(1).red, 0);
  FieldChart_Reset();
}

}  // namespace

namespace {

// The skin preferences go into the first 'skin' block and come back from it
// on the next start; a file of the defaults gives the reset ones.
TEST_F(PrefsFile, TheSkinPreferencesSurviveAQuitAndAStart) {
  Prefs_Load();
  // None of the four values equals its default, which are on, 0.0001, 3 and 5, so the checks after
  // the load cannot pass on a reset alone.
  SkinPrefs_SetThresholdOn(0);
  SkinPrefs_SetThreshold(0.25);
  SkinPrefs_SetFalloff(6);
  SkinPrefs_SetMaxInfluences(2);
  ASSERT_TRUE(Prefs_Write());

  SkinPrefs_Reset();
  Prefs_Load();
  EXPECT_FALSE(SkinPrefs_GetThresholdOn());
  EXPECT_EQ(SkinPrefs_GetThreshold(), 0.25);
  EXPECT_EQ(SkinPrefs_GetFalloff(), 6);
  EXPECT_EQ(SkinPrefs_GetMaxInfluences(), 2);

  Put(Current(), Written(PreferencesRecord{}));
  Prefs_Load();
  // The defaults from the file replace 0.25 and the others directly, with no reset in between.
  EXPECT_TRUE(SkinPrefs_GetThresholdOn());
  EXPECT_EQ(SkinPrefs_GetThreshold(), 0.0001);
  EXPECT_EQ(SkinPrefs_GetFalloff(), 3);
  EXPECT_EQ(SkinPrefs_GetMaxInfluences(), 5);
  SkinPrefs_Reset();
}

}  // namespace

namespace {

// A damaged 'fcht' block: cut short, longer than its version's layout, or
// with wild values.  A block of the wrong size is skipped, the chart takes
// its defaults and the blocks after it are read; wild values are held.
TEST_F(PrefsFile, ADamagedFieldChartBlockKeepsTheDefaultsOrIsHeld) {
  PreferencesRecord source;
  // Both differ from the defaults, 0 divisions and the grid off, so a skipped block can be told
  // from an applied one.
  source.framework.sizeValue = 7;
  source.framework.flagWord = 1 << kFieldChartGrid;
  source.numbers.decimals = 3;  // 'mthd', a block before 'fcht'
  source.project.undoDepth = 40;  // 'proj', after it
  const Bytes file = Written(source);
  const Bytes body = Body(file, "fcht");
  // Overwrites bytes of a good body without changing its length. Byte 0 is the version, bytes 1
  // and 2 are the divisions and bytes 3 to 6 the option word.
  auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    Bytes b = body;
    for (std::uint8_t v : bytes) b[at++] = v;
    return b;
  };
  // The first four cases expect zeros, the defaults. In the last two the size is right: 65535
  // divisions are held to 100, and an option word of all ones reads as grid 1, mode 3 and off 1
  // with the 7 divisions kept.
  struct Case {
    const char* name;
    Bytes body;
    std::uint16_t divisions;
    std::uint32_t grid, mode, off;
  } cases[] = {
      {"cut by a byte", Bytes(body.begin(), body.end() - 1), 0, 0, 0, 0},
      {"only its version", Bytes(body.begin(), body.begin() + 1), 0, 0, 0, 0},
      {"a byte more", [&] { Bytes b = body; b.push_back(9); return b; }(), 0, 0, 0, 0},
      {"a thousand bytes more", [&] { Bytes b = body; b.resize(b.size() + 1000, 0xFF); return b; }(), 0, 0, 0, 0},
      {"divisions 65535", with(1, {0xFF, 0xFF}), 100, 1, 0, 0},
      {"every option bit", with(3, {0xFF, 0xFF, 0xFF, 0xFF}), 7, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset, a value left by the case before could pass for one that was loaded.
    FieldChart_Reset();
    Put(Current(), WithBody(file, "fcht", c.body));
    Prefs_Load();
    EXPECT_EQ(FieldChart_Divisions(), c.divisions);
    EXPECT_EQ(FieldChart_GetOption(kFieldChartGrid), c.grid);
    EXPECT_EQ(FieldChart_GetOption(kFieldChartGridMode), c.mode);
    EXPECT_EQ(FieldChart_GetOption(kFieldChartOff), c.off);
    EXPECT_EQ(Prefs_Record().numbers.decimals, 3);
    EXPECT_EQ(Prefs_Record().project.undoDepth, 40);
    // What the program writes back reads again as it stands.
    ASSERT_TRUE(Prefs_Write());
    // After 65535 was held to 100, the file now stores 100, so the second load has to give the
    // same number.
    const std::uint16_t divisions = FieldChart_Divisions();
    FieldChart_Reset();
    Prefs_Load();
    EXPECT_EQ(FieldChart_Divisions(), divisions);
  }
  FieldChart_Reset();
}

}  // namespace
