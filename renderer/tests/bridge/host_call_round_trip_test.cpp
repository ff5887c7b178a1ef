// Calls packed as the renderer process packs them and answered by the
// host's forwarding on the same record, with the program's doubles of the
// host API behind it: what the caller gave is what the host function gets,
// and the host's outputs come back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host_api_doubles.h"
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/process/HostCallRecord.h"

namespace {

bool Loopback(unsigned char* record, std::int32_t* result) {
  *result = HostAPI(record);
  return true;
}

class HostCallRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override { Calls() = HostApiCalls{}; }
  std::int32_t Send(HostCallPlaces* places = nullptr) {
    HostCallPlaces own;
    std::int32_t result = -99;
    EXPECT_TRUE(SendHostCall(record_.data(), Loopback, places ? places : &own, &result));
    return result;
  }
  std::vector<unsigned char> record_ = std::vector<unsigned char>(kHostCallRecordSize, 0);
};

TEST_F(HostCallRoundTripTest, ArgumentsReachTheHostFunctionAndOutputsComeBack) {
  SetHostCallFunction(record_.data(), 0);  // TW_GetAPIVersion
  SetHostCallArg(record_.data(), 1, type_End, std::uint64_t(0));
  EXPECT_EQ(Send(), 0x0900);

  SetHostCallFunction(record_.data(), 19);  // TW_SetControlTitle
  SetHostCallArg(record_.data(), 1, type_Control, std::uint64_t(0x80000001u));
  SetHostCallArg(record_.data(), 2, type_CString, "Glow amount");
  SetHostCallArg(record_.data(), 3, type_End, std::uint64_t(0));
  Send();
  EXPECT_EQ(Calls().handle, 0x80000001u);
  EXPECT_EQ(Calls().text, "Glow amount");

  SetHostCallArg(record_.data(), 2, type_CString, static_cast<const void*>(nullptr));
  Send();
  EXPECT_EQ(Calls().text, "");

  char title[16] = {};
  std::int32_t size = sizeof title;
  HostCallPlaces places;
  SetHostCallFunction(record_.data(), 21);  // TW_GetControlTitle
  SetHostCallArg(record_.data(), 1, type_Control, std::uint64_t(9));
  SetHostCallArg(record_.data(), 2, type_Buffer, title, static_cast<std::uint32_t>(size));
  SetHostCallArg(record_.data(), 3, type_SInt32, &size);
  SetHostCallArg(record_.data(), 4, type_End, std::uint64_t(0));
  const std::int32_t given = size;
  Send(&places);
  CopyHostCallOutput(record_.data(), places, 3, &size, 4);
  CopyHostCallText(record_.data(), places, 2, title, given);
  EXPECT_EQ(Calls().handle, 9u);
  EXPECT_EQ(size, 4);
  EXPECT_STREQ(title, "Glow");
}

}  // namespace
