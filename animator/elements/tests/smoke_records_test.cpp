// The smoke's object-file records: an element through the three chunks and
// back, the defaults of chunks a file lacks or cuts short, and counts read
// from channels holding anything.
#include "animator/elements/smoke_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "animator/channels/channel_values.h"
#include "animator/channels/channel_edit.h"
#include "animator/display/drawing/region.h"
#include "animator/elements/tests/smoke_test_support.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_element_records.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_form_common.h"
#include "animator/files/object_light_smoke_forms.h"
#include "animator/rigging/smoke_record_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/transform_access.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

namespace {

// Carries a smoke's settings from an element into file records, through the chunk transfers and
// back into a second element, and compares the two ends. The same route is run with chunks cut
// short or left out, with NaN and infinite numbers and with sizes past the float range, and the
// last tests read whole object forms from a memory stream. The fixture installs the record
// services first, because the tests reach the conversions through SmokeRecords::Get. The two id
// tables separate seven channels that keep their fractions from four whose values end as whole
// numbers.
constexpr std::int32_t kDensity[7] = {2000, 2010, 2020, 2030, 2040, 2050, 2060};
constexpr std::int32_t kCounts[4] = {2070, 2080, 2090, 2100};

class SmokeRecordsTest : public smoke_test::SmokeTest {
 protected:
  void SetUp() override {
    SmokeTest::SetUp();
    SmokeRecords_Install();
  }
  void TearDown() override {
    // The services go before the base fixture is torn down, the reverse of the order in SetUp.
    SmokeRecords_Uninstall();
    SmokeTest::TearDown();
  }
  static void Store(Element* e, std::int32_t id, double v) {
    Channel_SetValue(ChannelById(e, id), ValueTypeDouble, &v, 5);
  }
  // The records as the object file carries them: each chunk written, cut to
  // `keep` bytes less `cut`, and read into fresh records.
  static SmokeFileRecords ThroughChunks(const SmokeFileRecords& in, std::int32_t cutInfo = 0,
                                        std::int32_t cutAttributes = 0, std::int32_t cutState = 0) {
    // Fresh records start with their defaults, and a transfer replaces only the fields that the
    // kept bytes reach. What the cut removes therefore shows up as a default in the result.
    SmokeFileRecords out;
    Pass(in.info, out.info, kSmokeInfoSize - cutInfo, TransferSmokeInfo);
    Pass(in.attributes, out.attributes, kSmokeAttributesSize - cutAttributes, TransferSmokeAttributes);
    Pass(in.state, out.state, kSmokeStateSize - cutState, TransferSmokeState);
    return out;
  }
  // Writes the record (last argument 1), copies the first keep bytes to a second stream and reads
  // them back (last argument 0) with keep as the chunk size. The record comes in by value because
  // the transfer is handed its address while the caller's copy is const. With keep at 0 the second
  // stream stays empty, which acts as a chunk the file lacks.
  template <typename Record, typename Transfer>
  static void Pass(Record in, Record& out, std::int32_t keep, Transfer transfer) {
    Atlas::Strm_MemoryStream written;
    transfer(written, &in, 0, 1);
    Atlas::Strm_MemoryStream cut;
    if (keep > 0) cut.Write(written.Data(), std::uint32_t(keep));
    // Writing leaves the position at the end, so it goes back to the start before the read.
    cut.SetPosition(0);
    transfer(cut, &out, keep, 0);
  }
};

TEST_F(SmokeRecordsTest, ElementSurvivesTheThreeChunks) {
  SmokeElement* a = NewSmoke();
  a->value |= 1u << 31;
  a->byteValue = 0;
  Element_SetDisplayOption(a, 1, false);
  const double box[3] = {2, 4, 6}, offsets[3] = {0.5, -1, 3}, scales[3] = {7, 8, 9};
  for (int i = 0; i < 3; ++i) {
    a->sizes[i] = box[i];
    a->point[i] = offsets[i];
    a->secondVector[i] = scales[i];
  }
  // Multiples of a quarter are exact in binary, so the values 0.25 to 1.75 can be compared for
  // equality after the trip.
  for (int i = 0; i < 7; ++i) Store(a, kDensity[i], 0.25 * (i + 1));
  // These must come back as 10, 11, 12 and 13. The .75 tells dropping the fraction from rounding,
  // which would give 11 for the first.
  for (int i = 0; i < 4; ++i) Store(a, kCounts[i], 10.75 + i);

  SmokeFileRecords records;
  SmokeRecords::Get()->SmokeRecordFromElement(a, &records);
  const SmokeFileRecords read = ThroughChunks(records);
  SmokeElement* b = NewSmoke();
  SmokeRecords::Get()->SmokeRecordToElement(b, read);

  EXPECT_NE(b->value & 1u << 31, 0u);
  EXPECT_EQ(b->byteValue, 0);
  EXPECT_FALSE(Element_HasDisplayOption(b, 1));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b->sizes[i], box[i]);
    EXPECT_EQ(b->point[i], offsets[i]);
    EXPECT_EQ(b->secondVector[i], scales[i]);
    // The region is rebuilt from the sizes as a box about the origin: 2, 4, 6 gives corner 0 at
    // -1, -2, -3 and the opposite corner 6 at 1, 2, 3.
    EXPECT_FLOAT_EQ(b->kindData.boxRegion.corners[0][i], float(-box[i] / 2));
    EXPECT_FLOAT_EQ(b->kindData.boxRegion.corners[6][i], float(box[i] / 2));
  }
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Scalar(b, kDensity[i]), 0.25 * (i + 1)) << kDensity[i];
    double atZero = -1;
    // The current value alone would not show that the channel also evaluates to the loaded number
    // at time zero.
    Channel_EvaluateAtZero(ChannelById(b, kDensity[i]), ValueTypeDouble, &atZero);
    EXPECT_EQ(atZero, 0.25 * (i + 1)) << kDensity[i];
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Scalar(b, kCounts[i]), 10 + i) << kCounts[i];

  // The option and display switches the other way round.
  a->value = 0;
  a->byteValue = 1;
  Element_SetDisplayOption(a, 1, true);
  SmokeRecords::Get()->SmokeRecordFromElement(a, &records);
  // The second element still holds the opposite of all three switches from the first pass, so a
  // read that could set the top bit but not clear it would fail here.
  SmokeRecords::Get()->SmokeRecordToElement(b, ThroughChunks(records));
  EXPECT_EQ(b->value & 1u << 31, 0u);
  EXPECT_EQ(b->byteValue, 1);
  EXPECT_TRUE(Element_HasDisplayOption(b, 1));
}

TEST_F(SmokeRecordsTest, MissingOrShortChunksKeepTheirDefaults) {
  SmokeElement* a = NewSmoke();
  for (int i = 0; i < 3; ++i) a->secondVector[i] = 3;
  for (int i = 0; i < 7; ++i) Store(a, kDensity[i], 9);
  for (int i = 0; i < 4; ++i) Store(a, kCounts[i], 99);
  SmokeFileRecords records;
  SmokeRecords::Get()->SmokeRecordFromElement(a, &records);

  // Without 'SATR' and 'SSTT' the channels take the records' defaults, not
  // the new element's channel defaults.
  SmokeElement* b = NewSmoke();
  SmokeRecords::Get()->SmokeRecordToElement(b, ThroughChunks(records, 0, kSmokeAttributesSize, kSmokeStateSize));
  // These differ from a new smoke's own channels, which start with 0.5 in 2030 and 1 in 2050, and
  // with 2 in 2090 where the record has 5. The comparison thus tells which set of defaults was
  // used.
  const double density[7] = {0, 0, 1, 1, 0, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Scalar(b, kDensity[i]), density[i]) << kDensity[i];
  const double counts[4] = {8, 200, 5, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Scalar(b, kCounts[i]), counts[i]) << kCounts[i];

  // 'SINF' cut before the texture scales: the box comes through, the scales
  // stay at 1 (not 0, which the texture matrix would divide by).
  const SmokeFileRecords cut = ThroughChunks(records, 8 * 3 + 8, 8, 4);
  EXPECT_EQ(cut.info.settings[0], 1);
  // The source element had scales of 3, so a 1 here can only be the default of the fresh record.
  for (int i = 6; i < 9; ++i) EXPECT_EQ(cut.info.settings[i], 1) << i;
  // Eight bytes off the attributes lose just the last of seven values, and four bytes off the
  // state lose just the last of four. The entries before them keep the stored 9 and 99.
  EXPECT_EQ(cut.attributes.values[5], 9);
  EXPECT_EQ(cut.attributes.values[6], 0);
  EXPECT_EQ(cut.state.values[2], 99);
  EXPECT_EQ(cut.state.values[3], 0);
}

TEST_F(SmokeRecordsTest, ADamagedSettingsChunkKeepsTheNewSmokesBoxOffsetsAndScales) {
  SmokeElement* a = NewSmoke();
  SmokeFileRecords records;
  SmokeRecords::Get()->SmokeRecordFromElement(a, &records);
  const double inf = std::numeric_limits<double>::infinity();
  // Entries 0 to 2 are the box sizes, 3 to 5 the offsets and 6 to 8 the scales. Each group has one
  // finite number, 2, 4 and 0.5, which must come through, while the NaN and infinite entries leave
  // the element's value alone.
  const double read[9] = {std::nan(""), 2, -inf, inf, 4, std::nan(""), std::nan(""), 0.5, -inf};
  for (int i = 0; i < 9; ++i) records.info.settings[i] = read[i];
  SmokeElement* b = NewSmoke();
  const double offset[3] = {b->point[0], b->point[1], b->point[2]};
  SmokeRecords::Get()->SmokeRecordToElement(b, ThroughChunks(records));
  // The first scale stays at the new smoke's 5 and not at the record's default of 1, since a
  // damaged entry is skipped when the element is filled.
  const double box[3] = {1, 2, 1}, scales[3] = {5, 0.5, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b->sizes[i], box[i]) << i;
    EXPECT_EQ(b->secondVector[i], scales[i]) << i;
  }
  EXPECT_EQ(b->point[0], offset[0]);
  EXPECT_EQ(b->point[1], 4);
  EXPECT_EQ(b->point[2], offset[2]);
}

TEST_F(SmokeRecordsTest, ABoxPastTheFloatRangeKeepsAFiniteRegionWithItsCentre) {
  SmokeElement* a = NewSmoke();
  SmokeFileRecords records;
  SmokeRecords::Get()->SmokeRecordFromElement(a, &records);
  // Both numbers are finite as doubles, but even their halves lie above the largest float, about
  // 3.4e38. Converted without a limit, the corners would become infinite, and the midpoint of
  // minus and plus infinity is NaN.
  records.info.settings[0] = 1e300;
  records.info.settings[1] = 1e39;
  SmokeElement* b = NewSmoke();
  SmokeRecords::Get()->SmokeRecordToElement(b, ThroughChunks(records));
  double o[3], f[3], m[3];
  RegionGetOrigin(b->kindData.boxRegion, o);
  RegionGetFarCorner(b->kindData.boxRegion, f);
  RegionGetCenter(b->kindData.boxRegion, m);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::isfinite(o[i]) && std::isfinite(f[i])) << i;
    EXPECT_EQ(m[i], 0) << i;
  }
  // The corners must also stay large: a box that fell back to a small size would be finite and
  // centred too.
  EXPECT_LT(o[0], -1e38);
  EXPECT_GT(f[1], 1e38);
}

TEST_F(SmokeRecordsTest, CountsAreWholeNumbersNotBelowZero) {
  SmokeElement* s = NewSmoke();
  // NaN and -3.5 become 0, 7.9 loses its fraction and gives 7, and 1e12 stops at the largest
  // 32-bit integer. A plain cast of NaN or 1e12 to that type is undefined in C++, so the range has
  // to be settled before the conversion.
  const double keyed[4] = {std::numeric_limits<double>::quiet_NaN(), -3.5, 7.9, 1e12};
  for (int i = 0; i < 4; ++i) Store(s, kCounts[i], keyed[i]);
  SmokeParticleRecord r;
  SmokeParticlesFromElement(s, &r, nullptr);
  EXPECT_EQ(r.values[0], 0);
  EXPECT_EQ(r.values[1], 0);
  EXPECT_EQ(r.values[2], 7);
  EXPECT_EQ(r.values[3], 2147483647);
}

TEST_F(SmokeRecordsTest, ASmokeWithANonAsciiNameSurvivesTheObjectFile) {
  SmokeElement* a = NewSmoke();
  const FWDynamicString name("Rauch über dem Schloß und der Stadt");  // not ASCII: the wide name chunk
  Element_SetName(a, name);
  a->sizes[0] = 3;
  Atlas::Strm_MemoryStream s;
  WriteObjectSmoke(s, a, 0, 0, false);
  const std::uint32_t total = std::uint32_t(s.GetSize());
  s.SetPosition(12);  // past 'FORM', its size and 'SMOK'
  // The reader starts after the 12-byte head, so the length it gets leaves those bytes out; the
  // full total would reach past the end of the stream.
  const ObjectReadResult r = ReadObjectSmoke(s, total - 12, 0);
  ASSERT_NE(r.element, nullptr);
  EXPECT_EQ(Element_NameString(r.element), Element_NameString(a));
  EXPECT_EQ(SmokeRecord(r.element)->sizes[0], 3);
  Element_Delete(r.element);
}

// A 'SMOK' FORM of a settings chunk and a scale chunk.
std::vector<std::uint8_t> SmokeFormWithScale(Element* smoke, ScaleRecord scale) {
  using namespace FactIds;
  SmokeFileRecords records;
  SmokeRecords::Get()->SmokeRecordFromElement(smoke, &records);
  Atlas::Strm_MemoryStream s;
  {
    FormScope form(s, kSMOK);
    FormScope header(s, kSHDR);
    {
      // The inner block ends this chunk before the scale chunk opens, so the two lie side by side
      // in the header form and are not nested.
      ChunkScope c(s, kSINF);
      TransferSmokeInfo(s, &records.info, kSmokeInfoSize, 1);
      c.Complete();
    }
    ChunkScope c(s, kGSTR);
    TransferScaleRecord(s, &scale, kScaleRecordSize, 1);
    c.Complete();
    header.Complete();
    form.Complete();
  }
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.GetSize());
}

TEST_F(SmokeRecordsTest, ADamagedScaleChunkKeepsTheNewSmokesTransformOnThoseAxes) {
  SmokeElement* a = NewSmoke();
  double start[3];
  // The smoke made by the read starts at the same place as this one, so these numbers are what an
  // axis with a damaged entry must still show.
  Element_GetPosition(a, nullptr, start);
  for (double damaged : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(damaged);
    ScaleRecord scale;
    // Gives the fields that the test does not touch their initial values, so that only axes 0 and
    // 1 are altered below.
    InitScaleRecord(&scale);
    // The negation puts minus infinity in the position while the scale gets plus infinity, so both
    // signs are covered in one round; NaN stays NaN.
    scale.vectors[0][0] = -damaged;
    scale.vectors[0][1] = 2.5;
    scale.scale[0] = damaged;
    scale.scale[1] = 3;
    const std::vector<std::uint8_t> bytes = SmokeFormWithScale(a, scale);
    Atlas::Strm_MemoryStream in;
    in.Write(bytes.data(), std::uint32_t(bytes.size()));
    in.SetPosition(12);
    const ObjectReadResult r = ReadObjectSmoke(in, std::uint32_t(bytes.size()) - 12, 0);
    ASSERT_NE(r.element, nullptr);
    double p[3], k[3];
    Element_GetPosition(r.element, nullptr, p);
    Element_GetScale(r.element, nullptr, k);
    // Damage is dropped axis by axis: x keeps scale 1 and its starting position, while y in the
    // same chunk still takes 3 and 2.5.
    EXPECT_EQ(k[0], 1) << "the new smoke's own scale";
    EXPECT_EQ(k[1], 3);
    EXPECT_EQ(p[0], start[0]);
    EXPECT_EQ(p[1], 2.5);
    // Each round of the loop reads a new element, so it is deleted before the next one.
    Element_Delete(r.element);
  }
}

}  // namespace
