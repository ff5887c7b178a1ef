/*
 * Writes curves and channel lists as nested chunks into a memory stream, reads them back, and
 * compares the result or the error. Input comes either from the project's own writers or from
 * chunks put together by hand, which gives older layouts, bare channels and damaged data. A FORM
 * header takes 12 bytes (id, size, form type), so the body readers are started at position 12 with
 * the stream size less 12. The readers go by the format version held in the global Project_State,
 * so a test that depends on a version sets it before reading, and the fixture resets it around
 * each test.
 */
#include "animator/files/channel_chunks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/files/chunk_body.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_state.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "base/extended_real.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using Atlas::Strm_Stream;
using namespace project_test;

namespace {

// Puts the new channel at the end of the element's list, whatever its parent is, so a child has to
// be added while its parent's run is still the last one. For the first channel the head changes
// from null, which is why the counts call fetches the head again after Element_SetChannels.
Channel* AddChannel(Element* e, std::int16_t kind, std::int32_t id, int type = CurveLinear, Channel* parent = nullptr) {
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.interpolation = type;
  d.element = e;
  d.parent = parent;
  d.nameIndex = 1;
  Channel* c = Channel_Create(d);
  Element_SetChannels(e, ChannelList_Append(Element_GetChannels(e), c, nullptr));
  Channel_ResetRefCounts(Element_GetChannels(e));
  return c;
}

// The chunks directly inside a FORM body, by walking it.
std::vector<TopChunk> Inside(Strm_MemoryStream& s, std::uint32_t from, std::uint32_t size) {
  // The size counts from the first inner chunk, so for a whole stream it is the stream size less
  // 12, not the FORM's own size field, which also takes in the form type.
  std::vector<TopChunk> out;
  s.SetPosition(from);
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    TopChunk t;
    t.id = Text(c.id);
    t.formType = c.IsForm() ? Text(c.formType) : "";
    t.size = c.size;
    // The walk hands the body out as a plain Strm_Stream; the cast gets at its start position, so
    // that callers can seek back into a chunk's data after the walk is over.
    t.position = static_cast<ChunkBodyStream&>(b).Start();
    out.push_back(t);
  });
  return out;
}

// Each test starts from a default ProjectState and leaves one behind, since a version set by one
// test would otherwise change how the next one reads. RoundTrip takes the written list through a
// second element, so nothing compared afterwards can still belong to the source.
class ChannelChunksTest : public ::testing::Test {
 protected:
  void SetUp() override { Project_State() = ProjectState(); }
  void TearDown() override { Project_State() = ProjectState(); }
  // Writes the element's list and reads it into a fresh element.
  Element* RoundTrip(Element* e) {
    Strm_MemoryStream s;
    WriteChannelList(s, e);
    Element* back = kinds_.Add(kKindGroup);
    s.SetPosition(12);
    ReadChannelList(s, s.Size() - 12, back);
    // The read has to stop exactly at the end of the stream; a chunk passed over too short or too
    // far shows here even when the channels themselves compare equal.
    EXPECT_EQ(s.GetPosition(), s.Size());
    return back;
  }
  FeedbackScope ui_;
  PlainKinds kinds_{{kKindGroup, kKindLight}};
};

// A curve FORM 'data' with two keys whose '@dat' chunk is given whole.
const std::vector<std::uint8_t> kTimes = {0, 2, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0};  // both keys at 1.0

// The value and time bytes go in as given, so a caller can choose the width of the run count or
// cut a run short. The first word of '#key' is the number of keys, 2. With keyCountFirst false the
// count comes after the 'key!' FORM, an order the reader refuses.
void WriteCurveWithData(Strm_MemoryStream& s, const std::vector<std::uint8_t>& dat, bool keyCountFirst = true,
                        const std::vector<std::uint8_t>& times = kTimes) {
  FormScope form(s, MakeFourCC("data"));
  auto keyCount = [&] {
    ChunkWriteHeader(s, MakeFourCC("#key"), 4);
    Atlas::Strm_Write16(s, 2);
    Atlas::Strm_Write16(s, 1);
  };
  if (keyCountFirst) keyCount();
  {
    FormScope keys(s, MakeFourCC("key!"));
    WriteChunk(s, "@dat", dat);
    WriteChunk(s, "@tme", times);
    // The inner FORM is completed before anything more is written, so that a late '#key' lands
    // beside 'key!' and not inside it.
    keys.Complete();
  }
  if (!keyCountFirst) keyCount();
  form.Complete();
}

void ReadCurve(Strm_MemoryStream& s, CurveBlock* curve) {
  s.SetPosition(12);
  ReadCurveForm(s, s.Size() - 12, curve);
}

TEST_F(ChannelChunksTest, EqualValuesPackInRunsOfAtMost255) {
  struct Case {
    int keys;
    std::uint32_t datSize;
  };
  // A run is a 16-bit count and an 8-byte double, 10 bytes. 300 keys need runs of 255 and 45, so
  // 20 bytes; 256 need 255 and 1, also 20; 255 or 2 keys fit in one run of 10.
  for (Case c : {Case{300, 20}, Case{256, 20}, Case{255, 10}, Case{2, 10}}) {
    CurveBlock curve;
    Curve_Init(&curve, 0, CurveLinear, 0);
    // The value is the same on each key but the times go 0, 1, 2 and on, so the values pack into
    // long runs while the last key keeps a time of its own to check.
    for (int i = 0; i < c.keys; ++i) Curve_AppendKey(&curve, Key_Create(7.5, i, CurveLinear));
    Strm_MemoryStream s;
    WritePackedKeys(s, &curve);
    for (const TopChunk& t : Inside(s, 12, s.Size() - 12)) {
      if (t.id != "@dat") continue;
      EXPECT_EQ(t.size, c.datSize) << c.keys;
      s.SetPosition(t.position);
      EXPECT_EQ(Atlas::Strm_Read16(s), 255 < c.keys ? 255 : c.keys);
      if (c.keys > 255) {
        // The second run starts 10 bytes in, after the first count and its double, and counts the
        // keys that 255 left over: 45 out of 300.
        s.SetPosition(t.position + 10);
        EXPECT_EQ(Atlas::Strm_Read16(s), c.keys - 255);
      }
    }
    CurveBlock back;
    Curve_Init(&back, 0, CurveLinear, 0);
    // ReadPackedKeys fills keys that are already there, so the curve first gets as many blank ones
    // as were written. In a whole curve FORM their number comes from '#key'.
    for (int i = 0; i < c.keys; ++i) Curve_AppendKey(&back, Key_Create(0, 0, CurveLinear));
    s.SetPosition(12);
    ReadPackedKeys(s, s.Size() - 12, &back);
    // Keys are numbered from 1 here, so index c.keys is the last key, whose time is c.keys - 1.
    EXPECT_EQ(Curve_KeyTime(&back, c.keys), c.keys - 1);
    EXPECT_EQ(Curve_KeyValue(&back, c.keys), 7.5);
  }
}

// The loop tests x alone and steps y along with it, so equal counts and equal presence of a key
// list are asserted first. A failed ASSERT leaves only this function; the calling test goes on.
void ExpectSameKeys(const CurveBlock& a, const CurveBlock& b) {
  EXPECT_EQ(b.type, a.type);
  ASSERT_EQ(b.count, a.count);
  ASSERT_EQ(b.firstKey != nullptr, a.firstKey != nullptr);
  for (const CurveKey *x = a.firstKey, *y = b.firstKey; x; x = NextKey(x), y = NextKey(y)) {
    EXPECT_EQ(y->time, x->time);
    EXPECT_EQ(y->value, x->value);
    EXPECT_EQ(y->tension, x->tension);
    EXPECT_EQ(y->bias, x->bias);
    // The mask 0xFFFB is applied to every key, not only the first, and it also leaves the bits
    // from 16 up out of the comparison.
    EXPECT_EQ(y->flags & 0xFFFB, x->flags & 0xFFFB);  // bit 2 of the first key is not kept
  }
}

TEST_F(ChannelChunksTest, AChannelListReadIntoAFreshElementGivesEqualCurves) {
  Element* e = kinds_.Add(kKindGroup);
  Channel* folder = AddChannel(e, ChannelFolder, 1970);
  Channel* tcb = AddChannel(e, ChannelScalar, 2010, CurveTCB, folder);
  ScalarValue* part = Channel_ScalarPart(tcb);
  // Gives times 0, 0.5, 1 and 1.5 with values 0, 1, 4 and 9. No two neighbours are equal, so no
  // run holds more than one key.
  for (int i = 0; i < 4; ++i) ScalarValue_InsertKey(part, 0.5 * i, i * i, true);
  int n = 0;
  for (CurveKey* k = part->valueCurve.firstKey; k; k = NextKey(k), ++n) {
    // Tension goes 0, 0.25, 0.5, 0.75, so keys coming back in another order would show; bias is
    // the same on all of them.
    k->tension = 0.25f * n;
    k->bias = -0.5f;
    k->flags |= KeySelectedBit;
  }
  // Side 2 is the one after the last key. The next line adds a value for frame 16 that is kept in
  // a table of its own, beside the keys.
  Curve_SetExtrapolation(&part->valueCurve, 2, ExtrapolateOscillate);
  Curve_FrameTableAdd(&part->valueCurve, FrameEntry{0, 16, 42.0});
  Channel* bezier = AddChannel(e, ChannelThree, 1010, CurveWeightedBezier);
  VectorValue* v = Channel_VectorPart(bezier);
  VectorValue_InsertKey(v, 0, {1, 2, 3}, true);
  VectorValue_InsertKey(v, 1, {4, 5, 6}, true);
  // Only the y curve gets these numbers, set straight on the key, so curves swapped with one
  // another on reading would fail the checks below.
  v->yCurve.firstKey->outAngle = 30;
  v->yCurve.firstKey->outWeight = 2.5;
  v->yCurve.firstKey->tangentFlags = TangentByHandBit;
  Channel* colour = AddChannel(e, ChannelColour, 3000);
  // Alpha is switched off, yet its keys are still expected back: the flag and the alpha curve are
  // stored independently of each other.
  Channel_ColourPart(colour)->alphaOn = 0;
  ColourValue_InsertKey(Channel_ColourPart(colour), 0, {10, 20, 30, 40}, true);
  ColourValue_InsertKey(Channel_ColourPart(colour), 2, {50, 60, 70, 80}, true);

  Element* back = RoundTrip(e);
  Channel* head = Element_GetChannels(back);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->id, 1970);
  Channel* tcbBack = Channel_FindById(head, 2010);
  ASSERT_TRUE(tcbBack);
  // The parent has to be the folder made for the new element, not the one in the source list.
  // Channels are looked up by id because pointers do not carry over.
  EXPECT_EQ(tcbBack->parent, head);
  EXPECT_EQ(head->descendantCount, 1);
  const CurveBlock& a = part->valueCurve;
  const CurveBlock& b = Channel_ScalarPart(tcbBack)->valueCurve;
  EXPECT_EQ(b.type, CurveTCB);
  ExpectSameKeys(a, b);
  EXPECT_EQ(Curve_GetExtrapolation(&b, 2), ExtrapolateOscillate);
  double sample = 0;
  EXPECT_TRUE(Curve_FrameTableGet(&b, 16, &sample));
  EXPECT_EQ(sample, 42.0);

  VectorValue* vb = Channel_VectorPart(Channel_FindById(head, 1010));
  ASSERT_TRUE(vb);
  ExpectSameKeys(v->zCurve, vb->zCurve);
  ExpectSameKeys(v->yCurve, vb->yCurve);
  EXPECT_EQ(vb->yCurve.firstKey->outAngle, 30);
  EXPECT_EQ(vb->yCurve.firstKey->outWeight, 2.5);
  EXPECT_EQ(vb->yCurve.firstKey->tangentFlags, TangentByHandBit);
  ColourValue* cb = Channel_ColourPart(Channel_FindById(head, 3000));
  ASSERT_TRUE(cb);
  EXPECT_EQ(cb->alphaOn, 0);
  ExpectSameKeys(Channel_ColourPart(colour)->greenCurve, cb->greenCurve);
  ExpectSameKeys(Channel_ColourPart(colour)->alphaCurve, cb->alphaCurve);
}

// The file holds no value class; a transform channel the file declares again
// keeps the one the element declared it with, on its value and speed curves.
TEST_F(ChannelChunksTest, ATransformRunReadInPlaceOfTheDeclaredOneKeepsTheDeclaredUnits) {
  // Folder 1970 must be on the element before this is called. Only the source gets keys, so keys
  // found after the read can only have come from the file. The speed curve is switched on so that
  // it is carried too and its unit can be checked.
  auto declare = [](Element* e, std::int32_t id, std::int16_t unit, bool withKeys) {
    Channel* folder = Channel_FindById(Element_GetChannels(e), 1970);
    Channel* c = AddChannel(e, ChannelScalar, id, CurveLinear, folder);
    ScalarValue* part = Channel_ScalarPart(c);
    part->valueCurve.unit = part->speedCurve.unit = unit;
    part->speedOn = 1;
    if (withKeys)
      for (int i = 0; i < 3; ++i) ScalarValue_InsertKey(part, i, 0.5 + i, true);
  };
  Element* e = kinds_.Add(kKindGroup);
  AddChannel(e, ChannelFolder, 1970);
  declare(e, 1110, 5, true);
  declare(e, 5040, 6, true);
  Strm_MemoryStream s;
  WriteChannelList(s, e);

  Element* back = kinds_.Add(kKindGroup);
  AddChannel(back, ChannelFolder, 1970);
  // 1030 is declared but not in the file, so it has to go. 5040 and 1110 are declared in the
  // reverse of the file's order, which shows whose order wins.
  declare(back, 1030, 5, false);
  declare(back, 5040, 6, false);
  declare(back, 1110, 5, false);
  s.SetPosition(12);
  ReadChannelListReplacingTransform(s, s.Size() - 12, back);
  Channel* head = Element_GetChannels(back);
  EXPECT_EQ(Channel_FindById(head, 1030), nullptr) << "the file's run replaces the declared one";
  ASSERT_EQ(head->descendantCount, 2);
  EXPECT_EQ(Channel_Next(head)->id, 1110) << "in the file's order";
  for (auto [id, unit] : {std::pair{1110, 5}, std::pair{5040, 6}}) {
    Channel* c = Channel_FindById(head, id);
    ASSERT_TRUE(c) << id;
    const ScalarValue* part = Channel_ScalarPart(c);
    EXPECT_EQ(part->valueCurve.unit, unit) << id;
    EXPECT_EQ(part->speedCurve.unit, unit) << id;
    // A curve without keys counts 1 and not 0, so only a count above 1 proves that the declared,
    // empty curve was filled.
    ASSERT_GT(part->valueCurve.count, 1) << id << ": the keys are the file's";
    ExpectSameKeys(Channel_ScalarPart(Channel_FindById(Element_GetChannels(e), id))->valueCurve, part->valueCurve);
  }
}

TEST_F(ChannelChunksTest, OlderFilesReadByteRunCountsAndExtendedReals) {
  struct Case {
    std::int16_t version;
    std::vector<std::uint8_t> dat, tme;
  };
  // One run of two keys after a 1-byte count: as 8-byte doubles (version
  // 999) and as 10-byte extended values (version 209).
  auto extended = [](double v) {
    // The result is a count byte of 2 followed by ten bytes of value, 11 bytes in all.
    std::vector<std::uint8_t> out = {2};
    std::uint8_t bytes[10];
    DoubleToExtended(v, bytes);
    out.insert(out.end(), std::rbegin(bytes), std::rend(bytes));  // the file's order is big-endian
    return out;
  };
  // As big-endian doubles, 0x4004 followed by zeros is 2.5 and 0x3FF0 followed by zeros is 1.0, so
  // both versions describe the same two keys, each with value 2.5 at time 1.0.
  for (const Case& c : {Case{999, {2, 0x40, 0x04, 0, 0, 0, 0, 0, 0}, {2, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
                        Case{209, extended(2.5), extended(1.0)}}) {
    // The bytes do not say which layout they are in; the reader picks the width of counts and
    // numbers by this version, so it has to be set before the read.
    Project_State().version = c.version;
    Strm_MemoryStream s;
    WriteCurveWithData(s, c.dat, true, c.tme);
    CurveBlock curve;
    Curve_Init(&curve, 0, CurveLinear, 0);
    ReadCurve(s, &curve);
    EXPECT_EQ(Curve_KeyTime(&curve, 2), 1.0) << c.version;
    EXPECT_EQ(Curve_KeyValue(&curve, 1), 2.5) << c.version;
    EXPECT_EQ(Curve_KeyValue(&curve, 2), 2.5) << c.version;
  }
}

TEST_F(ChannelChunksTest, DamagedKeyDataIsAReadError) {
  Project_State().version = kProjectFileVersion;
  // One run of two keys of value 2.5 under a 16-bit count. The cases below change one thing about
  // it, or put one bad chunk next to it.
  const std::vector<std::uint8_t> good = {0, 2, 0x40, 0x04, 0, 0, 0, 0, 0, 0};
  {
    Strm_MemoryStream s;
    WriteCurveWithData(s, good, false);
    CurveBlock curve;
    Curve_Init(&curve, 0, CurveLinear, 0);
    // The code tells the causes apart: 1 for keys ahead of their count, 3 for a chunk shorter than
    // its run, and 5, in a later test, for a number that is not finite.
    try {
      ReadCurve(s, &curve);
      ADD_FAILURE() << "keys before their count";
    } catch (const KeyIOException& x) {
      EXPECT_EQ(x.Code(), 1);
    }
  }
  {
    // One byte short: the run does not fit, whatever follows.
    Strm_MemoryStream s;
    // The chunk's size is 9, while its run needs 2 + 8 = 10 bytes.
    WriteCurveWithData(s, std::vector<std::uint8_t>(good.begin(), good.end() - 1));
    CurveBlock curve;
    Curve_Init(&curve, 0, CurveLinear, 0);
    try {
      ReadCurve(s, &curve);
      ADD_FAILURE() << "a short '@dat'";
    } catch (const KeyIOException& x) {
      EXPECT_EQ(x.Code(), 3);
    }
  }
  {
    // '@flg' holds one word for two keys.
    CurveBlock curve;
    Curve_Init(&curve, 0, CurveLinear, 0);
    // ReadPackedKeys is called without the curve FORM around it, so there is no '#key' to make the
    // two keys and they are added by hand.
    for (int i = 0; i < 2; ++i) Curve_AppendKey(&curve, Key_Create(0, i, CurveLinear));
    Strm_MemoryStream s;
    {
      FormScope keys(s, MakeFourCC("key!"));
      // The two bytes make one 16-bit word, where two keys need four bytes. The '@dat' after it is
      // in order, so the error can only come from the flags.
      WriteChunk(s, "@flg", {0, 1});
      WriteChunk(s, "@dat", good);
      keys.Complete();
    }
    s.SetPosition(12);
    EXPECT_THROW(ReadPackedKeys(s, s.Size() - 12, &curve), KeyIOException);
  }
  {
    // A sample count the FORM cannot hold is refused before anything is made.
    CurveBlock curve;
    Curve_Init(&curve, 0, CurveLinear, 0);
    Strm_MemoryStream s;
    // The whole body is 12 bytes, yet its first word claims 100000000 samples. The count has to be
    // held against the body size before a table is made, or one damaged word would ask for a huge
    // block of memory.
    Atlas::Strm_Write32(s, 100000000);
    Atlas::Strm_Write32(s, 1);
    Atlas::Strm_Write32(s, 14);
    s.SetPosition(0);
    EXPECT_THROW(ReadSampleArray(s, s.Size(), &curve), KeyIOException);
    EXPECT_FALSE(Curve_HasFrameTable(&curve));
  }
  {
    // The same for the sample count of an older curve FORM.
    CurveBlock curve;
    Curve_Init(&curve, 0, CurveLinear, 0);
    Strm_MemoryStream s;
    {
      FormScope form(s, MakeFourCC("data"));
      // Read as a big-endian number this is 0x10000000, or 268435456 samples, in a FORM that
      // carries none at all.
      WriteChunk(s, "#frm", {0x10, 0, 0, 0});
      form.Complete();
    }
    EXPECT_THROW(ReadCurve(s, &curve), KeyIOException);
    EXPECT_FALSE(Curve_HasFrameTable(&curve));
  }
}

// A sample of no number or an infinity overrides the curve at its frame, in
// the views and the render alike: each form of the samples, the project's
// array and the older per-field form, refuses it as a key's value is
// refused, and reads the same curve with a finite sample.
TEST_F(ChannelChunksTest, ASampleValueOfNoNumberOrAnInfinityIsRefusedInEverySampleForm) {
  Project_State().version = kProjectFileVersion;
  // WriteCurveForm takes the value as it stands and does not object to a NaN or an infinity, so
  // the refusal has to come from the reader. The first sample is finite, so the check has to go
  // beyond it.
  const auto sampleArray = [](Strm_MemoryStream& s, double value) {
    CurveBlock curve;
    Curve_Init(&curve, 1.0, CurveLinear, 0);
    Curve_FrameTableAdd(&curve, FrameEntry{0, 16, 42.0});
    Curve_FrameTableAdd(&curve, FrameEntry{0, 17, value});
    WriteCurveForm(s, MakeFourCC("data"), &curve);
  };
  // Here the number of samples stands in '#frm', ahead of the 'frm!' FORM that holds the values.
  // The '@dat' body is two words and two doubles, 2 + 2 + 16 = 20 bytes.
  const auto olderSamples = [](Strm_MemoryStream& s, double value) {
    FormScope form(s, MakeFourCC("data"));
    WriteChunk(s, "#frm", {0, 0, 0, 2});
    FormScope samples(s, MakeFourCC("frm!"));
    // Doubles (kind 2), one value an entry (count 0xFFFF).
    ChunkWriteHeader(s, MakeFourCC("@dat"), 2 + 2 + 2 * 8);
    Atlas::Strm_Write16(s, 2);
    Atlas::Strm_Write16(s, 0xFFFF);
    Atlas::Strm_WriteDouble(s, 42.0);
    Atlas::Strm_WriteDouble(s, value);
    samples.Complete();
    form.Complete();
  };
  const struct {
    const char* form;
    // The unary plus turns each lambda, which captures nothing, into a plain function pointer, so
    // both fit the same member.
    void (*write)(Strm_MemoryStream&, double);
  } forms[] = {{"ffff", +sampleArray}, {"frm!", +olderSamples}};
  for (const auto& form : forms) {
    // The finite 7.5 goes through the same writers as the other two; without it, a reader that
    // refused every sample would pass.
    for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 7.5}) {
      SCOPED_TRACE(testing::Message() << form.form << " with " << value);
      Strm_MemoryStream s;
      form.write(s, value);
      CurveBlock curve;
      Curve_Init(&curve, 0, CurveLinear, 0);
      if (!std::isfinite(value)) {
        try {
          ReadCurve(s, &curve);
          ADD_FAILURE() << "read";
        } catch (const KeyIOException& x) {
          EXPECT_EQ(x.Code(), 5);
        }
        continue;
      }
      ReadCurve(s, &curve);
      ASSERT_TRUE(Curve_HasFrameTable(&curve));
      ASSERT_EQ(curve.frameTable->size(), 2u);
      EXPECT_EQ((*curve.frameTable)[0].value, 42.0);
      EXPECT_EQ((*curve.frameTable)[1].value, 7.5);
    }
  }
}

TEST_F(ChannelChunksTest, DamagedKeysInAProjectGiveTheReadErrorResult) {
  // Hangs a bare curve reader on 'grpl', so that a KeyIOException is thrown from inside
  // ReadProjectStream, which has to turn it into a result and not let it out to the caller.
  ProjectForms_Register(MakeFourCC("grpl"), nullptr,
                        [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) {
                          CurveBlock curve;
                          Curve_Init(&curve, 0, CurveLinear, 0);
                          ReadCurveForm(s, size, &curve);
                        });
  Strm_MemoryStream s;
  WriteVersion(s, kProjectFileVersion);
  {
    FormScope list(s, MakeFourCC("grpl"));
    // An empty 'key!' with no '#key' before it is the case that gave code 1 above: keys ahead of
    // their count.
    FormScope keys(s, MakeFourCC("key!"));
    keys.Complete();
    list.Complete();
  }
  s.SetPosition(0);
  EXPECT_EQ(ReadProjectStream(s, FWStr<7>("x.prj"), false, nullptr), kProjectReadFailed);
  // The registered forms are global and the fixture resets only the project state, so the handler
  // has to be taken off here or it would stay for later tests.
  ProjectForms_Reset();
}

// A scalar 'chnl' of the given id with only its parent, sibling and header.
void WriteBareChannelForm(Strm_MemoryStream& s, std::int32_t id, std::int32_t parent, std::int32_t sibling) {
  // Parent and sibling are given by channel id, with 0 for none, and both come before the header.
  FormScope chnl(s, MakeFourCC("chnl"));
  ChunkWriteHeader(s, MakeFourCC("kpar"), 4);
  Atlas::Strm_Write32(s, std::uint32_t(parent));
  ChunkWriteHeader(s, MakeFourCC("ksib"), 4);
  Atlas::Strm_Write32(s, std::uint32_t(sibling));
  // The writes below have to add up to the 30 bytes announced here: 4 + 2 + 2 x 2 + 4 + 3 x 2 + 1
  // + 1 + 4 + 4. A field added or resized means changing this number as well.
  ChunkWriteHeader(s, MakeFourCC("hder"), 30);
  Atlas::Strm_Write32(s, std::uint32_t(id));
  Atlas::Strm_Write16(s, ChannelScalar);
  for (int i = 0; i < 2; ++i) Atlas::Strm_Write16(s, 0);
  Atlas::Strm_Write32(s, 0);
  for (int i = 0; i < 3; ++i) Atlas::Strm_Write16(s, 0);
  Atlas::Strm_Write8(s, 0);
  Atlas::Strm_Write8(s, 0);
  Atlas::Strm_Write32(s, 0);
  Atlas::Strm_Write32(s, 1);
  // The value FORM stays empty; the tests that use this look only at ids, places and counts.
  FormScope values(s, MakeFourCC("sngl"));
  values.Complete();
  chnl.Complete();
}

TEST_F(ChannelChunksTest, Header1980IsIgnoredAndASibling1980StandsFor1970) {
  Element* e = kinds_.Add(kKindGroup);
  AddChannel(e, ChannelFolder, 1970);
  AddChannel(e, ChannelScalar, 2000);
  Strm_MemoryStream s;
  {
    FormScope list(s, MakeFourCC("chll"));
    // Both channels name 1980 as their sibling, which is not on the element. The list goes from
    // 1970, 2000 to 1970, 2010, 2000, so 2010 can only have found its place through 1970.
    for (std::int32_t id : {1980, 2010}) WriteBareChannelForm(s, id, 0, 1980);
    list.Complete();
  }
  s.SetPosition(12);
  ReadChannelList(s, s.Size() - 12, e);
  Channel* head = Element_GetChannels(e);
  EXPECT_EQ(Channel_FindById(head, 1980), nullptr);
  ASSERT_TRUE(Channel_FindById(head, 2010));
  EXPECT_EQ(Channel_Next(head)->id, 2010) << "placed after 1970";
}

// The sibling a file names only places a channel inside its parent's run:
// a sibling outside it (a damaged file), or one inside a folder that the
// element now declares with more channels than the file knew, would split
// a run, and deleting that folder's sub-channels would take others.
TEST_F(ChannelChunksTest, ANewChannelGoesInsideItsParentsRunWhateverSiblingTheFileNames) {
  struct Case {
    std::int32_t parent, sibling;
    std::vector<std::int32_t> order;
  };
  const Case cases[] = {
      {2000, 3000, {2000, 2010, 2020, 2030, 3000}},  // sibling outside the parent's run
      {0, 2010, {2000, 2010, 2020, 2030, 3000}},     // top level, sibling inside a folder
      {2000, 0, {2000, 2010, 2020, 2030, 3000}},     // no sibling: the end of the parent's run
      {2000, 2000, {2000, 2030, 2010, 2020, 3000}},  // the parent itself: first in it
  };
  for (const Case& c : cases) {
    Element* e = kinds_.Add(kKindGroup);
    // The list starts as 2000, 2010, 2020, 3000, where 2010 and 2020 are the run of folder 2000.
    // The channel read in is always 2030, and only its parent and sibling change from case to
    // case.
    Channel* folder = AddChannel(e, ChannelFolder, 2000);
    AddChannel(e, ChannelScalar, 2010, CurveLinear, folder);
    AddChannel(e, ChannelScalar, 2020, CurveLinear, folder);
    AddChannel(e, ChannelScalar, 3000);
    Strm_MemoryStream s;
    {
      FormScope list(s, MakeFourCC("chll"));
      WriteBareChannelForm(s, 2030, c.parent, c.sibling);
      list.Complete();
    }
    s.SetPosition(12);
    ReadChannelList(s, s.Size() - 12, e);
    std::vector<std::int32_t> order;
    for (Channel* ch = Element_GetChannels(e); ch; ch = Channel_Next(ch)) order.push_back(ch->id);
    EXPECT_EQ(order, c.order) << "parent " << c.parent << ", sibling " << c.sibling;
    // The order does not show whether 2030 is in the folder or just behind it, as the first two
    // cases end in the same order. The count does: two declared channels and the new one make 3.
    if (c.parent) EXPECT_EQ(folder->descendantCount, 3);
  }
}

TEST_F(ChannelChunksTest, OldChannelIdsAreRemappedByKind) {
  struct Case {
    std::int32_t kind, id, expected;
  };
  // The same id can end up elsewhere for another kind: 1020 becomes 2000 for kind 4 but stays 1020
  // for kind 16.
  for (Case c : {Case{4, 1020, 2000}, Case{4, 2080, 1000}, Case{4, 3015, 2185}, Case{4, 2500, 2580},
                 Case{1, 1030, 2000}, Case{5, 1080, 1000}, Case{10, 1010, 1930}, Case{16, 1020, 1020}})
    EXPECT_EQ(RemapOldChannelId(c.kind, c.id), c.expected) << c.kind << " " << c.id;

  // This version is old enough for ids to be remapped on reading. The channel is written from a
  // group but read into a light, and ReadChannelList is given only the light, so the kind that
  // decides the new id is that of the element read into.
  Project_State().version = 260;
  Element* light = kinds_.Add(kKindLight);
  Element* source = kinds_.Add(kKindGroup);
  AddChannel(source, ChannelScalar, 1020);
  Strm_MemoryStream s;
  WriteChannelList(s, source);
  s.SetPosition(12);
  ReadChannelList(s, s.Size() - 12, light);
  EXPECT_TRUE(Channel_FindById(Element_GetChannels(light), 2000));
}

TEST_F(ChannelChunksTest, ACurveTooLongForTheFileIsRefusedBeforeAnythingIsWritten) {
  Element* e = kinds_.Add(kKindGroup);
  Channel* c = AddChannel(e, ChannelScalar, 2010);
  CurveBlock* curve = &Channel_ScalarPart(c)->valueCurve;
  // 70000 keys do not fit the 16-bit count in '#key'. The values go 0, 1, 2, 0 and on, so no two
  // neighbours are equal.
  for (int i = 0; i < 70000; ++i) Curve_AppendKey(curve, Key_Create(i % 3, i, CurveLinear));
  Strm_MemoryStream s;
  // Takes no argument, so it has to come upon the long curve through the element that kinds_
  // added, not through a list handed to it.
  EXPECT_THROW(CheckStoredKeyCounts(), ProjectCurveTooLongX);
  EXPECT_THROW(WriteChannelList(s, e), ProjectCurveTooLongX);
  // Even the header of the list FORM must not be out yet when the exception is thrown, so a
  // refused save leaves the stream untouched.
  EXPECT_EQ(s.Size(), 0u);
}

TEST_F(ChannelChunksTest, AConstantCurveKeepsItsValueAndTime) {
  Element* e = kinds_.Add(kKindGroup);
  Channel* c = AddChannel(e, ChannelScalar, 2010);
  // A curve without keys has only its constant and start time to carry, and must not come back as
  // a curve with a single key.
  Curve_Init(&Channel_ScalarPart(c)->valueCurve, 4.25, CurveLinear, 0);
  Channel_ScalarPart(c)->valueCurve.startTime = 3;
  Element* back = RoundTrip(e);
  const CurveBlock& b = Channel_ScalarPart(Channel_FindById(Element_GetChannels(back), 2010))->valueCurve;
  EXPECT_EQ(b.firstKey, nullptr);
  EXPECT_EQ(b.constant, 4.25);
  EXPECT_EQ(b.startTime, 3);
}

TEST_F(ChannelChunksTest, ValueFormsThatDoNotFitTheChannelAreConsumedAndDropped) {
  Project_State().version = 2804;
  Element* e = kinds_.Add(kKindGroup);
  Channel* scalar = AddChannel(e, ChannelScalar, 2010);
  // With the speed curve off, the 'velo' FORM below has no curve to go to.
  Channel_ScalarPart(scalar)->speedOn = 0;
  Strm_MemoryStream s;
  {
    FormScope values(s, MakeFourCC("sngl"));
    ChunkWriteHeader(s, MakeFourCC("lflg"), 4);
    Atlas::Strm_Write32(s, 0);
    {
      FormScope velo(s, MakeFourCC("velo"));  // no velocity curve: read and dropped
      ChunkWriteHeader(s, MakeFourCC("ckyd"), 8);
      // 99 is a marker: it would turn up as the speed curve's constant if the dropped FORM were
      // applied after all.
      Atlas::Strm_WriteDouble(s, 99);
      velo.Complete();
    }
    {
      FormScope data(s, MakeFourCC("data"));
      ChunkWriteHeader(s, MakeFourCC("#key"), 4);
      // The count makes two keys before 'key!' comes. That FORM then gives only flags, with no
      // values or times.
      Atlas::Strm_Write16(s, 2);
      Atlas::Strm_Write16(s, 0xFFFF);
      {
        FormScope keys(s, MakeFourCC("key!"));
        // The words are 0x0018 and 0x0008. Without bit 3 (0x08) they become 0x10, which is
        // KeySelectedBit, and 0.
        WriteChunk(s, "@flg", {0, 0x18, 0, 0x08});  // hold bits of an old file
        keys.Complete();
      }
      ChunkWriteHeader(s, MakeFourCC("ckyt"), 4);
      Atlas::Strm_WriteFloat(s, 1.5f);
      data.Complete();
    }
    values.Complete();
  }
  s.SetPosition(12);
  ReadScalarValues(s, s.Size() - 12, scalar);
  // The dropped 'velo' still has to be read to its end, or 'data' behind it would be taken from
  // the wrong place.
  EXPECT_EQ(s.GetPosition(), s.Size());
  const CurveBlock& curve = Channel_ScalarPart(scalar)->valueCurve;
  EXPECT_NE(Channel_ScalarPart(scalar)->speedCurve.constant, 99);
  // Counts by walking the links instead of reading curve.count, so the keys have to be there in
  // the list.
  ASSERT_EQ(KeyList_CountFrom(curve.firstKey), 2);
  EXPECT_EQ(curve.firstKey->flags, KeySelectedBit) << "bit 3 cleared";
  EXPECT_EQ(NextKey(curve.firstKey)->flags, 0u);
}

}  // namespace
