// Host-API calls forwarded by the one template every forwarded function
// uses, answered by the host's forwarding on the same record with the
// program's doubles of the host API: the parameters each letter of the
// host's table names arrive as the host function declares them, and the
// outputs come back into the caller's variables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "host_api_doubles.h"
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/process/HostApiForwarding.h"

namespace {

std::vector<unsigned char> gRecord(kHostCallRecordSize, 0);

bool Loopback(unsigned char* record, std::int32_t* result) {
  *result = HostAPI(record);
  return true;
}

template <class T>
T Handle(std::uintptr_t value) {
  return reinterpret_cast<T>(value);
}

class HostApiForwardingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Calls() = HostApiCalls{};
    ForwardingChannel() = HostCallChannel{[] { return gRecord.data(); }, Loopback};
  }
  void TearDown() override { ForwardingChannel() = HostCallChannel{}; }
};

TEST_F(HostApiForwardingTest, EachKindOfParameterArrivesAndComesBack) {
  EXPECT_EQ((ForwardHostCall<FindHostCall("GetAPIVersion"), std::int32_t>([] { return std::int32_t(-1); })), 0x0900);

  ForwardHostCall<FindHostCall("SetControlTitle"), void>([] {}, Handle<TW_Control>(0x80000001u), "Glow amount");
  EXPECT_EQ(Calls().handle, 0x80000001u);
  EXPECT_EQ(Calls().text, "Glow amount");

  const auto stream = Handle<TW_Stream>(0x1234abcd);
  EXPECT_EQ((ForwardHostCall<FindHostCall("WriteUInt16"), std::int32_t>([] { return std::int32_t(-1); }, stream,
                                                                         std::uint16_t(0x1234))),
            3);
  EXPECT_EQ(Calls().handle, 0x1234abcdu);
  EXPECT_EQ(Calls().integer, 0x1234);
  EXPECT_EQ((ForwardHostCall<FindHostCall("WriteFloat64"), std::int32_t>([] { return std::int32_t(-1); }, stream,
                                                                          1.0)),
            4);
  EXPECT_EQ(Calls().real, 1.0);

  // The host's title is cut to the caller's buffer, nothing written past it.
  char title[6];
  std::memset(title, '#', sizeof title);
  std::int32_t size = 3;
  ForwardHostCall<FindHostCall("GetControlTitle"), void>([] {}, Handle<TW_Control>(9), title, &size);
  EXPECT_EQ(size, 4);
  EXPECT_STREQ(title, "Gl");
  EXPECT_EQ(title[3], '#');
}

TEST_F(HostApiForwardingTest, ACallThatCannotBeSentAnswersItsFailureAndTouchesNothing) {
  const std::string huge(kHostCallRecordSize, 'x');
  ForwardHostCall<FindHostCall("SetControlTitle"), void>([] {}, Handle<TW_Control>(1), huge.c_str());
  EXPECT_EQ(Calls().count, 0);

  ForwardingChannel() = HostCallChannel{};  // no link
  char title[8] = "kept";
  std::int32_t size = 8;
  ForwardHostCall<FindHostCall("GetControlTitle"), void>([] {}, Handle<TW_Control>(9), title, &size);
  EXPECT_STREQ(title, "kept");
  EXPECT_EQ(size, 8);
  EXPECT_EQ((ForwardHostCall<FindHostCall("GetAPIVersion"), std::int32_t>([] { return std::int32_t(-7); })), -7);
  EXPECT_EQ(Calls().count, 0);
}

// The record as it reaches the host, kept for the test to read.
std::vector<unsigned char> gSent;

bool Capture(unsigned char* record, std::int32_t* result) {
  gSent.assign(record, record + kHostCallRecordSize);
  *result = 0;
  return true;
}

std::uint32_t SentWord(std::uint32_t at) { return Atlas::LoadLE32(&gSent[at]); }
std::uint32_t SentType(int slot) { return SentWord(kHostCallArgSize * slot + kHostArgType); }
std::uint32_t SentData(int slot) { return SentWord(kHostCallArgSize * slot + kHostArgOffset); }
std::string SentText(int slot) { return reinterpret_cast<const char*>(&gSent[SentData(slot)]); }

// What the proxies put into the record, each as the host reads it: the
// number, every argument up to the end marker and the end marker itself.
TEST_F(HostApiForwardingTest, TheRecordCarriesEachArgumentAsTheHostReadsIt) {
  ForwardingChannel() = HostCallChannel{[] { return gRecord.data(); }, Capture};
  const struct {
    const char* what;
    void (*call)();
    std::uint32_t number;
    int endSlot;
    void (*check)();
  } cases[] = {
      {"a list item",
       [] { ForwardHostCall<FindHostCall("InsertListItem"), void>([] {}, Handle<TW_Control>(0x80000007u), 2, "item"); },
       49, 4,
       [] {
         EXPECT_EQ(SentWord(SentData(1)), 0x80000007u);
         EXPECT_EQ(SentWord(SentData(2)), 2u);
         EXPECT_EQ(SentText(3), "item");
       }},
      // The whole text, whatever the count; the count beside it.
      {"a text drawn", [] { ForwardHostCall<FindHostCall("DrawText"), void>([] {}, Handle<TW_Context>(5), "WXYZ", 2); },
       99, 4,
       [] {
         EXPECT_EQ(SentText(2), "WXYZ");
         EXPECT_EQ(SentWord(SentData(3)), 2u);
       }},
      {"a cursor", [] { ForwardHostCall<FindHostCall("MakeCursor"), TW_Cursor>([] { return TW_Cursor{}; }, 128); }, 201,
       2,
       [] {
         EXPECT_EQ(SentType(1), type_SInt32);
         EXPECT_EQ(SentWord(SentData(1)), 128u);
       }},
      // Seven arguments, the end marker intact in slot 8.
      {"an extended list item",
       [] {
         ForwardHostCall<FindHostCall("InsertListItemEx"), std::int32_t>([] { return std::int32_t(-1); },
                                                                         Handle<TW_Control>(0x80000007u), 1, "ex", 77,
                                                                         3, 4, TW_ExtraData(0x1234));
       },
       212, 8,
       [] {
         EXPECT_EQ(SentText(3), "ex");
         EXPECT_EQ(SentWord(SentData(4)), 77u);
         EXPECT_EQ(SentWord(SentData(7)), 0x1234u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gSent.clear();
    c.call();
    ASSERT_EQ(gSent.size(), kHostCallRecordSize);
    EXPECT_EQ(SentWord(0), c.number);
    EXPECT_EQ(SentType(c.endSlot), type_End);
    for (int slot = 1; slot < c.endSlot; ++slot) EXPECT_NE(SentType(slot), type_End) << slot;
    c.check();
  }
}

}  // namespace
