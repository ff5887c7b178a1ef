// The shading of a facet's blocks: the facet set-up of the steppers, the
// packed words of CalcColor and the compositing of the painters.
#include <cmath>
#include <cstring>

#include "light_doubles.h"
#include "render_scene_fixture.h"
#include "renderer/Source/CalcColor.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/FacetPainters.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/PackedWords.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"

namespace {

// Drives single facets through the shading steps and compares the packed words with exact values.
// RunStages prepares a group's facets, InitUV sets up the steppers for ctx_.facet, and CalcColor
// then leaves its answer in ctx_.outColour and ctx_.outTransmission, so the three must run in that
// order. The tests share the global gRenderScene and one ShadeContext per fixture; those that go
// through several scenes clear the scene before building the next group. Words are written here as
// four bytes with alpha first, then red, green and blue.
std::uint32_t Word(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  const std::uint8_t bytes[4] = {a, b, c, d};
  return PackedWord(bytes);
}

class LitShadingTest : public RenderSceneTest {
 protected:
  // The base set-up comes first because the steppers borrow its buffers: they live in the first
  // slot row, and stepperLimit is that buffer's slot count. InitShadeVars follows the reset of
  // ctx_, which would otherwise wipe what it sets.
  void SetUp() override {
    RenderSceneTest::SetUp();
    gLights = LightDoubles{};
    ThreadStorage(1);
    ctx_ = ShadeContext{};
    InitShadeVars(ctx_, mask_);
    ctx_.steppers = reinterpret_cast<Stepper*>(gRenderScene.buffers.slotRows[0]);
    ctx_.stepperLimit = gRenderScene.buffers.maxSlots;
  }

  // A quadrilateral square to the view at depth 10 over the middle of the frame.
  GroupRec* Square(std::uint32_t coordSize = 0) {
    GroupRec* g = MakeGroup();
    // The sizes are set before the corners are added, so the quad's coordinates are laid out with
    // the extra room.
    if (coordSize) SetRecordSizes(g, kFacetBaseSize, coordSize);
    g->flags |= kGroupHiddenSurface;
    const double c[4][3] = {{-0.5, -0.5, 10}, {0.5, -0.5, 10}, {0.5, 0.5, 10}, {-0.5, 0.5, 10}};
    AddQuad(g, c);
    return g;
  }
  // Shades the sample (0, 0) of the group's first facet and leaves the result in ctx_. A caller
  // that has shaded another group with the same context clears ctx_.group beforehand.
  Facet* Shade(GroupRec* g) {
    RunStages(g);
    Facet* f = Facets(g)[0];
    ctx_.facet = f;
    InitUV(&ctx_);
    CalcColor(&ctx_, 0, 0, 0, 0);
    return f;
  }

  ShadeContext ctx_;
  std::uint8_t mask_[8] = {};
};

TEST_F(LitShadingTest, PackedWordsFollowTheDitherTheGammaAndTheClamps) {
  std::uint32_t seed = 1;
  EXPECT_EQ(DitherByte(To12Bit(0.5f), NextDither(&seed)), 128);
  EXPECT_EQ(seed, 1u);  // no random dither: the seed does not move
  // Above 1 or below 0 (the alpha of an over-bright map, a colour pulled
  // negative) the value is held to the byte range.
  EXPECT_EQ(DitherByte(To12Bit(1.5f), 15), 255);
  EXPECT_EQ(DitherByte(To12Bit(-0.3f), 8), 0);
  std::int32_t table[4097];
  // The table has 4097 entries, 0 to 4096. Inputs of -0.3 and 2.0 lie outside it and must be held
  // to its ends before the lookup, which then gives 0 and 4080.
  for (int i = 0; i <= 4096; ++i) table[i] = std::min(i, 4080);
  gRenderScene.gamma.outputOn = true;
  gRenderScene.gamma.outputReduction = table;
  EXPECT_EQ(Gamma12(To12Bit(-0.3f)), 0);
  EXPECT_EQ(Gamma12(To12Bit(2.0f)), 4080);
  gRenderScene.randomDither = true;
  // One step takes the seed from 1 to 1103527590, and the dither is its top four bits: 1103527590
  // >> 28 = 4. The shift keeps the value within 0 to 15.
  const std::uint32_t d = NextDither(&seed);
  EXPECT_EQ(seed, 1u * 1103515245u + 12345u);
  EXPECT_EQ(d, seed >> 28);
}

TEST_F(LitShadingTest, CompositingBehindACellFollowsWhatShowsThroughIt) {
  struct Case {
    const char* name;
    std::uint32_t cell, transmission, colour, colourTransmission;
    std::uint32_t expectedCell, expectedTransmission;
    bool finished;
  };
  const std::uint32_t opaque = OpaqueTransmission();
  // In the first case a transmission of 128 lets about half of the colour behind through: 200 *
  // 128 / 255 gives 100 and 100 * 128 / 255 gives 50, added to the cell's 40. In the last, red
  // passes in full and the opaque sample closes the cell.
  const Case cases[] = {
      {"opaque sample behind half transmission", Word(255, 40, 40, 40), Word(255, 128, 128, 128),
       Word(255, 200, 100, 0), opaque, Word(255, 40 + 100, 40 + 50, 40 + 0), opaque, true},
      {"new colour of alpha 0", Word(255, 40, 40, 40), Word(255, 128, 128, 128), Word(0, 200, 100, 0), opaque,
       Word(255, 40, 40, 40), Word(255, 128, 128, 128), false},
      {"empty cell takes the sample", 0, 0, Word(200, 1, 2, 3), Word(255, 9, 9, 9), Word(200, 1, 2, 3),
       Word(255, 9, 9, 9), false},
      {"both alphas 255", Word(255, 0, 0, 0), Word(255, 255, 0, 0), Word(255, 255, 0, 0), opaque,
       Word(255, 255, 0, 0), opaque, true},
  };
  for (const Case& c : cases) {
    // ApplyTransColor updates both words in place, so the case's own words are copied first.
    std::uint32_t C = c.cell, T = c.transmission;
    ApplyTransColor(&C, &T, c.colour, c.colourTransmission);
    EXPECT_EQ(C, c.expectedCell) << c.name;
    EXPECT_EQ(T, c.expectedTransmission) << c.name;
    // A cell is finished once nothing further behind it can show, which is the negation of
    // StillTransmits.
    EXPECT_EQ(!StillTransmits(C, T), c.finished) << c.name;
  }
  // Saturated white with a set transmission is finished as well.
  EXPECT_FALSE(StillTransmits(Word(255, 255, 255, 255), Word(255, 128, 0, 0)));
  // In the GI buffer pass nothing is composited.
  gRenderScene.gGatherGI = true;
  // These are the words of the first case above, which composited to 140, 90 and 40; an unchanged
  // 40 therefore comes from the GI flag alone.
  std::uint32_t C = Word(255, 40, 40, 40), T = Word(255, 128, 128, 128);
  ApplyTransColor(&C, &T, Word(255, 200, 100, 0), OpaqueTransmission());
  EXPECT_EQ(C, Word(255, 40, 40, 40));
}

TEST_F(LitShadingTest, TheBlockColumnMarksAColourWithAlpha254) {
  // The alpha 254 turns into 255 on an even column and 253 on an odd one, so the parity can be
  // read back from the alpha. An empty word stays 0 and gains no mark.
  EXPECT_EQ(WordByte(MarkedColour(Word(254, 9, 9, 9), 0), 0), 255);
  EXPECT_EQ(WordByte(MarkedColour(Word(254, 9, 9, 9), 1), 0), 253);
  EXPECT_EQ(MarkedColour(0, 1), 0u);
  // Through the frame: a facet of alpha 254 in 4 x 4 blocks.
  gRenderScene.anyShadingOption = true;
  GroupRec* g = Square();
  RunStages(g);
  // The colours are written after RunStages, which computes the facets' flat colours and would
  // overwrite an earlier value.
  for (Facet* f : Facets(g)) f->color = ARGB{254, 10, 20, 30};
  gRenderScene.counters.facetTotal = g->facetCount;
  RendererPreferences().threadCount = 1;
  const Rows rows = ShadeSamples();
  ASSERT_EQ(Error().kind, 0) << ErrorId();
  int even = 0, odd = 0;
  for (const auto& [row, bytes] : rows)
    for (std::size_t j = 0; j < bytes.size() / 4; ++j) {
      // Red 10 was given to the group's facets above, so it tells their cells from the background.
      if (bytes[4 * j + 1] != 10) continue;  // not the facet
      const std::int32_t column = static_cast<std::int32_t>(j) + gRenderScene.frameWindow.firstColumn;
      // Parity counts from the frame's first column, not from column 0. If the frame began at -79,
      // column -78 would be the second cell and so odd.
      const bool oddColumn = ((column - gRenderScene.frameWindow.firstColumn) & 1) != 0;
      EXPECT_EQ(bytes[4 * j], oddColumn ? 253 : 255) << row << " " << j;
      (oddColumn ? odd : even)++;
    }
  // Without these counts the loop would also pass when no cell showed the facet.
  EXPECT_GT(even, 100);
  EXPECT_GT(odd, 100);
}

// A flat facet without maps has nothing to interpolate: its colour was computed once for the
// facet, so InitUV makes no steppers and CalcColor just packs that colour with an opaque
// transmission.
TEST_F(LitShadingTest, AnUnlitFacetPacksItsOwnColour) {
  for (float& c : gRenderScene.ambientColour) c = 1;  // its flat shading keeps the colour
  GroupRec* g = Square();
  Facet* f = Shade(g);
  (void)f;
  EXPECT_EQ(ctx_.outColour, Word(255, 200, 100, 50));
  EXPECT_EQ(ctx_.outTransmission, OpaqueTransmission());
  EXPECT_FALSE(ctx_.lit);
  EXPECT_EQ(ctx_.stepperCount, 0);
}

TEST_F(LitShadingTest, TransparencyFoldsIntoTheTransmissionWord) {
  struct Case {
    const char* name;
    float opacity, word31, transmission[3];
    std::uint32_t attributeFlags;
    std::uint32_t colour, expected;
  };
  // With the flag 0x400000 a red transmission of 0.25 becomes its root 0.5, packed as 128; without
  // the flag 0.25 is packed as 64. Opacity 0 overrides a transmission of 0 and gives the clear
  // word.
  const Case cases[] = {
      {"square root of the largest channel", 1, 1, {0.25f, 0, 0}, 0x400000, 0, Word(255, 128, 0, 0)},
      {"as it is without the flag", 1, 1, {0.25f, 0, 0}, 0, 0, Word(255, 64, 0, 0)},
      {"nothing passes: opaque", 1, 1, {0, 0, 0}, 0, 0, OpaqueTransmission()},
      {"opacity 0 passes everything", 0, 1, {0, 0, 0}, 0, 255, kClearTransmission},
  };
  for (const Case& c : cases) {
    ClearScene();
    GroupRec* g = Square();
    g->flags |= 0x8000 | kGroupTransparent | kGroupObjectBlur;
    g->attributeFlags = c.attributeFlags;
    g->attributes.word[56] = c.opacity;
    g->attributes.word[31] = c.word31;
    for (int k = 0; k < 3; ++k) g->attributes.word[9 + k] = c.transmission[k];
    float motion[3 * 64] = {};
    // The context outlives the case, so its group is cleared for InitUV to take this case's
    // attributes and not keep the previous ones.
    ctx_.group = nullptr;
    RunStages(g);
    ctx_.facet = Facets(g)[0];
    InitUV(&ctx_);
    ctx_.motionRow = motion;
    CalcColor(&ctx_, 0, 0, 0, 0);
    EXPECT_EQ(ctx_.outTransmission, c.expected) << c.name;
    // A colour of 0 in the table means that the case does not compare the colour.
    if (c.colour) EXPECT_EQ(ctx_.outColour, c.colour) << c.name;
    for (float m : motion) EXPECT_EQ(m, 0) << c.name;  // no motion vector written
  }
}

// A flat group's facets are fogged once, when they are pre-shaded.
TEST_F(LitShadingTest, AnAlphaThatDithersToZeroLeavesNoColour) {
  for (float& c : gRenderScene.ambientColour) c = 1;
  GroupRec* g = Square();
  g->attributeFlags = 0x100;  // fogged
  gRenderScene.shadingSwitchF = true;  // fog to alpha
  // Fog of 0.5 leaves alpha 0.5, or 128. Fog of 0.999 leaves 0.001, about a quarter of one byte
  // step, which packs to 0; the colour bytes must then vanish too, so the whole word is 0.
  for (float amount : {0.5f, 0.999f}) {
    // The fog is set before Shade because RunStages already works it into the flat facet's colour.
    SetFogAmount(amount);
    ctx_.group = nullptr;
    Shade(g);
    if (amount < 0.9f) {
      EXPECT_EQ(WordByte(ctx_.outColour, 0), 128);
    } else {
      EXPECT_EQ(ctx_.outColour, 0u);
    }
    ClearScene();
    g = Square();
    g->attributeFlags = 0x100;
  }
}

// A square whose points were displaced by (dx, dy) subpixels at the start
// of the exposure: the motion vector is kept from a tenth of a subpixel on.
TEST_F(LitShadingTest, SmallMotionIsNotStored) {
  // The camera at the start of the exposure equals the one at its end, so the points' own
  // displacement is the sole source of motion.
  gRenderScene.camera.blur = gRenderScene.camera.projection;
  struct Case {
    double dx, dy;
    bool stored;
  };
  // The first case moves about 0.07 subpixel in all and the last 0.09, both under the limit; 0.1
  // lies on it and is stored.
  const Case cases[] = {{0.05, 0.05, false}, {0.1, 0, true}, {-0.3, 0.2, true}, {0, 0.09, false}};
  for (const Case& c : cases) {
    ClearScene();
    // The blur point takes 12 bytes from byte 24, ending at 36, so records of 40 bytes hold it.
    GroupRec* g = Square(40);
    g->flags |= kGroupObjectBlur;
    g->blurOffset = 24;
    // A projection scales by focal / depth, so the inverse turns subpixels into eye units: with a
    // focal of 500, one subpixel at depth 10 would be 0.02.
    const double scale = 10 / gRenderScene.camera.projection.focal;  // subpixels to eye units at depth 10
    for (std::uint32_t i = 0; i < g->coordCount; ++i) {
      Coord* co = GetCoordIndex(g, i);
      const float blur[3] = {static_cast<float>(co->position[0] + c.dx * scale),
                             static_cast<float>(co->position[1] + c.dy * scale), static_cast<float>(co->position[2])};
      std::memcpy(reinterpret_cast<unsigned char*>(co) + 24, blur, sizeof blur);
    }
    float motion[3 * 80] = {};
    ctx_.group = nullptr;
    RunStages(g);
    ctx_.facet = Facets(g)[0];
    InitUV(&ctx_);
    ctx_.motionRow = motion;
    const std::int32_t x = 3, y = -2;
    CalcColor(&ctx_, x, y, x, y);
    // The row has three floats per pixel cell, and the shift folds the subsamples of a pixel into
    // one. If the first column were -80 and the shift 1, x = 3 would fall in cell 83 >> 1 = 41.
    const float* cell = motion + 3 * ((x - gRenderScene.frameWindow.firstColumn) >> gRenderScene.subsampleShift);
    if (c.stored) {
      // The vector points to where the surface was at the start of the exposure, so it has the
      // sign of the displacement.
      EXPECT_NEAR(cell[1], c.dx, 1e-3) << c.dx << " " << c.dy;
      EXPECT_NEAR(cell[2], c.dy, 1e-3) << c.dx << " " << c.dy;
    } else {
      EXPECT_EQ(cell[1], 0) << c.dx << " " << c.dy;
      EXPECT_EQ(cell[2], 0) << c.dx << " " << c.dy;
    }
  }
}

// Looks at the steppers that InitUV builds, before any colour is computed from them.
class StepperSetupTest : public LitShadingTest {
 protected:
  // A smooth-shaded triangle whose vertices store normals (and texture
  // coordinates when asked).
  GroupRec* Triangle(const double normals[3][3], bool texture = false) {
    GroupRec* g = MakeGroup();
    g->flags |= kGroupStoresNormals | (texture ? kGroupStoresTexture : 0);
    g->shadingMode = 2;
    // A record is the base, 12 bytes of normal, then 12 bytes of texture coordinates shared by
    // both sets. The bump and blur offsets point at its end, as neither is stored.
    g->normalOffset = kCoordBaseSize;
    g->textureOffset[0] = g->textureOffset[1] = kCoordBaseSize + 12;
    g->bumpOffset[0] = g->bumpOffset[1] = g->blurOffset = kCoordBaseSize + 24;
    SetRecordSizes(g, kFacetBaseSize, kCoordBaseSize + 24);
    const double p[3][3] = {{-0.5, -0.5, 10}, {0.5, -0.5, 10}, {0, 0.5, 10}};
    for (int i = 0; i < 3; ++i) {
      Coord* c = AddCoord(g, p[i][0], p[i][1], p[i][2]);
      const float n[3] = {static_cast<float>(normals[i][0]), static_cast<float>(normals[i][1]),
                          static_cast<float>(normals[i][2])};
      std::memcpy(reinterpret_cast<unsigned char*>(c) + kCoordBaseSize, n, sizeof n);
    }
    AddFacet(g, {0, 1, 2});
    RunStages(g);
    return g;
  }
  // Writes u per vertex with v = 0.5 and w = 0. It may follow RunStages because InitUV reads the
  // coordinates from the records.
  void SetTexture(GroupRec* g, const float u[3]) {
    for (std::uint32_t i = 0; i < 3; ++i) {
      const float uvw[3] = {u[i], 0.5f, 0};
      std::memcpy(reinterpret_cast<unsigned char*>(GetCoordIndex(g, i)) + kCoordBaseSize + 12, uvw, sizeof uvw);
    }
  }
};

TEST_F(StepperSetupTest, EqualNormalsGiveConstantSteppersAndAnAwayNormalIsReversed) {
  const double same[3][3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  ctx_.facet = Facets(Triangle(same))[0];
  InitUV(&ctx_);
  ASSERT_TRUE(ctx_.lit);
  // The three steppers are the normal's x, y and z; with equal normals their constant term a is
  // the whole value.
  EXPECT_EQ(ctx_.stepperCount, 3);
  EXPECT_FALSE(ctx_.normalsVary);
  EXPECT_FLOAT_EQ(ctx_.steppers[2].a, -1);

  // The second vertex's normal points away from the eye-facing facet normal.
  const double away[3][3] = {{0, 0.6, -0.8}, {0, -0.6, 0.8}, {0, 0.6, -0.8}};
  ClearScene();
  ctx_.facet = Facets(Triangle(away))[0];
  InitUV(&ctx_);
  ASSERT_TRUE(ctx_.lit);
  EXPECT_FALSE(ctx_.normalsVary);  // reversed, it equals the others
  EXPECT_NEAR(ctx_.steppers[1].a, 0.6, 1e-6);
  EXPECT_NEAR(ctx_.steppers[2].a, -0.8, 1e-6);
}

TEST_F(StepperSetupTest, AWrappedTextureSetInterpolatesAcrossTheSeam) {
  struct Case {
    float u[3];
    float expected[3];
  };
  // In the first case 0.9 and 0.1 are more than half a turn apart, so 0.1 is raised to 1.1 and u
  // runs the short way over the seam. In the second 1.25 is first brought to 0.25, which is near
  // enough to 0.5 for no shift.
  const Case cases[] = {{{0.9f, 0.1f, 0.1f}, {0.9f, 1.1f, 1.1f}}, {{1.25f, 0.5f, 0.5f}, {0.25f, 0.5f, 0.5f}}};
  const double same[3][3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  MapThreadState state{};
  // A planar map whose frame and scales leave the coordinates as they are,
  // repeated so that every facet is on it.
  TextureMapRec map{};
  map.kind = kAttachTextureMap;
  map.threadStates = &state;
  for (int k = 0; k < 4; ++k) map.transform[5 * k] = 1;
  map.scaleU = map.scaleV = map.scaleW = 1;
  map.buffer.useWidth = map.buffer.useHeight = 4;
  map.buffer.repeatU = map.buffer.repeatV = 2;
  for (const Case& c : cases) {
    ClearScene();
    GroupRec* g = Triangle(same, true);
    g->shadingMode = 1;  // unlit: the map's steppers come first
    g->mapFlags = 0x1000000;  // u wraps
    SetTexture(g, c.u);
    g->attachments = g->lastAttachment = reinterpret_cast<GroupAttachment*>(&map);
    ctx_.group = nullptr;
    ctx_.facet = Facets(g)[0];
    InitUV(&ctx_);
    // The map is a local, so it is taken off the group before it goes out of scope.
    g->attachments = g->lastAttachment = nullptr;
    ASSERT_EQ(ctx_.stepperCount, 3);
    EXPECT_TRUE(ctx_.hasMaps);
    const Stepper& s = ctx_.steppers[0];
    // The positions (0, 0), (1, 0) and (0, 1) are the facet's first, second and third vertex.
    EXPECT_NEAR(EvalStepper(s, true, 0, 0), c.expected[0], 1e-6);
    EXPECT_NEAR(EvalStepper(s, true, 1, 0), c.expected[1], 1e-6);
    EXPECT_NEAR(EvalStepper(s, true, 0, 1), c.expected[2], 1e-6);
  }
}

TEST_F(StepperSetupTest, AFacetOfAnotherGroupTakesThatGroupsAttributes) {
  const double same[3][3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  GroupRec* a = Triangle(same);
  GroupRec* b = Triangle(same);
  a->attributes.word[5] = 0.25f;
  b->attributes.word[5] = 0.75f;
  b->attributes.word[37] = 1.5f;
  ctx_.facet = Facets(a)[0];
  InitUV(&ctx_);
  EXPECT_FLOAT_EQ(ctx_.attributes.word[5], 0.25f);
  // ctx_.attributes is a working copy, so this change must not survive the move to a facet of
  // group b.
  ctx_.attributes.word[5] = 9;  // a sample's map changed it
  ctx_.facet = Facets(b)[0];
  InitUV(&ctx_);
  EXPECT_FLOAT_EQ(ctx_.attributes.word[5], 0.75f);
  EXPECT_EQ(ctx_.vars.group, b);
  // The ray tracer's surface list follows the group.
  ASSERT_EQ(ctx_.vars.surfaceVolumes.count, 1u);
  // The list counts from 1: with a count of one the surface is in entry 1, not entry 0.
  EXPECT_EQ(ctx_.vars.surfaceVolumes.entry[1].group, b);
}

}  // namespace

namespace {

// The light glow of a frame is no glow image: flat facets keep their colour.
TEST_F(LitShadingTest, FlatFacetsTakeTheGlowColourOnlyInAGlowImage) {
  for (float& c : gRenderScene.ambientColour) c = 1;
  for (std::int32_t layer : {0, 2}) {
    ClearScene();
    gRenderScene.GlowPass = true;  // a light glows
    // GlowPass is set in both turns, so the layer alone decides. At 0 the facet keeps 200 and 50;
    // at 2, the group's own layer, it takes the glow colour 0.5, or 128.
    gRenderScene.currentLayer = layer;
    GroupRec* g = Square();
    g->layer = 2;
    for (int k = 27; k < 30; ++k) g->attributes.word[k] = 0.5f;  // glow colour, no threshold
    RunStages(g);
    const ARGB c = Facets(g)[0]->color;
    EXPECT_EQ(c.red, layer ? 128 : 200) << layer;
    EXPECT_EQ(c.blue, layer ? 128 : 50) << layer;
  }
}

}  // namespace
