// The program's own data on the framework clipboard, by four-character type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/clipboard_services.h"
#include "framework/program_clipboard.h"

namespace {

using Atlas::MakeFourCC;

// Copies a snapshot into a vector so that EXPECT_EQ can compare it whole. A snapshot with null
// bytes gives an empty vector, whatever its length says.
std::vector<std::uint8_t> Bytes(const ClipboardSnapshot& s) {
  return s.bytes ? std::vector<std::uint8_t>(s.bytes.get(), s.bytes.get() + s.length) : std::vector<std::uint8_t>{};
}

// The clipboard outlives a single test, so it is emptied on both sides of each one: no test sees
// an earlier one's items or leaves its own behind.
class ProgramClipboard : public ::testing::Test {
 protected:
  void SetUp() override { ClearClipboard(); }
  void TearDown() override { ClearClipboard(); }
};

TEST_F(ProgramClipboard, TextIsTheFrameworkTextItem) {
  PutClipboardData(kClipboardTextType, "hello", 5);
  EXPECT_TRUE(ClipboardHasType(kClipboardTextType));
  EXPECT_EQ(ClipboardDataSize(kClipboardTextType), 5u);
  ClipboardSnapshot s = ClipboardData(kClipboardTextType);
  EXPECT_EQ(s.length, 5u);
  EXPECT_EQ(Bytes(s), std::vector<std::uint8_t>({'h', 'e', 'l', 'l', 'o'}));
  // Reads the same item through the framework's typed interface, which shows that the text type is
  // stored as an FWClipboardText and not as a program block.
  const FWClipboardText* text = FWGetClipboard()->Get<FWClipboardText>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->GetText().Data(), text->GetText().Length()), "hello");
  // Text and program data are items of different classes: both stay.
  PutClipboardData(MakeFourCC("matl"), "ab", 2);
  EXPECT_TRUE(ClipboardHasType(kClipboardTextType));
  EXPECT_TRUE(ClipboardHasType(MakeFourCC("matl")));
}

TEST_F(ProgramClipboard, OneProgramBlockWhateverItsType) {
  const std::uint8_t x[3] = {1, 2, 3};
  PutClipboardData(MakeFourCC("elem"), x, 3);
  struct Case {
    Atlas::FourCC type;
    bool has;
    std::uint32_t size;
    std::uint32_t snapshotLength;
  };
  // With the 3-byte "elem" block in place, asking for "keys" gives size 3 but a snapshot of length
  // 0, so a nonzero size does not prove that the type is there.
  const Case cases[] = {
      {MakeFourCC("elem"), true, 3, 3},
      {MakeFourCC("keys"), false, 3, 0},  // the size reads the block on the clipboard, whatever its type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const Atlas::FourCC type = c.type;
    EXPECT_EQ(ClipboardHasType(type), c.has);
    EXPECT_EQ(ClipboardDataSize(type), c.size);
    ClipboardSnapshot s = ClipboardData(type);
    EXPECT_EQ(s.length, c.snapshotLength);
    // The pointer is null exactly when the expected length is 0.
    EXPECT_EQ(s.bytes == nullptr, c.snapshotLength == 0);
  }
  EXPECT_EQ(Bytes(ClipboardData(MakeFourCC("elem"))), std::vector<std::uint8_t>({1, 2, 3}));
  // A block of another type replaces it.
  PutClipboardData(MakeFourCC("keys"), "abcd", 4);
  EXPECT_FALSE(ClipboardHasType(MakeFourCC("elem")));
  EXPECT_EQ(Bytes(ClipboardData(MakeFourCC("keys"))), std::vector<std::uint8_t>({'a', 'b', 'c', 'd'}));
  ClearClipboard();
  EXPECT_EQ(ClipboardDataSize(MakeFourCC("keys")), 0u);
  EXPECT_EQ(ClipboardData(kClipboardTextType).length, 0u);
}

TEST_F(ProgramClipboard, PickedColorIsHundredLittleEndianThenPixelBigEndian) {
  // 100 is 0x64, stored low byte first as 64 00 00 00; the pixel 0x80112233 follows high byte
  // first as 80 11 22 33, eight bytes in all.
  PutPickedColor(0x80112233);
  EXPECT_TRUE(ClipboardHasType(kPickedColorType));
  EXPECT_EQ(Bytes(ClipboardData(kPickedColorType)),
            std::vector<std::uint8_t>({0x64, 0, 0, 0, 0x80, 0x11, 0x22, 0x33}));
}

TEST_F(ProgramClipboard, OtherLibrariesReachItThroughTheServices) {
  // Installing comes before Clipboard::Get(), whose result is used below.
  FWInstallProgramClipboard();
  ClipboardServices* services = Clipboard::Get();
  ASSERT_NE(services, nullptr);
  services->PutClipboardData(MakeFourCC("shdr"), "xyz", 3);
  EXPECT_EQ(services->ClipboardData(MakeFourCC("shdr")), std::vector<std::uint8_t>({'x', 'y', 'z'}));
  EXPECT_TRUE(services->ClipboardData(MakeFourCC("none")).empty());
  // TearDown clears only the clipboard's data, so the installed services are taken out here.
  Clipboard::Install(nullptr);
}

}  // namespace
