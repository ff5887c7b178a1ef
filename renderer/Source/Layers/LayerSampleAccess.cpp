// A shaded sample handed to the layer sets of its group, and the layer
// shaders' per-pixel callback.
#include <algorithm>
#include <cstring>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Layers/LayerPages.h"
#include "renderer/Source/Layers/LayerSampleAccess.h"
#include "renderer/Source/Layers/LayerShaderLists.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderConnection.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShaderShading.h"
#include "renderer/Source/TextureMap.h"

namespace {

// A shader is called for layer values only if its first thread record has this bit in resultFlags.
constexpr std::uint32_t kFillsLayers = 0x200000;
// Group flag bits the standard kinds read.
constexpr std::uint32_t kGroupFlag30 = 0x40000000u;
constexpr std::uint32_t kNoTransparencyLayer = 0x4000000u;
// Attribute words of the surface values.
constexpr int kSurfaceColour = 0, kAmbientResponse = 18, kSpecularColour = 6, kReflectivity = 12;

void Copy3(float* to, const float* from) { std::copy(from, from + 3, to); }

GroupLayerMembership* Membership(const GroupRec* group) {
  return group ? static_cast<GroupLayerMembership*>(group->layerData) : nullptr;
}

// The cast counts on the list holding nothing but shader instances.
ShaderInstance* NextShader(ShaderInstance* s) { return reinterpret_cast<ShaderInstance*>(s->head.next); }

// Standard kind 14: the group's first texture map (its sample position over
// the map's size, and its third coordinate) or shader (its point).
bool TextureCoordinates(const GroupRec* group, std::uint32_t thread, float out[3]) {
  // The first attachment that can answer wins. A map without thread states, or a shader without a
  // record for this thread, is passed over and the search goes on; a null group gives false at
  // once.
  for (GroupAttachment* a = group ? group->attachments : nullptr; a; a = a->next) {
    if (a->kind == kAttachTextureMap) {
      const auto* map = reinterpret_cast<const TextureMapRec*>(a);
      if (!map->threadStates) continue;
      const MapThreadState& st = map->threadStates[thread];
      const float w = map->buffer.useWidth, h = map->buffer.useHeight;
      // A position of 128 on a map 256 wide becomes 0.5. A map without a size passes the position
      // on undivided, which avoids a division by zero.
      out[0] = w > 0 ? st.u / w : st.u;
      out[1] = h > 0 ? st.v / h : st.v;
      out[2] = st.w;
      return true;
    }
    if (a->kind == kAttachShader) {
      const ShaderCallRecord* r = ShaderThread(reinterpret_cast<ShaderInstance*>(a), thread);
      if (!r) continue;
      Copy3(out, r->point);
      return true;
    }
  }
  return false;
}

}  // namespace

void NumberLayerGroups(GroupRec* first) {
  std::int32_t place = 0;
  // The place advances for groups without a membership too: if only the third group has one, its
  // index is 2.
  for (GroupRec* g = first; g; g = g->next, ++place)
    if (GroupLayerMembership* m = Membership(g)) m->index = place;
}

void LayerSampleOf(const ShaderVarsRec& v, LayerSample* s) {
  *s = LayerSample{};
  s->x = v.pixelX;
  s->y = v.pixelY;
  s->thread = v.threadIndex;
  s->group = v.group;
  // Stays in force when the group has no membership or has not been numbered yet.
  s->groupIndex = 65535;
  if (const GroupLayerMembership* m = Membership(v.group))
    if (m->index >= 0) s->groupIndex = m->index;
  s->alpha = v.alpha;
  Copy3(s->ambientLight, v.ambient);
  Copy3(s->colour, v.colour);
  Copy3(s->transparency, v.transmission);
  Copy3(s->reflectedLight, v.reflection);
  Copy3(s->specularLight, v.specular);
  Copy3(s->transmittedLight, v.transmitted);
  // The shading record keeps no separate colour weight or coverage colour:
  // the surface's opacity weighs its light, and the coverage colour is the
  // sample's colour.
  s->colourWeight = v.opacity;
  s->coverage = v.coverage;
  Copy3(s->coverageColour, v.colour);
  // Without attributes the surface colour, responses, reflectivity and diffuse light stay at the
  // zeros set above, so the standard kinds built on them turn out black.
  if (v.attributes) {
    const float* w = v.attributes->word;
    Copy3(s->surfaceColour, w + kSurfaceColour);
    Copy3(s->ambientResponse, w + kAmbientResponse);
    Copy3(s->specularColour, w + kSpecularColour);
    Copy3(s->reflectivity, w + kReflectivity);
    for (int c = 0; c < 3; ++c) s->diffuse[c] = w[kSurfaceColour + c] * v.diffuseLight[c];
  }
  // A mix of 0 switches off the correction in standard kind 3, which then gives the plain diffuse
  // light times the weight.
  s->diffuseMix = 0;
  s->clearTransparency = (v.groupFlags & kNoTransparencyLayer) != 0;
  s->flagBit30 = v.group && (v.group->flags & kGroupFlag30) ? 1 : 0;
  s->hasTexCoords = TextureCoordinates(v.group, v.threadIndex, s->texCoords);
  s->coverageMask = v.sampleMask;
  // The grid is cut to a whole number and is at least 1: 3.9 counts as 3, and 0 as 1.
  s->sampleGrid = std::max<std::int32_t>(1, std::int32_t(v.samplingGridF));
}

// Marks the sets the sample's group belongs to, lets their shaders set values, then hands the
// sample to ProcessPixel. The result is 0 on every path, so a sample that is passed over looks the
// same to the caller as one that is stored.
std::int32_t AcceptLayerPixel(ShaderVarsRec* v) {
  if (!gRenderScene.LayersOutput || !v) return 0;
  const std::uint32_t thread = v->threadIndex;
  GroupLayerMembership* m = Membership(v->group);
  if (!m || thread >= theLM.states.Count()) return 0;
  LayerOutputState& o = gLayerOutput;
  // Shaders called below reach this sample through TWLayerShade, which looks here first. The entry
  // is cleared at the end, because v belongs to the caller and may not outlive this call.
  if (thread < o.pixelContext.Count()) o.pixelContext[thread] = v;
  LayerPixelState& state = theLM.states[thread];
  for (std::int32_t i = 0; i < m->count; ++i) {
    const std::int32_t index = m->lists[i];
    if (index < 0 || std::uint32_t(index) >= o.lists.Count()) continue;
    CLayerShaderList& list = o.lists[index];
    if (list.setIndex < 0 || std::uint32_t(list.setIndex) >= state.sets.Count()) continue;
    // The set is touched even when no shader fills it, since its standard kinds still take values
    // from the sample.
    TouchSet(state, list.setIndex);
    if (!o.hasFillShaders) continue;
    for (ShaderInstance* s = list.shaders; s; s = NextShader(s)) {
      const ShaderCallRecord* r = ShaderThread(s, thread);
      if (r && (s->threadRecords[0].resultFlags & kFillsLayers)) ShaderShadeLayers(s, v);
    }
  }
  // Built after the shader loop, so what the shaders leave in v is what the layers receive.
  LayerSample sample;
  LayerSampleOf(*v, &sample);
  ProcessPixel(theLM, state, sample);
  if (thread < o.pixelContext.Count()) o.pixelContext[thread] = nullptr;
  return 0;
}

// The meaning of index depends on kind: a layer ID for 1 and 3, a standard kind for 2, a slot from
// 1 to 16 for 4. For kinds 2, 4 and 6 data must hold four words; for 1 and 3 at least that, or the
// layer's size if larger. Every failure comes back as -1.
std::int32_t LayerShadeOn(LayerPixelState& state, const ShaderVarsRec* v, std::int32_t kind, std::int32_t index,
                          void* data) {
  if (!data) return -1;
  LayerSample sample{};
  // With no record the sample stays zeroed. Kind 1 still works on it, while kinds 2 and 5 refuse.
  if (v) LayerSampleOf(*v, &sample);
  switch (kind) {
    case 1:
      return GetLayerData(state, index, sample, data) == 0 ? 0 : -1;
    case 2: {
      if (!v) return -1;
      std::uint32_t words[4];
      if (!StandardData(state, index, sample, words)) return -1;
      std::memcpy(data, words, sizeof words);
      return 0;
    }
    case 3:
      return SetLayerData(state, index, data) == 0 ? 0 : -1;
    case 4: {
      float value[4];
      std::memcpy(value, data, sizeof value);
      return SetValueSlot(state, index, value) == 0 ? 0 : -1;
    }
    case 5:
      if (!v) return -1;
      return GetOldPixel(theLM, state, sample, index, data) == 0 ? 0 : -1;
    case 6: {
      if (index != 1) return -1;
      // Full weight, and the colour the calling shader's own record holds.
      const std::uint32_t thread = v ? v->threadIndex : CallingShaderThread();
      ShaderInstance* shader = CurrentShaderInstance(thread);
      const ShaderCallRecord* r = shader ? ShaderThread(shader, thread) : nullptr;
      // White at full weight is the answer when the thread has no current shader or that shader
      // has no record.
      float out[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      if (r) Copy3(out + 1, r->colour);
      std::memcpy(data, out, sizeof out);
      return 0;
    }
    default:
      return -1;
  }
}

// The state is picked by the calling thread's number, so each thread touches only its own values
// and needs no lock here.
std::int32_t TWLayerShade(std::int32_t kind, std::int32_t index, void* data) {
  if (!gRenderScene.LayersOutput) return -1;
  const std::uint32_t thread = CallingShaderThread();
  if (thread >= theLM.states.Count()) return -1;
  const ShaderVarsRec* v = thread < gLayerOutput.pixelContext.Count() ? gLayerOutput.pixelContext[thread] : nullptr;
  // Outside AcceptLayerPixel there is no stored sample, so the thread's current shading record is
  // used; it may be null too, which LayerShadeOn allows for.
  if (!v) v = CurrentShadingContext(thread);
  return LayerShadeOn(theLM.states[thread], v, kind, index, data);
}
