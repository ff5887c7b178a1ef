// Group set-up: flags from the records, maps and shaders, and the layout of
// the facet and coordinate records.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "later_stage_doubles.h"
#include "override_fixture.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"

namespace {

class GroupSetupTest : public OverrideTest {
 protected:
  // A fresh group without a layout.
  static GroupRec* Fresh() {
    GroupRec* g = InitGroup(-1, nullptr, false);
    g->flags |= kGroupPrepare;
    return g;
  }
  // An enabled texture map on texture set `set`.
  static TextureMapRec* Map(GroupRec* g, int set, std::uint32_t flags = kMapActive) {
    auto* m = static_cast<TextureMapRec*>(AllocateMemoryBlock(sizeof(TextureMapRec)));
    std::memset(m, 0, sizeof *m);
    m->kind = kAttachTextureMap;
    m->recordSize = sizeof *m;
    m->flags = flags;
    m->shaderMode = 2 | (set ? 0x20 : 0);
    auto* a = reinterpret_cast<GroupAttachment*>(m);
    if (g->lastAttachment) {
      g->lastAttachment->next = a;
    } else {
      g->attachments = a;
    }
    g->lastAttachment = a;
    return m;
  }
};

TEST_F(GroupSetupTest, AGroupWithoutOptionalDataHasTheSmallestLayouts) {
  for (bool rayTraced : {false, true}) {
    SCOPED_TRACE(rayTraced ? "ray traced" : "scan line");
    gRenderScene.RayTracingActive = rayTraced;
    GroupRec* g = Fresh();
    SetupGroup(g, false);
    // The facet record without (and with) its eye-space plane; the coordinate
    // with its position only (and its eye position); no optional section.
    EXPECT_EQ(g->facetSize, rayTraced ? sizeof(Facet) : offsetof(Facet, plane));
    EXPECT_EQ(g->coordSize, rayTraced ? sizeof(Coord) : offsetof(Coord, eyePosition));
    EXPECT_EQ(g->normalOffset, g->coordSize);
    EXPECT_EQ(g->blurOffset, g->coordSize);
    EXPECT_EQ(g->coordChunkBytes, 256 * g->coordSize + 16);
    EXPECT_EQ(GetNumTextureSpacesUV(g), 0);
    EXPECT_EQ(GetNumBumpSpacesUV(g), 0);
    // The layout is fixed once.
    g->flags |= kGroupVertexBlur;
    SetupGroup(g, false);
    EXPECT_EQ(g->blurOffset, g->coordSize);
  }
}

TEST_F(GroupSetupTest, MapsOfTheSecondSetOnStillVerticesStoreNoCoordinates) {
  GroupRec* g = Fresh();
  g->flags |= 0x8000000;  // the model has texture vertices
  TextureMapRec* a = Map(g, 1);
  TextureMapRec* b = Map(g, 1);
  SetupGroup(g, false);
  EXPECT_FALSE(g->flags & 0x40000000);
  EXPECT_EQ(a->blend & 0x300, 0x300u);
  EXPECT_EQ(b->blend & 0x300, 0x300u);
  EXPECT_TRUE(g->mapFlags & 0x4000000);
  EXPECT_EQ(g->textureOffset[0], g->bumpOffset[0]);
  EXPECT_EQ(GetMapIndexUV(g, a), -1);
  EXPECT_EQ(g->shadingMode, 3);  // a group with attachments
}

TEST_F(GroupSetupTest, OneBumpMapOnTheSecondSetStoresOneBumpFrame) {
  GroupRec* g = Fresh();
  g->mapFlags |= 0x800000;  // vertices move: both sets are stored per vertex
  TextureMapRec* bump = Map(g, 1, kMapActive | kMapNeedsBumpFrame);
  Map(g, 0);
  g->flags |= 0x8000000;
  SetupGroup(g, false);
  ASSERT_TRUE(g->flags & 0x40000000);
  EXPECT_EQ(g->secondBumpOnly, 1u);
  EXPECT_EQ(g->bumpOffset[0], g->bumpOffset[1]);
  EXPECT_EQ(g->blurOffset - g->bumpOffset[0], 36u);  // one 3x3 float frame
  EXPECT_NE(g->textureOffset[0], g->textureOffset[1]);
  EXPECT_EQ(GetNumTextureSpacesUV(g), 2);
  EXPECT_EQ(GetNumBumpSpacesUV(g), 1);
  EXPECT_EQ(GetMapIndexUV(g, bump), 1);
  EXPECT_EQ(GetMapIndexBumpUV(g, bump), 0);
}

TEST_F(GroupSetupTest, AttributeRecordsAreBoundedAndShapeTheShading) {
  GATRRecord r = gJobDefaults.gatr;
  r.real14 = 0;   // specular exponent
  r.flags0 = 0;   // shading mode 1 when the frame allows it
  gRenderScene.shadingLevel = 3;
  GroupRec* g = Fresh();
  SetupAttributes(g, &r);
  EXPECT_FLOAT_EQ(g->attributes.word[36], 0.000005f);
  EXPECT_EQ(g->shadingMode, 1);

  r.flags0 = static_cast<std::int16_t>(0xFF00);  // wireframe
  GroupRec* wire = Fresh();
  SetupAttributes(wire, &r);
  EXPECT_EQ(wire->shadingMode, 0);
  EXPECT_TRUE(wire->flags & kGroupWireframe);
  Map(wire, 0);
  SetupGroup(wire, false);
  EXPECT_EQ(wire->shadingMode, 3);
}

// The material record carries the glossy rays' settings; the default
// record's amounts of 0 blur nothing.
TEST_F(GroupSetupTest, TheAttributeRecordGivesTheBlurOfReflectionsAndRefractions) {
  GATRRecord r = gJobDefaults.gatr;
  GroupRec* sharp = Fresh();
  SetupAttributes(sharp, &r);
  EXPECT_EQ(sharp->reflectionBlur[0] * sharp->reflectionBlur[1], 0);
  EXPECT_EQ(sharp->refractionBlur[0] * sharp->refractionBlur[1], 0);

  r.value120 = std::bit_cast<std::int32_t>(0.5f);  // reflection amount
  r.value124 = std::bit_cast<std::int32_t>(2.0f);  // refraction amount
  r.value128 = 1;                                  // reflection jitter by position
  r.int132 = 6;
  r.real136 = 12;
  r.int144 = 3;
  r.real148 = 7;
  GroupRec* g = Fresh();
  SetupAttributes(g, &r);
  EXPECT_FLOAT_EQ(g->reflectionBlur[0], 0.5f);
  EXPECT_FLOAT_EQ(g->reflectionBlur[1], 12);
  EXPECT_EQ(g->reflectionBlurSamples, 6);
  EXPECT_EQ(g->reflectionBlurFlags, 1u);
  EXPECT_FLOAT_EQ(g->refractionBlur[0], 2);
  EXPECT_FLOAT_EQ(g->refractionBlur[1], 7);
  EXPECT_EQ(g->refractionBlurSamples, 3);

  // Amounts and angles that are no finite numbers blur nothing.
  struct Bad {
    float amount, angle;
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  for (const Bad& b : {Bad{inf, 12}, Bad{-inf, -12}, Bad{1, inf}, Bad{nan, 12}}) {
    SCOPED_TRACE(testing::Message() << b.amount << " x " << b.angle);
    r.value120 = r.value124 = std::bit_cast<std::int32_t>(b.amount);
    r.real136 = r.real148 = b.angle;
    GroupRec* bad = Fresh();
    SetupAttributes(bad, &r);
    EXPECT_FALSE(bad->reflectionBlur[0] * bad->reflectionBlur[1] > 0);
    EXPECT_FALSE(bad->refractionBlur[0] * bad->refractionBlur[1] > 0);
    for (float x : {bad->reflectionBlur[0], bad->reflectionBlur[1], bad->refractionBlur[0], bad->refractionBlur[1]})
      EXPECT_TRUE(std::isfinite(x));
  }
}

TEST_F(GroupSetupTest, ATextureSetOfMoreThan1024MapsIsRefusedBeforeItsListOverflows) {
  GroupRec* g = Fresh();
  for (int i = 0; i < kMaxTextureSetMaps + 1; ++i) Map(g, 0);
  g->flags |= 0x8000000;
  SetupGroup(g, false);
  EXPECT_EQ(ErrorId(), "GRPR 27");
  EXPECT_NE(ErrorText().find("1025"), std::string::npos);
  EXPECT_EQ(g->coordSize, 0u);
}

TEST_F(GroupSetupTest, ShadersJoinTheirTextureSetsAndFlagTheGroup) {
  gRenderScene.rtShaders = true;
  GroupRec* g = Fresh();
  // An instance as the shader set-up leaves it: its kind word and the
  // words the library answered in thread 0's record.
  auto* s = static_cast<ShaderInstance*>(AllocateMemoryBlock(sizeof(ShaderInstance)));
  std::memset(s, 0, sizeof *s);
  s->head = GroupAttachment{kAttachShader, sizeof *s, nullptr};
  s->kindWord = 0x20 | 3;  // second set
  s->threadCount = 1;
  s->threadRecords = static_cast<ShaderCallRecord*>(AllocateMemoryBlock(sizeof(ShaderCallRecord)));
  std::memset(static_cast<void*>(s->threadRecords), 0, sizeof(ShaderCallRecord));
  s->threadRecords[0].resultFlags = 0x4000 | 0x40000;  // displaces, ray traced
  s->threadRecords[0].needs = 0x4;
  g->attachments = g->lastAttachment = &s->head;
  SetupGroup(g, false);
  EXPECT_EQ(g->mapFlags & 0xE0000000u, 0xE0000000u);
  EXPECT_TRUE(g->attributeFlags & 0x8000000);
  EXPECT_TRUE(g->modifyFlags & 0x4);
  EXPECT_TRUE(g->attributeFlags & 0x2);  // from the modify mask
  EXPECT_TRUE(g->flags & 0x40000000);   // displaced vertices keep their coordinates
  EXPECT_EQ(GetShaderIndexUV(g, s), 0);
}

TEST_F(GroupSetupTest, PluginSlotsAreAppliedAgainAtSetUp) {
  GroupRec* g = Fresh();
  g->overrides->info = gJobDefaults.ginf;
  g->overrides->info.infoFlags = 0x80000000u | 0x40000;  // not to be prepared, culled on one side
  g->overrides->presence = kOverrideInfo;
  SetupVertexFlags(g, 0x40000000);  // the plug-in delivers normals
  SetupGroup(g, false);
  EXPECT_FALSE(g->flags & kGroupPrepare);
  EXPECT_EQ(g->cullSide, 2);
  EXPECT_NE(g->overrides->info.infoFlags & 0x400000, 0u);  // the plug-in's vertex data reach the slot
  EXPECT_TRUE(g->flags & kGroupStoresNormals);
  EXPECT_EQ(g->colorOffset - g->normalOffset, 12u);
}

}  // namespace
