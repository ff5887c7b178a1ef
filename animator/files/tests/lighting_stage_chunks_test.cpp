// Lighting stages in the project file: the 'lisl' list, each stage's FORM
// read back field for field, and damaged tables refused.
#include "animator/files/lighting_stage_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/elements/records/lighting_stage_record.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

using Chunks = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// Fixture for stages written and read without a whole project around them. Its helpers turn a
// written stage into a list of chunks to look through, or build a stage from hand-made chunks.
class LightingStageChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    // The scene starts empty, so lookups by number and saved stage lists see just the elements a
    // test makes itself.
    ElementList_DeleteAll();
  }
  static Chunks ChunksOf(Strm_MemoryStream& body) {
    Chunks out;
    for (const TopChunk& c : TopChunks(body)) {
      // The 8 bytes skipped are the chunk's id and size. A FORM is listed under its form type, and
      // its bytes still begin with the four letters of that type.
      const std::uint8_t* p = body.Data() + c.position + 8;
      out.push_back({c.id == "FORM" ? c.formType : c.id, std::vector<std::uint8_t>(p, p + c.size)});
    }
    return out;
  }
  static Chunks StageChunks(Element* stage) {
    Strm_MemoryStream s;
    WriteLightingStageElement(s, stage);
    Strm_MemoryStream body;
    // The outer FORM is taken off, so the result lists the stage's own chunks and not one single
    // FORM.
    FormBody(s, body);
    return ChunksOf(body);
  }
  // Gives the first chunk with the id, or null if there is none. The pointer leads into the list
  // passed in, so the list must be kept in a variable if the bytes are to be looked at afterwards.
  static const std::vector<std::uint8_t>* Find(const Chunks& chunks, const std::string& id) {
    for (const auto& c : chunks)
      if (c.first == id) return &c.second;
    return nullptr;
  }
  StageElement* NewStage(std::int16_t type, std::int32_t count) {
    auto* s = Make<StageElement>(kKindLightingStage);
    s->dome = 2, s->stag = 1, s->lmde = 1;
    LightingStageSetType(s, type);
    LightingStageSetLightCount(s, count);
    return s;
  }
  // Reads one stage FORM body made of the chunks.
  StageElement* ReadStage(const std::vector<std::pair<const char*, std::vector<std::uint8_t>>>& chunks) {
    Strm_MemoryStream body;
    // WriteChunk takes its id as an array of five characters, four letters and the closing zero,
    // while the list holds plain pointers. The cast is valid only because the ids are four-letter
    // literals.
    for (const auto& [id, bytes] : chunks) WriteChunk(body, *reinterpret_cast<const char(*)[5]>(id), bytes);
    auto* s = Make<StageElement>(kKindLightingStage);
    body.SetPosition(0);
    // The body's size is passed as the limit, so the stage may use all the chunks given. A read
    // error passes through to the caller, as the test of damaged tables expects.
    ReadLightingStageElement(body, s, body.Size(), 4500);
    return s;
  }
};

// The three stages divide the fields between them: switches and shadow on the dome, dimensions and
// sets on the box, master light, image and colours on the sphere. Fields are compared first, then
// a second save is compared with the first byte for byte, which also covers fields not checked by
// name.
TEST_F(LightingStageChunksTest, StagesSavedAndOpenedKeepEveryFieldAndSaveToTheSameBytes) {
  StageElement* dome = NewStage(kStageDome, 20);
  Element_SetName(dome, FWStr<63>("Dome"));
  dome->flags[kStageShadowsOn] = 1;
  dome->flags[kStageRangeOn] = 1;
  dome->flags[kStageLightsViews] = 0;
  dome->uniformScale = 1;
  dome->luxv = 1234.5;
  dome->shadow.type = 1;
  dome->shadow.samples = 9;
  StageElement* box = NewStage(kStageBox, 7);
  box->boxx[0] = 3, box->boxx[1] = 4, box->boxx[2] = 5;
  box->modeWord = 3;
  box->sets.mode = 1;
  box->sets.entries = {{nullptr, 1}, {nullptr, 0}};
  auto* master = Make<LightElement>(kKindLight);
  StageElement* sphere = NewStage(kStageSphere, 12);
  sphere->masterLight = master;
  sphere->linkMask = 0x28;
  sphere->dmap = 1;
  sphere->mapp.on = 1;
  sphere->mapp.image = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/images/probe.png"));
  sphere->mapp.rects[0] = FWRect(0, 0, 64, 32);
  sphere->mapp.rects[1] = FWRect(2, 3, 60, 30);
  sphere->mapp.blur = 1.5;
  // One colour and one weight for each of the sphere's 12 lights; the tables have to match the
  // light count to be read back.
  sphere->lightColours.assign(12, {255, 10, 20, 30});
  sphere->lightWeights.assign(12, 1.0f / 12);
  // The light positions are noted before the scene is deleted and later compared for exact
  // equality, without a tolerance. A position that lost precision on its way through the file
  // would fail.
  std::vector<std::array<double, 3>> kept[3];
  const StageElement* stages[] = {dome, box, sphere};
  for (int k = 0; k < 3; ++k)
    for (std::int32_t i = 0; i < LightingStageGetLightCount(stages[k]); ++i) {
      std::array<double, 3> p;
      LightingStageSpotPosition(stages[k], i, p.data());
      kept[k].push_back(p);
    }

  Strm_MemoryStream first;
  WriteLightingStageList(first);
  Strm_MemoryStream list;
  FormBody(first, list);
  const Chunks items = ChunksOf(list);
  // One 'prim' chunk ahead of the three stage FORMs makes four.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].first, "prim");
  EXPECT_EQ(items[0].second, (std::vector<std::uint8_t>{0, 0, 3, 0xE8, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0,
                                                         0x3F, 0x80, 0, 0}));

  ElementList_DeleteAll();
  // The stage list does not contain the master light, so a new light takes its place as number 1.
  // It is linked by hand further down.
  Make<LightElement>(kKindLight);
  ReadLightingStageList(list, list.Size(), 4500);
  Element* read[3];
  read[0] = Element_NthOfKind(kKindLightingStage, 1);
  read[1] = Element_NthOfKind(kKindLightingStage, 2);
  read[2] = Element_NthOfKind(kKindLightingStage, 3);
  // A third stage can exist only if the first two do, so this one check covers all three before
  // they are used.
  ASSERT_NE(read[2], nullptr);
  auto* d = LightingStage_Record(read[0]);
  auto* b = LightingStage_Record(read[1]);
  auto* s = LightingStage_Record(read[2]);
  EXPECT_EQ(std::string(Element_NameString(d).CString()), "Dome");
  EXPECT_EQ(d->flags[kStageShadowsOn], 1);
  EXPECT_EQ(d->flags[kStageLightsViews], 0);
  EXPECT_EQ(d->uniformScale, 1);
  EXPECT_EQ(d->luxv, 1234.5);
  EXPECT_EQ(d->shadow.samples, 9);
  EXPECT_EQ(std::vector<double>(b->boxx, b->boxx + 3), (std::vector<double>{3, 4, 5}));
  EXPECT_EQ(b->modeWord, 3);
  EXPECT_EQ(b->sets.mode, 1);
  ASSERT_EQ(b->sets.entries.size(), 2u);
  EXPECT_EQ(b->sets.entries[1].value, 0);
  // No references are resolved in this test, so the field still holds the number from the file. It
  // must not be followed as a pointer until a light is put there.
  EXPECT_EQ(StoredNumberOf(s->masterLight), 1);
  EXPECT_EQ(s->linkMask, 0x28u);
  EXPECT_EQ(s->dmap, 1);
  EXPECT_EQ(s->mapp.rects[1], FWRect(2, 3, 60, 30)) << "an image that cannot be read keeps its crop";
  EXPECT_EQ(s->mapp.blur, 1.5);
  EXPECT_EQ(s->mapp.image.Locator().PathString(false), "/images/probe.png");
  Element* back[] = {d, b, s};
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(LightingStageGetLightCount(back[k]), std::int32_t(kept[k].size())) << k;
    for (std::size_t i = 0; i < kept[k].size(); ++i) {
      std::array<double, 3> p;
      LightingStageSpotPosition(back[k], std::int32_t(i), p.data());
      EXPECT_EQ(p, kept[k][i]) << k << " light " << i;
    }
  }
  s->masterLight = Element_FirstOfKind(kKindLight);  // as the reference resolution leaves it
  // The tables get the values they had at the first save, so both saves start from the same stage
  // data.
  s->lightColours.assign(12, {255, 10, 20, 30});
  s->lightWeights.assign(12, 1.0f / 12);

  Strm_MemoryStream again;
  WriteLightingStageList(again);
  EXPECT_EQ(std::vector<std::uint8_t>(again.Data(), again.Data() + again.Size()),
            std::vector<std::uint8_t>(first.Data(), first.Data() + first.Size()));
}

TEST_F(LightingStageChunksTest, WhatIsWrittenFollowsTheStage) {
  // A stage without lights still writes its count and a 'sdat' chunk, which is empty. The chunk
  // being present with no bytes is therefore a different case from the chunk being absent, as for
  // the sphere below.
  StageElement* none = NewStage(kStageDome, 0);
  const Chunks empty = StageChunks(none);
  ASSERT_NE(Find(empty, "stot"), nullptr);
  EXPECT_EQ(*Find(empty, "stot"), Be32(0));
  ASSERT_NE(Find(empty, "sdat"), nullptr);
  EXPECT_TRUE(Find(empty, "sdat")->empty());
  // This stage has no master light, and neither of these two chunks is written for it.
  EXPECT_EQ(Find(empty, "mlgt"), nullptr);
  EXPECT_EQ(Find(empty, "mflg"), nullptr);
  EXPECT_EQ(Find(empty, "cdat"), nullptr) << "no image";
  // A sphere's lights come from its type and count.
  EXPECT_EQ(Find(StageChunks(NewStage(kStageSphere, 5)), "sdat"), nullptr);
  // Image options without a file begin with 'rect'.
  Strm_MemoryStream options;
  WriteImageOptions(options, ImageOptions{}, MakeFourCC("mapp"));
  Strm_MemoryStream body;
  FormBody(options, body);
  EXPECT_EQ(ChunksOf(body).front().first, "rect");
}

TEST_F(LightingStageChunksTest, ColoursWithoutSharesGiveEachLightAnEqualShare) {
  std::vector<std::uint8_t> colours;
  for (int i = 0; i < 4; ++i) colours.insert(colours.end(), {255, 1, 2, 3});
  // The colour table holds 4 bytes for each light, 16 for these four, and no 'idat' chunk gives
  // their shares. Each light then gets 1 / 4 = 0.25.
  StageElement* s = ReadStage({{"mode", Be16(1)}, {"stot", Be32(4)}, {"cdat", colours}});
  ASSERT_EQ(s->lightWeights.size(), 4u);
  for (float w : s->lightWeights) EXPECT_FLOAT_EQ(w, 0.25f);
  // The last light is checked, since a wrong step from one colour to the next would show most
  // clearly there.
  EXPECT_EQ(s->lightColours[3], (std::array<std::uint8_t, 4>{255, 1, 2, 3}));
}

TEST_F(LightingStageChunksTest, DamagedTablesAndCountsAreReadErrors) {
  // Tables must fit the count exactly, neither short nor long. Placements take 16 bytes a light,
  // so 3 lights need 48 and 40 is refused, while 1 light needs 16 and 32 is refused. Colours and
  // shares take 4 bytes a light, so 2 lights need 8. The count 0xFFFFFFFF is -1 as a signed
  // number.
  const struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::vector<std::uint8_t>>> chunks;
  } cases[] = {
      {"a count above the limit", {{"mode", Be16(1)}, {"stot", Be32(1001)}}},
      {"a negative count", {{"mode", Be16(1)}, {"stot", Be32(0xFFFFFFFFu)}}},
      {"placements short of the count", {{"mode", Be16(2)}, {"stot", Be32(3)}, {"sdat", std::vector<std::uint8_t>(40)}}},
      {"placements beyond the count", {{"mode", Be16(1)}, {"stot", Be32(1)}, {"sdat", std::vector<std::uint8_t>(32)}}},
      {"colours of another count", {{"mode", Be16(1)}, {"stot", Be32(2)}, {"cdat", std::vector<std::uint8_t>(4)}}},
      {"shares of another count",
       {{"mode", Be16(1)}, {"stot", Be32(2)}, {"cdat", std::vector<std::uint8_t>(8)}, {"idat", std::vector<std::uint8_t>(12)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(ReadStage(c.chunks), Atlas::Strm_FormatErrorX);
  }
  // A thousand lights are read.
  StageElement* many = ReadStage({{"mode", Be16(2)}, {"stot", Be32(1000)}, {"sdat", std::vector<std::uint8_t>(16000)}});
  // The limit itself is accepted: 1000 lights at 16 bytes each are the 16000 bytes given, and 1001
  // is refused above.
  EXPECT_EQ(LightingStageGetLightCount(many), 1000);
}

// A stage's master is also its attachment under key 3, which the evaluation
// order reads to evaluate the master before the stage; an opened stage must
// have it as a stage linked in the session has.
TEST_F(LightingStageChunksTest, AReadMasterLinkBecomesTheStagesAttachment) {
  // With the resolvers cleared first, only the one registered on the next line runs. They are
  // cleared again at the end so that it doesn't act in later tests.
  ProjectResolvers_Reset();
  LightingStageChunks_Register();
  auto* master = Make<LightElement>(kKindLight);
  StageElement* linked = NewStage(kStageDome, 4);
  // The state a read leaves behind: a number in place of a pointer. Number 1 is the first light of
  // the scene, which is the master made above.
  linked->masterLight = StoredNumber<Element>(1);
  // A stage without a master goes through the same resolution and must end with neither a link nor
  // an attachment.
  StageElement* alone = NewStage(kStageDome, 4);
  ResolveProjectReferences();
  EXPECT_EQ(linked->masterLight, master);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(linked, kAttachLightOrMaterial), master);
  EXPECT_EQ(alone->masterLight, nullptr);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(alone, kAttachLightOrMaterial), nullptr);
  ProjectResolvers_Reset();
}

// Every cut and every damaged byte of a stage list reads or fails as a read
// error; the address sanitizer watches for reads outside the tables.
TEST_F(LightingStageChunksTest, EveryCutAndDamagedByteOfAStageListFailsAsAReadError) {
  // The stages differ in type and content, so the list holds placements, a master link, image
  // options and colours for the damage to fall on.
  StageElement* dome = NewStage(kStageDome, 6);
  dome->luxv = 10;
  NewStage(kStageBox, 5);
  StageElement* sphere = NewStage(kStageSphere, 4);
  sphere->masterLight = Make<LightElement>(kKindLight);
  sphere->mapp.on = 1;
  sphere->mapp.image = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/images/missing.png"));
  sphere->lightColours.assign(4, {255, 1, 2, 3});
  sphere->lightWeights.assign(4, 0.25f);
  Strm_MemoryStream whole;
  WriteLightingStageList(whole);
  Strm_MemoryStream list;
  FormBody(whole, list);
  const std::vector<std::uint8_t> bytes(list.Data(), list.Data() + list.Size());
  // Each attempt begins with a scene of one light, so nothing from the attempt before is counted.
  // Only file exceptions become false; an exception of another type escapes and fails the test.
  auto read = [&](const std::vector<std::uint8_t>& data) {
    ElementList_DeleteAll();
    Make<LightElement>(kKindLight);
    Strm_MemoryStream s;
    s.SetContents(data.data(), std::uint32_t(data.size()));
    try {
      ReadLightingStageList(s, std::uint32_t(data.size()), 4500);
      return true;
    } catch (const Atlas::FS_Exception&) {
      return false;
    }
  };
  // The undamaged bytes must read first; otherwise the failures counted below could have a cause
  // other than the damage.
  ASSERT_TRUE(read(bytes));
  ASSERT_EQ(Element_CountOfKind(kKindLightingStage), 3);
  int failed = 0;
  // Each cut keeps the first `cut` bytes, from none up to all but the last. A list that ends
  // between two chunks may still be readable, so the test asks for some failures and not for one
  // at each cut.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    failed += !read(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
  EXPECT_GT(failed, 0);
  // In the high byte of a size or count, 0xFF gives a negative or huge number and 0x7F a very
  // large positive one, while 0x00 can empty a table or end a name early.
  for (std::uint8_t damage : {std::uint8_t(0xFF), std::uint8_t(0x00), std::uint8_t(0x7F)})
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      std::vector<std::uint8_t> damaged = bytes;
      damaged[at] = damage;
      // The result is ignored, because a changed byte in a colour, for example, still gives a
      // valid list. What must hold either way is the limit checked next, also for stages left in
      // the scene by a read that failed part way.
      read(damaged);
      for (Element* e = Element_FirstOfKind(kKindLightingStage); e; e = Element_NextOfKind(e))
        EXPECT_LE(LightingStageGetLightCount(e), kLightingStageMaxLights) << at;
    }
  ElementList_DeleteAll();
}

}  // namespace
