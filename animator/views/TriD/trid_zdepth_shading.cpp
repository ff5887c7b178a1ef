// The z-buffer engine's shading state: the material as shading records, the
// drawing colour and modes, packed lights, fog and texture units.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/scene/material_attributes.h"
#include "animator/views/TriD/trid_texture.h"
#include "animator/views/TriD/trid_zdepth.h"

namespace Engine3D {

namespace {

// Truncates instead of rounding: 0.5 becomes 127.5 and is stored as 127, while 1.0 and above give
// 255.
std::uint8_t Byte(float f) {
  const float v = f * 255.0f;
  // Written so that a value that is no number gives 0, never a cast of it.
  return !(v > 0.0f) ? 0 : (v >= 255.0f ? 255 : std::uint8_t(v));
}

// Leaves alpha as it was, so a caller that needs a certain alpha has to write it itself.
void SetBytes(Atlas::ColorARGB& c, float r, float g, float b) { c.red = Byte(r), c.green = Byte(g), c.blue = Byte(b); }

// Eye position of a world point under the view matrix.
void ToEye(const Dmat44& view, const Fxyz& p, float out[3]) {
  const double in[3] = {p.x, p.y, p.z};
  double e[3];
  view.TransformPoint(in, e);
  for (int i = 0; i < 3; ++i) out[i] = float(e[i]);
}

}  // namespace

// Form 2: the fixed-function colours; form 3: the shader material's fields.
void TriD_ZDepth::FillLitRecord(int form) {
  MaterialAttributes& r = lit_;
  // Resets the record first, so fields that only one form writes don't keep values from an earlier
  // fill in the other form.
  InitMaterialAttributes(&r);
  const TriD_MaterialRecord& m = material_;
  r.real14 = m.specularPower;
  SetBytes(r.colour2, m.ambientFilter.r, m.ambientFilter.g, m.ambientFilter.b);
  // Ambient light and the colour offset aren't part of the record. They go straight to the
  // rasterizer, whichever record SendMaterial later picks.
  if (raster_) {
    const Fcolor& ambient = GetSceneAmbient();
    ZRasterSetAmbient(raster_, ambient.r, ambient.g, ambient.b);
    ZRasterSetColourOffset(raster_, m.ambientAdd.r, m.ambientAdd.g, m.ambientAdd.b);
  }
  if (form == 2) {
    const Fcolor d = m.DiffuseColor(), s = m.SpecularColor(), e = m.EmissionColor();
    SetBytes(r.colour1, d.r, d.g, d.b);
    SetBytes(r.colour3, s.r, s.g, s.b);
    SetBytes(r.colour30, e.r, e.g, e.b);
    r.colour30.alpha = 0;
    return;
  }
  SetBytes(r.colour1, m.diffuse[0], m.diffuse[1], m.diffuse[2]);
  SetBytes(r.colour18, m.diffuseMultiplier, m.diffuseMultiplier, m.diffuseMultiplier);
  r.reals50[0] = m.diffuseTerminator;
  if (m.specularFlag)
    r.colour3 = r.colour1;  // the whole diffuse word
  else
    SetBytes(r.colour3, m.specular[0], m.specular[1], m.specular[2]);
  // Has to follow the colour3 choice above: copying the whole of colour1 also copies its alpha,
  // which the gloss then replaces.
  r.colour3.alpha = Byte(m.specularGloss);
  r.flags2 = m.specularFlag ? std::uint16_t(r.flags2 | 0x04) : std::uint16_t(r.flags2 & ~0x04);
  r.reals50[1] = m.specularAmount;
  // colour30 carries luminance in one of two ways: black with the intensity in alpha (0.5 gives
  // alpha 127), or a colour with alpha 0.
  if (m.luminanceScaled) {
    SetBytes(r.colour30, 0, 0, 0);
    r.colour30.alpha = Byte(m.luminanceIntensity);
  } else {
    SetBytes(r.colour30, m.luminance[0], m.luminance[1], m.luminance[2]);
    r.colour30.alpha = 0;
  }
  SetBytes(r.colour80, m.transmission.r, m.transmission.g, m.transmission.b);
  r.real84 = m.edgeAmount;
  r.reals92[5] = m.edgeDropoff;
}

// Picks between two kept records, so switching the material off and on needs no refill of lit_.
void TriD_ZDepth::SendMaterial() { ZRasterSetMaterial(raster_, materialOn_ ? &lit_ : &unlit_); }

void TriD_ZDepth::SetMaterial(const TriD_MaterialRecord& material) {
  // material_ also takes in colours set through SetColor, so the comparison is against the
  // material as last recoloured, not as last passed in here.
  if (material.Equals(material_)) return;
  material_ = material;
  FillLitRecord(shadingMode_ == 3 ? 3 : 2);
  SendMaterial();
}

void TriD_ZDepth::SetMaterialEnabled(bool on) {
  if (on == materialOn_) return;
  materialOn_ = on;
  SendMaterial();
}

// The drawing colour is stored in every case. With the material on it also becomes the diffuse
// colour, in material_ and in lit_ alike, so a later refill from material_ keeps it. Only colour1
// is patched, which avoids a full refill for each colour change.
void TriD_ZDepth::SetColor(const Fcolor& colour) {
  drawingColour_ = colour;
  currentColour_[0] = colour.r, currentColour_[1] = colour.g, currentColour_[2] = colour.b;
  currentColour_[3] = colour.a;
  if (materialOn_) {
    material_.SetDiffuse(colour, 1.0f);
    SetBytes(lit_.colour1, colour.r, colour.g, colour.b);
    SendMaterial();
  }
}

void TriD_ZDepth::SetShadingMode(int mode) {
  shadingMode_ = mode;
  // Edits the existing units in place. Returning to mode 3 doesn't restore the old values;
  // BindTextureUnit sets them anew from the texture.
  if (mode != 3)
    for (TriD_ZTextureUnit& unit : units_) unit.blendMode = 0, unit.addressing |= kZTexNoRangeTest;
  if (mode == 3 && materialOn_) {
    FillLitRecord(3);
    SendMaterial();
  }
  // The switches aren't sent here; the flag stays set until SendShading runs.
  shadingDirty_ = true;
}

void TriD_ZDepth::SendShading() {
  // One row per shading mode, its columns being the four switch arguments in order: mode 2 sends
  // 0, 1, 0, 0.
  static const int kSwitches[4][4] = {{0, 0, 1, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
  // A mode outside 0 to 3 would index past the table, so the rasterizer keeps its previous
  // switches.
  if (shadingMode_ >= 0 && shadingMode_ <= 3) {
    const int* s = kSwitches[shadingMode_];
    ZRasterSetShading(raster_, s[0], s[1], s[2], s[3]);
  }
  shadingDirty_ = false;
}

void TriD_ZDepth::SetColorMaterialMode(int mode) {
  colourMaterialMode_ = mode;
  ZRasterSetColourMaterial(raster_, mode == 3);
}

// --- Lights.

void TriD_ZDepth::AddLight(TriD_LightRecord* light) {
  // The list holds plain pointers, and none of the removal methods here deletes a light. Attach
  // tells the light which engine lists it; RemoveLight and RemoveAllLights undo that with Detach.
  if (!light) return;
  lights_.push_back(light);
  light->Attach(this);
  lightsChanged_ = true;
}

void TriD_ZDepth::RemoveLight(TriD_LightRecord* light) {
  const auto it = std::find(lights_.begin(), lights_.end(), light);
  if (it != lights_.end()) {
    lights_.erase(it);
    light->Detach(this);
  }
  lightsChanged_ = true;
}

void TriD_ZDepth::RemoveAllLights() {
  for (TriD_LightRecord* light : lights_) light->Detach(this);
  lights_.clear();
  lightsChanged_ = true;
}

// Unlike RemoveLight, takes out every entry for this light and doesn't call Detach on it.
void TriD_ZDepth::DropLight(TriD_LightRecord* light) {
  lights_.erase(std::remove(lights_.begin(), lights_.end(), light), lights_.end());
  lightsChanged_ = true;
}

void TriD_ZDepth::SetLightEnabled(TriD_LightRecord* light, bool on) {
  if (std::find(lights_.begin(), lights_.end(), light) == lights_.end()) return;
  // Bit 0 set means off, and the other bits are kept: flags 6 become 7 when disabled and 6 again
  // when enabled. The bit lives in the light record itself, not in this engine.
  light->flags = on ? light->flags & ~1u : light->flags | 1u;
  lightsChanged_ = true;
}

void TriD_ZDepth::SetAllLightsEnabled(bool on) {
  for (TriD_LightRecord* light : lights_) light->flags = on ? light->flags & ~1u : light->flags | 1u;
  lightsChanged_ = true;
}

void TriD_ZDepth::PackLights() {
  // Outside space 2 the rasterizer gets no lights. lightsChanged_ isn't cleared on this path, so
  // the real list still counts as unsent.
  if (space_ != 2) {
    ZRasterSetLights(raster_, 0, nullptr);
    return;
  }
  // ToEye below reads view_, so the matrices must be current before any light is packed.
  UpdateMatrices();
  // The buffer only grows. Inactive lights are skipped without leaving gaps, so five lights with
  // two inactive fill the first three entries, and count tells the rasterizer where to stop.
  if (packed_.size() < lights_.size()) packed_.resize(lights_.size());
  int count = 0;
  for (const TriD_LightRecord* light : lights_) {
    if (!light->IsActive()) continue;
    // Cleared first: no light inherits another's falloff.
    TriD_ZLight& z = packed_[std::size_t(count++)];
    z = TriD_ZLight{};
    const int type = light->type;
    if (type == 0) z.flags |= kZLightHeadlight;
    if (type == 1) z.flags |= kZLightDirectional;
    if (type == 3 || type == 4) z.flags |= kZLightSpot;
    if (light->flags & 2u) z.flags |= kZLightNoDiffuse;
    if (light->flags & 4u) z.flags |= kZLightNoSpecular;
    if (light->falloffDistance != 0.0f) z.flags |= kZLightAttenuated;
    if (type == 4 && shadingMode_ == 3 && light->shadow) z.flags |= kZLightTwoSidedCone;
    z.colour = Atlas::ColorARGB{0, Byte(light->colour.r), Byte(light->colour.g), Byte(light->colour.b)};
    z.intensity = light->intensity;
    // Outside mode 3 a falloff of kind 1 scales the intensity: 2 with falloff[1] of 0.5 gives 1.
    // Mode 3 passes a falloff table instead, further down.
    if (shadingMode_ != 3 && light->falloffDistance > 0.0f && light->falloffKind == 1) z.intensity *= light->falloff[1];
    if (type >= 1 && type <= 4) ToEye(view_, light->position, z.position);
    if (type == 1 || type == 3 || type == 4) {
      // The direction is turned into a second world point, because ToEye transforms points:
      // position (1, 2, 3) with direction (0, 0, -1) gives target (1, 2, 2). Both points then go
      // through the same view matrix.
      const Fxyz target{light->position.x + light->direction.x, light->position.y + light->direction.y,
                        light->position.z + light->direction.z};
      ToEye(view_, target, z.target);
    }
    if (type == 3) {
      // The record's cone angles are doubled for the rasterizer, so 20 is sent as 40. The floor on
      // the next line keeps a zero or negative exponent from being sent.
      z.innerCone = 2.0f * light->innerCone, z.outerCone = 2.0f * light->outerCone;
      z.coneExponent = std::max(light->spotExponent, 0.0001f);
    } else if (type == 4) {
      z.innerCone = 0.0f, z.outerCone = 180.0f, z.coneExponent = 0.25f;
    } else {
      z.innerCone = 0.0f, z.outerCone = 0.0f, z.coneExponent = 1.0f;
    }
    z.range = light->falloffDistance;
    if (light->falloffDistance != 0.0f) {
      z.radiusMode = light->falloffKind;
      if (light->falloffKind == 1) z.radius = light->falloff[0];
      z.quadraticFactor = shadingMode_ == 3 ? 0.0f : light->Attenuation();
      if (light->falloffKind == 1 && shadingMode_ == 3) light->FalloffTable(z.falloff);
    }
  }
  packedCount_ = count;
  ZRasterSetLights(raster_, count, packed_.data());
  lightsChanged_ = false;
}

// --- Fog.

void TriD_ZDepth::SetFogEnabled(bool on) {
  fogOn_ = on;
  SendFog();
}

void TriD_ZDepth::SetFog(const TriD_FogRecord& fog) {
  // Stored even while fog is off, so that SetFogEnabled can send it later.
  fog_ = fog;
  SendFog();
}

void TriD_ZDepth::SendFog() {
  // Without a rasterizer the settings simply stay in fog_ and fogOn_.
  if (!raster_) return;
  if (!fogOn_) {
    ZRasterSetFog(raster_, 0, 0, nullptr, 0, 0, 0, 0);
    return;
  }
  const float origin[3] = {0, 0, 0};
  // Each near and far pair is sent in ascending order, so a near of 50 with a far of 10 arrives as
  // 10 and 50.
  ZRasterSetFog(raster_, fog_.mode, PackRasterColour(fog_.colour), origin, std::min(fog_.firstNear, fog_.firstFar),
                std::max(fog_.firstNear, fog_.firstFar), std::min(fog_.secondNear, fog_.secondFar),
                std::max(fog_.secondNear, fog_.secondFar));
}

// --- Textures.

void TriD_ZDepth::CreateTexture(TriD_Texture* texture) {
  if (!texture || textures_.count(texture) || !texture->HasImage()) return;
  TriD_TextureInfo* data = texture->GetTextureData(this);
  std::unique_ptr<TriD_ZTextureInfo> made;
  // Texels are built only when the texture holds no data for this engine; otherwise the existing
  // data is registered again.
  if (!data) {
    const ImageBuffer* image = texture->GetImage();
    if (!image) return;
    const FWRect bounds = texture->GetImageBounds();
    auto block = texture->MakeTexelBlock(0, bounds.Width(), bounds.Height(), false, false);
    if (!block) return;
    made = std::make_unique<TriD_ZTextureInfo>();
    // Four bytes per texel with no row padding: a width of 64 gives 256 bytes per row.
    made->width = block->width, made->height = block->height, made->rowBytes = block->width * 4;
    made->texels = std::move(block->pixels);
  }
  // On success the texture takes over the new data, so made lets go of it. On failure made still
  // owns it and frees it on return.
  if (texture->Register(this, made ? made.get() : data)) {
    made.release();
    textures_.insert(texture);
  }
}

void TriD_ZDepth::ReleaseTexture(TriD_Texture* texture) {
  if (!texture || !textures_.count(texture)) return;
  // Units must not keep texels the release may free.
  if (auto* data = dynamic_cast<TriD_ZTextureInfo*>(texture->GetTextureData(this))) {
    bool bound = false;
    for (const TriD_ZTextureUnit& unit : units_) bound = bound || unit.texels == data->texels.get();
    // One match detaches and drops all units, not just the one using these texels.
    if (bound) ClearTextures();
  }
  textures_.erase(texture);
  texture->EngineGone(this);
}

bool TriD_ZDepth::HasTexture(TriD_Texture* texture) { return textures_.count(texture) != 0; }

void TriD_ZDepth::BindTextureUnit(int unit, TriD_Texture* texture) {
  if (!texturing_ || !texture || unit < 0 || unit >= kZRasterMaxUnits) return;
  auto* data = dynamic_cast<TriD_ZTextureInfo*>(texture->GetTextureData(this));
  // Binds only textures that CreateTexture has registered and whose data is of this engine's own
  // kind; others are ignored silently.
  if (!data || !textures_.count(texture)) return;
  ZRasterBindTextureUnits(raster_, nullptr, 0, 0);  // the array may move
  const std::size_t old = units_.size();
  // This can also shrink the array: binding unit 0 while three units exist drops units 1 and 2.
  // Several textures therefore have to be bound in ascending unit order.
  units_.resize(std::size_t(unit) + 1);
  // Units skipped over get defaults: binding unit 2 into an empty array initializes 0 and 1 as
  // well.
  for (std::size_t i = old; i < units_.size(); ++i) ZRasterInitTextureUnit(&units_[i]);
  textureGeneration_ = texture->coordinateGeneration;
  TriD_ZTextureUnit& u = units_[std::size_t(unit)];
  ZRasterInitTextureUnit(&u);
  u.projection = 1;
  // Amount 0 means no blending. Otherwise amounts count from 1 in steps of 256 under the 0x8000
  // bit: 1 gives 0x8000, 2 gives 0x8100.
  u.blendMode = texture->blendAmount == 0 ? 0 : ((texture->blendAmount * 256 - 256) | 0x8000);
  u.scale[0] = float(data->width), u.scale[1] = float(data->height), u.scale[2] = 1.0f;
  u.opacity = texture->alphaScale;
  std::uint32_t a = 0;
  if (texture->negativeZMode == 0) a |= kZTexNoRangeTest;
  if (texture->negativeZMode > 1) a |= 1u << 12;
  switch (texture->wrapS) {
    case 1: a |= kZTexClampU; break;
    case 2: a |= kZTexRepeatU; break;
    case 3: a |= kZTexMirrorU | kZTexRepeatU; break;
    default: break;
  }
  switch (texture->wrapT) {
    case 1: a |= kZTexClampV; break;
    case 2: a |= kZTexRepeatV; break;
    case 3: a |= kZTexMirrorV | kZTexRepeatV; break;
    default: break;
  }
  u.addressing = a;
  u.sampler = kZTexAlpha;
  u.texels = data->texels.get();
  u.rowBytes = data->rowBytes;
  u.crop.Set(0, 0, data->width, data->height);
  // One blend setting serves the whole array, so the last texture with combine mode 1 or 2 decides
  // it; other modes leave it alone.
  if (texture->combineMode == 1) unitsBlend_ = 1;
  if (texture->combineMode == 2) unitsBlend_ = 0;
  SendUnits();
}

void TriD_ZDepth::SendUnits() {
  ZRasterBindTextureUnits(raster_, units_.data(), std::int32_t(units_.size()), unitsBlend_);
  unitsAttached_ = !units_.empty();
}

void TriD_ZDepth::SetTexturingEnabled(bool on) {
  if (on == texturing_) return;
  texturing_ = on;
  // Switching off detaches the units but keeps units_. Switching on changes only the flag, and the
  // units are attached again when SendUnits next runs.
  if (!on) {
    ZRasterBindTextureUnits(raster_, nullptr, 0, 0);
    unitsAttached_ = false;
  }
}

void TriD_ZDepth::ClearTextures() {
  // Detached before the array is emptied, so the rasterizer is never left bound to cleared units.
  ZRasterBindTextureUnits(raster_, nullptr, 0, 0);
  unitsAttached_ = false;
  units_.clear();
}

}  // namespace Engine3D
