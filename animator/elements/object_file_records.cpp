/*
 * Moves camera and light settings between scene elements and the records of the object file. The
 * functions come in pairs: one fills a record from an element, the other applies a record to an
 * element, and both sides must agree on each bit, channel id and array slot. Filling starts from
 * the record's Init, so what the element can't supply keeps a default. Applying goes through the
 * Store helpers, which write a value to all keys of a channel and skip numbers that aren't finite.
 * The camera's render record also passes through the shared default output settings, so applying
 * it changes more than the camera.
 */
#include "animator/elements/object_file_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/transform_channels.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "base/math/scalar.h"
#include "base/platform_text.h"
#include "base/string_lists.h"

namespace {

constexpr int kDefaultNames = 30004, kCameraName = 3, kLightName = 4;

// The shift binds tighter than the mask, so this reads bit n; n must lie between 0 and 31.
bool Bit(std::uint32_t word, int n) { return (word >> n & 1u) != 0; }
void SetBit(std::uint32_t& word, int n, bool on) { word = on ? word | 1u << n : word & ~(1u << n); }

void DefaultName(std::uint8_t (&name)[32], int entry) {
  FWDynamicString text;
  GetIndStringToFWString(text, kDefaultNames, entry);
  // Names in the records are counted strings: byte 0 holds the length and up to 31 bytes follow.
  // The zero fill gives the unused tail a fixed content.
  const std::size_t n = std::min<std::size_t>(text.Length(), 31);
  std::memset(name, 0, sizeof name);
  name[0] = std::uint8_t(n);
  std::memcpy(name + 1, text.Data(), n);
}

void CopyName(std::uint8_t (&out)[32], const Element* e) {
  // The element may write a name of its full size, so it gets a buffer of that size and the record
  // takes the first 32 bytes. The length byte is copied as it stands; ApplyName limits it on the
  // way back.
  std::uint8_t name[kElementNameMax + 1] = {};
  Element_CopyName(e, name);
  std::memcpy(out, name, sizeof out);
}

void ApplyName(Element* e, const std::uint8_t (&name)[32]) {
  std::uint8_t counted[32];
  std::memcpy(counted, name, sizeof counted);
  // The length comes from a file: a value such as 200 would make the setter read far past the 32
  // bytes. A length of 0 leaves the element's present name alone.
  counted[0] = std::min<std::uint8_t>(counted[0], 31);
  if (counted[0] > 0) Element_SetNameRaw(e, counted);
}

void SetShown(Element* e, bool shown) {
  // Read, change and write back, so that the other flag bits survive.
  std::uint32_t flags = Element_GetFlags(e);
  SetBit(flags, 0, shown);
  Element_SetFlags(e, flags);
}

ChannelTiming At(double time) {
  ChannelTiming t;
  ChannelTiming_Init(&t, 2, TimingNoStoreBit, 0, time, 0);
  return t;
}

double DoubleAt(Element* e, std::int32_t id, double time) {
  return ChannelList_DoubleAt(Element_GetChannels(e), id, time);
}

Atlas::ColorARGB ColourAt(Element* e, std::int32_t id, double time) {
  // Opaque white stays if the element has no such channel. The byte order is alpha, red, green,
  // blue, as StoreColour writes it.
  std::uint8_t bytes[4] = {255, 255, 255, 255};
  ChannelList_ValueAt(Element_GetChannels(e), id, time, ValueTypeColour, bytes);
  return Atlas::ColorARGB{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// The records apply to elements the readers have just made: every key
// (the one at time 0) and the current value take the value.
void Store(Element* e, std::int32_t id, std::int16_t type, const void* value) {
  // An element without the channel is passed over silently, so a record may carry values its
  // element has no place for.
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_StoreValue(c, KeyAll, type, value);
}
// A value that is not a number (a damaged file) keeps the element's own.
void StoreDouble(Element* e, std::int32_t id, double v) {
  if (std::isfinite(v)) Store(e, id, ValueTypeDouble, &v);
}
// A vector is stored whole or not at all: one bad component rejects all three, because they share
// a channel.
bool Finite3(const double v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
void StoreColour(Element* e, std::int32_t id, const Atlas::ColorARGB& c) {
  const std::uint8_t bytes[4] = {c.alpha, c.red, c.green, c.blue};
  Store(e, id, ValueTypeColour, bytes);
}

std::uint32_t PositionMode(const Element* e) { return TransformPart_Mode(Element_GetOptionBits(e), TransformPosition); }
std::uint32_t RotationMode(const Element* e) { return TransformPart_Mode(Element_GetOptionBits(e), TransformRotation); }

// Position, target point (or what the rotation mode keeps in its place)
// and roll at the time.
float ReadTransform(Element* e, double time, double position[3], double target[3]) {
  const ChannelTiming t = At(time);
  Element_GetPosition(e, &t, position);
  // Roll travels in double precision through the channels but is kept as a float in the records.
  double roll = 0;
  Element_GetRotationRoll(e, &t, target, &roll);
  return float(roll);
}

// Position and target point by the element's modes; the roll only with a
// target point or its scalar form.
void StoreTransform(Element* e, const double position[3], const double target[3], const double* roll) {
  // The element's own modes choose the channels, not anything in the file. Mode 1 keeps the
  // position in one three-part channel, mode 2 in three scalar ones.
  switch (PositionMode(e)) {
    case 1:
      if (Finite3(position)) Store(e, 1010, ValueTypeThree, position);
      break;
    case 2:
      // The ids step by 10, so the components go to 1030, 1040 and 1050. Here each is checked
      // alone, and a bad one leaves the other two in effect.
      for (int i = 0; i < 3; ++i) StoreDouble(e, 1030 + 10 * i, position[i]);
      break;
    default: break;
  }
  switch (RotationMode(e)) {
    case 1:
      if (Finite3(target)) Store(e, 1100, ValueTypeThree, target);
      break;
    case 2:
      for (int i = 0; i < 3; ++i) StoreDouble(e, 1240 + 10 * i, target[i]);
      break;
    // Returns instead of breaking out, since the roll below must not be stored for other rotation
    // modes.
    default: return;
  }
  if (roll) StoreDouble(e, 1110, *roll);
}

// The light's byte switches and their bits in 'LINF' (bit 15 is `rangeOn`
// reversed, bit 10 bit 0 of the option bits).
constexpr struct {
  // Bit is the position in the file's word, flag the index into the light's flags array. Reading
  // and writing both loop over this table, so one new row serves both directions.
  int bit;
  int flag;
} kSwitchBits[] = {{0, kLightGlowOn},      {1, kLightFogOn},       {2, kLightShadowsOn},   {3, kLightSpecularOn},
                   {4, kLightOption1},     {5, kLightOption2},     {6, kLightOption3},     {7, kLightFogOption1},
                   {8, kLightGlowOption1}, {9, kLightDiffuseOn},   {11, kLightGlowOption2}, {12, kLightFogOption2},
                   {13, kLightGlowOption3}, {14, kLightFogOption3}};
// The gaps in the second word, bits 2, 3 and 11 to 14, are filled one by one in the light info
// functions.
constexpr struct {
  int bit;
  int flag;
} kDisplayBits[] = {{0, kLightShowRange},       {1, kLightShowCone},       {4, kLightShowGlow},
                    {5, kLightShowFog},         {6, kLightShowFlare},      {7, kLightShowSourceRadius},
                    {8, kLightRangeMode},       {9, kLightShowFlareRadius}, {10, kLightShowShapeRadius}};

// The position in this list is the slot in the record's values, so values[1] is channel 2020.
// Reordering it would put the numbers of existing files into the wrong channels.
constexpr std::int32_t kAttributeChannels[6] = {2030, 2020, 2040, 2000, 2010, 2170};
struct GlowFogChannels {
  std::int32_t colour1, colour2, value1, inner, outer, value2;
};
// Fog ids lie 50 above the glow ids except for the last, which lies 10 above (2180 and 2190), so
// they can't be derived from a single offset.
constexpr GlowFogChannels kGlow{2060, 2070, 2100, 2080, 2090, 2180}, kFog{2110, 2120, 2150, 2130, 2140, 2190};

void GlowFogFromLight(LightGlowFogRecord* r, Element* light, double time, const GlowFogChannels& c) {
  LightGlowFogRecordInit(r);
  r->colour1 = ColourAt(light, c.colour1, time);
  r->colour2 = ColourAt(light, c.colour2, time);
  // This order fixes the record's slots and must match the list in LightFromGlowFog; for glow,
  // values[0] comes from 2100 and values[1] from 2080.
  const std::int32_t ids[4] = {c.value1, c.inner, c.outer, c.value2};
  for (int i = 0; i < 4; ++i) r->values[i] = DoubleAt(light, ids[i], time);
}

void LightFromGlowFog(const LightGlowFogRecord& r, Element* light, const GlowFogChannels& c, int flag) {
  // The file holds the record only for a light that had the effect on.
  LightSetFlag(light, flag, true);
  // Colours and numbers follow the switch, so the effect is on even where a damaged number is
  // skipped and the light's own value stays.
  StoreColour(light, c.colour1, r.colour1);
  StoreColour(light, c.colour2, r.colour2);
  const std::int32_t ids[4] = {c.value1, c.inner, c.outer, c.value2};
  for (int i = 0; i < 4; ++i) StoreDouble(light, ids[i], r.values[i]);
}

}  // namespace

// ---------------------------------------------------------------------------
// Cameras

void CameraInfoRecordInit(CameraInfoRecord* r) {
  *r = CameraInfoRecord();
  // Must follow the reset above, which would otherwise wipe the name again.
  DefaultName(r->name, kCameraName);
  r->parameter = 1.0f;
}

void CameraInfoRecordFromCamera(CameraInfoRecord* r, Element* camera, double time, std::int32_t value1,
                                std::int32_t value2) {
  // Init comes before the camera test, so an element that isn't a camera still leaves a complete
  // default record.
  CameraInfoRecordInit(r);
  const CameraElement* c = Camera_Record(camera);
  if (!c) return;
  // The two lowest bits are crossed: camera flag bit 1 goes to record bit 0 and bit 0 to record
  // bit 1, so camera flags 01 become 10. CameraFromInfoRecord crosses them back.
  SetBit(r->flags2, 0, Bit(c->cameraFlags, 1));
  SetBit(r->flags2, 1, Bit(c->cameraFlags, 0));
  // Stored reversed, set for hidden, so a record with all bits clear describes a shown element.
  SetBit(r->flags1, 31, !Bit(Element_GetFlags(camera), 0));
  CopyName(r->name, camera);
  SetBit(r->flags2, 2, Element_HasDisplayOption(camera, 1));
  SetBit(r->flags2, 3, Element_HasDisplayOption(camera, 2));
  r->fileNumber1 = value1;
  r->fileNumber2 = value2;
  r->roll = ReadTransform(camera, time, r->position, r->rotation);
  const ChannelTiming t = At(time);
  double lens = 0;
  // If the channel can't be read, the 1.0 from Init stays in the record.
  if (Element_GetChannelValue(camera, 2000, &t, ValueTypeDouble, &lens)) r->parameter = float(lens);
}

void CameraFromInfoRecord(const CameraInfoRecord& r, Element* camera, std::int32_t* value1, std::int32_t* value2) {
  CameraElement* c = Camera_Record(camera);
  // On this early return value1 and value2 are not written, so a caller that reads them must set
  // them first.
  if (!c) return;
  SetBit(c->cameraFlags, 1, Bit(r.flags2, 0));
  SetBit(c->cameraFlags, 0, Bit(r.flags2, 1));
  SetShown(camera, !Bit(r.flags1, 31));
  ApplyName(camera, r.name);
  Element_SetDisplayOption(camera, 1, Bit(r.flags2, 2));
  Element_SetDisplayOption(camera, 2, Bit(r.flags2, 3));
  if (value1) *value1 = r.fileNumber1;
  if (value2) *value2 = r.fileNumber2;
  const double roll = r.roll;
  // Position and target are stored by the modes the camera has now; the record itself doesn't say
  // which mode it was written from.
  StoreTransform(camera, r.position, r.rotation, &roll);
  StoreDouble(camera, 2000, r.parameter);
}

void CameraRenderRecordInit(CameraRenderRecord* r) {
  *r = CameraRenderRecord();
  DefaultName(r->name, kCameraName);
}

void CameraRenderRecordFromCamera(CameraRenderRecord* r, Element* camera) {
  CameraRenderRecordInit(r);
  ImageOutputSpec spec;
  // Most fields come from the shared output settings rather than the camera, which overrides only
  // its size, aspect and film preset at the end.
  GetDefaultImageOutputSpec(&spec);
  // The record holds 31 bytes: a longer name ends before the character that
  // would not fit whole.
  const std::size_t length = spec.name.Length() <= 31 ? spec.name.Length() : FWCharStart(spec.name.CString(), 31);
  // With a two-byte character at offsets 30 and 31 the length becomes 30; with single-byte text it
  // is 31.
  r->name[0] = std::uint8_t(length);
  std::memcpy(r->name + 1, spec.name.Data(), length);
  r->width = spec.width;
  r->height = spec.height;
  r->pixelAspect = float(spec.pixelAspect);
  r->settingK = float(spec.viewFactor);
  r->settingA = spec.shiftX;
  r->settingH = spec.shiftY;
  r->settingB = spec.renderOption1;
  r->settingL = spec.renderOption2;
  r->settingM = spec.renderOption3;
  r->settingI = spec.level1;
  r->settingJ = spec.level2;
  // CameraFromRenderRecord takes these four back by the same index, so their order is part of the
  // file's layout.
  r->settingsPQRS[0] = float(spec.frameOption);
  r->settingsPQRS[1] = float(spec.blurTiming1);
  r->settingsPQRS[2] = float(spec.shutter);
  r->settingsPQRS[3] = float(spec.blurTiming3);
  r->settingF = spec.blurSamples;
  r->settingG = spec.blurSubFrames;
  r->settingC = spec.compressorMode;
  r->settingN = spec.qualityLevel;
  r->settingD = spec.mapQuality;
  r->settingE = spec.auxValue2;
  r->filmPreset = spec.filmFormat;
  // The camera's own format is what applying the record gives it back.
  if (const CameraElement* c = Camera_Record(camera)) {
    r->width = c->filmFormat.width;
    r->height = c->filmFormat.height;
    r->pixelAspect = c->filmFormat.pixelAspect;
    r->filmPreset = c->filmFormat.filmPreset;
  }
}

void CameraFromRenderRecord(const CameraRenderRecord& r, Element* camera) {
  ImageOutputSpec spec;
  // Starting from the present settings keeps whatever the record has no field for.
  GetDefaultImageOutputSpec(&spec);
  std::uint8_t name[32];
  std::memcpy(name, r.name, sizeof name);
  // The length byte is limited to 31, the room left after it in the 32-byte field.
  spec.name.Set(reinterpret_cast<const char*>(name + 1), std::min<std::uint8_t>(name[0], 31));
  // A size or an aspect no image can have keeps the output's own: every
  // camera without its own format would take it.
  const bool sized = r.width > 0 && r.height > 0 && std::isfinite(r.pixelAspect) && r.pixelAspect > 0;
  if (sized) {
    spec.width = r.width;
    spec.height = r.height;
    spec.pixelAspect = r.pixelAspect;
  }
  spec.viewFactor = r.settingK;
  spec.shiftX = r.settingA;
  spec.shiftY = r.settingH;
  spec.renderOption1 = r.settingB;
  // Raises low values to 2: a record holding 0 gives 2, while 5 stays 5.
  spec.renderOption2 = std::max<std::int16_t>(r.settingL, 2);
  spec.renderOption3 = r.settingM;
  spec.level1 = r.settingI;
  spec.level2 = r.settingJ;
  spec.frameOption = r.settingsPQRS[0];
  spec.blurTiming1 = r.settingsPQRS[1];
  spec.shutter = r.settingsPQRS[2];
  spec.blurTiming3 = r.settingsPQRS[3];
  spec.blurSamples = r.settingF;
  spec.blurSubFrames = r.settingG;
  spec.compressorMode = r.settingC;
  spec.qualityLevel = r.settingN;
  spec.mapQuality = r.settingD;
  spec.auxValue2 = r.settingE;
  spec.filmFormat = r.filmPreset;
  // This replaces the default settings for everyone who reads them, and it happens even if the
  // element is not a camera.
  SetDefaultImageOutputSpec(spec);
  // The camera's own format changes only as a whole: with a width of 0 the record's height, aspect
  // and film preset aren't taken either.
  if (CameraElement* c = Camera_Record(camera); c && sized) {
    c->filmFormat.width = r.width;
    c->filmFormat.height = r.height;
    c->filmFormat.pixelAspect = r.pixelAspect;
    c->filmFormat.filmPreset = r.filmPreset;
  }
}

// ---------------------------------------------------------------------------
// Lights

void LightInfoRecordInit(LightInfoRecord* r) {
  *r = LightInfoRecord();
  DefaultName(r->name, kLightName);
}

void LightInfoRecordFromLight(LightInfoRecord* r, Element* light, double time, std::int32_t value1,
                              std::int32_t value2) {
  LightInfoRecordInit(r);
  const LightElement* l = Light_Record(light);
  if (!l) return;
  SetBit(r->flags1, 31, !Bit(Element_GetFlags(light), 0));
  for (auto [bit, flag] : kSwitchBits) SetBit(r->flags1, bit, l->flags[flag] != 0);
  SetBit(r->flags1, 10, Bit(l->optionBits, 0));
  // Bit 15 is reversed like bit 31, so a clear bit means the range is on. It therefore stays out
  // of the table, whose loop copies switches straight.
  SetBit(r->flags1, 15, l->flags[kLightRangeOn] == 0);
  for (auto [bit, flag] : kDisplayBits) SetBit(r->flags2, bit, l->flags[flag] != 0);
  SetBit(r->flags2, 2, Element_HasDisplayOption(light, 1));
  SetBit(r->flags2, 3, Element_HasDisplayOption(light, 2));
  SetBit(r->flags2, 11, l->flags[kLightLightsViews] == 0);
  SetBit(r->flags2, 12, LightGetPhotonsOn(light));
  // Two bits hold the mode: mode 1 sets bit 13, mode 2 sets bit 14, and another value leaves both
  // clear.
  const std::int32_t mode = LightGetPhotonMode(light);
  SetBit(r->flags2, 13, mode == 1);
  SetBit(r->flags2, 14, mode == 2);
  CopyName(r->name, light);
  r->modeValue = l->type;
  r->fileNumber1 = value1;
  r->fileNumber2 = value2;
  r->roll = ReadTransform(light, time, r->position, r->rotation);
}

void LightFromInfoRecord(const LightInfoRecord& r, Element* light, std::int32_t* value1, std::int32_t* value2) {
  LightElement* l = Light_Record(light);
  if (!l) return;
  SetShown(light, !Bit(r.flags1, 31));
  // The table's switches are all overwritten, also with 0, so nothing the new light had switched
  // on by default outlives the record.
  for (auto [bit, flag] : kSwitchBits) l->flags[flag] = Bit(r.flags1, bit) ? 1 : 0;
  SetBit(l->optionBits, 0, Bit(r.flags1, 10));
  l->flags[kLightRangeOn] = Bit(r.flags1, 15) ? 0 : 1;
  for (auto [bit, flag] : kDisplayBits) l->flags[flag] = Bit(r.flags2, bit) ? 1 : 0;
  Element_SetDisplayOption(light, 1, Bit(r.flags2, 2));
  Element_SetDisplayOption(light, 2, Bit(r.flags2, 3));
  // Reversed as in the writer: a clear bit 11 makes the light shine in the views.
  l->flags[kLightLightsViews] = Bit(r.flags2, 11) ? 0 : 1;
  LightSetPhotonsOn(light, Bit(r.flags2, 12));
  // With neither bit set the light keeps its present mode; with both set the second call decides
  // and the mode is 2.
  if (Bit(r.flags2, 13)) LightSetPhotonMode(light, 1);
  if (Bit(r.flags2, 14)) LightSetPhotonMode(light, 2);
  ApplyName(light, r.name);
  // The type change's work (the engine light, the views): a spot read over
  // a new radial light must draw and render as a spot.
  if (r.modeValue >= kLightCamera && r.modeValue <= kLightArea) LightSetType(light, r.modeValue);
  if (value1) *value1 = r.fileNumber1;
  if (value2) *value2 = r.fileNumber2;
  const double roll = r.roll;
  StoreTransform(light, r.position, r.rotation, &roll);
}

void LightAttributesRecordInit(LightAttributesRecord* r) { *r = LightAttributesRecord(); }

void LightAttributesRecordFromLight(LightAttributesRecord* r, Element* light, double time) {
  LightAttributesRecordInit(r);
  r->colour = ColourAt(light, 2050, time);
  // The record's colour is channel 2050; the numbers follow the order of kAttributeChannels, which
  // LightFromAttributesRecord uses as well.
  for (int i = 0; i < 6; ++i) r->values[i] = DoubleAt(light, kAttributeChannels[i], time);
}

void LightFromAttributesRecord(const LightAttributesRecord& r, Element* light) {
  StoreColour(light, 2050, r.colour);
  for (int i = 0; i < 6; ++i) StoreDouble(light, kAttributeChannels[i], r.values[i]);
}

void LightGlowFogRecordInit(LightGlowFogRecord* r) { *r = LightGlowFogRecord(); }
void LightGlowRecordFromLight(LightGlowFogRecord* r, Element* light, double time) {
  GlowFogFromLight(r, light, time, kGlow);
}
void LightFogRecordFromLight(LightGlowFogRecord* r, Element* light, double time) {
  GlowFogFromLight(r, light, time, kFog);
}
void LightFromGlowRecord(const LightGlowFogRecord& r, Element* light) {
  LightFromGlowFog(r, light, kGlow, kLightGlowOn);
}
void LightFromFogRecord(const LightGlowFogRecord& r, Element* light) { LightFromGlowFog(r, light, kFog, kLightFogOn); }

void LightShadowRecordInit(LightShadowRecord* r) { *r = LightShadowRecord(); }

void LightShadowRecordFromLight(LightShadowRecord* r, Element* light, double time) {
  LightShadowRecordInit(r);
  const LightElement* l = Light_Record(light);
  if (!l) return;
  const ShadowSettings& s = l->shadow;
  r->modeValue = s.type;
  // The settings are indexed by kind and only 0 and 1 are accepted as an index. For another kind
  // the words keep their defaults, and the row of the kind not in use is never saved.
  if (s.type == 0 || s.type == 1) {
    r->words[0] = s.values[s.type][0];
    r->words[1] = s.values[s.type][1];
  }
  // The limits keep the number within a 16-bit field and at least 1: 0.4 becomes 1, 3.9 is cut to
  // 3 and 40000 becomes 32767.
  r->halves[0] = std::int16_t(std::clamp(std::max(DoubleAt(light, 4010, time), 1.0), 1.0, 32767.0));
  r->halves[1] = std::int16_t(std::clamp(std::max(DoubleAt(light, 4020, time), 1.0), 1.0, 32767.0));
  // Slots 1 to 4 take channels 4040, 4050, 4060 and 4070; slot 0 isn't filled here and keeps its
  // default.
  for (int i = 0; i < 4; ++i) r->reals[1 + i] = float(DoubleAt(light, 4040 + 10 * i, time));
  // Rounds down rather than toward zero: -0.5 is saved as -1, where a cast would give 0.
  r->half4080 = Atlas::FloorToShort(DoubleAt(light, 4080, time));
  r->real4000 = float(DoubleAt(light, 4000, time));
  r->colour = ColourAt(light, 4030, time);
}

void LightFromShadowRecord(const LightShadowRecord& r, Element* light) {
  LightElement* l = Light_Record(light);
  if (!l) return;
  // The file holds the record only for a light that had shadows on.
  LightSetFlag(light, kLightShadowsOn, true);
  // A kind no light has (a damaged file) keeps the light's own, and its
  // words, which belong to the file's kind, are not taken.
  const bool known = r.modeValue == 0 || r.modeValue == 1;
  // The settings are set up for the kind first and the file's words go in afterwards, so the setup
  // can't overwrite them.
  ShadowSettingsInit(l->shadow, known ? r.modeValue : l->shadow.type);
  if (known) {
    l->shadow.values[r.modeValue][0] = r.words[0];
    l->shadow.values[r.modeValue][1] = r.words[1];
  }
  // The lower limit is applied again on reading, since a damaged file may hold 0 or a negative
  // number; -5 becomes 1.
  StoreDouble(light, 4010, std::max<double>(r.halves[0], 1));
  StoreDouble(light, 4020, std::max<double>(r.halves[1], 1));
  for (int i = 0; i < 4; ++i) StoreDouble(light, 4040 + 10 * i, r.reals[1 + i]);
  StoreDouble(light, 4080, r.half4080);
  StoreDouble(light, 4000, r.real4000);
  StoreColour(light, 4030, r.colour);
}
