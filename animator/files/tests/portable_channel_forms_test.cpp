// Portable channel FORMs: channels of no element written and read back in
// their list, and the two header layouts of the FORM's versions.
#include "animator/files/portable_channel_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/files/channel_chunks.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"

namespace {

using Atlas::MakeFourCC;

class PortableChannelTest : public scene_test::SceneTest {
 protected:
  void TearDown() override {
    written_ = ChannelList_FreeAll(written_);
    read_ = ChannelList_FreeAll(read_);
    SceneTest::TearDown();
  }
  Channel* Make(std::int16_t kind, std::int32_t id, bool speed = false) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.group = 3;
    d.selection = 2;
    d.nameIndex = 1;
    d.speedOn = speed;
    d.interpolation = kind == ChannelColour ? CurveTCB : CurveBezier;
    Channel* c = Channel_Create(d);
    written_ = ChannelList_Append(written_, c, nullptr);
    return c;
  }
  static std::vector<std::uint8_t> WriteAll(Channel* list) {
    Atlas::Strm_MemoryStream s;
    for (Channel* c = list; c; c = Channel_Next(c)) WritePortableChannel(s, c);
    return {s.Data(), s.Data() + s.GetSize()};
  }
  // Reads every FORM of the bytes into read_.
  void ReadAll(const std::vector<std::uint8_t>& bytes) {
    Atlas::Strm_MemoryStream s;
    s.Write(bytes.data(), std::uint32_t(bytes.size()));
    s.SetPosition(0);
    while (s.GetPosition() < s.GetSize()) {
      s.SetPosition(s.GetPosition() + 4);
      const std::uint32_t size = Atlas::Strm_Read32(s) - 4;
      Atlas::Strm_Read32(s);
      ReadPortableChannel(s, size, read_);
    }
  }

  Channel* written_ = nullptr;
  Channel* read_ = nullptr;
};

TEST_F(PortableChannelTest, ChannelsOfEveryValueKindWriteReadAndWriteTheSameBytes) {
  Channel* scalar = Make(ChannelScalar, 2000);
  for (double t : {0.0, 1.0, 2.5}) ASSERT_TRUE(Channel_InsertKey(scalar, t, ValueTypeDouble, &t));
  Channel* vector = Make(ChannelThree, 1010, true);
  for (double t : {0.0, 1.0}) {
    const double v[3] = {t, -t, 2 * t};
    ASSERT_TRUE(Channel_InsertKey(vector, t, ValueTypeThree, v));
  }
  Channel* colour = Make(ChannelColour, 2050);
  Channel_SetAlpha(colour, true);
  colour->parent = nullptr;
  for (Channel* c = written_; c; c = Channel_Next(c)) Channel_RebuildCurve(c);
  const std::vector<std::uint8_t> first = WriteAll(written_);
  ReadAll(first);
  ASSERT_NE(read_, nullptr);
  EXPECT_EQ(WriteAll(read_), first);
  Channel* back = Channel_FindById(read_, 1010);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(Channel_HasSpeedCurve(back));
  EXPECT_EQ(Channel_MainKeyCount(Channel_FindById(read_, 2000)), 3);
  EXPECT_TRUE(Channel_HasAlpha(Channel_FindById(read_, 2050)));
}

TEST_F(PortableChannelTest, AChannelCutAnywhereFailsWithinItsBytes) {
  Channel* scalar = Make(ChannelScalar, 2000, true);
  for (double t : {0.0, 1.0, 2.5}) ASSERT_TRUE(Channel_InsertKey(scalar, t, ValueTypeDouble, &t));
  Channel_RebuildCurve(scalar);
  const std::vector<std::uint8_t> bytes = WriteAll(written_);
  for (std::size_t n = 12; n < bytes.size(); ++n) {
    Atlas::Strm_MemoryStream s;
    s.Write(bytes.data(), std::uint32_t(n));
    s.SetPosition(12);
    EXPECT_ANY_THROW(ReadPortableChannel(s, std::uint32_t(bytes.size() - 12), read_)) << n;
    EXPECT_LE(s.GetPosition(), n);
    read_ = ChannelList_FreeAll(read_);
  }
}

// Portable channels come in material files and on the clipboard: a sample
// of no number or an infinity is refused as a key's value is (code 5), and
// the same channel with a finite sample reads it.
TEST_F(PortableChannelTest, ASampleValueOfNoNumberOrAnInfinityIsRefused) {
  for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 7.5}) {
    SCOPED_TRACE(testing::Message() << "sample " << value);
    written_ = ChannelList_FreeAll(written_);
    read_ = ChannelList_FreeAll(read_);
    Channel* scalar = Make(ChannelScalar, 2000);
    for (double t : {0.0, 1.0}) ASSERT_TRUE(Channel_InsertKey(scalar, t, ValueTypeDouble, &t));
    Curve_FrameTableAdd(Channel_GetMainCurve(scalar), FrameEntry{0, 4, 42.0});
    Curve_FrameTableAdd(Channel_GetMainCurve(scalar), FrameEntry{0, 5, value});
    Channel_RebuildCurve(scalar);
    const std::vector<std::uint8_t> bytes = WriteAll(written_);
    if (!std::isfinite(value)) {
      try {
        ReadAll(bytes);
        ADD_FAILURE() << "read";
      } catch (const KeyIOException& x) {
        EXPECT_EQ(x.Code(), 5);
      }
      continue;
    }
    ReadAll(bytes);
    const CurveBlock* back = Channel_GetMainCurve(Channel_FindById(read_, 2000));
    ASSERT_NE(back, nullptr);
    double sample = 0;
    EXPECT_TRUE(Curve_FrameTableGet(back, 5, &sample));
    EXPECT_EQ(sample, 7.5);
  }
}

// Every byte of a channel's FORM damaged, and every word set to the
// counts and sizes a hostile file would hold: each read ends or fails
// without reading past its bytes (the sanitizer checks) or allocating what
// the bytes cannot hold, and a channel read evaluates.
TEST_F(PortableChannelTest, EveryDamagedByteOrWordReadsOrFailsWithinItsBytes) {
  Channel* scalar = Make(ChannelScalar, 2000, true);
  for (double t : {0.0, 1.0, 2.5}) ASSERT_TRUE(Channel_InsertKey(scalar, t, ValueTypeDouble, &t));
  Curve_FrameTableAlloc(Channel_GetMainCurve(scalar), 3);
  Channel* vector = Make(ChannelThree, 1010, true);
  for (double t : {0.0, 1.0}) {
    const double v[3] = {t, -t, 2 * t};
    ASSERT_TRUE(Channel_InsertKey(vector, t, ValueTypeThree, v));
  }
  for (Channel* c = written_; c; c = Channel_Next(c)) Channel_RebuildCurve(c);
  const std::vector<std::uint8_t> bytes = WriteAll(written_);
  auto readDamaged = [&](const std::vector<std::uint8_t>& damaged) {
    try {
      ReadAll(damaged);
    } catch (...) {
    }
    for (Channel* c = read_; c; c = Channel_Next(c)) {
      double out[3];
      Channel_EvaluateAtZero(c, c->valueKind == ChannelThree ? ValueTypeThree : ValueTypeDouble, out);
    }
    read_ = ChannelList_FreeAll(read_);
  };
  for (std::size_t at = 0; at < bytes.size(); ++at)
    for (std::uint8_t value : {std::uint8_t(0xFF), std::uint8_t(0x00), std::uint8_t(0x7F)}) {
      std::vector<std::uint8_t> damaged = bytes;
      damaged[at] = value;
      readDamaged(damaged);
    }
  for (std::size_t at = 0; at + 4 <= bytes.size(); ++at)
    for (std::uint32_t word : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u, 0x00010000u}) {
      std::vector<std::uint8_t> damaged = bytes;
      for (int i = 0; i < 4; ++i) damaged[at + i] = std::uint8_t(word >> (24 - 8 * i));
      readDamaged(damaged);
    }
}

// A channel whose sibling lies outside its parent's run still goes inside
// that run: every folder's run holds its sub-channels and only them.
TEST_F(PortableChannelTest, AChannelGoesInsideItsParentsRunWhateverSiblingItNames) {
  Channel* folder = Make(ChannelFolder, 2000);
  Make(ChannelScalar, 2010)->parent = folder;
  Make(ChannelScalar, 2020);
  // Written after the top-level channel, it names it as its sibling.
  Make(ChannelScalar, 2030)->parent = folder;
  ReadAll(WriteAll(written_));
  Channel* read = Channel_FindById(read_, 2000);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->descendantCount, 2);
  std::vector<std::int32_t> run;
  Channel* c = Channel_Next(read);
  for (std::int32_t n = 0; n < read->descendantCount && c; ++n, c = Channel_Next(c)) run.push_back(c->id);
  EXPECT_EQ(run, (std::vector<std::int32_t>{2010, 2030}));
}

// A FORM body with a header of the older 16-bit layout (no 'vers') or of
// version 1, a 'data' curve FORM before the header and a 'velo' one for a
// colour after it.
std::vector<std::uint8_t> Handmade(bool version1, std::int16_t valueKind) {
  Atlas::Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("chnl"));
    if (version1) {
      ChunkWriteHeader(s, MakeFourCC("vers"), 4);
      Atlas::Strm_Write32(s, 1);
    }
    {
      FormScope early(s, MakeFourCC("data"));
      ChunkWriteHeader(s, MakeFourCC("ckyd"), 8);
      Atlas::Strm_WriteDouble(s, 5);
      early.Complete();
    }
    ChunkWriteHeader(s, MakeFourCC("head"), version1 ? 36 : 26);
    Atlas::Strm_Write32(s, 2000);
    Atlas::Strm_Write32(s, 0);
    const std::uint32_t flags = 1u << 31 | 1u << 2;
    if (version1) {
      for (std::uint32_t w : {std::uint32_t(valueKind), 7u, 9u, flags, std::uint32_t(CurveLinear), 0u})
        Atlas::Strm_Write32(s, w);
    } else {
      for (std::uint16_t w : {std::uint16_t(valueKind), std::uint16_t(7), std::uint16_t(9)}) Atlas::Strm_Write16(s, w);
      Atlas::Strm_Write32(s, flags);
      Atlas::Strm_Write16(s, std::uint16_t(CurveLinear));
      Atlas::Strm_Write16(s, 0);
    }
    Atlas::Strm_Write32(s, 1);
    {
      FormScope velo(s, MakeFourCC("velo"));
      ChunkWriteHeader(s, MakeFourCC("ckyd"), 8);
      Atlas::Strm_WriteDouble(s, 9);
      velo.Complete();
    }
    form.Complete();
  }
  return {s.Data(), s.Data() + s.GetSize()};
}

TEST_F(PortableChannelTest, TheHeadersLayoutFollowsTheVersionAndEarlyOrForeignCurvesAreSkipped) {
  for (bool version1 : {false, true}) {
    for (std::int16_t kind : {ChannelScalar, ChannelColour}) {
      ReadAll(Handmade(version1, kind));
      ASSERT_NE(read_, nullptr) << version1;
      EXPECT_EQ(read_->valueKind, kind) << version1;
      EXPECT_EQ(read_->group, 7) << version1;
      EXPECT_EQ(read_->selection, 9) << version1;
      // Bits 29 to 31 are cleared; the unlocked bit is the creation's own.
      EXPECT_EQ(read_->flags, 1u << 2) << version1;
      // Neither the 'data' before the header nor a colour's 'velo' is read.
      const double constant = Channel_GetMainCurve(read_)->constant;
      EXPECT_NE(constant, 5) << version1;
      EXPECT_NE(constant, 9) << version1;
      if (kind == ChannelScalar) {
        EXPECT_EQ(constant, 0) << version1;
      }
      if (kind == ChannelScalar) {
        EXPECT_FALSE(Channel_HasSpeedCurve(read_));
      }
      read_ = ChannelList_FreeAll(read_);
    }
  }
}

}  // namespace
