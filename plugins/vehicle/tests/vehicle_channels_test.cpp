// The control channels: their declaration, reading them at a frame and
// writing them when the settings are confirmed.
#include <cmath>
#include <cstring>

#include "plugins/vehicle/tests/vehicle_fixture.h"

namespace vehicle_test {
namespace {

double Value(const std::vector<unsigned char>& bytes) {
  double v;
  std::memcpy(&v, bytes.data(), 8);
  return v;
}

std::vector<unsigned char> Bytes(double v) {
  std::vector<unsigned char> b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}

TEST_F(VehicleTest, TheControlFolderDeclaresFourRealChannelsWithTheRecordsValues) {
  ASSERT_EQ(host.Init(), 0);
  host.ClearRecords();
  PlugInChannelsRecord ichn{};
  // "Brake" refused: the call still succeeds.
  host.refusals.push_back({kHost_ACHN, 3, 3});
  ASSERT_EQ(host.Call(kPlugIn_ICHN, ichn), 0);
  const auto blocks = host.Blocks(kHost_ACHN);
  ASSERT_EQ(blocks.size(), 6u);
  const struct {
    const char* kind;
    const char* name;
  } expected[] = {{"LABL", "Control"}, {"REAL", "Force"}, {"REAL", "Brake"},
                  {"REAL", "Speed Max"}, {"REAL", "Steering"}, {"LEND", ""}};
  for (std::size_t i = 0; i < 6; ++i) {
    HostAddChannelBlock b;
    std::memcpy(&b, blocks[i].data(), sizeof b);
    EXPECT_EQ(b.tag, std::int32_t(i + 1));
    EXPECT_EQ(b.type, Code(expected[i].kind)) << i;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.name + 1), b.name[0]), expected[i].name);
    EXPECT_EQ(b.newId, 0) << "cleared before each call";
    EXPECT_EQ(b.defaultValue == nullptr, i == 0 || i == 5) << i;
  }
  // The starting values as declared (the host's tags 2 to 5).
  EXPECT_EQ(Value(host.declaredValues[2]), 1.0);
  EXPECT_EQ(Value(host.declaredValues[4]), 1000.0);
  EXPECT_EQ(Value(host.declaredValues[5]), 0.0);

  // 'LCHN' reads the three declared ones at the frame; the brake stays.
  for (std::int32_t id : {1002, 1003, 1004, 1005}) host.channelValues[id] = Bytes(0.25 * id);
  host.ClearRecords();
  PlugInLoadChannelsRecord lchn{};
  ASSERT_EQ(host.Call(kPlugIn_LCHN, lchn), 0);
  std::vector<std::int32_t> read;
  for (const auto& b : host.Blocks(kHost_GCHN)) {
    HostChannelValueBlock v;
    std::memcpy(&v, b.data(), sizeof v);
    read.push_back(v.channel);
    EXPECT_EQ(v.type, Word("REAL").bits);
  }
  // Ids as the host answered: Force 1002, Speed Max 1004, Steering 1005.
  EXPECT_EQ(read, (std::vector<std::int32_t>{1002, 1004, 1005}));
  EXPECT_EQ(BigEndianFloat(Stored(), 8), float(0.25 * 1002));
  EXPECT_EQ(BigEndianFloat(Stored(), 12), 0.0f) << "the brake kept its value";
  EXPECT_EQ(BigEndianFloat(Stored(), 16), float(0.25 * 1004));
  EXPECT_EQ(BigEndianFloat(Stored(), 20), float(0.25 * 1005));
}

// A channel whose value is no float (not a number, or past the float's
// range) leaves the record's value as it was.
TEST_F(VehicleTest, ChannelValuesThatAreNoFloatLeaveTheRecordsValues) {
  ASSERT_EQ(host.Init(), 0);
  PlugInChannelsRecord ichn{};
  ASSERT_EQ(host.Call(kPlugIn_ICHN, ichn), 0);
  const std::vector<unsigned char> before = Stored();
  const double values[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300};
  for (double v : values) {
    for (std::int32_t id : {1002, 1003, 1004, 1005}) host.channelValues[id] = Bytes(v);
    PlugInLoadChannelsRecord lchn{};
    ASSERT_EQ(host.Call(kPlugIn_LCHN, lchn), 0) << v;
    EXPECT_EQ(Stored(), before) << v;
  }
  // Read again once the channels hold numbers.
  host.channelValues[1005] = Bytes(-12.5);
  PlugInLoadChannelsRecord lchn{};
  ASSERT_EQ(host.Call(kPlugIn_LCHN, lchn), 0);
  EXPECT_EQ(BigEndianFloat(Stored(), 20), -12.5f);
}

TEST_F(VehicleTest, ConfirmingTheSettingsWritesTheFourValuesAsDoubles) {
  StartAtFrameZero();
  PlugInChannelsRecord ichn{};
  ASSERT_EQ(host.Call(kPlugIn_ICHN, ichn), 0);
  host.channelValues.clear();
  User user;
  user.steps.push_back([](TW_Dialog d) {
    TW_SetEditTextString(TW_FindControlByID(d, 7), "3.5");
    TW_SetEditTextString(TW_FindControlByID(d, 8), "0.75");
  });
  ASSERT_EQ(Interface(host, user), 0);
  ASSERT_EQ(host.channelValues.size(), 4u);
  EXPECT_EQ(Value(host.channelValues[1002]), 3.5);
  EXPECT_EQ(Value(host.channelValues[1003]), 0.75);
  EXPECT_EQ(Value(host.channelValues[1004]), 1000.0);
  EXPECT_EQ(Value(host.channelValues[1005]), 0.0);
}

}  // namespace
}  // namespace vehicle_test
