/*
 * Checks what TWModelShade answers about a group's counts, facets, vertices and references, and
 * what ShaderRay returns for rays cast at the same cube. The model tests finish the scene and
 * build the page tables before they ask for references by number, then hand those references back
 * to read facets and vertices. The ray tests build a BSP tree instead and point the global
 * theRayFrame at storage inside the fixture, so TearDown has to clear that frame before the
 * fixture goes away.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "plugins/abi/plugin_records.h"
#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/ShaderRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/TWShaderModel.h"

namespace {

constexpr std::uint32_t kLightAfter = 0x200;

// A unit cube of six quads around (0, 0, 10), its group carrying a shader
// so that the frame set-up builds its page tables.
class ShaderModelTest : public RayTracerTest {
 public:
  void SetUp() override {
    RayTracerTest::SetUp();
    FillByteToUnitTable();
    scene_ = std::make_unique<RayScene>();
    cube_ = scene_->AddGroup();
    cube_->flags |= kLightAfter | kGroupStoresNormals | kGroupStoresColours;
    cube_->attributes.word[31] = 1;
    cube_->samplingGrid = 1;
    shader_.kind = kAttachShader;
    cube_->attachments = &shader_;
    scene_->AddBox(cube_, -1, 1, 9, 11);
  }
  // The cube is detached while scene_ still owns it, since cube_ dangles after the reset. The
  // frame is emptied because a ray test leaves it pointing at the fixture's own pool and depth
  // arrays.
  void TearDown() override {
    cube_->attachments = nullptr;
    theRayFrame = RayTracerFrame{};
    scene_.reset();
    RayTracerTest::TearDown();
  }
  std::unique_ptr<RayScene> scene_;
  GroupRec* cube_ = nullptr;
  GroupAttachment shader_{};
};

TEST_F(ShaderModelTest, TheGroupsCountsAndAttributes) {
  // The counts start at 0, so 8 and 6 can only come from the callback. Six quads have 24 corners,
  // so a count of 8 shows that corners are shared.
  ShaderModelGroupRecord r{cube_, 0, 0, 0, 0};
  EXPECT_EQ(TWModelShade(kShaderModel_GETG, sizeof r, &r), 0);
  EXPECT_EQ(r.vertexCount, 8u);
  EXPECT_EQ(r.facetCount, 6u);
  EXPECT_EQ(r.attributes, 0xC0000000u);
}

TEST_F(ShaderModelTest, BadRequestsWriteNothing) {
  ShaderModelVertexRecord v{};
  // The byte pattern makes a stray write show up in the comparison. The copy is taken after the
  // group is set, so both records start out equal.
  std::memset(&v, 0x5A, sizeof v);
  v.group = cube_;
  const ShaderModelVertexRecord before = v;
  // The results tell the refusals apart: -2 for a record size that does not match, -1 for an
  // unknown selector, -3 for a missing record or a number out of range.
  EXPECT_EQ(TWModelShade(kShaderModel_GETV, 80, &v), -2);
  EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0);
  EXPECT_EQ(TWModelShade(Atlas::MakeFourCC("XXXX"), sizeof v, &v), -1);
  EXPECT_EQ(TWModelShade(kShaderModel_GETV, sizeof v, nullptr), -3);
  void* refs[4] = {};
  scene_->Finish();
  ASSERT_TRUE(BuildShaderModelTables());
  // Numbers outside 1 .. n (6 facets, 8 vertices), also where first + count
  // passes 2^32.
  for (const auto& [selector, n] : {std::pair{kShaderModel_FREF, 6u}, std::pair{kShaderModel_VREF, 8u}}) {
    struct Case {
      std::uint32_t first, count;
      std::int32_t result;
    } cases[] = {{0, 1, -3},          {n, 2, -3},          {n + 1, 1, -3}, {1, n + 1, -3},
                 {0xFFFFFFFFu, 2, -3}, {2, 0xFFFFFFFFu, -3}, {n, 1, 0},      {1, 4, 0}};
    // With n = 6, {6, 2} asks for facets 6 and 7, and 7 does not exist. {0xFFFFFFFF, 2} adds up to
    // 1 in 32 bits, so a range check on the wrapped sum would let it through.
    for (const Case& c : cases) {
      // Cleared for each case, so that a reference left by an accepted request is not taken for a
      // write by a refused one.
      std::fill(refs, refs + 4, nullptr);
      ShaderModelRefRecord r{cube_, c.first, c.count, refs};
      EXPECT_EQ(TWModelShade(selector, sizeof r, &r), c.result) << Atlas::FourCCText(selector) << " " << c.first
                                                                  << " + " << c.count;
      if (c.result != 0) {
        EXPECT_EQ(refs[0], nullptr);
      }
    }
  }
}

// A group with a shader but no vertices or facets: empty answers, and every
// reference refused.
TEST_F(ShaderModelTest, AGroupWithNoVerticesHasNothingToReference) {
  GroupRec* empty = scene_->AddGroup();
  empty->attachments = &shader_;
  scene_->Finish();
  ASSERT_TRUE(BuildShaderModelTables());
  // The sevens must be overwritten: a zero count is an answer here, not a field left alone.
  ShaderModelGroupRecord g{empty, 7, 7, 7, 0};
  ASSERT_EQ(TWModelShade(kShaderModel_GETG, sizeof g, &g), 0);
  EXPECT_EQ(g.vertexCount, 0u);
  EXPECT_EQ(g.facetCount, 0u);
  void* refs[1] = {};
  for (const std::uint32_t selector : {kShaderModel_FREF, kShaderModel_VREF}) {
    // Number 1 is already past the end of an empty group, yet a count of 0 succeeds, even with no
    // array to write to.
    ShaderModelRefRecord none{empty, 1, 0, nullptr};
    EXPECT_EQ(TWModelShade(selector, sizeof none, &none), 0) << "no references asked";
    ShaderModelRefRecord one{empty, 1, 1, refs};
    EXPECT_EQ(TWModelShade(selector, sizeof one, &one), -3);
    EXPECT_EQ(refs[0], nullptr);
  }
  empty->attachments = nullptr;
}

// A plug-in's records and reference arrays need not be aligned.
TEST_F(ShaderModelTest, RecordsAtAnyAddressAreAnswered) {
  scene_->Finish();
  ASSERT_TRUE(BuildShaderModelTables());
  // One spare byte after an 8-aligned start makes bytes + 1 an odd address for certain. Records go
  // in and out by memcpy, as using a misaligned pointer directly is undefined in C++.
  alignas(8) unsigned char bytes[1 + sizeof(ShaderModelFacetRecord)] = {};
  alignas(8) unsigned char array[1 + 2 * sizeof(void*)] = {};
  unsigned char* at = bytes + 1;
  ShaderModelGroupRecord g{};
  g.group = cube_;
  std::memcpy(at, &g, sizeof g);
  ASSERT_EQ(TWModelShade(kShaderModel_GETG, sizeof g, at), 0);
  std::memcpy(&g, at, sizeof g);
  EXPECT_EQ(g.vertexCount, 8u);
  EXPECT_EQ(g.facetCount, 6u);

  unsigned char* refs = array + 1;  // odd as well
  ShaderModelRefRecord r{cube_, 1, 2, reinterpret_cast<void**>(refs)};
  std::memcpy(at, &r, sizeof r);
  ASSERT_EQ(TWModelShade(kShaderModel_FREF, sizeof r, at), 0);
  void* first = nullptr;
  std::memcpy(&first, refs, sizeof first);
  ShaderModelFacetRecord f{};
  f.group = cube_;
  f.facet = first;
  std::memcpy(at, &f, sizeof f);
  ASSERT_EQ(TWModelShade(kShaderModel_GETF, sizeof f, at), 0);
  std::memcpy(&f, at, sizeof f);
  EXPECT_EQ(f.corners, 4u);
}

TEST_F(ShaderModelTest, FacetReferencesCrossPages) {
  GroupRec* many = scene_->AddGroup();
  many->attachments = &shader_;
  // Enough triangles to fill more than one page. Each lies at its own depth, so a position read
  // later tells which facet it came from.
  for (int i = 0; i < 300; ++i)
    scene_->AddFacet(many, {{0, 0, 10.0 + i}, {1, 0, 10.0 + i}, {0, 1, 10.0 + i}});
  scene_->Finish();
  ASSERT_TRUE(BuildShaderModelTables());
  // The group's facets in scene order, against which the references are checked. References count
  // from 1, so number 250 is own[249].
  std::vector<const Facet*> own;
  for (const Facet* f : scene_->AllFacets())
    if (f->group == many) own.push_back(f);
  void* refs[11] = {};
  // Numbers 250 to 260: refs[6] is number 256, the last of the first page, and refs[7] is 257.
  // Neighbours within a page lie facetSize bytes apart, these two do not.
  ShaderModelRefRecord r{many, 250, 11, refs};
  ASSERT_EQ(TWModelShade(kShaderModel_FREF, sizeof r, &r), 0);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(refs[i], own[249 + i]) << "number " << 250 + i;
  EXPECT_NE(static_cast<char*>(refs[7]) - static_cast<char*>(refs[6]), std::ptrdiff_t(many->facetSize))
      << "257 starts the second page";

  ShaderModelFacetRecord f{};
  // The record's group stays null: the facet reference alone is enough for this request.
  f.facet = refs[0];
  ASSERT_EQ(TWModelShade(kShaderModel_GETF, sizeof f, &f), 0);
  EXPECT_EQ(f.corners, 3u);
  EXPECT_EQ(f.vertex[0], own[249]->vertex[0]);

  // The scene's coordinates were never projected: in a ray-traced frame a
  // shader reads the second coordinates, which hold them.
  gRenderScene.RayTracingActive = true;
  ShaderModelVertexRecord v{};
  v.group = many;
  // The second corner of the triangle with i = 249, added as (1, 0, 259).
  v.vertex = f.vertex[1];
  ASSERT_EQ(TWModelShade(kShaderModel_GETV, sizeof v, &v), 0);
  EXPECT_EQ(v.position[0], 1);
  EXPECT_EQ(v.position[2], 10.0 + 249);
  v.vertex = nullptr;
  EXPECT_EQ(TWModelShade(kShaderModel_GETV, sizeof v, &v), -3) << "no vertex reference";
  many->attachments = nullptr;
}

// Shader rays from a point at the eye towards the cube.
class ShaderRayTest : public ShaderModelTest {
 public:
  // Call once per test, before any ray. The tree is built from the finished scene, and the frame
  // keeps raw pointers to pool_, poolTable_ and depth_, so pool_ must not be resized afterwards.
  void Finish(std::uint32_t depth) {
    cube_->attachments = nullptr;
    scene_->Finish();
    BuildBSPTree();
    // One record for each level from 0 to the limit: a depth of 2 needs three.
    pool_.assign(depth + 1, RayRecord{});
    poolTable_[0] = pool_.data();
    RayTracerFrame& f = theRayFrame;
    f.recursionDepth = depth;
    f.threadCount = 1;
    f.rayPools = poolTable_;
    f.poolDepth = depth_;
    gRenderScene.background.colour = ARGB{255, 0, 0, 255};
    v_.normal[2] = -1;
    // Non-zero values, so that the test can see that a ray leaves the caller's own effect values
    // as they were.
    v_.efxValue = 0.5f;
    v_.efxScale[0] = 0.25f;
    BuildOriginVolumeList(&v_);
  }
  ShaderVarsRec v_{};
  std::vector<RayRecord> pool_;
  RayRecord* poolTable_[1] = {};
  std::uint32_t depth_[1] = {};
};

TEST_F(ShaderRayTest, DistancesColoursAndTheRecursionLimit) {
  Finish(2);
  // Open rays search up to the scene's diameter: the point is near the cube.
  const double origin[3] = {0.25, 0.5, 8.25}, ahead[3] = {0, 0, 1}, away[3] = {0, 0, -1};
  double distance = -1;
  // Without a colour only the distance is asked. The ray starts at z = 8.25 and meets the face at
  // z = 9, hence 0.75.
  ShaderRay(&v_, nullptr, &distance, ahead, origin);
  EXPECT_DOUBLE_EQ(distance, 0.75) << "the front face at z = 9";
  EXPECT_FLOAT_EQ(v_.efxValue, 0.5f);
  EXPECT_FLOAT_EQ(v_.efxScale[0], 0.25f);

  float colour[3] = {-1, -1, -1};
  ShaderRay(&v_, colour, &distance, away, origin);
  EXPECT_EQ(distance, 0) << "a miss";
  EXPECT_FLOAT_EQ(colour[2], 1) << "the background";
  EXPECT_EQ(depth_[0], 0u);

  depth_[0] = 2;  // the pool is at the recursion limit
  // The ray that hit before now gives distance 0 and black, not the background's blue. Starting
  // from 1 shows that the zeros were written.
  std::fill(colour, colour + 3, 1.0f);
  ShaderRay(&v_, colour, &distance, ahead, origin);
  EXPECT_EQ(distance, 0);
  EXPECT_EQ(colour[0], 0);
  EXPECT_EQ(colour[2], 0);
  EXPECT_EQ(depth_[0], 2u);
}

}  // namespace
