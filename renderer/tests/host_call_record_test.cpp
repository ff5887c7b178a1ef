// Packing forwarded host-API calls into their record, with a transport
// that plays the host: where each argument's data lands, what is refused
// before sending, and what comes back to the caller.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "renderer/process/HostCallRecord.h"

namespace {

struct FakeHost {
  int calls = 0;
  std::int32_t result = 0;
  std::vector<unsigned char> seen;  // the record as it was sent
  void (*act)(unsigned char* record) = nullptr;
};
FakeHost gHost;

bool Transport(unsigned char* record, std::int32_t* result) {
  ++gHost.calls;
  gHost.seen.assign(record, record + kHostCallRecordSize);
  if (gHost.act) gHost.act(record);
  *result = gHost.result;
  return true;
}

class HostCallRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gHost = FakeHost{};
    record_.assign(kHostCallRecordSize, 0xEE);
  }
  std::uint32_t Offset(int slot) const { return Atlas::LoadLE32(gHost.seen.data() + 16 * slot + kHostArgOffset); }
  std::uint32_t Word(std::uint32_t at) const { return Atlas::LoadLE32(gHost.seen.data() + at); }
  std::string Text(std::uint32_t at) const { return reinterpret_cast<const char*>(gHost.seen.data() + at); }
  bool Send(std::int32_t* result = nullptr) {
    std::int32_t r = 0;
    const bool sent = SendHostCall(record_.data(), Transport, &places_, &r);
    if (result) *result = r;
    return sent;
  }

  std::vector<unsigned char> record_;
  HostCallPlaces places_;
};

TEST_F(HostCallRecordTest, WhereTheArgumentsLand) {
  // No arguments: the end marker in slot 1 at 240, the host's result back.
  SetHostCallFunction(record_.data(), 0);
  SetHostCallArg(record_.data(), 1, type_End, std::uint64_t(0));
  gHost.result = 1;
  std::int32_t result = 0;
  ASSERT_TRUE(Send(&result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Word(0), 0u);
  EXPECT_EQ(Offset(1), 240u);

  // A text of three characters takes 240 to 243; the next argument starts at 248.
  std::int32_t value = 0x01020304;
  SetHostCallFunction(record_.data(), 19);
  SetHostCallArg(record_.data(), 1, type_CString, "abc");
  SetHostCallArg(record_.data(), 2, type_SInt32, &value);
  SetHostCallArg(record_.data(), 3, type_End, std::uint64_t(0));
  ASSERT_TRUE(Send());
  EXPECT_EQ(Offset(1), 240u);
  EXPECT_EQ(Text(240), "abc");
  EXPECT_EQ(Offset(2), 248u);
  EXPECT_EQ(Word(248), 0x01020304u);
  EXPECT_EQ(Offset(3), 256u);
  // The value field holds the data's address in the record after packing.
  EXPECT_EQ(Atlas::LoadLE64(gHost.seen.data() + 16 + kHostArgValue),
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record_.data() + 240)));

  // A null and an empty text are both one zero byte; a handle with its top
  // bit set travels as its low 32 bits.
  SetHostCallArg(record_.data(), 1, type_CString, static_cast<const void*>(nullptr));
  SetHostCallArg(record_.data(), 2, type_CString, "");
  SetHostCallArg(record_.data(), 3, type_Dialog, std::uint64_t(0x80000001u));
  SetHostCallArg(record_.data(), 4, type_End, std::uint64_t(0));
  ASSERT_TRUE(Send());
  EXPECT_EQ(gHost.seen[240], 0);
  EXPECT_EQ(Offset(2), 248u);
  EXPECT_EQ(gHost.seen[248], 0);
  EXPECT_EQ(Offset(3), 256u);
  EXPECT_EQ(Word(256), 0x80000001u);
  EXPECT_EQ(Offset(4), 264u);
}

TEST_F(HostCallRecordTest, TheEndMarkerAndTheRoomDecideWhetherACallIsSent) {
  // The end marker in slot 14 is sent.
  std::int32_t values[13];
  for (int k = 0; k < 13; ++k) {
    values[k] = k;
    SetHostCallArg(record_.data(), k + 1, type_SInt32, &values[k]);
  }
  SetHostCallArg(record_.data(), 14, type_End, std::uint64_t(0));
  ASSERT_TRUE(Send());
  EXPECT_EQ(Word(Offset(13)), 12u);
  // A list past slot 14 is not.
  SetHostCallArg(record_.data(), 14, type_SInt32, &values[0]);
  try {
    Send();
    ADD_FAILURE() << "a list without its end marker was sent";
  } catch (const char* text) {
    EXPECT_STREQ(text, "missed type_End");
  }
  EXPECT_EQ(gHost.calls, 1);

  // A text that would pass the record's end is not sent.
  const std::string longText(kHostCallRecordSize - 240, 'x');
  SetHostCallArg(record_.data(), 1, type_CString, longText.c_str());
  SetHostCallArg(record_.data(), 2, type_End, std::uint64_t(0));
  EXPECT_FALSE(Send());
  const std::string fits(kHostCallRecordSize - 248 - 1, 'x');
  SetHostCallArg(record_.data(), 1, type_CString, fits.c_str());
  EXPECT_TRUE(Send());
  std::vector<char> buffer(kHostCallRecordSize);
  SetHostCallArg(record_.data(), 1, type_Buffer, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
  EXPECT_FALSE(Send());
  EXPECT_EQ(gHost.calls, 2);
}

TEST_F(HostCallRecordTest, OutputsComeBackFromTheirPlacesOnly) {
  // The host writes a 20-character text into an 8-byte buffer as the host
  // API does (cut, zero-terminated), sets the size, then covers the
  // descriptors with an error text.
  gHost.act = [](unsigned char* record) {
    const std::uint32_t text = Atlas::LoadLE32(record + 16 * 2 + kHostArgOffset);
    const std::uint32_t size = Atlas::LoadLE32(record + 16 * 3 + kHostArgOffset);
    std::memcpy(record + text, "abcdefg", 8);
    Atlas::StoreLE32(record + size, 8);
    std::memset(record + 8, 'E', 232);
  };
  char buffer[12];
  std::memset(buffer, '#', sizeof buffer);
  std::int32_t size = 8;
  // Every call writes its descriptors anew: the host's text covered them.
  const auto describe = [&] {
    SetHostCallArg(record_.data(), 1, type_Control, std::uint64_t(7));
    SetHostCallArg(record_.data(), 2, type_Buffer, buffer, static_cast<std::uint32_t>(size));
    SetHostCallArg(record_.data(), 3, type_SInt32, &size);
    SetHostCallArg(record_.data(), 4, type_End, std::uint64_t(0));
  };
  describe();
  const std::int32_t given = size;
  ASSERT_TRUE(Send());
  CopyHostCallOutput(record_.data(), places_, 3, &size, 4);
  CopyHostCallText(record_.data(), places_, 2, buffer, given);
  EXPECT_EQ(size, 8);
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(buffer[8], '#');

  // A host that leaves no zero: the copy stops at the buffer and ends it.
  gHost.act = [](unsigned char* record) {
    std::memset(record + Atlas::LoadLE32(record + 16 * 2 + kHostArgOffset), 'z', 8);
  };
  describe();
  ASSERT_TRUE(Send());
  CopyHostCallText(record_.data(), places_, 2, buffer, given);
  EXPECT_EQ(std::string(buffer), "zzzzzzz");
  EXPECT_EQ(buffer[8], '#');

  // A null pointer argument is sent as zeros and gets nothing back.
  gHost.act = nullptr;
  SetHostCallArg(record_.data(), 1, type_Rect, static_cast<const void*>(nullptr));
  SetHostCallArg(record_.data(), 2, type_End, std::uint64_t(0));
  ASSERT_TRUE(Send());
  for (int k = 0; k < 16; ++k) EXPECT_EQ(gHost.seen[240 + k], 0) << k;
  CopyHostCallOutput(record_.data(), places_, 1, nullptr, 16);  // must not write anywhere
}

}  // namespace
