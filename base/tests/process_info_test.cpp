// Processes by id and executable: this program's file, links to it, and
// ending a child.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/files/process_info.h"

namespace {

TEST(ProcessInfo, ThisProgramIsFoundByItsFileAndByALinkToIt) {
  std::string exe, folder;
  ASSERT_TRUE(GetAppFullName(&exe));
  ASSERT_TRUE(GetAppPath(&folder));
  // The kernel keeps this link to the running file, so the expected path does not come from the
  // code under test.
  EXPECT_EQ(exe, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(folder, exe.substr(0, exe.rfind('/') + 1));

  // The process id keeps parallel runs apart; a leftover link must go first, since create_symlink
  // throws if the name exists.
  const std::string link = ::testing::TempDir() + "process_info_link_" + std::to_string(getpid());
  std::filesystem::remove(link);
  std::filesystem::create_symlink(exe, link);
  EXPECT_TRUE(CheckProcessRunning(GetCurrentProcessID(), exe.c_str()));
  EXPECT_TRUE(CheckProcessRunning(GetCurrentProcessID(), link.c_str()));
  EXPECT_NE(FindRunningAppByName(link.c_str()), 0);
  EXPECT_FALSE(CheckProcessRunning(GetCurrentProcessID(), (folder + "Radeda").c_str()));
  EXPECT_EQ(FindRunningAppByName((folder + "no such program").c_str()), 0);
  std::filesystem::remove(link);
}

TEST(ProcessInfo, TerminateEndsARunningChildAndRefusesAGoneOne) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child never returns to the test runner, where it would run the remaining tests a second
  // time.
  if (child == 0) {
    for (;;) pause();
  }
  EXPECT_TRUE(CheckProcessRunning(child, nullptr));
  EXPECT_TRUE(TerminateProcess(child));
  int status = 0;
  // Until it is waited for, a killed child still holds its id; reaping it makes the refusal below
  // concern a gone process.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_FALSE(TerminateProcess(child));
  // To kill, 0 means the caller's process group and -1 every process it may signal, so neither may
  // pass as an id.
  EXPECT_FALSE(TerminateProcess(0));
  EXPECT_FALSE(TerminateProcess(-1));
}

}  // namespace
