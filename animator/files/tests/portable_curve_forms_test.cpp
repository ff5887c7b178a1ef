// The portable curve FORM with its plain key and sample fields: what it
// writes, that it reads back to the same bytes, and that counts from the
// file are checked before anything is made for them.
#include "animator/files/portable_curve_forms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/files/channel_chunks.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"

namespace {

using Atlas::MakeFourCC;

// Copies the stream from its start, so in the tests' offsets 0 is the outer FORM id, 4 its size, 8
// its type and 12 its first chunk.
std::vector<std::uint8_t> Bytes(Atlas::Strm_MemoryStream& s) { return {s.Data(), s.Data() + s.GetSize()}; }

// The chunk ids of a FORM body, FORMs by their type.
std::vector<std::string> Ids(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
  // Lists one level only: a nested FORM is named by its type and stepped over whole. The bytes are
  // taken as well formed, so use this on written curves, not on cut ones.
  std::vector<std::string> ids;
  auto word = [&](std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
  };
  for (std::size_t at = from; at + 8 <= to;) {
    std::string id(reinterpret_cast<const char*>(&bytes[at]), 4);
    const std::uint32_t size = word(at + 4);
    if (id == "FORM") id += " " + std::string(reinterpret_cast<const char*>(&bytes[at + 8]), 4);
    ids.push_back(id);
    // The size word leaves out the 8-byte chunk header and the pad byte after an odd payload: a
    // size of 5 advances 14, a size of 6 also 14.
    at += 8 + size + (size & 1);
  }
  return ids;
}

// Gives key i the value 10i + 1 and the time 0.5i, and fills the fields of every key layout
// whatever the type, so one helper serves all tests. It returns void because ASSERT_NE needs that;
// a failed assert ends only this helper, not the calling test.
void AddKeys(CurveBlock& c, std::int16_t type, int n) {
  c.type = type;
  for (int i = 0; i < n; ++i) {
    CurveKey* k = Key_Create(10.0 * i + 1, 0.5 * i, type);
    ASSERT_NE(k, nullptr);
    k->flags = std::uint32_t(i) | KeyHoldBit;
    k->tension = 0.25f * float(i);
    k->bias = -0.5f;
    k->continuity = 0.125f;
    k->outTangent = 2.0 * i;
    k->inTangent = -1.0 * i;
    k->outAngle = 30.0 + i;
    k->inAngle = -15.0 - i;
    k->tangentFlags = TangentByHandBit;
    k->outWeight = 0.25 + i;
    k->inWeight = 2.5 - i;
    k->speed = 1.5f * float(i);
    k->acceleration = -0.75f;
    k->tolerance = 0.001 * (i + 1);
    Curve_AppendKey(&c, k);
  }
  // Run once after the last append, since the keys are linked in one by one.
  Curve_UpdateTimeRange(&c);
}

std::vector<std::uint8_t> Written(const CurveBlock& c) {
  Atlas::Strm_MemoryStream s;
  WritePortableCurve(s, MakeFourCC("envl"), &c);
  return Bytes(s);
}

// Starts behind the 12-byte FORM header and passes the size of the body alone, as
// ReadPortableCurve expects its caller to have read id, size and type.
void Read(const std::vector<std::uint8_t>& bytes, CurveBlock& c) {
  Atlas::Strm_MemoryStream s;
  s.Write(bytes.data(), std::uint32_t(bytes.size()));
  s.SetPosition(12);
  ReadPortableCurve(s, std::uint32_t(bytes.size() - 12), &c);
}

TEST(PortableCurve, WriteReadWriteGivesTheSameBytesForEveryKeyLayout) {
  for (std::int16_t type : {CurveLinear, CurveTCB, CurveHermite, CurveBezier, CurveWeightedBezier, CurveStep,
                            CurveSpeed}) {
    CurveBlock c;
    AddKeys(c, type, 3);
    c.before = 1;
    // Does not fit in 16 bits: cut to its low half it would come back as 2.
    c.after = 0x10002;
    // Settled as a read leaves it (speed keys derive their arc lengths).
    Curve_RebuildSegments(&c);
    const std::vector<std::uint8_t> first = Written(c);
    CurveBlock back;
    Read(first, back);
    EXPECT_EQ(back.type, type);
    ASSERT_EQ(back.count, 3) << type;
    // Comparing bytes catches what reading loses or alters, but not a field the writer leaves out,
    // as both writes would lack it. The next test compares fields for that reason.
    EXPECT_EQ(Written(back), first) << type;
  }
}

// Every field a key type keeps comes back: a weighted Bezier key's angles,
// weights and tangent flags, a speed key's speed parameters.
TEST(PortableCurve, WeightedBezierAndSpeedKeysKeepTheirOwnFields) {
  // The field chunks expected in 'key!', in file order. The first three are common to both types;
  // the rest belong to the type.
  struct Case {
    std::int16_t type;
    std::vector<std::string> fields;
  };
  for (const Case& t : {Case{CurveWeightedBezier, {"@flg", "@dat", "@tme", "@cfl", "@ina", "@oua", "@owt", "@iwt"}},
                        Case{CurveSpeed, {"@flg", "@dat", "@tme", "@vel", "@acc", "@dev"}}}) {
    CurveBlock c;
    AddKeys(c, t.type, 3);
    // Speeds the user set, which no rebuild recomputes.
    for (CurveKey* k = c.firstKey; k; k = NextKey(k)) k->flags |= KeySpeedSetBit;
    Curve_RebuildSegments(&c);
    const std::vector<std::uint8_t> bytes = Written(c);
    // FORM 'key!' is the curve's last chunk: its fields follow its type.
    const std::string text(bytes.begin(), bytes.end());
    // The search starts at 12 to pass the outer FORM's own id, so the first hit is the first
    // nested FORM.
    const std::size_t keys = text.find("FORM", 12);
    ASSERT_NE(keys, std::string::npos);
    EXPECT_EQ(text.substr(keys + 8, 4), "key!");
    // Walking to the end of all bytes, not of 'key!', also shows that nothing follows it.
    EXPECT_EQ(Ids(bytes, keys + 12, bytes.size()), t.fields) << t.type;
    CurveBlock back;
    Read(bytes, back);
    ASSERT_EQ(back.count, 3);
    const CurveKey* a = c.firstKey;
    // Both lists are walked in step; the count checked above keeps a from running out before b.
    for (const CurveKey* b = back.firstKey; b; b = NextKey(b), a = NextKey(a)) {
      SCOPED_TRACE(t.type);
      if (t.type == CurveWeightedBezier) {
        EXPECT_EQ(b->outWeight, a->outWeight);
        EXPECT_EQ(b->inWeight, a->inWeight);
        EXPECT_EQ(b->outAngle, a->outAngle);
        EXPECT_EQ(b->inAngle, a->inAngle);
        EXPECT_EQ(b->tangentFlags, a->tangentFlags);
      } else {
        EXPECT_EQ(b->speed, a->speed);
        EXPECT_EQ(b->acceleration, a->acceleration);
        EXPECT_EQ(b->tolerance, a->tolerance);
      }
    }
  }
}

// One key is not written as a key: there is no '#key' or 'key!', and reading gives a curve without
// keys whose constant is the key's value, here 10 * 0 + 1 = 1.
TEST(PortableCurve, AOneKeyCurveKeepsItsValueInTheConstantChunks) {
  CurveBlock c;
  AddKeys(c, CurveBezier, 1);
  const std::vector<std::uint8_t> bytes = Written(c);
  EXPECT_EQ(Ids(bytes, 12, bytes.size()),
            (std::vector<std::string>{"flag", "type", "fltr", "xtlf", "xtrt", "ckyd", "ckyt"}));
  CurveBlock back;
  Read(bytes, back);
  EXPECT_EQ(back.firstKey, nullptr);
  EXPECT_EQ(back.constant, 1);
}

TEST(PortableCurve, ASampleArrayOfThreeWritesItsCountAndSixBytesOfFlags) {
  CurveBlock c;
  AddKeys(c, CurveLinear, 2);
  FrameTable* table = Curve_FrameTableAlloc(&c, 3);
  ASSERT_NE(table, nullptr);
  const std::uint32_t flags[3] = {1, 0xFFFFu, 2};
  // Entries are flags, frame and value, so the last one is flags 2, frame 3, value 1.0.
  for (int i = 0; i < 3; ++i) table->data()[i] = {flags[i], i + 1, 0.5 * i};
  const std::vector<std::uint8_t> bytes = Written(c);
  const std::vector<std::string> ids = Ids(bytes, 12, bytes.size());
  ASSERT_EQ(ids.size(), 9u);
  EXPECT_EQ(ids[7], "#frm");
  EXPECT_EQ(ids[8], "FORM frm!");
  // Inside 'frm!': '@flg' of 2 bytes per entry.
  const std::size_t frm = bytes.size() - (3 * 2 + 3 * 8 + 3 * 4 + 3 * 8) - 12;
  // The body of 'frm!' is three chunk headers of 8 bytes plus 3 * 2 flag, 3 * 4 frame and 3 * 8
  // value bytes, 66 in all. With its 12-byte header the FORM starts 78 bytes before the end, and
  // its first chunk id stands at frm + 12.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[frm + 12]), 4), "@flg");
  // The low byte of the big-endian size at frm + 16 to 19: three entries of 2 bytes.
  EXPECT_EQ(bytes[frm + 19], 6);
  CurveBlock back;
  Read(bytes, back);
  ASSERT_TRUE(Curve_HasFrameTable(&back));
  ASSERT_EQ(back.frameTable->size(), 3u);
  EXPECT_EQ(back.frameTable->data()[0].flags, 1u);
  EXPECT_EQ(back.frameTable->data()[1].flags, 0xFFFFFFFFu) << "a 16-bit word, sign-extended";
  EXPECT_EQ(back.frameTable->data()[2].frame, 3);
  EXPECT_EQ(back.frameTable->data()[2].value, 1.0);
}

// The 32-bit key count holds what the project form's 16-bit one cannot.
// Written to a file: a memory stream grows 32 bytes at a time.
TEST(PortableCurve, ACurveOfMoreKeysThanASixteenBitCountReadsBackWhole) {
  CurveBlock c;
  // In 16 bits 70000 would wrap to 4464.
  AddKeys(c, CurveTCB, 70000);
  const std::string path = ::testing::TempDir() + "long-curve.env";
  const Atlas::FS_Locator file(path.c_str());
  std::uint32_t size = 0;
  {
    // The inner scope closes the file before it is opened again for reading.
    Atlas::Strm_FileStream s(file, Atlas::kStrmWrite);
    WritePortableCurve(s, MakeFourCC("envl"), &c);
    size = s.GetPosition();
  }
  CurveBlock back;
  {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    s.SetPosition(12);
    ReadPortableCurve(s, size - 12, &back);
  }
  // Removed before the assertions, so a failed one leaves no file behind.
  std::remove(path.c_str());
  ASSERT_EQ(back.count, 70000);
  // The last key is right only if the arrays were read to their far end: time 34999.5 and tension
  // 17499.75.
  EXPECT_EQ(KeyList_Last(back.firstKey)->time, KeyList_Last(c.firstKey)->time);
  EXPECT_EQ(KeyList_Last(back.firstKey)->tension, KeyList_Last(c.firstKey)->tension);
}

// A curve FORM whose '#key' says `count` with 40 bytes of key fields after.
std::vector<std::uint8_t> ClaimedKeys(std::uint32_t count) {
  Atlas::Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("envl"));
    ChunkWriteHeader(s, MakeFourCC("#key"), 4);
    Atlas::Strm_Write32(s, count);
    {
      FormScope keys(s, MakeFourCC("key!"));
      ChunkWriteHeader(s, MakeFourCC("@dat"), 28);
      for (int i = 0; i < 7; ++i) Atlas::Strm_Write32(s, 0);
      keys.Complete();
    }
    form.Complete();
  }
  return Bytes(s);
}

TEST(PortableCurve, AKeyCountTheBytesCannotHoldIsRefusedWithNothingMade) {
  // 0x80000000 is negative as a signed 32-bit number. 5 is a plausible count, but five doubles
  // need 40 bytes and '@dat' holds 28.
  for (std::uint32_t count : {0x80000000u, 5u}) {
    CurveBlock c;
    try {
      Read(ClaimedKeys(count), c);
      // Reached only when the read did not throw. An exception of another type is not caught here
      // and fails the test too.
      ADD_FAILURE() << count << " keys read";
    } catch (const KeyIOException& x) {
      EXPECT_EQ(x.Code(), 3) << count;
    }
    EXPECT_EQ(c.firstKey, nullptr) << count;
  }
}

TEST(PortableCurve, ACurveCutAnywhereReadsOrFailsWithinItsBytes) {
  CurveBlock c;
  AddKeys(c, CurveBezier, 3);
  Curve_FrameTableAlloc(&c, 2);
  const std::vector<std::uint8_t> bytes = Written(c);
  // Starts at 12 so that the FORM header is always whole; the last cut lacks a single byte.
  for (std::size_t n = 12; n < bytes.size(); ++n) {
    // The cut bytes in a buffer of their own, so a read past them is seen.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    CurveBlock back;
    Atlas::Strm_MemoryStream s;
    s.Write(cut.data(), std::uint32_t(cut.size()));
    s.SetPosition(12);
    try {
      // The size passed is still that of the uncut body, so the reader is told of more bytes than
      // the stream has and must stop at the real end. Every cut has to throw, either for the end
      // of data or with code 3.
      ReadPortableCurve(s, std::uint32_t(bytes.size() - 12), &back);
      ADD_FAILURE() << "a curve cut at " << n << " read whole";
    } catch (const Atlas::FS_EndOfDataX&) {
    } catch (const KeyIOException& x) {
      EXPECT_EQ(x.Code(), 3) << n;
    }
    // The stream is declared outside the try block so that its position can be checked after a
    // failed read.
    EXPECT_LE(s.GetPosition(), n);
  }
}

}  // namespace
