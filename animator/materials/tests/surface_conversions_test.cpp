// The surface conversions between a group's channels and direct fields, the
// flat material record and the renderer's attribute and outline records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/fact_records.h"
#include "animator/materials/surfaces/material_channel_tree.h"
#include "animator/materials/surfaces/surface_channel_index.h"
#include "animator/materials/surfaces/surface_fact_records.h"
#include "animator/materials/surfaces/surface_record_table.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"

#include "animator/materials/tests/surface_test_group.h"

namespace {

using surface_test::Group;
using surface_test::NewGroup;

// The lookup runs afresh on each call, so nothing here holds a channel pointer across a change to
// the tree. The tests that ask for a missing record channel expect null from it.
Channel* Find(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }
// The status of the read is not looked at. The -1 start value comes back if nothing is stored, so
// a channel that was not read cannot pass for one holding 0 or a positive default.
double Scalar(Element* e, std::int32_t id) {
  double v = -1;
  Channel_GetScalar(Find(e, id), &v);
  return v;
}
// The bytes stand alpha first, then red, green and blue, as the last test shows: 200 in the second
// byte is read as red 200/255. They are widened to int so that a failed comparison prints numbers
// and not characters.
std::vector<int> Colour(Element* e, std::int32_t id) {
  std::uint8_t b[4] = {};
  Channel_GetColor(Find(e, id), b);
  return {b[0], b[1], b[2], b[3]};
}

class SurfaceConversions : public ::testing::Test {
 protected:
  // The scene is started once for the suite, before any test makes a group.
  static void SetUpTestSuite() { Scene_Start(); }
};

TEST_F(SurfaceConversions, TheTreeHoldsEveryRecordFieldUnderItsFolderWithItsDefault) {
  Group g = NewGroup();
  int count = 0;
  // The walk starts at the list head, which is folder 2000 itself, so the folders are counted
  // along with the value channels. Adding or removing one channel anywhere in the tree changes the
  // 85.
  for (Channel* c = Element_GetChannels(g.get()); c; c = Channel_Next(c)) ++count;
  EXPECT_EQ(count, 85);
  EXPECT_EQ(Element_GetChannels(g.get())->id, 2000);
  EXPECT_EQ(Find(g.get(), 2010)->parent, Find(g.get(), 2200));
  EXPECT_EQ(Find(g.get(), 2200)->parent, Find(g.get(), 2000));
  EXPECT_EQ(Find(g.get(), 2180)->group, 3);
  EXPECT_EQ(Find(g.get(), 2010)->group, 2);
  EXPECT_EQ(Scalar(g.get(), 2660), 0.5) << "the channel's own default, not the record's 15";
  EXPECT_EQ(Scalar(g.get(), 2090), 200);
  EXPECT_EQ(Colour(g.get(), 2790), (std::vector<int>{255, 127, 127, 127}));
  EXPECT_EQ(Colour(g.get(), 2070), (std::vector<int>{255, 0, 0, 0}));
  // Ties the record table to the tree: a table row naming an id that the tree lacks would leave
  // that record field with no channel to read or write.
  for (const SurfaceRecordField& f : SurfaceRecordFields()) EXPECT_NE(Find(g.get(), f.channel), nullptr) << f.channel;
  // A name id does not imply a channel: 2020 has name 64, yet the index test below finds no
  // channel 2020 in the same tree. An id without a name gives 0.
  EXPECT_EQ(MaterialChannelNameId(2020), 64);
  EXPECT_EQ(MaterialChannelNameId(2001), 0);
}

TEST_F(SurfaceConversions, TheIndexFindsSurfaceChannelsOnceAndOthersByAPlainSearch) {
  Group g = NewGroup();
  // The order of these lookups matters. Asking for 2560 first makes the index walk past 2010, so
  // the second lookup has to find a channel already passed; with the two swapped that path would
  // not be tried.
  SurfaceChannelIndex index(Find(g.get(), 2000));
  EXPECT_EQ(index.Find(2560), Find(g.get(), 2560));
  EXPECT_EQ(index.Find(2010), Find(g.get(), 2010)) << "passed on the way to 2560";
  EXPECT_EQ(index.Find(4030), Find(g.get(), 4030));
  EXPECT_EQ(index.Find(2020), nullptr);
  EXPECT_EQ(index.Find(1999), nullptr);
  // An index may be built on no tree at all, and then a lookup has to give null without touching a
  // channel.
  SurfaceChannelIndex none(nullptr);
  EXPECT_EQ(none.Find(2010), nullptr);
}

// Read at a time, then written into a fresh owner in store mode: every
// channel comes back with its default, colour bytes included.
TEST_F(SurfaceConversions, AReadRecordWrittenBackLeavesEveryChannelAsItWas) {
  Group from = NewGroup(), to = NewGroup();
  // The bytes become fractions and must return as the same bytes. 128/255 is about 0.50196, and if
  // the product with 255 fell just under 128, plain truncation would give 127; 1 and 254 try the
  // same near both ends.
  const std::uint8_t odd[4] = {255, 1, 128, 254};
  Channel_SetValue(Find(from.get(), 2040), ValueTypeColour, odd, 5);
  MaterialRecord record;
  MaterialInit(&record);
  Surface_ReadRecord(&record, from.get(), 0);
  EXPECT_EQ(record.glgi[2], 0.5);
  EXPECT_NEAR(record.trlc.red, 127 / 255.0, 1e-6);
  // The receiver's 2090 is moved from its default 200 to 7 first, so the loop below passes only if
  // the write really stores values, including those that equal a default.
  const double changed = 7;
  Channel_SetValue(Find(to.get(), 2090), ValueTypeDouble, &changed, 5);
  Surface_WriteRecord(record, to.get(), nullptr, 1);
  for (const SurfaceRecordField& f : SurfaceRecordFields()) {
    // Colours are compared as bytes and scalars exactly, with no tolerance, so the trip through
    // the record may not lose precision.
    if (f.kind == SurfaceFieldKind::Colour) EXPECT_EQ(Colour(to.get(), f.channel), Colour(from.get(), f.channel)) << f.channel;
    else EXPECT_EQ(Scalar(to.get(), f.channel), Scalar(from.get(), f.channel)) << f.channel;
  }
  EXPECT_EQ(Colour(to.get(), 2040), (std::vector<int>{255, 1, 128, 254}));
}

TEST_F(SurfaceConversions, AnOwnerWithoutTheTreeReadsZerosAndTakesOnlyTheDirectFields) {
  // Passing false gives a group without the surface channels. The read then has to replace the
  // defaults set by MaterialInit: scalars become 0 and a colour becomes opaque black, alpha 1 with
  // red 0, while the direct fields still come from the group itself.
  Group g = NewGroup(false);
  MaterialRecord record;
  MaterialInit(&record);
  Surface_ReadRecord(&record, g.get(), 0);
  EXPECT_EQ(record.refc.alpha, 1);
  EXPECT_EQ(record.refc.red, 0);
  EXPECT_EQ(record.spcs, 0);
  EXPECT_EQ(record.rfbs, 0);
  EXPECT_EQ(record.flgr, 8) << "a group's own direct field";
  EXPECT_EQ(record.rddo, 0.65);
  // ttpe lives in the group's values[2] and not in a channel, so the write must store it although
  // there is no tree to write to.
  record.ttpe = 2;
  Surface_WriteRecord(record, g.get(), nullptr, 1);
  EXPECT_EQ(g->material.values[2], 2);
  // A null owner must be accepted. There is nothing to compare afterwards; reaching the end of the
  // test is the check.
  Surface_WriteRecord(record, nullptr, nullptr, 1);
}

TEST_F(SurfaceConversions, AGroupKeepsItsOwnFlagBitsAndTakesBit7AndTheUpperHalf) {
  Group g = NewGroup();
  g->material.optionWord = 0x00000008u;
  MaterialRecord record;
  MaterialInit(&record);
  // A group keeps the bits under mask 0x0000ff7f and takes the rest from the record. The record
  // has bit 3 clear, yet the group's 0x00000008 survives; joined with 0xabcd0080 it makes
  // 0xabcd0088.
  record.flgc = std::int32_t(0xabcd0080u);
  Surface_WriteRecord(record, g.get(), nullptr, 1);
  EXPECT_EQ(g->material.optionWord, 0xabcd0088u);
}

TEST_F(SurfaceConversions, SignedTypes) {
  // The sign carries the type: type 1 is negative, type 2 positive, and type 0 gives 0 whatever
  // the amount. An amount of 0 under type 1 would lose its sign, so 1e-10 takes its place and
  // comes back as the amount; -2 comes back as type 1 with amount 2.
  double m = -1;
  EXPECT_EQ(SignedFromType(1, 0), -1e-10);
  EXPECT_EQ(TypeFromSigned(SignedFromType(1, 0), &m), 1);
  EXPECT_EQ(m, 1e-10);
  EXPECT_EQ(SignedFromType(2, 3), 3);
  EXPECT_EQ(SignedFromType(0, 3), 0);
  EXPECT_EQ(TypeFromSigned(0, &m), 0);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(TypeFromSigned(-2, &m), 1);
  EXPECT_EQ(m, 2);
}

// The attribute record: a table of cases, each a change to the defaults
// and what it must give.
TEST_F(SurfaceConversions, TheAttributeRecordFollowsTheRecordsFields) {
  // The lambdas capture nothing, which lets them convert to plain function pointers. Fractions are
  // cut, not rounded, on the way to a byte: 0.5 * 255 = 127.5 gives 127. In flags2, 0x38 is bits 3
  // to 5 and 0x30 is bits 4 and 5. For flgr 0xff20, bits 8 to 14 pass as 0x7f00, bit 5 becomes
  // word128 = 1 and bit 15 is dropped.
  struct Case {
    const char* what;
    void (*change)(MaterialRecord&);
    bool (*holds)(const MaterialAttributes&);
  } cases[] = {
      {"refo 0 gives 1e-10", [](MaterialRecord& r) { r.refo = 0; }, [](const MaterialAttributes& a) { return a.reals50[0] == 1e-10f; }},
      {"tndx 0.5 gives 1", [](MaterialRecord& r) { r.tndx = 0.5; }, [](const MaterialAttributes& a) { return a.real22 == 1; }},
      {"ttpe 1, tmat 1, bit 29 clear: bits 3 to 5",
       [](MaterialRecord& r) { r.ttpe = 1, r.tmat = 1, r.flgc &= ~(1 << 29); },
       [](const MaterialAttributes& a) { return (a.flags2 & 0x38) == 0x38; }},
      {"ttpe 2: no bits, the surface colour", [](MaterialRecord& r) { r.ttpe = 2, r.refc = {1, 1, 0.5f, 0}; },
       [](const MaterialAttributes& a) { return (a.flags2 & 0x38) == 0 && a.colour18.green == 127 && a.colour18.red == 255; }},
      {"ttpe 0: bits 4 and 5, black, alpha from trpo", [](MaterialRecord& r) { r.ttpe = 0, r.trpo = 0.5; },
       [](const MaterialAttributes& a) { return (a.flags2 & 0x38) == 0x30 && a.colour18.alpha == 127 && a.colour18.red == 0; }},
      {"spcg above 1 gives alpha 0, not a wrapped byte", [](MaterialRecord& r) { r.spcg = 2; },
       [](const MaterialAttributes& a) { return a.colour3.alpha == 0; }},
      {"a colour that is not a number gives 0", [](MaterialRecord& r) { r.refc.red = std::numeric_limits<float>::quiet_NaN(); },
       [](const MaterialAttributes& a) { return a.colour1.red == 0; }},
      {"specular white by bit 31, scaled by spcm", [](MaterialRecord& r) { r.spcc = {1, 0, 0, 0}, r.flgc |= int(1u << 31), r.spcm = 0.5; },
       [](const MaterialAttributes& a) { return a.colour3.red == 127 && (a.flags2 & 4); }},
      {"luminous type 1: alpha from lumm", [](MaterialRecord& r) { r.ltpe = 1, r.lumm = 1; },
       [](const MaterialAttributes& a) { return a.colour30.alpha == 255 && a.colour30.red == 0; }},
      {"glow by amount alone with bit 28", [](MaterialRecord& r) { r.flgc |= 1 << 28, r.glwm = 0.5, r.glwc = {1, 1, 1, 1}; },
       [](const MaterialAttributes& a) { return a.colour88.alpha == 127 && a.colour88.red == 0; }},
      {"translucency 2 over ttpe 0 with tmat 1: black", [](MaterialRecord& r) { r.tpet = 2, r.tmat = 1, r.tpem = 3; },
       [](const MaterialAttributes& a) { return a.colour42.red == 0 && a.colour42.alpha == 255 && a.reals92[6] == 3; }},
      {"flgr bits 8 to 14 and 5", [](MaterialRecord& r) { r.flgr = 0x7f20 | 0x8000; },
       [](const MaterialAttributes& a) { return a.flags3 == 0x7f00u && a.word128 == 1; }},
      {"refm scales the white of field 13", [](MaterialRecord& r) { r.refm = 0.5; },
       [](const MaterialAttributes& a) { return a.colour46.red == 127 && a.colour46.alpha == 255; }},
  };
  for (const Case& c : cases) {
    MaterialRecord record;
    // Each case starts from a newly initialised record, so a change never carries over to the next
    // row.
    MaterialInit(&record);
    c.change(record);
    MaterialAttributes attributes;
    attributes.real34 = 77;
    // A null outline is allowed and asks for the attribute record alone.
    MaterialRecordToFactRecords(record, &attributes, nullptr);
    EXPECT_TRUE(c.holds(attributes)) << c.what;
  }
}

TEST_F(SurfaceConversions, TheRecordsComeBackFromTheAttributeRecordInEachLayout) {
  MaterialRecord record;
  MaterialInit(&record);
  record.refc = {1, 0.2f, 0.4f, 0.6f};
  record.refm = 0.6;
  record.spcs = 50;
  record.ttpe = 1;
  record.tmat = 1;
  // The table above covers ttpe 1 and tmat 1 with bit 29 clear; here the bit is set, and trpc has
  // to survive the trip.
  record.flgc |= 1 << 29;
  record.trpc = {1, 0.5f, 0, 0};
  record.olpc = {1, 1, 0, 0};
  record.olst = 3;
  record.flgo = 5;
  MaterialAttributes attributes;
  UnitColorRecord outline;
  MaterialRecordToFactRecords(record, &attributes, &outline);
  MaterialRecord back;
  MaterialRecordFromFactRecords(&back, &attributes, &outline, 1);
  // Values that travel as bytes may be off by up to one step of 1/255. Red 0.5 in trpc is stored
  // as 127 and comes back as about 0.498, while spcs is not held in a byte and must match exactly.
  EXPECT_NEAR(back.refm, 0.6, 1 / 255.0);
  EXPECT_NEAR(back.refc.green, 0.4, 1 / 255.0);
  EXPECT_EQ(back.spcs, 50);
  EXPECT_EQ(back.ttpe, 1);
  EXPECT_EQ(back.tmat, 1);
  EXPECT_NEAR(back.trpc.red, 0.5, 1 / 255.0);
  EXPECT_EQ(back.flgo, 5);
  EXPECT_EQ(back.olpc.red, 1);
  EXPECT_EQ(back.olst, 3);
  MaterialRecord older;
  // The last argument picks the layout. The same attributes gave refm near 0.6 with 1 and give the
  // plain 1 with 0, so a caller must know which layout the data was stored in.
  MaterialRecordFromFactRecords(&older, &attributes, nullptr, 0);
  EXPECT_EQ(older.refm, 1) << "the older layout has no reflection amount";
  EXPECT_EQ(older.flgo, 0);
  // Nothing given: the defaults.
  MaterialRecord none;
  // The target has not been through MaterialInit, so the conversion itself must fill in the
  // defaults when both sources are null.
  MaterialRecordFromFactRecords(&none, nullptr, nullptr, 1);
  MaterialRecord defaults;
  MaterialInit(&defaults);
  EXPECT_EQ(none.spcs, defaults.spcs);
  EXPECT_EQ(none.flgc, defaults.flgc);
}

TEST_F(SurfaceConversions, ARecordCarriesTheWholeSurfaceFromOneGroupToAnother) {
  Group from = NewGroup(), to = NewGroup();
  const std::uint8_t red[4] = {255, 200, 10, 20};
  Channel_SetValue(Find(from.get(), 2010), ValueTypeColour, red, 5);
  const double shine = 12;
  Channel_SetValue(Find(from.get(), 2090), ValueTypeDouble, &shine, 5);
  // values[2] is the direct field behind ttpe, so this one record has to carry a colour, a scalar
  // channel and a direct field together.
  from->material.values[2] = 2;
  MaterialRecord optics;
  MaterialInit(&optics);
  Surface_ReadRecord(&optics, from.get(), 0);
  EXPECT_NEAR(optics.refc.red, 200 / 255.0, 1e-6);
  EXPECT_EQ(optics.refc.alpha, 1);
  // The record's red of 200/255, about 0.784, must land on byte 200 again. This write passes 3
  // where the others pass 1, and the stored values are expected to be the same.
  Surface_WriteRecord(optics, to.get(), nullptr, 3);
  EXPECT_EQ(Colour(to.get(), 2010), (std::vector<int>{255, 200, 10, 20}));
  EXPECT_EQ(Scalar(to.get(), 2090), 12);
  EXPECT_EQ(to->material.values[2], 2);
}

}  // namespace
