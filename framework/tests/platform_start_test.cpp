#include "framework/platform.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/files/atlas_modules.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/tests/resource_test_files.h"
#include "base/tests/scratch_folder.h"
#include "base/fw_rect.h"
#include "framework/clipboard_services.h"
#include "framework/event_manager.h"
#include "framework/file_dialog_services.h"
#include "base/small_settings.h"
#include "framework/quicktime_services.h"
#include "framework/program_entry.h"
#include "framework/single_instance.h"
#include "framework/tests/headless_fixture.h"

namespace {

class InterfaceScale : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    FS_ModuleAcquire();
    Atlas::FS_Locator folder;
    Atlas::FS_ResolveFolder(Atlas::kFolderPreferences, folder);
    file_ = folder.PathString() + "/MinimumFontSize.prf";
  }
  void TearDown() override {
    std::filesystem::remove(file_);
    ResetScreenScale();
    FS_ModuleRelease();
    HeadlessTest::TearDown();
  }
  std::string file_;
};

TEST_F(InterfaceScale, ScreenResolutionAndScaleFromThePreference) {
  const struct {
    int width, widthMM, height, heightMM;
    int dpi;
  } screens[] = {
      {1920, 508, 1080, 305, 96},  // 20 and 12 whole inches
      {1920, 0, 1080, 0, 96},      // no size reported: no division by 0
      {1920, 20, 1080, 20, 96},    // less than an inch
      {1280, 339, 2000, 254, 200}, // the larger direction
  };
  for (const auto& s : screens) {
    ws->SetScreen({s.width, s.height, s.widthMM, s.heightMM, 24});
    EXPECT_EQ(FWGetScreenDPI(), s.dpi) << s.width << " px, " << s.widthMM << " mm";
  }

  const struct {
    const char* bytes;  // nullptr: no file
    int widthMM, heightMM;
    float scale;
  } cases[] = {
      {"\x00\x09", 508, 305, 96.0f * 9 / 648},
      {"\x01\x09", 508, 305, 1.0f},
      {nullptr, 508, 305, 1.0f},
      {"\x00\x09", 762, 432, 1.0f},  // 64 dpi: 0.89 is not taken
      {"\x00\x09", 0, 0, 96.0f * 9 / 648},
  };
  for (const auto& c : cases) {
    ResetScreenScale();
    ws->SetScreen({1920, 1080, c.widthMM, c.heightMM, 24});
    std::filesystem::remove(file_);
    if (c.bytes) std::ofstream(file_, std::ios::binary).write(c.bytes, 2);
    FWApplyInterfaceScale();
    EXPECT_NEAR(GetScreenScale(), c.scale, 0.001) << c.widthMM;
  }
}

// The headless backend's screens are 96 dots an inch whatever their size,
// as the X11 backend's usual displays are; the interface scale follows.
TEST_F(InterfaceScale, EveryHeadlessScreenIs96DotsAnInch) {
  EXPECT_EQ(FWGetScreenDPI(), 96) << "the default screen";
  const struct {
    int width, height;
  } sizes[] = {{1280, 1024}, {640, 480}, {1600, 900}, {1280, 800}, {1, 1}};
  for (const auto& size : sizes) {
    ws->SetScreen(FWHeadlessScreen(size.width, size.height));
    EXPECT_EQ(FWGetScreenDPI(), 96) << size.width << " x " << size.height;
  }
  std::ofstream(file_, std::ios::binary).write("\x00\x09", 2);
  FWApplyInterfaceScale();
  EXPECT_NEAR(GetScreenScale(), 96.0f * 9 / 648, 0.001);
}

TEST(ResourceFilePath, ReplacesTheFileNamesExtensionOnly) {
  const struct {
    const char* executable;
    const char* resources;
  } cases[] = {
      {"/usr/bin/fwdemo", "/usr/bin/fwdemo.rsrc"},
      {"/home/u/.local/bin/fwdemo", "/home/u/.local/bin/fwdemo.rsrc"},
      {"/opt/app.d/prog.bin", "/opt/app.d/prog.rsrc"},
      {"fwdemo", "fwdemo.rsrc"},
      {"/a/b.c/d.e.f", "/a/b.c/d.e.rsrc"},
  };
  for (const auto& c : cases) EXPECT_EQ(FWResourceFilePathFor(c.executable), c.resources);
}

// Run in a copy of this program that deleted itself (replaced by a new
// build or an upgrade while starting): the system then names the executable
// "<path> (deleted)", yet its resource file still lies beside the path.
TEST(ResourceFilePath, ChildFindsItBesideItsDeletedExecutable) {
  const char* expected = std::getenv("FW_TEST_DELETED_EXECUTABLE_RSRC");
  if (!expected) GTEST_SKIP() << "run by FoundBesideADeletedExecutable";
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  ASSERT_EQ(::unlink(self), 0);
  std::string path;
  const bool found = FWFindResourceFile(path);
  std::fprintf(stderr, "resource file: %s\n", path.c_str());
  _exit(found && path == expected ? 0 : 3);
}

TEST(ResourceFilePath, FoundBesideADeletedExecutable) {
  ScratchFolder dir;
  const std::string folder = dir.Path("bin.d");
  std::filesystem::create_directory(folder);
  const std::string program = folder + "/prog", resources = folder + "/prog.rsrc";
  std::filesystem::copy_file("/proc/self/exe", program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  std::ofstream(resources) << "resources";
  pid_t child = fork();
  if (child == 0) {
    ::setenv("FW_TEST_DELETED_EXECUTABLE_RSRC", resources.c_str(), 1);
    const char* argv[] = {program.c_str(), "--gtest_filter=ResourceFilePath.ChildFindsItBesideItsDeletedExecutable",
                          nullptr};
    ::execv(program.c_str(), const_cast<char* const*>(argv));
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(program));
}

class PlatformStart : public HeadlessTest {
 protected:
  void TearDown() override {
    FWGetPlatform() = FWPlatform{};
    HeadlessTest::TearDown();
  }
};

// A program without its resource file: the failure is shown before any
// resource is open and the loop is told to end.
TEST_F(PlatformStart, AMissingResourceFileIsShownAndEndsTheStart) {
  FWGetPlatform().executable = "/no/such/folder/framework_tests";
  FWStartPlatformUI();  // without the entry: nothing happens
  EXPECT_TRUE(ws->MessageBoxes().empty());
  FWGetPlatform().instance = true;
  FWStartPlatformUI();
  ASSERT_EQ(ws->MessageBoxes().size(), 1u);
  EXPECT_EQ(ws->MessageBoxes()[0].title, "Application Error");
  EXPECT_EQ(ws->MessageBoxes()[0].text, "Unable to locate application resource file \"framework_tests.rsrc\".");
  EXPECT_TRUE(FWGetPlatform().startFailed);
  EXPECT_TRUE(FWGetEventManager()->IsQuit());
  EXPECT_EQ(FWGetPlatform().resourceFile, -1);
}

// With its resource file (the test program has one) the main frame takes
// the long name, is maximized when asked, and its close asks the application.
TEST_F(PlatformStart, TheMainFrameTakesTheNameAndItsCloseAsksTheApplication) {
  FWPlatform& platform = FWGetPlatform();
  platform.instance = true;
  platform.applicationName = "Platform Start Test";
  platform.startMaximized = true;
  FWStartPlatformUI();
  EXPECT_TRUE(ws->MessageBoxes().empty());
  EXPECT_GT(platform.resourceFile, 0);
  EXPECT_FALSE(platform.startFailed);
  EXPECT_EQ(ws->GetTitle(ws->MainWindow()), "Platform Start Test");
  EXPECT_TRUE(ws->Maximized());

  // While a modal dialog is in front the close beeps and the program goes on.
  auto* dialog = new TestWindow(&log, "dialog", {10, 10, 200, 100}, 1);
  FWBringWindowToFront(Native(dialog));
  const int beeps = ws->BeepCount();
  ws->InjectClose(ws->MainWindow());
  DispatchAll();
  EXPECT_EQ(ws->BeepCount(), beeps + 1);
  EXPECT_FALSE(FWGetEventManager()->IsQuit());
  delete dialog;
  ws->InjectClose(ws->MainWindow());
  DispatchAll();
  EXPECT_TRUE(FWGetEventManager()->IsQuit());
  FWStopPlatformUI();
  EXPECT_EQ(platform.resourceFile, -1);
}

// Files dragged from other programs: the main frame takes them while the
// platform interface runs, and queues each drop's local files in order.
TEST_F(PlatformStart, TheMainFrameTakesDroppedFilesUntilThePlatformStops) {
  FWPlatform& platform = FWGetPlatform();
  platform.instance = true;
  const FWNativeWindow main = ws->MainWindow();
  EXPECT_FALSE(ws->InjectFileDrop(main, "file:///s/early.prj"));
  FWStartPlatformUI();
  FWSetOpenQueueStart(nullptr);
  FWSetRegisteredDocumentExtensions({"prj"});
  EXPECT_TRUE(ws->InjectFileDrop(main, "file:///s/a%20b.prj\r\nhttp://host/b.prj\r\nfile:///s/c.prj\r\n"));
  DispatchAll();
  FWServiceOpenQueue();
  EXPECT_EQ(app->opened, (std::vector<std::string>{"/s/a b.prj", "/s/c.prj"}));
  FWStopPlatformUI();
  EXPECT_FALSE(ws->InjectFileDrop(main, "file:///s/late.prj"));
  FWSetRegisteredDocumentExtensions({});
}

TEST(RegionFlag, ComesFromTheVersionResourcesRegionCode) {
  const struct {
    int region;  // -1: no version resource
    int flag;
  } cases[] = {{0, 0}, {14, 1}, {-1, 1}, {0, 0}, {-1, 0}};
  SetJapaneseRegion(0);
  for (const auto& c : cases) {
    std::vector<Atlas::ResourceBlock> blocks = {{Atlas::MakeFourCC("STR "), 1, 0, {0}}};
    if (c.region >= 0)
      blocks.push_back({Atlas::MakeFourCC("vers"), 1, 0,
                        {0x01, 0x20, 0x80, 0x00, std::uint8_t(c.region >> 8), std::uint8_t(c.region), 0, 0}});
    const auto path = resource_test::WriteScratchFile("vers.rsrc", Atlas::BuildResourceFile("vers.rsrc", blocks));
    const int file = OpenResourceFileByName(path.string());
    ASSERT_NE(file, 0);
    FWSetRegionFromVersion();
    EXPECT_EQ(IsJapaneseRegion(), c.flag) << c.region;
    CloseResourceFile(file);
    std::filesystem::remove(path);
  }
  SetJapaneseRegion(0);
}

TEST(PlatformServices, FrameworkStartsWithTheMovieServices) {
  EXPECT_TRUE(FWStartFramework());
  EXPECT_TRUE(FWQuickTimeStarted());
  FWRect box(1, 2, 3, 4);
  MovieFrameOfFile(Atlas::FS_Locator("/no/movie.mov"), box);
  EXPECT_EQ(box, FWRect(1, 2, 3, 4));
  EXPECT_EQ(FWOpenMovie(Atlas::FS_Locator("/no/movie.mov")), nullptr);
  // The program's clipboard data and file dialogs are reachable.
  EXPECT_NE(Clipboard::Get(), nullptr);
  EXPECT_NE(FileDialogs::Get(), nullptr);
  Clipboard::Install(nullptr);
  FileDialogs::Install(nullptr);
}

TEST(InstanceName, KeepsLettersDigitsDotsDashesAndUnderscores) {
  EXPECT_EQ(FWInstanceName("Framework Demo: fwdemo"), "Framework_Demo__fwdemo");
  EXPECT_EQ(FWInstanceName("a.b-c_D9/é"), "a.b-c_D9___");  // each byte of é
  EXPECT_EQ(FWInstanceName(""), "");
}

// Connects to the program's socket and sends a text (or nothing).
int Connect(const std::string& longName) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = FWInstanceFolder() + "/" + FWInstanceName(longName.c_str()) + ".sock";
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class SingleInstance : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    FWSetInstanceCommandHandler([this](const std::string& c) { commands.push_back(c); });
  }
  void TearDown() override {
    FWEndSingleInstance();
    FWSetInstanceCommandHandler(nullptr);
    HeadlessTest::TearDown();
  }
  // Pumps until the queue is idle, so the watched socket is looked at.
  void Poll() {
    for (int i = 0; i < 5; ++i) {
      FWEvent e;
      PumpMessageNonBlocking(&e);
    }
  }
  std::vector<std::string> commands;
};

TEST_F(SingleInstance, ASecondProcessHandsTheFirstTheActivationAndEnds) {
  const char* name = "Single Instance Test: one";
  ASSERT_FALSE(FWIsAlreadyRunning(name));
  ASSERT_GE(FWInstanceSocket(), 0);
  struct stat st;
  const std::string socket = FWInstanceFolder() + "/Single_Instance_Test__one.sock";
  ASSERT_EQ(::stat(socket.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ws->WatchDescriptor(FWInstanceSocket(), FWServiceInstanceSocket);

  // Another program's name takes its own lock.
  pid_t other = fork();
  if (other == 0) _exit(FWIsAlreadyRunning("Single Instance Test: two") ? 1 : 0);
  int status = 0;
  waitpid(other, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  pid_t second = fork();
  if (second == 0) _exit(FWIsAlreadyRunning(name) ? 1 : 0);
  waitpid(second, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  Poll();
  EXPECT_EQ(commands, (std::vector<std::string>{"activate"}));
  EXPECT_EQ(ws->Activations(), 1);
}

TEST_F(SingleInstance, SilentLongAndForeignClientsAreRefusedWithoutBlocking) {
  const char* name = "Single Instance Test: three";
  ASSERT_FALSE(FWIsAlreadyRunning(name));
  ws->WatchDescriptor(FWInstanceSocket(), FWServiceInstanceSocket);

  const int silent = Connect(name);
  ASSERT_GE(silent, 0);
  Poll();  // returns although the client sends nothing
  EXPECT_TRUE(commands.empty());

  const int tooLong = Connect(name);
  ASSERT_GE(tooLong, 0);
  pid_t writer = fork();
  if (writer == 0) {
    // A writer of its own: the socket fills until the program drains it.
    const std::string text(kFWMaxInstanceCommand + 1, 'x');
    ssize_t ignored = ::send(tooLong, text.data(), text.size(), MSG_NOSIGNAL);
    (void)ignored;
    _exit(0);
  }
  for (int i = 0; i < 50; ++i) Poll();
  ::close(tooLong);
  waitpid(writer, nullptr, 0);
  Poll();
  EXPECT_TRUE(commands.empty());

  // A peer of another user cannot even reach the socket (0600); were it
  // reachable, its credentials would refuse it.
  pid_t foreign = fork();
  if (foreign == 0) {
    if (::setuid(65534) != 0) _exit(2);
    _exit(Connect(name) >= 0 ? 1 : 0);
  }
  int status = 0;
  waitpid(foreign, &status, 0);
  if (WEXITSTATUS(status) != 2) EXPECT_EQ(WEXITSTATUS(status), 0);

  const int fd = Connect(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::send(fd, "open /a b.prj", 13, 0), 13);
  ::close(fd);
  Poll();
  EXPECT_EQ(commands, (std::vector<std::string>{"open /a b.prj"}));
  EXPECT_EQ(ws->Activations(), 0);
  ::close(silent);
}

// Sixteen clients may wait at once; one silent past ten seconds (of the
// program's clock) makes room for the next.
TEST_F(SingleInstance, SilentClientsMakeRoomOnceTheirTimeIsUp) {
  const char* name = "Single Instance Test: five";
  ASSERT_FALSE(FWIsAlreadyRunning(name));
  ws->WatchDescriptor(FWInstanceSocket(), FWServiceInstanceSocket);
  auto send = [&](const char* text) {
    const int fd = Connect(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, text, std::strlen(text), MSG_NOSIGNAL), ssize_t(std::strlen(text)));
    ::close(fd);
    Poll();
  };
  std::vector<int> silent;
  for (int i = 0; i < 16; ++i) {
    silent.push_back(Connect(name));
    ASSERT_GE(silent.back(), 0);
    Poll();
  }
  send("while full");
  EXPECT_TRUE(commands.empty());
  ws->AdvanceMs(11000);
  send("after the silence");
  EXPECT_EQ(commands, std::vector<std::string>{"after the silence"});
  for (int fd : silent) ::close(fd);
}

// A command's handling may run a modal loop (an alert, an open) that looks
// at the socket again: the command in hand must not be handled twice, nor
// the connection list change under the outer call.
TEST_F(SingleInstance, ACommandHandledWhileAnotherRunsIsHandledOnce) {
  const char* name = "Single Instance Test: four";
  ASSERT_FALSE(FWIsAlreadyRunning(name));
  auto send = [&](const char* text) {
    const int fd = Connect(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, text, std::strlen(text), 0), ssize_t(std::strlen(text)));
    ::close(fd);
  };
  bool nested = false;
  int silent = -1;  // stays open across the nested and the outer calls
  FWSetInstanceCommandHandler([&](const std::string& c) {
    commands.push_back(c);
    if (c != "first" || nested) return;
    nested = true;
    send("second");
    silent = Connect(name);
    for (int i = 0; i < 3; ++i) FWServiceInstanceSocket();
    commands.push_back("after " + c);
  });
  send("first");
  send("third");
  FWServiceInstanceSocket();
  FWServiceInstanceSocket();
  EXPECT_EQ(commands, (std::vector<std::string>{"first", "second", "after first", "third"}));
  ::close(silent);
}

}  // namespace

namespace {

std::vector<FWHeadlessWindowSystem::MessageBox>& BoxesShown() {
  static std::vector<FWHeadlessWindowSystem::MessageBox> boxes;
  return boxes;
}

// Keeps what it showed after the entry has deleted it.
class RecordingWindowSystem : public FWHeadlessWindowSystem {
 public:
  ~RecordingWindowSystem() override { BoxesShown() = MessageBoxes(); }
};

class EntryApp : public FWApp {
 public:
  void OpenFile(const std::string&) override {}
};

// The test program has no resource file: the entry ends with status 1
// without running the loop.
TEST(ProgramEntry, AStartWithoutItsResourceFileEndsWithStatusOne) {
  BoxesShown().clear();
  bool made = false, started = false;
  FWProgramStart start;
  start.longName = "Program Entry Test";
  FWGetPlatform().executable = "/no/such/folder/framework_tests";
  start.makeWindowSystem = [] { return std::make_unique<RecordingWindowSystem>(); };
  start.makeApp = [&] {
    made = true;
    struct StartupApp : EntryApp {
      explicit StartupApp(bool& s) : started_(s) {}
      void Startup() override { started_ = true; }
      bool& started_;
    };
    return new StartupApp(started);
  };
  EXPECT_EQ(FWRunProgram(start), 1);
  EXPECT_TRUE(made);
  EXPECT_FALSE(started);
  EXPECT_FALSE(FWHasApp());
  EXPECT_FALSE(FWHasWindowSystem());
  ASSERT_EQ(BoxesShown().size(), 1u);
  EXPECT_EQ(BoxesShown()[0].title, "Application Error");
  EXPECT_EQ(FWGetPlatform().applicationName, "Program Entry Test");
  FWEndSingleInstance();
  FWGetPlatform() = FWPlatform{};
  FWGetEventManager()->ResetQuit();
}

}  // namespace
