// The effect settings: their FORM 'gcfx', the item line and the control
// file's effect block they fill, and a path the block cannot hold.
#include "animator/handoff/effect_settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/handoff/control_words.h"
#include "animator/handoff/effect_settings_record.h"
#include "animator/media/image_output_spec.h"
#include "animator/rigging/render_settings_services.h"
#include "animator/scene/project_time_ops.h"
#include "base/byte_order.h"
#include "base/files/strm_memory_stream.h"
#include "writer_test_support.h"

namespace {

using namespace handoff_test;
using Bytes = std::vector<std::uint8_t>;

class EffectSettingsTest : public ::testing::Test {
 protected:
  // The settings, the project time and the default output are global, so each test starts from
  // fresh ones. The tests write to gProjectTime directly, which is why TearDown resets it too.
  void SetUp() override {
    EffectSettingsCreate();
    Time_ResetDefaults();
    Time_RestoreFrameRatePreset(1);  // 30 frames a second
    SetDefaultImageOutputSpec(ImageOutputSpec{});
  }
  void TearDown() override {
    EffectSettingsDestroy();
    Time_ResetDefaults();
    SetDefaultImageOutputSpec(ImageOutputSpec{});
  }
  // The settings as the bytes of a whole FORM. Besides checking the format, the tests use it as a
  // snapshot: equal bytes before and after mean that none of the nine stored values changed.
  static Bytes Written() {
    Atlas::Strm_MemoryStream s;
    EffectSettingsWrite(s);
    return Bytes(s.Data(), s.Data() + s.Size());
  }
  // Goes through both stages, first filling the block's fields from the settings, the project time
  // and the default output, then encoding them at their byte offsets. A ControlFileRangeX from the
  // first stage passes through to the caller.
  static Bytes Block() {
    EffectRenderBlock block;
    EffectSettingsWriteRender(&block);
    std::uint8_t bytes[kEFXSettingsSize];
    EncodeEFXSettings(block, bytes);
    return Bytes(bytes, bytes + kEFXSettingsSize);
  }
  // Highest byte first, the order of the FORM: 44 becomes 0, 0, 0, 44. The control file's block is
  // little-endian, which is what LE reads.
  static void BigEndian(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(std::uint8_t(v >> shift));
  }
  static void Text(Bytes& b, const char* four) { b.insert(b.end(), four, four + 4); }
  static std::int32_t LE(const Bytes& b, std::size_t at) { return std::int32_t(Atlas::LoadLE32(b.data() + at)); }
  // Reads a FORM body (from its version word) made of these words.
  static void ReadWords(const std::vector<std::uint32_t>& words) {
    Bytes body;
    for (std::uint32_t w : words) BigEndian(body, w);
    Atlas::Strm_MemoryStream s;
    s.Write(body.data(), std::uint32_t(body.size()));
    // Writing leaves the position at the end of the stream, so it has to go back to the start
    // before the read.
    s.SetPosition(0);
    EffectSettingsRead(s);
  }
};

TEST_F(EffectSettingsTest, ANewRecordWritesItsDefaultsAsFormGcfx) {
  Bytes expected;
  Text(expected, "FORM");
  // The size counts what follows it: 4 bytes for 'gcfx' and ten words of 4 bytes, 4 + 40 = 44. The
  // whole FORM is 52 bytes.
  BigEndian(expected, 44);
  Text(expected, "gcfx");
  // The version word 0 and the default type 6 come first.
  for (std::uint32_t w : {0u, 6u, 0u, 0u, 0u, 0u}) BigEndian(expected, w);
  // The value is stored by its float bits, so 0.0625 is the word 0x3D800000 and comes back without
  // rounding.
  BigEndian(expected, std::bit_cast<std::uint32_t>(0.0625f));
  for (std::uint32_t w : {1u, 0u, 0u}) BigEndian(expected, w);
  EXPECT_EQ(Written(), expected);
  EXPECT_FALSE(GetEffectSettings().IsEnabled());
  EXPECT_TRUE(GetEffectSettings().EffectFile().IsEmpty());
}

TEST_F(EffectSettingsTest, TheFormReadsBackItsNineValuesAndOtherVersionsOrACutFormChangeNothing) {
  EffectSettings& e = GetEffectSettings();
  e.SetEffectType(-3);  // unchecked: files may hold such types
  e.SetTypeOption(2);
  e.SetLineLOn(true);
  e.SetLineLFirst(-7);
  e.SetLineLSecond(9);
  e.SetEffectValue(1.5f);
  e.SetOptionFlag(false);
  e.SetLinePOn(true);
  e.SetLinePValue(12);
  e.SetEnabled(true);
  const Bytes form = Written();
  // Puts the defaults back, so that the equal bytes below can come only from the read.
  EffectSettingsCreate();
  Atlas::Strm_MemoryStream s;
  s.Write(form.data(), std::uint32_t(form.size()));
  // 12 skips 'FORM', the size and 'gcfx', 4 bytes each.
  s.SetPosition(12);  // the version word, where the project reader hands over
  EffectSettingsRead(s);
  EXPECT_EQ(Written(), form);
  EXPECT_FALSE(GetEffectSettings().IsEnabled()) << "the switch follows the output choice, not the file";

  const Bytes before = Written();
  // The body has its full ten words, so the version alone is the reason that nothing is taken.
  // Unlike a cut body this does not throw.
  ReadWords({1, 4, 1, 1, 1, 1, 0, 1, 1, 1});
  EXPECT_EQ(Written(), before) << "version 1";
  Atlas::Strm_MemoryStream cut;
  // Version 0 and two values, then the stream ends. The type 4 has been read by then but must not
  // reach the settings.
  for (std::uint32_t w : {0u, 4u, 1u}) Atlas::Strm_Write32(cut, w);
  cut.SetPosition(0);
  EXPECT_ANY_THROW(EffectSettingsRead(cut));
  EXPECT_EQ(Written(), before) << "a cut FORM stores none of what it held";
}

// A version-0 body cut at any length short of its 40 bytes is a read error
// that stores nothing; a longer one reads its nine values and no more.
TEST_F(EffectSettingsTest, AFormCutAtAnyLengthStoresNothing) {
  Bytes body;
  for (std::uint32_t w : {0u, 4u, 2u, 1u, 1u, 5u}) BigEndian(body, w);
  BigEndian(body, std::bit_cast<std::uint32_t>(0.5f));
  for (std::uint32_t w : {0u, 1u, 2u, 0xDEADBEEFu}) BigEndian(body, w);
  const Bytes before = Written();
  // Tries cuts inside a word as well as between words. Length 0 lacks even the version, and length
  // 39 lacks just the last byte of the last value.
  for (std::uint32_t length = 0; length < 40; ++length) {
    Atlas::Strm_MemoryStream s;
    s.Write(body.data(), length);
    s.SetPosition(0);
    EXPECT_ANY_THROW(EffectSettingsRead(s)) << length;
    EXPECT_EQ(Written(), before) << length;
  }
  Atlas::Strm_MemoryStream s;
  s.Write(body.data(), std::uint32_t(body.size()));
  s.SetPosition(0);
  EffectSettingsRead(s);
  // The version and nine values make 10 * 4 = 40 bytes. The body holds 44, and its extra word
  // stays unread.
  EXPECT_EQ(s.GetPosition(), 40u);
  EXPECT_EQ(GetEffectSettings().EffectType(), 4);
  EXPECT_EQ(GetEffectSettings().LinePValue(), 2);
}

TEST_F(EffectSettingsTest, TheItemLineCarriesTheLAndPPartsThatAreOnAndNotEmpty) {
  const struct Case {
    bool lOn;
    std::int32_t first, second;
    bool pOn;
    std::int32_t p;
    const char* line;
  } cases[] = {
      {false, 1, 5, false, 2, "|T100 *"},
      {true, 0, 0, false, 0, "|T100 *"},
      {true, 0, 3, false, 0, "|T100 L0,3 *"},
      {true, 1, 5, true, 2, "|T100 L1,5 P2 *"},
      {false, 1, 5, true, -4, "|T100 P-4 *"},
  };
  // The L part is dropped when both numbers are 0, but 0,3 is kept. The P part is dropped for 0
  // and kept for negative numbers, as in P-4. The 100 after T is the frame count passed in.
  for (const Case& c : cases) {
    EffectSettings e;
    e.SetLineLOn(c.lOn);
    e.SetLineLFirst(c.first);
    e.SetLineLSecond(c.second);
    e.SetLinePOn(c.pOn);
    e.SetLinePValue(c.p);
    EXPECT_EQ(EffectSettingsFormatItemLine(e, 100), c.line);
  }
}

// Slots A, B, C and the bytes that follow the type; types compare unsigned.
TEST_F(EffectSettingsTest, TheSlotsAndFlagBytesFollowTheType) {
  // A slot of -1 is empty. Type 3 turns option 2 into 1 in slot A, while types 8 and 10 and up put
  // the option there unchanged. Types 4, 5 and 7 fill further slots with fixed numbers. Type -1
  // behaves like type 12, not like the types below 3, because as an unsigned number it is the
  // largest.
  const struct Case {
    std::int32_t type, option;
    bool flag;
    std::int32_t a, b, c;
    std::uint8_t b541, b542, b620, b621, b622;
  } cases[] = {
      {0, 0, true, -1, -1, -1, 0, 1, 0, 1, 0},   {1, 0, true, -1, -1, -1, 0, 1, 1, 0, 0},
      {2, 0, true, -1, -1, -1, 0, 1, 1, 1, 0},   {3, 0, true, 0, -1, -1, 0, 1, 0, 0, 1},
      {3, 2, true, 1, -1, -1, 0, 1, 0, 0, 1},    {4, 0, true, 1, 2, -1, 0, 1, 0, 0, 1},
      {5, 0, true, 0, 1, 2, 0, 1, 0, 0, 1},      {6, 0, true, 0, -1, -1, 0, 1, 1, 0, 1},
      {7, 0, true, 0, 1, -1, 0, 1, 1, 0, 1},     {8, 1, false, 1, -1, -1, 0, 1, 1, 0, 1},
      {9, 0, false, 0, -1, -1, 1, 0, 0, 0, 1},   {9, 0, true, 0, -1, -1, 1, 1, 0, 0, 1},
      {10, 3, true, 3, 0, 0, 1, 1, 0, 0, 1},     {11, 1, false, 1, -1, -1, 1, 0, 1, 0, 1},
      {12, 5, false, 5, 0, 0, 1, 0, 0, 0, 1},    {-1, 4, false, 4, 0, 0, 1, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " option " << c.option << " flag " << c.flag);
    EffectSettings& e = GetEffectSettings();
    e.SetEffectType(c.type);
    e.SetTypeOption(c.option);
    e.SetOptionFlag(c.flag);
    const Bytes b = Block();
    EXPECT_EQ(LE(b, 544), c.a);
    EXPECT_EQ(LE(b, 548), c.b);
    EXPECT_EQ(LE(b, 552), c.c);
    // Byte 540 carries the option flag for every type. Byte 542 follows it only from type 9 on and
    // is 1 below that, so type 8 with the flag off has 0 here and 1 there.
    EXPECT_EQ(b[540], c.flag ? 1 : 0);
    EXPECT_EQ(b[541], c.b541);
    EXPECT_EQ(b[542], c.b542);
    // Bytes 615, 617 and 619 say whether slots A, B and C are filled. A slot holding 0 counts as
    // filled: type 5 has 0, 1, 2 and sets all three.
    EXPECT_EQ(b[615], c.a != -1 ? 1 : 0);
    EXPECT_EQ(b[617], c.b != -1 ? 1 : 0);
    EXPECT_EQ(b[619], c.c != -1 ? 1 : 0);
    EXPECT_EQ(b[620], c.b620);
    EXPECT_EQ(b[621], c.b621);
    EXPECT_EQ(b[622], c.b622);
    EXPECT_EQ(LE(b, 608), c.type);
    for (std::size_t at : {614u, 616u, 618u}) EXPECT_EQ(b[at], 0) << at;
  }
}

TEST_F(EffectSettingsTest, TheFrameSizeAndStandardFollowTheProjectsFrameRateChoice) {
  const struct Case {
    std::int32_t preset;  // 2 30, 3 60 fields, 4 25, 5 50 fields, 6 24
    bool pal;
  } cases[] = {{2, false}, {3, false}, {4, true}, {5, true}, {6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    Time_SetFrameRatePreset(c.preset);
    const Bytes b = Block();
    // The standard is written twice, as 32 bits at byte 4 and as 16 bits at byte 624, and both
    // must agree with the frame height of 576 or 486 rows.
    EXPECT_EQ(LE(b, 4), c.pal ? 1 : 0);
    EXPECT_EQ(Atlas::LoadLE16(b.data() + 624), c.pal ? 1 : 0);
    EXPECT_EQ(LE(b, 532), c.pal ? 576 : 486);
    EXPECT_EQ(LE(b, 536), 720);
  }
}

TEST_F(EffectSettingsTest, TheFrameCountFollowsTheRangeMode) {
  const struct Case {
    std::int16_t mode;
    std::int32_t first, last;
    std::int32_t frames;
  } cases[] = {{2, 1, 100, 100}, {2, 2, 5, 6}, {3, 7, 9, 2}, {1, 1, 300, 299}};
  // Mode 1 goes by the project's frame count less one, so 300 gives 299.
  for (const Case& c : cases) {
    gProjectTime.rangeMode = c.mode;
    gProjectTime.rangeFirst = c.first;
    gProjectTime.rangeLast = c.last;
    gProjectTime.frameCount = 300;
    const Bytes b = Block();
    EXPECT_EQ(LE(b, 528), c.frames) << c.mode << " " << c.first << "-" << c.last;
    // The same count appears a second time in the item line at byte 268, read here up to its
    // terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 268)), "|T" + std::to_string(c.frames) + " *");
  }
}

// Frames from a damaged project: a count the block's word cannot hold is a
// refusal, not a wrapped number.
TEST_F(EffectSettingsTest, AFrameCountPastThirtyTwoBitsRefusesTheBlock) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct Case {
    std::int16_t mode;
    std::int32_t first, last, count;
  } cases[] = {{1, 1, 1, kMin}, {2, kMin, kMax, 300}, {2, 1, kMax, 300}, {2, kMax, kMin + 1, 300}};
  // In mode 1 the smallest count less one would be -2147483649, one past what 32 bits hold. The
  // mode 2 cases have ends so far apart that their count does not fit either.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.first << "-" << c.last << " of " << c.count);
    gProjectTime.rangeMode = c.mode;
    gProjectTime.rangeFirst = c.first;
    gProjectTime.rangeLast = c.last;
    gProjectTime.frameCount = c.count;
    EffectRenderBlock block;
    EXPECT_THROW(EffectSettingsWriteRender(&block), ControlFileRangeX);
  }
  // The widest counts that fit are written as they come.
  gProjectTime.rangeMode = 1;
  // One more than the count refused above: less one it is exactly the smallest 32-bit number. A
  // negative count is thus written as it is, and only one that does not fit is refused.
  gProjectTime.frameCount = kMin + 1;
  EXPECT_EQ(LE(Block(), 528), kMin);
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 1;
  gProjectTime.rangeLast = kMax - 2;
  EXPECT_EQ(LE(Block(), 528), kMax - 1);
}

// 25 frames a second, type 4, L (1, 5), P 2, frames 1 to 100 of an effect
// output: the whole block, laid out here byte by byte.
TEST_F(EffectSettingsTest, AnEffectOutputJobFillsTheWholeBlock) {
  Time_SetFrameRatePreset(4);
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 1;
  gProjectTime.rangeLast = 100;
  ImageOutputSpec spec;
  spec.formatCode = kOutputEffect1;
  SetDefaultImageOutputSpec(spec);
  SetType4WithLAndP(GetEffectSettings());
  EffectSettingsSetLocation(Atlas::FS_Locator("/tmp/fx/out.vfx"));

  // Starting from zeros makes every byte that is not set below part of the check, including the
  // gaps between fields and the rest of each text.
  Bytes expected(632, 0);
  // The bytes are laid out by hand here, so the expectation does not depend on the encoder it
  // checks.
  auto le32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) expected[at + i] = std::uint8_t(v >> (8 * i));
  };
  auto le64 = [&](std::size_t at, double d) {
    const auto v = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i) expected[at + i] = std::uint8_t(v >> (8 * i));
  };
  le32(4, 1);
  // Both texts are 15 bytes long, and their terminating zero comes from the zero fill. The path
  // field runs from 8 to 268, which is 260 bytes.
  std::memcpy(expected.data() + 8, "/tmp/fx/out.vfx", 15);
  std::memcpy(expected.data() + 268, "|T100 L1,5 P2 *", 15);
  le32(528, 100);
  le32(532, 576);
  le32(536, 720);
  expected[540] = 1;
  expected[542] = 1;
  le32(544, 1);
  le32(548, 2);
  // Slot C is empty for type 4, stored as -1. Byte 619 therefore stays 0 while 615 and 617 are set
  // for slots A and B.
  le32(552, 0xFFFFFFFF);
  le64(560, 1.0);
  le64(568, 1.0);
  le64(592, double(0.0625f));
  le32(608, 4);
  expected[615] = 1;
  expected[617] = 1;
  expected[622] = 1;
  expected[624] = 1;
  EXPECT_EQ(Block(), expected);
}

TEST_F(EffectSettingsTest, AnEffectOutputNeedsAnEffectFileWhosePathTheBlockCanHold) {
  ImageOutputSpec spec;
  spec.formatCode = kOutputEffect1;
  SetDefaultImageOutputSpec(spec);
  EffectRenderBlock block;
  EXPECT_THROW(EffectSettingsWriteRender(&block), ControlFileRangeX) << "no effect file";
  // 1 + 250 + 1 = 252 bytes, so 7 more letters give the longest path that fits, 259 bytes and a
  // terminating zero, and 8 give the first that does not.
  const std::string folder = "/" + std::string(250, 'f') + "/";
  EffectSettingsSetLocation(Atlas::FS_Locator((folder + "abcdefg").c_str()));  // 259 bytes
  EffectSettingsWriteRender(&block);
  EXPECT_EQ(block.outputPath.size(), 259u);
  EffectSettingsSetLocation(Atlas::FS_Locator((folder + "abcdefgh").c_str()));
  // Caught by hand because the message is checked too: it has to tell the path's length.
  try {
    EffectSettingsWriteRender(&block);
    ADD_FAILURE() << "a path of 260 bytes was taken";
  } catch (const ControlFileRangeX& x) {
    EXPECT_NE(std::string(x.what()).find("260 bytes"), std::string::npos) << x.what();
  }
  // The second effect format carries no path at all.
  spec.formatCode = kOutputEffect2;
  SetDefaultImageOutputSpec(spec);
  EffectSettingsWriteRender(&block);
  // The same block took a 259-byte path earlier, so being empty now means that the field was
  // cleared.
  EXPECT_TRUE(block.outputPath.empty());
}

// A job whose effect file the block cannot name is a failed write: the
// earlier control file stays and the user is told why.
class EffectSettingsWriterTest : public WriterTest {};

TEST_F(EffectSettingsWriterTest, ATooLongEffectPathFailsTheWriteAndKeepsTheEarlierFile) {
  EffectSettingsCreate();
  EffectSettings_Install();
  ChangeDefault([](ImageOutputSpec& s) { s.formatCode = kOutputEffect1; });
  GetEffectSettings().SetEnabled(true);
  // 1 + 297 + 2 = 300 bytes, the length the failure message has to name.
  EffectSettingsSetLocation(Atlas::FS_Locator(("/" + std::string(297, 'p') + "/x").c_str()));
  // Known contents in the control file's place show whether the failed write replaced or truncated
  // it.
  std::ofstream(ControlPath()) << "the earlier job";
  EXPECT_FALSE(RenderLocal());
  EXPECT_EQ(ReadFile(ControlPath()), (Bytes{'t', 'h', 'e', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'j', 'o', 'b'}));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("300 bytes"), std::string::npos) << failures[0];
  // Counts every regular file except the project. The earlier control file is the one expected, so
  // a temporary file left by the failed write would make it two.
  std::size_t entries = 0;
  for (const auto& f : std::filesystem::directory_iterator(Scratch()))
    if (f.is_regular_file() && f.path().extension() != ".prj") ++entries;
  EXPECT_EQ(entries, 1u) << "no half-written file beside it";

  // With a path it can hold, the job carries the block behind the header.
  EffectSettingsSetLocation(Atlas::FS_Locator((Scratch() + "fx.vfx").c_str()));
  const DecodedControlFile job = Local();
  // Bit 21 of the second header word is set when the block is present. Its length, 632, is the
  // word at byte 56 and the block starts at byte 60, so the path is found 8 bytes further on.
  EXPECT_EQ(job.words[1] & (1u << 21), 1u << 21);
  EXPECT_EQ(Word(job.bytes, 56), 632u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(job.bytes.data() + 60 + 8)), Scratch() + "fx.vfx");
  // The installed services and the settings are global and would outlast this test, so both are
  // taken down here, the services first.
  RenderSettings::Install(nullptr);
  EffectSettingsDestroy();
}

}  // namespace
