// The entry's table, the instance set-up from stored records, the model
// update, the channels and the information answers.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "plugins/shapes/tests/shape_fixture.h"

namespace {

// Reads a stored record byte for byte. A file that cannot be opened gives an empty vector, not an
// error.
std::vector<unsigned char> Golden(const char* name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A record of any size in 8-aligned storage, its body filled with a mark.
struct AnyRecord {
  // Rounds the size up to whole 8-byte words and adds one more, so a size of 64 gets 9 words.
  explicit AnyRecord(std::uint32_t size) : words((size + 7) / 8 + 1) { std::memset(words.data(), 0xCD, words.size() * 8); }
  void* get() { return words.data(); }
  std::vector<std::uint64_t> words;
};

class ShapeEntry : public ShapeTest {};

TEST_F(ShapeEntry, ShortRecordsAnswer3AndWriteNothing) {
  struct Minimum {
    const char* selector;
    std::uint32_t size;
  };
  // The smallest record size each selector accepts; the loop tries one byte less and then exactly
  // this.
  const Minimum minimums[] = {{"BMAP", 64}, {"GATR", 64},  {"GBLR", 64},   {"GINF", 64}, {"RMAP", 64},
                              {"TMAP", 64}, {"CHEK", 56},  {"DESC", 312},  {"FINI", 48}, {"GENM", 56},
                              {"ICHN", 72}, {"INFO", 1088}, {"INIT", 48},  {"INTF", 48}, {"LCHN", 80},
                              {"SETM", 840}, {"UCHN", 72},  {"FCHN", 48}};
  for (const Minimum& m : minimums) {
    SCOPED_TRACE(m.selector);
    // MakeFourCC is given an array of five characters, so the pointer is cast back to one. This is
    // valid only while each selector here is a literal of four letters.
    const std::uint32_t selector = Atlas::MakeFourCC(*reinterpret_cast<const char(*)[5]>(m.selector));
    AnyRecord shortRecord(m.size);
    host.FillHeader(shortRecord.get());
    // Copied after the header is filled, so a later difference can only come from the call.
    const std::vector<std::uint64_t> before = shortRecord.words;
    host.ClearRecords();
    // Only the stated size is short; the storage behind it is whole, so a stray write would land
    // in it and show in the comparison.
    EXPECT_EQ(host.Call(selector, shortRecord.get(), m.size - 1), 3);
    EXPECT_EQ(shortRecord.words, before);
    EXPECT_TRUE(host.calls.empty());
    AnyRecord whole(m.size);
    host.FillHeader(whole.get());
    // The mark bytes would be read as real arguments here, so all that follows the 48-byte header
    // is zeroed. For the 48-byte records this clears nothing.
    std::memset(static_cast<char*>(whole.get()) + 48, 0, m.size - 48);
    // 'CHEK' answers 3 for a selector it does not support, which would look like a refused size; a
    // supported one keeps the two apart.
    if (selector == kPlugIn_CHEK) static_cast<PlugInCheckRecord*>(whole.get())->selector = kPlugIn_GENM;
    // Any answer but 3 will do, as the zeroed arguments need not make sense to each selector.
    EXPECT_NE(host.Call(selector, whole.get(), m.size), 3);
  }
  PlugInPlainRecord other{};
  // A selector the entry does not know answers 2, distinct from the 3 for a short record.
  EXPECT_EQ(host.Call(Atlas::MakeFourCC("XXXX"), other), 2);
}

TEST_F(ShapeEntry, CheckAnswersItsSelectors) {
  for (const char* s : {"BMAP", "CHEK", "DESC", "FCHN", "FINI", "GATR", "GBLR", "GENM", "GINF", "ICHN", "INFO", "INIT",
                        "INTF", "LCHN", "RMAP", "SETM", "TMAP", "UCHN"}) {
    PlugInCheckRecord check{};
    check.selector = Atlas::MakeFourCC(*reinterpret_cast<const char(*)[5]>(s));
    EXPECT_EQ(host.Call(kPlugIn_CHEK, check), 0) << s;
  }
  PlugInCheckRecord check{};
  // A selector with a name of its own that this plug-in does not handle.
  check.selector = kPlugIn_SETF;
  EXPECT_EQ(host.Call(kPlugIn_CHEK, check), 3);
}

TEST_F(ShapeEntry, IgnoredSelectorsClearTheirByte) {
  AnyRecord r(64);
  host.FillHeader(r.get());
  EXPECT_EQ(host.Call(kPlugIn_GATR, r.get(), 64), 0);
  EXPECT_EQ(static_cast<unsigned char*>(r.get())[56], 0);
  // The next byte still holds the mark, so exactly one byte was cleared.
  EXPECT_EQ(static_cast<unsigned char*>(r.get())[57], 0xCD);
}

TEST_F(ShapeEntry, InterfaceNeedsAWholeRecord) {
  // One byte less than the 1048 of a whole record. The call must be refused before it asks the
  // host for anything.
  host.data.resize(1047);
  PlugInPlainRecord r{};
  EXPECT_EQ(host.Call(kPlugIn_INTF, r), 3);
  EXPECT_TRUE(host.calls.empty());
}

// Unlike ShapeTest this does not start the instance, so each test chooses the stored record that
// 'INIT' finds.
class ShapeInstance : public ::testing::Test {
 protected:
  // 'INIT' with the given stored record and no work block yet.
  std::int32_t InitWith(std::vector<unsigned char> stored) {
    host.data = std::move(stored);
    // Marks the record as present whatever its length, so even an empty one is taken as stored
    // data and not as a new group.
    host.dataPresent = true;
    PlugInPlainRecord init{};
    return host.Call(kPlugIn_INIT, init);
  }
  RecordingHost host;
};

TEST_F(ShapeInstance, ABigEndianRecordIsReversedOnce) {
  const auto native = Golden("shape_v6_native.rec");
  // Guards against a missing data file, which would read as empty.
  ASSERT_EQ(native.size(), 1048u);
  ASSERT_EQ(InitWith(Golden("shape_v6_reversed.rec")), 0);
  // The record is reversed where the host keeps it, so later calls find it in native order.
  EXPECT_EQ(host.data, native);
  host.ClearRecords();
  PlugInPlainRecord again{};
  ASSERT_EQ(host.Call(kPlugIn_INTF, again), 0);
  // A second reversal would bring the foreign order back; the record has to be recognised as
  // already native.
  EXPECT_EQ(host.data, native);
  EXPECT_EQ(host.Count(kHost_ALOC), 0);
}

TEST_F(ShapeInstance, AnEmptyGroupGetsTheDefaults) {
  host.dataPresent = false;
  PlugInPlainRecord init{};
  ASSERT_EQ(host.Call(kPlugIn_INIT, init), 0);
  EXPECT_EQ(host.data, Golden("shape_v6_native.rec"));
  // 'INIT' also creates the work block, which the other entry points rely on.
  EXPECT_EQ(host.second.size(), kShapeWorkSize);
}

TEST_F(ShapeInstance, VersionFourRecordsKeepTheirSettings) {
  // The same settings in both byte orders; conversion must end in the same version 6 record.
  for (const char* name : {"shape_v4_native.rec", "shape_v4_reversed.rec"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(InitWith(Golden(name)), 0);
    const auto& p = *reinterpret_cast<const ShapeParams*>(host.data.data());
    EXPECT_EQ(p.magic, kShapeMagic);
    EXPECT_EQ(p.version, 6);
    EXPECT_EQ(p.kind, kShapeSphere);
    // These three differ from the defaults of 100, 18 and 18, so they show that stored settings
    // survive and are not merely reset.
    EXPECT_EQ(p.sphereRadius, 55.0);
    EXPECT_EQ(p.sphereLatDivs, 12);
    EXPECT_EQ(p.sphereLongDivs, 16);
    EXPECT_EQ(p.cylinderLongDivsRender, 36);
    EXPECT_EQ(p.nuPlaneWidth, 200.0);
    EXPECT_EQ(p.nuPlaneHeight, 200.0);
    EXPECT_EQ(p.nuPlaneDivsX, 4);
    EXPECT_EQ(p.nuPlaneDivsXRender, 20);
    EXPECT_EQ(p.nuPlaneDivsYRender, 20);
    EXPECT_EQ(p.nuPlaneAxis, 1);
    EXPECT_EQ(p.nuCubeZ, 200.0);
    EXPECT_EQ(p.nuCubeDivsY, 1);
    EXPECT_EQ(p.nuCubeDivsZRender, 10);
    for (int k = 0; k < kShapeChannelCount; ++k) EXPECT_EQ(p.channelHandles[k], 0) << k;
    // The eight bytes must arrive in this order from either file.
    const unsigned char kept[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(p.reserved496, kept, 8), 0);
    for (unsigned char b : p.reserved792) EXPECT_EQ(b, 0);
  }
}

TEST_F(ShapeInstance, ShortOrUnknownBlocksBecomeTheDefaults) {
  // The version word 4 in a block far too short to convert.
  std::vector<unsigned char> shortBlock(60, 0);
  const std::int32_t four = 4;
  // The version follows the four bytes of the magic, so it is written at offset 4.
  std::memcpy(shortBlock.data() + 4, &four, 4);
  std::memcpy(shortBlock.data(), "2PHS", 4);
  ASSERT_EQ(InitWith(shortBlock), 0);
  EXPECT_EQ(host.data, Golden("shape_v6_native.rec"));
  // Damaged records of every length.
  std::mt19937 random(7);
  for (const char* name : {"shape_v6_reversed.rec", "shape_v4_native.rec"}) {
    const auto whole = Golden(name);
    // Lengths 0, 7, 14 and so on up to 1043: each is short of a whole record, so the result is the
    // defaults whatever the version.
    for (std::size_t length = 0; length < 1048; length += 7) {
      std::vector<unsigned char> cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
      ASSERT_EQ(InitWith(cut), 0);
      ASSERT_EQ(host.data, Golden("shape_v6_native.rec")) << length;
    }
  }
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<unsigned char> noise(1048);
    for (auto& b : noise) b = std::uint8_t(random());
    // Pure noise would almost never pass as a record, so every other trial gets a valid head and
    // its noise is taken as settings. The length 8 is given because the literal contains zero
    // bytes.
    if (trial % 2) std::memcpy(noise.data(), "2PHS\x06\0\0\0", 8);  // a valid head over noise
    ASSERT_EQ(InitWith(noise), 0);
    const std::int32_t answer = host.Generate();
    // Noise may happen to be buildable, so both a finished build and a refusal are accepted.
    EXPECT_TRUE(answer == 0 || answer == 3) << answer;
  }
}

TEST_F(ShapeInstance, ARefusedAllocationIsInitsAnswer) {
  // The first allocation is refused with 1; that code must come back unchanged, and no 'CREA' may
  // follow.
  host.refusals.push_back({kHost_ALOC, 0, 1});
  PlugInPlainRecord init{};
  EXPECT_EQ(host.Call(kPlugIn_INIT, init), 1);
  EXPECT_EQ(host.Count(kHost_CREA), 0);
}

TEST_F(ShapeEntry, SetModelAsksForRegenerationOnlyWhenNeeded) {
  PlugInPlainRecord init{};
  // The fixture has already run 'SETM' once; a new 'INIT' makes the next one count as the first
  // again.
  ASSERT_EQ(host.Call(kPlugIn_INIT, init), 0);
  host.ClearRecords();
  PlugInSetModelRecord setm{};
  // Every fifth element of a 4 x 4 matrix (0, 5, 10 and 15) is on the diagonal, so this is the
  // identity.
  for (auto& m : setm.matrix)
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
  setm.frame = 3;
  setm.time = 0.1;
  ASSERT_EQ(host.Call(kPlugIn_SETM, setm), 0);
  EXPECT_EQ(host.Codes(), (std::vector<std::uint32_t>{kHost_RSET, kHost_CFIG}));
  const auto& config = host.calls[1].block;
  EXPECT_EQ(config[12], 1);
  EXPECT_EQ(config[14], 1);
  ASSERT_EQ(host.Generate(), 0);
  host.ClearRecords();
  ASSERT_EQ(host.Call(kPlugIn_SETM, setm), 0);
  // Same frame, time and matrices after a build: nothing has to be asked of the host.
  EXPECT_TRUE(host.calls.empty());
  setm.time = 0.2;
  ASSERT_EQ(host.Call(kPlugIn_SETM, setm), 0);
  // A new time alone still asks for a reset, but the configuration is not sent again.
  EXPECT_EQ(host.Codes(), (std::vector<std::uint32_t>{kHost_RSET}));
  EXPECT_EQ(W().frame, 3);
  EXPECT_EQ(W().time, 0.2);
}

// ---------------------------------------------------------------- channels

TEST_F(ShapeEntry, ChannelsAreDeclaredInTableOrder) {
  PlugInChannelsRecord ichn{};
  ASSERT_EQ(host.Call(kPlugIn_ICHN, ichn), 0);
  // One 'ACHN' for each channel: 15 + 1 + 21 = 37.
  ASSERT_EQ(host.Count(kHost_ACHN), 37);
  std::vector<std::int32_t> tags;
  for (const RecordedCall& c : host.calls) tags.push_back(reinterpret_cast<const HostAddChannelBlock*>(c.block.data())->tag);
  std::vector<std::int32_t> expected;
  for (int id = 500; id <= 514; ++id) expected.push_back(id);
  // 614 breaks the numbering on purpose: it takes the sixteenth place, index 15, between 514 and
  // 515, so a tag cannot be turned into an index by subtracting 500.
  expected.push_back(614);
  for (int id = 515; id <= 535; ++id) expected.push_back(id);
  EXPECT_EQ(tags, expected);
  // The host's handles are kept in the record at the channel's place in the table; loading and
  // updating find the channels by them.
  for (int k = 0; k < 37; ++k) EXPECT_EQ(P().channelHandles[k], 1001 + k);
  const auto* stick = reinterpret_cast<const HostAddChannelBlock*>(host.calls[2].block.data());
  EXPECT_EQ(stick->type, kValueARGB);
  // Names are stored with their length in the first byte, so the text starts at the second.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stick->name) + 1, stick->name[0]), "Stick Color");
  const auto* hemisphere = reinterpret_cast<const HostAddChannelBlock*>(host.calls[15].block.data());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hemisphere->name) + 1, hemisphere->name[0]), "Hemisphere Angle");
}

TEST_F(ShapeEntry, ColoursTravelAsSixteenBitComponents) {
  PlugInChannelsRecord ichn{};
  ASSERT_EQ(host.Call(kPlugIn_ICHN, ichn), 0);
  std::uint16_t declared[4];
  std::memcpy(declared, host.declaredValues[502].data(), 8);
  // A byte of 255 becomes 255 x 257 = 65535, so full intensity stays full.
  EXPECT_EQ(declared[0], 65535);
  EXPECT_EQ(declared[1], 65535);
  EXPECT_EQ(declared[2], 0);
  EXPECT_EQ(declared[3], 0);
  double radius;
  std::memcpy(&radius, host.declaredValues[514].data(), 8);
  EXPECT_EQ(radius, 100.0);

  // The low bytes of FF show that loading keeps the high byte and does not round: 0x12FF becomes
  // 0x12 and 0x00FF becomes 0.
  const std::uint16_t components[4] = {0x12FF, 0x3400, 0xAB01, 0x00FF};
  // Declared values are looked up by tag, current values by handle; table index 2 is tag 502.
  host.channelValues[P().channelHandles[2]].assign(reinterpret_cast<const unsigned char*>(components),
                                                   reinterpret_cast<const unsigned char*>(components) + 8);
  const double sphere = 7.5;
  host.channelValues[P().channelHandles[14]].assign(reinterpret_cast<const unsigned char*>(&sphere),
                                                    reinterpret_cast<const unsigned char*>(&sphere) + 8);
  const double before = P().ballRadius;
  PlugInLoadChannelsRecord lchn{};
  // The other channels have no value here: the last one's refusal is the answer.
  EXPECT_EQ(host.Call(kPlugIn_LCHN, lchn), kHostNoSuchChannelErr);
  const unsigned char bytes[4] = {0x12, 0x34, 0xAB, 0x00};
  EXPECT_EQ(std::memcmp(P().stickColor, bytes, 4), 0);
  EXPECT_EQ(P().sphereRadius, 7.5);
  EXPECT_EQ(P().ballRadius, before) << "a refused 'GCHN' keeps the field";
}

TEST_F(ShapeEntry, ChannelsRoundTrip) {
  PlugInChannelsRecord ichn{};
  ASSERT_EQ(host.Call(kPlugIn_ICHN, ichn), 0);
  // A colour, a size and a negative number, each different from its default, so a channel that is
  // not loaded back shows.
  P().ballColor[1] = 0x7F;
  P().torusRingRadius = 321.0;
  P().nuCubeZ = -4.25;
  const ShapeParams stored = P();
  ASSERT_EQ(host.Call(kPlugIn_UCHN, ichn), 0);
  ASSERT_EQ(host.channelValues.size(), 37u);
  ShapeDefaultParams(&P());
  // The defaults also wiped the handles, and without them 'LCHN' could not find its channels.
  std::memcpy(P().channelHandles, stored.channelHandles, sizeof stored.channelHandles);
  PlugInLoadChannelsRecord lchn{};
  ASSERT_EQ(host.Call(kPlugIn_LCHN, lchn), 0);
  // Comparing the whole record also shows that loading touched nothing outside the channels.
  EXPECT_EQ(std::memcmp(&P(), &stored, sizeof stored), 0);
}

TEST_F(ShapeEntry, InfoAndDescriptions) {
  PlugInInfoRecord info{};
  ASSERT_EQ(host.Call(kPlugIn_INFO, info), 0);
  EXPECT_EQ(info.id, kShapeMagic);
  EXPECT_EQ(info.version, 6u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.name) + 1, info.name[0]), "Gandry");
  EXPECT_EQ(info.flags, 0x40000003u);
  // The setting controls the bit of value 2 in the flags: 0x40000003 becomes 0x40000001.
  P().infoFlag = 0;
  ASSERT_EQ(host.Call(kPlugIn_INFO, info), 0);
  EXPECT_EQ(info.flags, 0x40000001u);
  host.dataPresent = false;
  ASSERT_EQ(host.Call(kPlugIn_INFO, info), 0);
  EXPECT_EQ(info.flags, 0x40000003u) << "before an instance: a new one's flags";

  struct Desc {
    PlugInCallHeader header;
    std::int32_t code;
    unsigned char text[256];
    unsigned char pad[4];
  } desc{};
  // 48 bytes of header, 4 of code, 256 of text and 4 of padding: the smallest record 'DESC'
  // accepts.
  static_assert(sizeof(Desc) == 312);
  desc.code = 8;
  ASSERT_EQ(host.Call(kPlugIn_DESC, desc), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(desc.text) + 1, desc.text[0]),
            "A requested plug-in feature or mode is not supported");
  EXPECT_EQ(desc.text[0], 52);
  desc.code = 9;
  ASSERT_EQ(host.Call(kPlugIn_DESC, desc), 0);
  // A code without a text is no error. Its length byte must be set to 0, as the buffer still holds
  // the previous answer.
  EXPECT_EQ(desc.text[0], 0);
}

}  // namespace
