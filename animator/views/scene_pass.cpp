// The scene pass of a 3-D window's frame: every visible group of the draw
// list with its display mesh in the shading mode that applies to it, under
// the lights chosen for it, resumable inside a mesh; and the quick pass that
// draws the groups as their boxes.
#include <algorithm>
#include <cmath>

#include "animator/channels/curves/project_time.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/primitives/primitive_shapes.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/materials/material_engine_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_element.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/radiosity_services.h"
#include "animator/scene/selection_set.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_light_record.h"
#include "animator/views/display_settings.h"
#include "animator/views/group_display_test_services.h"
#include "animator/views/group_texture_set_services.h"
#include "animator/views/lighting_stage_texture_services.h"
#include "animator/views/shade_rec.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_lights.h"
#include "animator/views/view_set.h"

namespace {

// The project's wireframe colour ('excl'): view colour 4 until the project
// keeps its own display colours.
constexpr int kWireframeColourEntry = 4;

Engine3D::Fcolor WireframeColour() {
  const FWColor c = GetViewColor(kWireframeColourEntry);
  Engine3D::Fcolor f;
  f.SetRGBBytes(c.red, c.green, c.blue);
  return f;
}

GroupDisplayTests TestsOf(const Element* group) {
  GroupDisplayTestServices* tests = GroupDisplayTesting::Get();
  return tests ? tests->Group_DisplayTests(group) : GroupDisplayTests{};
}

// Accepts null, and refuses a group without a model: DrawGroup reads the mesh without testing it
// again, so the scene pass must ask this first.
bool DrawnGroup(Element* e) { return e && e->kind == kKindGroup && Element_IsVisible(e) && Group_GetModel(e); }
bool DrawnStage(Element* e) {
  return e && e->kind == kKindLightingStage && Element_IsVisible(e) && LightingStageHasImage(e);
}

// The one globe every stage is drawn with, at its own radius.
DisplayPGlobe& StageGlobe() {
  // The one globe keeps its radius from stage to stage, so DrawStageGlobe has to set it before
  // each draw.
  static DisplayPGlobe globe(5);
  globe.keepTextureLayers = true;
  return globe;
}

// Looks for the set by its address alone and never reads through the pointer, because the view may
// still hold a set that has been deleted. List positions run from 1 to the count.
bool SetIsListed(const SelectionSet* set) {
  for (std::int32_t n = 1; n <= SelectionSet_ListCount(); ++n)
    if (SelectionSet_AtIndex(n) == set) return true;
  return false;
}

// Engine fog off while an unfogged group is drawn, back on after.
class FogSuspendGuard {
 public:
  // Counts as suspended only if fog was really on, so the destructor never turns on fog that the
  // frame had off. As a scope object it also covers DrawGroup's early returns and exceptions.
  FogSuspendGuard(bool fogged, Engine3D::TriD_Engine* engine)
      : engine_(engine), suspended_(!fogged && engine->IsFogEnabled()) {
    if (suspended_) engine_->SetFogEnabled(false);
  }
  ~FogSuspendGuard() {
    if (suspended_) engine_->SetFogEnabled(true);
  }
  FogSuspendGuard(const FogSuspendGuard&) = delete;
  FogSuspendGuard& operator=(const FogSuspendGuard&) = delete;

 private:
  Engine3D::TriD_Engine* engine_;
  bool suspended_;
};

// Draws the group's bounds as a box in the wireframe colour, material off.
// A deformed group's box follows its deformed corners.
bool DrawGroupBox(Engine3D::TriD_Engine* engine, GeometryDrawer* drawer, Element* group) {
  RegionBox box;
  Group_GetBoundsRecord(group, &box);
  const VertexList* corners = Group_Record(group)->boxCache.corners;
  // The deformed corners are used only when their number equals the box's own; a missing or
  // unequal list leaves the plain bounds, and the loop stays within the corners this box has.
  if ((group->deformations || group->deformerData) && corners && corners->Count() == RegionCornerCount(box))
    for (std::int32_t c = 0; c < corners->Count(); ++c) corners->GetFloat3(c, box.corners[c]);
  drawer->Reset();
  drawer->region = &box;
  // Material is still off on return: DrawGroup turns it on again for the mesh, while
  // DrawWireGroups wants it off for the next box.
  engine->SetMaterialEnabled(false);
  engine->SetColor(WireframeColour());
  const bool done = drawer->DrawWireShape();
  drawer->region = nullptr;
  return done;
}

std::unique_ptr<GroupTextureSet> TexturesAt(Engine3D::TriD_Engine* engine, std::int32_t frame) {
  GroupTextureSetServices* sets = GroupTextureSets::Get();
  return sets ? sets->GroupTextureSet_Create(engine, frame) : nullptr;
}

}  // namespace

// Wireframe colour, a white default material, material on.
void WShadeRec::StartScenePass() {
  // The grid is drawn before the groups and leaves material off, so every run of the pass sets
  // this state afresh.
  engine_->SetColor(WireframeColour());
  engine_->SetMaterial(Engine3D::TriD_MaterialRecord(Engine3D::Fcolor{1, 1, 1, 1}));
  engine_->SetMaterialEnabled(true);
}

// Switches the light by the address of its record's engineLight, the one ReloadLights gave to the
// engine.
void WShadeRec::SetLight(Element* light, bool on) {
  if (LightElement* l = Light_Record(light)) engine_->SetLightEnabled(&l->engineLight, on);
}

// A stage's view light shines when the stage lights the views and, for a
// group the links decide on, when its object list takes the group in.
void WShadeRec::SetStageLights(const Element* group) {
  // Each stage with a record is set on or off explicitly, so nothing remains from the group drawn
  // before. With a null group the links are not asked.
  for (Element* e = Element_FirstOfKind(kKindLightingStage); e; e = Element_NextOfKind(e))
    if (StageElement* s = LightingStage_Record(e))
      engine_->SetLightEnabled(&s->viewLight, StageViewLight(e) && (!group || StageLinksTakeIn(e, group)));
}

void WShadeRec::SetDefaultLight(bool on) {
  if (defaultLight_) engine_->SetLightEnabled(defaultLight_.get(), on);
}

// Light mode 0 uses the scene's lights, 1 the default light alone, 2 the lights of the view's
// selection set. DrawLightPasses calls this without a group for the whole pass, DrawGroup again
// for its mesh so that links can leave lights out. Shading modes outside 4 to 9 keep the engine's
// lights as they are.
void WShadeRec::ChooseLights(const ViewSet& viewSet, std::int32_t shadeMode, std::int32_t lightMode,
                             const Element* group, Engine3D::Fcolor* ambientOut) {
  // Reset before the early return, since DrawGroup copies the ambient into its material even in
  // modes that choose no lights.
  if (ambientOut) ambientOut->Set(0, 0, 0, 1);
  if (!engine_ || shadeMode < 4 || shadeMode > 9) return;
  bool useLinks = true;
  if (lightMode == 2) {
    const SelectionSet* set = viewSet.GetLightSet();
    if (set && SetIsListed(set)) {
      engine_->SetAllLightsEnabled(false);
      bool any = false;
      for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
        if (SelectionSet_IndexOf(set, e) > 0) {
          // A listed light counts even when AmbientContribution leaves it off, so the default
          // light steps in only for a set that holds none of the scene's lights.
          any = true;
          SetLight(e, AmbientContribution(e, ambientOut));
        }
      if (!any) SetDefaultLight(true);
      return;
    }
    // The set was deleted: the scene's lights, without their links.
    lightMode = 0, useLinks = false;
  }
  if (lightMode == 1) {
    engine_->SetAllLightsEnabled(false);
    SetDefaultLight(true);
    return;
  }
  if (lightMode != 0) return;
  if (!group || !useLinks || !ExcludedByLightLinks(group)) {
    SetDefaultLight(false);
    // The kind's own list: a scene of many groups would otherwise be walked
    // once for every group drawn.
    for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
      SetLight(e, AmbientContribution(e, ambientOut));
    SetStageLights(nullptr);
    return;
  }
  // A group with links starts from darkness: with solved radiosity it returns with no light on,
  // otherwise it gets just the lights and stages that take it in.
  engine_->SetAllLightsEnabled(false);
  RadiosityServices* radiosity = Radiosity::Get();
  if (radiosity && radiosity->RadiosityElementSolvedForLights(group)) return;
  // The links are asked first, so a light that leaves the group out never reaches
  // AmbientContribution and cannot change this group's ambient.
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
    SetLight(e, LightLinksTakeIn(e, group) && AmbientContribution(e, ambientOut));
  SetStageLights(group);
}

// The scale brings the globe's diameter to a length of 1: with radius 50, s is 0.01, and
// coordinates from -50 to 50 come out from -0.5 to 0.5. A zero, infinite or NaN radius takes scale
// 1 instead of being divided by.
TextureProjection StageGlobeTextureLayer(double stageRadius) {
  const double s = stageRadius != 0 && std::isfinite(stageRadius) ? 0.5 / stageRadius : 1.0;
  TextureProjection layer;
  layer.kind = 2;
  // A quarter turn back about x, scaled.
  layer.matrix.m[0][0] = s;
  layer.matrix.m[1][1] = 0, layer.matrix.m[1][2] = -s;
  layer.matrix.m[2][1] = s, layer.matrix.m[2][2] = 0;
  return layer;
}

// Textures the globe through a single projection placed in the shared draw context. False means
// the drawing was stopped; no place inside a globe is kept, so a resumed pass draws it whole
// again.
bool WShadeRec::DrawStageGlobe(const ViewSet& viewSet, Element* stage) {
  LightingStageTextureServices* stages = LightingStageTextures::Get();
  Engine3D::TriD_Texture* texture = stages ? stages->LightingStage_PrepareTexture(stage) : nullptr;
  const double radius = LightingStageGetStageRadius(stage);
  DisplayPGlobe& globe = StageGlobe();
  globe.SetRadius(std::isfinite(radius) ? radius : 0);
  drawContext_->projections.assign(1, StageGlobeTextureLayer(radius));
  engine_->SetTexturingEnabled(true);
  engine_->BindTextureUnit(0, texture);
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(stage, &world);
  ViewRecord view = viewSet.Current();
  const std::uint8_t white[4] = {255, 255, 255, 255};
  bool done = false;
  try {
    done = globe.Draw(&view, drawContext_.get(), &world, white);
  } catch (...) {
    // The same clean-up as on the normal way out: the groups drawn next share this context and
    // engine, and would otherwise meet the stage's texturing and projection.
    engine_->SetTexturingEnabled(false);
    drawContext_->projections.clear();
    throw;
  }
  engine_->SetTexturingEnabled(false);
  drawContext_->projections.clear();
  return done;
}

// Draws one group from a given place in its mesh: cursor 0 begins it, another value goes on where
// an earlier step stopped. The box comes first, then the mesh with its own material, lights and
// colour tracking, then the outline of a painted group. False means that the drawing stopped.
bool WShadeRec::DrawGroup(const ViewSet& viewSet, Element* e, std::int32_t cursor, std::int32_t viewMode,
                          GroupTextureSet* textures) {
  GroupElement* g = Group_Record(e);
  GroupDisplayMesh* mesh = Group_GetModel(e);
  if (GroupsServices* groups = Groups::Get()) groups->MeshApplyNormalFlips(mesh);
  const GroupDisplayTests tests = TestsOf(e);
  FogSuspendGuard fog(tests.fogged, engine_);
  GeometryDrawer& drawer = *drawContext_;
  // The drawing polls before each mesh it starts, so a long scene gives way
  // between groups too.
  if (cursor == 0 && !drawer.CheckInterrupt()) return false;
  const std::int32_t groupMode = Group_DisplayModeFor(e);
  const bool box = groupMode == 0 || (viewSet.TestDisplayFlag(0) && tests.displayBox && !tests.displayOverride);
  // A resumed mesh had its box drawn by the step that began it.
  if (box && cursor == 0) {
    SetModelMatrix(e);
    const bool done = DrawGroupBox(engine_, &drawer, e);
    engine_->SetMaterialEnabled(true);
    if (!done) return false;
  }
  if (viewMode == 0 || groupMode == 0) return true;
  GroupTextureSetServices* textureSets = GroupTextureSets::Get();
  StrengthPaint paint;
  const bool painted = textureSets && textureSets->Group_StrengthPaint(e, &paint) && paint.colours;

  drawer.Reset();
  // A deformed group draws its deformed lists, each falling back to the mesh's.
  drawer.vertices = g->vertexCache.list ? g->vertexCache.list : mesh->vertices.get();
  drawer.normals = tests.normalsOff ? nullptr : g->normalCache.list ? g->normalCache.list : mesh->vertexNormals.get();
  drawer.polygons = mesh->faceSet.get();
  drawer.faceNormals = mesh->faceNormals.get();
  // A colour list that does not cover the vertices (a damaged model) is
  // left out rather than read past its end.
  const VertexColorList* colours = mesh->colours.get();
  // With 100 vertices, a list of 80 colours is dropped. The max keeps a negative count from
  // wrapping into a huge size_t.
  const bool coloursCover = colours && drawer.vertices &&
                            colours->colours.size() >= std::size_t(std::max(drawer.vertices->Count(), 0));
  drawer.colours = coloursCover ? colours : nullptr;
  if (painted) {
    drawer.colours = paint.colours;
    drawer.SetBaseColor(paint.paint[0] / 255.0f, paint.paint[1] / 255.0f, paint.paint[2] / 255.0f);
  }
  drawer.resumeIndex = cursor;
  // The lower mode wins: a group at 3 in a view at 7 is drawn at 3, and a group at 8 in a view at
  // 5 is drawn at 5.
  const std::int32_t mode = std::min(groupMode, viewMode);

  SetModelMatrixWithNormals(e);
  Engine3D::TriD_MaterialRecord material(Engine3D::Fcolor{1, 1, 1, 1});
  if (MaterialEngineServices* materials = MaterialEngine::Get())
    materials->MaterialToEngineRecord(g->instanceSource ? g->instanceSource : e, &material);
  Engine3D::Fcolor ambient;
  // The lights follow the mode really drawn, and are chosen before SetMaterial because the ambient
  // found here travels in the material record.
  ChooseLights(viewSet, mode, viewSet.GetMode(), e, &ambient);
  material.ambientAdd = ambient;
  RadiosityServices* radiosity = Radiosity::Get();
  const bool radiosityVisible = radiosity && radiosity->RadiosityElementSolved(e);
  // The strength colours draw over black; vertex colours show unmodulated
  // under white.
  Engine3D::Fcolor colour = material.DiffuseColor();
  if (painted) {
    colour = Engine3D::Fcolor{0, 0, 0, 1};
    for (float& c : material.specular) c = 0;
  } else if (tests.vertexColours || radiosityVisible) {
    colour = Engine3D::Fcolor{1, 1, 1, 1};
  }
  const bool blend = GetDisplaySettings().transparencyDisplay;
  const int savedBlend = blend ? engine_->GetBlendMode() : 0;
  if (blend) engine_->SetBlendMode(2);
  engine_->SetColor(colour);
  engine_->SetMaterial(material);
  // Paint always tracks its colours. A mesh's own list is tracked for vertex colours, solved
  // radiosity or the colour flag, and is otherwise taken out of the drawer. Without a list, only
  // the vertex-colour test turns tracking on.
  if (painted) {
    engine_->SetColorMaterialMode(3);
    engine_->SetColorMaterialEnabled(true);
  } else if (drawer.colours) {
    engine_->SetColorMaterialMode(tests.vertexColours || radiosityVisible ? 3 : 0);
    const bool tracking = tests.vertexColours || radiosityVisible || tests.colourFlag;
    engine_->SetColorMaterialEnabled(tracking);
    if (!tracking) drawer.colours = nullptr;
  } else {
    engine_->SetColorMaterialMode(3);
    engine_->SetColorMaterialEnabled(tests.vertexColours);
  }
  const int cull = tests.backFaceCulling || viewSet.TestDisplayFlag(1) ? 1 : 0;
  engine_->SetCullMode(cull);
  // Takes back colour tracking and blending for the next group. Colour, material and cull mode
  // stay, since each mesh sets its own.
  const auto putBack = [&] {
    engine_->SetColorMaterialMode(0);
    engine_->SetColorMaterialEnabled(false);
    if (blend) engine_->SetBlendMode(savedBlend);
  };
  if (mode >= 1 && mode <= 3) engine_->SetMaterialEnabled(false);
  if (mode <= 6) engine_->SetDisplayListsEnabled(false);
  bool done;
  // Stays at -1 until the outline is about to widen the lines; by the sign the handler knows
  // whether there is a width to restore.
  float outlineWidth = -1;
  try {
    if (mode >= 7 && textures) {
      textures->RegisterGroup(e);
      done = textures->DrawGroup(e, drawer, mode);
    } else {
      done = drawer.Draw(mode);
    }
    if (mode >= 1 && mode <= 3) engine_->SetMaterialEnabled(true);
    // The outline is a second drawing of the same mesh, in mode 3, made only when the first one
    // finished. The drawer still holds the lists, so just the colours are removed and the position
    // goes back to 0 to cover the whole mesh.
    if (done && painted && paint.outline) {
      engine_->SetColorMaterialEnabled(false);
      engine_->SetColor(WireframeColour());
      engine_->SetMaterialEnabled(false);
      engine_->SetCullMode(cull);
      engine_->SetDisplayListsEnabled(false);
      outlineWidth = engine_->GetLineWidth();
      engine_->SetLineWidth(3.0f);
      drawer.colours = nullptr;
      drawer.resumeIndex = 0;
      done = drawer.Draw(3);
      engine_->SetLineWidth(outlineWidth);
      engine_->SetMaterialEnabled(true);
    }
  } catch (...) {
    // The window's next picture must not blend, track colours, draw unlit or
    // draw wide lines where this group's drawing stopped.
    if (outlineWidth >= 0) engine_->SetLineWidth(outlineWidth);
    engine_->SetMaterialEnabled(true);
    putBack();
    throw;
  }
  putBack();
  return done;
}

// resumeElement_ counts from 1, and resumeCursor_ is the place inside that element: a stop at list
// index 4 stores 5, and the next resumed call starts at index 4 again. A finished pass sets both
// to 0, with or without resume; a stop without resume leaves them alone.
bool WShadeRec::DrawScenePass(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t,
                              bool resume) {
  if (!engine_ || !drawContext_) return true;
  StartScenePass();
  const std::int32_t frame = passFrame_ ? passFrame_ : gProjectTime.currentFrame;
  const std::unique_ptr<GroupTextureSet> textures = TexturesAt(engine_, frame - 1);
  // After a finished pass resumeElement_ is 0, and the max turns the resulting -1 into 0. A second
  // light pass within one resumed step relies on this to start at the first element.
  const std::int32_t start = resume ? std::max(resumeElement_ - 1, 0) : 0;
  const std::int32_t cursor = resume ? resumeCursor_ : 0;
  for (std::int32_t i = start; i <= IntStack_TopIndex(drawList); ++i) {
    Element* e = IntStack_At(drawList, i);
    if (DrawnStage(e) && !DrawStageGlobe(viewSet, e)) {
      if (resume) resumeElement_ = i + 1, resumeCursor_ = 0;
      return false;
    }
    if (!DrawnGroup(e)) continue;
    // The stored cursor belongs to the first element visited alone; later ones begin at 0.
    if (!DrawGroup(viewSet, e, i == start ? cursor : 0, viewSet.GetShadeMode(), textures.get())) {
      if (resume) resumeElement_ = i + 1, resumeCursor_ = drawContext_->resumeIndex;
      return false;
    }
  }
  resumeElement_ = resumeCursor_ = 0;
  return true;
}

// The quick pass does not stop halfway: the results of the single boxes are ignored and the return
// value is always true.
bool WShadeRec::DrawWireGroups(const ViewSet&, const Atlas::ValueStack& drawList) {
  if (!engine_ || !drawContext_) return true;
  engine_->SetColor(WireframeColour());
  engine_->SetMaterialEnabled(false);
  for (std::int32_t i = 0; i <= IntStack_TopIndex(drawList); ++i) {
    Element* e = IntStack_At(drawList, i);
    if (!DrawnGroup(e) || TestsOf(e).displayOverride) continue;
    SetModelMatrix(e);
    DrawGroupBox(engine_, drawContext_.get(), e);
  }
  return true;
}

// Repeats the scene pass until NextLightPass returns true. A stopped scene pass ends the loop at
// once, and false tells the caller that the picture is unfinished.
bool WShadeRec::DrawLightPasses(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                                bool resume) {
  engine_->BeginLightPasses();
  SetupFog();
  bool done = true;
  do {
    ChooseLights(viewSet, viewSet.GetShadeMode(), viewSet.GetMode(), nullptr, nullptr);
    done = DrawScenePass(viewSet, drawList, windowKind, resume);
  } while (done && !engine_->NextLightPass());
  // Fog belongs to the groups; the icons drawn afterwards must not fade with it.
  engine_->SetFogEnabled(false);
  return done;
}
