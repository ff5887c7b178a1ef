// The records of the instances, seen from inside the library.  The key in
// word 0 of the instance's block:
// a block whose word 0 holds the address of a live record is no reference
// to that record (the allocator may give a record of this run the address a
// record of an earlier run had).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/byte_order.h"
#include "plugins/vehicle/source/vehicle_tag.h"
#include "plugins/vehicle/tests/vehicle_host.h"

namespace vehicle_test {
namespace {

std::uint32_t WordZero(const VehicleHost& host) {
  std::uint32_t w;
  std::memcpy(&w, host.data.data(), 4);
  return w;
}

TEST(VehicleKeys, AWordZeroHoldingALiveRecordsAddressIsReadFromTheBlock) {
  VehicleHost live;
  PlugInChannelsRecord ichn{};
  ASSERT_EQ(live.Call(kPlugIn_ICHN, ichn), 0);
  const CVehicleTag* tag = FindLiveVehicleTag(WordZero(live));
  ASSERT_NE(tag, nullptr);

  VehicleHost reopened;
  reopened.data = live.data;
  reopened.dataPresent = true;
  const std::uint32_t address = std::uint32_t(reinterpret_cast<std::uintptr_t>(tag));
  std::memcpy(reopened.data.data(), &address, 4);
  Atlas::StoreBE32(&reopened.data[4 + 6 * 4], 4);  // forward direction +z in the block's own record
  ASSERT_EQ(reopened.Call(kPlugIn_ICHN, ichn), 0);
  EXPECT_NE(FindLiveVehicleTag(WordZero(reopened)), tag);
  std::vector<unsigned char> rig;
  ASSERT_EQ(reopened.RequestRig(rig), 0);
  EXPECT_EQ(BigEndianWord(rig, 40), 4u) << "the block's own record, not the live one";
  EXPECT_EQ(tag->forwardDirection, 1);
}

// 'FINI' after 'FINI': the second finds no record in the block, and the one
// it makes from the block's bytes goes again.
TEST(VehicleLife, FinishTwiceLeavesNoLiveRecord) {
  const std::size_t before = LiveVehicleTagCount();
  VehicleHost host;
  PlugInChannelsRecord ichn{};
  ASSERT_EQ(host.Call(kPlugIn_ICHN, ichn), 0);
  EXPECT_EQ(LiveVehicleTagCount(), before + 1);
  for (int i = 0; i < 2; ++i) {
    PlugInPlainRecord fini{};
    ASSERT_EQ(host.Call(kPlugIn_FINI, fini), 0);
    EXPECT_EQ(LiveVehicleTagCount(), before) << "after 'FINI' " << i + 1;
    EXPECT_EQ(WordZero(host), 0u);
  }
}

// A block copied to another instance, the instances ended in either order,
// with calls out of order between: each instance ends with its own record.
TEST(VehicleLife, CopiedBlocksEndedInAnyOrderLeaveNoLiveRecord) {
  for (bool originalFirst : {true, false}) {
    const std::size_t before = LiveVehicleTagCount();
    VehicleHost original;
    PlugInChannelsRecord ichn{};
    ASSERT_EQ(original.Call(kPlugIn_ICHN, ichn), 0);
    PlugInLoadChannelsRecord lchn{};
    ASSERT_EQ(original.Call(kPlugIn_LCHN, lchn), 0);
    ASSERT_EQ(original.Call(kPlugIn_ICHN, ichn), 0);  // declared twice
    const std::uint32_t key = WordZero(original);
    VehicleHost copy;
    copy.data = original.data;
    copy.dataPresent = true;
    PlugInPlainRecord fini{};
    VehicleHost& first = originalFirst ? original : copy;
    VehicleHost& second = originalFirst ? copy : original;
    ASSERT_EQ(first.Call(kPlugIn_FINI, fini), 0);
    EXPECT_EQ(FindLiveVehicleTag(key) != nullptr, !originalFirst) << "the original's record lives on its own";
    ASSERT_EQ(second.Call(kPlugIn_FINI, fini), 0);
    EXPECT_EQ(LiveVehicleTagCount(), before) << originalFirst;
    EXPECT_EQ(WordZero(original), 0u);
    EXPECT_EQ(WordZero(copy), 0u);
  }
}

}  // namespace
}  // namespace vehicle_test
