// Documents from outside the program: open commands, dropped URI lists,
// later starts of the program and the registration of the document types.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/tests/scratch_folder.h"
#include "framework/event_manager.h"
#include "framework/shell_integration.h"
#include "framework/single_instance.h"
#include "framework/tests/headless_fixture.h"

namespace {

TEST(OpenCommand, ParsesOnlyTheBracketedOpenWithAPath) {
  struct Case {
    const char* text;
    bool valid;
    const char* argument;
  };
  const Case cases[] = {
      {"[open(/s/a b.prj)]", true, "/s/a b.prj"},
      {"[OPEN(/s/c.prj)]", true, "/s/c.prj"},
      {"[Open(/s/(x).prj)]", true, "/s/(x).prj"},  // up to the last ")"
      {"[Open(/s/e.txt)]", true, "/s/e.txt"},      // the open queue leaves it
      {"[OPEN()]", false, ""},
      {"open(/s/x.prj)", false, ""},
      {"[Open(/s/x.prj)", false, ""},
      {"[Open(/s/x.prj]", false, ""},
      {"[Close(/s/x.prj)]", false, ""},
      {"[", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t command = -1;
    std::string argument = "unchanged";
    EXPECT_EQ(FWParseDDECommand(c.text, command, argument), c.valid);
    if (c.valid) {
      EXPECT_EQ(command, 0);
      EXPECT_EQ(argument, c.argument);
    }
  }
}

TEST(DroppedFiles, LocalFileURIsDecodedInTheirOrder) {
  using namespace std::string_literals;
  // A raw NUL would cut the path short: another file than the one listed.
  const std::string list =
      "# a comment\r\n"
      "file:///s/a%20b.prj\r\n"
      "file:///s/raw.prj\0/s/other.prj\r\n"
      "http://example.org/x.prj\r\n"
      "file://elsewhere/s/x.prj\r\n"
      "file://localhost/s/c.prj\r\n"
      "file:///s/bad%2.prj\r\n"
      "file:///s/nul%00.prj\r\n"
      "file:///s/%C3%A9.prj"s;
  EXPECT_EQ(FWParseURIList(list), (std::vector<std::string>{"/s/a b.prj", "/s/c.prj", "/s/\xC3\xA9.prj"}));
  EXPECT_TRUE(FWParseURIList("text/plain").empty());
}

class Documents : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    FWSetRegisteredDocumentExtensions({"prj"});
  }
  void TearDown() override {
    FWStopOpenCommands();
    FWEndSingleInstance();
    FWSetRegisteredDocumentExtensions({});
    HeadlessTest::TearDown();
  }
  void Poll() {
    for (int i = 0; i < 5; ++i) {
      FWEvent e;
      PumpMessageNonBlocking(&e);
    }
  }
};

TEST_F(Documents, DroppedURIsQueueTheirFilesInOrder) {
  FWQueueDroppedURIs("file:///s/a%20b.prj\r\nfile:///s/c.prj\r\n");
  EXPECT_EQ(FWQueuedDocumentPaths(), (std::vector<std::string>{"/s/a b.prj", "/s/c.prj"}));
  FWServiceOpenQueue();
  EXPECT_EQ(app->opened, (std::vector<std::string>{"/s/a b.prj", "/s/c.prj"}));
}

// An open command comes from outside: a path cut short by a NUL, or one
// relative to whatever folder the running program is in, names another file
// than the sender meant.
TEST_F(Documents, OpenCommandsQueueOnlyWholeAbsolutePaths) {
  using namespace std::string_literals;
  for (const std::string& bad : {"[Open(/s/a.prj\0/s/b.prj)]"s, "[Open(s/a.prj)]"s, "[Open(../a.prj)]"s}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(FWExecuteDDECommand(bad));
  }
  EXPECT_TRUE(FWQueuedDocumentPaths().empty());
  EXPECT_TRUE(FWExecuteDDECommand("[Open(/s/a.prj)]"));
  EXPECT_EQ(FWQueuedDocumentPaths(), (std::vector<std::string>{"/s/a.prj"}));
  FWServiceOpenQueue();
  EXPECT_EQ(app->opened, (std::vector<std::string>{"/s/a.prj"}));
}

TEST_F(Documents, ALaterStartHandsItsDocumentsToTheRunningOne) {
  const char* name = "Shell Integration Test: documents";
  ASSERT_FALSE(FWIsAlreadyRunning(name));
  ws->WatchDescriptor(FWInstanceSocket(), FWServiceInstanceSocket);
  FWStartOpenCommands();
  pid_t second = fork();
  if (second == 0) _exit(FWIsAlreadyRunning(name, {"/s/f.prj", "/s/e.txt"}) ? 1 : 0);
  int status = 0;
  waitpid(second, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Commands that do not parse open nothing.
  for (const char* bad : {"[OPEN()]", "open(/s/x.prj)"}) EXPECT_TRUE(FWSendInstanceCommand(name, bad));
  Poll();
  EXPECT_EQ(app->opened, (std::vector<std::string>{"/s/f.prj"}));
  EXPECT_EQ(ws->Activations(), 1);
  // Once the main frame has gone, open commands are no longer taken.
  FWStopOpenCommands();
  EXPECT_TRUE(FWSendInstanceCommand(name, FWMakeOpenCommand("/s/g.prj")));
  Poll();
  EXPECT_EQ(app->opened, (std::vector<std::string>{"/s/f.prj"}));
}

// A runtime folder deeper than a socket address can name (a long TMPDIR, a
// build folder deep in a tree) must still take later starts' documents.
TEST_F(Documents, ARuntimeFolderTooDeepForAnAddressStillTakesLaterStarts) {
  ScratchFolder scratch;
  const std::string deep = scratch.Path(std::string(120, 'd'));
  std::filesystem::create_directories(deep);
  std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
  const char* kept = std::getenv("XDG_RUNTIME_DIR");
  const std::string previous = kept ? kept : "";
  ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  const char* name = "Shell Integration Test: deep";
  ASSERT_FALSE(FWIsAlreadyRunning(name));
  ASSERT_GE(FWInstanceSocket(), 0);
  ws->WatchDescriptor(FWInstanceSocket(), FWServiceInstanceSocket);
  FWStartOpenCommands();
  EXPECT_TRUE(FWSendInstanceCommand(name, FWMakeOpenCommand("/s/deep.prj"), 0));
  Poll();
  EXPECT_EQ(app->opened, (std::vector<std::string>{"/s/deep.prj"}));
  EXPECT_TRUE(std::filesystem::exists(deep + "/Shell_Integration_Test__deep.sock"));
  FWEndSingleInstance();
  if (kept)
    ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
}

// A running instance that does not read its socket (busy, or stopped) must
// not hang a later start: once the socket's queue is full the send gives up.
TEST_F(Documents, ALaterStartGivesUpOnAnInstanceThatDoesNotRead) {
  const char* name = "Shell Integration Test: busy";
  ASSERT_FALSE(FWIsAlreadyRunning(name));
  pid_t second = fork();
  if (second == 0) {
    alarm(30);  // a hang ends the child by the signal
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = FWInstanceFolder() + "/" + FWInstanceName(name) + ".sock";
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    for (int i = 0; i < 64; ++i) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) break;
    }
    _exit(FWSendInstanceCommand(name, "activate", 100) ? 1 : 0);
  }
  int status = 0;
  waitpid(second, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DocumentTypes, RegistrationWritesAMimePackageIconsAndADesktopEntryOnceChanged) {
  ScratchFolder scratch;
  const std::string folder = scratch.Path();
  const std::vector<FWDocumentType> types = {{"prj", 1, "Orvane Animator Project"},
                                             {"fact", 3, "Orvane Animator <Model>"}};
  // Index 3 has no picture: its type names no icon.
  std::vector<FWDocumentIcon> icons = {{1, 16, {0x89, 'P', 'N', 'G', 0, 1}}};
  const std::string program = "/opt/my \"apps\"/bin/anim";
  ASSERT_TRUE(FWWriteDocumentTypeRegistration(types, icons, "anim", "Anim", program, folder));
  EXPECT_EQ(scratch.ReadFile("icons/hicolor/16x16/mimetypes/anim-1.png"), std::string("\x89PNG\0\x01", 6));
  const std::string package = scratch.ReadFile("mime/packages/anim.xml");
  EXPECT_NE(package.find("<mime-type type=\"application/x-anim-prj\">"), std::string::npos);
  EXPECT_NE(package.find("<glob pattern=\"*.prj\"/>"), std::string::npos);
  EXPECT_NE(package.find("<glob pattern=\"*.fact\"/>"), std::string::npos);
  EXPECT_NE(package.find("<comment>Orvane Animator &lt;Model&gt;</comment>"), std::string::npos);
  const std::string entry = scratch.ReadFile("applications/anim.desktop");
  EXPECT_NE(entry.find("Exec=\"/opt/my \\\\\"apps\\\\\"/bin/anim\" %F\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=application/x-anim-prj;application/x-anim-fact;\n"), std::string::npos);
  EXPECT_NE(package.find("<icon name=\"anim-1\"/>"), std::string::npos);
  EXPECT_EQ(package.find("anim-3"), std::string::npos);
  // Nothing changed: nothing is written; a changed picture is.
  EXPECT_FALSE(FWWriteDocumentTypeRegistration(types, icons, "anim", "Anim", program, folder));
  icons[0].png.push_back(2);
  EXPECT_TRUE(FWWriteDocumentTypeRegistration(types, icons, "anim", "Anim", program, folder));
}

TEST(DocumentTypes, AFailedWriteLeavesTheOldFilesWholeAndNothingBeside) {
  ScratchFolder scratch;
  const std::string folder = scratch.Path();
  const std::vector<FWDocumentType> types = {{"prj", 1, "Project"}};
  std::vector<FWDocumentIcon> icons = {{1, 16, std::vector<std::uint8_t>(100, 'p')}};
  ASSERT_TRUE(FWWriteDocumentTypeRegistration(types, icons, "anim", "Anim", "/bin/anim", folder));
  const std::string icon = scratch.ReadFile("icons/hicolor/16x16/mimetypes/anim-1.png");
  const std::string entry = scratch.ReadFile("applications/anim.desktop");
  // Every file changes, and none fits under the child's file-size limit:
  // each write fails part way, as on a full disk.
  icons[0].png.assign(64 * 1024, 'q');
  const std::vector<FWDocumentType> bigger = {{"prj", 1, std::string(64 * 1024, 'd')}};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{8 * 1024, 8 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
    _exit(FWWriteDocumentTypeRegistration(bigger, icons, "anim", "Anim", "/bin/anim" + std::string(64 * 1024, 'x'),
                                          folder)
              ? 1
              : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a failed write was reported as a change";
  EXPECT_EQ(scratch.ReadFile("icons/hicolor/16x16/mimetypes/anim-1.png"), icon);
  EXPECT_EQ(scratch.ReadFile("applications/anim.desktop"), entry);
  EXPECT_NE(scratch.ReadFile("mime/packages/anim.xml").find("<comment>Project</comment>"), std::string::npos);
  for (const char* sub : {"icons/hicolor/16x16/mimetypes", "applications", "mime/packages"})
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path(sub)), {}), 1) << sub;
  // The next start, without the limit, writes them.
  EXPECT_TRUE(FWWriteDocumentTypeRegistration(bigger, icons, "anim", "Anim", "/bin/anim", folder));
  EXPECT_EQ(scratch.ReadFile("icons/hicolor/16x16/mimetypes/anim-1.png").size(), 64u * 1024);
}

TEST(DocumentTypes, DesktopExecArgumentsAreQuotedAndEscaped) {
  EXPECT_EQ(FWQuoteDesktopExecArgument("/a b/p"), "\"/a b/p\"");
  EXPECT_EQ(FWQuoteDesktopExecArgument("/x$y`z"), "\"/x\\\\$y\\\\`z\"");
  EXPECT_EQ(FWQuoteDesktopExecArgument("/50%"), "\"/50%%\"");
  EXPECT_EQ(FWQuoteDesktopExecArgument("/a\\b"), "\"/a\\\\\\\\b\"");
}

}  // namespace
