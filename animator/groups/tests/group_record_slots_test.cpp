// The groups' services as the object-file writer and the control-file
// writer call them: a group's 'GINF', 'GATR' and 'GBLR' fields survive the
// object file written and read back, and the control file's group record
// carries them.
#include "animator/groups/group_record_slots.h"
#include "animator/plugin_host/group_plugin_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "animator/display/drawing/region.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/surface_record.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/group_records.h"
#include "animator/handoff/handoff_job.h"
#include "animator/handoff/job_state.h"
#include "animator/materials/material_record.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/model_file_services.h"
#include "base/files/strm_memory_stream.h"

namespace {

using Atlas::MakeFourCC;

// Group records with the parts the conversions do not cover answered
// plainly; the conversions' methods are the product's.
class RecordsWithPlainRest final : public GroupRecordSlot {
 public:
  // Empty, so the 42 that the round-trip test finds on the group it read back cannot have come
  // through this call; it arrives by the conversion and write methods of StoredSurfaces.
  void GroupMaterialApply(Element*, const MaterialAttributes&, const UnitColorRecord&) override {}
  void GroupSurfaceMake(Element*, MaterialRecord* out) override { MaterialInit(out); }
  void GroupSurfaceApply(Element*, const MaterialRecord&) override {}
  std::uint32_t GroupShadowWord(Element*) override { return 0; }
  void GroupSetShadowWord(Element*, std::uint32_t) override {}
  bool GroupUsesReferenceVertices(Element*) override { return false; }
  void GroupSetDisplacementHeight(Element*, float) override {}
  void ModelFileAddBox(Element*, const float[6]) override {}
  void ModelFileInfoApply(Element*, const FileInfoRecord&) override {}
};

// Stands in for the groups' render answers in the control-file test. Its fixed values differ from
// what MakeGroup stores, so a field in the written record shows which of the two it was taken
// from.
class RenderWithPlainRest final : public GroupRenderSlot {
 public:
  bool Group_Renders(const Element*) override { return true; }
  std::uint32_t Group_RenderFlags(const Element*) override { return 0; }
  Atlas::ObjectNode* Group_GetCubeReflectionMap(const Element*) override { return nullptr; }
  Atlas::ObjectNode* Group_GetMirrorMap(const Element*) override { return nullptr; }
  bool Group_PassesEffectTest(const Element*, double) override { return false; }
  // Each group is its own master and its own instance source, which goes with the instance mode of
  // 0 below.
  Element* Group_GetMaster(const Element* g) override { return const_cast<Element*>(g); }
  Element* Group_GetInstanceSource(const Element* g) override { return const_cast<Element*>(g); }
  std::int32_t Group_GetInstanceMode(const Element*) override { return 0; }
  bool GroupReplicatesChildren(const Element*) override { return false; }
  // MakeGroup stores 77 and 5 in the group, so the 3 and 1 found in the control file's record can
  // only be these answers.
  void GroupUserValues(const Element*, std::int32_t* a, std::int32_t* b) override { *a = 3, *b = 1; }
  std::int32_t GroupBlurSamples(const Element*) override { return 1; }
  bool GroupHasOutline(const Element*) override { return false; }
  bool GroupRadiositySwitch(const Element*) override { return true; }
  float GroupRadiosityValue(const Element*) override { return 0; }
  void RegionGetCenter(const Element*, double out[3]) override { out[0] = out[1] = out[2] = 0; }
};

// One surface value per owner, carried in the attribute record's field 14.
class StoredSurfaces final : public MaterialRecordServices {
 public:
  void MaterialInit(MaterialRecord* r) override { r->refm = 0; }
  // The map's operator[] adds a missing owner with 0, so an element that was never written to
  // reads as 0 and not as another element's value.
  void Surface_ReadRecord(MaterialRecord* r, const Element* owner, double) override { r->refm = refm[owner]; }
  void Surface_WriteRecord(const MaterialRecord& r, Element* owner, std::int32_t) override { refm[owner] = r.refm; }
  void MaterialRecordToFactRecords(const MaterialRecord& r, MaterialAttributes* a, UnitColorRecord*) override {
    // The value narrows from double to float here. The tests use numbers such as 42 and 0.25 that
    // a float holds exactly, so they can compare with EXPECT_EQ.
    if (a) a->real14 = float(r.refm);
  }
  void MaterialRecordFromFactRecords(MaterialRecord* r, const MaterialAttributes* a, const UnitColorRecord*,
                                     std::int32_t layout) override {
    // The layout is noted before the attributes are looked at, so a call with null attributes is
    // recorded as well; such a call yields 0.
    layouts.push_back(layout);
    r->refm = a ? a->real14 : 0;
  }
  // Keyed by element address. The elements of a test stay alive until TearDown, so two groups in
  // one test never share an entry.
  std::map<const Element*, double> refm;
  std::vector<std::int32_t> layouts;
};

// Creates and frees groups for the element registry. Create allocates a GroupElement, and Free
// turns the Element pointer back into that type before deleting, so the two must change together.
class GroupKind final : public ElementKindRoutines {
 public:
  Element* Create(const FWString*) override {
    auto* g = new GroupElement;
    Element_InitFull(g, kKindGroup);
    return g;
  }
  void Copy(const Element*, Element*) override {}
  void Free(Element* e) override { delete Group_Record(e); }
};

class OneModelFile final : public ModelFileServices {
 public:
  // Answers the same path for whatever element is asked about, and always reports success.
  bool ModelFile_GetFileSpec(const Element*, Atlas::FS_Locator* out) override {
    *out = Atlas::FS_Locator("/models/cube.fact");
    return true;
  }
};

class GroupRecordSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is emptied before the kind is registered, and the kind is registered before it
    // gets its routines. MakeGroup relies on all three steps, because Element_Create is given only
    // the kind.
    Element_ResetRegistry();
    Element_RegisterKind(kKindGroup);
    Element_SetKindRoutines(kKindGroup, &kind_);
    MaterialRecords::Install(&surfaces_);
  }
  void TearDown() override {
    // The groups are deleted while the kind's routines are still set, since GroupKind is what
    // knows how they were allocated. The services are uninstalled afterwards because they point
    // into this fixture, which is about to be destroyed.
    for (Element* e : made_) Element_Delete(e);
    MaterialRecords::Install(nullptr);
    GroupRecords::Install(nullptr);
    GroupRender::Install(nullptr);
    Element_SetKindRoutines(kKindGroup, nullptr);
    Element_ResetRegistry();
  }

  // A shown group with every field the three records carry set.
  Element* MakeGroup(std::int16_t blurMode) {
    Element* e = Element_Create(kKindGroup);
    // Entered in made_ at once, so TearDown deletes the group even when a later check ends the
    // test early.
    made_.push_back(e);
    GroupElement* g = Group_Record(e);
    // Bit 0 of the element flags is the one the tests read back as shown.
    Element_SetFlags(e, Element_GetFlags(e) | 1u);
    // The first byte is the length and the characters follow: 2, then 'g' and '1'. The tests take
    // the name apart in the same way.
    const std::uint8_t name[32] = {2, 'g', '1'};
    Element_SetNameRaw(e, name);
    g->source.values[0] = 8;
    g->source.values[1] = 6;
    // Three minimums and then three maximums, all different, so a swapped axis or a swapped end
    // would show up in the box read back.
    RegionSetBox(&g->source.extent, -1, -2, -3, 4, 5, 6);
    // Only bit 4 is set and the low bits are left at 0, so whatever appears in them after a round
    // trip was put there by the conversion of the samples setting.
    g->source.flagWord = 1u << 4;
    g->source.samples = 3;
    g->source.valueA = 77;
    g->source.valueB = 5;
    g->source.method = blurMode;
    // Set for every blur mode, 0 included, so that the round-trip test can tell values that were
    // left out from values that were never there.
    g->source.blly = 3;
    g->source.threshold = 0.5f;
    g->material.scale = 2.5f;
    surfaces_.refm[e] = 42;
    return e;
  }

  GroupKind kind_;
  StoredSurfaces surfaces_;
  std::vector<Element*> made_;
};

TEST_F(GroupRecordSlots, AGroupWrittenToAnObjectFileAndReadBackKeepsItsRecords) {
  RecordsWithPlainRest records;
  GroupRecords::Install(&records);
  // Mode 0 is blur off, and modes 1 and 2 are both on. Each pass writes to a stream of its own and
  // reads into a new group.
  for (const std::int16_t blurMode : {0, 1, 2}) {
    Element* group = MakeGroup(blurMode);
    Atlas::Strm_MemoryStream s;
    WriteObjectGroup(s, group, 2, 5, 0);
    // Reading starts 24 bytes into the stream, so the length handed to ReadObjectGroup is reduced
    // by the same 24. The two numbers have to stay equal.
    s.SetPosition(24);
    const ObjectReadResult read = ReadObjectGroup(s, s.Size() - 24, nullptr, 0);
    ASSERT_NE(read.element, nullptr);
    // Added only after the null check above, since TearDown passes each entry to Element_Delete.
    made_.push_back(read.element);
    const GroupElement* g = Group_Record(read.element);
    EXPECT_EQ(read.childCount, 2);
    EXPECT_EQ(read.descendantCount, 5);
    EXPECT_EQ(g->source.values[0], 8);
    EXPECT_EQ(g->source.values[1], 6);
    double box[6];
    RegionGetBoxDoubles(g->source.extent, box);
    EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{-1, -2, -3, 4, 5, 6}));
    // The group was written with 0x10 in this word and a samples setting of 3; the low five bits
    // come back as 0x10 | 2 = 0x12. The setting itself returns separately as 3.
    EXPECT_EQ(g->source.flagWord & 0x1Fu, (1u << 4) | 2u) << "bit 4 kept, samples code of setting 3";
    EXPECT_EQ(g->source.samples, 3);
    EXPECT_EQ(g->source.valueA, 77);
    EXPECT_EQ(g->source.valueB, 5);
    EXPECT_EQ(Element_GetFlags(read.element) & 1u, 1u) << "shown";
    std::uint8_t name[kElementNameMax + 1] = {};
    Element_CopyName(read.element, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "g1");
    // 'GATR': the material source's record and the line width.
    EXPECT_EQ(surfaces_.refm[read.element], 42);
    EXPECT_EQ(g->material.scale, 2.5f);
    EXPECT_EQ(surfaces_.layouts.back(), 0) << "no model file: the current layout";
    // 'GBLR' only while blur is on, with its mode, layer value and amount.
    EXPECT_EQ(g->source.method, blurMode);
    // With mode 0 the group that was written still held 3 and 0.5, so the zeros here mean that
    // neither value travelled.
    EXPECT_EQ(g->source.blly, blurMode ? 3 : 0);
    EXPECT_EQ(g->source.threshold, blurMode ? 0.5f : 0.0f);
  }
}

// The group's surface record and a shading record read again reach the
// group through the materials' conversions.
TEST_F(GroupRecordSlots, SurfaceOpticsAndShadingRecordsGoThroughTheMaterials) {
  // The product's own slot, called directly and not installed, so no method is replaced by a plain
  // answer.
  GroupRecordSlot records;
  Element* group = MakeGroup(0);
  // Replaces the 42 from MakeGroup. Each later step uses another number, 0.75 and then 3, so every
  // check proves its own call.
  surfaces_.refm[group] = 0.25;
  MaterialRecord optics;
  records.GroupSurfaceMake(group, &optics);
  EXPECT_EQ(optics.refm, 0.25);
  optics.refm = 0.75;
  records.GroupSurfaceApply(group, optics);
  EXPECT_EQ(surfaces_.refm[group], 0.75);
  MaterialAttributes attributes;
  attributes.real14 = 3;
  records.GroupMaterialApply(group, attributes, UnitColorRecord());
  EXPECT_EQ(surfaces_.refm[group], 3);
  EXPECT_EQ(surfaces_.layouts.back(), 0) << "the current layout";
  // Without material services the slot has to throw; it must not return with a record nobody
  // filled. TearDown uninstalls them again, which changes nothing.
  MaterialRecords::Install(nullptr);
  EXPECT_THROW(records.GroupSurfaceMake(group, &optics), std::exception);
}

TEST_F(GroupRecordSlots, TheControlFileGroupRecordCarriesTheGroupsRecords) {
  RenderWithPlainRest render;
  GroupRender::Install(&render);
  // One object serves both directions: installed, it is what the group record is written through,
  // and called directly below it reads the fields back.
  FactRecordWriters writers;
  FactRecords::Install(&writers);
  OneModelFile files;
  ModelFiles::Install(&files);
  Element modelFile;
  Atlas::ObjectNodeInit(&modelFile, kKindModelFile, kStorageFull);
  // The job state is shared by the whole program, so it is cleared before the fields this test
  // needs are set; clearing later would undo them.
  ClearJobState();
  HandOffJob().renderFlags = 1;  // samples level 1
  CurrentJobBlur() = JobBlurTiming{};
  CurrentJobBlur().motionBlurWord = 1;
  // Below the group's own threshold of 0.5, so the limit takes effect and the record must hold
  // 0.25.
  CurrentJobBlur().timing1 = 0.25;

  Element* group = MakeGroup(1);
  Element* const link = &modelFile;
  Element_AssignLinkValues(group, &link, nullptr, nullptr, nullptr);
  Atlas::Strm_MemoryStream s;
  WriteGroupRecord(s, group, nullptr, 0, 1, 2.0, kPassShadow);

  s.SetPosition(16);  // extension, model reference, no plug-in
  ASSERT_EQ(Atlas::Strm_Read32(s), MakeFourCC("GIMN"));
  // Tag and size are read first, which leaves the stream at the record's fields. The transfer must
  // then consume exactly that size, or the next tag would be read from the wrong place.
  ASSERT_EQ(Atlas::Strm_Read32(s), 196u);
  GroupInfoRecord info;
  writers.TransferGroupInfo(s, &info, 196, 0);
  // The low three bits hold the samples level. The job's level 1 wins over the group's setting of
  // 3.
  EXPECT_EQ(info.flags & 7u, 1u) << "level 1 below setting 3";
  EXPECT_EQ(info.flags >> 31, 0u) << "shown";
  EXPECT_EQ(info.box[0], -1.0f);
  EXPECT_EQ(info.box[5], 6.0f);
  EXPECT_EQ(info.name[0], 2);
  EXPECT_EQ(std::memcmp(info.name + 1, "g1", 2), 0);
  EXPECT_EQ(info.fileNumber1, 3);
  EXPECT_EQ(info.fileNumber2, 1);

  ASSERT_EQ(Atlas::Strm_Read32(s), MakeFourCC("GBLR"));
  ASSERT_EQ(Atlas::Strm_Read32(s), 204u);
  MatrixRecord blur;
  writers.TransferMatrixRecord(s, &blur, 204, 0);
  // The top four bits as a number: bits 31 and 30 are set, bits 29 and 28 are clear.
  EXPECT_EQ(blur.flags >> 28, 0b1100u) << "blur on (mode 1 let through), amount not 0";
  EXPECT_EQ(blur.layers, 3);
  EXPECT_EQ(blur.threshold, 0.25f) << "held to the job's blur length";

  ASSERT_EQ(Atlas::Strm_Read32(s), MakeFourCC("GATR"));
  ASSERT_EQ(Atlas::Strm_Read32(s), 260u);
  MaterialAttributes attributes;
  writers.TransferMaterialAttributes(s, &attributes, 260, 0);
  // The 42 went from the stored surface through MaterialRecordToFactRecords into real14, and the
  // 2.5 below is the group's material scale.
  EXPECT_EQ(attributes.real14, 42.0f);
  EXPECT_EQ(attributes.real34, 2.5f);
  EXPECT_EQ(attributes.colour46.alpha, 255);

  ClearJobState();
  CurrentJobBlur() = JobBlurTiming{};
  HandOffJob().renderFlags = 0;
  // These two services are locals of this test and TearDown does not uninstall them, so it is done
  // here before they go out of scope.
  ModelFiles::Install(nullptr);
  FactRecords::Install(nullptr);
}

TEST(GroupSlotsInstalled, TheShadingWordHeightAndModelFileBoxAreTheRecordsOwn) {
  // Runs without the fixture: the installed product services are tested on elements that live on
  // the stack and are never handed to Element_Delete.
  Groups_Install();
  GroupRecordServices* records = GroupRecords::Get();
  GroupRenderServices* render = GroupRender::Get();
  ASSERT_NE(records, nullptr);
  ASSERT_NE(render, nullptr);
  GroupElement group;
  Atlas::ObjectNodeInit(&group, kKindGroup, kStorageFull);
  GroupInfoRecord header;
  records->Group_MakeGINF(&header, &group, 1, false, nullptr, nullptr, 4, 9, -1);
  EXPECT_EQ(header.fileNumber1, 4);
  EXPECT_EQ(header.flags >> 30, 1u) << "bit 30 set, shown";
  EXPECT_EQ(records->GroupShadowWord(&group), group.material.optionWord);
  // The whole word is replaced, not merged: what is read back equals the argument bit for bit.
  records->GroupSetShadowWord(&group, 0x80001u);
  EXPECT_EQ(group.material.optionWord, 0x80001u);
  records->GroupSetDisplacementHeight(&group, 0.25f);
  EXPECT_EQ(group.material.scale, 0.25f);
  EXPECT_FALSE(records->GroupUsesReferenceVertices(&group));
  ModelFileElement modelFile;
  Atlas::ObjectNodeInit(&modelFile, kKindModelFile, kStorageLight);
  RegionInit(&modelFile.region, 0);
  // Box b reaches beyond a only at the largest x. The union keeps a's minimums and takes max(1, 4)
  // = 4 there, while 2 and 3 stay from a.
  const float a[6] = {-1, -2, -3, 1, 2, 3}, b[6] = {0, 0, 0, 4, 0, 0};
  records->ModelFileAddBox(&modelFile, a);
  records->ModelFileAddBox(&modelFile, b);
  records->ModelFileAddBox(&group, b);
  float box[6];
  RegionGetBoxFloats(modelFile.region, box);
  EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-1, -2, -3, 4, 2, 3}));
  EXPECT_TRUE(render->Group_Renders(&group)) << "a new group renders: its reflection switch (render flag 2) has no say";
  // There is no TearDown here, so the test uninstalls the services itself and later tests start
  // without them.
  GroupRecords::Install(nullptr);
  GroupRender::Install(nullptr);
  GroupPlugIns::Install(nullptr);
}

}  // namespace
