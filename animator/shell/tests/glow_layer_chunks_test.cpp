// The project's glow layers in the project file: the 'glll' FORM read back
// layer for layer and written again to the same bytes, the defaults of a
// sparse layer, the member sets of older files, and cut lists.
#include "animator/shell/glow_layer_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/project_references.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/shell/glow_layers.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Layers, selection sets and elements sit in lists outside the fixture, so a test's leftovers
// would reach the next one. TearDown frees the layers first, as they point at elements, and
// deletes the elements after that.
class GlowLayerChunksTest : public scene_test::SceneTest {
 protected:
  void TearDown() override {
    GlowLayers_FreeAll();
    GlowLayersResolve();  // nothing left pending for the next test
    SelectionSet_FreeAll();
    ElementList_DeleteAll();
    SceneTest::TearDown();
  }
  // Gives an empty vector when the list writes nothing, which the first test relies on.
  static Bytes ListBytes() {
    Strm_MemoryStream s;
    WriteGlowLayerList(s);
    return Bytes(s.Data(), s.Data() + s.Size());
  }
  // ReadGlowLayerList expects what lies inside the 'glll' FORM, so the outer header is taken off
  // first. Element references are not settled here: a test calls GlowLayersResolve before it looks
  // at elements or members.
  static void ReadList(const Bytes& whole) {
    Strm_MemoryStream s;
    s.SetContents(whole.data(), std::uint32_t(whole.size()));
    Strm_MemoryStream body;
    FormBody(s, body);
    ReadGlowLayerList(body, body.Size());
  }
  // The pointers belong to the layer list and go stale with GlowLayers_FreeAll.
  static std::vector<GlowLayer*> Layers() {
    std::vector<GlowLayer*> out;
    for (auto* l = GlowLayers_Head(); l; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l))) out.push_back(l);
    return out;
  }
  // A 'glll' FORM of one layer made of the chunks.
  static Bytes OneLayer(const std::vector<std::pair<const char*, Bytes>>& chunks) {
    Strm_MemoryStream s;
    {
      // The inner form is completed before the outer one, because its bytes count towards the
      // outer length. The block ends before the stream's bytes are copied.
      FormScope list(s, Atlas::MakeFourCC("glll"));
      FormScope layer(s, Atlas::MakeFourCC("glay"));
      // WriteChunk takes its id as an array of five chars, four letters and the terminator, but
      // the list holds plain pointers. The cast restores that type, so an id here must have
      // exactly four letters.
      for (const auto& [id, bytes] : chunks) WriteChunk(s, *reinterpret_cast<const char(*)[5]>(id), bytes);
      layer.Complete();
      list.Complete();
    }
    return Bytes(s.Data(), s.Data() + s.Size());
  }
};

TEST_F(GlowLayerChunksTest, LayersSavedAndOpenedKeepEveryFieldAndSaveToTheSameBytes) {
  EXPECT_TRUE(ListBytes().empty()) << "no layers, no 'glll'";
  // With two groups in the scene the kind alone cannot name the carrier; its place among the
  // groups has to survive the save too.
  Add(kKindGroup);
  Element* carrier = Add(kKindGroup);
  Element* light = Add(kKindLight);
  const std::string longName(255, 'g');
  auto* halo = GlowLayer_New(nullptr, 3.5, 0.25);
  halo->name = FWDynamicString(longName.c_str());
  halo->element = carrier;
  halo->folderChannel = 200010, halo->radiusChannel = 200020, halo->intensityChannel = 200030;
  // The two members differ in flags and the carrier is both source and member, so a swapped order
  // or a lost flag shows up below.
  halo->members = {{1, light}, {0, carrier}};
  GlowLayers_Append(halo);
  auto* dim = GlowLayer_New(nullptr, 1, 1);
  dim->flags = kGlowLayerMarked;  // only bit 0 is kept
  GlowLayers_Append(dim);

  const Bytes written = ListBytes();
  GlowLayers_FreeAll();
  // A layer already in the list, with values of its own, tells appending from replacing.
  auto* existing = GlowLayer_New(nullptr, 9, 9);
  GlowLayers_Append(existing);
  ReadList(written);
  // Until this runs, the elements and members of the layers just read cannot be relied on.
  GlowLayersResolve();
  const std::vector<GlowLayer*> layers = Layers();
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0], existing) << "reading appends";
  const GlowLayer& h = *layers[1];
  EXPECT_EQ(std::string(h.name.CString()), longName);
  EXPECT_EQ(h.flags, kGlowLayerEnabled);
  EXPECT_EQ(h.radius, 3.5);
  EXPECT_EQ(h.intensity, 0.25);
  EXPECT_EQ(h.element, carrier);
  EXPECT_EQ(h.folderChannel, 200010);
  EXPECT_EQ(h.radiusChannel, 200020);
  EXPECT_EQ(h.intensityChannel, 200030);
  ASSERT_EQ(h.members.size(), 2u);
  EXPECT_EQ(h.members[0].element, light);
  EXPECT_EQ(h.members[0].flags, 1u);
  EXPECT_EQ(h.members[1].element, carrier);
  // The flags of this layer were assigned, not or-ed, so the enabled bit was gone before saving.
  // With the mark dropped as well, 0 is left.
  EXPECT_EQ(layers[2]->flags, 0u);
  EXPECT_EQ(layers[2]->element, nullptr);

  // The earlier layer was not part of the first save, so it has to leave the list before the bytes
  // are compared. Its successor is fetched while it still exists.
  GlowLayers_SetHead(static_cast<GlowLayer*>(Atlas::ObjectNodeNext(existing)));
  delete existing;
  EXPECT_EQ(ListBytes(), written);
}

// A layer keeps its element pointers when the elements are deleted (and
// freed): the save writes only those still in the scene.
TEST_F(GlowLayerChunksTest, ElementsDeletedFromTheSceneAreNotSaved) {
  Element* source = Add(kKindGroup);
  Element* gone = Add(kKindLight);
  Element* kept = Add(kKindLight);
  auto* layer = GlowLayer_New(nullptr, 2, 1);
  layer->element = source;
  layer->members = {{1, gone}, {0, kept}, {0, source}};
  GlowLayers_Append(layer);
  for (Element* e : {gone, source}) {
    // From here on the layer holds addresses of freed elements. WriteGlowLayer can only compare
    // them with the elements in the scene, not read through them.
    ElementList_Remove(e);
    Element_Delete(e);
  }
  Strm_MemoryStream s;
  WriteGlowLayer(s, *layer);
  Strm_MemoryStream body;
  FormBody(s, body);
  std::vector<Bytes> members;
  for (const TopChunk& c : TopChunks(body)) {
    EXPECT_NE(c.id, "chid") << "the source was deleted";
    // The position is that of the chunk's header; 8 skips the four-byte id and the four-byte size.
    if (c.id == "gmem") members.emplace_back(body.Data() + c.position + 8, body.Data() + c.position + 8 + c.size);
  }
  // Numbers are stored high byte first: the kind, then the place among elements of that kind,
  // counted from 1.
  const Bytes keptRef = {0, 0, 0, std::uint8_t(kKindLight), 0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(members, std::vector<Bytes>{keptRef}) << "the light still there, now the first of its kind";
  layer->element = nullptr;
}

TEST_F(GlowLayerChunksTest, ALayerWithoutValuesOrSourceReadsTheDefaultsAndWritesNoSource) {
  // The layer has a flag chunk and nothing else, so radius 2 and intensity 1 can only come from
  // the defaults.
  ReadList(OneLayer({{"flag", Be32(1)}}));
  GlowLayersResolve();
  ASSERT_EQ(Layers().size(), 1u);
  EXPECT_EQ(Layers()[0]->radius, 2.0);
  EXPECT_EQ(Layers()[0]->intensity, 1.0);
  EXPECT_EQ(Layers()[0]->element, nullptr);
  Strm_MemoryStream s;
  WriteGlowLayer(s, *Layers()[0]);
  Strm_MemoryStream body;
  FormBody(s, body);
  for (const TopChunk& c : TopChunks(body)) EXPECT_NE(c.id, "chid");
  // A source naming no element reads as none.
  ReadList(OneLayer({{"chid", Bytes(24, 0)}}));
  GlowLayersResolve();
  // The second list was appended behind the first, so the layer just read is the last one.
  EXPECT_EQ(Layers().back()->element, nullptr);
}

// An older layer names selection sets instead of elements. Reading replaces each set by its
// entries, in their order, so one set of two entries gives two members.
TEST_F(GlowLayerChunksTest, TheMemberSetsOfAnOlderFileGiveTheirElementsAsMembers) {
  Element* a = Add(kKindGroup);
  Element* b = Add(kKindLight);
  SelectionSet* set = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, set);
  SelectionSet_AppendEntry(set, a, kKindGroup, 1);
  SelectionSet_AppendEntry(set, b, kKindLight, 1);
  Strm_MemoryStream datl;
  {
    FormScope form(datl, Atlas::MakeFourCC("datl"));
    // Sets are numbered from 1 in list order, so 1 is the set made above and 2 has no counterpart.
    // The member count stays at 2 because the missing set adds nothing.
    WriteChunk(datl, "iset", Be32(1));
    WriteChunk(datl, "iflg", Be32(1));
    WriteChunk(datl, "iset", Be32(2));  // past the list: none
    form.Complete();
  }
  Strm_MemoryStream s;
  {
    FormScope list(s, Atlas::MakeFourCC("glll"));
    FormScope layer(s, Atlas::MakeFourCC("glay"));
    // The finished 'datl' FORM is copied in whole, header included, as a nested chunk of the
    // layer.
    s.Write(datl.Data(), datl.Size());
    layer.Complete();
    list.Complete();
  }
  ReadList(Bytes(s.Data(), s.Data() + s.Size()));
  GlowLayersResolve();
  ASSERT_EQ(Layers().size(), 1u);
  ASSERT_EQ(Layers()[0]->members.size(), 2u);
  EXPECT_EQ(Layers()[0]->members[0].element, a);
  EXPECT_EQ(Layers()[0]->members[1].element, b);
  EXPECT_EQ(Layers()[0]->members[1].flags, 1u);
}

TEST_F(GlowLayerChunksTest, EveryCutOfALayerListReadsOrFailsAsAReadErrorWithWholeLayersOnly) {
  Element* carrier = Add(kKindGroup);
  auto* layer = GlowLayer_New(nullptr, 3, 4);
  layer->name = FWDynamicString("Halo");
  layer->element = carrier;
  layer->members = {{1, carrier}};
  GlowLayers_Append(layer);
  // The pairs 3/4 and 5/6 share no value with each other or with the defaults 2/1, so a half-read
  // layer can be recognised.
  GlowLayers_Append(GlowLayer_New(nullptr, 5, 6));
  Strm_MemoryStream whole;
  WriteGlowLayerList(whole);
  Strm_MemoryStream list;
  FormBody(whole, list);
  const Bytes bytes(list.Data(), list.Data() + list.Size());
  // Every attempt starts from an empty list. Resolving also follows a failed read, so that no
  // reference stays pending for layers the next attempt frees.
  auto read = [&](const Bytes& data) {
    GlowLayers_FreeAll();
    const bool ok = ReadsWithoutError(data, [](Strm_MemoryStream& s, std::uint32_t n) { ReadGlowLayerList(s, n); });
    GlowLayersResolve();
    return ok;
  };
  // The uncut bytes must give both layers first, or the cuts would prove nothing.
  ASSERT_TRUE(read(bytes));
  ASSERT_EQ(Layers().size(), 2u);
  // After a cut the list may be shorter, but a layer in it must have both of its values. One cut
  // off before its radius would show the default 2 and fail here.
  const int failed = FailedCuts(bytes, read, [](std::size_t cut) {
    for (GlowLayer* l : Layers())
      EXPECT_TRUE((l->radius == 3 && l->intensity == 4) || (l->radius == 5 && l->intensity == 6)) << "cut at " << cut;
  });
  // Some cuts may read as a shorter list, so only at least one failure is asked for.
  EXPECT_GT(failed, 0);
}

}  // namespace
