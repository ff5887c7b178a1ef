// A project with a bent and tapered group and an inheriting child: saved
// and opened again, its deformer lists and streams come back; the streams
// of two frames go to the renderer as a whole stream and its difference,
// and the renderer's walk over what it rebuilds gives the program's doubles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deform_render_services.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/element_context_callback.h"
#include "animator/deformers/element_deformation.h"
#include "animator/deformers/region_editing.h"
#include "animator/files/chunk_body.h"
#include "animator/files/deformer_element_chunks.h"
#include "animator/files/element_chunks.h"
#include "animator/files/group_chunks.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_writer.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/deformers/tests/kind_cases.h"
#include "animator/scene/element_find.h"
#include "animator/scene/hierarchy.h"
#include "base/byte_order.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/math/matrix.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "renderer/DeformMgr/source/DeformationData.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"

namespace {

using element_records_test::ElementRecordTest;
using Bytes = std::vector<std::uint8_t>;

constexpr char kLongName[] = "A region named with 31 letters.";
static_assert(sizeof kLongName == 32);

class DeformedProjectTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    project_test::StartProjectFiles();
    Deformers_Install();
    RegisterBuiltInDeformers();
  }
  void TearDown() override {
    project_test::StopProjectFiles();
    ElementRecordTest::TearDown();
    DeformRender::Install(nullptr);
  }

  // A group named so, with an empty context of its own whose origin is
  // placed (as a list read from a file has it).
  GroupElement* NewGroup(const char* name) {
    auto* g = Make<GroupElement>(kKindGroup);
    Element_SetName(g, FWStr<63>(name));
    Element_SetDeformerData(g, NewDeformerContext(g));
    DeformerContextSetOrigin(Context(g), {0, 0, 0}, true);
    return g;
  }
  static DeformerContext* Context(Element* e) { return Element_GetDeformerData(e); }
  // The scene: a body with a centred Bend keyed from 60° to 90° and a Taper
  // (option A) in one region; a child that inherits them and has its own
  // Taper region.
  void BuildScene() {
    GroupElement* body = NewGroup("Body");
    DeformerNode* bend =
        DeformRegionAddWithDeformer(Context(body), Atlas::MakeFourCC("BEND"), kLongName, {-1, 0, -1}, {1, 10, 1});
    ASSERT_NE(bend, nullptr);
    bend->record.settings.centred = 1;
    Channel* amount = Channel_FindById(Element_GetChannels(body), bend->record.channels[0]);
    const double first = 60, second = 90;
    Channel_InsertKey(amount, 0.0, ValueTypeDouble, &first);
    Channel_InsertKey(amount, 1.0, ValueTypeDouble, &second);
    DeformRegion* region = Context(body)->firstRegion;
    DeformerNode* taper = DeformerNodeNew(Context(body), region, bend, 3);
    taper->record.settings.amount = 50;
    taper->record.settings.taper = {1, 0};
    taper->record.settings.deformed[2] = 1;
    DeformerCreateChannels(Context(body), region, taper, nullptr);
    DeformerStoreAmount(Context(body), taper, 1, false);

    GroupElement* arm = NewGroup("Arm");
    DeformerNode* own =
        DeformRegionAddWithDeformer(Context(arm), Atlas::MakeFourCC("TAPR"), "Arm region", {-1, 0, -1}, {1, 4, 1});
    own->record.settings.amount = 30;
    DeformerStoreAmount(Context(arm), own, 1, false);
    Atlas::ObjectNodeSetParent(arm, body);
    Element_SetHierarchyFlags(arm, Element_GetHierarchyFlags(arm) | kElementInheritsDeformation);
    Element_RenumberHierarchy();
    Place(arm);
  }
  // Where the scene's evaluation puts the arm: 0.25 along x and 3 up (the
  // cached matrices are not kept in the file).
  static void Place(Element* arm) { Atlas::MatrixTranslate(arm->transform.m[6], 0.25, 3, 0); }
  static Element* Named(const char* name) { return Element_FindNamed(nullptr, FWStr<63>(name)); }
  // The element's stream at a time, as the hand-off builds it.
  static Bytes StreamAt(Element* e, double time) {
    DeformRenderServices& render = *DeformRender::Get();
    render.RebuildGroupGeometry(e, time, time);
    Bytes out;
    EXPECT_TRUE(render.GeometryBufferBuildForElement(e, false, 0, &out));
    return out;
  }
  static bool Save(Atlas::Strm_MemoryStream& s) { return WriteProject(s, FWStr<15>("Bent.prj"), FWStr<15>("")); }
  static int Open(Atlas::Strm_MemoryStream& s) {
    ElementList_DeleteAll();
    MeshListFreeAll();
    s.SetPosition(0);
    return ReadProjectStream(s, FWStr<15>("Bent.prj"), false, nullptr);
  }
  project_test::FeedbackScope ui_;
};

TEST_F(DeformedProjectTest, SavedOpenedAndHandedOffTheDeformedPointsAreTheSame) {
  BuildScene();
  const Bytes before[2] = {StreamAt(Named("Arm"), 0.0), StreamAt(Named("Arm"), 1.0)};
  ASSERT_NE(before[0], before[1]);

  Atlas::Strm_MemoryStream file;
  ASSERT_TRUE(Save(file));
  ASSERT_EQ(Open(file), kProjectReadComplete);
  Element* body = Named("Body");
  Element* arm = Named("Arm");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(arm, nullptr);
  ASSERT_EQ(Element_GetParent(arm), body);
  Place(arm);

  // The lists as they were: names, kinds, options, and bound to their element.
  DeformerContext* list = Context(body);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->owner, body);
  ASSERT_EQ(list->regionCount, 1);
  EXPECT_EQ(list->firstRegion->record.name, kLongName);
  const DeformerNode* bend = list->firstRegion->firstDeformer;
  ASSERT_NE(bend, nullptr);
  ASSERT_NE(bend->next, nullptr);
  EXPECT_EQ(bend->record.settings.kind, 4);
  EXPECT_EQ(bend->record.settings.centred, 1);
  EXPECT_EQ(bend->next->record.settings.kind, 3);
  EXPECT_EQ(bend->next->record.settings.taper.smooth, 1);

  // The streams of both frames come back byte for byte.
  const Bytes frames[2] = {StreamAt(arm, 0.0), StreamAt(arm, 1.0)};
  EXPECT_EQ(frames[0], before[0]);
  EXPECT_EQ(frames[1], before[1]);

  // The second frame goes as the first one's difference; the renderer's
  // patch of its copy of the first gives the second byte for byte.
  Bytes runs;
  ASSERT_EQ(GeometryBufferDiff(frames[0], frames[1], &runs), StreamDiff::kDifferent);
  Bytes rebuilt = frames[0];
  ASSERT_EQ(DeltaDeformationData(rebuilt.data(), rebuilt.size(), runs.data(), runs.size()), 0);
  ASSERT_EQ(rebuilt, frames[1]);

  // Every corner and face normal of the arm's box, through the program's
  // evaluator and the renderer's walk: the same doubles; the live contexts
  // within rounding.
  Bytes program = frames[1];
  const double corners[][3] = {{-1, 0, -1}, {1, 0, -1}, {1, 4, -1}, {-1, 4, -1},
                               {-1, 0, 1},  {1, 0, 1},  {1, 4, 1},  {-1, 4, 1}};
  const double normals[][3] = {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
  DeformerChannelTime at(1.0);
  DeformersLoadChannels(Context(arm));
  DeformersLoadChannels(Context(body));
  for (int i = 0; i < 8; ++i) {
    double p[3] = {corners[i][0], corners[i][1], corners[i][2]};
    double q[3] = {p[0], p[1], p[2]};
    double n[3] = {normals[i % 6][0], normals[i % 6][1], normals[i % 6][2]};
    double m[3] = {n[0], n[1], n[2]};
    ASSERT_EQ(DeformElementIfEnabled(&program, i, p, n, nullptr), 0);
    ASSERT_EQ(ParseDeformationData(rebuilt.data(), rebuilt.size(), i, q, m, nullptr), 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(p[k], q[k]) << "vertex " << i << " axis " << k;
      EXPECT_EQ(n[k], m[k]) << "normal " << i << " axis " << k;
    }
    double direct[3] = {corners[i][0], corners[i][1], corners[i][2]};
    DeformPointDirect(Context(arm), i, direct, nullptr, nullptr);
    direct[0] += 0.25, direct[1] += 3;
    DeformPointDirect(Context(body), i, direct, nullptr, nullptr);
    direct[0] -= 0.25, direct[1] -= 3;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], direct[k], 1e-9) << "vertex " << i << " axis " << k;
  }
  Atlas::ObjectNodeSetParent(arm, nullptr);
}

// One group with a region for each kind, each set away from its
// defaults (the Bezier kinds with moved points): saved and opened again,
// the settings, the lattice kinds' work blocks, the regions' display
// lattices and the values of every deformer's channels come back.
TEST_F(DeformedProjectTest, ARegionOfEachKindSavesAndOpensEqual) {
  std::vector<deformers_test::KindCase> kinds = {
      {0, [](DeformerSettings& d) { d.deformed[1] = 0; }},
      {1, [](DeformerSettings& d) { d.axis = 2; }},
      {2, [](DeformerSettings& d) { d.deformed[2] = 1; }},
      {3, [](DeformerSettings& d) { d.taper = {1, 1}; }},
      {4, [](DeformerSettings& d) { d.centred = 1; }}};
  for (const auto& k : deformers_test::KindsWithParameters())
    if (k.kind != 9 && k.kind != 10) kinds.push_back(k);
  kinds.push_back({9, [](DeformerSettings& d) {
                     for (int i : {2, 3, 5}) d.bezier.controls[std::size_t(i)][1] += 2;
                   }});
  kinds.push_back({10, [](DeformerSettings& d) {
                     for (int i : {7, 8, 9, 10}) d.bezier2.controls[std::size_t(i)][2] += 0.5;
                     // Its roll length and scale are kept in single precision.
                     for (double& v : d.bezier2.values) v = float(v);
                   }});
  ASSERT_EQ(kinds.size(), 14u);
  GroupElement* g = NewGroup("Kinds");
  DeformerContext* c = Context(g);
  for (const auto& k : kinds) {
    DeformRegion* last = c->firstRegion;
    while (last && last->next) last = last->next;
    DeformRegion* region =
        DeformRegionCreate(c, last, "Kind " + std::to_string(k.kind), {0, 0.5, 0}, {0, 15, 0}, {-1, 0, -1}, {1, 10, 1}, false);
    ASSERT_NE(region, nullptr);
    // The region's own Bend gives way to a new instance set before its
    // channels are made, so that they start from its values.
    DeformerNode* bend = region->firstDeformer;
    ASSERT_NE(bend, nullptr);
    DeformerNode* n = DeformerNodeNew(c, region, bend, k.kind);
    ASSERT_NE(n, nullptr) << k.kind;
    n->record.settings.amount = 10 + k.kind;
    k.set(n->record.settings);
    DeformerNodeRemove(c, region, bend);
    ASSERT_EQ(DeformerCreateChannels(c, region, n, nullptr), 0) << k.kind;
    // The Bezier kinds' lattices from their moved points.
    DeformerInit(c, n, region, false);
  }
  DeformRegionsRefreshAll(c);

  // What each region and deformer holds.
  struct Kept {
    std::string name;
    Bytes settings, work;
    std::vector<double> lattice;
  };
  auto keep = [](Element* e) {
    std::vector<Kept> out;
    for (DeformRegion* r = Context(e)->firstRegion; r; r = r->next) {
      EXPECT_EQ(r->deformerCount, 1);
      const DeformerNode* n = r->firstDeformer;
      if (!n) continue;
      Kept k{r->record.name, deformers_test::SettingsBytes(n->record.settings),
             Bytes(n->record.work.get(), n->record.work.get() + n->record.workSize), {}};
      for (const auto* list : {r->baseLattice.get(), r->deformedLattice.get()}) {
        EXPECT_NE(list, nullptr) << r->record.name;
        for (std::int32_t i = 0; list && i < list->Count(); ++i) {
          double p[4];
          list->Get(i, p);
          k.lattice.insert(k.lattice.end(), p, p + 3);
        }
      }
      out.push_back(std::move(k));
    }
    return out;
  };
  const std::vector<Kept> before = keep(g);
  ASSERT_EQ(before.size(), 14u);

  Atlas::Strm_MemoryStream file;
  ASSERT_TRUE(Save(file));
  ASSERT_EQ(Open(file), kProjectReadComplete);
  Element* back = Named("Kinds");
  ASSERT_NE(back, nullptr);
  ASSERT_NE(Context(back), nullptr);
  // As read: the lattices too, built from the boxes and deformed, before
  // anything is edited.
  std::vector<Kept> after = keep(back);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(before[i].name);
    EXPECT_EQ(after[i].name, before[i].name);
    EXPECT_EQ(after[i].settings, before[i].settings);
    EXPECT_EQ(after[i].work, before[i].work);
    EXPECT_EQ(after[i].lattice, before[i].lattice);
  }
  // The channels hold the values: loaded over forgotten amounts, they give
  // every record back.
  for (DeformRegion* r = Context(back)->firstRegion; r; r = r->next) r->firstDeformer->record.settings.amount = -1;
  {
    DeformerChannelTime at(0);
    DeformersLoadChannels(Context(back));
  }
  after = keep(back);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].settings, before[i].settings) << before[i].name;
}

// An old file's list that cannot be read leaves the group the list it had.
TEST_F(DeformedProjectTest, AGroupKeepsItsListWhenTheLegacyOneCannotBeRead) {
  GroupElement* g = NewGroup("Kept");
  ASSERT_NE(DeformRegionAddWithDeformer(Context(g), Atlas::MakeFourCC("BEND"), "R", {0, 0, 0}, {1, 1, 1}), nullptr);
  DeformerContext* own = Context(g);
  // A 'dflt' chunk whose image is not a list.
  Atlas::Strm_MemoryStream s;
  Atlas::Strm_Write32(s, Atlas::MakeFourCC("FORM"));
  Atlas::Strm_Write32(s, 4 + 8 + 8);
  Atlas::Strm_Write32(s, Atlas::MakeFourCC("grup"));
  Atlas::Strm_Write32(s, Atlas::MakeFourCC("dflt"));
  Atlas::Strm_Write32(s, 8);
  Atlas::Strm_Write32(s, Atlas::MakeFourCC("xxxx"));
  Atlas::Strm_Write32(s, 0);
  s.SetPosition(12);
  ReadGroupElement(s, s.Size() - 12, g, 4500);
  EXPECT_EQ(Context(g), own);
  EXPECT_EQ(Context(g)->regionCount, 1);
}

// An effector's list goes through the same element chunks as a group's
// (its FORM writes and reads them with its common chunks): it comes back
// bound to the effector; a cut FORM raises and leaves the effector its own
// list; an unreadable legacy list leaves it none.
TEST_F(DeformedProjectTest, AnEffectorsListComesBackThroughItsElementChunks) {
  auto* effector = Make<Element>(kKindEffector);
  Element_SetDeformerData(effector, NewDeformerContext(effector));
  DeformerNode* bend =
      DeformRegionAddWithDeformer(Context(effector), Atlas::MakeFourCC("BEND"), kLongName, {0, 0, 0}, {1, 4, 1});
  ASSERT_NE(bend, nullptr);
  bend->record.settings.centred = 1;
  Atlas::Strm_MemoryStream written;
  WriteElementDeformerList(written, effector);
  const Bytes form(written.Data(), written.Data() + written.Size());
  ASSERT_GT(form.size(), 12u);

  // Through the common chunk reader, as an element FORM reads its body.
  auto read = [](const Bytes& bytes, Element* into) {
    Atlas::Strm_MemoryStream s;
    s.SetContents(bytes.data(), std::uint32_t(bytes.size()));
    CommonChunkState state;
    WalkChunks(s, std::uint32_t(bytes.size()), [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
      EXPECT_TRUE(ReadCommonChunk(c, b, into, 4500, state));
    });
  };
  auto* opened = Make<Element>(kKindEffector);
  read(form, opened);
  DeformerContext* list = Context(opened);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->owner, opened);
  EXPECT_EQ(list->callback, &ElementDeformerContextCallback);
  ASSERT_EQ(list->regionCount, 1);
  EXPECT_EQ(list->firstRegion->record.name, kLongName);
  ASSERT_NE(list->firstRegion->firstDeformer, nullptr);
  EXPECT_EQ(list->firstRegion->firstDeformer->record.settings.kind, 4);
  EXPECT_EQ(list->firstRegion->firstDeformer->record.settings.centred, 1);

  // Cut anywhere inside, the FORM raises; the effector keeps what it had.
  for (std::size_t cut = 12; cut < form.size(); cut += 7) {
    Bytes shorter(form.begin(), form.begin() + std::ptrdiff_t(cut));
    Atlas::StoreBE32(shorter.data() + 4, std::uint32_t(form.size() - 8));  // still claims the whole body
    EXPECT_THROW(read(shorter, opened), Atlas::FS_EndOfDataX) << "cut at " << cut;
    EXPECT_EQ(Context(opened), list) << "cut at " << cut;
  }

  // A legacy chunk that is no list: the effector is left without one.
  const Bytes junk(24, 0x5A);
  Atlas::Strm_MemoryStream legacy;
  legacy.SetContents(junk.data(), std::uint32_t(junk.size()));
  ReadElementLegacyDeformerList(legacy, std::uint32_t(junk.size()), opened);
  EXPECT_EQ(Context(opened), nullptr);
}

}  // namespace

namespace {

std::size_t Find(const Bytes& bytes, const char* text, std::size_t from = 0) {
  const std::string needle(text);
  for (std::size_t i = from; i + needle.size() <= bytes.size(); ++i)
    if (std::equal(needle.begin(), needle.end(), bytes.begin() + std::ptrdiff_t(i))) return i;
  return bytes.size();
}

// Files cut anywhere in the deformer list, or whose region claims more than
// there is, are refused or read partly; nothing is read outside the file
// and nothing read is lost track of (the sanitizers watch both).
TEST_F(DeformedProjectTest, CutAndDamagedDeformerListsLoseNothing) {
  BuildScene();
  Atlas::Strm_MemoryStream file;
  ASSERT_TRUE(Save(file));
  const Bytes whole(file.Data(), file.Data() + file.Size());
  const std::size_t list = Find(whole, "dfrmvers");
  ASSERT_LT(list, whole.size());
  const std::size_t region = Find(whole, "drgn", list);
  ASSERT_LT(region, whole.size());
  for (std::size_t cut = list - 8; cut < list + 1200 && cut < whole.size(); cut += 13) {
    Atlas::Strm_MemoryStream cutFile;
    cutFile.SetContents(whole.data(), std::uint32_t(cut));
    EXPECT_NE(Open(cutFile), kProjectReadComplete) << "cut at " << cut;
  }
  Bytes damaged = whole;
  // The region FORM's size (the four bytes before its type).
  for (int k = 0; k < 4; ++k) damaged[region - 4 + std::size_t(k)] = k == 0 ? 0x7F : 0xFF;
  Atlas::Strm_MemoryStream bad;
  bad.SetContents(damaged.data(), std::uint32_t(damaged.size()));
  EXPECT_NE(Open(bad), kProjectReadComplete);
  // The intact file still opens.
  Atlas::Strm_MemoryStream again;
  again.SetContents(whole.data(), std::uint32_t(whole.size()));
  EXPECT_EQ(Open(again), kProjectReadComplete);
  ASSERT_NE(Named("Body"), nullptr);
  EXPECT_EQ(Context(Named("Body"))->regionCount, 1);
}

}  // namespace
