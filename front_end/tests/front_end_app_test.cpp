// The front end's application in this process, on the headless window
// system's virtual clock: modes, quitting, renders through the renderer
// library, and the settings file.
#include <signal.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/menu_manager.h"
#include "framework/modal_stack.h"
#include "framework/op_menu.h"
#include "framework/user_msg.h"
#include "front_end/cam_app.h"
#include "front_end/front_end_menu.h"
#include "front_end/host_record_state.h"
#include "front_end/render_run.h"
#include "front_end/renderer_settings.h"
#include "front_end/statistics_view.h"
#include "renderer/Source/StatusReport.h"
#include "radeda_fixture.h"

namespace {

class FrontEndAppTest : public RadedaRunTest {
 protected:
  void SetUp() override {
    RadedaRunTest::SetUp();
    auto system = std::make_unique<FWHeadlessWindowSystem>();
    ws = system.get();
    FWSetWindowSystem(std::move(system));
    Radeda::SetHeadless(true);  // messages to standard error
  }
  void TearDown() override {
    FWDeleteApp();
    FWGetEventManager()->ResetQuit();
    FWGetModalStack() = {};
    FWSetWindowSystem(nullptr);
    RadedaRunTest::TearDown();
  }
  // Advances the virtual clock and runs what falls due.
  void Advance(std::uint64_t ms) {
    ws->AdvanceMs(ms);
    // Timer messages fire while they are translated and make no event.
    for (int i = 0; i < 20 && !FWGetEventManager()->IsQuit(); ++i) {
      FWEvent e;
      PumpMessageNonBlocking(&e);
      if (e.kind != kNoEvent) FWGetEventDispatcher()->Dispatch(&e);
    }
  }
  bool Quit() const { return FWGetEventManager()->IsQuit(); }

  FWHeadlessWindowSystem* ws = nullptr;
};

TEST_F(FrontEndAppTest, ModesAndTheirQuitting) {
  struct Case {
    bool file, slave, request;
    Radeda::Mode mode;
  };
  const Case cases[] = {
      {false, false, false, Radeda::kModeInteractive},
      {false, true, false, Radeda::kModeSlave},
      {true, true, false, Radeda::kModeOneShot},
      {true, true, true, Radeda::kModeSlave},
      {true, false, false, Radeda::kModeOneShot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << c.slave << c.request);
    std::filesystem::remove(ControlFile());
    if (c.file) WriteJob("message");
    if (c.slave) Rs_CameraBlock_AttachSlave(block_);
    Rs_CameraBlock_SetSlaveAttached(block_, c.slave);
    Rs_CameraBlock_RequestRender(block_, c.request);
    auto* app = new Radeda::Cam_App;
    EXPECT_EQ(app->GetMode(), c.mode);
    ASSERT_NE(app->MainWindow(), nullptr);
    switch (c.mode) {
      case Radeda::kModeInteractive:
        Advance(3600000);
        EXPECT_FALSE(Quit());
        break;
      case Radeda::kModeSlave:
        // Five minutes without a request, counted from the last render.
        if (c.request) {
          Advance(1000);  // the poll takes the request
          Advance(100);   // and the render timer renders it
          EXPECT_FALSE(Exists(ControlFile()));
        }
        Advance(299000);
        EXPECT_FALSE(Quit());
        Advance(1500);
        EXPECT_TRUE(Quit());
        break;
      case Radeda::kModeOneShot:
        Advance(100);
        EXPECT_TRUE(Quit());
        EXPECT_FALSE(Exists(ControlFile()));  // rendered, in this process
        break;
    }
    FWDeleteApp();
    FWGetEventManager()->ResetQuit();
  }
}

// A slave's jobs back to back on one program: each next job is written and
// asked for in the tick its predecessor's result is read.  The next poll
// takes each (within the poll's second and the render timer's 100 ms), each
// is rendered and reported done, and the five minutes count from the last.
TEST_F(FrontEndAppTest, BackToBackSlaveRequestsAreEachTakenAndRendered) {
  Rs_CameraBlock_AttachSlave(block_);
  auto* app = new Radeda::Cam_App;
  ASSERT_EQ(app->GetMode(), Radeda::kModeSlave);
  for (int job = 0; job < 12; ++job) {
    SCOPED_TRACE(job);
    WriteJob("message");
    Rs_CameraBlock_RequestRender(block_, true);
    Rs_CameraBlockResult r;
    for (int ms = 0; ms < 1100 && Rs_CameraBlock_ReadResult(block_, r) == kRenderRunning; ms += 100) Advance(100);
    ASSERT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderDone) << r.errorText;
    EXPECT_FALSE(r.renderRequested);
    EXPECT_FALSE(Exists(ControlFile()));
    ASSERT_FALSE(Quit());
  }
  Advance(299000);
  EXPECT_FALSE(Quit());
  Advance(1500);
  EXPECT_TRUE(Quit());
}

TEST_F(FrontEndAppTest, TheCubeReachesThePreviewInProcess) {
  WriteJob("cube");
  auto* app = new Radeda::Cam_App;
  ASSERT_EQ(app->GetMode(), Radeda::kModeOneShot);
  Advance(100);
  ASSERT_TRUE(Quit());
  ASSERT_FALSE(Exists(ControlFile()));
  ASSERT_TRUE(Exists(JobFolder() + "cube.png"));
  // 160 x 120 fits the 228 x 168 inside the margin at its own size: the
  // picture at (40, 30), framed in black one pixel outside it.
  ImageBuffer* preview = Radeda::StatisticsView()->Preview();
  auto at = [&](int x, int y) { return preview->Row32(y)[x]; };
  EXPECT_EQ(at(39, 29), 0xFF000000u);
  EXPECT_EQ(at(200, 150), 0xFF000000u);
  EXPECT_EQ(at(38, 28) & 0xFFFFFF, 0xFFFFFFu);
  // The front face (red 200, green 40, blue 10) at the centre.
  EXPECT_EQ(at(120, 90) & 0xFFFFFF, 0xC8280Au);
  // The window shows it at (375, 266), black frame and all.
  Radeda::Cam_InterfaceRecView* view = Radeda::StatisticsView();
  const FWSurface s = ws->GetSurface(app->MainWindow()->GetNativeWindow());
  auto shown = [&](int x, int y) {
    const FWPixelPoint p = FWDrawContext(view).DevicePoint(375 + x, 266 + y);
    return reinterpret_cast<const std::uint32_t*>(s.pixels + p.y * s.rowBytes)[p.x] & 0xFFFFFF;
  };
  EXPECT_EQ(shown(120, 90), 0xC8280Au);
  EXPECT_EQ(shown(39, 29), 0u);
}

// The renderer tests' textured square (a flat 8 x 8 checker map on a white
// square), rendered by the renderer library in this process: each quarter
// shows its texel colour as the renderer process's frame does.
TEST_F(FrontEndAppTest, ATexturedSquareRendersInProcessAsThroughTheRendererProcess) {
  WriteJob("textured");
  auto* app = new Radeda::Cam_App;
  ASSERT_EQ(app->GetMode(), Radeda::kModeOneShot);
  Advance(100);
  ASSERT_TRUE(Quit());
  ASSERT_FALSE(Exists(ControlFile()));
  ASSERT_TRUE(Exists(JobFolder() + "frame.png"));
  // 64 x 64 centred in the preview's 228 x 168 from (6, 6): at (88, 58).
  ImageBuffer* preview = Radeda::StatisticsView()->Preview();
  auto at = [&](int x, int y) { return preview->Row32(58 + y)[88 + x] & 0xFFFFFF; };
  const std::uint32_t quarters[2][2] = {{0x0000FF, 0xFFFF00}, {0xFF0000, 0x00FF00}};  // top: the map's bottom rows
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column) {
      const std::uint32_t c = at(column ? 46 : 18, row ? 46 : 18), want = quarters[row][column];
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(int((c >> shift) & 0xFF), int((want >> shift) & 0xFF), 2)
            << row << " " << column << " " << std::hex << c;
    }
}

TEST_F(FrontEndAppTest, TheProgressCallbackPassesProgressAndAborts) {
  Radeda::InitHostRecord(Radeda::RendererProgramPath(), "");
  Radeda::SetProgressBlock(&block_);
  Radeda::RecordSetText(kSRTitle1, "Rendering Facets");
  Radeda::RecordSet32(kSRProgressChanged, 1);
  Radeda::RecordSet32(kHRProgressTick, 1);
  Radeda::RenderProgressCallback();
  Rs_CameraBlockResult r;
  Rs_CameraBlock_ReadResult(block_, r);
  EXPECT_EQ(r.progressText, "Rendering Facets");
  EXPECT_EQ(Radeda::RecordGet32(kHRProgressTick), 0);
  EXPECT_EQ(Radeda::RecordGet32(kHRAbortRequest), 0);
  // The slave's abort.
  Rs_CameraBlock_SetAbort(block_, true);
  Radeda::RenderProgressCallback();
  EXPECT_EQ(Radeda::RecordGet32(kHRAbortRequest), 1);
  EXPECT_EQ(block_.mem.Data()[kCBRendererAborted], 0);
  // Quit while paused: the pause ends, the render is aborted by the user.
  Rs_CameraBlock_SetAbort(block_, false);
  Radeda::RecordSet32(kHRAbortRequest, 0);
  Radeda::SetPaused(true);
  FWGetEventDispatcher()->Quit();
  Radeda::RenderProgressCallback();
  EXPECT_EQ(Radeda::RecordGet32(kHRAbortRequest), 1);
  EXPECT_EQ(block_.mem.Data()[kCBRendererAborted], 1);
  Radeda::SetPaused(false);
  Radeda::SetProgressBlock(nullptr);
}

TEST_F(FrontEndAppTest, ABlockWhoseLockTheSlaveSpoiledNeitherStopsNorBreaksARender) {
  // Everything after the payload is the other side's to write over.
  const std::string name = Comm_SharedMem::MappingName(Rs_CameraBlockKey(ReadSlavePort()));
  const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  struct stat st{};
  ASSERT_EQ(::fstat(fd, &st), 0);
  ::close(fd);
  std::memset(block_.mem.Data() + kCameraBlockSize, 0xFF,
              static_cast<std::size_t>(st.st_size) - 4 - kCameraBlockSize);
  Radeda::InitHostRecord(Radeda::RendererProgramPath(), "");
  Radeda::SetProgressBlock(&block_);
  Radeda::RecordSet32(kSRProgressChanged, 1);
  EXPECT_NO_THROW(Radeda::RenderProgressCallback());
  EXPECT_EQ(Radeda::RecordGet32(kHRAbortRequest), 0);
  // Nor does polling it for requests raise: it reads as none.
  {
    Radeda::Cam_RenderTimer render(&block_);
    Radeda::Cam_KestrovaTimer poll(&block_, &render, Radeda::ControlFileLocator());
    EXPECT_NO_THROW(poll.Fire());
    EXPECT_EQ(render.Pending(), 0u);
  }
  WriteJob("message");
  std::string error;
  Radeda::RenderOutcome outcome = Radeda::RenderOutcome::kFailed;
  EXPECT_NO_THROW(outcome = Radeda::RunRender(Atlas::FS_Locator(ControlFile().c_str()), &block_, error));
  EXPECT_EQ(outcome, Radeda::RenderOutcome::kDone) << error;
  EXPECT_FALSE(Exists(ControlFile()));
  Radeda::SetProgressBlock(nullptr);
  ::shm_unlink(name.c_str());  // its count cannot be taken down
}

TEST_F(FrontEndAppTest, TheFileMenu) {
  new Radeda::Cam_App;
  FWOpMenu* file = Radeda::FrontEndFileMenu();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->CountItems(), 6);
  const char* texts[] = {"Pause", "Hide Window", "-----------", "Settings...", "-----------", "Quit"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(file->GetItem(i)->Text().CString(), texts[i]) << i;
  EXPECT_NE(file->GetItem(2)->flags & kOpSeparator, 0u);
  EXPECT_EQ(file->GetItem(5)->keyChar, 'Q');
  EXPECT_EQ(file->GetItem(5)->modifiers, 0x0100);
  // Pause and Hide read what a second use would do.
  file->GetItem(0)->Execute();
  file->GetItem(0)->Update();
  EXPECT_STREQ(file->GetItem(0)->Text().CString(), "Resume");
  EXPECT_TRUE(Radeda::IsPaused());
  file->GetItem(0)->Execute();
  EXPECT_FALSE(Radeda::IsPaused());
  file->GetItem(1)->Execute();
  file->GetItem(1)->Update();
  EXPECT_STREQ(file->GetItem(1)->Text().CString(), "Show Window");
  EXPECT_TRUE(FWGetMenuMgr()->DoKeyEquivalent('q', 0x0100));
  EXPECT_TRUE(Quit());
}

TEST_F(FrontEndAppTest, AConfirmedEntryThatCannotBeSavedSaysSo) {
  Atlas::FS_RegisterStandardFolders();  // the scratch home's "Preferences"
  const Atlas::FS_Locator file = Radeda::SettingsFile();
  ASSERT_FALSE(file.IsEmpty());
  Radeda::ReadRendererSettingsFrom(Atlas::FS_Locator("/nonexistent/settings"));
  rlimit previous{};
  ::getrlimit(RLIMIT_FSIZE, &previous);
  auto* handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 8;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const bool saved = Radeda::ApplySettingsEntry({700, 2, true});
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, handler);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(Radeda::SettingsChanged());
  EXPECT_EQ(Radeda::MemorySetting(), 700);
  EXPECT_TRUE(Radeda::ApplySettingsEntry({700, 2, true}));
  EXPECT_TRUE(Exists(file.PathString()));
}

TEST_F(FrontEndAppTest, InProcessMemoryIsCappedAt2000MB) {
  // The renderer process has no cap; there is none beside this program, so
  // that route ends with the link's error.
  struct Case {
    std::int32_t architecture;
    std::int64_t bytes;
    Radeda::RenderOutcome outcome;
    const char* error;
  };
  for (const Case& c : {Case{32, 2000ll << 20, Radeda::RenderOutcome::kDone, ""},
                        Case{64, 3000ll << 20, Radeda::RenderOutcome::kFailed, "Radeda Error: Cannot run Rezaro_64"}}) {
    WriteJob("message");
    Radeda::InitHostRecord(Radeda::RendererProgramPath(), "");
    Radeda::SetMemorySetting(3000);
    Radeda::SetArchitectureSetting(c.architecture);
    std::string error;
    EXPECT_EQ(Radeda::RunRender(Atlas::FS_Locator(ControlFile().c_str()), &block_, error), c.outcome) << error;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Radeda::RecordGet64(kHRMemoryLimit), c.bytes);
    EXPECT_EQ(Exists(ControlFile()), c.outcome != Radeda::RenderOutcome::kDone);
  }
}

// On a display the message box names the program, as its main window does;
// the user ends it with Return.
TEST_F(FrontEndAppTest, TheMessageBoxCarriesTheProgramsTitle) {
  new Radeda::Cam_App;
  Radeda::SetHeadless(false);
  struct User : FWIdleTimer {
    FWHeadlessWindowSystem* ws = nullptr;
    std::string title, text;
    void Fire() override {
      if (auto* box = dynamic_cast<FWUserMsg*>(FWGetFrontWindow())) {
        title = ws->GetTitle(box->GetNativeWindow());
        text = box->GetText();
      }
      ws->SetFocus(0);
      ws->InjectKeyDown(FWKey::kReturn);
      ws->InjectKeyUp(FWKey::kReturn);
    }
  } user;
  user.ws = ws;
  FWIdleTimer::StartOnce(&user, 10);
  Radeda::ShowMessage("Radeda Error: Cannot run Rezaro_64");
  EXPECT_EQ(user.text, "Radeda Error: Cannot run Rezaro_64");
  EXPECT_EQ(user.title, "Orvane Radeda");
}

// The settings file, byte by byte.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/settings-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(::getpid());
    std::filesystem::remove(path_);
    Radeda::ReadRendererSettingsFrom(File());  // defaults
  }
  void TearDown() override { std::filesystem::remove(path_); }
  Atlas::FS_Locator File() const { return Atlas::FS_Locator(path_.c_str()); }
  void WriteBytes(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string Bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  static std::string BE(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  }
  std::string path_;
};

TEST_F(SettingsFileTest, AConfirmedEntryIsCheckedAndWritten) {
  Radeda::SettingsEntry entry{3000, 0, false};
  EXPECT_TRUE(Radeda::CheckSettingsEntry(entry, 4096, 8, [](int) { return true; }));
  EXPECT_EQ(entry.memory, 2000);
  EXPECT_EQ(entry.threads, 1);
  Radeda::SetMemorySetting(entry.memory);
  Radeda::SetThreadSetting(entry.threads);
  Radeda::SetArchitectureSetting(entry.is64 ? 64 : 32);
  ASSERT_TRUE(Radeda::WriteRendererSettingsTo(File()));
  EXPECT_EQ(Bytes(), BE(0x43505246) + BE(2) + BE(0x7D0) + BE(0x20) + BE(1));
  EXPECT_FALSE(Radeda::SettingsChanged());
  // The same values again write nothing.
  std::filesystem::remove(path_);
  Radeda::SetMemorySetting(2000);
  Radeda::SetThreadSetting(1);
  Radeda::SetArchitectureSetting(32);
  EXPECT_TRUE(Radeda::WriteRendererSettingsTo(File()));
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SettingsFileTest, QuestionsHoldTheDialogOpenUnlessTheValueIsKept) {
  Radeda::SettingsEntry entry{5000, 16, true};
  std::vector<int> asked;
  EXPECT_FALSE(Radeda::CheckSettingsEntry(entry, 4096, 8, [&](int q) {
    asked.push_back(q);
    return false;
  }));
  EXPECT_EQ(asked, std::vector<int>{2});
  asked.clear();
  EXPECT_TRUE(Radeda::CheckSettingsEntry(entry, 4096, 8, [&](int q) {
    asked.push_back(q);
    return true;
  }));
  EXPECT_EQ(asked, (std::vector<int>{2, 3}));
  EXPECT_EQ(entry.memory, 5000);
  Radeda::SettingsEntry many{100, 500, true};
  EXPECT_TRUE(Radeda::CheckSettingsEntry(many, 4096, 1000, [](int) { return true; }));
  EXPECT_EQ(many.threads, 128);
}

TEST_F(SettingsFileTest, ForeignAndOlderFiles) {
  struct Case {
    std::string bytes;
    std::int32_t memory, architecture, threads;
  };
  const Case cases[] = {
      {BE(0x43505247) + BE(2) + BE(100) + BE(64) + BE(4), 0, 32, 0},
      {BE(0x43505246) + BE(3) + BE(100) + BE(64) + BE(4), 0, 32, 0},
      {BE(0x43505246) + BE(2) + BE(100) + BE(64), 0, 32, 0},
      {BE(0x43505246) + BE(1) + BE(512), 512, 32, 0},
      {BE(0x43505246) + BE(2) + BE(100) + BE(64) + BE(4), 100, 64, 4},
      // Values the dialog cannot store: the file is foreign.
      {BE(0x43505246) + BE(1) + BE(0xFFFFFFFF), 0, 32, 0},
      {BE(0x43505246) + BE(2) + BE(0x80000000) + BE(64) + BE(4), 0, 32, 0},
      {BE(0x43505246) + BE(2) + BE(100) + BE(48) + BE(4), 0, 32, 0},
      {BE(0x43505246) + BE(2) + BE(100) + BE(64) + BE(0x7FFFFFFF), 0, 32, 0},
      {BE(0x43505246) + BE(2) + BE(100) + BE(64) + BE(0xFFFFFFFF), 0, 32, 0},
      {BE(0x43505246) + BE(2) + BE(100) + BE(64) + BE(128), 100, 64, 128},
  };
  for (const Case& c : cases) {
    Radeda::ReadRendererSettingsFrom(Atlas::FS_Locator("/nonexistent/settings"));
    WriteBytes(c.bytes);
    Radeda::ReadRendererSettingsFrom(File());
    EXPECT_EQ(Radeda::MemorySetting(), c.memory);
    EXPECT_EQ(Radeda::ArchitectureSetting(), c.architecture);
    EXPECT_EQ(Radeda::ThreadSetting(), c.threads);
    EXPECT_GT(Radeda::RendererMemoryLimit(), 0);
  }
}

TEST_F(SettingsFileTest, AFifoInPlaceOfTheFileGivesTheDefaultsAtOnce) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  // In a child: a read that waits for a writer would never come back.
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(5);
    Radeda::SetMemorySetting(700);
    Radeda::ReadRendererSettingsFrom(File());
    ::_exit(Radeda::MemorySetting() == 0 ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(SettingsFileTest, AutomaticMemory) {
  EXPECT_EQ(Radeda::AutomaticMemoryLimit(1000, false), 900);
  EXPECT_EQ(Radeda::AutomaticMemoryLimit(8192, true), 7992);
  EXPECT_EQ(Radeda::AutomaticMemoryLimit(8192, false), 1950);
  EXPECT_EQ(Radeda::AutomaticMemoryLimit(4096, true), 3896);
}

TEST_F(SettingsFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const std::string old = BE(0x43505246) + BE(2) + BE(100) + BE(64) + BE(4);
  WriteBytes(old);
  Radeda::SetMemorySetting(700);
  // Files may not grow beyond 8 bytes while the new one is written.
  rlimit previous{};
  ::getrlimit(RLIMIT_FSIZE, &previous);
  auto* handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 8;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const bool written = Radeda::WriteRendererSettingsTo(File());
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, handler);
  EXPECT_FALSE(written);
  EXPECT_TRUE(Radeda::SettingsChanged());
  EXPECT_EQ(Bytes(), old);
  // A later try writes it.
  EXPECT_TRUE(Radeda::WriteRendererSettingsTo(File()));
  EXPECT_EQ(Bytes().substr(8, 4), BE(700));
}

}  // namespace
