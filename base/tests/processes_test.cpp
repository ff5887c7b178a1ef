/*
 * Checks the process listing and the lookup by program name against the test program itself, the
 * one process sure to be running. The expected path is read from /proc/self/exe, and the second
 * test cuts its file name from that path.
 */
#include "base/files/processes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {
std::string OwnExecutable() {
  char buf[4096];
  // readlink writes no terminator, so the string is built from the returned length; a failure
  // gives an empty string.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}
}  // namespace

TEST(Processes, EnumerationFindsThisProcessWithItsPathAndStopsWhenAsked) {
  struct Seen {
    std::int32_t self;
    std::string path;
    int calls = 0;
  } seen{static_cast<std::int32_t>(getpid()), {}};
  ASSERT_TRUE(FWEnumProcesses(
      [](std::int32_t pid, const std::string& path, void* ref) {
        // A lambda without captures has no state of its own, so results travel through the ref
        // pointer.
        auto* s = static_cast<Seen*>(ref);
        ++s->calls;
        if (pid == s->self) s->path = path;
        return true;
      },
      &seen));
  EXPECT_EQ(seen.path, OwnExecutable());
  EXPECT_GT(seen.calls, 1);

  int calls = 0;
  // The first call raises the count to 1, and 1 < 1 is false, which asks to stop at once.
  FWEnumProcesses([](std::int32_t, const std::string&, void* ref) { return ++*static_cast<int*>(ref) < 1; }, &calls);
  EXPECT_EQ(calls, 1);
}

TEST(Processes, ProgramRunningMatchesTheFileNameIgnoringCase) {
  std::string exe = OwnExecutable();
  std::string name = exe.substr(exe.rfind('/') + 1);
  std::string shouted = name;
  std::transform(shouted.begin(), shouted.end(), shouted.begin(), [](unsigned char c) { return std::toupper(c); });
  EXPECT_TRUE(FWIsProgramRunning(name));
  EXPECT_TRUE(FWIsProgramRunning(shouted));
  EXPECT_FALSE(FWIsProgramRunning(name + "-not-running"));
  // The whole path is no file name.
  EXPECT_FALSE(FWIsProgramRunning(exe));
}
