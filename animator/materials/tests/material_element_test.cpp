/*
 * Exercises material elements in a scene: default channels and direct fields, copying, the channel
 * choice table, undo recording, redraw messages and the writing of whole records. The fixture
 * registers the element kinds once, then for each test installs the material routines and a
 * recording undo log, and finally deletes the elements it made. Effects are observed in the
 * surface block, in the channels, in the log's list of old bytes and in the change queue. That
 * queue outlives a single test, so it is drained wherever a count has to start from nothing.
 */
#include "animator/materials/surfaces/material_element.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/materials/surfaces/material_channel_tree.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/material_world_records.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/tests/selection_test_support.h"
#include "base/fw_string.h"

namespace {

// The undo log with the old bytes of each object field.
class FieldUndo final : public scene_test::UndoLog {
 public:
  // The bytes are copied during the call, so a later store to the field cannot alter what a test
  // compares. The base log still receives the record.
  void Undo_RecordObject(Atlas::ObjectNode* o, int32_t field, int32_t size, const void* data) override {
    scene_test::UndoLog::Undo_RecordObject(o, field, size, data);
    const auto* b = static_cast<const std::uint8_t*>(data);
    old.push_back({field, std::vector<std::uint8_t>(b, b + size)});
  }
  struct Old {
    std::int32_t field;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Old> old;
};

// Gives the value's bytes in the machine's own order, as they lie in the field. The template type
// sets the width: BytesOf<std::int32_t>(0) is four bytes, BytesOf(0.65) is eight.
template <class T>
std::vector<std::uint8_t> BytesOf(T v) {
  std::vector<std::uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

// Takes messages until the queue is empty and keeps their order. Called without using the result,
// it just discards what earlier steps posted.
std::vector<ChangeMessage> Drain() {
  std::vector<ChangeMessage> out;
  ChangeMessage m;
  while (ChangeQueue_TakeNext(&m)) out.push_back(m);
  return out;
}

class MaterialElementTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Scene_Start();
    // The kinds' lists, as the program's start-up registers them.
    for (std::int32_t kind : {kKindGroup, kKindMaterial, kKindCamera}) Element_RegisterKind(kind);
  }
  void SetUp() override {
    resources_ = scene_test::OpenProgramResources();
    Element_SetKindRoutines(kKindMaterial, &Material_KindRoutines());
    // TheChannelChoiceTable reads this table back through Kind_ChannelAt.
    Kind_SetChannelTable(kKindMaterial, &Material_ChannelTable());
    Undo::Install(&undo_);
    Drain();
  }
  void TearDown() override {
    // The log is a member of the fixture, so it must be uninstalled before the fixture goes. Doing
    // it first also keeps the removals and deletions below out of it.
    Undo::Install(nullptr);
    for (Element* e : made_) {
      // Only elements that are in the scene list are unlinked. A sole element has neither
      // neighbour, so the comparison with the list head is what finds it.
      if (e->next || e->previous || Element_ListHead() == e) ElementList_Remove(e);
      Element_Delete(e);
    }
    Drain();
    if (resources_) CloseResourceFile(resources_);
  }
  // The element is entered in made_, and TearDown deletes it, so a test must not delete it itself.
  Element* NewMaterial(const char* name = nullptr) {
    Element* m;
    if (name) {
      FWDynamicString text;
      text = name;
      m = Element_CreateNamed(kKindMaterial, text);
    } else {
      m = Element_Create(kKindMaterial);
    }
    made_.push_back(m);
    return m;
  }
  Element* NewGroup() {
    Element* g = Element_Create(kKindGroup);
    made_.push_back(g);
    return g;
  }
  // The cast checks no kind, so it is only for elements created as kKindMaterial.
  static MaterialElement* M(Element* e) { return static_cast<MaterialElement*>(e); }

  FieldUndo undo_;
  std::vector<Element*> made_;
  int resources_ = 0;
};

TEST_F(MaterialElementTest, ANewMaterialHasTheSurfaceTreeAndItsOwnDirectDefaults) {
  Element* m = NewMaterial();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Atlas::ObjectNodeKind(m), kKindMaterial);
  FWDynamicString name;
  Element_GetName(m, name);
  EXPECT_EQ(std::string(name.CString()), "Material") << "'STR#' 30009 item 15";

  // Exactly the tree a group's surface gets, in the same order.
  std::unique_ptr<GroupElement> g(new GroupElement);
  Element_InitFull(g.get(), kKindGroup);
  MaterialDeclareChannels(g.get());
  std::vector<std::int32_t> ids, expected;
  for (Channel* c = Element_GetChannels(m); c; c = Channel_Next(c)) ids.push_back(c->id);
  for (Channel* c = Element_GetChannels(g.get()); c; c = Channel_Next(c)) expected.push_back(c->id);
  // This group is not in made_, so its channels are freed here. The ids were copied out first,
  // because the list cannot be walked after this.
  ChannelList_FreeAll(Element_GetChannels(g.get()));
  EXPECT_EQ(ids.size(), 85u);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ids.front(), 2000);
  EXPECT_EQ(ids.back(), 2560);
  // The comparison of ids sees only a flat order. This looks at the nesting: the parent must be
  // the 2420 channel of the same element, not of another tree.
  Channel* dism = Channel_FindById(Element_GetChannels(m), 2180);
  ASSERT_NE(dism, nullptr);
  EXPECT_EQ(dism->group, 3);
  EXPECT_EQ(dism->parent, Channel_FindById(Element_GetChannels(m), 2420));

  const GroupMaterialBlock& b = M(m)->surface;
  EXPECT_EQ(b.optionWord, 0u) << "the element's default, not the record's 0x2200";
  for (std::int32_t v : b.values) EXPECT_EQ(v, 0);
  EXPECT_EQ(b.factors[0], 0.65);
  EXPECT_EQ(b.factors[1], 20.0);

  Element* named = NewMaterial("Brass");
  Element_GetName(named, name);
  EXPECT_EQ(std::string(name.CString()), "Brass");
}

TEST_F(MaterialElementTest, ACopyHasTheSameDirectFieldsAndChannels) {
  Element* from = NewMaterial("From");
  Element* to = NewMaterial("To");
  // The direct values differ from a new material's (0x80 and 1 against 0, 7.5 against 20.0), so a
  // copy that did nothing would fail.
  M(from)->surface.optionWord = 0x80;
  M(from)->surface.values[5] = 1;
  M(from)->surface.factors[1] = 7.5;
  const double shine = 33;
  Channel_SetValue(Channel_FindById(Element_GetChannels(from), 2090), ValueTypeDouble, &shine, 5);
  Element_Copy(from, to);
  EXPECT_EQ(M(to)->surface.optionWord, 0x80u);
  EXPECT_EQ(M(to)->surface.values[5], 1);
  EXPECT_EQ(M(to)->surface.factors[1], 7.5);
  double v = 0;
  Channel_GetScalar(Channel_FindById(Element_GetChannels(to), 2090), &v);
  EXPECT_EQ(v, 33);
  // Another kind on either side: nothing.
  Element* group = NewGroup();
  CopyMaterialElement(from, group);
  CopyMaterialElement(nullptr, to);
  EXPECT_EQ(M(to)->surface.factors[1], 7.5);
}

TEST_F(MaterialElementTest, TheChannelChoiceTable) {
  // Positions run from 1 to 25, and 0 is the answer outside that range.
  EXPECT_EQ(MaterialChannelAt(0), 0);
  EXPECT_EQ(MaterialChannelAt(26), 0);
  EXPECT_EQ(MaterialChannelAt(1), 2010);
  EXPECT_EQ(MaterialChannelAt(25), 1000000);
  std::uint8_t mask[8] = {};
  EXPECT_EQ(MaterialChannelCountEnabled(mask), 0);
  EXPECT_EQ(MaterialChannelFirstEnabled(mask), 0);
  // Bit 22 is bit 6 of byte 2, as 22 = 2 * 8 + 6. It belongs to id 1000000, the last entry at
  // position 25, so a mask bit is not the table position. Likewise bit 24 is bit 0 of byte 3,
  // which makes mask[3] equal 1 below.
  mask[2] = 1u << 6;  // bit 22
  EXPECT_EQ(MaterialChannelFirstEnabled(mask), 1000000);
  EXPECT_EQ(MaterialChannelCountEnabled(mask), 1);
  MaterialChannelSetEnabled(mask, 2430, true);  // bit 24
  EXPECT_EQ(mask[3], 1u);
  EXPECT_TRUE(MaterialChannelIsEnabled(mask, 2430));
  EXPECT_EQ(MaterialChannelFirstEnabled(mask), 2430) << "table order, not bit order";
  MaterialChannelSetEnabled(mask, 2430, false);
  EXPECT_EQ(mask[3], 0u);
  // Bit 22 is still set from above, so a count of 1 means that 2020 added no bit.
  MaterialChannelSetEnabled(mask, 2020, true);
  EXPECT_EQ(MaterialChannelCountEnabled(mask), 1) << "an id outside the table changes nothing";
  EXPECT_FALSE(MaterialChannelIsEnabled(mask, 2020));
  EXPECT_EQ(MaterialChannelNameIdB(2010), 63);
  EXPECT_EQ(MaterialChannelNameIdB(2370), 72);
  EXPECT_EQ(MaterialChannelNameIdB(2420), 0);
  // 2020 has a name id although it has no mask bit, so the one must not be taken as a sign of the
  // other.
  EXPECT_EQ(MaterialChannelNameId(2020), 64);
  EXPECT_EQ(MaterialChannelNameId(2001), 0);
  // The kind's table serves the scene's dispatch.
  EXPECT_EQ(Kind_ChannelAt(kKindMaterial, 2), 2150);
}

// Each setter records the old value once under its code and width, then
// stores; the setters ignore other kinds.
TEST_F(MaterialElementTest, EverySetterRecordsTheOldValueUnderItsCode) {
  Element* m = NewMaterial();
  // One row for each setter: the code expected in the undo record, the call, the old value's bytes
  // and a check of the block afterwards. The lambdas capture nothing, which lets them convert to
  // plain function pointers.
  struct Case {
    std::int32_t field;
    void (*set)(Element*);
    std::vector<std::uint8_t> old;
    bool (*stored)(const GroupMaterialBlock&);
  };
  // All rows run on one material, but each changes a different field, so the old bytes are the
  // defaults throughout: 32-bit zeros, then 0.65 and 20.0 as doubles. Each new value differs from
  // its default, so a setter that stored nothing would be noticed.
  const Case cases[] = {
      {2120, [](Element* e) { Surface_SetFlgc(e, 0x42); }, BytesOf<std::int32_t>(0),
       [](const GroupMaterialBlock& b) { return b.optionWord == 0x42u; }},
      {2140, [](Element* e) { Surface_SetFlgo(e, 3); }, BytesOf<std::int32_t>(0),
       [](const GroupMaterialBlock& b) { return b.values[0] == 3; }},
      {2150, [](Element* e) { Surface_SetFlgr(e, 4, true); }, BytesOf<std::int32_t>(0),
       [](const GroupMaterialBlock& b) { return b.values[1] == 4; }},
      {2160, [](Element* e) { Surface_SetTtpe(e, 1); }, BytesOf<std::int32_t>(0),
       [](const GroupMaterialBlock& b) { return b.values[2] == 1; }},
      {2170, [](Element* e) { Surface_SetTmat(e, 1); }, BytesOf<std::int32_t>(0),
       [](const GroupMaterialBlock& b) { return b.values[3] == 1; }},
      {2180, [](Element* e) { Surface_SetTpet(e, 2); }, BytesOf<std::int32_t>(0),
       [](const GroupMaterialBlock& b) { return b.values[4] == 2; }},
      {2190, [](Element* e) { Surface_SetLtpe(e, 1); }, BytesOf<std::int32_t>(0),
       [](const GroupMaterialBlock& b) { return b.values[5] == 1; }},
      {2200, [](Element* e) { Surface_SetRddo(e, 0.5); }, BytesOf(0.65),
       [](const GroupMaterialBlock& b) { return b.factors[0] == 0.5; }},
      {2210, [](Element* e) { Surface_SetRddl(e, 9.0); }, BytesOf(20.0),
       [](const GroupMaterialBlock& b) { return b.factors[1] == 9.0; }},
  };
  for (const Case& c : cases) {
    // Emptied before each call, so a size of 1 means that this setter alone recorded one field.
    undo_.old.clear();
    c.set(m);
    ASSERT_EQ(undo_.old.size(), 1u) << c.field;
    EXPECT_EQ(undo_.old[0].field, c.field);
    EXPECT_EQ(undo_.old[0].bytes, c.old) << c.field;
    EXPECT_TRUE(c.stored(M(m)->surface)) << c.field;
  }
  // Another kind: no record, nothing stored.
  undo_.old.clear();
  Element* camera = Element_Create(kKindCamera);
  // If no camera can be created, the check of another kind is skipped without failing the test.
  if (camera) {
    made_.push_back(camera);
    for (const Case& c : cases) c.set(camera);
    EXPECT_TRUE(undo_.old.empty());
  }
}

TEST_F(MaterialElementTest, AGroupsFlagWordKeepsItsOwnBitsAndTakesBit7) {
  Element* g = NewGroup();
  GroupMaterialBlock* b = Surface_Block(g);
  ASSERT_NE(b, nullptr);
  b->optionWord = 1u << 3;
  // Bit 5 is in the group's own range and is dropped, bits 7 and 20 are taken, and bit 3 from
  // before survives: 0x000008 with 0x1000a0 applied gives 0x100088.
  Surface_SetFlgc(g, std::int32_t(1u << 7 | 1u << 20 | 1u << 5));
  EXPECT_EQ(b->optionWord, 1u << 3 | 1u << 7 | 1u << 20) << "bits 0-6 and 8-15 are the group's";
  // A record written into a material takes the whole word.
  Element* m = NewMaterial();
  MaterialRecord r;
  MaterialInit(&r);
  // 0x2205 has bits 0, 2, 9 and 13, all in the ranges a group keeps for itself. Its arrival whole
  // shows that the group's masking is not applied to a material.
  r.flgc = 0x2205;
  Surface_WriteRecord(r, m, nullptr, 3);
  EXPECT_EQ(M(m)->surface.optionWord, 0x2205u);
  MaterialRecord back;
  MaterialInit(&back);
  Surface_ReadRecord(&back, m, 0);
  EXPECT_EQ(back.flgc, 0x2205);
  EXPECT_EQ(back.rddl, 20.0);
}

TEST_F(MaterialElementTest, AFlagChangeRedrawsForGroupsAndLinkedMaterialsOnly) {
  Element* m = NewMaterial();
  Element_AddToScene(m);
  Surface_SetFlgc(m, 1 << 7);
  EXPECT_TRUE(Drain().empty()) << "no group links the material";
  EXPECT_FALSE(MaterialIsLinked(m));

  Element* g = NewGroup();
  Element_AddToScene(g);
  Group_SetLinkedMaterial(g, m);
  EXPECT_TRUE(MaterialIsLinked(m));
  // Clearing bit 7, which was set above, is a change again, and now the link makes it count.
  Surface_SetFlgc(m, 0);
  std::vector<ChangeMessage> posted = Drain();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, 1);
  EXPECT_EQ(posted[0].mask, 0x7fffff00u);

  Surface_SetFlgc(g, std::int32_t(Surface_Block(g)->optionWord | 1u << 16));
  EXPECT_TRUE(Drain().empty()) << "neither bit 7 nor bit 30 changed";
  // The word is saved before the toggle because Surface_PostFlagChange compares it with the
  // block's current word. Here the block is changed directly, without the setter, and only bit 30
  // differs.
  const std::int32_t before = std::int32_t(Surface_Block(g)->optionWord);
  Surface_Block(g)->optionWord ^= 1u << 30;
  Surface_PostFlagChange(&before, g);
  EXPECT_EQ(Drain().size(), 1u);
  // With no previous word, a set bit is the change.
  Surface_Block(g)->optionWord = 1u << 30;
  Surface_PostFlagChange(nullptr, g);
  EXPECT_EQ(Drain().size(), 1u);
  Surface_Block(g)->optionWord = 1u << 16;
  Surface_PostFlagChange(nullptr, g);
  EXPECT_TRUE(Drain().empty());
  // The material was made first, so TearDown deletes it before the group. Unlinking here leaves
  // the group with no link to it by then.
  Group_SetLinkedMaterial(g, nullptr);
}

}  // namespace

namespace {

double ScalarOf(Element* e, std::int32_t id) {
  // A read that stores nothing shows up as -1 instead of passing for a plausible value.
  double v = -1;
  Channel_GetScalar(Channel_FindById(Element_GetChannels(e), id), &v);
  return v;
}
std::int32_t KeysOf(Element* e, std::int32_t id) {
  return Channel_MainKeyCount(Channel_FindById(Element_GetChannels(e), id));
}

// The material dialog's working record applied with its working channels:
// in write type 3 the keys of the list's surface channels come over whole
// and the record writes no values; without a list the record's values are
// written.
TEST_F(MaterialElementTest, WriteTypeThreeWithAChannelListAssignsItsKeysInsteadOfWritingValues) {
  Element* m = NewMaterial();
  // A second element gives m a neighbour in the scene list; alone there, its next and previous
  // would both be null.
  Element* other = NewMaterial();
  Element_AddToScene(m);
  Element_AddToScene(other);  // m is in a list: the write types count
  Element_SetFlagBit2(m, false);
  Element* working = NewMaterial();
  Channel* colour = Channel_FindById(Element_GetChannels(working), 2010);
  const std::uint8_t red[4] = {255, 255, 0, 0}, blue[4] = {255, 0, 0, 255};
  // The keys lie at the separate times 0 and 2, so both remain and a transfer of the whole channel
  // shows as a count of 2.
  Channel_InsertKey(colour, 0, ValueTypeColour, red);
  Channel_InsertKey(colour, 2, ValueTypeColour, blue);
  const double glossy = 33;
  Channel_SetValue(Channel_FindById(Element_GetChannels(working), 2090), ValueTypeDouble, &glossy, 5);

  MaterialRecord record;
  MaterialInit(&record);
  // Both values differ from what else could turn up: 777 from the working channel's 33, and 42
  // from the block's default of 20.0. Each result therefore tells where it came from.
  record.spcs = 777;
  record.rddl = 42;
  Surface_WriteRecord(record, m, Element_GetChannels(working), 3);
  EXPECT_EQ(KeysOf(m, 2010), 2) << "the working channel's keys";
  EXPECT_EQ(ScalarOf(m, 2090), 33) << "the list's value, not the record's";
  EXPECT_EQ(M(m)->surface.factors[1], 42) << "the direct fields come from the record";

  Surface_WriteRecord(record, m, nullptr, 3);
  EXPECT_EQ(ScalarOf(m, 2090), 777) << "without a list the record's values are written";
  // Other write types with a list write values as before.
  record.spcs = 12;
  // The working list still holds 33 for 2090, so reading 12 shows that write type 2 takes the
  // record's value even when a list is passed.
  Surface_WriteRecord(record, m, Element_GetChannels(working), 2);
  EXPECT_EQ(ScalarOf(m, 2090), 12);
}

TEST_F(MaterialElementTest, ApplyingARecordWithUndoRecordsTheNineFieldsAndRedrawsOnAFlagChange) {
  Element* g = NewGroup();
  Element_AddToScene(g);
  Drain();
  undo_.old.clear();
  MaterialRecord record;
  MaterialInit(&record);
  // The record starts from the group's present state, so the two edits below are its only intended
  // differences.
  Surface_ReadRecord(&record, g, 0);
  record.flgc |= 1 << 7;
  record.ttpe = 2;
  // Write type 0: the direct fields alone, no channel edits posting theirs.
  Surface_ApplyRecordWithUndo(g, record, nullptr, 0);
  std::vector<std::int32_t> fields;
  for (const FieldUndo::Old& o : undo_.old) fields.push_back(o.field);
  // Nine fields are recorded although only two were edited, so recording does not wait for a value
  // to change. The comparison includes the order, in which 2140 comes before 2120.
  EXPECT_EQ(fields, (std::vector<std::int32_t>{2140, 2120, 2150, 2160, 2170, 2180, 2190, 2200, 2210}));
  EXPECT_EQ(Surface_Block(g)->values[2], 2);
  // Counts only messages of code 1, the code posted for a flag change, and discards the rest. Each
  // call empties the queue, so it covers just what was posted since the previous one.
  const auto redraws = [] {
    int n = 0;
    for (const ChangeMessage& m : Drain()) n += m.code == 1;
    return n;
  };
  EXPECT_EQ(redraws(), 1) << "bit 7 changed: the views redraw";
  // The same record again changes no redraw bit.
  Surface_ApplyRecordWithUndo(g, record, nullptr, 0);
  EXPECT_EQ(redraws(), 0);
}

}  // namespace
