/*
 * Starts small shell scripts and loads a test plug-in to check launching, opening through the
 * desktop and library loading, with the exceptions their failures raise. A script writes what it
 * saw into a FIFO whose path it gets from an environment variable, and the test reads the other
 * end. The Mailbox must therefore exist before the launch, and each expected output is received
 * before the next script starts, which keeps the outputs apart.
 */
#include "base/files/program_launching.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files/fs_exceptions.h"
#include "base/files/fs_folders.h"
#include "base/files/shared_library.h"
#include "base/tests/scratch_folder.h"

namespace {

using Atlas::FS_Locator;

// A FIFO the started programs write into; reading it waits for their output
// without sleeping.
class Mailbox {
 public:
  explicit Mailbox(const ScratchFolder& scratch) : path_(scratch.Path("mailbox")) {
    ::mkfifo(path_.c_str(), 0600);
    // A blocking open would wait here for a writer that has not been started yet. With the reading
    // end already open, the script's own open for writing does not wait either.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    ::setenv("SUITE_TEST_MAILBOX", path_.c_str(), 1);
  }
  ~Mailbox() { ::close(fd_); }

  // Everything one writer wrote, up to its close; empty after 30 s of silence.
  std::string Receive() {
    std::string text;
    pollfd p{fd_, POLLIN, 0};
    // poll gives 0 when the time runs out and -1 on an error; both end the loop with the text read
    // so far.
    while (::poll(&p, 1, 30000) > 0) {
      char buffer[512];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) text.append(buffer, std::size_t(n));
      else if (n == 0 && !text.empty()) break;  // the writer closed
    }
    return text;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

void WriteScript(const std::string& path, const std::string& body) {
  // The stream is a temporary, closed at the end of this statement, so the script is completely
  // written before anyone can start it.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
}

TEST(LaunchApplication, RunsInTheLaunchingProgramsFolder) {
  ScratchFolder scratch;
  Mailbox mailbox(scratch);
  WriteScript(scratch.Path("child"), "pwd > \"$SUITE_TEST_MAILBOX\"");
  // The program's folder is looked up through this registry, so it is set up before the lookup and
  // the launch, and cleared at the end.
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterStandardFolders();
  FS_Locator own;
  Atlas::FS_ResolveFolder(Atlas::kFolderProgram, own);

  Atlas::LaunchApplication(scratch.Locator("child"));
  // pwd ends its line with a newline, hence the one added to the expected path.
  EXPECT_EQ(mailbox.Receive(), own.PathString() + "\n");
  Atlas::FS_ClearFolderRegistry();
}

TEST(LaunchApplication, FailuresRaiseTheirExceptions) {
  ScratchFolder scratch;
  // This variant reports the missing file as a return code, where LaunchApplication throws for the
  // same file.
  EXPECT_EQ(Atlas::LaunchApplicationPAC(scratch.Locator("absent")), Atlas::kLaunchNotFound);
  try {
    Atlas::LaunchApplication(scratch.Locator("absent"));
    // Reached only when nothing was thrown.
    ADD_FAILURE();
  } catch (const Atlas::IPC_ApplicationNotFoundX& e) {
    EXPECT_STREQ(e.GetMessage(), "the application was not found");
  }
  // The file exists, so the failure is an I/O error and not a missing application.
  scratch.WriteFile("data", "not a program");  // no execute bit: cannot start, even as root
  try {
    Atlas::LaunchApplication(scratch.Locator("data"));
    ADD_FAILURE();
  } catch (const Atlas::IPC_Exception& e) {
    EXPECT_STREQ(e.GetMessage(), "an I/O error occurred");
  }
  EXPECT_STREQ(Atlas::IPC_OutOfMemoryX().GetMessage(), "there was not enough memory");
}

// The desktop's opener gets the text as one argument, spaces and shell
// characters included; nothing is interpreted by a shell.
TEST(OpenWithShell, PassesOneArgumentToTheDesktopOpener) {
  ScratchFolder scratch;
  Mailbox mailbox(scratch);
  std::filesystem::create_directories(scratch.Path("bin"));
  WriteScript(scratch.Path("bin/xdg-open"), "printf '%s|' \"$#\" \"$@\" > \"$SUITE_TEST_MAILBOX\"");
  ::setenv("PATH", (scratch.Path("bin") + ":" + std::getenv("PATH")).c_str(), 1);

  Atlas::OpenWithShell("https://example.org/a b");
  EXPECT_EQ(mailbox.Receive(), "1|https://example.org/a b|");
  Atlas::OpenWithShell("$(touch pwned); echo `touch pwned`");
  EXPECT_EQ(mailbox.Receive(), "1|$(touch pwned); echo `touch pwned`|");
  // A shell would have run touch and left this file in the current folder.
  EXPECT_FALSE(std::filesystem::exists("pwned"));

  std::filesystem::create_directories(scratch.Path("with space"));
  scratch.WriteFile("with space/my doc.txt", "x");
  Atlas::FS_OpenWithShell(scratch.Locator("with space/my doc.txt"));
  EXPECT_EQ(mailbox.Receive(), "1|" + scratch.Path("with space/my doc.txt") + "|");
  EXPECT_TRUE(Atlas::FS_RevealInExplorer(scratch.Locator("with space/my doc.txt")));
  // Revealing a document opens the folder that holds it, passed with a trailing slash.
  EXPECT_EQ(mailbox.Receive(), "1|" + scratch.Path("with space") + "/|");
}

TEST(SharedLibrary, LoadsTheExactFileAndKeepsEntriesValid) {
  ScratchFolder scratch;
  using Entry = int (*)(int);
  Entry entry = nullptr;
  {
    // The inner block destroys the library object before the entry is called again below.
    Atlas::SharedLibrary plugin(FS_Locator(TEST_PLUGIN_PATH));
    entry = reinterpret_cast<Entry>(plugin.GetProcAddress("Main"));
    ASSERT_NE(entry, nullptr);
    // The plug-in's Main adds 42 to its argument, so 1 gives 43.
    EXPECT_EQ(entry(1), 43);
    // Entry names are matched with their case.
    EXPECT_EQ(plugin.GetProcAddress("main"), nullptr);
    EXPECT_EQ(plugin.GetProcAddress("NoSuchEntry"), nullptr);
  }
  EXPECT_EQ(entry(2), 44);  // the library stays loaded

  // A file without an extension loads as it is named.
  std::filesystem::copy_file(TEST_PLUGIN_PATH, scratch.Path("TestPluginCopy"));
  Atlas::SharedLibrary copy(scratch.Locator("TestPluginCopy"));
  EXPECT_NE(copy.GetProcAddress("Main"), nullptr);
}

TEST(SharedLibrary, FilesThatCannotLoadRaiseFileNotFound) {
  ScratchFolder scratch;
  scratch.WriteFile("garbage.plm", "not a library");
  std::string withoutExtension = TEST_PLUGIN_PATH;
  withoutExtension.resize(withoutExtension.size() - 4);  // no ".plm" is added
  for (const std::string& path : {scratch.Path("absent.plm"), scratch.Path("garbage.plm"), withoutExtension}) {
    EXPECT_THROW(Atlas::SharedLibrary(FS_Locator(path.c_str())), Atlas::FS_FileNotFoundX) << path;
  }
  // A bare name is a file in the current folder, never one found in the library path.
  const auto previous = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  std::filesystem::current_path(scratch.Path());
  EXPECT_THROW(Atlas::SharedLibrary(FS_Locator("libc.so.6")), Atlas::FS_FileNotFoundX);
  std::filesystem::copy_file(TEST_PLUGIN_PATH, scratch.Path("Here.plm"));
  EXPECT_NE(Atlas::SharedLibrary(FS_Locator("Here.plm")).GetProcAddress("Main"), nullptr);
  std::filesystem::current_path(previous);
}

}  // namespace
