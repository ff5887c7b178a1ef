#include "farm/manager/control/tests/control_test_support.h"
#include "farm/manager/control/tests/support/job_publisher.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "animator/handoff/farm_job_files.h"
#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "farm/manager/control/kestrova_module.h"
#include "farm/manager/control_file_table.h"
#include "farm/manager/job_folders.h"

namespace control_test {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The controller's side of a fake driver: its queue and thread.
class FakeDriver::Thread : public Comm_QueueThread, public Rm_RenderEventHandler {
 public:
  explicit Thread(FakeDriver& record) : record_(record) {}
  // A thread held in Take can't see the stop request, so Let has to come before Join or the join
  // would never return. Clearing thread_ last makes later calls on the record leave the thread
  // alone.
  ~Thread() override {
    RequestStop();
    record_.Let();
    Join();
    record_.thread_ = nullptr;
  }
  // Like a real driver, a held render goes on after a stop request until it ends.
  void RequestStop() override {
    Comm_QueueThread::RequestStop();
    PostEvent(std::make_unique<Rm_RenderEventAbort>());
  }
  // The qualified call goes past the override above, which would post another abort for each one
  // served.
  void HandleAbort(Rm_RenderEventAbort&) override { Comm_QueueThread::RequestStop(); }
  void HandleRender(Rm_RenderEventRender& event) override { record_.Take(event); }

 protected:
  int Run() override {
    ServeEvents();
    // Wakes a Renders call whose marker will no longer be served.
    record_.Ended();
    return 0;
  }

 private:
  FakeDriver& record_;
};

// Served after every event posted to the driver before it.
class FakeDriver::Marker : public Comm_Event {
 public:
  Marker(FakeDriver& record, std::uint64_t ticket) : record_(record), ticket_(ticket) {}
  void Dispatch(Comm_EventHandler&) override { record_.Served(ticket_); }

 private:
  FakeDriver& record_;
  std::uint64_t ticket_;
};

FakeDriver::FakeDriver() = default;

// The fixture destroys the controller, and so every thread, first.
FakeDriver::~FakeDriver() = default;

std::unique_ptr<Comm_QueueThread> FakeDriver::MakeThread() {
  auto thread = std::make_unique<Thread>(*this);
  thread_ = thread.get();
  // Thread has two bases; the cast takes the address of its Comm_QueueThread part, the same
  // pointer the controller receives as owner.
  source_ = static_cast<Comm_QueueThread*>(thread.get());
  return thread;
}

// Runs on the driver's thread. While the driver is held it stays in here, so the events behind
// this one, markers included, aren't served.
void FakeDriver::Take(const Rm_RenderEventRender& event) {
  std::unique_lock<std::mutex> guard(lock_);
  RenderOrder order;
  order.job = event.jobFolder;
  const std::string leaf(event.controlFile.Leaf().Data(), event.controlFile.Leaf().Length());
  // The frame number is read back from the control file's name without its extension: CameraTemp
  // followed by a 3 gives frame 3.
  Jf_NumberedName(leaf.substr(0, leaf.rfind('.')), "CameraTemp", order.frame);
  order.delayMs = event.delayMs;
  renders_.push_back(order);
  blocked_ = hold_;
  changed_.notify_all();
  // Waiting gives up the lock, so the test can read the orders or call Let in the meantime.
  changed_.wait(guard, [&] { return !hold_; });
  blocked_ = false;
}

void FakeDriver::Served(std::uint64_t ticket) {
  std::lock_guard<std::mutex> guard(lock_);
  served_ = std::max(served_, ticket);
  changed_.notify_all();
}

void FakeDriver::Ended() {
  std::lock_guard<std::mutex> guard(lock_);
  ended_ = true;
  changed_.notify_all();
}

std::vector<RenderOrder> FakeDriver::WaitRenders(std::size_t n) {
  std::unique_lock<std::mutex> guard(lock_);
  // After 20 seconds without enough orders the wait ends. The missing ones are filled in with
  // default orders, so an index up to n - 1 stays valid and the test fails on its values.
  changed_.wait_for(guard, std::chrono::seconds(20), [&] { return renders_.size() >= n; });
  // Callers index the orders they waited for.
  std::vector<RenderOrder> orders = renders_;
  orders.resize(std::max(orders.size(), n));
  return orders;
}

std::vector<RenderOrder> FakeDriver::Renders() {
  std::unique_lock<std::mutex> guard(lock_);
  // A render posted a moment ago may not have reached the driver's thread:
  // the answer waits for a marker posted behind it, unless the thread stops
  // short of it (held, or ended).
  if (thread_ && !ended_ && !blocked_) {
    const std::uint64_t ticket = ++posted_;
    thread_->PostEvent(std::make_unique<Marker>(*this, ticket));
    // The marker needs the lock to be served, and this wait releases it. With posted_ at 4 the
    // ticket is 5, and the wait ends when served_ reaches 5.
    changed_.wait(guard, [&] { return served_ >= ticket || blocked_ || ended_; });
  }
  return renders_;
}

// Takes effect at the next Take, so a test calls it before the frame is sent.
void FakeDriver::Hold() {
  std::lock_guard<std::mutex> guard(lock_);
  hold_ = true;
}

void FakeDriver::Let() {
  std::lock_guard<std::mutex> guard(lock_);
  hold_ = false;
  changed_.notify_all();
}

void FakeDriver::Join() {
  if (thread_) thread_->Join();
}

void RecordingDisplay::Update(Fwg_DisplayState& state) {
  // Copied before the changes are cleared, so the log keeps its lines across updates.
  log.insert(log.end(), state.PendingLog().begin(), state.PendingLog().end());
  state.ClearChanges();
}

bool RecordingDisplay::Logged(const std::string& line) const {
  return std::find(log.begin(), log.end(), line) != log.end();
}

namespace {

// The jobs the controller tests stitch are copied file by file and need no media; one that did
// would end in an error.
class NoStitchMedia : public Rm_StitchMedia {
 public:
  std::unique_ptr<Rm_StitchInput> OpenInput(const Atlas::FS_Locator&) override { throw std::runtime_error("no input"); }
  std::unique_ptr<Rm_StitchOutput> CreateOutput(const Atlas::FS_Locator&) override {
    throw std::runtime_error("no output");
  }
  void SetMovieSettings(const std::array<std::uint32_t, 10>&) override {}
};

}  // namespace

std::unique_ptr<Rm_StitchMedia> NoMedia() { return std::make_unique<NoStitchMedia>(); }

void ControlTest::SetUp() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestXXXXXX";
  fs::create_directories(fs::path(pattern).parent_path());
  // mkdtemp writes the final name over the X's, so the string has to be writable and holds the
  // real path afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  scratch = pattern + "/";
  const char* data = std::getenv("XDG_DATA_HOME");
  oldData = data ? data : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  oldConfig = config ? config : "";
  ::setenv("XDG_DATA_HOME", (scratch + "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (scratch + "config").c_str(), 1);
  Kestrova_Startup();
  // Each reading is a second later than the last, so jobs published one after the other get
  // different times.
  Jf_SetClock([this] { return std::time_t(clock++); });
}

void ControlTest::TearDown() {
  // A test that failed while a driver was held must not hang its controller's end.
  for (const std::unique_ptr<FakeDriver>& d : madeDrivers) d->Let();
  // Ends the driver threads while their records still exist, and before the module is shut down.
  control.reset();
  // The clock set in SetUp refers to this fixture and mustn't stay installed after it.
  Jf_SetClock(nullptr);
  Kestrova_Shutdown();
  ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  std::error_code ignored;
  // The error_code form doesn't throw if something can't be removed.
  fs::remove_all(scratch, ignored);
}

std::string ControlTest::Publish(const std::string& name, std::int32_t count, std::uint32_t outputType,
                                 const std::string& outputLeaf, bool movie, bool strips,
                                 std::int32_t missingInputFrame) {
  return PublishTestJob(scratch, name, count, outputType, outputLeaf, movie, strips, missingInputFrame);
}

std::string ControlTest::WriteFrame(const std::string& job, std::uint32_t n, std::uint32_t outputType,
                                    const std::string& text) {
  Atlas::FS_Locator file;
  OutputFileOf(job, n, outputType, file);
  std::ofstream(file.PathString(), std::ios::binary) << text;
  return file.PathString();
}

// Slave 0 is the local one and the remotes follow from 1 in the order given. The drivers list has
// the same order as long as a local driver is made.
void ControlTest::Start(const std::vector<std::string>& remotes, const std::string& localFailure) {
  Rm_ControlSetup setup;
  setup.display = &display;
  setup.target = &target;
  setup.localFailure = localFailure;
  setup.makeLocal = [this](Comm_EventQueue&) { return NewDriver(); };
  setup.makeRemote = [this](Comm_EventQueue&, const std::string&, std::uint16_t) { return NewDriver(); };
  setup.media = NoMedia();
  control = std::make_unique<Rm_KestrovaControl>(std::move(setup));
  for (const std::string& r : remotes) ASSERT_TRUE(control->AddSlave(r));
}

std::unique_ptr<Comm_QueueThread> ControlTest::NewDriver() {
  // This list owns the records until the fixture ends; drivers only points to them and may be
  // cleared by a test.
  madeDrivers.push_back(std::make_unique<FakeDriver>());
  drivers.push_back(madeDrivers.back().get());
  return madeDrivers.back()->MakeThread();
}

void ControlTest::Idle(FakeDriver* driver) {
  Post(std::make_unique<Rm_MainEventIdle>(driver->Source()));
  Drain();
}

// Progress 1000 is the report of a finished frame. It is drained here, so the controller has
// already reacted when the call returns.
void ControlTest::Finish(FakeDriver* driver) {
  Post(std::make_unique<Rm_MainEventRendering>(driver->Source(), 1000));
  Drain();
}

}  // namespace control_test
