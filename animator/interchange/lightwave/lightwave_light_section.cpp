// The light, camera and effects sections.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/media/image_output_spec.h"
#include "animator/media/vid_image_limits.h"
#include "animator/interchange/lightwave/lightwave_envelopes.h"
#include "animator/interchange/lightwave/lightwave_import_exception.h"
#include "animator/interchange/lightwave/lightwave_lens_flare.h"
#include "animator/interchange/lightwave/lightwave_lights.h"
#include "animator/interchange/lightwave/lightwave_read_changes.h"
#include "animator/interchange/lightwave/lightwave_scene_reader.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/labels.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/world_record.h"
#include "animator/shell/glow_layers.h"
#include "base/string_lists.h"

namespace {

// Turns the light, camera and effects parts of a LightWave scene into elements, channel values and
// default output settings. Each section reader hands RunSection a callback that gets one keyword
// at a time, reads that keyword's values and returns true, or returns false for a keyword it does
// not know. LightWaveImportState carries what the sections share: the items, the one camera, the
// ambient light and the image tables. The effects reader looks for the camera the camera reader
// left there, so it has to run after it. The functions at the end work on the collected state,
// naming lights, placing the ambient light and listing missing images.
Channel* ChannelOf(Element* e, std::int32_t id) { return e ? Channel_FindById(Element_GetChannels(e), id) : nullptr; }

// Cone and edge angles go through this before they are stored: 30 in the file becomes 60 in the
// channel.
double Twice(double v) { return 2 * v; }
// A LightWave falloff is the share of intensity lost per unit: the range
// it gives is where half is left.
double RangeOfFalloff(double v) { return v == 0 ? 0 : 0.5 / v; }

// The kind is checked before the cast, so an element of another kind gives null instead of a
// record read with the wrong layout. Callers must test the result.
CameraElement* CameraOf(Element* e) {
  return e && Atlas::ObjectNodeKind(e) == kKindCamera ? static_cast<CameraElement*>(e) : nullptr;
}

// The other bits stay as they were. The bit number must be from 0 to 31, or the shift is
// undefined.
void SetBit(std::uint32_t& word, int bit, bool on) { word = on ? word | 1u << bit : word & ~(1u << bit); }

// Keeps the low eight bits and does not clamp: 256 becomes 0 and -1 becomes 255.
std::uint8_t LowByte(std::int32_t v) { return std::uint8_t(v & 0xff); }

// Three numbers: integers below version 3, else fractions made bytes by
// int(f x 255 + rounding).
void ReadColor(LightWaveSceneReader& r, double first, double rounding, std::uint8_t out[3]) {
  // The caller has already read the first number. A braced list is evaluated from left to right,
  // so the other two are read in file order.
  const double v[3] = {first, r.Number(), r.Number()};
  // The cast cuts off the fraction, so the rounding decides the result: from version 3 on, 0.5
  // gives 127 with rounding 0 and 128 with rounding 0.5. Below version 3 the numbers are used as
  // bytes directly.
  for (int k = 0; k < 3; ++k) out[k] = LowByte(std::int32_t(r.Version() >= 3 ? v[k] * 255 + rounding : v[k]));
}

// Replaces the channel's whole curve with one fully opaque colour, alpha first in the array. A
// null channel is accepted because callers pass ChannelOf's result without a test.
void StoreColor(Channel* channel, const std::uint8_t rgb[3]) {
  if (!channel) return;
  const std::uint8_t argb[4] = {255, rgb[0], rgb[1], rgb[2]};
  Channel_DeleteKeys(channel, KeyAll, 0);
  Channel_SetKeyTime(channel, 0, 0);
  Channel_StoreValue(channel, 0, ValueTypeColour, argb);
}

// The sizes the program renders: a side from 1 to the largest image side.
std::int32_t OutputSide(double v) {
  constexpr double kLargest = double(VideoImage::kVid_MaxImageSide);
  // Written as a negated test so that a NaN, which fails every comparison, also ends up as 1. The
  // limit is applied before the cast, since a double too large for the integer type has no defined
  // conversion.
  return !(v >= 1) ? 1 : std::int32_t(std::min(std::round(v), kLargest));
}

// A shadow map's side as the light dialog allows it.
double ShadowMapSide(std::int32_t v) { return std::clamp(v, 1, 16000); }

// Does nothing without a light record, which lets the light keywords call it before any AddLight
// has made a light.
void SetFlag(Element* light, int flag, bool on) {
  if (LightElement* l = Light_Record(light)) l->flags[flag] = on ? 1 : 0;
}

}  // namespace

// The light is kept in the state, so the object and light sections share one. A failed creation
// leaves the state null: this call returns null and the next one tries again.
Element* LightWaveAmbientLight(LightWaveImportState& s) {
  if (!s.ambientLight) {
    FWDynamicString name;
    GetIndStringToFWString(name, kSceneNameList, 6);
    s.ambientLight = Element_CreateNamed(kKindLight, name);
    if (s.ambientLight) LightSetType(s.ambientLight, kLightAmbient);
  }
  return s.ambientLight;
}

bool LightWaveReadAmbient(LightWaveSceneReader& r, const std::string& k) {
  LightWaveImportState& s = r.State();
  if (k == "AmbientColor") {
    std::uint8_t rgb[3];
    // No rounding here, so a fraction of 0.5 becomes 127, while LightColor makes it 128.
    ReadColor(r, r.Number(), 0, rgb);
    StoreColor(ChannelOf(LightWaveAmbientLight(s), 2050), rgb);
    return true;
  }
  if (k == "AmbIntensity" || k == "AmbientIntensity") {
    Channel* intensity = ChannelOf(LightWaveAmbientLight(s), 2040);
    if (intensity) {
      // A scene that names no value keeps LightWave's own default.
      const double fallback = 0.25;
      // The old keys go and the default is stored before the file's value is read, so the default
      // remains if the read stores nothing.
      Channel_DeleteKeys(intensity, KeyAll, 0);
      Channel_StoreValue(intensity, 0, ValueTypeDouble, &fallback);
    }
    LightWaveReadChannelValue(r, intensity);
    return true;
  }
  return false;
}

void LightWaveSetLabel(Element* element, std::int32_t colour) {
  if (!element) return;
  // Slot 0 is padding so that the file's number can index the table directly: colour 3 gives label
  // 6. A number outside 1 to 6 gives label 0.
  static constexpr std::int32_t kLabels[] = {0, 7, 4, 6, 2, 8, 3};
  const std::int32_t label = colour >= 1 && colour <= 6 ? kLabels[colour] : 0;
  // The numbers are the old label table's.
  Element_SetLabel(element, Label_MapStored(0, label));
}

// The variable light is the one made by the latest AddLight, and the keywords after it apply to
// that light. Before the first AddLight it is null: values are still read from the file, but there
// is nothing to store them in.
void LightWaveReadLightSection(LightWaveSceneReader& r) {
  LightWaveImportState& s = r.State();
  Element* light = nullptr;
  r.RunSection(kLWLightSection, [&](const std::string& k) {
    // Tried first because the ambient keywords belong to no added light and work before any
    // AddLight.
    if (LightWaveReadAmbient(r, k)) return true;
    if (k == "AddLight") {
      LightWaveSkipRestOfLine(r.Tokens(), r.Filter());
      light = Element_Create(kKindLight);
      if (!light) throw LightWaveImportException(kLWLightSection, r.ErrorLine());
      Element_AddToScene(light);
      // The new item becomes the top one, which is where the parent, target and projection image
      // keywords write their numbers.
      r.PushItem(light, 0);
      return true;
    }
    if (k == "LightName") {
      const std::string name = r.Line();
      if (light) Element_SetName(light, FWDynamicString(name.c_str()));
      return true;
    }
    // The comma operator runs the read first and then returns true, marking the keyword as
    // handled. Many lines below use the same form.
    if (k == "LightMotion") return LightWaveReadItemMotion(r, light), true;
    if (k == "ParentObject" || k == "TargetObject") {
      const std::int32_t n = r.Integer();
      // The light test matters: without a light of this section, the top item could be one that
      // another section pushed. The number is stored as read; LightWaveLinkItems later takes a
      // parent as a position counted from 1, with 0 for none.
      if (LightWaveItem* top = light ? r.TopItem() : nullptr) (k == "ParentObject" ? top->parent : top->target) = n;
      return true;
    }
    if (k == "LightType") {
      const std::int32_t t = r.Integer();
      // Type 0 is infinite and 2 is a spot; 1 and every other number become a radial light.
      if (light) LightSetType(light, t == 0 ? kLightInfinite : t == 2 ? kLightSpot : kLightRadial);
      return true;
    }
    if (k == "LightColor") {
      // The same place in the file holds either the word "(envelope)" or the first colour number,
      // so it is read as text and turned into a number only after the test.
      const std::string first = r.Word();
      if (first == "(envelope)") {
        LightWaveReadColorEnvelope(r, ChannelOf(light, 2050));
        return true;
      }
      std::uint8_t rgb[3];
      ReadColor(r, r.Number(first), 0.5, rgb);
      StoreColor(ChannelOf(light, 2050), rgb);
      return true;
    }
    if (k == "LgtIntensity") return LightWaveReadChannelValue(r, ChannelOf(light, 2040)), true;
    if (k == "Falloff") {
      // The range is switched on and the falloff turned into a distance: 0.1 lost per unit gives
      // 0.5 / 0.1 = 5.
      SetFlag(light, kLightRangeOn, true);
      LightWaveReadElementValueConverted(r, light, 2020, RangeOfFalloff);
      return true;
    }
    // Only 1 switches the range on; any other number switches it off.
    if (k == "LightFallOff") return SetFlag(light, kLightRangeOn, r.Integer() == 1), true;
    if (k == "LightRange") return LightWaveReadChannelValue(r, ChannelOf(light, 2020)), true;
    if (k == "ConeAngle") return LightWaveReadElementValueConverted(r, light, 2010, Twice), true;
    if (k == "EdgeAngle") return LightWaveReadElementValueConverted(r, light, 2000, Twice), true;
    if (k == "LightProjImage") {
      const std::string image = r.Line();
      // The number kept here is the image's place in the images table, which
      // LightWaveCheckProjectionImages looks up later. For object items the same field points into
      // the object file table.
      if (LightWaveItem* top = light ? r.TopItem() : nullptr) top->file = s.images.FindOrAdd(image);
      return true;
    }
    if (k == "ShadowCasting") {
      const std::int32_t v = r.Integer();
      // 0 turns shadows off, 1 and 2 turn them on, and any other number leaves the flag unchanged.
      if (v == 0 || v == 1 || v == 2) SetFlag(light, kLightShadowsOn, v != 0);
      return true;
    }
    if (k == "ShadowMapSize") {
      const double v = ShadowMapSide(r.Integer());
      // Both channels take the same side, already limited: 0 is stored as 1 and 20000 as 16000.
      for (std::int32_t id : {4010, 4020})
        if (Channel* c = ChannelOf(light, id)) {
          Channel_DeleteKeys(c, KeyAll, 0);
          Channel_StoreValue(c, 0, ValueTypeDouble, &v);
        }
      return true;
    }
    // The file's switch is negative and the flag positive, so 1 turns the flag off and any other
    // number turns it on.
    if (k == "NoDiffuse") return SetFlag(light, kLightDiffuseOn, r.Integer() != 1), true;
    if (k == "NoSpecular") return SetFlag(light, kLightSpecularOn, r.Integer() != 1), true;
    // The first integer is dropped but must be read, or it would be taken for the colour that
    // follows it.
    if (k == "ShowLight") return r.Integer(), LightWaveSetLabel(light, r.Integer()), true;
    // These two change the default output settings, not the current light, so they take effect
    // even before an AddLight.
    if (k == "EnableLensFlare" || k == "EnableShadowMaps") {
      const bool on = r.Integer() != 0;
      const int bit = k == "EnableLensFlare" ? 24 : kOutputDepthShadows;
      // The current defaults are fetched, changed in one bit and stored back, so the other
      // settings survive.
      ImageOutputSpec spec;
      GetDefaultImageOutputSpec(&spec);
      SetBit(spec.outputFlags, bit, on);
      SetDefaultImageOutputSpec(spec);
      return true;
    }
    if (k == "FlareNominalDistance") return LightWaveReadElementValue(r, light, 2250), true;
    // Zero is the file's switch off.
    if (k == "LensFlare") return r.Integer() != 0 ? LightWaveAttachFlare(light) : void(), true;
    // Needs the flare that "LensFlare" attaches, so that keyword has to come earlier for the same
    // light.
    if (k == "LensFlareFade") return LightWaveSetFlareFade(light, r.Integer()), true;
    // Nothing here takes these settings. Their values are still read, so that the next read starts
    // at the next keyword.
    for (const char* integer : {"LockedChannels", "ShadowType", "UseConeAngle", "LensFlareOptions", "FlareStarFilter"})
      if (k == integer) return r.Integer(), true;
    for (const char* value : {"GlobalFlareIntensity", "ShadowMapAngle", "ShadowFuzziness",
                              "FlareIntensity", "FlareDissolve", "FlareRingSize", "FlareDistortFactor",
                              "FlareRandStreakInt", "FlareRandStreakDens", "FlareRandStreakSharp"})
      if (k == value) return LightWaveSkipValue(r), true;
    if (k == "FlareRingColor") {
      double v[3];
      r.Vector(v);
      return true;
    }
    return false;
  });
}

// Used for the zoom factor: 3.2 in the file is stored as 1.6.
double Half(double v) { return v / 2; }
// A blur length is a share of the frame; the camera keeps the shutter angle.
double FullTurns(double v) { return v * 360; }

// The output size LightWave's resolution presets name.
void ResolutionOf(std::int32_t preset, ImageOutputSpec& out) {
  // Preset 1 and unknown numbers share the default of 640 by 480. From preset -1 to 3, each size
  // is twice the one before.
  switch (preset) {
    case -1: out.width = 160, out.height = 120; break;
    case 0: out.width = 320, out.height = 240; break;
    case 2: out.width = 1280, out.height = 960; break;
    case 3: out.width = 2560, out.height = 1920; break;
    default: out.width = 640, out.height = 480; break;
  }
}

// Two values outlast their keyword: the multiplier scales a FrameSize that comes later, and the
// widescreen switch is applied once the whole section is read.
void LightWaveReadCameraSection(LightWaveSceneReader& r) {
  LightWaveImportState& s = r.State();
  double multiplier = 1.0;
  bool widescreen = false;
  // One camera for the section, made by the first keyword that needs it.
  auto camera = [&]() -> Element* {
    // The camera lives in the import state, so a second AddCamera returns the same one, and its
    // keywords overwrite the first camera's values.
    if (!s.camera) {
      s.camera = Element_Create(kKindCamera);
      if (!s.camera) throw LightWaveImportException(kLWCameraSection, r.ErrorLine());
      Element_AddToScene(s.camera);
      r.PushItem(s.camera, 0);
    }
    return s.camera;
  };
  // The render keywords change the default output settings.
  auto output = [&](auto&& change) {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    change(spec);
    SetDefaultImageOutputSpec(spec);
  };
  r.RunSection(kLWCameraSection, [&](const std::string& k) {
    if (k == "AddCamera") {
      LightWaveSkipRestOfLine(r.Tokens(), r.Filter());
      camera();
      return true;
    }
    if (k == "CameraName") {
      const std::string name = r.Line();
      Element_SetName(camera(), FWDynamicString(name.c_str()));
      return true;
    }
    if (k == "ShowCamera") return r.Integer(), LightWaveSetLabel(camera(), r.Integer()), true;
    if (k == "CameraMotion") return LightWaveReadItemMotion(r, camera()), true;
    if (k == "ParentObject" || k == "TargetObject") {
      const std::int32_t n = r.Integer();
      // Looks at s.camera instead of calling camera(), so this keyword makes no camera; without
      // one, the number is read and dropped.
      if (LightWaveItem* top = s.camera ? r.TopItem() : nullptr) (k == "ParentObject" ? top->parent : top->target) = n;
      return true;
    }
    if (k == "ZoomFactor") return LightWaveReadElementValueConverted(r, s.camera, 2000, Half), true;
    if (k == "FocalDistance") return LightWaveReadElementValue(r, s.camera, 2040), true;
    if (k == "LensFStop") return LightWaveReadElementValue(r, s.camera, 2030), true;
    if (k == "Resolution") {
      const std::int32_t preset = r.Integer();
      output([&](ImageOutputSpec& spec) { ResolutionOf(preset, spec); });
      return true;
    }
    if (k == "ResolutionMultiplier") return multiplier = r.Number(), true;
    if (k == "FrameSize" || k == "CustomSize") {
      const std::int32_t w = r.Integer(), h = r.Integer();
      // Only FrameSize is scaled: 640 by 480 with a multiplier of 0.5 gives 320 by 240. CustomSize
      // is taken as written, and both are then held to the sides OutputSide allows.
      const double m = k == "FrameSize" ? multiplier : 1.0;
      output([&](ImageOutputSpec& spec) {
        spec.width = OutputSide(w * m);
        spec.height = OutputSide(h * m);
      });
      return true;
    }
    if (k == "PixelAspect" || k == "CustomPixelRatio") {
      // Finiteness is tested after narrowing to float, because a ratio can be finite as a double
      // and still too large for the field.
      const double aspect = r.Number();
      // Pixels need a width: a ratio of 0 or less keeps the one set.
      if (aspect > 0 && std::isfinite(float(aspect)))
        output([&](ImageOutputSpec& spec) { spec.pixelAspect = float(aspect); });
      return true;
    }
    if (k == "PixelAspectRatio") {
      const std::int32_t v = r.Integer();
      // -1 keeps the ratio already set. Number 2, and any number not named here, gives square
      // pixels.
      if (v != -1)
        output([&](ImageOutputSpec& spec) {
          spec.pixelAspect = v == 0 ? 0.859f : v == 1 ? 0.9f : v == 3 ? 1.019f : v == 4 ? 1.067f : 1.0f;
        });
      return true;
    }
    // Only noted here. Applying it at once would let a pixel ratio later in the section overwrite
    // it.
    if (k == "NTSCWidescreen") return widescreen = r.Integer() == 1, true;
    if (k == "RenderMode") {
      const std::int32_t mode = r.Integer();
      if (mode == 0 || mode == 1)
        output([&](ImageOutputSpec& spec) {
          // The shading level: 0 draws wireframes, 1 shades without maps.
          spec.mapQuality = std::int16_t(mode);
          // Mode 1 also clears bits 0, 3, 5 and 6 of the output flags, while mode 0 leaves them
          // alone. Any other mode changes nothing.
          if (mode == 1) spec.outputFlags &= ~(1u << 5 | 1u << 6 | 1u << 3 | 1u << 0);
        });
      return true;
    }
    if (k == "LimitedRegion") {
      // Only 1 has an effect; another number does not clear a region switch that is already set.
      if (r.Integer() == 1) output([](ImageOutputSpec& spec) { spec.outputFlags |= 1u << kOutputRegion; });
      return true;
    }
    if (k == "RegionLimits") {
      double v[4];
      // The file's order is left, right, top, bottom, which differs from the usual left, top,
      // right, bottom.
      for (double& x : v) x = r.Number();
      output([&](ImageOutputSpec& spec) {
        spec.regionLeft = v[0], spec.regionRight = v[1], spec.regionTop = v[2], spec.regionBottom = v[3];
      });
      return true;
    }
    if (k == "ReverseFields") {
      const bool on = r.Integer() != 0;
      output([&](ImageOutputSpec& spec) { SetBit(spec.outputFlags, 14, on); });
      return true;
    }
    if (k == "FieldRendering") {
      // The file's rate is the frame rate; fields render two per frame.
      const bool fields = r.Integer() != 0;
      // With fields on, 30 frames per second is set as 60. The preset is looked up from
      // gProjectTime again after the change, so it matches the new rate, and it is skipped when
      // Time_SetFrameRate returns false.
      const double rate = gProjectTime.framesPerSecond;
      if (Time_SetFrameRate(fields ? rate * 2 : rate, fields))
        Time_RestoreFrameRatePreset(Time_PresetForRate(gProjectTime.framesPerSecond, fields));
      return true;
    }
    // Zero is the file's switch off.
    if (k == "MotionBlur") {
      if (r.Integer() != 0) output([](ImageOutputSpec& spec) { spec.outputFlags2 |= 1u << 1; });
      return true;
    }
    if (k == "BlurLength") {
      // A blur length of 0.5 is stored as a shutter angle of 180.
      LightWaveReadElementValueConverted(r, s.camera, 2050, FullTurns);
      if (CameraElement* c = CameraOf(s.camera)) c->ownShutter = 1;
      return true;
    }
    if (k == "DepthOfField") {
      if (r.Integer() == 1) {
        // Calls camera(), so this keyword can make the section's camera. The switch is set in two
        // places, on the camera and in the default output settings.
        if (CameraElement* c = CameraOf(camera())) {
          c->dofOn = 1;
          c->dofFocusMode = 0;
        }
        output([](ImageOutputSpec& spec) { spec.outputFlags2 |= 1u << 2; });
      }
      return true;
    }
    // The value is an integer before version 3 and a fraction from then on. It is dropped, but
    // must be read in the right form.
    if (k == "AdaptiveThreshold") return r.Version() < 3 ? (void)r.Integer() : (void)r.Number(), true;
    for (const char* integer : {"LockedChannels", "RayTraceEffects", "SegmentMemory", "AdaptiveSampling", "FilterType",
                                "Antialiasing", "EnhancedAA", "FilmSize"})
      if (k == integer) return r.Integer(), true;
    return false;
  });
  // Multiplies whatever ratio is in force by now: 0.9 becomes about 1.2.
  if (widescreen) output([](ImageOutputSpec& spec) { spec.pixelAspect *= 1.333f; });
}

namespace {

// The world's record, or null.
WorldElement* WorldOf(Element* e) {
  return e && Atlas::ObjectNodeKind(e) == kKindWorld ? static_cast<WorldElement*>(e) : nullptr;
}

// "FogType": 0 turns the fog off (its kind still set), 2 and 3 are the third
// and fourth kinds, every other value the first kind with fog on.
void ApplyFogType(std::int32_t type, WorldElement* world) {
  if (!world) return;
  // Only bit 0 of the word changes; its other bits are kept.
  world->optionWord = type == 0 ? world->optionWord & ~1 : world->optionWord | 1;
  world->fogType = type == 2 ? 3 : type == 3 ? 4 : 1;
}

}  // namespace

void LightWaveReadEffectsSection(LightWaveSceneReader& r) {
  LightWaveImportState& s = r.State();
  // The scene's own camera comes first, then the first one in the project. In a merge that can be
  // an element the import did not make, which is why its state is kept before each change.
  Element* camera = s.camera ? s.camera : Element_FirstOfKind(kKindCamera);
  Element* worldElement = Element_FirstOfKind(kKindWorld);
  WorldElement* world = WorldOf(worldElement);
  GlowLayer* glow = nullptr;
  auto colour = [&](Element* e, std::int32_t id) {
    std::uint8_t rgb[3];
    // These colours are whole numbers in every file version, so ReadColor's fractions do not
    // apply.
    for (std::uint8_t& b : rgb) b = LowByte(r.Integer());
    // Must come before StoreColor, which deletes the channel's keys.
    LightWaveKeepCurves(s, e);
    StoreColor(ChannelOf(e, id), rgb);
  };
  // What the section writes into the project's own world and camera is
  // kept first: a merge that fails later takes it back.
  r.RunSection(kLWEffectsSection, [&](const std::string& k) {
    static const std::pair<const char*, std::int32_t> kCameraColours[] = {
        {"BackdropColor", 3070}, {"ZenithColor", 3090}, {"SkyColor", 3080}, {"GroundColor", 4010}, {"NadirColor", 4020}};
    for (const auto& [name, id] : kCameraColours)
      if (k == name) return colour(camera, id), true;
    if (k == "SkySqueezeAmount") return LightWaveKeepCurves(s, camera), LightWaveReadElementValue(r, camera, 4000), true;
    if (k == "FogType") {
      const std::int32_t type = r.Integer();
      // The type is read even without a world, and the world's fields are kept before ApplyFogType
      // changes them.
      if (world) LightWaveKeepWorldFields(s, worldElement);
      return ApplyFogType(type, world), true;
    }
    static const std::pair<const char*, std::int32_t> kFogValues[] = {
        {"FogMinDist", 2100}, {"FogMaxDist", 2110}, {"FogMinAmount", 2120}, {"FogMaxAmount", 2130}};
    for (const auto& [name, id] : kFogValues)
      if (k == name) return LightWaveKeepCurves(s, worldElement), LightWaveReadElementValue(r, worldElement, id), true;
    // The fog colour goes to the world element, while the backdrop colours above go to the camera.
    if (k == "FogColor") return colour(worldElement, 2140), true;
    if (k == "BackdropFog") {
      const std::int32_t v = r.Integer();
      // The comma puts both steps under the one test. The file's 0, 1 and anything else become
      // sources 1, 2 and 3.
      if (world) LightWaveKeepWorldFields(s, worldElement), world->fogColourSource = std::int16_t(v == 0 ? 1 : v == 1 ? 2 : 3);
      return true;
    }
    for (auto [line, name] : {std::pair{"BGImage", &s.cameraImages.background},
                              std::pair{"FGImage", &s.cameraImages.foreground},
                              std::pair{"FGAlphaImage", &s.cameraImages.foregroundAlpha}})
      if (k == line) {
        *name = r.Line();
        // The image names are kept with or without a camera; this records which camera they belong
        // to when there is one.
        if (camera) s.cameraImages.camera = camera;
        return true;
      }
    if (k == "SolidBackdrop") {
      const bool solid = r.Integer() != 0;
      if (CameraElement* c = CameraOf(camera)) {
        LightWaveKeepCameraFields(s, camera);
        // The low three bits are cleared first, so the solid choice (1) and the other one (6, bits
        // 1 and 2) cannot both be left set. The higher bits are kept.
        c->renderOptionBits = (c->renderOptionBits & ~7u) | (solid ? 1u : 6u);
      }
      return true;
    }
    for (const char* value : {"FGDissolve", "Saturation"})
      if (k == value) return LightWaveSkipValue(r), true;
    if (k == "GlowEffect") {
      if (r.Integer() == 1) {
        FWDynamicString name;
        GetIndStringToFWString(name, kKindNameList, 16);
        // The pointer is held for the intensity and radius keywords that follow; values that come
        // before this one are read and dropped.
        glow = GlowLayer_New(&name, 2.0, 1.0);
        GlowLayers_Append(glow);
      }
      return true;
    }
    // Only the glow this section made takes them.
    if (k == "GlowIntensity" || k == "GlowRadius") {
      const double v = r.Number();
      if (glow) k == "GlowRadius" ? GlowLayer_SetRadius(glow, v) : GlowLayer_SetIntensity(glow, v);
      return true;
    }
    for (const char* integer : {"FGFaderAlphaMode", "ForegroundKey", "DitherIntensity", "AnimatedDither",
                                "DataOverlay"})
      if (k == integer) return r.Integer(), true;
    // Three separate reads, one for each colour component, in file order.
    if (k == "LowClipColor" || k == "HighClipColor") return r.Integer(), r.Integer(), r.Integer(), true;
    if (k == "DataOverlayLabel") return LightWaveSkipRestOfLine(r.Tokens(), r.Filter()), true;
    return false;
  });
}

// Works on the items in file order, so the numbers follow the order of the lights in the scene.
// The ambient light is not pushed as an item and keeps its name.
void LightWaveNumberDefaultLights(const LightWaveImportState& state) {
  // Only the scene's lights: a merge leaves the project's own names alone.
  std::vector<Element*> named;
  for (const LightWaveItem& item : state.items)
    if (item.element && Atlas::ObjectNodeKind(item.element) == kKindLight &&
        std::string(Element_NameString(item.element).CString()) == "Light")
      named.push_back(item.element);
  // A single light keeps the plain name; with two or more, each is renumbered, starting at 1.
  if (named.size() < 2) return;
  for (std::size_t i = 0; i < named.size(); ++i) {
    FWDynamicString name;
    Element_NumberedName(kSceneNameList, 5, std::int32_t(i + 1), name);
    Element_SetName(named[i], name);
  }
}

void LightWaveAddAmbientLight(LightWaveImportState& state) {
  Element* ambient = LightWaveAmbientLight(state);
  // The flag makes a second call harmless: the light enters the scene once.
  if (!ambient || state.ambientInScene) return;
  // Before the scene's first light, or at the end when there is none.
  if (Element* first = Element_FirstOfKind(kKindLight))
    ElementList_InsertAfter(ambient, Element_Prev(first));
  else
    Element_AddToScene(ambient);
  state.ambientInScene = true;
}

void LightWaveCheckProjectionImages(LightWaveImportState& state, const Atlas::FS_Locator& sceneFolder,
                                    const Atlas::FS_Locator& contentFolder) {
  for (const LightWaveItem& item : state.items) {
    // A file number of 0 means no image. The kind test is needed because an object's number points
    // into another table and would find the wrong entry here.
    if (!item.element || item.file == 0 || Atlas::ObjectNodeKind(item.element) != kKindLight) continue;
    const SceneFileEntry& entry = state.images.At(item.file);
    Atlas::FS_Locator found;
    // The place found is not kept; this pass only needs to know whether there is one.
    if (!LocateReferencedEntry(entry, sceneFolder, contentFolder, found)) state.missingProjectionImages.FindOrAdd(entry.name);
  }
}
