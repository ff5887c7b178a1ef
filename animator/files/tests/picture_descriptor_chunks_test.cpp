// The picture descriptor FORM 'picd' of lights and cameras: the bytes, the
// node it names once the read's references are resolved, and damaged
// descriptors.
#include "animator/files/picture_descriptor_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/files/camera_chunks.h"
#include "animator/files/light_chunks.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/cut_reads.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

class PictureDescriptorTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
    ProjectResolvers_Reset();
    LightChunks_Register();
    CameraChunks_Register();
  }
  void TearDown() override {
    ProjectResolvers_Reset();
    ElementRecordTest::TearDown();
  }
  // The 'picd' FORM of a descriptor.
  static std::vector<std::uint8_t> Picd(std::int32_t mode, std::int32_t kind, std::int32_t index) {
    return WrittenBytes([&](Atlas::Strm_Stream& s) { WritePictureDescriptor(s, {mode, kind, index}); });
  }
  // The element FORM's sub-FORMs and chunks by name, with their payloads.
  static std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Chunks(Strm_MemoryStream& form) {
    Strm_MemoryStream body;
    FormBody(form, body);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    for (const TopChunk& c : TopChunks(body)) {
      const std::uint8_t* p = body.Data() + c.position + (c.id == "FORM" ? 12 : 8);
      out.push_back({c.id == "FORM" ? c.formType : c.id, {p, p + (c.id == "FORM" ? c.size - 4 : c.size)}});
    }
    return out;
  }
  static const std::vector<std::uint8_t>* Find(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks,
                                               const std::string& id) {
    for (const auto& c : chunks)
      if (c.first == id) return &c.second;
    return nullptr;
  }
  LightElement* LightWithTwoMaps() {
    auto* l = Make<LightElement>(kKindLight);
    AppendMap(l, NewMap(l, 1, 1));
    AppendMap(l, NewMap(l, 1, 2));
    return l;
  }
  // A light FORM of the light with the descriptor's bytes added, read into a
  // new light and resolved.
  LightElement* ReadWithPicd(LightElement* source, const std::vector<std::uint8_t>& picd) {
    Strm_MemoryStream form;
    WriteLightElement(form, source);
    Strm_MemoryStream body;
    FormBody(form, body);
    body.SetPosition(body.Size());
    body.Write(picd.data(), std::uint32_t(picd.size()));
    auto* l = Make<LightElement>(kKindLight);
    body.SetPosition(0);
    ReadLightElement(body, l, body.Size(), 4500);
    ResolveProjectReferences();
    return l;
  }
  static Atlas::ObjectNode* MapAt(Element* e, std::int32_t n) {
    return Atlas::ObjectNodeAt(Element_GetTextureMaps(e), n);
  }
};

TEST_F(PictureDescriptorTest, ALightsPictureMapIsSavedAsModeKindAndPlaceAndReadBackAsThatMap) {
  LightElement* l = LightWithTwoMaps();
  Strm_MemoryStream none;
  WriteLightElement(none, l);
  EXPECT_EQ(Find(Chunks(none), "picd"), nullptr) << "a light without a picture map";

  l->pictureMap = MapAt(l, 2);
  l->pictureMapMode = 5;
  Strm_MemoryStream form;
  WriteLightElement(form, l);
  const auto chunks = Chunks(form);
  const std::vector<std::uint8_t>* picd = Find(chunks, "picd");
  ASSERT_NE(picd, nullptr);
  EXPECT_EQ(*picd, (std::vector<std::uint8_t>{'m', 'o', 'd', 'e', 0, 0, 0, 4, 0, 0, 0, 5, 't', 'y', 'p', 'e', 0, 0, 0, 4,
                                              0, 0, 0, 12, 'i', 'n', 'd', 'x', 0, 0, 0, 4, 0, 0, 0, 2}));
  // After the link mask, as the light FORM orders them.
  EXPECT_LT(Find(chunks, "mflg"), picd);

  Strm_MemoryStream body;
  FormBody(form, body);
  auto* back = Make<LightElement>(kKindLight);
  ReadLightElement(body, back, body.Size(), 4500);
  ResolveProjectReferences();
  EXPECT_EQ(back->pictureMap, MapAt(back, 2));
  EXPECT_EQ(back->pictureMapMode, 5);

  // A map taken out of the list is no longer the picture map.
  Atlas::ObjectNode* second = MapAt(l, 2);
  Element_SetTextureMaps(l, Atlas::ObjectNodeUnlink(Element_GetTextureMaps(l), second));
  Strm_MemoryStream after;
  WriteLightElement(after, l);
  EXPECT_EQ(Find(Chunks(after), "picd"), nullptr);
  Materials::Get()->MapRecordListFree(second);
}

// A place outside the light's list, or another kind of node, names no map:
// the list walk alone would answer the first map for 0 or less.
TEST_F(PictureDescriptorTest, APlaceOutsideTheListOrAnotherKindGivesNoPictureMap) {
  const struct Case {
    std::int32_t kind, index, expected;  // expected: the map's place, 0 for none
  } cases[] = {{12, 1, 1},  {12, 2, 2}, {12, 0, 0},          {12, -1, 0},      {12, 99, 0},
               {12, 2147483647, 0}, {12, std::int32_t(0x80000000u), 0}, {14, 1, 0}, {28, 1, 0}, {0, 1, 0}, {-12, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.index));
    LightElement* l = ReadWithPicd(LightWithTwoMaps(), Picd(3, c.kind, c.index));
    ASSERT_EQ(Atlas::ObjectNodeCount(Element_GetTextureMaps(l)), 2);
    EXPECT_EQ(l->pictureMap, c.expected ? MapAt(l, c.expected) : nullptr);
    ElementList_DeleteAll();
  }
}

TEST_F(PictureDescriptorTest, ACamerasDescriptorNamesItsMapItsLayerOrItsTrackData) {
  auto* c = Make<CameraElement>(kKindCamera);
  AppendMap(c, NewMap(c, 2, 1));
  AppendMap(c, NewMap(c, 2, 2));
  c->pictureSource = MapAt(c, 2);
  c->pictureMode = 3;
  Strm_MemoryStream form;
  WriteCameraElement(form, c);
  const auto chunks = Chunks(form);
  const std::vector<std::uint8_t>* picd = Find(chunks, "picd");
  ASSERT_NE(picd, nullptr);
  Strm_MemoryStream picdBody;
  picdBody.Write(picd->data(), std::uint32_t(picd->size()));
  PictureDescriptor written;
  picdBody.SetPosition(0);
  ReadPictureDescriptor(picdBody, picdBody.Size(), &written);
  EXPECT_EQ(written.mode, 3);
  EXPECT_EQ(written.kind, 12);
  EXPECT_EQ(written.index, 2);

  Strm_MemoryStream body;
  FormBody(form, body);
  auto* back = Make<CameraElement>(kKindCamera);
  ReadCameraElement(body, back, body.Size(), 4500);
  ResolveProjectReferences();
  ASSERT_NE(MapAt(back, 2), nullptr);
  EXPECT_EQ(back->pictureSource, MapAt(back, 2));
  EXPECT_EQ(back->pictureMode, 3);

  // A layer, the track data, and a kind this program does not show, which
  // is kept to be saved again.
  c->rotoscopeLayers = RotoscopeLayerInsert(nullptr, RotoscopeLayerCreate(c, 2), nullptr);
  auto resolved = [&](std::int32_t kind, std::int32_t index) {
    c->storedPictureKind = kind;
    c->storedPictureIndex = index;
    c->pictureSource = MapAt(c, 1);
    ResolveProjectReferences();
    return c->pictureSource;
  };
  EXPECT_EQ(resolved(14, 1), c->rotoscopeLayers);
  EXPECT_EQ(resolved(14, 2), nullptr);
  EXPECT_EQ(resolved(28, 1), nullptr) << "the track data shows without a chosen node";
  c->matchMove = std::make_unique<MatchMoveRecord>();
  Strm_MemoryStream track;
  WriteCameraElement(track, c);
  EXPECT_NE(Find(Chunks(track), "picd"), nullptr) << "its mode goes with the track data";
  resolved(40, 7);
  EXPECT_EQ(c->storedPictureKind, 40);
  c->pictureSource = nullptr;  // as a camera read with it has
  Strm_MemoryStream kept;
  WriteCameraElement(kept, c);
  const auto keptChunks = Chunks(kept);
  const std::vector<std::uint8_t>* keptPicd = Find(keptChunks, "picd");
  ASSERT_NE(keptPicd, nullptr);
  Strm_MemoryStream keptBody;
  keptBody.Write(keptPicd->data(), std::uint32_t(keptPicd->size()));
  PictureDescriptor again;
  keptBody.SetPosition(0);
  ReadPictureDescriptor(keptBody, keptBody.Size(), &again);
  EXPECT_EQ(again.kind, 40);
  EXPECT_EQ(again.index, 7);
  RotoscopeLayerFreeList(c->rotoscopeLayers);
  c->rotoscopeLayers = nullptr;
}

TEST_F(PictureDescriptorTest, UnknownChunksAreSkippedAndEveryCutReadsOrFailsAsDamage) {
  Strm_MemoryStream body;
  WriteChunk(body, "zzzz", {1, 2, 3});
  WriteChunk(body, "indx", Be32(4));
  WriteChunk(body, "type", Be32(0xFFFFFFF4u));
  PictureDescriptor d;
  body.SetPosition(0);
  ReadPictureDescriptor(body, body.Size(), &d);
  EXPECT_EQ(d.index, 4);
  EXPECT_EQ(d.kind, -12);
  // Read for no record, the body is left to the caller to skip.
  body.SetPosition(0);
  ReadPictureDescriptor(body, body.Size(), nullptr);
  EXPECT_EQ(body.GetPosition(), 0u);

  Strm_MemoryStream whole;
  const std::vector<std::uint8_t> picd = Picd(5, 12, 2);
  whole.Write(picd.data() + 12, std::uint32_t(picd.size() - 12));
  whole.SetPosition(0);
  ReadEveryCut(
      whole,
      [](Strm_MemoryStream& cut, std::uint32_t n) {
        PictureDescriptor into;
        ReadPictureDescriptor(cut, n, &into);
      },
      [] {});
}

// A light FORM may hold 'picd' more than once: the last one read holds,
// whether it names a map or none.
TEST_F(PictureDescriptorTest, TheLastOfRepeatedDescriptorsHolds) {
  std::vector<std::uint8_t> twice = Picd(1, 12, 1);
  const std::vector<std::uint8_t> second = Picd(4, 12, 2);
  twice.insert(twice.end(), second.begin(), second.end());
  LightElement* l = ReadWithPicd(LightWithTwoMaps(), twice);
  EXPECT_EQ(l->pictureMap, MapAt(l, 2));
  EXPECT_EQ(l->pictureMapMode, 4);

  std::vector<std::uint8_t> thenNone = Picd(1, 12, 1);
  const std::vector<std::uint8_t> layer = Picd(2, 14, 1);
  thenNone.insert(thenNone.end(), layer.begin(), layer.end());
  l = ReadWithPicd(LightWithTwoMaps(), thenNone);
  EXPECT_EQ(l->pictureMap, nullptr);

  l = ReadWithPicd(Make<LightElement>(kKindLight), Picd(1, 12, 1));
  EXPECT_EQ(l->pictureMap, nullptr) << "a light without maps";
}

// Every cut of a light FORM with a picture map and a folder list reads or
// fails as damage, and what a cut read leaves resolves to a map of the
// light or none.
TEST_F(PictureDescriptorTest, EveryCutOfALightWithAPictureReadsOrFailsAsDamage) {
  LightElement* source = LightWithTwoMaps();
  source->pictureMap = MapAt(source, 2);
  Strm_MemoryStream form;
  WriteLightElement(form, source);
  Strm_MemoryStream body;
  FormBody(form, body);
  body.SetPosition(body.Size());
  {
    FormScope list(body, Atlas::MakeFourCC("fllt"));
    FormScope folder(body, Atlas::MakeFourCC("flel"));
    WriteChunk(body, "flch", Be32(31000));
    WriteChunk(body, "flnm", {2, 'a', 'b'});
    folder.Complete();
    list.Complete();
  }
  body.SetPosition(0);
  ReadEveryCut(
      body,
      [this](Strm_MemoryStream& cut, std::uint32_t n) {
        auto* l = Make<LightElement>(kKindLight);
        try {
          ReadLightElement(cut, l, n, 4500);
        } catch (...) {
          ResolveProjectReferences();
          throw;
        }
        ResolveProjectReferences();
      },
      [] {
        for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) {
          const LightElement* l = Light_Record(e);
          if (l->pictureMap) EXPECT_NE(LightPictureMapIndex(l), 0);
        }
        ElementList_DeleteAll();
      });
}

}  // namespace
