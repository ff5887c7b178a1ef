/*
 * One record type serves all the effector styles, and its style decides which chunk is written and
 * which fields go into it. The first test fills the same fields whatever the style, checks the
 * chunk's id and length, and reads the payload into a fresh record. The reader is given the id and
 * size by its caller and starts past the header, so the stream has to stand at byte 8. The second
 * test covers a payload cut short and a style without a chunk.
 */
#include "animator/files/effector_style_chunks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

namespace {

struct Written {
  Atlas::FourCC id = 0;
  std::uint32_t size = 0;
};

// Leaves the stream just past the header, where the version word is read next.
Written Header(Atlas::Strm_MemoryStream& s) {
  s.SetPosition(0);
  Written w;
  w.id = Atlas::ReadFourCC(s);
  w.size = Atlas::Strm_Read32(s);
  return w;
}

TEST(EffectorStyleChunks, EachStyleHasItsSizeAndComesBack) {
  const std::pair<std::int32_t, std::uint32_t> sizes[] = {{kEffectorBox, 56}, {kEffectorCross, 4},
                                                          {kEffectorJoint, 28}, {kEffectorBone, 120}};
  for (auto [style, size] : sizes) {
    EffectorStyleRecord r;
    r.style = style;
    r.boxFlag = 1;
    for (int i = 0; i < 6; ++i) r.corners[i] = i - 2.5;
    r.joint[2] = 7.25;
    r.boneStart[0] = 1;
    r.boneFlags = std::int32_t(0x80000001u);
    r.boneWord = 3;
    r.boneEnd[1] = -4;
    for (int i = 0; i < 8; ++i) r.boneOptions[i] = std::uint8_t(10 + i);
    r.boneWord2 = 9;
    for (int i = 0; i < 6; ++i) r.boneValues[i] = 0.5 * i;
    Atlas::Strm_MemoryStream s;
    WriteEffectorStyleChunk(s, r);
    const Written w = Header(s);
    EXPECT_EQ(w.id, EffectorStyleChunkId(style));
    EXPECT_EQ(w.size, size) << style;
    // The version word counts in the chunk's size: a cross is this word alone, 4 bytes.
    EXPECT_EQ(Atlas::Strm_Read32(s), 1000u);
    // The reader takes the version word itself, so the stream goes back to the start of the
    // payload.
    s.SetPosition(8);
    EffectorStyleRecord back;
    ReadEffectorStyleChunk(s, w.id, w.size, back);
    EXPECT_EQ(s.GetPosition(), s.Size());
    EXPECT_EQ(back.style, style);
    if (style == kEffectorBox) {
      EXPECT_EQ(back.boxFlag, 1);
      EXPECT_EQ(back.corners[5], 2.5);
    }
    if (style == kEffectorJoint) EXPECT_EQ(back.joint[2], 7.25);
    if (style == kEffectorBone) {
      // The eight option bytes keep their order.
      EXPECT_EQ(std::memcmp(back.boneOptions, r.boneOptions, 8), 0);
      EXPECT_EQ(back.boneFlags, r.boneFlags);
      EXPECT_EQ(back.boneEnd[1], -4);
      EXPECT_EQ(back.boneWord2, 9);
      EXPECT_EQ(back.boneValues[5], 2.5);
    }
  }
}

TEST(EffectorStyleChunks, ShortChunksKeepTheDefaultsOfWhatTheyLack) {
  EffectorStyleRecord r;
  r.style = kEffectorBone;
  r.boneOptions[0] = 1;
  Atlas::Strm_MemoryStream s;
  WriteEffectorStyleChunk(s, r);
  // Cut after the bone end: the option bytes stay at 255.
  const std::uint32_t cut = 4 + 24 + 4 + 4 + 24;
  s.SetPosition(8);
  EffectorStyleRecord back;
  ReadEffectorStyleChunk(s, Atlas::MakeFourCC("TBNE"), cut, back);
  EXPECT_EQ(s.GetPosition(), 8 + cut);
  // The written byte was 1, so 255 can only be the default of the fresh record.
  EXPECT_EQ(back.boneOptions[0], 255);
  EXPECT_EQ(EffectorStyleOfChunk(Atlas::MakeFourCC("GINF")), kEffectorNone);
  EffectorStyleRecord none;
  Atlas::Strm_MemoryStream empty;
  WriteEffectorStyleChunk(empty, none);
  EXPECT_EQ(empty.Size(), 0u);
}

}  // namespace
