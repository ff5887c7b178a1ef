// Group records: the model reference, pooled bodies as the renderer decodes
// them, the per-pass records, light bit sets and deformed geometry.
#include <gtest/gtest.h>

#include "renderer/DeformMgr/source/DeformStreamFormat.h"

#include <bit>
#include <fstream>

#include "animator/handoff/group_records.h"
#include "animator/handoff/light_records.h"
#include "record_test_support.h"
#include "renderer/services/fact_records/FactRecords.h"

namespace {

using namespace handoff_test;

// The tests write group lists into memory and parse them back into records looked up by tag. They
// change the scene through the doubles of RecordTest, such as groups, cameras and deformers,
// before a write or between two writes.
class GroupRecordsTest : public RecordTest {
 protected:
  // The group lists that `write` puts into a fresh stream, one per call.
  std::vector<std::vector<ObjectRecord>> Lists(int count, const std::function<void(Atlas::Strm_Stream&, int)>& write) {
    Atlas::Strm_MemoryStream s;
    // The calls run in order on one stream, and `write` gets the index, which the tests use as the
    // frame number. A callback can therefore change the scene between frames and see how the later
    // lists differ from the earlier ones.
    for (int i = 0; i < count; ++i) write(s, i);
    bytes_.assign(s.Data(), s.Data() + s.Size());
    ControlStreamReader reader(bytes_);
    std::vector<std::vector<ObjectRecord>> lists;
    for (int i = 0; i < count; ++i) lists.push_back(reader.ReadGroupList());
    // Bytes left over would mean that a list was written longer than its own structure says.
    EXPECT_TRUE(reader.AtEnd());
    return lists;
  }
  // Writes the whole of elements_ as one list and expects a single group in it. A test that makes
  // helper groups has to hide them first. On a wrong count of zero it returns an empty record, so
  // the caller's checks fail without indexing an empty list.
  ObjectRecord One(const Element* viewer, std::int32_t passKind, std::int32_t frame = 0) {
    auto lists = Lists(1, [&](Atlas::Strm_Stream& s, int) {
      WriteGroupList(s, viewer, elements_, 7, frame, 0, passKind);
    });
    EXPECT_EQ(lists[0].size(), 1u);
    return lists[0].empty() ? ObjectRecord{} : lists[0][0];
  }
  static std::vector<std::string> Tags(const ObjectRecord& o) {
    std::vector<std::string> tags;
    for (const auto& r : o.records) tags.push_back(r.tag);
    return tags;
  }
  std::vector<std::uint8_t> bytes_;
};

TEST_F(GroupRecordsTest, AnUnanimatedGroupRefersToBodiesThatTheRenderersDecodersRead) {
  Element* group = Make(kKindGroup);
  groups.infoX[group] = 2.5;
  groups.infoFlags[group] = 1u << 3;
  groups.specular[group] = 80;
  RecordPool pool(Loc(Scratch() + "pool.tmp"));
  // The pool is made current before the groups are prepared and written, so that the bodies can go
  // into it and the lists need hold just references.
  SetCurrentRecordPool(&pool);
  PrepareGroupsForJob(elements_);
  const auto lists = Lists(3, [&](Atlas::Strm_Stream& s, int frame) {
    WriteGroupList(s, nullptr, elements_, 7, frame, 0, kPassImage);
  });
  std::int32_t info = 0, attributes = 0;
  for (const auto& list : lists) {
    ASSERT_EQ(list.size(), 1u);
    const OverrideRecord* gimn = list[0].Find("GIMN");
    const OverrideRecord* gatr = list[0].Find("GATR");
    ASSERT_TRUE(gimn && gatr);
    // The sign of the length tells the two forms apart: a positive length is followed by the body
    // in the list, a negative one is a reference, and its magnitude is the body's offset in the
    // pool's block.
    EXPECT_LT(gimn->length, 0);
    EXPECT_LT(gatr->length, 0);
    // Zero stands for not yet set, which works because a reference is below zero.
    if (!info) info = gimn->length, attributes = gatr->length;
    EXPECT_EQ(gimn->length, info) << "every frame refers to the first frame's body";
    EXPECT_EQ(gatr->length, attributes);
  }
  // Three frames were written, yet the info was built once.
  EXPECT_EQ(groups.infoBuilt, 1);

  Atlas::Strm_MemoryStream block;
  pool.WriteBlock(block);
  const std::uint8_t* base = block.Data();
  // Subtracting the negative length steps forward: a length of -64 means the entry at base + 64.
  // An entry is a big-endian byte count followed by the body, hence the + 4 before unpacking.
  ASSERT_EQ(Atlas::LoadBE32(base - info), 196u);
  GIMNRecord gimn{};
  const unsigned char* cursor = base - info + 4;
  UnpackGIMN(&cursor, &gimn, 196);
  EXPECT_EQ(gimn.matrix1.m[3][0], 2.5);
  // The group's own flag 3 comes through with bit 30 added, giving 0x40000008.
  EXPECT_EQ(gimn.infoFlags, 0x40000000u | 1u << 3);
  // This field is an integer word that carries the bits of a float, so it is cast bit by bit and
  // not converted.
  EXPECT_EQ(std::bit_cast<float>(gimn.values12[3]), 1.0f);
  EXPECT_EQ(gimn.name[1], 'g');
  EXPECT_EQ(gimn.value846, 3) << "the group's first user value";

  ASSERT_EQ(Atlas::LoadBE32(base - attributes), 260u);
  GATRRecord gatr{};
  cursor = base - attributes + 4;
  UnpackGATR(&cursor, &gatr, 260);
  EXPECT_EQ(gatr.flags0, 0x2200);
  EXPECT_EQ(gatr.colour2.red, 10);
  EXPECT_EQ(gatr.colour2.blue, 30);
  EXPECT_EQ(std::bit_cast<float>(gatr.real14), 80.0f);
  EXPECT_EQ(std::bit_cast<float>(gatr.real256), 0.2f);
}

// The record needs both a blur set for the job and blur samples on the group. The conditions are
// switched on one at a time, so each is shown to be insufficient alone.
TEST_F(GroupRecordsTest, TheBlurRecordComesWithTheJobsBlurAndDecodesAsTheRenderersRecord) {
  Element* group = Make(kKindGroup);
  EXPECT_EQ(One(nullptr, kPassImage).Find("GBLR"), nullptr) << "no motion blur for the job";
  SetJobBlurTiming(1, 4, 0, 0, 0.5, 0);
  EXPECT_EQ(One(nullptr, kPassImage).Find("GBLR"), nullptr) << "the group takes no blur samples";
  groups.blurSamples[group] = 3;
  const ObjectRecord o = One(nullptr, kPassImage);
  const OverrideRecord* blur = o.Find("GBLR");
  ASSERT_TRUE(blur);
  ASSERT_EQ(blur->length, 204);
  GBLRRecord record{};
  const unsigned char* cursor = blur->body.data();
  UnpackGBLR(&cursor, &record, 204);
  // Bits 31 and 28 are set and the rest of the word is clear.
  EXPECT_EQ(std::uint32_t(record.value0), 0x90000000u);
  EXPECT_EQ(record.matrix.m[3][1], 4);
  EXPECT_EQ(record.matrix.m[0][0], 1);
}

TEST_F(GroupRecordsTest, ALiveGroupAndAnimatedMaterialsGoInlineInEveryFrame) {
  // Each cause moves its own record inline and leaves the other pooled: a live group affects GIMN,
  // a keyed material channel affects GATR. The first case has neither and keeps both as
  // references.
  const struct Case {
    bool live, animatedMaterial;
    bool infoInline, attributesInline;
  } cases[] = {{false, false, false, false}, {true, false, true, false}, {false, true, false, true}};
  for (const Case& c : cases) {
    Element* group = Make(kKindGroup);
    if (c.live) groups.flags[group] = 1u << 2 | 1u << 0;
    if (c.animatedMaterial) Keyed(group, 2000, {{0, 1}, {1, 2}});
    RecordPool pool(Loc(Scratch() + "pool.tmp"));
    SetCurrentRecordPool(&pool);
    PrepareGroupsForJob(elements_);
    const auto lists = Lists(2, [&](Atlas::Strm_Stream& s, int frame) {
      // The list is given this group alone, so groups made in earlier rounds cannot take its place
      // at index 0.
      WriteGroupList(s, nullptr, {group}, 7, frame, 0, kPassImage);
    });
    for (const auto& list : lists) {
      EXPECT_EQ(list[0].Find("GIMN")->length > 0, c.infoInline) << c.live;
      EXPECT_EQ(list[0].Find("GATR")->length > 0, c.attributesInline) << c.animatedMaterial;
      if (c.infoInline) {
        EXPECT_EQ(list[0].Find("GIMN")->length, 196);
      }
    }
    // The pool is local to the round, so it stops being the current one before it is destroyed.
    // The group is then removed and made inactive to keep it out of the next round.
    SetCurrentRecordPool(nullptr);
    ElementList_Remove(group);
    Element_SetFlagBit29(group, false);
  }
}

TEST_F(GroupRecordsTest, TheModelReferenceIsTheOffsetOfTheGroupsFormInItsObjectFile) {
  // FORM '3DFL' holding an 'FINF' chunk, then the group's FORM at byte 28.
  const std::string path = Scratch() + "model.fct";
  {
    // The sizes count the bytes after each 8-byte chunk header. The outer form covers 8 + 40 = 48
    // bytes, the whole file. The FINF chunk at 12 has 8 bytes of data and ends at 28, where the
    // group's form starts, and that form ends at 28 + 8 + 12 = 48.
    std::vector<std::uint8_t> file(48, 0);
    Atlas::StoreBE32(&file[0], Atlas::MakeFourCC("FORM"));
    Atlas::StoreBE32(&file[4], 40);
    Atlas::StoreBE32(&file[8], Atlas::MakeFourCC("3DFL"));
    Atlas::StoreBE32(&file[12], Atlas::MakeFourCC("FINF"));
    Atlas::StoreBE32(&file[16], 8);
    Atlas::StoreBE32(&file[28], Atlas::MakeFourCC("FORM"));
    Atlas::StoreBE32(&file[32], 12);
    Atlas::StoreBE32(&file[36], Atlas::MakeFourCC("GRUP"));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), 48);
  }
  Element* modelFile = Make(kKindModelFile);
  Element* group = Make(kKindGroup);
  modelFiles.files[modelFile] = Loc(path);
  const std::int32_t v2 = 0, v3 = 0, offset = 28;
  Element_AssignLinkValues(group, &modelFile, &v2, &v3, &offset);
  const ObjectRecord o = One(nullptr, kPassImage);
  EXPECT_EQ(o.offset, 28);
  // Adding a path that is already in the table gives back its index, so the call serves here as a
  // lookup.
  EXPECT_EQ(o.file, ControlFileNames().FileTableAdd(Loc(path), kUsageInput));
  const std::vector<std::uint8_t> bytes = ReadFile(path);
  EXPECT_EQ(Word(bytes, std::size_t(o.offset)), Atlas::MakeFourCC("FORM"));
  EXPECT_EQ(Word(bytes, std::size_t(o.offset) + 8), Atlas::MakeFourCC("GRUP"));
}

// A solved group is read from the solution file at its group form there;
// with no solution file located (a project never saved whose solution was
// not found) it keeps its own file rather than an empty name.
TEST_F(GroupRecordsTest, ASolvedGroupIsReadFromTheLocatedSolutionFile) {
  const std::string model = Scratch() + "model.fct", solution = Scratch() + "Rad00001.fac";
  // Four bytes are enough, since the offsets 28 and 116 come from the link values and the
  // radiosity positions and not from the contents.
  for (const std::string& path : {model, solution}) std::ofstream(path) << "FORM";
  Element* modelFile = Make(kKindModelFile);
  Element* group = Make(kKindGroup);
  modelFiles.files[modelFile] = Loc(model);
  const std::int32_t v2 = 0, v3 = 0, offset = 28;
  Element_AssignLinkValues(group, &modelFile, &v2, &v3, &offset);
  // The position alone changes nothing: until a solution file is located as well, the group keeps
  // its own file and offset 28. File and offset have to switch together, as 116 has meaning only
  // in the solution file.
  radiosity.positions[group] = 116;
  const ObjectRecord own = One(nullptr, kPassImage);
  EXPECT_EQ(own.offset, 28);
  EXPECT_EQ(own.file, ControlFileNames().FileTableAdd(Loc(model), kUsageInput));

  radiosity.located = Loc(solution);
  const ObjectRecord solved = One(nullptr, kPassImage);
  EXPECT_EQ(solved.offset, 116);
  EXPECT_EQ(solved.file, ControlFileNames().FileTableAdd(Loc(solution), kUsageInput));
}

TEST_F(GroupRecordsTest, AGroupWithoutAModelRefersToTheEmptyGroup) {
  Make(kKindGroup);
  const std::string empty = Scratch() + "temp/EmptyGroup.fct";
  // A damaged copy is replaced; the file is then exactly the empty object.
  std::ofstream(empty) << "damaged";
  const ObjectRecord o = One(nullptr, kPassImage);
  EXPECT_EQ(o.offset, kEmptyGroupOffset);
  EXPECT_EQ(o.file, ControlFileNames().FileTableAdd(Loc(empty), kUsageInput));
  const std::vector<std::uint8_t> bytes = ReadFile(empty);
  // Two nested forms and nothing else: the outer size is 24 - 8 = 16, and the inner size of 4
  // covers just the GRUP type.
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(Word(bytes, 0), Atlas::MakeFourCC("FORM"));
  EXPECT_EQ(Word(bytes, 4), 16u);
  EXPECT_EQ(Word(bytes, 8), Atlas::MakeFourCC("3DFL"));
  EXPECT_EQ(Word(bytes, 12), Atlas::MakeFourCC("FORM"));
  EXPECT_EQ(Word(bytes, 16), 4u);
  EXPECT_EQ(Word(bytes, 20), Atlas::MakeFourCC("GRUP"));
  // A later job finds it as it is.
  const auto stamp = std::filesystem::last_write_time(empty);
  EnsureEmptyObjectFile();
  // The write time is compared because a rewrite with the same bytes would not show in the
  // contents.
  EXPECT_EQ(std::filesystem::last_write_time(empty), stamp);
}

TEST_F(GroupRecordsTest, OnlyImagePassesCarryTheLayerBlockAndTheRadiosityValue) {
  Element* group = Make(kKindGroup);
  Element* camera = Make(kKindCamera);
  cameras.projectsOnto.insert({camera, group});
  LayerOutputDouble layers;
  SetRenderLayerOutput(&layers);
  // The layer block needs an image pass and a local render, while RADE needs just the image pass.
  // The last case separates the two: a view preview drops the layer block but keeps RADE.
  const struct Case {
    std::int32_t passKind;
    std::int32_t renderKind;
    bool layer, rade;
  } cases[] = {
      {kPassImage, kRenderLocal, true, true},        {kPassShadow, kRenderLocal, false, false},
      {kPassProjector, kRenderLocal, false, false},  {kPassMirror, kRenderLocal, false, false},
      {kPassCubeFace, kRenderLocal, false, false},   {kPassGlowSource, kRenderLocal, false, false},
      {kPassImage, kRenderViewPreview, false, true},
  };
  for (const Case& c : cases) {
    HandOffJob().renderKind = c.renderKind;
    const ObjectRecord o = One(camera, c.passKind);
    EXPECT_EQ(o.Find("layr") != nullptr, c.layer) << c.passKind << " " << c.renderKind;
    const OverrideRecord* rade = o.Find("RADE");
    EXPECT_EQ(rade != nullptr, c.rade) << c.passKind << " " << c.renderKind;
    if (rade) {
      EXPECT_EQ(rade->real, 0.75f);
    }
    // Both, when there, come last.
    const auto tags = Tags(o);
    // In the first case the layer block is there too, so this also shows that it comes before
    // RADE.
    if (c.rade) {
      EXPECT_EQ(tags.back(), "RADE");
    }
  }
}

TEST_F(GroupRecordsTest, LightBitSetsPutLightKAtBitSevenMinusKMod8OfByteKDiv8) {
  std::vector<Element*> lights;
  for (int i = 0; i < 9; ++i) lights.push_back(Make(kKindLight));
  Element* group = Make(kKindGroup);
  // Light numbers count from 1 and k from 0. Light 9 is k = 8, so byte 1, bit 7: 0x80. Light 8 is
  // k = 7, so byte 0, bit 0: 0x01. Nine lights take two bytes, and both are written even when one
  // is zero. With no exclusion there is no record at all, rather than one full of zeros.
  const struct Case {
    std::vector<int> excluded;  // light numbers, from 1
    std::vector<std::uint8_t> bits;
  } cases[] = {{{9}, {0x00, 0x80}}, {{1}, {0x80, 0x00}}, {{8, 9}, {0x01, 0x80}}, {{}, {}}};
  for (const Case& c : cases) {
    cameras.excluded.clear();
    for (int k : c.excluded) cameras.excluded.insert({lights[std::size_t(k - 1)], group});
    ASSERT_EQ(NumberLights(0), 9);
    const ObjectRecord o = One(nullptr, kPassImage);
    const OverrideRecord* glex = o.Find("GLEX");
    if (c.bits.empty()) {
      EXPECT_EQ(glex, nullptr) << "no light excludes the group";
      continue;
    }
    ASSERT_TRUE(glex);
    EXPECT_EQ(glex->body, c.bits);
  }
  // The portal set uses the same layout: lights[4] is k = 4, so byte 0, bit 7 - 4 = 3, which is
  // 0x08.
  cameras.lights[lights[4]].type = 7;
  cameras.portals.insert({lights[4], group});
  NumberLights(0);
  const ObjectRecord o = One(nullptr, kPassImage);
  const OverrideRecord* port = o.Find("PORT");
  ASSERT_TRUE(port);
  EXPECT_EQ(port->body, (std::vector<std::uint8_t>{0x08, 0x00}));
}

TEST_F(GroupRecordsTest, ShadowViewsShowOnlyTheGroupsTheLightReaches) {
  // The three groups differ in one condition each, so a refusal can be traced to its cause: one is
  // reached by the light, one is excluded by it, and one is not rendered in any case.
  Element* light = Make(kKindLight);
  Element* lit = Make(kKindGroup);
  Element* excluded = Make(kKindGroup);
  Element* unrendered = Make(kKindGroup);
  cameras.excluded.insert({light, excluded});
  groups.hidden.insert(unrendered);
  EXPECT_TRUE(GroupIsRendered(lit, light, kPassShadow));
  EXPECT_FALSE(GroupIsRendered(excluded, light, kPassShadow));
  EXPECT_FALSE(GroupIsRendered(unrendered, light, kPassShadow));
  EXPECT_TRUE(GroupIsRendered(excluded, nullptr, kPassImage)) << "the exclusion is the light's";
  // This comes last because it turns off the group that served as the visible one above.
  Element_SetFlagBit29(lit, false);
  EXPECT_FALSE(GroupIsRendered(lit, light, kPassShadow)) << "an inactive group";
}

// Render flags 3 and 4 are the surface's reflection mode: the group stays
// in every view and keeps its pass bits; flags 0 and 5 still set theirs.
TEST_F(GroupRecordsTest, TheReflectionModeNeitherHidesAGroupNorSetsItsPassBits) {
  Element* camera = Make(kKindCamera);
  Element* group = Make(kKindGroup);
  // Bits 8 to 11 of the info flags. The mask keeps the group's other flags out of the comparison.
  constexpr std::uint32_t kPassBits = 0xfu << 8;
  const struct Case {
    std::uint32_t flags;
    std::int32_t passKind;
    std::uint32_t passBits;
  } cases[] = {
      {1u << 3, kPassImage, 0},           {1u << 4, kPassImage, 0},          {1u << 3 | 1u << 4, kPassImage, 0},
      {1u << 3, kPassMirror, 0},          {1u << 4, kPassCubeFace, 0},       {1u << 0, kPassMirror, 0xa00},
      {1u << 0, kPassImage, 0},           {1u << 5, kPassImage, 0xc00},
  };
  for (const Case& c : cases) {
    groups.flags[group] = 1u << 2 | c.flags;
    EXPECT_TRUE(GroupIsRendered(group, camera, c.passKind)) << c.flags << " " << c.passKind;
    // The flags change with each case, so the groups are prepared again before the list is
    // written.
    PrepareGroupsForJob(elements_);
    const ObjectRecord o = One(camera, c.passKind);
    const OverrideRecord* info = o.Find("GIMN");
    // The full body is expected in the list here; a reference to a pool would fail this check.
    ASSERT_TRUE(info && info->body.size() == 196u) << c.flags << " " << c.passKind;
    GIMNRecord gimn{};
    const unsigned char* cursor = info->body.data();
    UnpackGIMN(&cursor, &gimn, 196);
    EXPECT_EQ(gimn.infoFlags & kPassBits, c.passBits) << c.flags << " " << c.passKind;
  }
}

TEST(GeometryDifferences, RunsTakeTheirOffsetLengthBytesAndPadding) {
  const std::vector<std::uint8_t> reference(40, 0);
  // Each pair is a start and a count. The bytes written start at 0xA0, so they differ from the
  // all-zero reference, and the altered ranges are exactly the runs to be found.
  auto changed = [&](std::initializer_list<std::pair<int, int>> runs) {
    std::vector<std::uint8_t> b = reference;
    for (auto [from, n] : runs)
      for (int i = 0; i < n; ++i) b[std::size_t(from + i)] = std::uint8_t(0xA0 + i);
    return b;
  };
  const struct Case {
    std::vector<std::uint8_t> buffer;
    std::vector<std::uint32_t> entrySizes;
  } cases[] = {
      {reference, {}},
      // Past the stream's header: byte 4 marks a converted stream.
      {changed({{11, 1}}), {16}},
      {changed({{11, 5}}), {16}},
      {changed({{8, 8}}), {24}},
      {changed({{10, 9}, {28, 3}}), {24, 16}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> runs;
    GeometryBufferDiff(reference, c.buffer, &runs);
    std::size_t at = 0;
    for (std::uint32_t size : c.entrySizes) {
      // Guards the two reads below as well as the bytes and padding compared after them.
      ASSERT_LE(at + size, runs.size());
      const std::uint32_t offset = Atlas::LoadBE32(&runs[at]), n = Atlas::LoadBE32(&runs[at + 4]);
      // An entry is an offset, a length, the bytes and zero padding up to a multiple of 8, and
      // there is at least one byte of padding. A run of 5 takes 8 + 5 + 3 = 16 bytes. A run of 8
      // would end on a boundary already but still gets 8 more, making 24.
      EXPECT_EQ(16 + 8 * (n / 8), size);
      for (std::uint32_t i = 0; i < n; ++i) EXPECT_EQ(runs[at + 8 + i], c.buffer[offset + i]);
      for (std::size_t i = at + 8 + n; i < at + size; ++i) EXPECT_EQ(runs[i], 0) << "padding";
      // The bytes around the run are the reference's.
      if (offset > 0) {
        EXPECT_EQ(c.buffer[offset - 1], reference[offset - 1]);
      }
      if (offset + n < reference.size()) {
        EXPECT_EQ(c.buffer[offset + n], reference[offset + n]);
      }
      at += size;
    }
    // Nothing may follow the expected entries; for two equal buffers the output is empty.
    EXPECT_EQ(at, runs.size());
  }
}

// Bytes standing for a deformer stream fresh from its writer: byte 4, the
// mark of a stream converted in place, is 0.
std::vector<std::uint8_t> Stream(std::size_t n, std::uint8_t fill) {
  // `n` has to be at least 5 for byte 4 to exist.
  std::vector<std::uint8_t> bytes(n, fill);
  bytes[4] = 0;
  return bytes;
}

TEST_F(GroupRecordsTest, DeformedGeometryIsPooledOnceThenPatched) {
  Element* group = Make(kKindGroup);
  deformers.geometry[group] = Stream(32, 1);
  RecordPool pool(Loc(Scratch() + "pool.tmp"));
  SetCurrentRecordPool(&pool);
  PrepareGroupsForJob(elements_);
  const auto lists = Lists(3, [&](Atlas::Strm_Stream& s, int frame) {
    // Frame 1 differs from the pooled stream in one byte, so its reference is followed by a DDEF
    // patch.
    if (frame == 1) deformers.geometry[group][5] = 9;
    if (frame == 2) {
      // The byte goes back to its first value, so frame 2 needs no DDEF. Its blur stream differs
      // from the same pooled stream at byte 30 and is written as a DDFB patch against it.
      deformers.geometry[group][5] = 1;
      SetJobBlurTiming(1, 4, 0, 0, 0.5, 0);
      groups.blurSamples[group] = 2;
      deformers.blurGeometry[group] = Stream(32, 1);
      deformers.blurGeometry[group][30] = 7;
    }
    WriteGroupList(s, nullptr, elements_, 7, frame, 0, kPassImage);
  });
  const std::vector<std::string> expected[] = {{"DEFM"}, {"DEFM", "DDEF"}, {"DEFM", "DDFB"}};
  std::int32_t ref = 0;
  for (int frame = 0; frame < 3; ++frame) {
    std::vector<std::string> deformation;
    for (const auto& r : lists[std::size_t(frame)][0].records)
      if (r.tag == "DEFM" || r.tag == "DDEF" || r.tag == "DDFB") deformation.push_back(r.tag);
    EXPECT_EQ(deformation, expected[frame]) << frame;
    const OverrideRecord* defm = lists[std::size_t(frame)][0].Find("DEFM");
    EXPECT_LT(defm->length, 0);
    if (!ref) ref = defm->length;
    EXPECT_EQ(defm->length, ref);
  }
  const OverrideRecord* ddef = lists[1][0].Find("DDEF");
  // One changed byte makes a 16-byte entry: offset 5, length 1, the value 9 and 7 bytes of
  // padding.
  ASSERT_EQ(ddef->body.size(), 16u);
  EXPECT_EQ(Atlas::LoadBE32(&ddef->body[0]), 5u);
  EXPECT_EQ(Atlas::LoadBE32(&ddef->body[4]), 1u);
  EXPECT_EQ(ddef->body[8], 9);
  EXPECT_EQ(Atlas::LoadBE32(&lists[2][0].Find("DDFB")->body[0]), 30u);
}

TEST_F(GroupRecordsTest, DeformedGeometryOfAnotherLengthGoesWhole) {
  // A section's matrix comes in frame 1 (the stream grows) and the blur
  // stream of frame 2 is shorter: neither can be patched.
  Element* group = Make(kKindGroup);
  deformers.geometry[group] = Stream(32, 1);
  RecordPool pool(Loc(Scratch() + "pool.tmp"));
  SetCurrentRecordPool(&pool);
  PrepareGroupsForJob(elements_);
  const auto lists = Lists(3, [&](Atlas::Strm_Stream& s, int frame) {
    // A patch replaces bytes in place and cannot express a change of length. The 40-byte stream
    // therefore becomes a new pooled body, and in frame 2 the 24-byte blur stream, which does not
    // match those 40 bytes, is written out in full as DEFB.
    if (frame == 1) deformers.geometry[group] = Stream(40, 2);
    if (frame == 2) {
      SetJobBlurTiming(1, 4, 0, 0, 0.5, 0);
      groups.blurSamples[group] = 2;
      deformers.blurGeometry[group] = Stream(24, 3);
    }
    WriteGroupList(s, nullptr, elements_, 7, frame, 0, kPassImage);
  });
  const std::vector<std::string> expected[] = {{"DEFM"}, {"DEFM"}, {"DEFM", "DEFB"}};
  std::int32_t refs[3] = {};
  for (int frame = 0; frame < 3; ++frame) {
    std::vector<std::string> deformation;
    for (const auto& r : lists[std::size_t(frame)][0].records)
      if (r.tag == "DEFM" || r.tag == "DDEF" || r.tag == "DDFB" || r.tag == "DEFB") deformation.push_back(r.tag);
    EXPECT_EQ(deformation, expected[frame]) << frame;
    refs[frame] = lists[std::size_t(frame)][0].Find("DEFM")->length;
  }
  EXPECT_NE(refs[1], refs[0]) << "the longer stream is pooled as the new reference";
  // The geometry has not changed since frame 1, so frame 2 refers to the same body.
  EXPECT_EQ(refs[2], refs[1]);
  EXPECT_EQ(lists[2][0].Find("DEFB")->body, Stream(24, 3));
}

TEST_F(GroupRecordsTest, MorphTargetsWithoutNormalsWriteANormalOffsetOf0) {
  Element* group = Make(kKindGroup);
  Element* weights = Make(kKindGroup);
  // The weight is read from this channel of another group. With the scale of 0.5 it gives 0.8 *
  // 0.5 = 0.4.
  Scalar(weights, 3000, 0.8);
  MorphTargetInfo withNormals{weights, 3000, nullptr, Loc("/models/smile.fct"), 108, 300};
  MorphTargetInfo withoutNormals{weights, 3000, nullptr, Loc("/models/frown.fct"), 208, 0};
  deformers.morphs[group] = {withNormals, withoutNormals};
  // The helper group still supplies the weight, but hiding it keeps the list at the single group
  // that One expects.
  groups.hidden.insert(weights);
  const ObjectRecord o = One(nullptr, kPassImage);
  const OverrideRecord* morf = o.Find("MORF");
  ASSERT_TRUE(morf);
  // Two targets of 20 bytes each: two floats, then the file index and two offsets.
  ASSERT_EQ(morf->body.size(), 40u);
  ByteReader r(morf->body);
  EXPECT_FLOAT_EQ(r.Float(), 0.4f);  // the weight times the deformation's scale
  r.Float();
  EXPECT_EQ(r.Int(), ControlFileNames().FileTableAdd(Loc("/models/smile.fct"), kUsageInput));
  // Offsets are written 8 less than given: 108 becomes 100 and 300 becomes 292. An offset of 0
  // means that there are no normals and has to stay 0 instead of turning into -8.
  EXPECT_EQ(r.Int(), 100);
  EXPECT_EQ(r.Int(), 292);
  // Passes over the second target's two floats and its file index.
  r.Skip(12);
  EXPECT_EQ(r.Int(), 200);
  EXPECT_EQ(r.Int(), 0) << "no normal chunk";
}

TEST_F(GroupRecordsTest, AMorphTargetWithoutAnAmountChannelWeighsByItsOwnWeight) {
  Element* group = Make(kKindGroup);
  Element* owner = Make(kKindGroup);
  // Channel 0 means there is no channel to sample, so the target's own weight is used: 0.6 * 0.5 =
  // 0.3, the same in both floats.
  MorphTargetInfo fixed{owner, 0, nullptr, Loc("/models/smile.fct"), 108, 300, 0.6};
  deformers.morphs[group] = {fixed};
  groups.hidden.insert(owner);
  const ObjectRecord o = One(nullptr, kPassImage);
  const OverrideRecord* morf = o.Find("MORF");
  ASSERT_TRUE(morf);
  ByteReader r(morf->body);
  EXPECT_FLOAT_EQ(r.Float(), 0.3f);  // its weight times the deformation's scale
  EXPECT_FLOAT_EQ(r.Float(), 0.3f);
}

}  // namespace
