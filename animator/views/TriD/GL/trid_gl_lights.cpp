// The OpenGL engine's lights: hardware lights handed to the registered
// lights, extra additive passes for those left over, and the shader
// material's uniforms.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animator/views/TriD/GL/glsl_state.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"

namespace Engine3D {

// Shares the few GL lights among the registered lights and spreads any surplus over extra passes
// that add up. A slot in state 1 is ready or lit in this pass, in 3 it waits for a GL light, in 2
// it came back from waiting switched off, and in 4 it has had its pass. free_ holds unused ids in
// descending order, taken from the back, lowest first. A caller runs BeginLightPasses, draws, and
// draws again as long as NextLightPass returns false. The shader half turns the material and the
// lit slots into uniforms.
void TriD_GLEngine::ResetFreeList() {
  free_.clear();
  const int n = std::min(int(lights_.size()), hardwareLights_);
  for (int id = n - 1; id >= 0; --id) {
    free_.push_back(id);
    if (context_) glDisable(GL_LIGHT0 + id);
  }
}

// Returns 0 for an empty list, which is also a valid id, so the callers test free_ first.
int TriD_GLEngine::TakeLight() {
  if (free_.empty()) return 0;
  const int id = free_.back();
  free_.pop_back();
  return id;
}

// The slot keeps the pointer itself, so the record must live until RemoveLight, RemoveAllLights or
// DropLight takes it out. A null or already registered light is ignored, so Attach runs once per
// registration.
void TriD_GLEngine::AddLight(TriD_LightRecord* light) {
  if (!light || lights_.count(light)) return;
  TriD_LightSlot slot;
  slot.light = light;
  lights_[light] = slot;
  light->Attach(this);
}

// With no id left the slot goes to state 3, and NextLightPass serves it in a later pass.
void TriD_GLEngine::TakeLightFor(TriD_LightSlot& slot, bool on) {
  if (free_.empty()) {
    slot.state = 3;
    return;
  }
  slot.SetOn(on);
  slot.hardware = TakeLight();
  slot.state = 1;
  SetUpLight(slot);
}

// Acts only on a slot that is lit now. The state stays 1, so SetLightEnabled can light it again in
// the same pass.
void TriD_GLEngine::FreeHardwareLight(TriD_LightSlot& slot) {
  if (slot.state != 1 || !slot.on) return;
  if (context_) glDisable(GL_LIGHT0 + slot.hardware);
  // Kept descending, without duplicates.
  if (std::find(free_.begin(), free_.end(), slot.hardware) == free_.end()) {
    free_.push_back(slot.hardware);
    // Freeing 1 from {3, 2} gives {3, 2, 1}, so TakeLight hands out 1 next.
    std::sort(free_.begin(), free_.end(), std::greater<int>());
  }
  slot.on = false;
}

// Outside a scene only the slot is updated. Inside one, a GL light is taken or given back at once,
// while slots in states 3 and 4 ignore the call.
void TriD_GLEngine::SetLightEnabled(TriD_LightRecord* light, bool on) {
  const auto it = lights_.find(light);
  if (it == lights_.end()) return;
  TriD_LightSlot& slot = it->second;
  if (drawState_ != 2) {
    slot.SetOn(on);
    return;
  }
  if (slot.state == 1) {
    // Without this a light that is already lit would take a second id and lose track of the first.
    if (on == slot.on) return;
    if (!on) {
      FreeHardwareLight(slot);
      return;
    }
    TakeLightFor(slot, on);
  } else if (slot.state == 2) {
    if (slot.ConsumeOn(on)) TakeLightFor(slot, on);
  }
}

void TriD_GLEngine::SetAllLightsEnabled(bool on) {
  for (auto& [light, slot] : lights_) SetLightEnabled(light, on);
  // Keeps the wish even without a context or in shading mode 0, where GL_LIGHTING is not turned
  // on.
  lightingActive_ = on;
  if (!context_) return;
  if (!on)
    glDisable(GL_LIGHTING);
  else if (shadingMode_ != 0)
    glEnable(GL_LIGHTING);
}

void TriD_GLEngine::RemoveLight(TriD_LightRecord* light) {
  const auto it = lights_.find(light);
  if (it == lights_.end()) return;
  // A light taken out of the scene stops lighting what is drawn next.
  FreeHardwareLight(it->second);
  lights_.erase(it);
  light->Detach(this);
  if (lights_.empty()) {
    lightingActive_ = false;
    if (context_) glDisable(GL_LIGHTING);
  }
}

// Detach must leave lights_ alone here, since the loop is walking it. free_ is not refilled until
// the next ResetFreeList.
void TriD_GLEngine::RemoveAllLights() {
  for (auto& [light, slot] : lights_) light->Detach(this);
  lights_.clear();
  lightingActive_ = false;
  if (context_) glDisable(GL_LIGHTING);
}

// Unlike RemoveLight this does not call Detach or read the record; the pointer serves only as the
// key.
void TriD_GLEngine::DropLight(TriD_LightRecord* light) {
  const auto it = lights_.find(light);
  if (it == lights_.end()) return;
  FreeHardwareLight(it->second);
  lights_.erase(it);
  if (lights_.empty()) lightingActive_ = false;
}

// With 10 lights on and 8 GL lights, the first 8 slots in map order are set up and the other 2 go
// to state 3.
void TriD_GLEngine::BeginLightPasses() {
  ResetFreeList();
  for (auto& [light, slot] : lights_) {
    // Must come before on is cleared below, because NextLightPass brings the value back with
    // RestorePassStart.
    slot.MarkPassStart();
    if (slot.on) {
      if (free_.empty()) {
        slot.state = 3, slot.on = false;
      } else {
        slot.hardware = TakeLight();
        slot.state = 1;
        SetUpLight(slot);
      }
    } else {
      slot.state = 1;
    }
  }
  extraPasses_ = 0;
  if (Current()) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // EndScene pops the matrix when it sees this flag.
    lightPassesPushed_ = true;
  }
}

// Returns false when the geometry must be drawn again and true when the lights are done. With 10
// lights on and 8 GL lights, the first call retires 8 slots and lights the other 2; the second
// finds none waiting and resets the slots.
bool TriD_GLEngine::NextLightPass() {
  ResetFreeList();
  bool waiting = false;
  for (auto& [light, slot] : lights_) {
    if (slot.state == 1) {
      slot.state = 4, slot.on = false;
    } else if (slot.state == 3) {
      // Set even if the slot turns out to be off, so a waiting slot leads to one more pass either
      // way.
      waiting = true;
      slot.RestorePassStart();
      if (!slot.on) {
        slot.state = 2;
      } else if (free_.empty()) {
        slot.state = 3, slot.on = false;
      } else {
        slot.hardware = TakeLight();
        slot.state = 1;
        SetUpLight(slot);
      }
    }
  }
  if (waiting) {
    if (context_) {
      // The added light may fall only on surfaces already in the depth buffer, so each pass must
      // transform the geometry in exactly the same way.
      glDepthFunc(GL_EQUAL);
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE);
    }
    ++extraPasses_;
    return false;
  }
  if (context_) {
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
  }
  // The slots end switched off, so lights must be enabled anew for the next round.
  for (auto& [light, slot] : lights_) {
    slot.SetOn(false);
    slot.MarkPassStart();
    slot.state = 1;
  }
  return true;
}

// slot.hardware must hold the id before the call. In a non-zero shading mode this also turns
// lighting on as a whole.
void TriD_GLEngine::SetUpLight(TriD_LightSlot& slot) {
  if (!context_) return;
  const TriD_LightRecord& l = *slot.light;
  const GLenum id = GL_LIGHT0 + slot.hardware;
  if (shadingMode_ != 0) {
    glEnable(GL_LIGHTING);
    lightingActive_ = true;
  }
  float intensity = l.intensity;
  if (l.falloffDistance > 0.0f && l.falloffKind == 1) intensity *= l.falloff[1];
  const float zero[4] = {0, 0, 0, 0};
  const float lit[4] = {l.colour.r * intensity, l.colour.g * intensity, l.colour.b * intensity, l.colour.a * intensity};
  // Flag 2 takes the light out of diffuse shading and flag 4 out of specular shading, each by
  // sending black.
  glLightfv(id, GL_DIFFUSE, (l.flags & 2u) ? zero : lit);
  glLightfv(id, GL_SPECULAR, (l.flags & 4u) ? zero : lit);
  // Leaves before the matrix push, so the stack stays balanced; a light of such a type is not
  // enabled.
  if (l.type > 4 || l.type < 0) return;
  // Positions go in under the camera matrix: world coordinates.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixf(cameraMatrix_.m);
  // The light falls off as 1 / (1 + q * d * d), where q is l.Attenuation(): with q = 0.25, a
  // distance of 2 halves it.
  auto attenuate = [&] {
    glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation());
  };
  float position[4], direction[3];
  switch (l.type) {
    case 0:
      position[0] = camera_.position.x, position[1] = camera_.position.y, position[2] = camera_.position.z,
      position[3] = 1;
      direction[0] = camera_.direction.x, direction[1] = camera_.direction.y, direction[2] = camera_.direction.z;
      glLightfv(id, GL_POSITION, position);
      glLightfv(id, GL_SPOT_DIRECTION, direction);
      attenuate();
      glLightf(id, GL_SPOT_CUTOFF, 180.0f);
      break;
    case 1:
      // GL wants the vector towards the light while the record holds the way the light travels, so
      // (0, 0, -1) becomes (0, 0, 1). The w of 0 makes the light directional.
      position[0] = -l.direction.x, position[1] = -l.direction.y, position[2] = -l.direction.z, position[3] = 0;
      glLightfv(id, GL_POSITION, position);
      glLightf(id, GL_SPOT_CUTOFF, 180.0f);
      glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
      glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
      glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
      break;
    case 2:
      position[0] = l.position.x, position[1] = l.position.y, position[2] = l.position.z, position[3] = 1;
      glLightfv(id, GL_POSITION, position);
      attenuate();
      glLightf(id, GL_SPOT_CUTOFF, 180.0f);
      break;
    default:
      position[0] = l.position.x, position[1] = l.position.y, position[2] = l.position.z, position[3] = 1;
      direction[0] = l.direction.x, direction[1] = l.direction.y, direction[2] = l.direction.z;
      glLightfv(id, GL_POSITION, position);
      glLightfv(id, GL_SPOT_DIRECTION, direction);
      // GL rejects exponents outside 0 to 128, and cutoffs outside 0 to 90 other than 180, and
      // would keep the old value.
      glLightf(id, GL_SPOT_EXPONENT, l.type == 4 ? 2.0f : std::clamp(l.spotExponent, 0.0f, 128.0f));
      glLightf(id, GL_SPOT_CUTOFF, l.type == 4 ? 89.0f : std::clamp(l.outerCone, 0.0f, 90.0f));
      attenuate();
      break;
  }
  glPopMatrix();
  glEnable(id);
}

// The enable bits in GL decide which entries count, and the slots supply the record behind each
// id.
void TriD_GLEngine::SetLightUniforms() {
  std::map<int, TriD_LightRecord*> byId;
  for (auto& [light, slot] : lights_)
    if (slot.on && slot.state == 1) byId[slot.hardware] = light;
  const int n = hardwareLights_;
  ManagerGLSL::SetIntElement("u_LightType", n - 1, 2);
  ManagerGLSL::SetFloatElement("u_LightConeInner", n - 1, 1.0f);
  // Start values for an empty range: with 8 GL lights and none on, 8 and -1 are sent; with ids 2
  // and 5 on, 2 and 5.
  int first = n, last = -1;
  for (int i = 0; i < n; ++i) {
    if (context_ && glIsEnabled(GL_LIGHT0 + i)) {
      const auto it = byId.find(i);
      if (it == byId.end()) {
        std::printf("missed ID %d\n", i);
        continue;
      }
      const TriD_LightRecord& l = *it->second;
      ManagerGLSL::SetIntElement("u_LightType", i, l.type == 4 && l.shadow ? 132 : l.type);
      float inner = 1.0f;
      // Sent as a cosine: an inner cone of 60 degrees gives 0.5.
      if (l.type == 3) inner = float(std::cos(l.innerCone * 3.141592653589793 / 180.0));
      ManagerGLSL::SetFloatElement("u_LightConeInner", i, inner);
      first = std::min(first, i), last = std::max(last, i);
    } else if (context_) {
      float position[4];
      glGetLightfv(GL_LIGHT0 + i, GL_POSITION, position);
      // SetUpLight gives w only the values 0 and 1, so 777 sets an unlit entry apart from those.
      position[3] = 777.0f;
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();  // the read-back position is in eye coordinates already
      glLightfv(GL_LIGHT0 + i, GL_POSITION, position);
      glPopMatrix();
    }
  }
  ManagerGLSL::IntVar("u_LightFirst") = first;
  ManagerGLSL::IntVar("u_LightLast") = last;
}

void TriD_GLEngine::BeginShaderMaterial(int textureCount) {
  if (shadingMode_ != 3 || !Current() || !GLSLState::HasProgram()) return;
  ManagerGLSL::IntVar("u_TextureCount") = textureCount;
  const TriD_MaterialRecord& m = material_;
  // Alpha is fixed at 1 here; the material's opacity travels in u_Opacity.
  const float diffuse[4] = {m.diffuse[0], m.diffuse[1], m.diffuse[2], 1.0f};
  const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glColor4fv(diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
  ManagerGLSL::FloatVar("u_DiffuseMul") = m.diffuseMultiplier;
  ManagerGLSL::FloatVar("u_DiffuseTerminator") = m.diffuseTerminator;
  ManagerGLSL::FloatVar("u_SpecularAmount") = m.specularAmount;
  ManagerGLSL::VectorVar("u_SpecularColor") = {m.specular[0], m.specular[1], m.specular[2]};
  ManagerGLSL::FloatVar("u_SpecularPow") = m.specularPower;
  ManagerGLSL::FloatVar("u_SpecularGloss") = m.specularGloss;
  const float specularMax = std::max({m.specular[0], m.specular[1], m.specular[2]});
  // An amount that is not above zero, NaN included, gives 0 whatever the flag and colour say.
  ManagerGLSL::IntVar("u_SpecularFlag") =
      !(m.specularAmount > 0.0f) ? 0 : m.specularFlag ? 2 : specularMax > 0.0f ? 1 : 0;
  const Fcolor& scene = GetSceneAmbient();
  ManagerGLSL::VectorVar("u_AmbientSceneColor") = {scene.r, scene.g, scene.b};
  ManagerGLSL::VectorVar("u_AmbientAddColor") = {m.ambientAdd.r, m.ambientAdd.g, m.ambientAdd.b};
  ManagerGLSL::VectorVar("u_AmbientFilterColor") = {m.ambientFilter.r, m.ambientFilter.g, m.ambientFilter.b};
  const float filterMin = std::min({m.ambientFilter.r, m.ambientFilter.g, m.ambientFilter.b});
  const float ambientMax =
      std::max({scene.r + m.ambientAdd.r, scene.g + m.ambientAdd.g, scene.b + m.ambientAdd.b});
  // With some ambient light, a filter of (1, 1, 1) gives 1 and (0.5, 1, 1) gives 2. A filter with
  // a zero component, or no ambient light, gives 0.
  ManagerGLSL::IntVar("u_AmbientFlag") = filterMin > 0.0f && ambientMax > 0.0f ? (filterMin < 1.0f ? 2 : 1) : 0;
  // Ends as 3 for a grey made from the intensity, 2 for a glowing colour, 1 for a plain colour and
  // 0 when nothing is above zero.
  int luminance = 0;
  if (m.luminanceScaled) {
    if (m.luminanceIntensity > 0.0f) {
      ManagerGLSL::VectorVar("u_LuminanceColor") = {m.luminanceIntensity, m.luminanceIntensity, m.luminanceIntensity};
      luminance = 3;
    }
  } else if (std::max({m.luminance[0], m.luminance[1], m.luminance[2]}) > 0.0f) {
    ManagerGLSL::VectorVar("u_LuminanceColor") = {m.luminance[0], m.luminance[1], m.luminance[2]};
    luminance = m.glow ? 2 : 1;
  }
  ManagerGLSL::VectorVar("u_LuminanceColor");
  ManagerGLSL::IntVar("u_LuminanceFlag") = luminance;
  ManagerGLSL::VectorVar("u_TransmissionColor") = {m.transmission.r, m.transmission.g, m.transmission.b};
  ManagerGLSL::FloatVar("u_TransmissionEdgeAmount") = m.edgeAmount;
  ManagerGLSL::FloatVar("u_TransmissionEdgeDropoff") = m.edgeDropoff;
  const float transmissionMax = std::max({m.transmission.r, m.transmission.g, m.transmission.b});
  ManagerGLSL::IntVar("u_TransmissionFlag") = !(transmissionMax > 0.0f) ? 0 : m.HasTransmissionEdge() ? 2 : 1;
  ManagerGLSL::FloatVar("u_Opacity") = m.opacity;
  // Overrides the count written from the argument above.
  if (!texturing_) {
    ManagerGLSL::IntVar("u_TextureCount") = 0;
    ManagerGLSL::IntVar("u_TextureShaded") = 0;
  }
  if (fogOn_) {
    ManagerGLSL::IntVar("u_FogMode") = fog_.mode;
    // Sorted, so the two densities may come in either order.
    ManagerGLSL::FloatVar("u_FogDensityMin") = std::min(fog_.secondNear, fog_.secondFar);
    ManagerGLSL::FloatVar("u_FogDensityMax") = std::max(fog_.secondNear, fog_.secondFar);
  } else {
    ManagerGLSL::IntVar("u_FogMode") = 0;
    ManagerGLSL::FloatVar("u_FogDensityMin") = 0.0f;
    ManagerGLSL::FloatVar("u_FogDensityMax") = 1.0f;
  }
  // Per-unit entries the program declares, present from the first frame.
  for (int unit = 0; unit < 8; ++unit) {
    if (int(ManagerGLSL::IntArray("u_TextureNegZ").size()) <= unit) ManagerGLSL::SetIntElement("u_TextureNegZ", unit, 0);
    if (int(ManagerGLSL::IntArray("u_TextureMapType").size()) <= unit)
      ManagerGLSL::SetIntElement("u_TextureMapType", unit, 0);
    if (int(ManagerGLSL::FloatArray("u_TextureNegZ_Mul").size()) <= unit)
      ManagerGLSL::SetFloatElement("u_TextureNegZ_Mul", unit, 1.0f);
    if (int(ManagerGLSL::FloatArray("u_TextureBlend").size()) <= unit)
      ManagerGLSL::SetFloatElement("u_TextureBlend", unit, 0.0f);
    if (int(ManagerGLSL::IntArray("u_TextureClampX").size()) <= unit)
      ManagerGLSL::SetIntElement("u_TextureClampX", unit, 0);
    if (int(ManagerGLSL::IntArray("u_TextureClampY").size()) <= unit)
      ManagerGLSL::SetIntElement("u_TextureClampY", unit, 0);
  }
  ManagerGLSL::IntVar("u_TextureShaded");
  GLSLState::Bind(true, [this] { SetLightUniforms(); });
}

// Tests the same conditions as BeginShaderMaterial, so the shading mode must not change in between
// or the program stays bound.
void TriD_GLEngine::EndShaderMaterial() {
  if (shadingMode_ == 3 && Current() && GLSLState::HasProgram()) GLSLState::Bind(false, nullptr);
}

}  // namespace Engine3D
