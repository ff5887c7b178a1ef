/*
 * Evaluates a surface owner's channels at one time and fills the display engine's material record
 * from them. Surface_BuildDisplayRecord first refreshes the world's ambient colour, then reads the
 * owner's direct words and takes the channel values through an Evaluator. The ambient colour is
 * state shared by the whole program: it is computed again only after MarkWorldAmbientColorStale,
 * so a new time alone does not change it.
 */
#include "animator/materials/surfaces/surface_display.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_channel_index.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/world_record.h"
#include "animator/views/TriD/trid_math.h"

using Engine3D::Fcolor;
using Engine3D::TriD_MaterialRecord;

namespace {

constexpr std::int32_t kSurfaceFolder = 2000;
constexpr std::int32_t kWorldAmbientChannel = 2410;
constexpr std::uint32_t kWorldAmbientBit = 1u << 2;
constexpr std::uint32_t kLuminousIsSurfaceBit = 1u << 27;

// A negative fourth value marks the colour stale.
Fcolor gWorldAmbient{0, 0, 0, -1};

float Clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

// Reads channels from the surface folder on, with one index for all lookups. A null owner or a
// missing folder leaves the index empty, and the readers then give 0 and opaque black.
class Evaluator {
 public:
  Evaluator(const Element* owner, double time)
      : index_(owner ? Channel_FindById(Element_GetChannels(owner), kSurfaceFolder) : nullptr) {
    // One request serves all readings, so the values of a record belong to the same time.
    ChannelTiming_Init(&request_, 2, TimingNoStoreBit, 0, time, 0);
  }
  double Real(std::int32_t id) {
    double v = 0;
    if (Channel* c = index_.Find(id)) Channel_Evaluate(c, &request_, ValueTypeDouble, &v);
    return v;
  }
  // Red, green, blue of a colour channel; opaque black when missing.
  Fcolor Colour(std::int32_t id) {
    std::uint8_t argb[4] = {255, 0, 0, 0};
    if (Channel* c = index_.Find(id)) Channel_Evaluate(c, &request_, ValueTypeColour, argb);
    // The bytes come as alpha, red, green, blue, while Fcolor takes red, green, blue and then
    // alpha.
    return {argb[1] / 255.0f, argb[2] / 255.0f, argb[3] / 255.0f, argb[0] / 255.0f};
  }

 private:
  SurfaceChannelIndex index_;
  ChannelTiming request_{};
};

Fcolor Scaled(const Fcolor& c, float f, float fourth) { return {c.r * f, c.g * f, c.b * f, fourth}; }

}  // namespace

Fcolor ScaleColor4(const Fcolor& colour, float factor) { return Scaled(colour, factor, colour.a); }

// Evaluated colours have a fourth value from 0 to 1, so -1 cannot be mistaken for one of them.
void MarkWorldAmbientColorStale() { gWorldAmbient.a = -1; }
Fcolor WorldAmbientColor() { return gWorldAmbient; }

void RefreshWorldAmbientColor(double time) {
  if (gWorldAmbient.a >= 0) return;
  // The display default goes in first, so a missing world, a clear option bit or a missing channel
  // leaves that colour in place.
  gWorldAmbient = TriD_MaterialRecord().ambientFilter;
  Element* world = Element_FirstOfKind(kKindWorld);
  if (!world || !(std::uint32_t(static_cast<WorldElement*>(world)->optionWord) & kWorldAmbientBit)) return;
  Channel* c = Channel_FindById(Element_GetChannels(world), kWorldAmbientChannel);
  if (!c) return;
  ChannelTiming request{};
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, time, 0);
  std::uint8_t argb[4] = {255, 0, 0, 0};
  Channel_Evaluate(c, &request, ValueTypeColour, argb);
  gWorldAmbient = {argb[1] / 255.0f, argb[2] / 255.0f, argb[3] / 255.0f, argb[0] / 255.0f};
}

void Surface_BuildDisplayRecord(TriD_MaterialRecord* record, const Element* owner, double time,
                                bool specularIsSurface) {
  if (!record) return;
  RefreshWorldAmbientColor(time);
  const GroupMaterialBlock* block = Surface_Block(const_cast<Element*>(owner));
  // An owner without direct fields counts as having zero words, which selects luminous type 0
  // below.
  const std::uint32_t flgc = block ? block->optionWord : 0;
  const std::int32_t ltpe = block ? block->values[5] : 0;
  Evaluator eval(owner, time);

  const Fcolor surface = eval.Colour(2010);
  const float refm = Clamp01(eval.Real(2210));
  record->diffuse[0] = surface.r, record->diffuse[1] = surface.g, record->diffuse[2] = surface.b;
  record->diffuseMultiplier = refm;
  record->diffuseTerminator = float(eval.Real(2150));
  const Fcolor ambient = Scaled(eval.Colour(2030), Clamp01(eval.Real(2270)), 1);
  record->ambientFilter = ambient;
  record->specularPower = float(eval.Real(2090));
  // The channel runs opposite to the gloss: 0.3 gives 0.7. Clamping first keeps the result within
  // 0 to 1.
  record->specularGloss = 1.0f - Clamp01(eval.Real(2230));
  // On a surface 2410 is a plain number; on the world element the same id is the ambient colour.
  float factor = Clamp01(eval.Real(2410));
  record->specularFlag = specularIsSurface ? 1 : 0;
  Fcolor specular = eval.Colour(2040);
  // Colour and factor are replaced together. With refm 0.5 and channel 2160 at 2, the amount
  // becomes 1.0; channel 2160 itself is not clamped.
  if (specularIsSurface) specular = surface, factor = refm;
  record->specular[0] = specular.r, record->specular[1] = specular.g, record->specular[2] = specular.b;
  record->specularAmount = factor * float(eval.Real(2160));

  // The luminous fields go back to the defaults first, so a record used again does not keep the
  // values of an earlier surface when the condition below fails.
  const TriD_MaterialRecord defaults;
  record->luminance[0] = defaults.luminance[0], record->luminance[1] = defaults.luminance[1];
  record->luminance[2] = defaults.luminance[2];
  record->luminanceIntensity = defaults.luminanceIntensity;
  record->luminanceScaled = defaults.luminanceScaled;
  record->glow = defaults.glow;
  const float lum = Clamp01(eval.Real(2250));
  // The two types place the amount differently. For a surface red of 0.8 and an amount of 0.5,
  // type 0 with the surface bit stores red 0.4 and intensity 1, while type 1 stores red 0.8 and
  // intensity 0.5.
  if (lum > 0 && (ltpe == 0 || ltpe == 1)) {
    Fcolor colour;
    if (ltpe == 0) {
      const bool fromSurface = (flgc & kLuminousIsSurfaceBit) != 0;
      record->luminanceScaled = 0;
      record->glow = fromSurface ? 1 : 0;
      colour = fromSurface ? Scaled(surface, lum, 1) : Scaled(eval.Colour(2070), lum, 1);
    } else {
      record->luminanceScaled = 1;
      colour = {surface.r, surface.g, surface.b, lum};
    }
    record->luminance[0] = colour.r, record->luminance[1] = colour.g, record->luminance[2] = colour.b;
    record->luminanceIntensity = colour.a;
  }

  record->opacity = float(eval.Real(2100));
  record->transmission = defaults.transmission;
  record->edgeAmount = defaults.edgeAmount;
  record->edgeDropoff = defaults.edgeDropoff;
  const double trmm = eval.Real(2310);
  if (trmm > 0) {
    const Fcolor t = Scaled(eval.Colour(2170), float(trmm), defaults.transmission.a);
    record->transmission = t;
    // A black transmission colour keeps the default edge values, even with a positive amount.
    if (std::max({t.r, t.g, t.b}) > 0) {
      record->edgeAmount = float(eval.Real(2400));
      record->edgeDropoff = float(eval.Real(2390));
    }
  }
}

void SurfaceDisplaySlot::MaterialToEngineRecord(Element* group, TriD_MaterialRecord* record) {
  // A group without a separate material source is shown from its own surface.
  Element* source = Group_GetMaterialSource(group);
  Surface_BuildDisplayRecord(record, source ? source : group, gProjectTime.currentTime, false);
}
