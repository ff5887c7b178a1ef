// The 32-bit bridge process driven by the renderer's bridge client: opening
// libraries, the record conversion of the model-data requests (the relay
// plays the renderer and checks what arrives), the instance data pulled in
// pieces, and plug-ins that crash or hang.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "renderer/Source/BridgePlugins.h"
#include "renderer/Source/PluginCallbacks.h"
#include "renderer/Source/host_api/BridgeClient.h"
#include "renderer/Source/host_api/HostServices.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/bridge32/BridgeChannel.h"
#include "renderer_fixture.h"

namespace {

using Atlas::LoadLE32;
using Atlas::MakeFourCC;
using Atlas::StoreLE32;
using Atlas::StoreLE64;

#if defined(BRIDGE32_PATH)
constexpr const char* kBridge = BRIDGE32_PATH;
const std::string kPlugins = std::string(TEST_PLUGIN32_DIR) + "/";
#else
constexpr const char* kBridge = nullptr;
const std::string kPlugins;
#endif

constexpr std::uint64_t kGroupHandle = 0x00007f0012345678ull;

class Bridge32Test : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    if (!kBridge) GTEST_SKIP() << "no i386 tool chain at configure time: the 32-bit bridge is not built";
    log_ = Scratch() + "bridge.log";
    setenv("BRIDGE_TEST_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    if (!host_.empty()) SetHostRecord(nullptr);
    unsetenv("BRIDGE_TEST_LOG");
    RendererTest::TearDown();
  }
  // This process as the host that renders in its own process (no link);
  // the bridge it starts is the built one beside this program.
  void BeHostBesideTheBridge() {
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                        "PluginBridge32"));
    host_.assign(kHostRecordSize, 0);
    std::snprintf(reinterpret_cast<char*>(host_.data() + kHRProgramPathBuffer), kHRPathCapacity, "%sRadeda",
                  Home().c_str());
    SetHostRecord(host_.data());
  }

  // The relay as the renderer would answer: groups by their handle, a
  // 264-byte attribute record, and a note of every request.
  BridgeRelay Renderer() {
    BridgeRelay r;
    r.memory = [this](std::uint64_t address, std::uint32_t count, unsigned char* out) {
      pieces_.push_back(count);
      const std::uint64_t offset = address - reinterpret_cast<std::uintptr_t>(instance_.data());
      if (offset > instance_.size() || count > instance_.size() - offset) return 3;
      std::memcpy(out, instance_.data() + offset, count);
      return 0;
    };
    r.modelData = [this](std::uint32_t code, unsigned char* x, std::uint32_t length, std::uint32_t* reply) {
      requests_[code].push_back(std::vector<unsigned char>(x, x + length));
      *reply = length;
      if (code == MakeFourCC("GETG")) {
        StoreLE64(x + 16, kGroupHandle);
        std::uint64_t five;
        const double one = 1.0;
        std::memcpy(&five, &one, 8);
        StoreLE64(x + 40 + 5 * 8, five);
      } else if (code == MakeFourCC("GATR") || code == MakeFourCC("TATR")) {
        if (Atlas::LoadLE64(x + 8) != kGroupHandle) return 3;
        x[24 + 263] = 0x5A;
        *reply = 24 + 264;
      } else if (code == MakeFourCC("ADDF")) {
        StoreLE32(x + 12, 0x12345);
      } else if (code == MakeFourCC("DUPG")) {
        StoreLE64(x + 16, kGroupHandle + 16);
      }
      return 0;
    };
    r.abortRequested = [this] { return abort_; };
    return r;
  }

  std::int32_t Open(const std::string& plugin, std::string* reason = nullptr,
                    const std::vector<std::string>& arguments = {}) {
    std::string text;
    return client_.Open(kBridge, plugin, reason ? reason : &text, arguments);
  }
  // One call of the 24-byte header alone ('INIT', 'FINI') or 'GENM'.
  std::int32_t Call(std::uint32_t selector, std::int32_t dataSize = 0) {
    unsigned char record[32] = {};
    StoreLE32(record + 4, static_cast<std::uint32_t>(dataSize));
    std::int32_t code = 0;
    unsigned char text[256];
    failure_ = BridgeFailure{};
    return client_.Call(selector, record, selector == MakeFourCC("GENM") ? 32 : 24,
                        reinterpret_cast<std::uintptr_t>(instance_.data()), Renderer(), &code, text, &failure_);
  }
  std::vector<std::string> Log() const { return ReadLines(log_); }

  BridgeClient client_;
  BridgeFailure failure_;
  std::vector<unsigned char> instance_;
  std::vector<std::uint32_t> pieces_;
  std::map<std::uint32_t, std::vector<std::vector<unsigned char>>> requests_;
  bool abort_ = false;
  std::string log_;
  std::vector<unsigned char> host_;
};

TEST_F(Bridge32Test, OpeningLibraries) {
  const struct {
    std::string library;
    std::int32_t status;
    std::string reason;  // part of the bridge's text
  } cases[] = {
      {kPlugins + "main_only32.plm", 0, ""},
      {kPlugins + "noentry32.plm", 1, ""},
      {kPlugins + "missing32.plm", 2, "No such file"},
      // A 64-bit library does not load in the bridge.
      {std::string(MODEL_PROBE_PATH).replace(std::string(MODEL_PROBE_PATH).size() - 4, 0, "_64"), 2,
       "wrong ELF class: ELFCLASS64"},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(Open(c.library, &reason), c.status) << c.library;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // A library that failed is not held; one without an entry stays until closed.
    EXPECT_EQ(client_.Running(), c.status != 2) << c.library;
    EXPECT_EQ(client_.Close(), 0);
    EXPECT_FALSE(client_.Running());
  }
}

// A bridge program that is missing or cannot run is named with the
// system's reason, in the answer and on standard error.
TEST_F(Bridge32Test, ABridgeThatCannotStartIsNamedWithTheReason) {
  const std::string plain = Home() + "PluginBridge32";
  std::ofstream(plain) << "not a program";
  const struct {
    std::string program;
    const char* why;
  } cases[] = {
      {Home() + "missing/PluginBridge32", "No such file or directory"},
      {plain, "Permission denied"},
  };
  for (const auto& c : cases) {
    BridgeClient client;
    std::string reason;
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.Open(c.program, kPlugins + "convert32.plm", &reason), 2) << c.program;
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string expected = "the 32-bit bridge " + c.program + " did not start (" + c.why + ")";
    EXPECT_EQ(reason, expected);
    EXPECT_NE(errors.find(expected), std::string::npos) << errors;
    EXPECT_FALSE(client.Running());
  }
}

TEST_F(Bridge32Test, TheInstanceDataIsPulledInPiecesAndNoneMeansNullAndZero) {
  ASSERT_EQ(Open(kPlugins + "convert32.plm"), 0);
  instance_.resize(10000);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < instance_.size(); ++i) {
    instance_[i] = static_cast<unsigned char>(i * 7);
    sum = sum * 31 + instance_[i];
  }
  EXPECT_EQ(Call(MakeFourCC("INIT"), 10000), 0);
  EXPECT_EQ(pieces_, (std::vector<std::uint32_t>{4096, 4096, 1808}));
  EXPECT_EQ(Call(MakeFourCC("FINI")), 0);
  EXPECT_EQ(Call(MakeFourCC("INIT"), 0), 0);
  EXPECT_EQ(pieces_.size(), 3u);
  EXPECT_EQ(Log(), (std::vector<std::string>{"INIT data 1 size 10000 sum " + std::to_string(sum),
                                             "INIT data 0 size 0 sum 0"}));
}

TEST_F(Bridge32Test, ModelDataRequestsAreConvertedBothWays) {
  ASSERT_EQ(Open(kPlugins + "convert32.plm"), 0);
  ASSERT_EQ(Call(MakeFourCC("INIT")), 0);
  ASSERT_EQ(Call(MakeFourCC("GENM")), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "INIT data 0 size 0 sum 0",
                       // The same renderer group gives the same 32-bit handle; the matrices arrive.
                       "GETG 0 0 same 1 placement 1",
                       // The second 'GATR' is the kept copy; its last byte is the renderer's.
                       "GATR 0 0 same 1 byte 90", "TATR 0",
                       // 0x12345 back gives its low 16 bits.
                       "ADDF 0 count 2345 index 77",
                       "GETC 0 byte4 5", "GETC huge 3", "DUPG 0 new 1",
                       // An unknown handle is refused without a request; the bridge runs on.
                       "GETV unknown 3", "EXUV 8", "ZZZZ 2"}));
  EXPECT_EQ(requests_[MakeFourCC("GATR")].size(), 1u);
  EXPECT_EQ(requests_.count(MakeFourCC("GETV")), 0u);
  const auto& addf = requests_[MakeFourCC("ADDF")].at(0);
  EXPECT_EQ(addf.size(), 32u);
  EXPECT_EQ(LoadLE32(addf.data() + 12), 0x1234u);
  EXPECT_EQ(LoadLE32(addf.data() + 28), 77u);
  // 'GETC' of a 20-byte record: 24 bytes, the record from X+4.
  ASSERT_EQ(requests_[MakeFourCC("GETC")].size(), 1u);
  const auto& getc = requests_[MakeFourCC("GETC")][0];
  ASSERT_EQ(getc.size(), 24u);
  for (int i = 4; i < 20; ++i) EXPECT_EQ(getc[4 + i], i + 1) << i;
  // 'DUPG' carries both matrices bit for bit, and the group's renderer handle.
  const auto& dup = requests_[MakeFourCC("DUPG")].at(0);
  ASSERT_EQ(dup.size(), 280u);
  EXPECT_EQ(Atlas::LoadLE64(dup.data() + 8), kGroupHandle);
  for (int i = 0; i < 16; ++i) {
    double t, b;
    std::memcpy(&t, dup.data() + 24 + 8 * i, 8);
    std::memcpy(&b, dup.data() + 152 + 8 * i, 8);
    EXPECT_EQ(t, 1.0 / (i + 3));
    EXPECT_EQ(b, -1.0 / (i + 7));
  }
  EXPECT_EQ(Call(MakeFourCC("FINI")), 0);
  EXPECT_EQ(client_.Close(), 0);
}

TEST_F(Bridge32Test, AKeptAnswerBeyondTheBudgetAnswersNoMemory) {
  // Room for the group's entry and one kept answer, not a second.
  ASSERT_EQ(Open(kPlugins + "convert32.plm", nullptr, {"--budget", "400"}), 0);
  ASSERT_EQ(Call(MakeFourCC("GENM")), 0);
  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[1], "GATR 0 0 same 1 byte 90");
  EXPECT_EQ(log[2], "TATR 1");
}

TEST_F(Bridge32Test, APluginThatCrashesEndsItsBridgeAndTheRun) {
  ASSERT_EQ(Open(kPlugins + "crash32.plm"), 0);
  const pid_t bridge = client_.Process();
  ASSERT_EQ(Call(MakeFourCC("INIT")), 0);
  EXPECT_EQ(Call(MakeFourCC("GENM")), kBridgeStopped);
  EXPECT_EQ(failure_.code, 9);
  EXPECT_EQ(failure_.text, "The plug-in crash32.plm stopped in the 32-bit bridge during 'GENM' (signal 11).");
  EXPECT_EQ(requests_[MakeFourCC("ADDV")].size(), 4u);
  // Reaped: no process and no zombie is left.
  EXPECT_FALSE(client_.Running());
  EXPECT_EQ(kill(bridge, 0), -1);
  // The rest of the run answers at once, and closing succeeds.
  EXPECT_EQ(Call(MakeFourCC("FINI")), kBridgeStopped);
  EXPECT_EQ(failure_.code, 0);
  EXPECT_EQ(client_.Close(), 0);
  // The next run starts a fresh bridge.
  EXPECT_EQ(Open(kPlugins + "convert32.plm"), 0);
  EXPECT_EQ(Call(MakeFourCC("INIT")), 0);
}

// The client serves the bridge's requests only during a call: a plug-in's
// host-API call while its library loads and its callback while it unloads
// are answered in the bridge with their failure, and neither ends the run.
TEST_F(Bridge32Test, RequestsOutsideACallAreRefusedInTheBridge) {
  ASSERT_EQ(Open(kPlugins + "onload32.plm"), 0);
  const pid_t bridge = client_.Process();
  EXPECT_EQ(Call(MakeFourCC("INIT")), 0);
  EXPECT_EQ(client_.Close(), 0);
  EXPECT_EQ(kill(bridge, 0), -1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"load width 0", "INIT data 0 size 0 sum 0", "unload GETG 3"}));
  EXPECT_EQ(requests_.count(MakeFourCC("GETG")), 0u);
}

// Any plug-in with only a 32-bit build opens in the bridge, but only a
// model plug-in's run (its callback the model table) has a context the
// model requests can use: a flare's context is no model plug-in's, and its
// requests are refused, not served on it.
TEST_F(Bridge32Test, ModelRequestsOfARunThatIsNoModelPluginsAreRefused) {
  BeHostBesideTheBridge();
  PlugInEntryProc entry = nullptr;
  Atlas::SharedLibrary* library = nullptr;
  std::int32_t status = -1;
  OpenBridgePlugin((kPlugins + "convert32.plm").c_str(), &entry, &library, &status);
  ASSERT_EQ(status, 0);
  auto flare = std::make_unique<FlarePluginContext>();
  flare->header.callback = FlareHost;
  flare->header.refcon = flare.get();
  PlugInGenerateModelRecord generate{};
  generate.header = flare->header;
  EXPECT_EQ(entry(kPlugIn_GENM, sizeof generate, &generate), 0);
  std::int32_t closed = 0;
  CloseBridgePlugin(&closed);
  EXPECT_EQ(closed, 0);
  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 7u);
  EXPECT_EQ(log[0], "GETG 3 3 same 0 placement 0");
  for (const char* answer : {"GATR 3 3", "TATR 3", "ADDF 3", "GETC 3", "DUPG 3"}) {
    bool seen = false;
    for (const std::string& line : log) seen = seen || line.rfind(answer, 0) == 0;
    EXPECT_TRUE(seen) << answer;
  }
}

// This process's children of that name.
std::vector<pid_t> Children(const std::string& name) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && line.substr(open + 1, close - open - 1) == name) found.push_back(std::stoi(pid));
  }
  return found;
}

// A job whose renderer process died between 'OPLG' and 'CPLG' leaves its
// bridge to the host's end of the job, which ends it.
TEST_F(Bridge32Test, TheJobsEndEndsABridgeLeftOpen) {
  BeHostBesideTheBridge();
  std::vector<unsigned char> command(kBridgeCommandRecordSize, 0);
  StoreLE32(command.data() + kBRSubCode, kPlugOpenLibrary);
  const std::string path = kPlugins + "convert32.plm";
  std::memcpy(command.data() + kPlugPath, path.c_str(), path.size() + 1);
  PluginLibraryExec(command.data());
  ASSERT_EQ(LoadLE32(command.data() + kBRBody), 0u);
  const std::vector<pid_t> bridges = Children("PluginBridge32");
  ASSERT_EQ(bridges.size(), 1u);
  EndPluginRuns();
  EXPECT_EQ(kill(bridges[0], 0), -1) << "ended and reaped";
  EndPluginRuns();  // nothing left to end
}

// A crash in the run's first or last call ends the bridge as one in
// 'GENM' does, and the next run has a bridge of its own.
TEST_F(Bridge32Test, ACrashInInitOrFiniEndsTheBridgeNamingTheSelector) {
  for (const std::uint32_t code : {MakeFourCC("INIT"), MakeFourCC("FINI")}) {
    const std::string selector = Atlas::FourCCText(code);
    setenv("BRIDGE_TEST_CRASH_IN", selector.c_str(), 1);
    ASSERT_EQ(Open(kPlugins + "crash32.plm"), 0) << selector;
    const pid_t bridge = client_.Process();
    if (code == MakeFourCC("FINI")) ASSERT_EQ(Call(MakeFourCC("INIT"), 0), 0);
    EXPECT_EQ(Call(code), kBridgeStopped) << selector;
    EXPECT_EQ(failure_.code, 9) << selector;
    EXPECT_EQ(failure_.text,
              "The plug-in crash32.plm stopped in the 32-bit bridge during '" + selector + "' (signal 11).");
    EXPECT_EQ(kill(bridge, 0), -1) << selector;
    EXPECT_EQ(client_.Close(), 0) << selector;
  }
  unsetenv("BRIDGE_TEST_CRASH_IN");
  ASSERT_EQ(Open(kPlugins + "convert32.plm"), 0);
  EXPECT_EQ(Call(MakeFourCC("INIT")), 0);
  EXPECT_EQ(client_.Close(), 0);
}

TEST_F(Bridge32Test, AHangIsEndedOnlyOnceTheAbortIsAsked) {
  ASSERT_EQ(Open(kPlugins + "hang32.plm"), 0);
  const pid_t bridge = client_.Process();
  abort_ = true;
  EXPECT_EQ(Call(MakeFourCC("GENM")), kBridgeStopped);
  EXPECT_EQ(failure_.code, 11);
  EXPECT_EQ(failure_.text, "The plug-in hang32.plm did not answer in 'GENM' and was ended.");
  EXPECT_EQ(kill(bridge, 0), -1);
}

}  // namespace
