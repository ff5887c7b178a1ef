// The envelope stream of curve files and key-point clips: a portable curve
// FORM, with envelopes stored in the project's curve form still read.
#include "animator/files/envelope_stream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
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

// Key values near the double's range come through a curve file or clip
// whole and make a finite curve; a value that is no finite number is
// refused and the curve keeps what it held.
TEST(EnvelopeStream, KeysNearTheRangeReadWholeAndFiniteWhileInfiniteOrUndefinedOnesAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct Case {
    const char* what;
    std::vector<double> values;
    bool refused;
  } cases[] = {
      {"1e308 to -1e308", {1e308, -1e308}, false},
      {"-1e308 to 1e308 and back", {-1e308, 1e308, -1e308}, false},
      {"the largest double both ways", {-DBL_MAX, DBL_MAX, DBL_MAX}, false},
      {"mixed with zero", {0, 1e308, 0, -DBL_MAX}, false},
      {"an infinity", {0, inf, 0}, true},
      {"no number", {0, std::nan(""), 0}, true},
  };
  for (const Case& c : cases) {
    for (int type : {CurveLinear, CurveSpline, CurveTCB}) {
      SCOPED_TRACE(testing::Message() << c.what << ", type " << type);
      CurveBlock written;
      Curve_InitType(&written, type);
      for (std::size_t i = 0; i < c.values.size(); ++i)
        Curve_AppendKey(&written, Key_Create(c.values[i], double(i), type));
      Curve_UpdateTimeRange(&written);
      Atlas::Strm_MemoryStream s;
      EnvelopeStream_Write(s, &written);
      s.SetPosition(0);
      CurveBlock target;
      Curve_InitType(&target, CurveLinear);
      Curve_AppendKey(&target, Key_Create(70.0, 7.0, CurveLinear));
      Curve_UpdateTimeRange(&target);
      if (c.refused) {
        try {
          EnvelopeStream_Read(s, &target);
          ADD_FAILURE() << "read";
        } catch (const KeyIOException& x) {
          EXPECT_EQ(x.Code(), 5);
        }
        ASSERT_EQ(target.count, 1);
        EXPECT_EQ(target.firstKey->value, 70.0);
        continue;
      }
      ASSERT_TRUE(EnvelopeStream_Read(s, &target));
      Curve_RebuildSegments(&target);
      std::vector<double> read;
      for (const CurveKey* k = target.firstKey; k; k = NextKey(k)) read.push_back(k->value);
      EXPECT_EQ(read, c.values);
      for (double t = -0.5; t <= double(c.values.size()); t += 0.125)
        ASSERT_TRUE(std::isfinite(Curve_Evaluate(&target, t, 0))) << "t " << t;
    }
  }
}

// Curve files come from anywhere: an envelope cut at any byte, or with any
// word of it a lie (a count, a size, a type, a time), reads whole or leaves
// the curve as it was, and what it reads holds as many keys as it counts.
TEST(EnvelopeStream, ADamagedEnvelopeReadsWholeOrLeavesTheCurve) {
  CurveBlock curve;
  WeightedKeys(curve);
  Atlas::Strm_MemoryStream portable;
  EnvelopeStream_Write(portable, &curve);
  Atlas::Strm_MemoryStream packed;
  ChunkResetStack();
  ChunkWriteHeader(packed, Atlas::MakeFourCC("vrsn"), 4);
  Atlas::Strm_Write32(packed, kEnvelopeVersion);
  WriteCurveForm(packed, Atlas::MakeFourCC("envl"), &curve);

  const auto readBack = [](std::vector<std::uint8_t> bytes, const std::string& what) {
    SCOPED_TRACE(what);
    CurveBlock target;
    Curve_InitType(&target, CurveLinear);
    Curve_AppendKey(&target, Key_Create(70.0, 7.0, CurveLinear));
    Curve_UpdateTimeRange(&target);
    Atlas::Strm_MemoryStream s;
    if (!bytes.empty()) s.Write(bytes.data(), std::uint32_t(bytes.size()));
    s.SetPosition(0);
    bool read = false;
    try {
      read = EnvelopeStream_Read(s, &target);
    } catch (const std::exception&) {
    }
    if (!read) {
      ASSERT_EQ(target.count, 1);
      ASSERT_NE(target.firstKey, nullptr);
      EXPECT_EQ(target.firstKey->time, 7.0) << "a refused envelope changed the curve";
      return;
    }
    // Keys out of time order are the loaders' to sort (a rebuild does).
    std::int32_t keys = 0;
    for (const CurveKey* k = target.firstKey; k; k = NextKey(k), ++keys)
      EXPECT_TRUE(std::isfinite(k->time) && std::isfinite(k->value));
    EXPECT_EQ(keys, target.count);
  };

  for (Atlas::Strm_MemoryStream* form : {&portable, &packed}) {
    const std::vector<std::uint8_t> whole(form->Data(), form->Data() + form->Size());
    const std::string name = form == &portable ? "portable" : "packed";
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
      readBack(std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut)),
               name + " cut at " + std::to_string(cut));
    for (std::size_t at = 0; at + 4 <= whole.size(); ++at)
      for (std::uint32_t lie : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x00010000u}) {
        std::vector<std::uint8_t> bytes = whole;
        for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(lie >> (24 - 8 * i));
        readBack(bytes, name + " word at " + std::to_string(at) + " = " + std::to_string(lie));
      }
  }
}

}  // namespace
