/*
 * Checks how a group element is turned into the records a file holds and how those records are
 * applied back to an element. Group supplies a bare element without a scene; a test fills its
 * fields, makes a record and compares bits, matrices and names, and in the round trips applies the
 * record to a second group. Radiosity, the camera lock set and the material services are
 * process-wide, so tests that use them install a double or add an entry and take it out before
 * their locals go away. The material tests run against MaterialsDouble, which notes what it was
 * asked and returns planted values.
 */
#include "animator/scene/deformation_records.h"
#include "animator/groups/group_record_conversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "animator/display/drawing/region.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/groups/tests/substitute_radiosity.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/materials_services.h"
#include "base/files/strm_memory_stream.h"

namespace {

// A group record without a scene: only its fields are read and written.
struct Group {
  Group() {
    // Without a scene nothing else prepares the node, so its kind and storage are set by hand
    // before any field is used.
    Atlas::ObjectNodeInit(&g, kKindGroup, kStorageFull);
    Element_SetFlags(&g, 1);  // shown
  }
  // The body runs before the element member is destroyed, so the element never sees a pointer to a
  // SkinData that lived on the test's stack and is already gone.
  ~Group() { g.skin = nullptr; }
  Element* e() { return &g; }
  GroupElement g;
};

// The scale and shift tell one matrix slot from another. The single off-diagonal 0.25 makes the
// matrix unsymmetric, so a transposed copy or a product in the wrong order doesn't compare equal
// by chance.
Atlas::Matrix4 Scaled(double s, double tx) {
  Atlas::Matrix4 m;
  for (int i = 0; i < 3; ++i) m.m[i][i] = s;
  m.m[3][0] = tx;
  m.m[0][1] = 0.25;
  return m;
}

TEST(GroupSamplesCode, SettingAndLevelStayInThreeBits) {
  struct Case {
    std::int16_t setting, level;
    std::uint32_t code;
  };
  // A setting from 1 up is stored as one less and ignores the level: 3 with level 9 gives 2.
  // Setting 0 takes the level when it fits, as 5 does. Levels -1 and 9, and setting 12, whose 11
  // would need a fourth bit, give 7.
  const Case cases[] = {{0, -1, 7}, {0, 5, 5}, {2, -1, 1}, {3, 9, 2}, {12, -1, 7}, {0, 9, 7}, {1, -1, 0}};
  for (const Case c : cases) {
    EXPECT_EQ(Group_SamplesCode(c.setting, c.level), c.code) << c.setting << " " << c.level;
    Group group;
    group.g.source.samples = c.setting;
    group.g.source.flagWord = 1u << 4;  // bits 3 and 4 are the file's own
    // The code replaces only the low three bits of the stored flag word. Bit 4 is set beforehand
    // and bit 3 left clear, so both keeping and not setting are covered.
    const std::uint32_t flags = Group_MakeGINFFlags(group.e(), 1, c.level);
    EXPECT_EQ(flags & 7u, c.code);
    EXPECT_EQ(flags & 0x18u, 1u << 4) << "bits 3 and 4 untouched";
  }
  // The way back: 7 means setting 0 and any other code is one less than the setting. Only the low
  // three bits count, so 0xFFFFFFF8 reads as code 0 and gives 1.
  EXPECT_EQ(Group_SamplesSetting(7), 0);
  EXPECT_EQ(Group_SamplesSetting(2), 3);
  EXPECT_EQ(Group_SamplesSetting(0xFFFFFFF8u), 1);
}

TEST(GroupGINFFlags, MeshTextureAndMaterialBits) {
  Group group;
  GroupElement& g = group.g;
  GroupDisplayMesh mesh;
  // The group borrows a mesh from the test's stack, so the pointer is cleared again before the
  // end.
  g.mesh = &mesh;
  g.source.flagWord = 0;
  g.source.optionWord = (1u << 2) | (1u << 0);  // 'cflg' bits 2 and 0
  g.material.optionWord = (1u << 15) | (1u << 26);
  g.material.values[1] = 1 << 3;
  // The second argument is whether the group is shown, and bit 31 has the opposite sense. The
  // element's own flag says shown, yet the 0 passed here sets the bit, so the argument decides.
  std::uint32_t flags = Group_MakeGINFFlags(group.e(), 0, -1);
  EXPECT_TRUE(flags >> 31 & 1u) << "not shown";
  EXPECT_TRUE(flags >> 30 & 1u);
  EXPECT_FALSE(flags >> 17 & 1u);
  EXPECT_TRUE(flags >> 19 & 1u);
  EXPECT_TRUE(flags >> 10 & 1u);
  EXPECT_FALSE(flags >> 21 & 1u) << "no colour list";
  EXPECT_TRUE(flags >> 14 & 1u);
  EXPECT_TRUE(flags >> 13 & 1u);
  EXPECT_TRUE(flags >> 12 & 1u);
  EXPECT_FALSE(flags >> 7 & 1u);

  // The material options are unchanged from the first half. Bit 21 appears only now, because it
  // needs an actual colour list as well as the option.
  mesh.colours = std::make_unique<VertexColorList>();
  MeshSetRequestedFlags(&mesh, true);
  g.coordinateList = 1;
  g.coordinateOptionX = 1;
  MeshSetUVList(&mesh, std::make_unique<CVertexListVec<Fxyz>>(1), kMeshUVOwn);
  flags = Group_MakeGINFFlags(group.e(), 1, -1);
  EXPECT_FALSE(flags >> 31 & 1u);
  EXPECT_TRUE(flags >> 17 & 1u);
  EXPECT_TRUE(flags >> 21 & 1u);
  EXPECT_TRUE(flags >> 23 & 1u);
  EXPECT_TRUE(flags >> 6 & 1u);
  EXPECT_FALSE(flags >> 5 & 1u);
  g.mesh = nullptr;
}

// Bits 21 and 22 describe the mesh the group shows: the radiosity result
// mesh when the export holds one, and a mesh with surface data shows no
// vertex colours.
TEST(GroupGINFFlags, ColourAndNormalBitsFollowTheShownMesh) {
  Group group;
  GroupElement& g = group.g;
  GroupDisplayMesh own;
  g.mesh = &own;
  g.material.optionWord = (1u << 15) | (1u << 13);  // both tests hold
  own.colours = std::make_unique<VertexColorList>();
  own.vertexNormals = std::make_unique<CVertexListVec<Fxyz>>(1);
  // The shift binds tighter than the mask, so this reads bits 21 and 22 as one number: 1 is
  // colours only, 2 normals only, 3 both.
  EXPECT_EQ(Group_MakeGINFFlags(group.e(), 1, -1) >> 21 & 3u, 3u);

  SubstituteRadiosity radiosity;
  GroupDisplayMesh result;
  // The result mesh is still empty while the group's own has colours and normals, so the 0 shows
  // that the own mesh is no longer consulted.
  radiosity.substitute = &result;
  Radiosity::Install(&radiosity);
  EXPECT_EQ(Group_MakeGINFFlags(group.e(), 1, -1) >> 21 & 3u, 0u) << "the result mesh has neither";
  result.colours = std::make_unique<VertexColorList>();
  result.vertexNormals = std::make_unique<CVertexListVec<Fxyz>>(1);
  // The roles are now reversed: the own mesh is emptied and the result mesh filled, and both bits
  // return.
  own.colours.reset();
  own.vertexNormals.reset();
  EXPECT_EQ(Group_MakeGINFFlags(group.e(), 1, -1) >> 21 & 3u, 3u);
  // The solution's colours are its light: asked for with the group's own
  // vertex-colour option off; the normals still follow theirs.
  g.material.optionWord = 0;
  EXPECT_EQ(Group_MakeGINFFlags(group.e(), 1, -1) >> 21 & 3u, 1u);
  // With no result mesh the group's own is used again, and with it the group's colour option,
  // which is off, so even an existing colour list leaves bit 21 clear.
  radiosity.substitute = nullptr;
  own.colours = std::make_unique<VertexColorList>();
  EXPECT_EQ(Group_MakeGINFFlags(group.e(), 1, -1) >> 21 & 3u, 0u) << "unsolved: the option decides";
  own.colours.reset();
  // Both options are back on, so in the last check the missing colour bit can be due only to the
  // surface data.
  g.material.optionWord = (1u << 15) | (1u << 13);
  Radiosity::Install(nullptr);

  own.colours = std::make_unique<VertexColorList>();
  own.overrideCopy = std::make_unique<NURBSurfaceData>();
  EXPECT_FALSE(Group_MakeGINFFlags(group.e(), 1, -1) >> 21 & 1u) << "surface data hides the colours";
  g.mesh = nullptr;
}

TEST(GroupGINF, MakeThenApplyRestoresTheGroup) {
  Group from;
  GroupElement& g = from.g;
  g.source.values[0] = 8, g.source.values[1] = 6;
  RegionSetBox(&g.source.extent, -1, -2, -3, 4, 5, 6);
  g.source.flagWord = 1u << 4;
  // Setting 3 is stored as code 2 in the record's low bits and becomes 3 again when applied.
  g.source.samples = 3;
  g.source.valueA = 77, g.source.valueB = 5;
  // Names carry their length in the first byte and have no terminator, so the comparison at the
  // end covers five bytes.
  const std::uint8_t name[] = {4, 'c', 'u', 'b', 'e'};
  Element_SetNameRaw(from.e(), name);
  // Each slot gets its own scale, which shows where it ends up: slot 5 in matrix1, 1 in matrix2, 2
  // in matrix3 and 0 in matrix4.
  g.transform.m[5] = Scaled(2, 10);
  g.transform.m[1] = Scaled(3, 20);
  g.transform.m[2] = Scaled(4, 30);
  g.transform.m[0] = Scaled(0.5, 0);

  GroupInfoRecord record;
  // Null corners mean that the box comes from the group's stored extent, as minimum x, y, z
  // followed by maximum x, y, z.
  Group_MakeGINF(&record, from.e(), 1, false, nullptr, nullptr, 11, 12, -1);
  EXPECT_EQ(record.coordinateCount, 8);
  EXPECT_EQ(record.box[0], -1.0f);
  EXPECT_EQ(record.box[5], 6.0f);
  EXPECT_EQ(record.flags & 7u, 2u);
  EXPECT_EQ(record.name[0], 4);
  EXPECT_TRUE(record.matrix1.Equals(Scaled(2, 10)));
  // Slot 1 had a shift of 20, which is dropped, while its scale of 3 is kept.
  EXPECT_EQ(record.matrix2.m[3][0], 0.0) << "rotation part only";
  EXPECT_EQ(record.matrix2.m[0][0], 3.0);
  EXPECT_TRUE(record.matrix3.Equals(Scaled(4, 30)));
  EXPECT_EQ(record.matrix4.m[3][0], 0.0);
  EXPECT_EQ(record.fileNumber1, 11);
  EXPECT_EQ(record.fileNumber2, 12);

  Atlas::Matrix4 product;
  // Slot 0 is the left factor. With the product asked for, matrix1 holds slot 0 times slot 5
  // instead of slot 5 alone.
  Atlas::Matrix4::Multiply(product, Scaled(0.5, 0), Scaled(2, 10));
  GroupInfoRecord withProduct;
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  Group_MakeGINF(&withProduct, from.e(), 1, true, lo, hi, 0, 0, -1);
  EXPECT_TRUE(withProduct.matrix1.Equals(product));
  // The corners passed in win over the stored extent, whose value here would be 4.
  EXPECT_EQ(withProduct.box[3], 1.0f);

  // Through the file's 'GINF' bytes and back.
  Atlas::Strm_MemoryStream file;
  // The last argument is the direction, 1 to write and 0 to read. The stream must be wound back in
  // between, because writing leaves its position at the end.
  TransferObjectHeader(file, &record, kGroupInfoSize, 1);
  ASSERT_EQ(file.Size(), std::uint32_t(kGroupInfoSize));
  file.SetPosition(0);
  GroupInfoRecord read;
  TransferObjectHeader(file, &read, kGroupInfoSize, 0);

  Group to;
  // Bits 4 to 7 are set beforehand so that a rewrite of the whole option word would show; applying
  // the record may change bit 2 and must leave these alone.
  to.g.source.optionWord = 0xF0;
  Group_ApplyGINF(&read, to.e());
  EXPECT_EQ(to.g.source.values[0], 8);
  EXPECT_EQ(to.g.source.values[1], 6);
  EXPECT_EQ(to.g.source.flagWord, record.flags);
  EXPECT_EQ(to.g.source.samples, 3);
  EXPECT_EQ(to.g.source.valueA, 77);
  EXPECT_EQ(to.g.source.valueB, 5);
  EXPECT_EQ(Element_GetFlags(to.e()) & 1u, 1u);
  EXPECT_EQ(to.g.source.optionWord, 0xF0u) << "'cflg' bit 2 from flag bit 19, which is clear";
  double box[6];
  RegionGetBoxDoubles(to.g.source.extent, box);
  EXPECT_EQ(box[0], -1);
  EXPECT_EQ(box[5], 6);
  std::uint8_t back[kElementNameMax + 1] = {};
  Element_CopyName(to.e(), back);
  EXPECT_EQ(0, std::memcmp(back, name, sizeof name));

  // Bit 31 set takes away the element's shown flag, which the first application had left on.
  record.flags |= 1u << 31;
  Group_ApplyGINF(&record, to.e());
  EXPECT_EQ(Element_GetFlags(to.e()) & 1u, 0u) << "hidden";
}

TEST(GroupGINF, ALengthByteBeyondTheFieldTakesThirtyOneCharacters) {
  GroupInfoRecord record;
  // The field has 32 bytes: one for the length and 31 for characters. A damaged length of 200 must
  // be cut to 31 before copying, or the copy would run on into the fields behind the name.
  record.name[0] = 200;
  for (int i = 1; i < 32; ++i) record.name[i] = std::uint8_t('a' + i % 26);
  // What follows the field in memory is not part of the name.
  Group group;
  Group_ApplyGINF(&record, group.e());
  std::uint8_t name[kElementNameMax + 1] = {};
  Element_CopyName(group.e(), name);
  EXPECT_EQ(name[0], 31);
  EXPECT_EQ(0, std::memcmp(name + 1, record.name + 1, 31));
  // The name is kept twice, on the element and in the source block, and both hold the shortened
  // length.
  EXPECT_EQ(group.g.source.name[0], 31);
}

TEST(GroupRecords, SkinnedGroupsWriteIdentities) {
  Group group;
  // Slots 5 and 8 hold matrices that are clearly not identities, so an identity in a record can
  // come only from the skin check.
  group.g.transform.m[5] = Scaled(2, 10);
  group.g.transform.m[8] = Scaled(3, 1);
  SkinData skin;
  group.g.skin = &skin;
  GroupInfoRecord ginf, gimn;
  MatrixRecord gblr;
  Group_MakeGINF(&ginf, group.e(), 1, true, nullptr, nullptr, 0, 0, -1);
  Group_MakeGIMN(group.e(), 1, 0, 0, -1, &gimn);
  Group_MakeGBLR(&gblr, group.e(), true, true, 3, 0);
  for (const Atlas::Matrix4* m : {&ginf.matrix1, &ginf.matrix2, &ginf.matrix3, &ginf.matrix4, &gimn.matrix1, &gblr.matrix})
    EXPECT_TRUE(m->Equals(Atlas::kIdentityMatrix4));

  // Without the skin the same element gives its real matrices again. The fourth argument, now
  // false, makes the GBLR record take slot 8.
  group.g.skin = nullptr;
  Group_MakeGBLR(&gblr, group.e(), true, false, 3, 0);
  EXPECT_TRUE(gblr.matrix.Equals(Scaled(3, 1))) << "the saved matrix";
  // GIMN multiplies slot 0 by slot 5. Slot 0 was never set in this test, so the product is slot 5
  // unchanged.
  Group_MakeGIMN(group.e(), 1, 4, 5, -1, &gimn);
  EXPECT_TRUE(gimn.matrix1.Equals(Scaled(2, 10)));
  EXPECT_EQ(gimn.fileNumber2, 5);
}

TEST(GroupGIMN, ThePartnersLockedMatrixTakesMatrixSixsPlace) {
  Group group, camera, other;
  group.g.transform.m[0] = Scaled(0.5, 1);
  group.g.transform.m[5] = Scaled(2, 10);
  const Atlas::Matrix4 locked = Scaled(7, -3);
  // The entry belongs to this pair of camera and group. Its matrix differs from slot 5 in both
  // scale and shift, so the product tells which of the two was used.
  CLSetEntry* entry = GetGlobalCLSet().Add(camera.e(), group.e(), nullptr, &locked);
  GroupInfoRecord gimn;
  Atlas::Matrix4 expected;
  Group_MakeGIMN(group.e(), 1, 0, 0, -1, &gimn, camera.e());
  Atlas::Matrix4::Multiply(expected, Scaled(0.5, 1), locked);
  EXPECT_TRUE(gimn.matrix1.Equals(expected));
  // A partner without an entry, or none: matrix 6.
  Atlas::Matrix4::Multiply(expected, Scaled(0.5, 1), Scaled(2, 10));
  // The partner here has no entry with the group, so the lookup finds nothing and slot 5 is used,
  // just as when no partner is given.
  Group_MakeGIMN(group.e(), 1, 0, 0, -1, &gimn, other.e());
  EXPECT_TRUE(gimn.matrix1.Equals(expected));
  Group_MakeGIMN(group.e(), 1, 0, 0, -1, &gimn);
  EXPECT_TRUE(gimn.matrix1.Equals(expected));
  // The global set still refers to elements on this test's stack, so the entry has to go before
  // they do.
  GetGlobalCLSet().Unlink(entry);
}

TEST(GroupGBLR, ModeFlagsAmountAndLimit) {
  struct Case {
    const char* name;
    std::int16_t mode;
    float amount;
    std::uint32_t renderFlags;
    float limit;
    bool on, second, amountBit;
    float stored;
  };
  // Mode 1 needs render bit 0 and mode 2 needs render bit 1; without it the on bit stays clear.
  // The amount is stored either way and has its own bit, set when it isn't 0. A limit cuts the
  // amount only when it is above 0, so 5 with limit 2 becomes 2 and with 0 or -1 stays 5.
  const Case cases[] = {
      {"mode 2 without render bit 1", 2, 1, 1, 0, false, false, true, 1},
      {"mode 2 with render bit 1", 2, 1, 2, 0, true, true, true, 1},
      {"mode 1", 1, 1, 1, 0, true, false, true, 1},
      {"mode 1 without render bit 0", 1, 1, 2, 0, false, false, true, 1},
      {"mode 0", 0, 1, 3, 0, false, false, true, 1},
      {"amount 0", 1, 0, 1, 0, true, false, false, 0},
      {"limit 0 never clamps", 1, 5, 1, 0, true, false, true, 5},
      {"negative limit never clamps", 1, 5, 1, -1, true, false, true, 5},
      {"limit 2 clamps 5", 1, 5, 1, 2, true, false, true, 2},
  };
  for (const Case& c : cases) {
    Group group;
    group.g.source.method = c.mode;
    group.g.source.threshold = c.amount;
    group.g.source.blly = 4;
    MatrixRecord record;
    Group_MakeGBLR(&record, group.e(), false, false, c.renderFlags, c.limit);
    EXPECT_EQ(bool(record.flags >> 31 & 1u), c.on) << c.name;
    EXPECT_EQ(bool(record.flags >> 28 & 1u), c.second) << c.name;
    EXPECT_EQ(bool(record.flags >> 30 & 1u), c.amountBit) << c.name;
    EXPECT_EQ(record.threshold, c.stored) << c.name;
    EXPECT_EQ(record.layers, 4) << c.name;

    Group back;
    Group_ApplyGBLR(&record, back.e());
    // The mode is rebuilt from the two bits alone, so one that was switched off by the render
    // flags isn't recovered: mode 2 written with render flags 1 reads back as 0.
    EXPECT_EQ(back.g.source.method, c.on ? (c.second ? 2 : 1) : 0) << c.name;
    EXPECT_EQ(back.g.source.threshold, c.stored) << c.name;
  }
}

TEST(GroupBIGA, OptionBitsZeroToFourOnly) {
  Group group;
  // Bit 2 starts set to show that the low five bits are replaced and not merely added to: after a
  // word with only bit 20, bit 3 is set and bit 2 is cleared. The upper 24 bits must survive.
  group.g.source.optionWord = 0xFFFFFF00u | (1u << 2);
  const std::uint32_t biga = 1u << 20;
  Group_ApplyBIGA(&biga, group.e());
  EXPECT_EQ(group.g.source.optionWord, 0xFFFFFF00u | (1u << 3));
  // Five source bits, not adjacent in the file's word, fill option bits 0 to 4 completely.
  const std::uint32_t all = 1u | 2u | 8u | 16u | (1u << 20);
  Group_ApplyBIGA(&all, group.e());
  EXPECT_EQ(group.g.source.optionWord & 0x1Fu, 0x1Fu);
  std::uint32_t word = 9;
  BIGA_Init(&word);
  EXPECT_EQ(word, 0u);
}

TEST(GroupRecords, NullRecordsChangeNothing) {
  Group group;
  group.g.source.optionWord = 0x55;
  group.g.source.samples = 4;
  group.g.source.method = 2;
  // A record absent from the file reaches these calls as null. Each must return before touching
  // the group, so options, samples, method and the shown flag all keep the values set above.
  Group_ApplyGINF(nullptr, group.e());
  Group_ApplyGINFCommon(nullptr, group.e());
  Group_ApplyGBLR(nullptr, group.e());
  Group_ApplyBIGA(nullptr, group.e());
  BIGA_Init(nullptr);
  EXPECT_EQ(group.g.source.optionWord, 0x55u);
  EXPECT_EQ(group.g.source.samples, 4);
  EXPECT_EQ(group.g.source.method, 2);
  EXPECT_EQ(Element_GetFlags(group.e()), 1u);
}

TEST(GroupGSTR, FourVectorsInOrder) {
  // Twelve different numbers make any swapped vector or component visible. The first three vectors
  // go into the array, so vectors[1][2] is the 6 of the second one, and the last goes into its own
  // field.
  const double p[3] = {1, 2, 3}, s2[3] = {4, 5, 6}, r[3] = {7, 8, 9}, sc[3] = {10, 11, 12};
  ScaleRecord record;
  GSTR_Pack(&record, p, s2, r, sc);
  EXPECT_EQ(record.vectors[1][2], 6);
  EXPECT_EQ(record.scale[0], 10);
  double a[3], b[3], c[3], d[3];
  GSTR_Unpack(&record, a, b, c, d);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(b[1], 5);
  EXPECT_EQ(c[2], 9);
  EXPECT_EQ(d[2], 12);
}

}  // namespace

namespace {

// The materials subsystem's side: records what it was asked.
class MaterialsDouble : public MaterialRecordServices, public MaterialsServices {
 public:
  void MaterialInit(MaterialRecord* record) override {
    ++inits;
    record->refm = 1;
  }
  // Notes whose surface was asked for and at what time, which is how a test tells the group's own
  // material from a linked one.
  void Surface_ReadRecord(MaterialRecord* record, const Element* owner, double time) override {
    readFrom = owner, readTime = time, record->ambm = 0.5;
  }
  void Surface_WriteRecord(const MaterialRecord& record, Element* owner, std::int32_t) override {
    written = owner, writtenFlags = record.flgc;
  }
  // Plants 0xFFFF, 7 and 99, values that the group code has to replace. If one of them is still in
  // the attributes afterwards, the group's own value was not written over it.
  void MaterialRecordToFactRecords(const MaterialRecord&, MaterialAttributes* attributes,
                                   UnitColorRecord* outline) override {
    ++toFact;
    if (attributes) attributes->flags1 = 0xFFFF, attributes->colour46.alpha = 7, attributes->real34 = 99;
    if (outline) outline->flags = 0x33;
  }
  // The planted 0x1234 should come out again in Surface_WriteRecord, which proves that the
  // converted record is the one that gets written.
  void MaterialRecordFromFactRecords(MaterialRecord* record, const MaterialAttributes*, const UnitColorRecord*,
                                     std::int32_t layoutVersion) override {
    layout = layoutVersion, record->flgc = 0x1234;
  }
  Atlas::ObjectNode* MapRecordCreateDefault(Element*) override { return nullptr; }
  void MapRecordCopy(Atlas::ObjectNode*, Atlas::ObjectNode*) override {}
  Atlas::ObjectNode* MapRecordListFree(Atlas::ObjectNode*) override { return nullptr; }
  void Group_RefreshInstanceFromMaster(Element*) override {}
  // Returns the same block for whichever element is asked about, so a test sets the linked
  // material's options through it.
  const GroupMaterialBlock* Material_GetBlock(const Element*) override { return &block; }
  void Material_PushFromGroup(Element*, bool) override {}
  void Material_PullToGroup(Element*, bool) override {}

  int inits = 0, toFact = 0, layout = -1;
  const Element* readFrom = nullptr;
  double readTime = -1;
  Element* written = nullptr;
  std::int32_t writtenFlags = 0;
  GroupMaterialBlock block;
};

class GroupMaterialRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // One object answers both service interfaces, so calls made through either end up in the same
    // counters.
    MaterialRecords::Install(&materials_);
    Materials::Install(&materials_);
  }
  void TearDown() override {
    MaterialRecords::Install(nullptr);
    Materials::Install(nullptr);
  }
  MaterialsDouble materials_;
};

TEST_F(GroupMaterialRecords, AttributesFromTheMaterialSource) {
  Group group;
  // The upper half is filled with other bits to show that only the low 16 reach flags1.
  group.g.material.optionWord = 0xABCD0000u | 0x0000C3F0u;
  group.g.material.scale = 2.5f;
  MaterialAttributes attributes;
  UnitColorRecord outline;
  Group_MakeGATR(group.e(), &attributes, &outline, 3.0);
  EXPECT_EQ(materials_.readFrom, group.e());
  EXPECT_EQ(materials_.readTime, 3.0);
  EXPECT_EQ(attributes.flags1, 0xC3F0u) << "the low half of the group's own 'sflg'";
  // The conversion had left alpha at 7 and the line width at 99. The group code runs after it,
  // forcing alpha to 255 and taking the width from the group's own scale.
  EXPECT_EQ(attributes.colour46.alpha, 255);
  EXPECT_EQ(attributes.real34, 2.5f);
  EXPECT_EQ(outline.flags, 0x33u);

  // Linked to a material element: the group's own word, bit 7 the material's.
  Element material;
  Atlas::ObjectNodeInit(&material, kKindMaterial, kStorageLight);
  materials_.block.optionWord = 1u << 7;
  // With the link pointer and link mode 1 both set, the surface is read from the material element,
  // while the flags still start from the group's own word.
  group.g.linkedMaterial = &material;
  group.g.materialLinkMode = 1;
  Group_MakeGATR(group.e(), &attributes, nullptr, 0);
  EXPECT_EQ(materials_.readFrom, &material);
  EXPECT_EQ(attributes.flags1, 0xC3F0u | 0x80u);

  // Both outputs null: the record is built and dropped.
  const int before = materials_.toFact;
  // Nothing is converted when there is nowhere to put the result, yet the record is still
  // initialised: the three calls in this test make three inits.
  Group_MakeGATR(group.e(), nullptr, nullptr, 0);
  EXPECT_EQ(materials_.toFact, before);
  EXPECT_EQ(materials_.inits, 3);
}

TEST_F(GroupMaterialRecords, ApplyStoresTheOwnMaterialAndLineWidth) {
  Group group;
  MaterialAttributes attributes;
  // The line width travels in real34 and lands in the group's material scale, the reverse of what
  // Group_MakeGATR does.
  attributes.real34 = 4.0f;
  UnitColorRecord outline;
  Group_ApplyMaterialRecords(group.e(), &attributes, &outline, 1);
  EXPECT_EQ(materials_.layout, 1);
  EXPECT_EQ(materials_.written, group.e());
  EXPECT_EQ(materials_.writtenFlags, 0x1234);
  EXPECT_EQ(group.g.material.scale, 4.0f);
}

TEST(MaterialSlots, ClearSlotsZeroesTheFourteenColoursOnly) {
  MaterialRecord record;
  MaterialColor* colours[] = {&record.refc, &record.spcc, &record.rflc, &record.trpc, &record.tpec,
                              &record.trmc, &record.ambc, &record.lumc, &record.glwc, &record.olpc,
                              &record.olec, &record.olsc, &record.cslc, &record.trlc};
  // Every component starts at 1, so a slot passed over by the clearing would leave a sum above 0.
  // The value 5 in refm stands for the fields outside the colours, which must be left as they are.
  for (MaterialColor* c : colours) *c = {1, 1, 1, 1};
  record.refm = 5;
  MaterialClearSlots(&record);
  for (MaterialColor* c : colours) EXPECT_EQ(c->alpha + c->red + c->green + c->blue, 0.0f);
  EXPECT_EQ(record.refm, 5);
}

}  // namespace
