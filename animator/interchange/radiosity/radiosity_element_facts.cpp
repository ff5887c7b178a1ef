// The facts of the radiosity scene text as the element model holds them, at
// time 0.
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/curves/timing.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/groups/group_render_answers.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/groups/model_plugin_regeneration.h"
#include "animator/interchange/radiosity/radiosity_scene_facts.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/group_render_services.h"

namespace {

// Each channel read below passes this timing, so colours, numbers and tube ends all belong to the
// same moment.
ChannelTiming AtZero() {
  ChannelTiming t;
  ChannelTiming_Init(&t, 2, TimingNoStoreBit, 0, 0.0, 0);
  return t;
}

RadiosityRGB ColourOf(Element* e, std::int32_t channel, float strength = 1.0f) {
  std::uint8_t argb[4] = {255, 0, 0, 0};
  const ChannelTiming t = AtZero();
  if (e) Element_GetChannelValue(e, channel, &t, ValueTypeColour, argb);
  return {argb[1] * strength / 255.0f, argb[2] * strength / 255.0f, argb[3] * strength / 255.0f};
}

// The fallback is put in v before the read, so it is what a null element returns.
double DoubleOf(Element* e, std::int32_t channel, double fallback = 0) {
  double v = fallback;
  const ChannelTiming t = AtZero();
  if (e) Element_GetChannelValue(e, channel, &t, ValueTypeDouble, &v);
  return v;
}

std::string NameOf(const Element* e) {
  FWStr<255> name;
  Element_GetName(e, name);
  return std::string(name.Data(), name.Length());
}

// Falls back on the group itself when no render service is installed or it names no master, so a
// non-null group never gives null.
Element* Master(Element* group) {
  GroupRenderServices* groups = GroupRender::Get();
  Element* master = groups ? groups->Group_GetMaster(group) : nullptr;
  return master ? master : group;
}

// A deformed group's lists brought up to the current frame, in the order the
// caches take them; a plug-in group generated again.
void BringUpToDate(Element* group, bool deformed, bool plugIn) {
  BusyCursorScope cursor(60, 5000);
  // At time 0, where the scene text reads every value.
  if (plugIn) RegenerateModelPlugInGroup(group, 0, 0.0, 0.0, nullptr);
  // A group that is only plug-in made is done here; the cache steps below serve deformed groups.
  if (!deformed) return;
  Group_DeformCaches(group);
  Group_SkinVertexCache(group);
  Group_ApplyDeformersToVertices(group);
  Group_ApplyDeformersToNormals(group);
  Group_RefreshVertexCache(group);
  Group_InvalidateVertexCache(group);
}

// Appends to the lists in out, so it expects a fresh record. Polygons and their colours are taken
// whenever the mesh has a polygon set; vertices, normals and vertex colours only when asked for.
void FillMesh(Element* group, GroupDisplayMesh* mesh, RadiosityMeshFacts& out, bool vertices, bool deformed) {
  if (!mesh) return;
  const auto copy = [](const VertexList* list, std::vector<double>& into) {
    if (!list) return;
    for (std::int32_t i = 0; i < list->Count(); ++i) {
      double v[4];
      list->Get(i, v);
      // The fourth value is dropped, so a list of 10 vertices adds 30 doubles.
      into.insert(into.end(), {v[0], v[1], v[2]});
    }
  };
  if (vertices) {
    // A deformed group's own lists, each falling back on the mesh's.
    const VertexList* points = deformed ? Group_GetVertexList(group) : nullptr;
    const VertexList* normals = deformed ? Group_GetDeformedNormals(group) : nullptr;
    copy(points ? points : MeshGetVertices(mesh), out.vertices);
    copy(normals ? normals : MeshGetVertexNormals(mesh), out.normals);
    if (const VertexColorList* colours = MeshGetVertexColors(mesh))
      for (std::size_t i = 0; i < colours->colours.size(); ++i) {
        float argb[4];
        colours->GetColor(std::int32_t(i), argb);
        // Alpha moves from first place to last.
        out.colours.push_back({argb[1], argb[2], argb[3], argb[0]});
      }
  }
  if (PolygonSet* set = MeshGetPolygonSet(mesh)) {
    out.polygons = set->indices;
    for (std::int32_t p = 0; p < set->PolygonCount(); ++p) {
      // The colour list may be shorter than the polygon count. Polygons past its end get black, so
      // polygonColours gains one entry per polygon and stays in step with them.
      const auto& c = std::size_t(p) < set->colours.size() ? set->colours[std::size_t(p)]
                                                           : std::array<std::uint8_t, 4>{255, 0, 0, 0};
      out.polygonColours.push_back({c[1], c[2], c[3]});
    }
  }
}

// Holds no data: each answer is built anew from the element model, so one shared object can serve
// all callers. LightFacts calls GroupFacts for a group used as a light or as a light's geometry.
class ElementFacts : public RadiositySceneFacts {
 public:
  // Colours and reflectance come from the group's master, while name, visibility, matrix and mesh
  // come from the group itself.
  RadiosityGroupFacts GroupFacts(Element* group) override {
    RadiosityGroupFacts g;
    g.name = NameOf(group);
    g.visible = Element_IsVisible(group);
    GroupElement* record = Group_Record(group);
    g.attachment = record && record->plugIn;
    g.deformed = Element_HasSkin(group) || Element_HasDeformations(group) || Element_HasDeformationsAny(group) ||
                 Element_HasDeformerData(group);
    g.singleSided = record && (record->source.flagWord & (1u << 18));
    Element* source = Master(group);
    g.singleColour = Group_GetColor(group, nullptr);
    g.colour = ColourOf(source, 2010, float(DoubleOf(source, 2210, 1.0)));
    // A strength that falls back gives 0.0 here, hence black, whereas the surface colour above
    // falls back on full strength.
    g.luminance = ColourOf(source, 2070, float(DoubleOf(source, 2250, 0.0)));
    // Any other kind of source leaves reflectance at the default of the facts record.
    if (source && (source->kind == kKindGroup || source->kind == kKindMaterial))
      g.reflectance = double(GroupRadiosityReflectance(source));
    Element_GetWorldMatrix(group, &g.world);
    Element* modelFile = nullptr;
    std::int32_t v2 = 0, v3 = 0, v4 = 0;
    Element_GetDeformLinks(group, &modelFile, &v2, &v3, &v4);
    if (modelFile) ModelFile_GetFileSpec(modelFile, &g.modelFile);
    g.modelIndex = v4;
    // Has to run before FillMesh, which reads the lists refreshed here. The mesh pointer is also
    // read only afterwards, so it is the one regeneration left in the record.
    if (record && (g.deformed || g.attachment)) BringUpToDate(group, g.deformed, g.attachment);
    // A group neither deformed nor plug-in made gets polygons only; its vertex, normal and colour
    // lists stay empty.
    if (record) FillMesh(group, record->mesh, g.mesh, g.deformed || g.attachment, g.deformed);
    g.hasMesh = record && record->mesh;
    return g;
  }

  // Groups and lighting stages return early and keep the defaults for light type, radius and
  // angles; any other kind is read as a light. The element must not be null, as its kind is read
  // at once.
  RadiosityLightFacts LightFacts(Element* e) override {
    RadiosityLightFacts l;
    l.kind = e->kind;
    l.name = NameOf(e);
    l.visible = Element_IsVisible(e);
    Element_GetWorldMatrix(e, &l.world);
    if (e->kind == kKindGroup) {
      l.group = std::make_unique<RadiosityGroupFacts>(GroupFacts(e));
      // Strength stays 1 here, so this is the plain master colour, while the colour inside l.group
      // is already multiplied by its strength channel.
      l.colour = ColourOf(Master(e), 2010);
      l.shape = RadiosityLightShape::kGroup;
      return l;
    }
    if (e->kind == kKindLightingStage) {
      // Colour and intensity are linked separately, so one may come from a light and the other
      // from the stage. The channel numbers depend on which is read: colour is 2050 on a light but
      // 2000 on the stage.
      Element* colourLight = LightingStageGetLinkedLight(e, 3);
      Element* intensityLight = LightingStageGetLinkedLight(e, 1);
      l.colour = colourLight ? ColourOf(colourLight, 2050) : ColourOf(e, 2000);
      l.intensity = intensityLight ? DoubleOf(intensityLight, 2040) : DoubleOf(e, 2010);
      l.shape = RadiosityLightShape::kNone;
      return l;
    }
    const LightElement* light = Light_Record(e);
    l.lightType = LightGetType(e);
    l.twoSided = LightGetTwoSided(e);
    Element* colourLight = LightGetAttributeSource(e, 3);
    l.colour = ColourOf(colourLight ? colourLight : e, 2050);
    Element* intensityLight = LightGetAttributeSource(e, 1);
    l.intensity = DoubleOf(intensityLight ? intensityLight : e, 2040);
    if (light) l.lux = light->luxValue;
    Element* radiusLight = LightGetAttributeSource(e, 4);
    l.radius = DoubleOf(radiusLight ? radiusLight : e, 2170);
    const double cone = DoubleOf(e, 2000), outer = DoubleOf(e, 2010);
    // Full angles are halved. In range mode the first value is taken off the outer angle: with
    // cone 20 and outer 60 the inner angle is (60 - 20) / 2 = 20, otherwise 20 / 2 = 10; the outer
    // angle is 30 both ways.
    l.innerAngle = LightGetRangeMode(e) ? (outer - cone) / 2 : cone / 2;
    l.outerAngle = outer / 2;
    // Without a linked light this is white, unlike l.colour, which falls back on the light's own
    // colour.
    l.innerColour = colourLight ? ColourOf(colourLight, 2050) : RadiosityRGB{1, 1, 1};
    if (l.lightType == 5) l.shape = RadiosityLightShape::kCup;
    else if (l.lightType == 6) l.shape = RadiosityLightShape::kTube;
    if (l.shape == RadiosityLightShape::kTube) {
      const ChannelTiming t = AtZero();
      // For a tube, the position and rotation triples are used as two points in the light's own
      // axes. Both go through the world matrix, so its translation cancels in the difference:
      // under an identity matrix (0, 0, 2) and (0, 0, -1) give direction (0, 0, 3), which is not
      // normalised.
      double position[3], rotation[3];
      Element_GetPosition(e, &t, position);
      Element_GetRotation(e, &t, rotation);
      double a[3], b[3];
      for (int i = 0; i < 3; ++i) {
        a[i] = l.world.m[3][i] + position[0] * l.world.m[0][i] + position[1] * l.world.m[1][i] +
               position[2] * l.world.m[2][i];
        b[i] = l.world.m[3][i] + rotation[0] * l.world.m[0][i] + rotation[1] * l.world.m[1][i] +
               rotation[2] * l.world.m[2][i];
        l.direction[i] = a[i] - b[i];
      }
    }
    // The scale enters the matrix only now, so the tube direction above is worked out without it.
    if (light && LightHasGeometry(e) && (light->geometryKind == 1 || light->geometryKind == 2)) {
      double scale[3] = {light->geometryScale[0], light->geometryScale[1], light->geometryScale[2]};
      for (int axis = 0; axis < 3; ++axis) {
        // A zero scale would wipe out the axis and leave a matrix with no inverse; the tiny value
        // keeps its direction.
        if (scale[axis] == 0) scale[axis] = 1e-16;
        for (int c = 0; c < 4; ++c) l.world.m[axis][c] *= scale[axis];
      }
      // Replaces a cup or tube shape set earlier. The geometry group brings its own world matrix
      // in l.group, apart from the scaled one in l.world.
      if (light->geometryKind == 2 && light->geometryElement) {
        l.group = std::make_unique<RadiosityGroupFacts>(GroupFacts(light->geometryElement));
        l.shape = RadiosityLightShape::kGroup;
      }
    }
    return l;
  }

  std::int32_t SceneLightCount() override { return Element_CountOfKind(kKindLight); }
  std::int32_t SceneGroupCount() override { return Element_CountOfKind(kKindGroup); }
};

}  // namespace

// Built on the first call; later calls return the same object.
RadiositySceneFacts& RadiosityElementFacts() {
  static ElementFacts facts;
  return facts;
}
