// The slave's Render and Status over loopback, with the stand-in front end
// started from the slave's own program folder and rendering through the
// real block.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <thread>

#include "base/byte_order.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_folders.h"
#include "base/files/process_info.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "farm/manager/net_exceptions.h"
#include "farm/manager/rcp_render_control.h"
#include "farm/manager/rm_render_local.h"
#include "farm/manager/rm_render_master.h"
#include "farm/slave/rs_slave_render.h"
#include "farm/slave_block/camera_block.h"
#include "farm/slave_block/tests/camera_block_test_ports.h"
#include "slave_test_jobs.h"

namespace {

using namespace slave_test_jobs;
namespace fs = std::filesystem;
constexpr std::uint32_t kMasterId = 0xC0A80114;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The serving side on 127.0.0.1, one thread per connection.
class ServingSlave {
 public:
  // Port 0 lets the system choose a free port, which Address() reads back. The accepting thread
  // ends when Accept answers null, which the Abort in the destructor brings about.
  ServingSlave() {
    listener_.Listen(Net_Address(kNetLoopback, 0));
    accepter_ = std::thread([this] {
      for (;;) {
        Net_Address from;
        std::unique_ptr<Net_Socket> c = listener_.Accept(from);
        if (!c) return;
        std::lock_guard<std::mutex> lock(mutex_);
        // The serving thread gets a plain pointer: the list owns the socket through a unique_ptr,
        // so its address holds while more connections are added, and it lives until the destructor
        // has joined the thread.
        Net_Socket* socket = c.get();
        connections_.push_back(std::move(c));
        threads_.emplace_back([socket, from] { RCP_ServeConnection(*socket, from.address); });
      }
    });
  }
  // The order matters: with the accepting thread joined first, no connection can be added behind
  // the loops. Aborting the sockets then wakes threads that wait on a silent master, which would
  // otherwise keep join from returning.
  ~ServingSlave() {
    listener_.Abort();
    accepter_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& c : connections_) c->Abort();
    for (auto& t : threads_) t.join();
  }
  Net_Address Address() const { return Net_Address(kNetLoopback, listener_.LocalAddress().port); }

 private:
  Net_Socket listener_;
  std::thread accepter_;
  std::mutex mutex_;
  std::list<std::unique_ptr<Net_Socket>> connections_;
  std::list<std::thread> threads_;
};

class Control : public RCP_RenderControl {
 public:
  explicit Control(const Net_Address& a, std::uint32_t id = kMasterId) : RCP_RenderControl(a) {
    SetMasterId(id);
    Framing().SetResponseWait(5000);
  }
  void TransferProgress(const std::string&, bool, std::uint32_t, std::uint32_t) override {}
  bool JobRendersSubFrames() override { return false; }
};

std::vector<ControlFileEntry> ReadControl(const std::string& path) {
  Atlas::Strm_FileStream in(Loc(path), Atlas::kStrmRead);
  std::vector<ControlFileEntry> entries;
  ReadControlFileTable(in, entries);
  return entries;
}

class SlaveRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Folders of this test's own: the port file, the block and "Radeda.ccn"
    // are not shared with tests running beside it.
    scratch_ = MakeScratchHome("slave");
    ASSERT_FALSE(scratch_.empty());
    // A port (and so a block) of this test's own.
    WriteSlavePort(slave_test::ReservedPort());
    Rs_CameraBlock_Open(block_);
    Rs_CameraBlock_AttachSlave(block_);
    RCP_ResetServingState();
    RCP_SetWorkRoot(Loc(scratch_ + "work"));
    setup_.block = &block_;
    setup_.programFolder = Loc(scratch_ + "programs");
    Atlas::FS_RendererFolder(setup_.rendererFolder);
    fs::create_directories(scratch_ + "programs");
    // A table left from an earlier run would make the checks that no Radeda.ccn was written fail,
    // or hide that none was written.
    fs::remove(setup_.rendererFolder.PathString() + "/Radeda.ccn");
    setup_.status = [this](const std::string& text) {
      // The serving threads call this while the test thread looks through the list in SawStatus,
      // hence the lock on both sides.
      std::lock_guard<std::mutex> lock(statusLock_);
      statuses_.push_back(text);
    };
    Rs_InstallRenderHandlers(setup_);
  }
  void TearDown() override {
    const std::int32_t stub = FindRunningAppByName((scratch_ + "programs/Radeda").c_str());
    if (stub) TerminateProcess(stub);
    RCP_ResetServingState();
    Rs_CameraBlock_SetSlaveAttached(block_, false);
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
  void InstallStub(const std::string& mode = "") {
    fs::copy_file(STUB_RADEDA_PATH, scratch_ + "programs/Radeda");
    ::setenv("STUB_RADEDA_MODE", mode.c_str(), 1);
  }
  // The first folder is named after the master's id, 0xC0A80114: C0, A8, 01 and 14 are 192, 168, 1
  // and 20. The job's name follows.
  std::string Work() const { return scratch_ + "work/192_168_1_20/JobA/"; }
  std::string Ccn() const { return setup_.rendererFolder.PathString() + "/Radeda.ccn"; }
  std::string FrameControl(int frame, const std::string& main = "/m/Output/Frame0000001") {
    char name[32];
    std::snprintf(name, sizeof name, "CameraTemp%07d", frame);
    const std::string path = scratch_ + "master/" + name;
    // The flags differ so that one frame covers the different rewritings of a path; the first test
    // checks what becomes of them one by one.
    WriteControl(path, {{0, "/m/scene.prj", ""},
                        {1, main, "/m/Kestrova_Output.img"},
                        {0x40, "/m/depth.tif", ""},
                        {0x04, "/m/Shadow.tmp", ""},
                        {0x02, "/m/Output", ""},
                        {0x10, "/C/Suite/TW Sockets/Extra/p.plm", ""}});
    return path;
  }
  // Polls Status until the render ends; the stand-in runs on its own, so
  // the poll is bounded by a count, not a timer.
  std::uint16_t PollToEnd(Control& c) {
    bool rendering = true;
    std::uint16_t progress = 0;
    // 1000 tries with 10 ms between them give the render about ten seconds. A render that never
    // ends is not thrown but returns the last progress, so callers compare with 1000; exceptions
    // from GetStatus pass through to them.
    for (int i = 0; i < 1000 && rendering; ++i) {
      c.GetStatus(rendering, progress);
      if (rendering) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return progress;
  }
  bool SawStatus(const std::string& text) {
    std::lock_guard<std::mutex> lock(statusLock_);
    return std::find(statuses_.begin(), statuses_.end(), text) != statuses_.end();
  }

  std::string scratch_;
  Rs_CameraBlock block_;
  Rs_SlaveSetup setup_;
  std::mutex statusLock_;
  std::vector<std::string> statuses_;
};

TEST_F(SlaveRenderTest, AFrameRendersThroughTheFrontEndAndComesBackWithItsExtras) {
  InstallStub();
  fs::create_directories(setup_.rendererFolder.PathString() + "/TW Sockets/Extra");
  ServingSlave slave;
  Control c(slave.Address());
  c.Acquire("JobA 20261218000000", "JobA");
  c.SendFile(Loc(FrameControl(1), Atlas::MakeFourCC("TWDC")), "Camera_temp");
  // An earlier frame's output must not come back as this one's.
  std::ofstream(Work() + "Kestrova_Output.img") << "old frame";
  c.Render();
  EXPECT_TRUE(SawStatus("Rendering"));
  EXPECT_EQ(PollToEnd(c), 1000);

  const std::vector<ControlFileEntry> e = ReadControl(Ccn());
  ASSERT_EQ(e.size(), 6u);
  const std::string work = Work();
  EXPECT_EQ(e[0].Transfer().PathString(), work + "scene.prj");
  // The main output is rendered under its transfer name, not as Frame0000001, and that name is
  // what FetchFile asks for below.
  EXPECT_EQ(e[1].Transfer().PathString(), work + "Kestrova_Output.img");
  EXPECT_EQ(e[2].Transfer().PathString(), work + "ExtraOut/depth.tif");
  // The 0x40 and 0x04 marks are gone once the paths have been redirected.
  EXPECT_EQ(e[2].Flags(), 0u);
  EXPECT_EQ(e[3].Transfer().PathString(), work + "Temp/Shadow.tmp");
  EXPECT_EQ(e[3].Flags(), 0u);
  EXPECT_EQ(e[4].Transfer().PathString(), work + "Temp");
  // The part from "TW Sockets" on is kept and put under this machine's renderer folder:
  // /C/Suite/TW Sockets/Extra/p.plm loses /C/Suite.
  EXPECT_EQ(e[5].Transfer().PathString(), setup_.rendererFolder.PathString() + "/TW Sockets/Extra/p.plm");

  const std::string target = scratch_ + "master/Output/Frame0000001";
  fs::create_directories(scratch_ + "master/Output");
  c.FetchFile(Loc(target), "Kestrova_Output.img");
  EXPECT_EQ(ReadText(target), "STUB IMAGE frame 1");
  EXPECT_EQ(ReadText(scratch_ + "master/Output/ExtraOut/depth.tif"), "STUB EXTRA depth.tif");
  c.Release();
  EXPECT_EQ(RCP_GetOwnerId(), 0u);
}

TEST_F(SlaveRenderTest, RepeatsOfRenderAndOfTheFinalStatusGetTheFirstAnswer) {
  InstallStub("hang");
  ServingSlave slave;
  Control c(slave.Address());
  c.Acquire("JobA 20261218000000", "JobA");
  c.SendFile(Loc(FrameControl(1), Atlas::MakeFourCC("TWDC")), "Camera_temp");
  c.Render();
  EXPECT_NO_THROW(c.Render());  // its answer was lost: nothing new starts
  EXPECT_EQ(RCP_GetJobState(), kRcpJobRendering);
  // A stranger can neither poll nor start.
  Control stranger(slave.Address(), 0x0A000001);
  bool rendering = false;
  std::uint16_t progress = 0;
  EXPECT_THROW(stranger.GetStatus(rendering, progress), RCP_SlaveIsBusyX);
  EXPECT_THROW(stranger.Render(), RCP_SlaveIsBusyX);
  EXPECT_EQ(RCP_GetJobState(), kRcpJobRendering);
  c.GetStatus(rendering, progress);
  EXPECT_TRUE(rendering);
  Rs_CameraBlock_SetAbort(block_, true);
  bool aborted = false;
  for (int i = 0; i < 1000 && !aborted; ++i) {
    try {
      c.GetStatus(rendering, progress);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } catch (const RCP_CameraWasAbortedX&) {
      aborted = true;
    }
  }
  ASSERT_TRUE(aborted);
  // The final answer again, until the next control file.
  EXPECT_THROW(c.GetStatus(rendering, progress), RCP_CameraWasAbortedX);
  // Asked twice because the first repeat could itself use up the stored answer.
  EXPECT_THROW(c.GetStatus(rendering, progress), RCP_CameraWasAbortedX);
}

TEST_F(SlaveRenderTest, WrongSequencesMissingFrontEndAndHostileNameTables) {
  ServingSlave slave;
  Control c(slave.Address());
  c.Acquire("JobA 20261218000000", "JobA");
  EXPECT_THROW(c.Render(), RCP_ExceptionX);
  EXPECT_TRUE(SawStatus("Wrong command sequence (Render)"));
  bool rendering;
  std::uint16_t progress;
  EXPECT_THROW(c.GetStatus(rendering, progress), RCP_CameraErrorX);

  // A ".." leaf: refused, nothing written for the front end.
  const std::string hostile = scratch_ + "master/CameraTemp0000002";
  // A good entry stands before the bad one, so a slave that wrote the table while still checking
  // it would leave a Radeda.ccn behind.
  WriteControl(hostile, {{0, "/m/scene.prj", ""}, {0, "/m/..", ""}});
  c.SendFile(Loc(hostile, Atlas::MakeFourCC("TWDC")), "Camera_temp");
  EXPECT_THROW(c.Render(), RCP_BadRequestX);
  EXPECT_FALSE(fs::exists(Ccn()));

  // No front end beside the slave.
  c.SendFile(Loc(FrameControl(3), Atlas::MakeFourCC("TWDC")), "Camera_temp");
  // This test never calls InstallStub, and the table itself is good, so the missing program is the
  // one reason left to refuse.
  EXPECT_THROW(c.Render(), RCP_CameraNotFoundX);
}

TEST_F(SlaveRenderTest, AProjectNeverSavedNamesNoFileWhileAnInputWithoutAPathIsRefused) {
  InstallStub();
  ServingSlave slave;
  Control c(slave.Address());
  c.Acquire("JobA 20261218000000", "JobA");
  const std::string control = scratch_ + "master/CameraTemp0000001";
  // The empty second entry has flags 0 and must be refused; below, the same empty path is accepted
  // under 0x08, the project's flag.
  WriteControl(control, {{0x08, "/m/scene.prj", ""}, {0, "", ""}, {0x02, "/m/Output", ""}});
  c.SendFile(Loc(control, Atlas::MakeFourCC("TWDC")), "Camera_temp");
  EXPECT_THROW(c.Render(), RCP_BadRequestX);
  EXPECT_FALSE(fs::exists(Ccn()));

  // The project entry of a job rendered before its project was first saved.
  WriteControl(control, {{0x08, "", ""}, {1, "/m/Output/Frame0000001", "/m/Kestrova_Output.img"},
                         {0x02, "/m/Output", ""}});
  c.SendFile(Loc(control, Atlas::MakeFourCC("TWDC")), "Camera_temp");
  c.Render();
  EXPECT_EQ(PollToEnd(c), 1000);
  const std::vector<ControlFileEntry> e = ReadControl(Ccn());
  ASSERT_EQ(e.size(), 3u);
  // The empty entry stays in its place in the table, without a transfer name, so the entries after
  // it keep their positions.
  EXPECT_TRUE(e[0].Source().IsEmpty());
  EXPECT_FALSE(e[0].HasTransfer());
  EXPECT_EQ(e[1].Transfer().PathString(), Work() + "Kestrova_Output.img");
  c.Release();
}

TEST_F(SlaveRenderTest, AFrontEndThatDiesMidRenderIsAnError) {
  InstallStub("crash");
  ServingSlave slave;
  Control c(slave.Address());
  c.Acquire("JobA 20261218000000", "JobA");
  c.SendFile(Loc(FrameControl(1), Atlas::MakeFourCC("TWDC")), "Camera_temp");
  c.Render();
  EXPECT_THROW(PollToEnd(c), RCP_CameraErrorX);
}

TEST_F(SlaveRenderTest, ARenderDoneWithoutOutputNeverReturnsTheLastFrame) {
  InstallStub("nooutput");
  ServingSlave slave;
  Control c(slave.Address());
  c.Acquire("JobA 20261218000000", "JobA");
  c.SendFile(Loc(FrameControl(2), Atlas::MakeFourCC("TWDC")), "Camera_temp");
  // Written after SendFile because the work folder must exist by then; ofstream makes no folders
  // and would fail without a word.
  std::ofstream(Work() + "Kestrova_Output.img") << "the last frame";
  c.Render();
  // The render itself counts as done; the missing output shows when the file is fetched, and a
  // refused fetch leaves no target.
  EXPECT_EQ(PollToEnd(c), 1000);
  const std::string target = scratch_ + "master/Frame0000002";
  EXPECT_THROW(c.FetchFile(Loc(target), "Kestrova_Output.img"), Atlas::FS_FileNotFoundX);
  EXPECT_FALSE(fs::exists(target));
}

// What a driver posts, in order.
struct Posted : Rm_MainEventHandler {
  void HandleSlaveBusy(Rm_MainEventSlaveBusy& e) override { log.push_back("Busy " + e.ownerText); }
  void HandleFile(Rm_MainEventFile& e) override {
    log.push_back("File " + e.name + " " + std::to_string(e.perMille) + " " + std::to_string(e.direction));
  }
  // " [job]" marks an error that carries frameFiles, which the tests use to tell a fault of the
  // job's own files from one of the slave or front end.
  void HandleError(Rm_MainEventError& e) override { log.push_back("Error " + e.text + (e.frameFiles ? " [job]" : "")); }
  void HandleRendering(Rm_MainEventRendering& e) override { log.push_back("Rendering " + std::to_string(e.progress)); }
  void HandleIdle(Rm_MainEventIdle&) override { log.push_back("Idle"); }
  std::vector<std::string> log;
};

// Takes events until one ends a frame (or the driver's first Idle).
void TakeUntilOutcome(Comm_EventQueue& queue, Posted& posted, bool idle = false) {
  for (;;) {
    queue.Wait();
    std::unique_ptr<Comm_Event> e = queue.Pop();
    e->Dispatch(posted);
    // Each handler of Posted adds one line, so after Dispatch the last line belongs to the event
    // just taken. Progress below 1000, such as "Rendering 0", and File events let the loop go on.
    const std::string& last = posted.log.back();
    if (idle ? last == "Idle" : (last == "Rendering 1000" || last.rfind("Error", 0) == 0 || last.rfind("Busy", 0) == 0))
      return;
  }
}

// Renders the control file's frame on a local driver whose front end lies
// in `programs`; answers the outcome the driver posted.
std::string RenderLocally(Rs_CameraBlock& block, const std::string& programs, const std::string& control,
                          const std::string& output) {
  // The queue is declared before the driver and so is destroyed after it, which lets the driver
  // post until it has stopped.
  Comm_EventQueue mainQueue;
  Rm_RenderLocal driver(mainQueue, block, Loc(programs));
  driver.SetPollInterval(5);
  driver.SetSubFrameQuestion([](const std::string&) { return false; });
  if (!driver.Start()) return "not started";
  Posted posted;
  // The driver's first Idle is taken before the frame is posted, so what is read afterwards
  // belongs to the frame.
  TakeUntilOutcome(mainQueue, posted, true);
  driver.PostEvent(FrameEvent(control, output));
  TakeUntilOutcome(mainQueue, posted);
  return posted.log.back();
}

TEST_F(SlaveRenderTest, TheRemoteDriverRendersFramesAndLeavesTheJobsControlFilesAlone) {
  InstallStub();
  ServingSlave slave;
  fs::create_directories(scratch_ + "master/Output");
  std::ofstream(scratch_ + "master/scene.prj") << "the scene";
  const std::string control1 = scratch_ + "master/CameraTemp0000001";
  const std::string control2 = scratch_ + "master/CameraTemp0000002";
  for (const std::string& path : {control1, control2})
    WriteControl(path, {{0, scratch_ + "master/scene.prj", ""},
                        {1, scratch_ + "master/Output/Frame000000" + path.substr(path.size() - 1), ""}});
  const std::string before = ReadText(control1);
  fs::create_directories(scratch_ + "master/Output");

  // The copies of the control files stay in this user's folders, never in a shared temporary one.
  const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  ::setenv("TMPDIR", (scratch_ + "shared").c_str(), 1);
  fs::create_directories(scratch_ + "shared");
  Comm_EventQueue mainQueue;
  Rm_RenderMaster driver(mainQueue, "127.0.0.1", slave.Address().port);
  driver.SetPollInterval(5);
  driver.SetMasterId(kMasterId);
  ASSERT_TRUE(driver.Start());
  Posted posted;
  TakeUntilOutcome(mainQueue, posted, true);
  for (int frame : {1, 2}) {
    driver.PostEvent(
        FrameEvent(frame == 1 ? control1 : control2, scratch_ + "master/Output/Frame000000" + std::to_string(frame)));
    TakeUntilOutcome(mainQueue, posted);
    EXPECT_EQ(posted.log.back(), "Rendering 1000");
    EXPECT_EQ(ReadText(scratch_ + "master/Output/Frame000000" + std::to_string(frame)),
              "STUB IMAGE frame " + std::to_string(frame));
  }
  std::vector<std::string> files;
  // Keeps the File events whose direction is 1, the ones sent to the slave: "File scene.prj 0 1"
  // is name, per mille, direction.
  for (const std::string& line : posted.log)
    if (line.rfind("File", 0) == 0 && line.compare(line.size() - 2, 2, " 1") == 0) files.push_back(line);
  // Frame 1 sends the scene and its control file; frame 2 only its control file.
  EXPECT_EQ(files, (std::vector<std::string>{"File scene.prj 0 1", "File scene.prj 1000 1", "File CameraTemp0000001 0 1",
                                             "File CameraTemp0000001 1000 1", "File CameraTemp0000002 0 1",
                                             "File CameraTemp0000002 1000 1"}));
  EXPECT_EQ(posted.log[0], "Idle");
  EXPECT_NE(std::find(posted.log.begin(), posted.log.end(), "Rendering 0"), posted.log.end());
  // The driver sends a rewritten copy, so the job's own control file must be the same to the byte.
  EXPECT_EQ(ReadText(control1), before);
  const std::vector<ControlFileEntry> sent = ReadControl(Work() + "Camera_temp");
  ASSERT_EQ(sent.size(), 2u);
  const std::string name(sent[0].Transfer().Leaf().Data(), sent[0].Transfer().Leaf().Length());
  // scene.prj travels under a generated name, which the sent control file gives as its transfer
  // name; the slave must hold a file of that name.
  EXPECT_EQ(name.rfind("mat_", 0), 0u) << name;
  EXPECT_EQ(name.size(), 13u) << name;  // "mat_" + 8 digits + "." (no extension is registered here)
  EXPECT_TRUE(fs::exists(Work() + name));
  // The driver still exists here, so the release came with the end of the frame and not from its
  // destructor.
  EXPECT_EQ(RCP_GetOwnerId(), 0u);
  EXPECT_TRUE(fs::is_empty(scratch_ + "shared"));
  ::setenv("TMPDIR", tmp.c_str(), 1);
}

TEST_F(SlaveRenderTest, TheLocalDriverRendersBesideTheManagerAndReportsAMissingOrCrashedFrontEnd) {
  struct Case {
    const char* stub;  // null: no front end beside the manager
    const char* outcome;
  };
  const Case cases[] = {{"", "Rendering 1000"},
                        {nullptr, "Error The Radeda application couldn't be found on the local machine"},
                        {"crash", "Error The local Radeda application crashed."},
                        // The last job's frame must not be delivered as this one's.
                        {"nooutput", "Error File system error"}};
  fs::create_directories(scratch_ + "master/Output");
  const std::string control = scratch_ + "master/CameraTemp0000001";
  WriteControl(control, {{1, scratch_ + "master/Output/Frame0000001", ""}, {0x40, "/m/depth.tif", ""}});
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    const std::string programs = scratch_ + "manager" + std::to_string(n++) + "/";
    fs::create_directories(programs);
    if (c.stub) {
      fs::copy_file(STUB_RADEDA_PATH, programs + "Radeda");
      ::setenv("STUB_RADEDA_MODE", c.stub, 1);
    }
    // The marker shows whether the driver wrote the table: without a front end it must stop before
    // that. The old image tempts it to deliver a frame it did not render.
    std::ofstream(Ccn()) << "untouched";
    std::ofstream(setup_.rendererFolder.PathString() + "/Kestrova_Output.img") << "the last frame";
    fs::remove(scratch_ + "master/Output/Frame0000001");
    EXPECT_EQ(RenderLocally(block_, programs, control, scratch_ + "master/Output/Frame0000001"), c.outcome);
    if (!c.stub) {
      EXPECT_EQ(ReadText(Ccn()), "untouched");
    } else {
      const std::vector<ControlFileEntry> e = ReadControl(Ccn());
      ASSERT_EQ(e.size(), 2u);
      EXPECT_EQ(std::string(e[0].Transfer().Leaf().Data(), e[0].Transfer().Leaf().Length()), "Kestrova_Output.img");
      // On the local machine the extra output gets no transfer name, unlike the ExtraOut path it
      // gets on the slave.
      EXPECT_FALSE(e[1].HasTransfer());
    }
    EXPECT_EQ(fs::exists(scratch_ + "master/Output/Frame0000001"), std::string(c.outcome) == "Rendering 1000");
    if (std::string(c.outcome) == "Rendering 1000") {
      EXPECT_EQ(ReadText(scratch_ + "master/Output/Frame0000001"), "STUB IMAGE frame 1");
    }
    // The frame is copied under a hidden name and renamed when whole; nothing of it stays behind.
    for (const auto& entry : fs::directory_iterator(scratch_ + "master/Output"))
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    const std::int32_t stub = FindRunningAppByName((programs + "Radeda").c_str());
    if (stub) TerminateProcess(stub);
  }
}

TEST_F(SlaveRenderTest, AFrameWhoseOwnFilesFailIsTheJobsFaultOnBothDrivers) {
  InstallStub();
  ServingSlave slave;
  fs::create_directories(scratch_ + "master/Output");
  const std::string frame = scratch_ + "master/Output/Frame0000001";
  const std::string missingInput = scratch_ + "master/CameraTemp0000001";
  WriteControl(missingInput, {{0, scratch_ + "master/gone.prj", ""}, {1, frame, ""}});
  const std::string missingControl = scratch_ + "master/CameraTemp0000009";
  const std::string inputText = "Error The input file " + scratch_ + "master/gone.prj is missing [job]";
  const std::string controlText = "Error The frame's control file CameraTemp0000009 couldn't be read [job]";

  EXPECT_EQ(RenderLocally(block_, scratch_ + "programs/", missingInput, frame), inputText);
  EXPECT_EQ(RenderLocally(block_, scratch_ + "programs/", missingControl, frame), controlText);

  Comm_EventQueue mainQueue;
  Rm_RenderMaster driver(mainQueue, "127.0.0.1", slave.Address().port);
  driver.SetPollInterval(5);
  driver.SetMasterId(kMasterId);
  ASSERT_TRUE(driver.Start());
  Posted posted;
  TakeUntilOutcome(mainQueue, posted, true);
  driver.PostEvent(FrameEvent(missingInput, frame));
  TakeUntilOutcome(mainQueue, posted);
  EXPECT_EQ(posted.log.back(), inputText);
  // The same driver takes the next frame, which shows that a failed frame does not stop it.
  driver.PostEvent(FrameEvent(missingControl, frame));
  TakeUntilOutcome(mainQueue, posted);
  EXPECT_EQ(posted.log.back(), controlText);
  // Nothing was sent.
  EXPECT_FALSE(fs::exists(Work() + "Camera_temp"));
  EXPECT_FALSE(fs::exists(frame));
}

TEST_F(SlaveRenderTest, ALocalFrameThatCannotBeCopiedLeavesTheEarlierFrame) {
  fs::create_directories(scratch_ + "master/Output");
  const std::string frame = scratch_ + "master/Output/Frame0000001";
  const std::string control = scratch_ + "master/CameraTemp0000001";
  WriteControl(control, {{1, frame, ""}});
  std::ofstream(frame) << "earlier frame";
  // The copy's temporary name is taken by a folder: the copy fails.
  fs::create_directories(scratch_ + "master/Output/.Frame0000001.part");
  const std::string programs = scratch_ + "manager/";
  fs::create_directories(programs);
  fs::copy_file(STUB_RADEDA_PATH, programs + "Radeda");
  ::setenv("STUB_RADEDA_MODE", "", 1);
  EXPECT_EQ(RenderLocally(block_, programs, control, frame), "Error File system error");
  // The rename to the final name comes after a complete copy, so a failed copy never touches the
  // old frame.
  EXPECT_EQ(ReadText(frame), "earlier frame");
  if (const std::int32_t stub = FindRunningAppByName((programs + "Radeda").c_str())) TerminateProcess(stub);
}

TEST_F(SlaveRenderTest, ADriverStoppedMidRenderReleasesTheSlaveAndAbortsTheRender) {
  InstallStub("hang");
  ServingSlave slave;
  fs::create_directories(scratch_ + "master/Output");
  const std::string control = scratch_ + "master/CameraTemp0000001";
  WriteControl(control, {{1, scratch_ + "master/Output/Frame0000001", ""}});
  Comm_EventQueue mainQueue;
  auto driver = std::make_unique<Rm_RenderMaster>(mainQueue, "127.0.0.1", slave.Address().port);
  driver->SetPollInterval(5);
  driver->SetMasterId(kMasterId);
  driver->SetTempFolder(Loc(scratch_ + "managertemp"));
  ASSERT_TRUE(driver->Start());
  Posted posted;
  TakeUntilOutcome(mainQueue, posted, true);
  driver->PostEvent(FrameEvent(control, scratch_ + "master/Output/Frame0000001"));
  // Wait for the render to be running on the slave, then stop the driver.
  for (;;) {
    mainQueue.Wait();
    mainQueue.Pop()->Dispatch(posted);
    // The driver's event and the slave's state are checked together: the stop must fall while the
    // render is under way.
    if (posted.log.back() == "Rendering 0" && RCP_GetJobState() == kRcpJobRendering) break;
  }
  // The destructor has released the slave by the time it returns, so the checks below need no
  // wait.
  driver.reset();
  EXPECT_EQ(RCP_GetOwnerId(), 0u);
  EXPECT_EQ(RCP_GetJobState(), kRcpJobReady);
  EXPECT_TRUE(Rs_CameraBlock_IsAbortRequested(block_));
  for (const std::string& line : posted.log) EXPECT_EQ(line.rfind("Error", 0), std::string::npos) << line;
  EXPECT_FALSE(fs::exists(scratch_ + "master/Output/Frame0000001"));

  // The next master's frame renders: the stand-in answered the abort.
  Control next(slave.Address(), 0x0A000001);
  next.Acquire("JobB 20261218000000", "JobB");
  EXPECT_EQ(RCP_GetOwnerId(), 0x0A000001u);
}

// A driver stopped mid-frame releases the slave on a fresh connection while
// its last request may still be served on the old one.  The Release closes
// the frame all the same: the render is aborted and the slave stays free.
TEST_F(SlaveRenderTest, AReleaseWhileARequestOfTheFrameIsServedAbortsTheRender) {
  InstallStub("hang");
  ServingSlave slave;
  // A Render first, while no front end runs: it reads the block only to
  // request the render, after it has put the control file in place.
  for (const bool render : {true, false}) {
    SCOPED_TRACE(render ? "Render" : "Status");
    Control c(slave.Address());
    c.Acquire("JobA 20261218000000", "JobA");
    c.SendFile(Loc(FrameControl(1), Atlas::MakeFourCC("TWDC")), "Camera_temp");
    if (!render) c.Render();
    // The test waits for the table to appear again as the sign that Render has got past writing
    // it, so one from an earlier render must go first.
    fs::remove(Ccn());
    // Checked beforehand so that the abort seen after the join belongs to this pass; the first
    // pass leaves one set, which the second pass's Render has to clear.
    EXPECT_FALSE(Rs_CameraBlock_IsAbortRequested(block_));
    std::atomic<bool> answered{false};
    std::thread request;
    {
      // Holding the block's lock keeps the request half served.
      Comm_SharedMem::Scoped held(block_.mem);
      request = std::thread([&] {
        bool rendering = false;
        std::uint16_t progress = 0;
        // What a released frame's request is answered does not matter.
        try {
          if (render) c.Render();
          else c.GetStatus(rendering, progress);
        } catch (const std::exception&) {
        }
        answered = true;
      });
      // The Render has taken the job state once its control file is in
      // place; the Status once the state is no longer rendering.
      const auto taken = [&] { return render ? fs::exists(Ccn()) : RCP_GetJobState() != kRcpJobRendering; };
      while (!taken() && !answered) std::this_thread::yield();
      // The loop also ends on an early answer, so a request that never needed the block fails here
      // and doesn't hang the test.
      EXPECT_FALSE(answered) << "the request was answered without the block";
      // A separate connection with the same master id, since the first one is still busy with the
      // request. The test holds the block's lock here, so the release must be answered without it.
      Control(slave.Address()).Release();
    }
    // Joined after the lock's scope has ended; inside it the request would wait for the lock and
    // the join for the request.
    request.join();
    EXPECT_EQ(RCP_GetOwnerId(), 0u);
    EXPECT_EQ(RCP_GetJobState(), kRcpJobReady);
    ASSERT_TRUE(Rs_CameraBlock_IsAbortRequested(block_));
    // The stand-in answers the abort.
    Rs_CameraBlockResult result;
    while (Rs_CameraBlock_ReadResult(block_, result) == kRenderRunning) std::this_thread::yield();
    EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, result), kRenderAborted);
  }
}

TEST(SlaveNames, TildeOrDollarLeavesKeepTheirNames) {
  EXPECT_TRUE(HasTildeOrDollar(Loc("/a/b~c.prj")));
  EXPECT_TRUE(HasTildeOrDollar(Loc("/a/$b")));
  // The last part of the path decides: a tilde in a folder's name does not count.
  EXPECT_FALSE(HasTildeOrDollar(Loc("/a~/b.prj")));
  EXPECT_EQ(Rm_RcpErrorText("RCP_CameraErrorX"), "An error occurred while rendering");
  EXPECT_EQ(Rm_RcpErrorText("Something_ElseX"), "Master/slave communication error");
}

}  // namespace
