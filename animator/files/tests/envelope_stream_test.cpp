// The envelope stream of curve files and key-point clips: a portable curve
// FORM, with envelopes stored in the project's curve form still read.
#include "animator/files/envelope_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"

namespace {

// Three weighted Bezier keys, each field of its own value.
void WeightedKeys(CurveBlock& c) {
  Curve_InitType(&c, CurveWeightedBezier);
  for (int i = 0; i < 3; ++i) {
    CurveKey* k = Key_Create(1.5 * i, 10.0 * i, CurveWeightedBezier);
    ASSERT_NE(k, nullptr);
    k->outAngle = 20.0 + i;
    k->inAngle = -5.0 - i;
    k->outWeight = 0.5 + i;
    k->inWeight = 3.0 - i;
    k->tangentFlags = TangentByHandBit;
    Curve_AppendKey(&c, k);
  }
  Curve_UpdateTimeRange(&c);
  c.after = 2;
}

void ExpectSameKeys(const CurveBlock& a, const CurveBlock& b) {
  ASSERT_EQ(b.type, CurveWeightedBezier);
  ASSERT_EQ(b.count, a.count);
  EXPECT_EQ(b.after, a.after);
  const CurveKey* x = a.firstKey;
  for (const CurveKey* y = b.firstKey; y; y = NextKey(y), x = NextKey(x)) {
    EXPECT_EQ(y->time, x->time);
    EXPECT_EQ(y->value, x->value);
    EXPECT_EQ(y->outAngle, x->outAngle);
    EXPECT_EQ(y->inAngle, x->inAngle);
    EXPECT_EQ(y->outWeight, x->outWeight);
    EXPECT_EQ(y->inWeight, x->inWeight);
    EXPECT_EQ(y->tangentFlags, x->tangentFlags);
  }
}

TEST(EnvelopeStream, AWeightedBezierEnvelopeIsAPortableCurveAndKeepsItsWeights) {
  CurveBlock curve;
  WeightedKeys(curve);
  Atlas::Strm_MemoryStream s;
  EnvelopeStream_Write(s, &curve);
  const std::string text(reinterpret_cast<const char*>(s.Data()), s.Size());
  // The portable FORM's 32-bit 'type', not the project form's 'tkey'.
  EXPECT_NE(text.find("type"), std::string::npos);
  EXPECT_EQ(text.find("tkey"), std::string::npos);
  s.SetPosition(0);
  CurveBlock back;
  ASSERT_TRUE(EnvelopeStream_Read(s, &back));
  ExpectSameKeys(curve, back);
}

TEST(EnvelopeStream, AnEnvelopeStoredInTheProjectsCurveFormStillReads) {
  CurveBlock curve;
  WeightedKeys(curve);
  Atlas::Strm_MemoryStream s;
  ChunkResetStack();
  ChunkWriteHeader(s, Atlas::MakeFourCC("vrsn"), 4);
  Atlas::Strm_Write32(s, kEnvelopeVersion);
  WriteCurveForm(s, Atlas::MakeFourCC("envl"), &curve);
  s.SetPosition(0);
  CurveBlock back;
  ASSERT_TRUE(EnvelopeStream_Read(s, &back));
  ExpectSameKeys(curve, back);
}

}  // namespace
