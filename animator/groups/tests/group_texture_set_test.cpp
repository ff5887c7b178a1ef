// Group textures in the shaded views, on an engine double that keeps the
// textures it is given: which maps show on a group, what is uploaded and
// released, and how the drawer is handed their projections.
#include "animator/groups/group_texture_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/tests/recording_engine.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/groups/tests/texture_scene.h"
#include "animator/views/TriD/trid_texture.h"
#include "framework/draw/image_buffer.h"
#include "animator/views/group_shading_state_services.h"
#include "animator/display/drawing/projection_params.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/groups/group_map_entries.h"
#include "animator/materials/maps/map_display_image.h"
#include "animator/palettes/strength_palette_services.h"
#include "animator/scene/hierarchy.h"
#include "animator/views/TriD/trid_texel_filter.h"

namespace {

using Engine3D::TriD_Texture;

// Keeps bare pointers to the textures it is given; the textures themselves belong to the map
// records' displayTexture. Nothing is drawn from them, so a test reads held, bound and the two
// counters to see what a GroupTextures set asked for.
class TextureEngine : public drawer_test::RecordingEngine {
 public:
  int MaxTextureUnits() override { return units; }
  // The counter goes up on each call, even for a texture already in held, so a needless second
  // upload shows in uploads although the set stays the same.
  void CreateTexture(TriD_Texture* t) override { held.insert(t), ++uploads; }
  bool HasTexture(TriD_Texture* t) override { return held.count(t) > 0; }
  void ReleaseTexture(TriD_Texture* t) override { held.erase(t), ++releases; }
  // Keeps the last texture bound to each unit, so bound[0] after a draw is the texture of the
  // first unit.
  void BindTextureUnit(int unit, TriD_Texture* t) override { bound[unit] = t; }

  // Tests lower this to make a group carry more maps than fit.
  int units = 8;
  std::set<TriD_Texture*> held;
  std::map<int, TriD_Texture*> bound;
  int uploads = 0, releases = 0;
};

class GroupTexturesTest : public ::testing::Test {
 protected:
  GroupTexturesTest() { engine.cullMode = 0; }
  // Looks the texture up by address in the double's own set, so it tells what the engine holds
  // now, whichever GroupTextures put it there.
  bool Held(const MapRecord* map) { return engine.held.count(map->displayTexture.get()) > 0; }
  // Points the drawer at the group's own vertices and faces, after clearing what an earlier draw
  // left. The pointers are borrowed from the model, so call this before DrawGroup and leave the
  // model in place until the draw is done.
  void Hang(Element* group) {
    drawer.Reset();
    drawer.vertices = Group_GetModel(group)->vertices.get();
    drawer.polygons = Group_GetModel(group)->faceSet.get();
  }

  // The drawer is built on the engine's address, so the engine stands before it. The scene comes
  // first and is therefore destroyed last, after the engine and drawer that point into its
  // textures and meshes.
  texture_test::TextureScene scene;
  TextureEngine engine;
  GeometryDrawer drawer{&engine, true};
};

TEST_F(GroupTexturesTest, AGroupsOwnMapsAreUploadedLastFirstUpToTheEnginesUnits) {
  GroupElement* g = scene.Quad();
  std::vector<MapRecord*> maps;
  for (int i = 0; i < 10; ++i) maps.push_back(scene.Map(g, 1));
  engine.units = 4;
  GroupTextures set(&engine, 0);
  // MapsFor lists all ten maps although the engine has 4 units. The limit is applied later, when
  // RegisterGroup uploads.
  const std::vector<MapRecord*>* chosen = set.MapsFor(g);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(*chosen, maps) << "the group's own maps in list order";
  set.RegisterGroup(g);
  // With 10 maps and 4 units the last four fit, indices 6 to 9, and the first six are left out.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Held(maps[std::size_t(i)]), i >= 6) << "map " << i;
  EXPECT_TRUE(maps[9]->displayTexture->HasImage());
  EXPECT_EQ(set.MapsFor(g), chosen) << "built once a pass";

  // A later pass on fewer units lets go of what no longer fits.
  engine.units = 1;
  // The engine still holds maps 6 to 9 from the pass before. With 1 unit, registering the group
  // releases 6, 7 and 8 and keeps 9.
  GroupTextures next(&engine, 0);
  next.RegisterGroup(g);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Held(maps[std::size_t(i)]), i == 9) << "map " << i;

  // Without the group's 'dtxe' byte nothing is shown.
  g->extraChannels = 0;
  // Map 9 is still held when this set starts, so the check below covers the release of an old
  // texture as well as the absence of new uploads.
  GroupTextures off(&engine, 0);
  off.RegisterGroup(g);
  for (MapRecord* m : maps) EXPECT_FALSE(Held(m));
}

TEST_F(GroupTexturesTest, ACameraProjectsOnlyWithItsOptionBitAndItsMapsGoWithThePass) {
  GroupElement* g = scene.Quad();
  MapRecord* own = scene.Map(g, 1);
  Element* quiet = scene.Camera(false);
  MapRecord* quietMap = scene.Map(quiet, 6);
  Element* projector = scene.Camera(true);
  MapRecord* cast = scene.Map(projector, 6);
  engine.CreateTexture(quietMap->displayTexture.get());  // left from an earlier pass
  {
    // Building the set is enough to release the quiet camera's map; no group has been registered
    // when this is checked.
    GroupTextures set(&engine, 0);
    EXPECT_FALSE(Held(quietMap)) << "a camera that does not project lets go of its maps";
    const std::vector<MapRecord*>* chosen = set.MapsFor(g);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(*chosen, (std::vector<MapRecord*>{cast, own})) << "the cameras' maps, then the group's";
    set.RegisterGroup(g);
    EXPECT_TRUE(Held(cast));
    EXPECT_TRUE(Held(own));
    // A camera projecting onto one other element leaves this group alone.
    Camera_Record(projector)->mapTargetMode = 2;
    Camera_Record(projector)->mapTarget = quiet;
    // A second set is needed because the first one has already built and kept its list for this
    // group, so a change to the camera would not show there.
    GroupTextures elsewhere(&engine, 0);
    EXPECT_EQ(*elsewhere.MapsFor(g), std::vector<MapRecord*>{own});
    Camera_Record(projector)->mapTargetMode = 1;
  }
  // The set was destroyed at the brace above, and its destructor released the camera's texture but
  // left the group's.
  EXPECT_FALSE(Held(cast)) << "the camera's texture goes with the pass";
  EXPECT_TRUE(Held(own)) << "the group's own stays for the next pass";

  // A set that only prepares a frame leaves the camera's texture to the
  // pass that draws with it.
  { GroupTextures preparing(&engine, 0, false); preparing.RegisterGroup(g); }
  // The texture was released with the earlier pass, so it is held now because the preparing set
  // uploaded it again, and its destructor, told by the third argument, did not take it away.
  EXPECT_TRUE(Held(cast));
}

TEST_F(GroupTexturesTest, TexturedModesDrawWithTheMapsProjectionsAndPlainOtherwise) {
  GroupElement* g = scene.Quad();
  MapRecord* map = scene.Map(g, 1);
  for (std::int32_t mode : {7, 8, 9}) {
    SCOPED_TRACE(mode);
    GroupTextures set(&engine, 0);
    set.RegisterGroup(g);
    Hang(g);
    // The double appends to its log on each draw, so the log is emptied for each mode; otherwise
    // the count of one projection would fail from the second mode on.
    engine.texCoords.clear();
    engine.bound.clear();
    ASSERT_TRUE(set.DrawGroup(g, drawer, mode));
    ASSERT_EQ(engine.texCoords.size(), 1u) << "one projection";
    EXPECT_EQ(engine.bound[0], map->displayTexture.get());
    EXPECT_FALSE(engine.texturing) << "texturing is off after the group";
    // DrawGroup takes its projections off the drawer again, so a later plain draw with the same
    // drawer does not pick them up.
    EXPECT_EQ(drawer.ProjectionCount(), 0);
    // The flat map of size 2 about the origin spans the quad once.
    std::vector<float> us;
    // Coordinates are stored three to a vertex with u first, so a step of 3 collects the u values
    // alone.
    for (std::size_t v = 0; v < engine.texCoords[0].size(); v += 3) us.push_back(engine.texCoords[0][v]);
    EXPECT_FLOAT_EQ(*std::min_element(us.begin(), us.end()), 0.0f);
    EXPECT_FLOAT_EQ(*std::max_element(us.begin(), us.end()), 1.0f);
  }
  // With textures off, or with no map in the engine, the group is drawn plainly.
  GroupTextures off(&engine, 0);
  off.texturesOff = true;
  off.RegisterGroup(g);
  Hang(g);
  engine.texCoords.clear();
  // Emptied so that a draw found below must come from this call and not from the textured loop
  // above.
  engine.draws.clear();
  EXPECT_TRUE(off.DrawGroup(g, drawer, 8));
  EXPECT_TRUE(engine.texCoords.empty());
  EXPECT_FALSE(engine.draws.empty()) << "still drawn";
  // Both sources of a texture are cut off: the ones left by earlier passes are dropped here, and
  // the cleared extraChannels below stops a new upload. DrawGroup then finds no map in the engine
  // and falls back to the plain draw.
  engine.held.clear();
  GroupTextures missing(&engine, 0);
  g->extraChannels = 0;  // nothing is uploaded
  missing.RegisterGroup(g);
  Hang(g);
  EXPECT_TRUE(missing.DrawGroup(g, drawer, 9));
  EXPECT_TRUE(engine.texCoords.empty());
}

// The children of a compound group show the compound group's maps; a
// plain parent lends its children nothing.
TEST_F(GroupTexturesTest, TheChildrenOfACompoundGroupShowItsMaps) {
  GroupElement* parent = scene.Quad();
  MapRecord* map = scene.Map(parent, 1);
  GroupElement* child = scene.Quad();
  Atlas::ObjectNodeSetParent(child, parent);
  // The hierarchy is numbered anew after each change of parent, here and again when the child is
  // detached at the end.
  Element_RenumberHierarchy();
  {
    GroupTextures set(&engine, 0);
    // A group with no maps to show gets an empty list, not a null pointer.
    EXPECT_TRUE(set.MapsFor(child)->empty()) << "the parent is no compound group";
  }
  // This flag is what makes the parent a compound group. A new set follows, because the one above
  // has already kept an empty list for the child.
  parent->sequenceOn = 1;
  GroupTextures set(&engine, 0);
  EXPECT_EQ(*set.MapsFor(child), std::vector<MapRecord*>{map});
  // The addresses are compared, not the contents: parent and child share the same vector, so the
  // compound group's maps are gathered once in a pass.
  EXPECT_EQ(set.MapsFor(child), set.MapsFor(parent)) << "one vector, kept for the compound group";
  set.RegisterGroup(child);
  EXPECT_TRUE(Held(map));
  Hang(child);
  engine.texCoords.clear();
  ASSERT_TRUE(set.DrawGroup(child, drawer, 8));
  ASSERT_EQ(engine.texCoords.size(), 1u) << "the child is drawn with the parent's map";
  EXPECT_EQ(engine.bound[0], map->displayTexture.get());
  // The child is detached again so that the scene is torn down with the two groups separate, as it
  // made them.
  Atlas::ObjectNodeSetParent(child, nullptr);
  Element_RenumberHierarchy();
}

// A group that maps by its texture-coordinate list ('dtxl') projects the
// list's points, not its positions.
TEST_F(GroupTexturesTest, AGroupMappingByItsCoordinateListProjectsThatList) {
  GroupElement* g = scene.Quad();
  scene.Map(g, 1);
  auto list = std::make_unique<CVertexListVec<Fxyz>>();
  // One point for each corner of the quad, at half its width. The flat map gives u = x / 2 + 0.5,
  // so -0.5 becomes 0.25 and 0.5 becomes 0.75, while the corners' own positions at -1 and 1 give 0
  // and 1.
  for (double x : {-0.5, -0.5, 0.5, 0.5}) {
    const double p[3] = {x, 0, 0};
    list->PushBack(p);
  }
  // The mesh takes over the list, so the test must not use it after this line.
  MeshSetUVList(g->mesh, std::move(list), 0);
  struct Case {
    std::uint8_t byList;
    float low, high;  // the u range drawn
  } cases[] = {{1, 0.25f, 0.75f}, {0, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.byList));
    // The list stays on the mesh in both cases; this byte alone decides whether it or the
    // positions are projected.
    g->coordinateList = c.byList;
    GroupTextures set(&engine, 0);
    Hang(g);
    set.RegisterGroup(g);
    engine.texCoords.clear();
    ASSERT_TRUE(set.DrawGroup(g, drawer, 8));
    ASSERT_EQ(engine.texCoords.size(), 1u);
    std::vector<float> us;
    for (std::size_t v = 0; v < engine.texCoords[0].size(); v += 3) us.push_back(engine.texCoords[0][v]);
    EXPECT_FLOAT_EQ(*std::min_element(us.begin(), us.end()), c.low);
    EXPECT_FLOAT_EQ(*std::max_element(us.begin(), us.end()), c.high);
  }
  // Takes the list off the mesh again once both cases have run.
  MeshSetUVList(g->mesh, nullptr, 0);
}

TEST_F(GroupTexturesTest, WhichMapsShowAndWithWhatRectangles) {
  GroupElement* g = scene.Quad();
  MapRecord* map = scene.Map(g, 1);
  map->startFrame = 5;
  map->cropRect = FWRect(1, 2, 30, 40);
  // The start frame itself counts as visible: with a start of 5, frame 4 hides the map and frame 5
  // shows it.
  EXPECT_FALSE(MapTextureVisible(map, g, 4)) << "before its start frame";
  EXPECT_TRUE(MapTextureVisible(map, g, 5));
  map->options |= kMapOptionOff;
  EXPECT_FALSE(MapTextureVisible(map, g, 5)) << "switched off";
  map->options &= ~kMapOptionOff;
  FWRect first, second;
  // An image map gives its crop rectangle for both results, whereas the shader map further down
  // gives a fixed square for both.
  MapTextureRects(map, &first, &second);
  EXPECT_EQ(first, FWRect(1, 2, 30, 40));
  EXPECT_EQ(second, first);

  MapRecord* shader = scene.Map(g, kProjectionShaderMap);
  shader->params.shaderValues = std::make_unique<ShaderValueSet>();
  MapTextureRects(shader, &first, &second);
  EXPECT_EQ(first, FWRect(0, 0, 127, 127)) << "whatever its crop says";
  EXPECT_EQ(second, FWRect(0, 0, 127, 127));
  EXPECT_TRUE(MapTextureVisible(shader, g, 0));
  // The shader map was visible one line earlier with the same frame and options, so this byte is
  // the sole cause of the change.
  g->drad = 0;
  EXPECT_FALSE(MapTextureVisible(shader, g, 0)) << "shader maps need the group's 'drad'";
  EXPECT_FALSE(MapTextureVisible(nullptr, g, 0));
}

TEST_F(GroupTexturesTest, AMapsImageIsReadOnlyWhenItsLocationChanges) {
  GroupElement* g = scene.Quad();
  MapRecord* map = scene.Map(g, 1);
  ASSERT_TRUE(MapTexturePrepare(map, &engine, 0));
  EXPECT_EQ(engine.uploads, 1);
  // The address is kept to show that the second prepare does not read the file again: a reread
  // would be expected to replace the image.
  const ImageBuffer* image = map->displayTexture->GetImage();
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(MapTexturePrepare(map, &engine, 0));
  EXPECT_EQ(map->displayTexture->GetImage(), image) << "the same location keeps its image";
  EXPECT_EQ(engine.uploads, 1) << "the engine holds it already";
  Atlas::FS_Locator other(scene.BandImage(32).c_str());
  other.SetKind(Atlas::MakeFourCC("PNGf"));
  map->imageFile.SetSource(other, false);
  // Emptying the engine makes the next prepare upload, so uploads goes from 1 to 2. The new width
  // of 32 shows separately that the image was read from the new location.
  engine.held.clear();
  ASSERT_TRUE(MapTexturePrepare(map, &engine, 0));
  EXPECT_EQ(map->displayTexture->GetImageBounds().Width(), 32);
  EXPECT_EQ(engine.uploads, 2);
  // A file that went leaves the texture without an image.
  Atlas::FS_Locator gone(scene.folder.Path("gone.png").c_str());
  map->imageFile.SetSource(gone, false);
  EXPECT_FALSE(MapTexturePrepare(map, &engine, 0));
}

TEST_F(GroupTexturesTest, TheViewsSlotsAreTheGroupTextures) {
  GroupTextures_Install();
  GroupElement* g = scene.Quad();
  MapRecord* map = scene.Map(g, 1);
  ASSERT_NE(GroupTextureSets::Get(), nullptr);
  ASSERT_NE(GroupShadingState::Get(), nullptr);
  // The preparation runs first: Begin names the engine and view, then each group is registered,
  // which uploads its maps.
  GroupShadingState::Get()->ShadingState_Begin(&engine, 0);
  GroupShadingState::Get()->ShadingState_RegisterGroup(g);
  EXPECT_TRUE(Held(map)) << "the frame's preparation uploads";
  // No group is registered on this set. Its draw still shows one projection because it finds the
  // texture the preparation left in the engine.
  std::unique_ptr<GroupTextureSet> set = GroupTextureSets::Get()->GroupTextureSet_Create(&engine, 0);
  ASSERT_NE(set, nullptr);
  Hang(g);
  EXPECT_TRUE(set->DrawGroup(g, drawer, 8));
  EXPECT_EQ(engine.texCoords.size(), 1u);
  GroupTextures_Forget();
  // Passing false takes out both services installed at the top, so the next test starts without
  // them.
  GroupTextures_Install(false);
  EXPECT_EQ(GroupTextureSets::Get(), nullptr);
  EXPECT_EQ(GroupShadingState::Get(), nullptr);
}

// The palette as the views see it: a current map and its active flag.
class PaletteDouble : public StrengthPaletteServices {
 public:
  GroupMapEntry* StrengthPalette_CurrentMap() override { return map; }
  bool StrengthPalette_Active() override { return active; }
  void StrengthPalette_SetCurrentMap(GroupMapEntry* m) override { map = m; }
  void StrengthPalette_Show() override {}
  void StrengthPalette_ToggleActive() override {}
  GroupMapEntry* map = nullptr;
  bool active = false;
};

TEST_F(GroupTexturesTest, ThePalettesMapShowsOnItsGroupInItsColourByStrength) {
  GroupTextures_Install();
  GroupElement* g = scene.Quad();
  GroupElement* other = scene.Quad();
  // The colour 0x00FF8000 reads as red 255, green 128, blue 0, and the map has four strengths, one
  // for each corner of the quad.
  GroupMapEntry* map = NewStrengthMap(g, FWStr<31>("Weights"), 0x00FF8000u, 1, 4);
  map->data = {0, 255, 51, 255};
  PaletteDouble palette;
  StrengthPaint paint;
  GroupTextureSetServices* slots = GroupTextureSets::Get();
  ASSERT_NE(slots, nullptr);
  EXPECT_FALSE(slots->Group_StrengthPaint(g, &paint)) << "no palette";
  // The palette is a local of this test, so it is uninstalled again before the function ends.
  StrengthPalette::Install(&palette);
  EXPECT_FALSE(slots->Group_StrengthPaint(g, &paint)) << "a palette without a map";
  palette.map = map;
  palette.active = true;
  ASSERT_TRUE(slots->Group_StrengthPaint(g, &paint));
  EXPECT_FALSE(slots->Group_StrengthPaint(other, &paint)) << "only the map's own group";
  ASSERT_NE(paint.colours, nullptr);
  ASSERT_EQ(paint.colours->colours.size(), 4u);
  // The first of the four values is skipped and the other three are red, green and blue from 0 to
  // 1; adding 0.5 rounds to the nearest byte. The lambda holds paint by reference, so after
  // another Group_StrengthPaint call it reads the new colours.
  auto rgb = [&](int i) {
    float c[4];
    paint.colours->GetColor(i, c);
    return std::vector<int>{int(c[1] * 255 + 0.5f), int(c[2] * 255 + 0.5f), int(c[3] * 255 + 0.5f)};
  };
  EXPECT_EQ(rgb(0), (std::vector<int>{0, 0, 0})) << "no strength: black";
  EXPECT_EQ(rgb(1), (std::vector<int>{255, 128, 0})) << "full strength: the map's colour";
  // Strength 51 is a fifth of 255. Red gives 255 / 5 = 51, and green gives 128 / 5 = 25.6, which
  // is cut to 25 and not rounded up to 26.
  EXPECT_EQ(rgb(2), (std::vector<int>{51, 25, 0}));
  // This is the map's colour at full strength, not scaled by the strength of a vertex.
  EXPECT_EQ(std::vector<int>(paint.paint, paint.paint + 3), (std::vector<int>{255, 128, 0}));
  EXPECT_TRUE(paint.outline) << "outlined while presses paint";
  // A map made without a colour shows grey; an image map is not painted.
  map->colour = 0;
  // Switching the palette off keeps the colours and drops just the outline, since the map is still
  // current.
  palette.active = false;
  ASSERT_TRUE(slots->Group_StrengthPaint(g, &paint));
  EXPECT_EQ(rgb(2), (std::vector<int>{51, 51, 51}));
  EXPECT_FALSE(paint.outline);
  map->entryKind = 2;
  EXPECT_FALSE(slots->Group_StrengthPaint(g, &paint));
  StrengthPalette::Install(nullptr);
  GroupTextures_Install(false);
  // The test deletes the entry itself, after the palette that pointed at it has been uninstalled.
  delete map;
}

TEST_F(GroupTexturesTest, AMapGivesItsTextureItsFaceModeRepeatsAndTexelFilter) {
  GroupElement* g = scene.Quad();
  MapRecord* map = scene.Map(g, 1);
  TriD_Texture* texture = map->displayTexture.get();
  // The filter hangs on the texture already, and the setup below changes it in place, so this
  // pointer can be read for the results afterwards.
  auto* filter = dynamic_cast<TexelFilter*>(texture->GetTexelFilter());
  ASSERT_NE(filter, nullptr);
  map->repeatH = 3, map->repeatV = 7;
  map->opacity = 0.25;
  map->channelUse = 3;
  map->mapFlags |= 1u << 4;  // luminance as grey
  map->options = 1u << 7;    // inverted colour, faces shown
  ASSERT_TRUE(MapRecordSetupDisplayTexture(*map, texture));
  // The repeat value 3 passes through as the wrap mode, while 7 matches no mode and becomes 0. The
  // two directions are set apart from each other.
  EXPECT_EQ(texture->wrapS, 3) << "mirror";
  EXPECT_EQ(texture->wrapT, 0) << "no mode: nothing past the image";
  EXPECT_FLOAT_EQ(texture->alphaScale, 0.25f);
  EXPECT_EQ(texture->negativeZMode, 1);
  EXPECT_EQ(filter->colourMode, 2);
  EXPECT_TRUE(filter->invertColour);
  EXPECT_EQ(filter->alphaMode, 0);

  // Flat and projection 4 maps with a negative depth give face mode 2, unless option bit 13 is
  // set, which gives 0. Projection 3 gives 1 despite the negative depth, and so does projection 7
  // with a positive one. The repeat is 2 in each case, yet projection 7 ends with wrap 0.
  struct Case {
    std::int16_t projection;
    double depth;
    std::uint32_t options;
    std::int32_t faces;
    std::int32_t wrap;
  };
  for (const Case& c : {Case{1, -2, 0, 2, 2}, Case{4, -2, 0, 2, 2}, Case{1, -2, 1u << 13, 0, 2},
                        Case{3, -2, 0, 1, 2}, Case{7, 2, 0, 1, 0}}) {
    map->projection = c.projection;
    map->params.doubles[2] = c.depth;
    map->options = c.options;
    map->repeatH = 2;
    MapRecordSetupDisplayTexture(*map, texture);
    EXPECT_EQ(texture->negativeZMode, c.faces) << c.projection << " " << c.options;
    EXPECT_EQ(texture->wrapS, c.wrap) << c.projection;
  }
  // An empty locator replaces the image file, and the setup reports failure although the other
  // settings are still in place.
  map->imageFile = VideoImage::Vid_FileLocator();
  EXPECT_FALSE(MapRecordSetupDisplayTexture(*map, texture)) << "no image file";
}

TEST_F(GroupTexturesTest, SpheresAndCylindersSpanTheirAnglesAndLatitudes) {
  GroupElement* g = scene.Quad();
  MapRecord* map = scene.Map(g, 3);
  // Sizes 1 and 2 are a sphere's spans in degrees round and up, and size 3 shifts its latitude; a
  // cylinder takes size 3 as its height. With u 0.75 on a full turn, a span of 180 gives 0.75 *
  // 360 / 180 = 1.5. At 30 degrees up, a span of 90 gives v = 0.5 + 30 / 90 = 0.8333. A shift of
  // 45 over 180 adds 0.25. On a cylinder of height 4, y = 2 gives 2 / 4 + 0.5 = 1. Spans of 0
  // count as the whole image.
  struct Case {
    std::int16_t projection;
    double sizes[4];
    float point[3];
    float u, v;
  };
  // (1, 0, 0) lies a quarter round from -z; (0, 0.5, -0.866) 30 degrees up.
  for (const Case& c : {Case{3, {1, 360, 180, 0}, {1, 0, 0}, 0.75f, 0.5f},
                        Case{3, {1, 180, 180, 0}, {1, 0, 0}, 1.5f, 0.5f},
                        Case{3, {1, 360, 90, 0}, {0, 0.5f, -0.8660254f}, 0.5f, 0.8333333f},
                        Case{3, {1, 360, 180, 45}, {1, 0, 0}, 0.75f, 0.75f},
                        Case{3, {5, 0, 0, 0}, {1, 0, 0}, 0.75f, 0.5f},
                        Case{2, {1, 90, 1, 4}, {1, 2, 0}, 3.0f, 1.0f},
                        // Spans and shifts whose ratios a float holds only
                        // as an infinity or 0 span the whole image.
                        Case{3, {1, 1e-300, 1e-300, 1e308}, {1, 0, 0}, 0.75f, 0.5f},
                        Case{3, {1, 1e300, 1e300, 1e-300}, {1, 0, 0}, 0.75f, 0.5f},
                        Case{2, {1, 1e-300, 1, 4}, {1, 2, 0}, 0.75f, 1.0f}}) {
    map->projection = c.projection;
    std::copy(c.sizes, c.sizes + 4, map->params.doubles);
    ProjectionParams placement;
    MapRecordPlacement(g, *map, &placement);
    float p[3] = {c.point[0], c.point[1], c.point[2]};
    // The point is passed in and replaced by its texture coordinates, which is why it is first
    // copied out of the const case.
    placement.TextureCoordinatesFloat(0, p[0], p[1], p[2]);
    EXPECT_NEAR(p[0], c.u, 1e-5) << c.projection << " " << c.sizes[1];
    EXPECT_NEAR(p[1], c.v, 1e-5) << c.projection << " " << c.sizes[2];
    EXPECT_EQ(map->params.doubles[1], c.sizes[1]) << "the sizes are the map's again";
  }
}

TEST_F(GroupTexturesTest, ACameraMapLockedOntoAGroupMapsItByItsOwnCoordinates) {
  GroupElement* g = scene.Quad();
  Element* camera = scene.Camera(true);
  MapRecord* map = scene.Map(camera, 6);
  map->mapFlags |= 1u << 1;
  EXPECT_EQ(MapRecordUVFlags(map, g), map->mapFlags) << "without the lock flag";
  map->mapFlags |= kMapFlagCameraList;
  // The flag alone changes nothing: the camera, group and map must also be listed in the lock set,
  // which happens on the next line.
  EXPECT_EQ(MapRecordUVFlags(map, g), map->mapFlags) << "not locked onto this group";
  GetGlobalCLSet().Add(camera, g, map, nullptr);
  const std::uint32_t flags = MapRecordUVFlags(map, g);
  // The lock set is global and would carry the entry into later tests, so the flags are saved
  // first and the entry is removed before they are checked.
  GetGlobalCLSet().RemoveMatching(camera, nullptr, nullptr, false);
  // For a locked map bit 1 is cleared and bit 9 set in the returned value; the two checks go
  // together, as either alone would miss half of the exchange.
  EXPECT_EQ(flags & (1u << 1), 0u);
  EXPECT_NE(flags & (1u << 9), 0u);
}

TEST_F(GroupTexturesTest, ACameraMapProjectsThroughItsCameraNotItsSizes) {
  GroupElement* g = scene.Quad();
  Element* camera = scene.Camera(true);
  MapRecord* map = scene.Map(camera, 6);
  // Builds a new placement from the map on each call, so a change to the map's sizes between calls
  // would show in the result if the placement used them.
  auto project = [&](float x, float y, float z) {
    ProjectionParams placement;
    MapRecordPlacement(g, *map, &placement);
    EXPECT_EQ(placement.kind, 5);
    float p[3] = {x, y, z};
    placement.TextureCoordinatesFloat(0, p[0], p[1], p[2]);
    return std::vector<float>{p[0], p[1], p[2]};
  };
  // The camera's axis is the image's centre; a point to its right lies
  // right of the centre, one behind it maps to nothing.
  // A camera as made looks along +z from the origin.
  const std::vector<float> ahead = project(0, 0, 5), right = project(1, 0, 5), behind = project(0, 0, -5);
  // The third value tells whether the point can be seen: 1 in front of the camera, 0 behind it,
  // where u and v are 0 as well.
  ASSERT_EQ(ahead[2], 1.0f) << "in front of the camera";
  EXPECT_NEAR(ahead[0], 0.5f, 1e-6);
  EXPECT_NEAR(ahead[1], 0.5f, 1e-6);
  EXPECT_NE(right[0], ahead[0]);
  EXPECT_EQ(behind, (std::vector<float>{0, 0, 0}));
  // Sizes that would alter a flat map or a sphere are set here, and the same point must still give
  // exactly the same three values as before.
  map->params.doubles[0] = 7, map->params.doubles[1] = 1, map->params.doubles[2] = 3;
  EXPECT_EQ(project(1, 0, 5), right) << "a camera map has no sizes";
}

}  // namespace
