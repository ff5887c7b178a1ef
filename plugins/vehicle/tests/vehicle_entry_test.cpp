// The entry: the size table, the resource-file rule, calls inside a
// generation, the first 'INTF' of a fresh record and 'FINI'.
#include <cstring>
#include <functional>

#include "plugins/vehicle/tests/vehicle_fixture.h"

namespace vehicle_test {
namespace {

// Sends selectors straight to the plug-in's entry and checks its answer codes: 0 for handled, 3
// for a short record or unknown selector, 6 for a missing resource file and 4 for a cancelled
// dialog. The record's life is followed from the first 'INTF' to a repeated 'FINI', by way of the
// key in the first four bytes of host.data. One test uses a host of its own, ReenteringHost, to
// call the entry while another call is still open.
TEST_F(VehicleTest, EverySelectorNeedsItsRecordSizeAndOthersAnswer3) {
  ASSERT_EQ(host.Init(), 0);
  struct Case {
    const char* selector;
    std::uint32_t minimum;
  };
  const Case cases[] = {{"ABOU", 48}, {"FCHN", 48}, {"FINI", 48}, {"INIT", 48}, {"INTF", 48}, {"CHEK", 56},
                        {"BMAP", 56}, {"GATR", 56}, {"GBLR", 56}, {"GENM", 56}, {"GINF", 56}, {"RMAP", 56},
                        {"TMAP", 56}, {"ICHN", 72}, {"UCHN", 72}, {"LCHN", 80}, {"PINF", 136}, {"DESC", 312},
                        {"SETM", 840}, {"INFO", 1088}};
  // Longer than the largest minimum, 1088, so one buffer serves every selector. It is cleared
  // before each call because a handler may have written into it.
  std::vector<unsigned char> record(2048);
  for (const Case& c : cases) {
    const std::uint32_t selector = Code(c.selector);
    std::fill(record.begin(), record.end(), 0);
    host.FillHeader(record.data());
    // One byte below the minimum must be refused; the exact minimum is accepted below.
    EXPECT_EQ(host.Call(selector, record.data(), c.minimum - 1), 3) << c.selector;
    if (selector == kPlugIn_INTF) continue;  // it would open the dialog
    std::fill(record.begin(), record.end(), 0);
    host.FillHeader(record.data());
    EXPECT_EQ(host.Call(selector, record.data(), c.minimum), 0) << c.selector;
  }
  // At its minimum 'PINF' is accepted and writes nothing.
  std::vector<unsigned char> pinf(136, 0xA5);
  // The header is filled in before the copy is taken, so any difference afterwards is a write by
  // the handler. The 0xA5 filling would reveal even a written zero.
  host.FillHeader(pinf.data());
  const std::vector<unsigned char> before = pinf;
  EXPECT_EQ(host.Call(Word("PINF").bits, pinf.data(), 136), 0);
  EXPECT_EQ(pinf, before);
  host.FillHeader(record.data());
  // The size is ample, so the answer 3 can only come from the unknown selector.
  EXPECT_EQ(host.Call(Word("XXXX").bits, record.data(), 2048), 3);
}

// 'INFO' is asked without an 'INIT' before it and must answer all the same. Both texts carry their
// length in byte 0.
TEST_F(VehicleTest, InfoNamesTheVehicleController) {
  PlugInInfoRecord info{};
  ASSERT_EQ(host.Call(kPlugIn_INFO, info), 0);
  EXPECT_EQ(info.id, Word("VEHC").bits);
  EXPECT_EQ(info.version, 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.name + 1), info.name[0]), "Vehicle");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.description + 1), info.description[0]), "Vehicle Controller");
  EXPECT_EQ(info.flags, 0x4000000Fu);
}

TEST_F(VehicleTest, OnlyInitAndInterfaceNeedTheResourceFile) {
  fs::remove(Home() / "Vehicle.rsc");
  EXPECT_EQ(host.Init(), 6);
  EXPECT_EQ(host.SetModel(1), 0);
  host.ClearRecords();
  PlugInGenerateModelRecord genm{};
  EXPECT_EQ(host.Call(kPlugIn_GENM, genm), 0);
  EXPECT_EQ(host.CallPlain(kPlugIn_INTF), 6);
  EXPECT_EQ(host.Count(kHost_RSET), 0) << "no handler ran for 'INTF'";
  // copy_file() throws when the target exists, so this relies on the removal above. 'INIT' then
  // succeeds, which shows that the earlier failure is not remembered.
  fs::copy_file(VEHICLE_RESOURCES, Home() / "Vehicle.rsc");
  EXPECT_EQ(host.Init(), 0);
}

// The host calls back into the plug-in while its 'GENM' is open.
class ReenteringHost : public VehicleHost {
 public:
  std::function<void()> during;

 protected:
  bool AnswerMore(std::uint32_t code, void* block, std::int32_t& answer) override {
    if (code == kHost_ALOC && during) {
      auto once = std::move(during);
      // Emptied before the call, because the inner call may allocate too and would otherwise start
      // itself again. A moved-from function has no guaranteed state, hence the explicit null.
      during = nullptr;
      once();
    }
    return VehicleHost::AnswerMore(code, block, answer);
  }
};

// The inner call is made from the 'ALOC' that storing the new record causes. Since inner starts at
// -1, the 0 proves that the call took place, and the untouched info.id proves that it was answered
// without filling the record.
TEST(VehicleEntry, ACallInsideAGenerationAnswers0WithoutItsHandler) {
  ReenteringHost host;
  PlugInInfoRecord info{};
  std::int32_t inner = -1;
  host.during = [&] { inner = host.Call(kPlugIn_INFO, info); };
  // 'GENM' of an instance without a block makes and stores its record.
  PlugInGenerateModelRecord genm{};
  EXPECT_EQ(host.Call(kPlugIn_GENM, genm), 0);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(info.id, 0u) << "the 'INFO' handler ran";
}

// The explanation counts as a completed call (0) and resets the host's resources once, just like a
// real dialog. It is shown a single time: the second 'INTF' opens the settings.
TEST_F(VehicleTest, TheFirstInterfaceOfAFreshRecordExplainsTheNextOpensTheDialog) {
  ASSERT_EQ(host.Init(), 0);
  User first;
  host.ClearRecords();
  EXPECT_EQ(Interface(host, first), 0);
  ASSERT_EQ(first.boxes.size(), 1u);
  EXPECT_EQ(first.boxes[0],
            "The Vehicle plug-in prepares proxy shapes (chassis & wheels) for Bullet simulation. Please link child "
            "objects to the plug-in and then open it at frame 0");
  EXPECT_EQ(first.settingsShown, 0);
  EXPECT_EQ(host.Count(kHost_RSET), 1);

  User second;
  second.ok = false;
  host.ClearRecords();
  EXPECT_EQ(Interface(host, second), 4);
  EXPECT_EQ(second.settingsShown, 1);
  EXPECT_EQ(host.Count(kHost_RSET), 1);
}

TEST_F(VehicleTest, FinishTwiceLeavesTheBlockNamingNoRecord) {
  ASSERT_EQ(host.Init(), 0);
  const std::vector<unsigned char> stored = Stored();
  std::uint32_t key;
  // The key is copied in the machine's own byte order, unlike the big-endian record behind it.
  std::memcpy(&key, host.data.data(), 4);
  EXPECT_NE(key, 0u);
  // The second round finds a key of 0 and must still answer 0, with the stored form unchanged, so
  // the settings outlive the record.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(host.CallPlain(kPlugIn_FINI), 0);
    std::memcpy(&key, host.data.data(), 4);
    EXPECT_EQ(key, 0u) << "after 'FINI' " << i + 1;
    EXPECT_EQ(Stored(), stored);
  }
}

}  // namespace
}  // namespace vehicle_test
