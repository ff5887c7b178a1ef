// The manager's application on the headless window system, its controller
// on idle driver doubles and its dialogs answered by the test: adding and
// removing slaves with the preferences, Save Log and the folder stitch.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/files/fs_folders.h"
#include "base/fourcc.h"
#include "farm/manager/control/fwg_prefs.h"
#include "farm/manager/control/kestrova_module.h"
#include "farm/manager/rm_main_events.h"
#include "farm/manager/rm_render_master.h"
#include "farm/manager/window/fwg_list_box.h"
#include "farm/manager/window/fwg_app.h"
#include "farm/manager/window/tests/window_test_support.h"
#include "framework/event.h"
#include "framework/event_manager.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"

namespace {

using namespace window_test;
namespace fs = std::filesystem;

// A render driver that takes events and does nothing with them.
class IdleDriver : public Comm_QueueThread, public Rm_RenderEventHandler {
 public:
  // The thread runs this class's Run and handlers, so it has to be joined here, before the derived
  // part of the object is gone.
  ~IdleDriver() override {
    RequestStop();
    Join();
  }
  void RequestStop() override {
    Comm_QueueThread::RequestStop();
    // The stop request alone is no event; the abort gives the loop in Run something to take from
    // its queue.
    PostEvent(std::make_unique<Rm_RenderEventAbort>());
  }
  // Calls the base version by name, as this class's own RequestStop would post another abort.
  void HandleAbort(Rm_RenderEventAbort&) override { Comm_QueueThread::RequestStop(); }
  void HandleRender(Rm_RenderEventRender&) override {}

 protected:
  int Run() override {
    ServeEvents();
    return 0;
  }
};

// One frame of one pixel for every file; the outputs record their frame times.
struct MediaLog {
  // Guards both vectors, which the media objects fill while a stitch runs and the test reads
  // afterwards.
  std::mutex lock;
  std::vector<std::string> outputs;
  std::vector<float> frameTimes;
};

class PixelInput : public Rm_StitchInput {
 public:
  std::int32_t FrameCount() override { return 1; }
  std::int32_t Width() override { return 1; }
  std::int32_t Height() override { return 1; }
  bool IsDynamic() override { return false; }
  void SetOption(bool) override {}
  void Background(std::uint8_t rgb[3]) override { rgb[0] = rgb[1] = rgb[2] = 0; }
  void BeginRead(std::int32_t, std::int32_t) override {}
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t) override {
    // With a width of one pixel each row is a single value, so the index counts rows and the
    // stride can be ignored.
    for (std::int32_t i = 0; i < count; ++i) rows[i] = 0xFF00FF00;
  }
  void EndRead() override {}
};

class RecordingOutput : public Rm_StitchOutput {
 public:
  RecordingOutput(MediaLog& log, const Atlas::FS_Locator& file) : log_(log), file_(file) {
    // Leaves a real file behind, so that a test can check that the movie exists.
    std::ofstream(file.PathString()) << "movie";
  }
  void SetBackground(const std::uint8_t[3]) override {}
  void BeginWrite(std::int32_t, std::int32_t, std::int32_t, float frameTime) override {
    std::lock_guard<std::mutex> guard(log_.lock);
    log_.frameTimes.push_back(frameTime);
  }
  void WriteRows(const std::uint32_t*, std::int32_t, std::ptrdiff_t) override {}
  void EndWrite() override {}

 private:
  MediaLog& log_;
  Atlas::FS_Locator file_;
};

class PixelMedia : public Rm_StitchMedia {
 public:
  explicit PixelMedia(MediaLog& log) : log_(log) {}
  std::unique_ptr<Rm_StitchInput> OpenInput(const Atlas::FS_Locator&) override {
    return std::make_unique<PixelInput>();
  }
  std::unique_ptr<Rm_StitchOutput> CreateOutput(const Atlas::FS_Locator& file) override {
    {
      // The inner block releases the lock before the output is constructed and its file written.
      std::lock_guard<std::mutex> guard(log_.lock);
      log_.outputs.push_back(file.PathString());
    }
    return std::make_unique<RecordingOutput>(log_, file);
  }
  void SetMovieSettings(const std::array<std::uint32_t, 10>&) override {}

 private:
  MediaLog& log_;
};

// The user: each question takes the next answer; a missing answer cancels.
class ScriptedDialogs : public Fwg_Dialogs {
 public:
  // For a save question, initial holds the folder and the proposed name joined by "|", and kind is
  // set; the other questions leave kind at 0.
  struct Asked {
    std::string what, prompt, initial;
    std::uint32_t kind = 0;
  };
  // The three containers belong to the fixture, so a test can add answers and read the questions
  // while the application owns this object.
  ScriptedDialogs(std::vector<std::string>& messages, std::vector<Asked>& asked, std::deque<std::string>& answers)
      : messages_(messages), asked_(asked), answers_(answers) {}
  void ShowMessage(const std::string& text) override { messages_.push_back(text); }
  bool AskText(const char* prompt, std::string& text) override {
    // Recorded before Answer overwrites text, so the initial value is kept.
    asked_.push_back({"text", prompt, text});
    return Answer(text);
  }
  bool ChooseFolder(const Atlas::FS_Locator& initial, const char* prompt, Atlas::FS_Locator& folder) override {
    asked_.push_back({"folder", prompt, initial.PathString()});
    std::string path;
    // As with a real Cancel, the caller's folder is left untouched.
    if (!Answer(path)) return false;
    folder.SetFromPath(path.c_str());
    return true;
  }
  bool SaveFile(const Atlas::FS_Locator& folder, const char* name, const char* title, std::uint32_t kind,
                Atlas::FS_Locator& file) override {
    asked_.push_back({"save", title, folder.PathString() + "|" + name, kind});
    std::string path;
    if (!Answer(path)) return false;
    file.SetFromPath(path.c_str());
    return true;
  }

 private:
  // Takes answers strictly in order. When the queue is empty it returns false without changing
  // out, which the callers report as Cancel.
  bool Answer(std::string& out) {
    if (answers_.empty()) return false;
    out = answers_.front();
    answers_.pop_front();
    return true;
  }
  std::vector<std::string>& messages_;
  std::vector<Asked>& asked_;
  std::deque<std::string>& answers_;
};

class AppTest : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    Kestrova_Startup();
    // Cases run in one process share the preferences folder: each starts
    // without the file, as a fresh home has none.
    fs::remove_all(Fwg_PrefsFile().PathString());
    // HOME must be set, since the result of getenv goes straight into a string.
    scratch = std::string(std::getenv("HOME")) + "/app/";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
  }
  void TearDown() override {
    HeadlessWindowTest::TearDown();  // the application ends: preferences saved, threads joined
    // Undoes Kestrova_Startup last, when the application that relied on it has ended.
    Kestrova_Shutdown();
  }
  void Start() {
    // Not deleted by the fixture: the application ends in the base class's TearDown.
    app = new Fwg_App(
        [this](Fwg_DisplayState& display, Fwg_DisplayTarget& target) {
          Rm_ControlSetup setup;
          setup.display = &display;
          setup.target = &target;
          // Local and remote slaves both get an idle driver and the address is ignored, so
          // "server" need not exist and nothing is rendered.
          setup.makeLocal = [](Comm_EventQueue&) { return std::make_unique<IdleDriver>(); };
          setup.makeRemote = [](Comm_EventQueue&, const std::string&, std::uint16_t) {
            return std::make_unique<IdleDriver>();
          };
          // The media object keeps a reference to the fixture's log, which therefore has to
          // outlive the application.
          setup.media = std::make_unique<PixelMedia>(media);
          return std::make_unique<Kestrova_Session>(std::move(setup));
        },
        std::make_unique<ScriptedDialogs>(messages, asked, answers));
  }
  std::string Prefs() {
    // A missing file reads as an empty string, so a search for an address in it finds nothing.
    std::ifstream in(Fwg_PrefsFile().PathString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Drains the controller's queue until the log has the line (bounded).
  bool WaitForLog(const std::string& line) {
    // 2000 turns with a pause of 5 ms allow at least ten seconds before the wait gives up. The
    // queue has to be drained in each turn, or no new line would reach the window.
    for (int i = 0; i < 2000; ++i) {
      app->Control().DrainMainQueue();
      for (const std::string& l : app->Window()->LogLines())
        if (l == line) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  std::string scratch;
  MediaLog media;
  std::vector<std::string> messages;
  std::vector<ScriptedDialogs::Asked> asked;
  std::deque<std::string> answers;
  Fwg_App* app = nullptr;
};

TEST_F(AppTest, AddedAndRemovedSlavesReachThePreferences) {
  Start();
  ASSERT_NE(app->Window(), nullptr);
  answers = {"server"};
  app->AddSlave();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].prompt, "Enter the IP address of the slave machine");
  EXPECT_EQ(asked[0].initial, "");
  // One slave is there from the start, so the added one has index 1. An address entered without a
  // port gets 1616.
  ASSERT_EQ(app->Control().SlaveCount(), 2);
  EXPECT_EQ(app->Control().Slave(1).Address(), "server:1616");
  EXPECT_NE(Prefs().find("server:1616"), std::string::npos);
  // The window shows the new row.
  EXPECT_EQ(app->Window()->SlaveList()->Count(), 2);

  // In turn: port 0, a port above 65535, an empty host and a port that is not a number.
  for (const char* bad : {"server:0", "server:70000", ":1616", "server:x"}) {
    answers = {bad};
    app->AddSlave();
    EXPECT_EQ(messages.back(), "Couldn't use that slave machine\n") << bad;
  }
  EXPECT_EQ(app->Control().SlaveCount(), 2);
  // Cancel asks nothing more.
  messages.clear();
  // Each call above used up its single answer, so the queue is empty and this question is
  // cancelled.
  app->AddSlave();
  EXPECT_TRUE(messages.empty());

  app->RemoveSlave(1);
  EXPECT_EQ(Prefs().find("server:1616"), std::string::npos);
}

TEST_F(AppTest, AnAddedSlaveWhosePreferencesCannotBeWrittenIsReported) {
  Start();
  // A folder where the preferences file should be: the write fails.
  fs::create_directories(Fwg_PrefsFile().PathString() + "/blocked");
  answers = {"server:2000"};
  app->AddSlave();
  ASSERT_FALSE(messages.empty());
  // The user sees the same message as for an unusable address.
  EXPECT_EQ(messages.back(), "Couldn't use that slave machine\n");
  // The folder has to go before TearDown, because the application saves its preferences again when
  // it ends.
  fs::remove_all(Fwg_PrefsFile().PathString());
}

TEST_F(AppTest, SaveLogWritesTheLinesOrSaysThereAreNone) {
  Start();
  app->SaveLog();
  // An empty log is reported before any file is asked for, hence no recorded question.
  EXPECT_EQ(messages, (std::vector<std::string>{"No text available"}));
  EXPECT_TRUE(asked.empty());

  // A state of the test's own, handed straight to Update, puts lines into the window's log without
  // running a job.
  Fwg_DisplayState state;
  state.AppendLog("Slave local finished rendering frame 1 of job Shot");
  state.AppendLog("Started stitching job Shot");
  app->Update(state);
  const std::string file = scratch + "KestLog.txt";
  std::ofstream(file) << "an older and longer log that must go entirely";
  answers = {file};
  app->SaveLog();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].what, "save");
  EXPECT_EQ(asked[0].prompt, "Create log fie");
  Atlas::FS_Locator program;
  Atlas::FS_ResolveFolder(Atlas::kFolderProgram, program);
  EXPECT_EQ(asked[0].initial, program.PathString() + "|KestLog");
  EXPECT_EQ(asked[0].kind, Atlas::MakeFourCC("TEXT"));
  // Compares the whole file, so any remainder of the older text would fail here.
  EXPECT_EQ(Read(file), "Slave local finished rendering frame 1 of job Shot\nStarted stitching job Shot\n");
  // Still the one message from the empty log: a successful save says nothing.
  EXPECT_EQ(messages.size(), 1u);

  // A log that cannot be written says so.
  answers = {scratch + "no such folder/KestLog.txt"};
  app->SaveLog();
  ASSERT_EQ(messages.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the reason open.
  EXPECT_EQ(messages.back().rfind("Could not save the log because ", 0), 0u) << messages.back();
}

TEST(SaveLogFile, AFullDiskLeavesTheOldLogWhole) {
  const std::string file = std::string(std::getenv("HOME")) + "/full/KestLog.txt";
  fs::create_directories(fs::path(file).parent_path());
  const std::string old(4000, 'o');
  std::ofstream(file) << old;
  // The size limit applies to a whole process and a lowered hard limit cannot normally be raised
  // again, so the write happens in a child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the child.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      // 100 lines of 100 characters and a line end come to 10,100 bytes, well past the limit of
      // 1000.
      Fwg_WriteLog(Atlas::FS_Locator(file.c_str()), std::vector<std::string>(100, std::string(100, 'n')));
    } catch (...) {
      ::_exit(7);  // the failure was raised
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // False if a signal ended the child, in which case there is no exit code to compare.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  std::ifstream in(file);
  // The old log's 4000 bytes also exceed the limit, but that restricts writing and not a file
  // already there.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
  std::size_t files = 0;
  // Each regular file adds one, so a temporary file left beside the log would make the count 2.
  for (const auto& e : fs::directory_iterator(fs::path(file).parent_path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "a partial file was left";
}

TEST_F(AppTest, TheFolderStitchAsksThreeQuestionsAndStitchesAtTheRate) {
  Start();
  const std::string frames = scratch + "frames/";
  fs::create_directories(frames);
  for (const char* f : {"a.img", "b.img"}) std::ofstream(frames + f) << "frame";
  const std::string movie = scratch + "Movie.img";
  // Cancelled at the rate: nothing is stitched.
  answers = {frames, movie};
  app->StitchFolder();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].prompt, "Select the folder with the frames to be stitched");
  EXPECT_EQ(asked[1].prompt, "Save movie as");
  EXPECT_EQ(asked[1].kind, Atlas::MakeFourCC("TWDI"));
  EXPECT_NE(asked[1].initial.find("|Movie"), std::string::npos);
  EXPECT_EQ(asked[2].prompt, "Enter the frame rate for the movie");
  EXPECT_EQ(asked[2].initial, "30");

  // The rate is taken from the leading number, so the text after 25 does no harm.
  answers = {frames, movie, "25 fps"};
  app->StitchFolder();
  ASSERT_TRUE(WaitForLog("Finished stitching"));
  // The outputs write these times under the same lock.
  std::lock_guard<std::mutex> guard(media.lock);
  // Two files of one frame each give two times: 0 for the first and 1/25, or 0.04, for the second.
  ASSERT_EQ(media.frameTimes.size(), 2u);
  EXPECT_EQ(media.frameTimes[0], 0.0f);
  EXPECT_NEAR(media.frameTimes[1], 1.0 / 25, 1e-6);
  EXPECT_TRUE(fs::exists(movie));
}

TEST_F(AppTest, TheFileMenuCarriesItsKeysToTheCommands) {
  Start();
  FWOpMenu* root = FWGetMenuMgr()->GetRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->CountItems(), 1);
  FWUserOp* file = root->GetItem(0);
  EXPECT_STREQ(file->Text().CString(), "File");
  std::vector<std::string> items;
  // The separator is an item of its own in the linked list, so it appears among the texts.
  for (FWUserOp* item = file->FirstItem(); item; item = item->next) items.push_back(item->Text().CString());
  EXPECT_EQ(items, (std::vector<std::string>{"Stitch...", "Save Log...", "-----------", "Quit"}));
  std::int32_t menu = 0;
  FWUserOp* saveLog = root->FindByKey('L', kControlModifier, &menu);
  ASSERT_NE(saveLog, nullptr);
  saveLog->Execute();
  // The message for an empty log shows that the key's item reached SaveLog.
  EXPECT_EQ(messages, (std::vector<std::string>{"No text available"}));
  FWUserOp* stitch = root->FindByKey('S', kControlModifier, &menu);
  ASSERT_NE(stitch, nullptr);
  // No answers are queued, so the stitch is cancelled at its first question and nothing is
  // started.
  stitch->Execute();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].what, "folder");
  // Checked before the last key, so that the quit seen afterwards can come only from the Quit
  // item.
  EXPECT_FALSE(FWGetEventManager()->IsQuit());
  root->FindByKey('Q', kControlModifier, &menu)->Execute();
  EXPECT_TRUE(FWGetEventManager()->IsQuit());
}

TEST(FwgLeadingNumber, TheLeadingDecimalNumber) {
  // A text that does not start with a digit gives 0, the minus sign included, and a number too
  // large for 32 bits stops at 2147483647.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"30", 30}, {"25 fps", 25}, {"", 0}, {"fps", 0}, {"-5", 0}, {"99999999999", 2147483647}};
  for (const auto& [text, n] : cases) EXPECT_EQ(Fwg_LeadingNumber(text), n) << text;
}

}  // namespace
