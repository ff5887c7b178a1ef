// The farm when things go wrong, each process in folders, environment and
// ports of its own: a slave killed mid-frame, the manager killed and
// restarted, slaves that answer with damaged messages, an existing movie and
// a stitch killed half way.
#include <sys/inotify.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/byte_order.h"
#include "base/files/process_info.h"
#include "base/fourcc.h"
#include "farm/manager/control/rm_stitch_media.h"
#include "farm/manager/control/tests/farm_process_support.h"
#include "farm/manager/job_folders.h"
#include "base/thds_thread.h"
#include "farm/manager/rcp_protocol.h"
#include "farm/manager/rm_render_master.h"
#include "farm/manager/rtp_framing.h"
#include "farm/manager/tests/farm_test_proxy.h"
#include "animator/media/vid_input.h"

namespace {

using namespace control_test;

constexpr std::uint32_t kPng = Atlas::MakeFourCC("PNGf");

// The local slave disabled in a manager's preferences: only slaves render.
void DisableLocalSlave(const FarmMachine& manager) {
  const std::string prefs = manager.root + "config/Kestrova/Preferences/";
  fs::create_directories(prefs);
  // The explicit length keeps the zero bytes; as a C string this text would end at its first byte.
  std::ofstream(prefs + "KestrovaPrefs", std::ios::binary).write("\0\0\0\2\0\0\0", 7);
}

// The collected output lines that contain the part, in the order they came; empty when there are
// none.
std::vector<std::string> Lines(const Process& p, const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& line : p.lines)
    if (line.find(part) != std::string::npos) found.push_back(line);
  return found;
}

// The program's output, for a failure's message.
std::string AllLines(const Process& p) {
  std::string all;
  for (const std::string& line : p.lines) all += line + "\n";
  return all;
}

// Slave and Manager note the root folder of each machine they make, and TearDown uses these roots
// to find the processes left behind.
class FarmReliabilityTest : public FarmProcessTest {
 protected:
  // The full path under a machine's root keeps the search to this test's own processes. The inner
  // loop ends when none is found, or when one can't be terminated, which would otherwise be found
  // again forever.
  void TearDown() override {
    // Stand-in front ends of killed slaves may still wait for their block.
    for (const std::string& root : roots_)
      while (const std::int32_t stub = FindRunningAppByName((root + "programs/Radeda").c_str()))
        if (!TerminateProcess(stub)) break;
    FarmProcessTest::TearDown();
  }
  Machine Slave(const std::string& name, std::map<std::string, std::string> extra = {}) {
    Machine m = MakeMachine(name, "Kestrova Slave", SLAVE_PROGRAM_PATH);
    // Assignment replaces a variable that MakeMachine already set, so a test can override the
    // defaults.
    for (auto& [k, v] : extra) m.env[k] = v;
    roots_.push_back(m.root);
    return m;
  }
  // Sets the data folder for this process too, so a test must call this before Publish or the job
  // lands elsewhere.
  Machine Manager() {
    Machine m = MakeMachine("manager", "Kestrova", KESTROVA_PATH);
    roots_.push_back(m.root);
    ::setenv("XDG_DATA_HOME", (m.root + "data").c_str(), 1);  // jobs are published there
    DisableLocalSlave(m);
    return m;
  }
  static std::string Address(const Machine& m) { return "127.0.0.1:" + std::to_string(m.port); }
  std::string JobsRoot(const Machine& manager) { return manager.root + "data/Orvane/Kestrova Jobs/"; }

 private:
  std::vector<std::string> roots_;
};

// Slave 2's front end hangs, so its frame can't finish before the kill. Slave 1 has to render all
// four frames, including the one slave 2 held.
TEST_F(FarmReliabilityTest, ASlaveKilledMidFrameIsDisabledAndAnotherRendersItsFrame) {
  Machine manager = Manager();
  Machine s1 = Slave("slave1");
  Machine s2 = Slave("slave2", {{"STUB_RADEDA_MODE", "hang"}});
  Publish("Shot", 4, kPng, "Shot.png");
  Process slave1(s1.program, {"--headless"}, s1.env);
  Process slave2(s2.program, {"--headless"}, s2.env);
  ASSERT_TRUE(slave1.WaitForLine("Status:  Waiting"));
  ASSERT_TRUE(slave2.WaitForLine("Status:  Waiting"));
  Process kestrova(manager.program, {"--headless", "--add-slave", Address(s1), "--add-slave", Address(s2)},
                   manager.env);
  ASSERT_TRUE(slave2.WaitForLine("Status:  Rendering"));
  // SIGKILL can't be caught, so the slave has no chance to report anything or to end its
  // connection in an orderly way.
  slave2.Signal(SIGKILL);
  slave2.Wait();
  ASSERT_TRUE(kestrova.WaitForLine("Finished stitching job Shot"));
  kestrova.Signal(SIGTERM);
  EXPECT_EQ(kestrova.Wait(), 0);

  const std::vector<std::string> errors = Lines(kestrova, "An error was encountered at slave " + Address(s2) + ": ");
  // One error for the frame, saying what happened.
  ASSERT_EQ(errors.size(), 1u) << AllLines(kestrova);
  EXPECT_EQ(errors[0], "An error was encountered at slave " + Address(s2) + ": Network error");
  EXPECT_TRUE(Lines(kestrova, "Slave " + Address(s2) + " finished rendering").empty());
  for (int n = 1; n <= 4; ++n)
    EXPECT_EQ(ReadText(scratch + "out/Shot_000" + std::to_string(n) + ".png"), "STUB IMAGE frame " + std::to_string(n));
  // Sorted because the order in which the lost frame comes back depends on timing. The comparison
  // still demands each frame exactly once.
  std::vector<std::string> counted = Counted(s1);
  std::sort(counted.begin(), counted.end());
  EXPECT_EQ(counted, (std::vector<std::string>{"1", "2", "3", "4"}));
  slave1.Signal(SIGTERM);
  EXPECT_EQ(slave1.Wait(), 0);
}

TEST_F(FarmReliabilityTest, AManagerKilledAfterTwoFramesRendersOnlyTheOtherThreeAfterARestart) {
  Machine manager = Manager();
  // At 700 ms a frame, there is time to kill the manager after the second frame and before the
  // fifth.
  Machine s1 = Slave("slave1", {{"STUB_RADEDA_IMAGE", "png"}, {"STUB_RADEDA_RENDER_MS", "700"}});
  Publish("Shot", 5, kPng, "Shot.png");
  Process slave1(s1.program, {"--headless"}, s1.env);
  ASSERT_TRUE(slave1.WaitForLine("Status:  Waiting"));
  const std::vector<std::string> args{"--headless", "--add-slave", Address(s1)};
  {
    Process first(manager.program, args, manager.env);
    ASSERT_TRUE(first.WaitForLine("Slave " + Address(s1) + " finished rendering frame "));
    ASSERT_TRUE(first.WaitForLine("Slave " + Address(s1) + " finished rendering frame "));
    first.Signal(SIGKILL);
    first.Wait();
  }
  // At least two, not exactly two: the slave outlives the manager and may have begun a third frame
  // before the kill.
  const std::vector<std::string> before = Counted(s1);
  ASSERT_GE(before.size(), 2u);
  {
    Process second(manager.program, args, manager.env);
    ASSERT_TRUE(second.WaitForLine("Finished stitching job Shot"));
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(), 0);
    // The words around the number pin it down whole, so frame 1 would not match a line about frame
    // 10. Frames 1 and 2 must not be mentioned at all, the others once each.
    for (const char* n : {"1", "2"}) EXPECT_TRUE(Lines(second, " frame " + std::string(n) + " of job").empty()) << n;
    for (const char* n : {"3", "4", "5"}) EXPECT_EQ(Lines(second, " frame " + std::string(n) + " of job").size(), 1u) << n;
  }
  std::vector<std::string> counted = Counted(s1);
  // Only frames 1 and 2 are checked for a single render. Frame 3 may have been under way when the
  // manager died and may rightly be counted twice.
  EXPECT_EQ(std::count(counted.begin(), counted.end(), "1"), 1);
  EXPECT_EQ(std::count(counted.begin(), counted.end(), "2"), 1);
  // An uninterrupted run of the same job gives the same files.
  Publish("Ref", 5, kPng, "Ref.png");
  {
    Process third(manager.program, args, manager.env);
    ASSERT_TRUE(third.WaitForLine("Finished stitching job Ref"));
    third.Signal(SIGTERM);
    EXPECT_EQ(third.Wait(), 0);
  }
  for (int n = 1; n <= 5; ++n) {
    const std::string shot = ReadText(scratch + "out/Shot_000" + std::to_string(n) + ".png");
    // Two empty files would also compare equal, so the start of the PNG signature is checked
    // first.
    EXPECT_EQ(shot.substr(0, 4), "\x89PNG") << n;
    EXPECT_EQ(shot, ReadText(scratch + "out/Ref_000" + std::to_string(n) + ".png")) << n;
  }
  slave1.Signal(SIGTERM);
  EXPECT_EQ(slave1.Wait(), 0);
}

// Counts the times a file of a folder was written whole (closed after
// writing, or moved into place).
class WriteCounter {
 public:
  // Counting starts with the watch, so the folder must exist and the counter must be made before
  // the writes it should see.
  WriteCounter(const std::string& folder, const std::string& name) : name_(name) {
    // Non-blocking, so that the read in Count fails once the queue is empty instead of waiting for
    // another event.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO), 0) << folder;
  }
  ~WriteCounter() { ::close(fd_); }
  // Drains the waiting events into a running total, so it may be called again and answers with the
  // count since construction.
  int Count() {
    // The buffer is read as inotify_event records and needs their alignment.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if (e->len && name_ == e->name) ++count_;
        // Records vary in size: a fixed header, then a name padded with zeros, whose padded length
        // is len. For "Frame0000001" that is 16 + 16 = 32 bytes.
        p += sizeof(inotify_event) + e->len;
      }
    return count_;
  }

 private:
  int fd_ = -1;
  std::string name_;
  int count_ = 0;
};

// The controller runs inside the test, so a slave can be removed at a chosen moment: while the
// slow slave is busy with the job's single frame.
TEST_F(FarmReliabilityTest, ASlaveRemovedDuringItsFrameLeavesTheFrameWrittenOnce) {
  Machine slow = Slave("slow", {{"STUB_RADEDA_RENDER_MS", "1500"}});
  Machine fast = Slave("fast");
  const std::string job = Publish("Shot", 1, kPng, "Shot.png");
  Process slowSlave(slow.program, {"--headless"}, slow.env);
  Process fastSlave(fast.program, {"--headless"}, fast.env);
  ASSERT_TRUE(slowSlave.WaitForLine("Status:  Waiting"));
  ASSERT_TRUE(fastSlave.WaitForLine("Status:  Waiting"));
  Atlas::FS_Locator output;
  JobOutputFolder(job, output);
  // The watch is set before the controller exists, so no write of the frame can slip past it.
  WriteCounter writes(output.PathString(), "Frame0000001");

  // The manager's controller in this process, on the real drivers.
  Rm_ControlSetup setup;
  setup.display = &display;
  setup.target = &target;
  setup.localFailure = "this test renders on slaves only";
  // Real network drivers take the place of the fixture's fakes, as the slaves here are real
  // programs.
  setup.makeRemote = [](Comm_EventQueue& queue, const std::string& host, std::uint16_t port) {
    return std::make_unique<Rm_RenderMaster>(queue, host, port);
  };
  // The job makes numbered copies of PNG files, so no frame has to be decoded.
  setup.media = NoMedia();
  control = std::make_unique<Rm_KestrovaControl>(std::move(setup));
  // The slow slave is the only one at this point, so frame 1 must go to it.
  ASSERT_TRUE(control->AddSlave(Address(slow)));
  control->StopGoButton();
  // Nothing else drives the controller here, so this calls Idle by hand every 10 ms, up to 6000
  // times: about a minute. The last call of done tells success from a timeout.
  const auto runUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 6000 && !done(); ++i) {
      Atlas::Thds_Sleep(10);
      control->Idle(Atlas::Thds_ClockMs());
    }
    return done();
  };
  ASSERT_TRUE(slowSlave.WaitForLine("Status:  Rendering"));
  ASSERT_TRUE(control->AddSlave(Address(fast)));
  // Index 0 is the local slave, so 1 is the slow slave, the first one added.
  control->RemoveSlave(1);
  ASSERT_TRUE(runUntil([&] { return target.Logged("Finished stitching job Shot"); }));
  // A second write would mean that the removed slave's result was stored as well as the fast
  // slave's.
  EXPECT_EQ(writes.Count(), 1);
  EXPECT_EQ(ReadText(scratch + "out/Shot_0001.png"), "STUB IMAGE frame 1");
  EXPECT_TRUE(target.Logged("Slave " + Address(fast) + " finished rendering frame 1 of job Shot"));
  // The controller and its drivers go first, so they don't see the slaves vanish.
  control.reset();
  slowSlave.Signal(SIGTERM);
  fastSlave.Signal(SIGTERM);
}

// A slave behind a proxy that spoils the answers of one command every time:
// a wrong checksum, an answer cut short, a 4 GB length, garbage, or an
// extra output named "../x".
class HostileProxy {
 public:
  enum Mode { kChecksum, kTruncated, kHuge, kGarbage, kEscape };
  HostileProxy(Net_Address slave, Mode mode)
      : mode_(mode), proxy_(slave, [this](const Proxy::Message& request, Proxy::Message& answer) {
          const std::uint8_t code = Code(request);
          // The escape mode spoils the list of output files, the other modes the answer to a
          // render. Other commands pass unchanged, so the slave looks healthy until then.
          if (code != (mode_ == kEscape ? kRcpListOutputFiles : kRcpRender)) return Proxy::kForward;
          ++spoiled_;
          answer.bytes = Spoil(request, std::move(answer.bytes));
          // The escape answer is well formed and the exchange goes on after it; the damaged ones
          // are followed by a close.
          return mode_ == kEscape ? Proxy::kSend : Proxy::kSendAndClose;
        }) {}
  std::string Address() const { return "127.0.0.1:" + std::to_string(proxy_.Address().port); }
  int Spoiled() const { return spoiled_; }

 private:
  using Proxy = farm_test::FarmTestProxy;
  static std::uint8_t Code(const Proxy::Message& request) {
    RCP_Reader r(request.bytes.data() + kRtpHeaderSize, request.header.length, true);
    return RCP_ParseCommand(r).code;
  }
  std::vector<std::uint8_t> Spoil(const Proxy::Message& request, std::vector<std::uint8_t> answer) const {
    switch (mode_) {
      case kChecksum:
        // XOR with a non-zero value is sure to change the byte.
        answer.back() ^= 0x5A;
        return answer;
      case kTruncated:
        // Keeps the header whole and half of what follows it: 40 bytes become 20, while the header
        // still announces the old length.
        answer.resize(kRtpHeaderSize + (answer.size() - kRtpHeaderSize) / 2);
        return answer;
      case kHuge:
        // The length is the last four bytes of the header. It now claims 4294967295 bytes, and
        // none follow.
        Atlas::StoreBE32(answer.data() + kRtpHeaderSize - 4, 0xFFFFFFFFu);
        answer.resize(kRtpHeaderSize);
        return answer;
      case kGarbage:
        // Overwrites the header too, with a fixed pattern that is the same on every run: 11, 48,
        // 85 and so on, wrapping at 256, so byte 7 is 270 - 256 = 14.
        for (std::size_t i = 0; i < answer.size(); ++i) answer[i] = std::uint8_t(i * 37 + 11);
        return answer;
      case kEscape: {
        // One extra output, "../x", of one byte.
        RCP_Bytes payload = RCP_EncodeResult(kRcpSuccess);
        const std::string name = "../x";
        // Appends a number as four bytes, high byte first: 4 becomes 00 00 00 04.
        const auto word = [&payload](std::uint32_t v) {
          std::uint8_t b[4];
          Atlas::StoreBE32(b, v);
          payload.insert(payload.end(), b, b + 4);
        };
        word(std::uint32_t(name.size()));
        payload.insert(payload.end(), name.begin(), name.end());
        word(1);
        word(Atlas::MakeFourCC("TEXT"));
        word(1);
        payload.push_back('x');
        // The reply carries the client id and sequence of the request, so it is taken as the
        // answer to it and the name itself gets tested.
        return RTP_BuildResponse(request.header.clientId, request.header.sequence, payload.data(),
                                 std::uint32_t(payload.size()));
      }
    }
    return answer;
  }

  Mode mode_;
  std::atomic<int> spoiled_{0};
  // Declared last because its handler uses mode_ and spoiled_: it is built after them and
  // destroyed before them.
  Proxy proxy_;
};

// One good slave and five behind spoiling proxies share six frames, so there is a frame for each
// slave at the start.
TEST_F(FarmReliabilityTest, SlavesWithDamagedAnswersAreDisabledAndTheirFramesRenderedByAnother) {
  Machine manager = Manager();
  Machine good = Slave("good");
  Publish("Shot", 6, kPng, "Shot.png");
  Process goodSlave(good.program, {"--headless"}, good.env);
  ASSERT_TRUE(goodSlave.WaitForLine("Status:  Waiting"));
  const HostileProxy::Mode modes[] = {HostileProxy::kChecksum, HostileProxy::kTruncated, HostileProxy::kHuge,
                                      HostileProxy::kGarbage, HostileProxy::kEscape};
  std::vector<Machine> machines;
  std::vector<std::unique_ptr<Process>> slaves;
  std::vector<std::unique_ptr<HostileProxy>> proxies;
  std::vector<std::string> args{"--headless", "--add-slave", Address(good)};
  for (HostileProxy::Mode mode : modes) {
    // The mode's number gives each machine a name, and so a folder, of its own: hostile0 to
    // hostile4.
    machines.push_back(Slave("hostile" + std::to_string(int(mode))));
    slaves.push_back(std::make_unique<Process>(machines.back().program, std::vector<std::string>{"--headless"},
                                               machines.back().env));
    ASSERT_TRUE(slaves.back()->WaitForLine("Status:  Waiting"));
    proxies.push_back(std::make_unique<HostileProxy>(Net_Address(kNetLoopback, machines.back().port), mode));
    args.push_back("--add-slave");
    args.push_back(proxies.back()->Address());
  }
  Process kestrova(manager.program, args, manager.env);
  ASSERT_TRUE(kestrova.WaitForLine("Finished stitching job Shot")) << AllLines(kestrova);
  // Every hostile slave was taken out with an error of its own.
  for (const auto& proxy : proxies) {
    // Without this check, a proxy that never got to spoil an answer would prove nothing.
    EXPECT_GT(proxy->Spoiled(), 0) << proxy->Address();
    EXPECT_EQ(Lines(kestrova, "An error was encountered at slave " + proxy->Address() + ": ").size(), 1u)
        << proxy->Address();
  }
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(ReadText(scratch + "out/Shot_000" + std::to_string(n) + ".png"), "STUB IMAGE frame " + std::to_string(n));
  // Nothing named by a slave was written outside the job's folder.
  for (const auto& entry : fs::recursive_directory_iterator(scratch))
    EXPECT_NE(entry.path().filename(), "x") << entry.path();
  // The manager runs on and quits when asked.
  kestrova.Signal(SIGTERM);
  EXPECT_EQ(kestrova.Wait(), 0);
  goodSlave.Signal(SIGTERM);
  for (auto& s : slaves) s->Signal(SIGTERM);
}

// Real TWDI frames of a movie job, written with the suite's engines.
void WriteTwdiFrames(const std::string& job, std::int32_t count, std::int32_t width, std::int32_t height) {
  std::unique_ptr<Rm_StitchMedia> media = Rm_EngineMedia();
  std::vector<std::uint32_t> rows(std::size_t(width) * std::size_t(height));
  for (std::int32_t n = 1; n <= count; ++n) {
    // The multiplication wraps at 32 bits and the top byte is forced to FF. Frame 1 starts with
    // FF3779B1 and counts up from there; other frames start elsewhere, so their pictures differ.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = 0xFF000000u | std::uint32_t(n * 2654435761u + i);
    Atlas::FS_Locator file;
    OutputFileOf(job, std::uint32_t(n), Atlas::MakeFourCC("MooV"), file);
    std::unique_ptr<Rm_StitchOutput> out = media->CreateOutput(file);
    out->BeginWrite(width, height, 32, 0);
    // All rows go in one call. The stride is in bytes, four to a pixel: 2560 for a width of 640.
    out->WriteRows(rows.data(), height, std::ptrdiff_t(width) * 4);
    out->EndWrite();
  }
}

// All 60 frames are written beforehand and the manager is given no slaves, so each run has just
// the stitch left to do. The three runs share one job, which must survive the failed and the
// killed stitch.
TEST_F(FarmReliabilityTest, AnExistingMovieIsLeftAloneAndAStitchKilledHalfWayLeavesNoMovie) {
  Machine manager = Manager();
  const std::string job = Publish("Shot", 60, 0, "Shot.mov", true);
  WriteTwdiFrames(job, 60, 640, 480);
  const std::string movie = scratch + "out/Shot.mov";
  std::ofstream(movie) << "an older movie";
  {
    Process first(manager.program, {"--headless"}, manager.env);
    ASSERT_TRUE(first.WaitForLine("An error was encountered"));
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_TRUE(Lines(first, "Finished stitching").empty());
  }
  EXPECT_EQ(ReadText(movie), "an older movie");
  // The old movie has to go, or the next run would stop at it again.
  fs::remove(movie);
  {
    Process second(manager.program, {"--headless"}, manager.env);
    ASSERT_TRUE(second.WaitForLine("Started stitching job Shot"));
    // The kill leaves the stitcher no chance to delete its temporary file.
    second.Signal(SIGKILL);
    second.Wait();
  }
  // The movie gets its name only by the final move, so a stitch cut short must leave nothing under
  // it.
  EXPECT_FALSE(fs::exists(movie));
  {
    Process third(manager.program, {"--headless"}, manager.env);
    ASSERT_TRUE(third.WaitForLine("Finished stitching job Shot"));
    third.Signal(SIGTERM);
    EXPECT_EQ(third.Wait(), 0);
  }
  VideoImage::Vid_Input stitched(Atlas::FS_Locator(movie.c_str()));
  // Opening the movie and counting its frames shows that the third run began afresh and joined all
  // 60.
  EXPECT_EQ(stitched.FrameCount(), 60);
  EXPECT_FALSE(fs::exists(JobsRoot(manager) + job));
  // The half-written movie of the killed stitch is gone too.
  for (const auto& entry : fs::directory_iterator(scratch + "out"))
    EXPECT_EQ(entry.path().filename(), "Shot.mov") << entry.path();
}

}  // namespace
