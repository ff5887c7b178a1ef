/*
 * Saves lights to in-memory streams as FORM chunks, reads them back and compares fields, channels
 * and raw bytes. The usual path is to fill a light, write it with WriteLightElement, strip the
 * FORM wrapper with FormBody and hand the bare body to ReadLightElement, along with a version
 * number that decides which legacy steps run. Other tests put the chunk bytes together by hand, to
 * give the reader old or damaged records. The tests share the global element list, which SetUp
 * empties, and the scene's PhotonBakeSettings, which the two bake tests copy first and put back at
 * the end.
 */
#include "animator/files/light_chunks.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

class LightChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
  }
  // A chunk starts with 8 bytes of id and size, and a FORM adds a 4-byte form type that its size
  // counts. The body therefore begins 12 bytes after the chunk's position and is size - 4 long: a
  // FORM of size 24 gives 20 bytes. `body` should come in empty; it is left rewound for the
  // reader. at() throws if the stream holds too few chunks.
  static void FormBody(Strm_MemoryStream& s, Strm_MemoryStream& body, std::size_t which = 0) {
    const TopChunk c = TopChunks(s).at(which);
    body.Write(s.Data() + c.position + 12, c.size - 4);
    body.SetPosition(0);
  }
  // The chunks of the light's FORM, by id, with their payloads.
  static std::vector<std::pair<std::string, std::vector<std::uint8_t>>> LiteChunks(Element* light) {
    Strm_MemoryStream s;
    WriteLightElement(s, light);
    Strm_MemoryStream body;
    FormBody(s, body);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    for (const TopChunk& c : TopChunks(body)) {
      const std::uint8_t* p = body.Data() + c.position + 8;
      // An inner FORM is listed under its form type, because the id "FORM" would not tell one from
      // another. Its bytes start right after the 8-byte header, so they still begin with the form
      // type.
      out.push_back({c.id == "FORM" ? c.formType : c.id, std::vector<std::uint8_t>(p, p + c.size)});
    }
    return out;
  }
  // Takes the first four payload bytes as a big-endian number: {0, 0, 0, 0x18} gives 24. The first
  // chunk of that id counts, and it must hold at least four bytes. A missing id fails the test,
  // and the 0 returned only lets the caller run on.
  static std::uint32_t Word(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks,
                            const std::string& id) {
    for (const auto& [name, bytes] : chunks)
      if (name == id) return std::uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    ADD_FAILURE() << "no " << id;
    return 0;
  }
  static bool Has(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks,
                  const std::string& id) {
    for (const auto& c : chunks)
      if (c.first == id) return true;
    return false;
  }
  // Rewinds first, because a body just filled by WriteChunk stands at its end. The light is a new
  // one, so what it holds afterwards comes from its defaults, the body and the conversions of that
  // version.
  LightElement* ReadLight(Strm_MemoryStream& body, std::int16_t version = 4500) {
    auto* l = Make<LightElement>(kKindLight);
    body.SetPosition(0);
    ReadLightElement(body, l, body.Size(), version);
    return l;
  }
};

// The list is saved, deleted, read and saved again, so the second save can only draw on what the
// first one carried. The fields are checked one by one as well, since a setting dropped by the
// writer would be missing from both saves and leave the bytes equal.
TEST_F(LightChunksTest, ALightSavedOpenedAndSavedAgainGivesTheSameBytesAndKeepsItsSettings) {
  auto* l = Make<LightElement>(kKindLight);
  Element_SetName(l, FWStr<63>("Key"));
  l->type = 5;
  l->flags[kLightShowCone] = 1;
  l->flags[kLightRangeOn] = 1;
  l->flags[kLightLightsViews] = 1;
  LightSetPhotonMode(l, 2);
  l->luxValue = 3.5;
  l->geometryScale[2] = 0.5;
  l->objectList.mode = 1;
  // The entries name no set, so their flags are all that identifies them. 6 and 3 differ so that a
  // change of order shows.
  LightObjectList_AssignEntries(&l->objectList, {{6, nullptr}, {3, nullptr}});
  l->photonMapSettings.file = Atlas::FS_Locator("/maps/Key.phm");
  l->photonMapSettings.factor = 0.5f;
  l->shadow.type = 1;
  l->shadow.samples = 20;
  WithValue(AddChannel(l, 1110), 15.0);
  auto* follower = Make<LightElement>(kKindLight);
  follower->masterLight = l;
  // The reader can give a light without channel 1110 one of its own, as the test of old files
  // shows. With the channel there from the start, the second save cannot differ on that account.
  AddChannel(follower, 1110);

  // A copy, since ElementList_DeleteAll below removes the light that owns the settings.
  const PhotonMapSettings photons = l->photonMapSettings;
  Strm_MemoryStream first;
  WriteLightList(first);
  Strm_MemoryStream list;
  FormBody(first, list);
  std::vector<TopChunk> items = TopChunks(list);
  // One leading 'prim' chunk and then one FORM for each of the two lights.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, "prim");
  EXPECT_EQ(items[0].size, 20u);
  EXPECT_EQ(items[1].formType, "lite");

  ElementList_DeleteAll();
  Strm_MemoryStream body;
  FormBody(first, body);
  ReadLightList(body, body.Size(), 4500);
  auto* back = static_cast<LightElement*>(Element_FirstOfKind(kKindLight));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(Element_NameString(back).CString()), "Key");
  EXPECT_EQ(back->type, 5);
  EXPECT_EQ(back->flags[kLightShowCone], 1);
  EXPECT_EQ(back->flags[kLightRangeOn], 1);
  // This switch was not set above, so a 0 shows that the bits of the others do not spill into it.
  EXPECT_EQ(back->flags[kLightGlowOption3], 0);
  EXPECT_EQ(back->flags[kLightLightsViews], 1);
  EXPECT_EQ(LightGetPhotonMode(back), 2);
  EXPECT_TRUE(back->photonMapSettings == photons) << "'phmp' carries the file and factor";
  EXPECT_EQ(back->shadow.samples, 20);
  ASSERT_EQ(back->objectList.entries.size(), 2u);
  EXPECT_EQ(back->objectList.entries[0].flags, 6u);
  EXPECT_EQ(back->objectList.entries[1].flags, 3u);
  EXPECT_TRUE(LightObjectList_InUse(&back->objectList));
  auto* second = static_cast<LightElement*>(Element_NextOfKind(back));
  // Until references are resolved, the link holds the master's stored number and not a pointer
  // that can be followed. Numbers count from 1, so the first light of the list is 1.
  EXPECT_EQ(StoredNumberOf(second->masterLight), 1);
  second->masterLight = back;  // as the reference resolution leaves it

  Strm_MemoryStream again;
  WriteLightList(again);
  EXPECT_EQ(std::vector<std::uint8_t>(again.Data(), again.Data() + again.Size()),
            std::vector<std::uint8_t>(first.Data(), first.Data() + first.Size()));
}

// Both switches are stored inverted: on leaves the bit clear, off sets it. The range switch is bit
// 29 of 'bflg' and the views switch is bit 1 of 'bfl2'. A word of 0x20000000 shifted right by 29
// gives 1, so the range would be off.
TEST_F(LightChunksTest, InvertedSwitchesAndTheTypeSevenWordAreStoredAsTheFileSays) {
  auto* l = Make<LightElement>(kKindLight);
  l->flags[kLightRangeOn] = 1;  // S29 on
  l->flags[kLightLightsViews] = 1;
  auto on = LiteChunks(l);
  EXPECT_EQ(Word(on, "bflg") >> 29 & 1u, 0u);
  EXPECT_EQ(Word(on, "bfl2") >> 1 & 1u, 0u);
  EXPECT_FALSE(Has(on, "aflg"));
  // A light given no master stores 0 here, which is free for that use because the numbers of real
  // elements start at 1.
  EXPECT_EQ(Word(on, "mlgt"), 0u);
  l->flags[kLightRangeOn] = 0;
  l->flags[kLightLightsViews] = 0;
  l->type = 7;
  auto off = LiteChunks(l);
  EXPECT_EQ(Word(off, "bflg") >> 29 & 1u, 1u);
  EXPECT_EQ(Word(off, "bfl2") >> 1 & 1u, 1u);
  EXPECT_TRUE(Has(off, "aflg"));
}

TEST_F(LightChunksTest, SecondWordBitsThreeAndFourTogetherReadAsModeTwo) {
  Strm_MemoryStream body;
  // 0x18 is 8 + 16, bits 3 and 4 of the word, whose lowest byte comes last in the file.
  WriteChunk(body, "bfl2", {0, 0, 0, 0x18});
  EXPECT_EQ(LightGetPhotonMode(ReadLight(body)), 2);
}

TEST_F(LightChunksTest, OldFilesGetTheirLegacyFlagsAndARollChannel) {
  Strm_MemoryStream body;
  WriteChunk(body, "bflg", {0, 0, 0, 0x40});  // element flag bit 2
  // Version 200 lies between two limits. It is not above 253, so the diffuse switch comes on, but
  // it is above 112, so the specular switch stays off. The body has no channels at all, so the
  // channel 1110 found below was added by the read.
  LightElement* l = ReadLight(body, 200);
  EXPECT_EQ(l->flareFlags & 1, 1u);
  EXPECT_TRUE(Element_FlagBit2(l));
  EXPECT_EQ(l->flags[kLightDiffuseOn], 1) << "S20 of version 253 and before";
  EXPECT_EQ(l->flags[kLightSpecularOn], 0) << "S13 only up to version 112";
  Channel* roll = Channel_FindById(Element_GetChannels(l), 1110);
  ASSERT_NE(roll, nullptr);
  EXPECT_EQ(Channel_ScalarPart(roll)->valueCurve.constant, 0.0);
  // The same word read at version 4500 leaves bit 0 of flareFlags clear, so the version sets that
  // bit and not the file's word.
  Strm_MemoryStream recent;
  WriteChunk(recent, "bflg", {0, 0, 0, 0x40});
  EXPECT_EQ(ReadLight(recent, 4500)->flareFlags & 1, 0u);
}

TEST_F(LightChunksTest, AnObjectSetOfTwoEntriesNamingNoSetReadsBackAsTwoEntries) {
  auto* l = Make<LightElement>(kKindLight);
  // With null sets, an entry could be taken for an empty one and dropped; the flags 2 and 8 must
  // keep both alive and in order.
  LightObjectList_AssignEntries(&l->objectList, {{2, nullptr}, {8, nullptr}});
  Strm_MemoryStream s;
  WriteLightElement(s, l);
  Strm_MemoryStream body;
  FormBody(s, body);
  LightElement* back = ReadLight(body);
  ASSERT_EQ(back->objectList.entries.size(), 2u);
  EXPECT_EQ(back->objectList.entries[0].flags, 2u);
  EXPECT_EQ(back->objectList.entries[1].flags, 8u);
}

// The scene's bake settings travel in every light FORM: of two lights read,
// the second's win.
TEST_F(LightChunksTest, TheBakeSettingsOfTheLastLightReadWin) {
  // A reference to the one record that WriteLightElement saves and ReadLightElement fills, so
  // assigning to `bake` changes the scene itself. `kept` is a true copy, needed to restore it for
  // the tests that follow.
  PhotonBakeSettings& bake = PhotonBakeSettings::Current();
  const PhotonBakeSettings kept = bake;
  auto* a = Make<LightElement>(kKindLight);
  bake.segmentLength = 4;
  bake.edgeColor[2] = 200;  // red
  Strm_MemoryStream first;
  WriteLightElement(first, a);
  bake.segmentLength = 7;
  bake.segmentsCount = 12;
  bake.edgeColor[0] = 9;  // blue
  Strm_MemoryStream second;
  WriteLightElement(second, a);
  auto phm3 = LiteChunks(a);
  for (const auto& [name, bytes] : phm3) {
    if (name == "phm3") {
      // The colour is the last four bytes of the payload, from offset 16. In memory edgeColor[0]
      // is blue and edgeColor[2] is red, the reverse of the file's order, so 200 comes second and
      // 9 last.
      EXPECT_EQ((std::vector<int>(bytes.begin() + 16, bytes.end())), (std::vector<int>{0, 200, 0, 9}))
          << "the edge colour goes as the fourth byte, red, green, blue";
    }
  }
  // Back to the defaults, so that the values checked below can only come from the two reads. 7, 12
  // and 9 were set for the second save alone; the red of 200 was set before the first and was
  // still in the record at the second.
  bake = PhotonBakeSettings{};
  Strm_MemoryStream body1, body2;
  FormBody(first, body1);
  FormBody(second, body2);
  ReadLight(body1);
  ReadLight(body2);
  EXPECT_EQ(bake.segmentLength, 7.0f);
  EXPECT_EQ(bake.segmentsCount, 12);
  EXPECT_EQ(bake.edgeColor[0], 9);
  EXPECT_EQ(bake.edgeColor[2], 200);
  bake = kept;
}

// A 'phmp' whose counts or lengths run past the chunk is a read error, and
// the light keeps the settings it had.
TEST_F(LightChunksTest, APhotonRecordWhoseFileRunsPastItsChunkIsAReadError) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> payload;
    bool followed;  // another chunk follows, whose bytes a careless read would take
  };
  // The third word is the number of path components, and each component has its length in front.
  // The first case announces 6 bytes but holds only 'a' and 'b', so four more would come from the
  // id of the 'luxv' chunk behind it. The second has no components and ends where the factor
  // should begin. The third claims 0x7fffffff components with four bytes left, so a count must not
  // be trusted before it is measured against the chunk.
  const std::vector<Case> cases = {
      {"a component running into the next chunk", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 6, 'a', 'b'}, true},
      {"no factor after the file", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"more components than the chunk holds", {0, 0, 0, 1, 0, 0, 0, 0, 0x7f, 0xff, 0xff, 0xff, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    Strm_MemoryStream body;
    WriteChunk(body, "phmp", c.payload);
    if (c.followed) WriteChunk(body, "luxv", {0x40, 0, 0, 0, 0, 0, 0, 0});
    auto* l = Make<LightElement>(kKindLight);
    // The light starts with a file of its own, so a record stored piece by piece before the error
    // would show as a difference from `before`.
    l->photonMapSettings.file = Atlas::FS_Locator("/maps/kept.phm");
    const PhotonMapSettings before = l->photonMapSettings;
    body.SetPosition(0);
    EXPECT_THROW(ReadLightElement(body, l, body.Size(), 4500), Atlas::FS_EndOfDataX) << c.what;
    EXPECT_TRUE(l->photonMapSettings == before) << c.what;
  }
}

// The master link is also the light's own attachment under key 3, which
// the evaluation order reads to evaluate the master first.
TEST_F(LightChunksTest, AReadMasterLinkBecomesTheLightsAttachmentNotTheMasters) {
  // The resolvers are global. They are cleared before LightChunks_Register adds its own, and again
  // at the end so that none reach later tests.
  ProjectResolvers_Reset();
  LightChunks_Register();
  auto* master = Make<LightElement>(kKindLight);
  auto* follower = Make<LightElement>(kKindLight);
  // Puts the number 1 into the pointer field, the state a read leaves it in. It means the first
  // light made, which is `master`; ResolveProjectReferences must replace it by the pointer before
  // anything follows the link.
  follower->masterLight = StoredNumber<Element>(1);
  ResolveProjectReferences();
  EXPECT_EQ(follower->masterLight, master);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(follower, kAttachLightOrMaterial), master);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(master, kAttachLightOrMaterial), nullptr);
  ProjectResolvers_Reset();
}

}  // namespace

// The scene's bake record from a damaged light: a value the renderer cannot
// use is a read error, and neither it nor a cut record changes the record.
namespace {

TEST_F(LightChunksTest, ABakeRecordOutOfRangeOrCutIsAReadErrorAndChangesNothing) {
  PhotonBakeSettings& bake = PhotonBakeSettings::Current();
  const PhotonBakeSettings kept = bake;
  // Floats are stored with the highest byte first. memcpy takes the bits without a cast between
  // pointer types: 2.5f is 0x40200000 and gives 0x40, 0x20, 0, 0.
  auto f32 = [](float v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    return std::vector<std::uint8_t>{std::uint8_t(u >> 24), std::uint8_t(u >> 16), std::uint8_t(u >> 8),
                                     std::uint8_t(u)};
  };
  // Builds a payload of 20 bytes: mode, target and step at four bytes each, four zero bytes, then
  // the colour bytes 0, 1, 2, 3, with blue last.
  auto phm3 = [&](std::uint8_t mode, std::uint8_t target, float step) {
    std::vector<std::uint8_t> b = {0, 0, 0, mode, 0, 0, 0, target};
    const std::vector<std::uint8_t> s = f32(step);
    b.insert(b.end(), s.begin(), s.end());
    b.insert(b.end(), {0, 0, 0, 0, 0, 1, 2, 3});
    return b;
  };
  auto phm5 = [&](float percent) {
    std::vector<std::uint8_t> b = f32(percent);
    b.insert(b.end(), {0, 0, 0, 1});
    return b;
  };
  struct Case {
    const char* what;
    std::uint32_t chunk;
    std::vector<std::uint8_t> payload;
  };
  // The rows for a step that is not a number and for an endless one stand beside the step of 0
  // because a plain test for step <= 0 lets both through: a NaN compares false with everything,
  // and infinity is above 0. The same holds for the NaN percentage beside the negative one.
  const std::vector<Case> cases = {
      {"a step of 0", Atlas::MakeFourCC("phm3"), phm3(2, 2, 0)},
      {"a step that is not a number", Atlas::MakeFourCC("phm3"), phm3(2, 2, std::nanf(""))},
      {"an endless step", Atlas::MakeFourCC("phm3"), phm3(2, 2, INFINITY)},
      {"mode 3", Atlas::MakeFourCC("phm3"), phm3(3, 2, 5)},
      {"target 0", Atlas::MakeFourCC("phm3"), phm3(1, 0, 5)},
      {"cut after the step", Atlas::MakeFourCC("phm3"), std::vector<std::uint8_t>(12, 0)},
      {"no segments", Atlas::MakeFourCC("phm4"), {0, 0, 0, 0}},
      {"a negative percentage", Atlas::MakeFourCC("phm5"), phm5(-50)},
      {"a percentage that is not a number", Atlas::MakeFourCC("phm5"), phm5(std::nanf(""))},
  };
  for (const Case& c : cases) {
    // Each case starts from the same record, so a change made by one case cannot hide or cause a
    // failure in the next.
    bake = PhotonBakeSettings{};
    bake.mode = 1;
    const PhotonBakeSettings before = bake;
    Strm_MemoryStream body;
    ChunkWriteHeader(body, c.chunk, std::uint32_t(c.payload.size()));
    body.Write(c.payload.data(), std::uint32_t(c.payload.size()));
    auto* l = Make<LightElement>(kKindLight);
    body.SetPosition(0);
    EXPECT_ANY_THROW(ReadLightElement(body, l, body.Size(), 4500)) << c.what;
    EXPECT_TRUE(bake == before) << c.what;
  }
  // A sound record is taken whole.
  Strm_MemoryStream good;
  WriteChunk(good, "phm3", phm3(2, 1, 2.5f));
  auto* l = Make<LightElement>(kKindLight);
  good.SetPosition(0);
  ReadLightElement(good, l, good.Size(), 4500);
  EXPECT_EQ(bake.mode, 2);
  EXPECT_EQ(bake.bakeTarget, 1);
  EXPECT_EQ(bake.segmentLength, 2.5f);
  // The helper's colour bytes are 0, 1, 2, 3; the last one is blue and lands at index 0.
  EXPECT_EQ(bake.edgeColor[0], 3);
  bake = kept;
}

}  // namespace

// An older light projected an image through channel 3090 and a FORM 'mapp':
// reading it drops the channel's children, turns shadow flag bit 1 into
// channel 4110 at 1, and makes the image a kind-2 map that the light then
// keeps in its own FORMs.
namespace {

// Makes old lights by hand. The channels are put on the light before the read, and the body brings
// only 'aflg' and 'mapp', so the conversion finds its channels on the light and its image in the
// file.
class LegacyProjectionTest : public LightChunksTest {
 protected:
  // Appending to an empty list makes the new channel the head, so the returned head has to be
  // stored back on the light. The counts are then rebuilt from that head. A folder must be added
  // before its children, which need its pointer.
  static Channel* Add(LightElement* l, std::int32_t id, Channel* parent, std::int16_t kind) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.element = l;
    d.parent = parent;
    Channel* c = Channel_Create(d);
    Channel* head = ChannelList_Append(Element_GetChannels(l), c, nullptr);
    Element_SetChannels(l, head);
    Channel_ResetRefCounts(head);
    return c;
  }
  // A light holding 3090 with two children and channel 4110 at 0.
  LightElement* NewOldLight(bool withProjection) {
    auto* l = Make<LightElement>(kKindLight);
    if (withProjection) {
      Channel* folder = Add(l, 3090, nullptr, ChannelFolder);
      Add(l, 3091, folder, ChannelScalar);
      Add(l, 3092, folder, ChannelScalar);
    }
    Add(l, 4110, nullptr, ChannelScalar);
    return l;
  }
  // Reads the constant of the value curve, not an evaluated value. The channel must exist and be a
  // scalar.
  static double ValueOf(Element* e, std::int32_t id) {
    return Channel_ScalarPart(Channel_FindById(Element_GetChannels(e), id))->valueCurve.constant;
  }
  static std::vector<MapRecord*> Maps(Element* e) {
    std::vector<MapRecord*> out;
    for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = Atlas::ObjectNodeNext(n))
      out.push_back(static_cast<MapRecord*>(n));
    return out;
  }
  // With a null `file` the image stays at its default and the record names no file. The two
  // rectangles differ so that the whole image and its crop cannot be confused after the read.
  static void WriteMapp(Strm_MemoryStream& body, const char* file, std::int32_t flag) {
    ImageOptions options;
    if (file) options.image = VideoImage::Vid_FileLocator(Atlas::FS_Locator(file));
    options.flag = flag;
    options.rects[0] = FWRect(0, 0, 48, 64);
    options.rects[1] = FWRect(4, 8, 40, 60);
    WriteImageOptions(body, options, MakeFourCC("mapp"));
  }
};

TEST_F(LegacyProjectionTest, AProjectedImageBecomesAKindTwoMapThatIsSavedAsOne) {
  Strm_MemoryStream body;
  WriteChunk(body, "aflg", Be32(2));  // shadow flag bit 1
  WriteMapp(body, "/tmp/slide.png", 1);
  LightElement* l = NewOldLight(true);
  body.SetPosition(0);
  ReadLightElement(body, l, body.Size(), 2000);

  Channel* projection = Channel_FindById(Element_GetChannels(l), 3090);
  ASSERT_NE(projection, nullptr);
  for (std::int32_t id : {3091, 3092}) EXPECT_EQ(Channel_FindById(Element_GetChannels(l), id), nullptr) << id;
  // The folder itself stays, and its count has to follow the removal of its two children.
  EXPECT_EQ(projection->descendantCount, 0);
  EXPECT_EQ(ValueOf(l, 4110), 1.0);
  EXPECT_EQ(l->optionBits & 1u, 1u);
  std::vector<MapRecord*> maps = Maps(l);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]->role, 2);
  EXPECT_EQ(maps[0]->projection, 1);
  EXPECT_EQ(maps[0]->mapType, 23);
  EXPECT_EQ(maps[0]->channelUse, 1);
  EXPECT_EQ(maps[0]->owner, l);
  EXPECT_TRUE(maps[0]->imageFile == VideoImage::Vid_FileLocator(Atlas::FS_Locator("/tmp/slide.png")));
  EXPECT_EQ(maps[0]->imageRect, FWRect(0, 0, 48, 64));
  EXPECT_EQ(maps[0]->cropRect, FWRect(4, 8, 40, 60));

  // Saved and reopened as a current file: the map is the light's own, once.
  Strm_MemoryStream saved;
  WriteLightElement(saved, l);
  Strm_MemoryStream again;
  FormBody(saved, again);
  // This read is at version 4500 into a light with no channels added by hand. The single map
  // therefore comes from the FORMs of the save and is not joined by a second one from a
  // conversion.
  LightElement* back = ReadLight(again);
  std::vector<MapRecord*> backMaps = Maps(back);
  ASSERT_EQ(backMaps.size(), 1u);
  EXPECT_EQ(backMaps[0]->role, 2);
  EXPECT_EQ(backMaps[0]->mapType, 23);
  EXPECT_TRUE(backMaps[0]->imageFile == maps[0]->imageFile);
  EXPECT_EQ(backMaps[0]->cropRect, maps[0]->cropRect);
  EXPECT_EQ(back->optionBits & 1u, 1u);
}

// Tells the two effects of an old record apart. A map needs both channel 3090 and a file; channel
// 4110 goes to 1 when channel 3090 is there and shadow flag bit 1 is set. The first case has the
// bit and the file but no channel, so nothing happens. The third has no file, so there is no map,
// yet 4110 still becomes 1.
TEST_F(LegacyProjectionTest, WithoutTheChannelOrTheFileNoMapIsMade) {
  const struct Case {
    const char* what;
    bool withProjection;
    const char* file;
    std::uint32_t shadowFlags;
    std::size_t maps;
    double value4110;
  } cases[] = {
      {"no channel 3090: the record is dropped", false, "/tmp/slide.png", 2, 0, 0.0},
      {"a record naming no file", true, nullptr, 0, 0, 0.0},
      {"shadow flag bit 1 alone", true, nullptr, 2, 0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Strm_MemoryStream body;
    WriteChunk(body, "aflg", Be32(c.shadowFlags));
    WriteMapp(body, c.file, 1);
    LightElement* l = NewOldLight(c.withProjection);
    body.SetPosition(0);
    ReadLightElement(body, l, body.Size(), 2000);
    EXPECT_EQ(Maps(l).size(), c.maps);
    EXPECT_EQ(ValueOf(l, 4110), c.value4110);
    EXPECT_EQ(l->optionBits & 1u, 0u);
    // The children go even when no map is made; the folder's presence is enough.
    if (c.withProjection) {
      EXPECT_EQ(Channel_FindById(Element_GetChannels(l), 3091), nullptr);
    }
  }
}

TEST_F(LegacyProjectionTest, ACutRecordIsAReadErrorAndMakesNoMap) {
  Strm_MemoryStream record;
  WriteMapp(record, "/tmp/slide.png", 1);
  // The FORM claims its size but the body ends inside its 'rect' chunk.
  const TopChunk form = TopChunks(record).at(0);
  Strm_MemoryStream body;
  const std::vector<TopChunk> inner = [&] {
    Strm_MemoryStream b;
    b.Write(record.Data() + form.position + 12, form.size - 4);
    return TopChunks(b);
  }();
  // The cut is an offset into the whole record: 12 bytes of FORM header and type, the chunk's
  // position in the body, its own 8-byte header, and 6 bytes of payload. A 'rect' at position 100
  // gives a cut at 126.
  std::size_t cut = 0;
  for (const TopChunk& t : inner)
    if (t.id == "rect") cut = 12 + t.position + 8 + 6;  // into the first rectangle
  ASSERT_GT(cut, 0u);
  // The FORM's size is set to the bytes really written, 118 for a cut at 126, so the FORM fits its
  // body. Only the 'rect' chunk inside still claims more than is left, and that is where the read
  // must fail.
  ChunkWriteHeader(body, kChunkForm, std::uint32_t(cut - 8));
  body.Write(record.Data() + 8, std::uint32_t(cut - 8));
  LightElement* l = NewOldLight(true);
  body.SetPosition(0);
  EXPECT_THROW(ReadLightElement(body, l, body.Size(), 2000), Atlas::FS_EndOfDataX);
  EXPECT_TRUE(Maps(l).empty());
}

}  // namespace
