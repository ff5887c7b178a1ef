// The entry: its table of selectors and sizes, the information and error
// texts, the instance's blocks and the stored record in its three forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/byte_order.h"
#include "plugins/grains/tests/grains_host.h"

namespace grains_test {
namespace {

// Packs the first four characters with the first in the top byte, so "CHEK" gives 0x4348454B.
// Going through uint8_t keeps a character above 0x7F from sign-extending into the bytes above it.
// The string must hold at least four characters.
std::uint32_t Code(const char* s) {
  return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
         std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

// The first byte is the length and the characters start behind it. The length is passed on
// explicitly, so the text needs no terminator and can't exceed 255 characters.
std::string Counted(const PlugInCountedString& s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Both plug-in files are held to the same values. An ASSERT leaves the whole test, so a failed
// call in the first build also skips the second.
TEST(GrainsEntry, BothBuildsAnswerTheirInformation) {
  for (const char* plugin : {TIDWELL_PLUGIN, TIDWELL_64_PLUGIN}) {
    SCOPED_TRACE(plugin);
    GrainsHost host(plugin);
    PlugInInfoRecord info{};
    ASSERT_EQ(host.Call(kPlugIn_INFO, info), 0);
    EXPECT_EQ(info.id, Atlas::MakeFourCC("TDWL"));
    EXPECT_EQ(info.version, 2u);
    EXPECT_EQ(Counted(info.name), "Tidwell");
    EXPECT_EQ(Counted(info.rights), "");
    EXPECT_EQ(Counted(info.description), "This model plugin  creates 3D height grains from Image movies.");
    EXPECT_EQ(info.flags, 0x1Fu);
  }
}

TEST(GrainsEntry, CheckAnswersForTheSelectorsItHandlesAndUnknownSelectorsAnswerZero) {
  GrainsHost host;
  struct Case {
    const char* selector;
    std::int32_t answer;
  } cases[] = {{"CHEK", 0}, {"DESC", 0}, {"FINI", 0}, {"GENM", 0}, {"INFO", 0}, {"INIT", 0},
               {"INTF", 0}, {"SETM", 0}, {"ICHN", 3}, {"LCHN", 3}, {"UCHN", 3}, {"BMAP", 3}};
  // The selector under question travels inside the record, while the call itself is CHEK each
  // time. An answer of 3 here therefore speaks about c.selector and not about the CHEK record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    PlugInCheckRecord check{};
    check.selector = Code(c.selector);
    EXPECT_EQ(host.Call(kPlugIn_CHEK, check), c.answer);
  }
  // Calling an unhandled selector is not an error: ICHN answers 0 here although CHEK has just
  // answered 3 for it. A caller can't tell from the call's own answer whether anything was done.
  PlugInPlainRecord plain{};
  EXPECT_EQ(host.Call(Atlas::MakeFourCC("ABOU"), plain), 0);
  EXPECT_EQ(host.Call(Atlas::MakeFourCC("ICHN"), plain), 0);
  EXPECT_TRUE(host.calls.empty());
}

TEST(GrainsEntry, RecordsBelowTheirMinimumOrWithoutTheirConditionAnswer3) {
  GrainsHost host;
  unsigned char record[2048] = {};
  struct Case {
    const char* selector;
    std::uint32_t size;
  } cases[] = {{"CHEK", 55}, {"DESC", 311}, {"FINI", 47}, {"GENM", 55},
               {"INFO", 1087}, {"INIT", 47}, {"INTF", 47}, {"SETM", 839}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    // The header is filled before every call, which leaves the size passed as the one thing wrong
    // with the record.
    host.FillHeader(record);
    EXPECT_EQ(host.Call(Code(c.selector), static_cast<void*>(record), c.size), 3);
  }
  // A callback is a condition of INIT, FINI, SETM and GENM; data of INTF.
  for (const char* selector : {"INIT", "FINI", "SETM", "GENM", "INTF"}) {
    SCOPED_TRACE(selector);
    host.FillHeader(record);
    reinterpret_cast<PlugInCallHeader*>(record)->callback = nullptr;
    // The full 2048 bytes are well above every size refused in the first loop, so the 3 can't come
    // from the size. INIT has not run on this host, so INTF has no settings block either.
    EXPECT_EQ(host.Call(Code(selector), static_cast<void*>(record), sizeof record), 3);
  }
  EXPECT_TRUE(host.calls.empty());
}

TEST(GrainsEntry, DescribeGivesTheImageFileTextAndTheSharedTexts) {
  GrainsHost host;
  struct Case {
    std::int32_t code;
    const char* text;
  } cases[] = {
      {35, "Image File could not be opened, check to see if it is present in the folder containing the Tidwell "
           "plug-in"},
      {7, ""},
      {3, "Incompatible plug-in parameter record was received"},
      {4, "The user canceled the plug-in operation"},
  };
  // Code 7 shows that a code may have no text: DESC still answers 0 and gives a counted string of
  // length 0.
  for (const Case& c : cases) {
    PlugInDescRecord desc{};
    desc.code = c.code;
    ASSERT_EQ(host.Call(kPlugIn_DESC, desc), 0);
    EXPECT_EQ(Counted(desc.text), c.text) << c.code;
  }
}

TEST(GrainsEntry, InitMakesTheBlocksWithTheDefaults) {
  GrainsHost host;
  ASSERT_EQ(host.Init(), 0);
  ASSERT_EQ(host.data.size(), 1120u);
  // The head plus three frame buffers: 848 + 3 * 16777216 = 50332496.
  ASSERT_EQ(host.second.size(), 50332496u);
  const ImageGrainsParams& p = host.P();
  EXPECT_EQ(p.magic, kGrainsMagic);
  EXPECT_EQ(p.version, 2);
  EXPECT_EQ(p.widthFactor, 1.0);
  EXPECT_EQ(p.spacingX, 5.0);
  EXPECT_EQ(p.heightScale, 0.01);
  EXPECT_EQ(p.shape, kGrainCube);
  EXPECT_STREQ(p.fileName, "default filename");
  EXPECT_EQ(p.lastFrame, 999999);
  const ImageGrainsWork& w = host.W();
  EXPECT_EQ(w.timeStep, 0.03333333);
  // The last element of the last of the six matrices, which a fill that stopped early would miss.
  EXPECT_EQ(w.matrix[5][15], 1.0);
  // The buffers lie end to end behind the head, at 848, 16778064 and 33555280; the third ends
  // exactly at the block's size. The pointers lead into the host's own block, so they hold for as
  // long as that block stays where it is.
  EXPECT_EQ(w.current, host.second.data() + 848);
  EXPECT_EQ(w.previous, host.second.data() + 848 + 16777216);
  EXPECT_EQ(w.next, host.second.data() + 848 + 2 * 16777216);
}

TEST(GrainsEntry, ARefusedAllocationIsTheAnswer) {
  GrainsHost host;
  // INIT must hand the host's refusal on as its own answer and leave no settings block marked as
  // present.
  host.refusals.push_back({kHost_ALOC, 0, 1});
  EXPECT_EQ(host.Init(), 1);
  EXPECT_FALSE(host.dataPresent);
}

// The host's record as a big-endian host stored it, and a version-1 record.
TEST(GrainsEntry, AReversedRecordIsTurnedAndAVersion1RecordKeepsItsFiveFields) {
  ImageGrainsParams native;
  ImageGrainsDefaultParams(&native);
  native.widthFactor = 2.5;
  native.spacingZ = 7.0;
  native.shape = kGrainCone;
  native.firstFrame = 3;
  native.lastFrame = 9;
  native.threshold = 40;
  std::strcpy(native.fileName, "clip");
  ImageGrainsParams reversed = native;
  // Each number is reversed within its own width, doubles over 8 bytes and integers over 4. The
  // file name is a run of single bytes and keeps its order.
  for (double* d : {&reversed.widthFactor, &reversed.depthFactor, &reversed.spacingX, &reversed.heightScale,
                    &reversed.spacingZ})
    Atlas::ReverseBytes(d, 8);
  Atlas::ReverseBytes(&reversed.magic, 4);
  for (std::int32_t* i : {&reversed.version, &reversed.shape, &reversed.firstFrame, &reversed.lastFrame,
                          &reversed.threshold})
    Atlas::ReverseBytes(i, 4);
  GrainsHost host;
  host.data.assign(reinterpret_cast<unsigned char*>(&reversed), reinterpret_cast<unsigned char*>(&reversed) + 1120);
  host.dataPresent = true;
  ASSERT_EQ(host.Init(), 0);
  // Compares the whole block, so INIT must have turned the host's copy itself into native order,
  // not just a copy of its own.
  EXPECT_EQ(std::memcmp(host.data.data(), &native, sizeof native), 0);

  // The version-1 layout is written by offset because its doubles at 28, 36 and 44 are not on
  // 8-byte boundaries. Bytes 8 to 27 stay zero, and the expected record still has its default
  // factors, so nothing may be taken from there.
  unsigned char v1[60] = {};
  const std::uint32_t magic = kGrainsMagic;
  const std::int32_t version = 1, shape = kGrainCylinder;
  const double spacingX = 3.0, height = 0.5, spacingZ = 4.0;
  const std::int16_t reserved = 7;
  std::memcpy(v1, &magic, 4);
  std::memcpy(v1 + 4, &version, 4);
  std::memcpy(v1 + 28, &spacingX, 8);
  std::memcpy(v1 + 36, &height, 8);
  std::memcpy(v1 + 44, &spacingZ, 8);
  std::memcpy(v1 + 52, &shape, 4);
  std::memcpy(v1 + 56, &reserved, 2);
  GrainsHost old;
  old.data.assign(v1, v1 + sizeof v1);
  old.dataPresent = true;
  ASSERT_EQ(old.Init(), 0);
  // The 60-byte block has to be replaced by one of the current size, with the fields version 1
  // lacks at their defaults.
  ASSERT_EQ(old.data.size(), 1120u);
  ImageGrainsParams expected;
  ImageGrainsDefaultParams(&expected);
  expected.spacingX = 3.0;
  expected.heightScale = 0.5;
  expected.spacingZ = 4.0;
  expected.shape = kGrainCylinder;
  expected.reserved60 = 7;
  EXPECT_EQ(std::memcmp(old.data.data(), &expected, sizeof expected), 0);
}

// Stored records the host hands back damaged: cut at every length, with
// magic and version in different byte orders or an unknown version.  Only
// a whole record of one byte order (or a whole version-1 record) is taken;
// every other one gives the defaults, and nothing past the host's bytes is
// read (AddressSanitizer: the host's block is exactly as long as it says).
TEST(GrainsEntry, ADamagedStoredRecordGivesTheDefaults) {
  ImageGrainsParams defaults, stored;
  ImageGrainsDefaultParams(&defaults);
  ImageGrainsDefaultParams(&stored);
  // Tells the two outcomes apart: 9 means the stored record was taken, 5 that the defaults
  // replaced it.
  stored.spacingX = 9.0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&stored);
  GrainsHost host;  // its work block stays
  // Length 0 is a block that is present but empty. At 60 bytes the piece has a version-1 record's
  // size, but its version field still says 2, so it gives the defaults too.
  for (std::size_t length = 0; length <= sizeof stored; ++length) {
    SCOPED_TRACE(length);
    host.data.assign(bytes, bytes + length);
    host.dataPresent = true;
    ASSERT_EQ(host.Init(), 0);
    ASSERT_EQ(host.data.size(), 1120u);
    EXPECT_EQ(host.P().spacingX, length == sizeof stored ? 9.0 : 5.0);
  }
  const std::uint32_t magic = kGrainsMagic, reversedMagic = Atlas::ByteSwap32(kGrainsMagic);
  struct Case {
    std::uint32_t magic, version;
    bool taken;
  } cases[] = {
      {magic, 2, true},
      {reversedMagic, Atlas::ByteSwap32(2), true},
      {magic, Atlas::ByteSwap32(2), false},  // the orders disagree
      {reversedMagic, 2, false},
      {magic, 1, false},  // a version-1 record is 60 bytes
      {magic, 3, false},
      {reversedMagic, Atlas::ByteSwap32(1), false},
      {magic, 0, false},
      {0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ImageGrainsParams r = stored;
    if (c.magic == reversedMagic) ImageGrainsParamsSwap(&r);  // the fields as a big-endian host wrote them
    // Set after the swap, which also turns these two fields, so that the record carries exactly
    // the pair of the case. With a reversed magic and a plain 2, the body is reversed but the
    // record must still be refused.
    r.magic = c.magic;
    std::memcpy(&r.version, &c.version, 4);
    host.data.assign(reinterpret_cast<unsigned char*>(&r), reinterpret_cast<unsigned char*>(&r) + sizeof r);
    host.dataPresent = true;
    ASSERT_EQ(host.Init(), 0);
    // A taken record is compared with the native one even when it was stored reversed, so
    // acceptance includes turning every field back.
    EXPECT_EQ(std::memcmp(host.data.data(), c.taken ? &stored : &defaults, sizeof stored), 0);
  }
}

// The stored name is outside input: cut at 1023 bytes, and never a path.
TEST(GrainsEntry, OnlyANameOfThePlugInsFolderIsTaken) {
  // The name comes out even when it is refused, as "a/b" shows, so callers must go by the answer
  // and not by whether the buffer is filled. "..x" is taken: leading dots alone don't make a path.
  struct Case {
    std::string stored;
    bool taken;
    std::string name;
  } cases[] = {{"clip", true, "clip"}, {"", false, ""},          {"a/b", false, "a/b"},
               {".", false, "."},      {"..", false, ".."},      {"../x", false, "../x"},
               {"..x", true, "..x"},   {std::string(1024, 'a'), true, std::string(1023, 'a')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.substr(0, 8));
    ImageGrainsParams p;
    ImageGrainsDefaultParams(&p);
    // The extra byte copies the terminator of a short name. For the 1024-character name the cap at
    // the field's size drops it, which leaves the field full and unterminated.
    std::memcpy(p.fileName, c.stored.data(), std::min<std::size_t>(c.stored.size() + 1, sizeof p.fileName));
    p.imageWidth = 0x41414141;  // no terminator right after the field
    char out[kGrainsFileNameBytes];
    // Filled with a non-zero byte so that a missing terminator shows up in the comparison, also
    // for the empty name that is refused.
    std::memset(out, 'z', sizeof out);
    EXPECT_EQ(ImageGrainsFileName(p, out), c.taken);
    EXPECT_EQ(std::string(out), c.name);
  }
}

}  // namespace
}  // namespace grains_test
