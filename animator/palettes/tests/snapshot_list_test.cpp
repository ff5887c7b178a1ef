// The snapshots waiting to be shown, against a clock the test drives and
// a front end the test starts and ends.
#include "animator/palettes/snapshot_list.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "animator/dialogs/image_window_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/palettes/snapshot_indicator_services.h"
#include "animator/palettes/snapshots.h"
#include "animator/shell/snapshot_services.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/files/fs_folders.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/ticks.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t gNow = 0;
std::uint64_t Now() { return gNow; }
void Sleep(std::uint64_t ns) { gNow += ns; }
// A tick is 50/3 ms.
void Advance(std::uint32_t ticks) { gNow += std::uint64_t(ticks) * 50000000u / 3u + 1; }

struct Windows : ImageWindowServices {
  bool OpenImageWindow(const VideoImage::Vid_FileLocator& file) override {
    FWDynamicString path;
    file.Locator().GetPathText(path);
    seen.push_back("open " + fs::path(path.CString()).filename().string());
    return true;
  }
  void OffsetFrontImageWindow(std::int32_t by) override { seen.push_back("offset " + std::to_string(by)); }
  std::vector<std::string> Take() { return std::exchange(seen, {}); }
  std::vector<std::string> seen;
};

struct Indicators : SnapshotIndicatorServices {
  void SnapshotViewIndicator(std::int32_t kind, std::int32_t state) override { seen.emplace_back(kind, state); }
  std::vector<std::pair<std::int32_t, std::int32_t>> Take() { return std::exchange(seen, {}); }
  std::vector<std::pair<std::int32_t, std::int32_t>> seen;
};

class SnapshotList : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    previous_ = FWSetTickSource({Now, Sleep});
    gNow = 1000000000000ull;
    folder = fs::temp_directory_path() / ("snapshot-list-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(1003, Atlas::FS_Locator((folder.string() + "/").c_str()));
    SnapshotList_Reset();
    ImageWindows::Install(&windows);
    SnapshotIndicators::Install(&indicators);
  }
  void TearDown() override {
    EndFrontEnd();
    ImageWindows::Install(nullptr);
    SnapshotIndicators::Install(nullptr);
    SnapshotList_Reset();
    Atlas::FS_ClearFolderRegistry();
    fs::remove_all(folder);
    FWSetTickSource(previous_);
    ShellTest::TearDown();
  }
  void Make(const std::string& leaf) { std::ofstream(folder / leaf) << "image"; }
  static void Report(const char* name) { SnapshotAddRendered(FWDynamicString(name)); }
  // The front end the snapshots wait for: a program of its name in the
  // test's folder, running from StartFrontEnd until EndFrontEnd.
  Atlas::FS_Locator FrontEnd() const { return Atlas::FS_Locator((folder / "Radeda").c_str()); }
  void StartFrontEnd() { Run(folder / "Radeda"); }
  // A program at that path, running until the test ends or EndFrontEnd.
  void Run(const fs::path& program) {
    fs::create_directories(program.parent_path());
    fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::execl(program.c_str(), "Radeda", "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    running_.push_back(pid);
    // Running once /proc shows its own executable.
    for (int i = 0; i < 500; ++i) {
      std::error_code error;
      if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program) return;
      ::usleep(10000);
    }
    FAIL() << "the program did not start";
  }
  void EndFrontEnd() {
    for (pid_t pid : running_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    running_.clear();
  }
  fs::path folder;
  Windows windows;
  Indicators indicators;

 private:
  FWTickSource previous_{};
  std::vector<pid_t> running_;
};

// The reported names wait for ShowSnapshotsWindow, which lists them for the
// view and makes the files to open, typed by the output kind.
TEST_F(SnapshotList, ReportedNamesAreListedForTheirViewAndTypedByTheOutputKind) {
  EXPECT_EQ(ShowSnapshotsWindow(kOutputImage, 2, FrontEnd()), 0u) << "nothing reported";
  struct Case {
    std::int16_t format;
    std::uint32_t type;  // 0: none
  } cases[] = {{kOutputImage, Atlas::MakeFourCC("TWDI")}, {kOutputMovie, Atlas::MakeFourCC("MooV")},
               {kOutputPict, Atlas::MakeFourCC("PICT")},  {kOutputDepth, Atlas::MakeFourCC("TWDI")},
               {kOutputDepth2, Atlas::MakeFourCC("TWDI")}, {kOutputSixViews, 0},
               {kOutputPng, Atlas::MakeFourCC("PNGf")},   {kOutputTarga, Atlas::MakeFourCC("TPIC")},
               {kOutputEffect1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Report("walk_1.tif");
    const std::uint32_t now = FWTickCount();
    EXPECT_EQ(ShowSnapshotsWindow(c.format, 2, FrontEnd()), now + 120);
    ASSERT_EQ(SnapshotPendingFiles().size(), 1u);
    EXPECT_EQ(SnapshotPendingFiles()[0].Kind(), c.type);
    EXPECT_EQ(std::string(SnapshotPendingFiles()[0].Leaf().CString()), "walk_1.tif");
  }
  Report("walk_2.tif");
  Report("walk_3.tif");
  ShowSnapshotsWindow(kOutputPng, 3, FrontEnd());
  EXPECT_EQ(SnapshotPendingFiles().size(), 2u) << "the files of an earlier show are replaced";
  EXPECT_EQ(SnapshotFind(FWDynamicString("WALK_3.TIF")), 11) << "letter case aside, after the nine before";
  EXPECT_EQ(SnapshotFind(FWDynamicString("walk_4.tif")), 0);
  SnapshotListClear();
  EXPECT_TRUE(SnapshotPendingFiles().empty());
  EXPECT_EQ(SnapshotFind(FWDynamicString("walk_3.tif")), 11) << "the list stays";
}

// Once the deadline passes and the front end does not run, the files that
// exist open, each one after the first 16 pixels further right and down; the
// display then waits for the next show.
TEST_F(SnapshotList, TheFilesOpenAfterTheDelayCascadedAndOnlyOnce) {
  // A program of the front end's name elsewhere is not the one rendering.
  Run(folder / "other" / "Radeda");
  if (HasFatalFailure()) return;
  Make("a_1.tif");
  Make("a_3.tif");
  Make("a_4.tif");
  ASSERT_EQ(::mkfifo((folder / "a_5.tif").c_str(), 0600), 0);
  fs::create_directory(folder / "a_6.tif");
  for (const char* name : {"a_1.tif", "a_2.tif", "a_3.tif", "a_4.tif", "a_5.tif", "a_6.tif"}) Report(name);
  ShowSnapshotsWindow(kOutputImage, 4, FrontEnd());
  Advance(119);
  SnapshotIdleDisplay();
  EXPECT_TRUE(windows.Take().empty()) << "before the deadline";
  Advance(1);
  SnapshotIdleDisplay();
  EXPECT_EQ(windows.Take(), (std::vector<std::string>{"open a_1.tif", "open a_3.tif", "offset 16", "open a_4.tif",
                                                      "offset 32"}))
      << "the missing a_2, the pipe a_5 and the folder a_6 are passed over";
  EXPECT_TRUE(SnapshotPendingFiles().empty());
  Advance(1000);
  SnapshotIdleDisplay();
  EXPECT_TRUE(windows.Take().empty());
}

// The shell hands a listed file to the snapshots before it opens it: the
// view it belongs to lights its indicator, and it leaves the list.
TEST_F(SnapshotList, OpeningAListedFileRemovesItAndLightsItsViewsIndicator) {
  Snapshots_Install();
  SnapshotServices* service = Snapshots::Get();
  ASSERT_NE(service, nullptr);
  FWDynamicString name("abc_3.tif");
  service->SnapshotAddRendered(name);
  service->ShowSnapshotsWindow(kOutputImage, 2, FrontEnd());
  service->SnapshotRemoveNamed(FWDynamicString("other_3.tif"));
  EXPECT_TRUE(indicators.Take().empty()) << "a file not listed";
  service->SnapshotRemoveNamed(FWDynamicString("ABC_3.tif"));
  EXPECT_EQ(indicators.Take(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}}));
  EXPECT_EQ(SnapshotFind(name), 0);
  Snapshots::Install(nullptr);
}

// While the front end runs the camera window's indicator blinks every 60
// ticks and the files wait; once it has ended the indicator goes out, the
// list is forgotten and the files open.
TEST_F(SnapshotList, WhileTheFrontEndRunsTheIndicatorBlinksAndTheFilesWait) {
  StartFrontEnd();
  if (HasFatalFailure()) return;
  Make("b_1.tif");
  Report("b_1.tif");
  ShowSnapshotsWindow(kOutputImage, 1, FrontEnd());
  using Seen = std::vector<std::pair<std::int32_t, std::int32_t>>;
  SnapshotIdleIndicator();
  EXPECT_EQ(indicators.Take(), (Seen{{4, 1}}));
  Advance(30);
  SnapshotIdleIndicator();
  EXPECT_TRUE(indicators.Take().empty()) << "within the 60 ticks";
  Advance(100);
  SnapshotIdleDisplay();
  SnapshotIdleIndicator();
  EXPECT_TRUE(windows.Take().empty()) << "the front end still writes";
  EXPECT_EQ(indicators.Take(), (Seen{{4, 1}}));
  EndFrontEnd();
  Advance(40);
  SnapshotIdleDisplay();
  EXPECT_TRUE(windows.Take().empty()) << "looked at again 60 ticks after the last look";
  Advance(20);
  SnapshotIdleDisplay();
  EXPECT_EQ(windows.Take(), std::vector<std::string>{"open b_1.tif"});
  SnapshotIdleIndicator();
  EXPECT_EQ(indicators.Take(), (Seen{{4, 2}}));
  EXPECT_EQ(SnapshotFind(FWDynamicString("b_1.tif")), 0) << "the list is forgotten";
  Advance(1000);
  SnapshotIdleIndicator();
  EXPECT_TRUE(indicators.Take().empty()) << "an empty list does nothing";
}

// Every 600 ticks, snapshots touched more than 600 ticks ago let their
// view's indicator go out; one touched since stays lit.
TEST_F(SnapshotList, IndicatorsOfOldSnapshotsGoOut) {
  StartFrontEnd();
  if (HasFatalFailure()) return;
  Report("c_1.tif");
  ShowSnapshotsWindow(kOutputImage, 1, FrontEnd());
  Report("c_2.tif");
  ShowSnapshotsWindow(kOutputImage, 3, FrontEnd());
  using Seen = std::vector<std::pair<std::int32_t, std::int32_t>>;
  SnapshotIdleIndicator();
  EXPECT_EQ(indicators.Take(), (Seen{{4, 1}})) << "none old yet";
  Advance(550);
  SnapshotTouch(FWDynamicString("c_2.tif"));
  EXPECT_EQ(indicators.Take(), (Seen{{3, 1}}));
  Advance(60);
  SnapshotIdleIndicator();
  EXPECT_EQ(indicators.Take(), (Seen{{4, 1}, {1, 2}}));
}

}  // namespace
