/*
 * Saves one field of a light as raw bytes in the open undo step and writes such bytes back under
 * the same field code. Plain fields go through FieldOf, which gives the place and width in the
 * live record for both directions. The shadow settings and the object-list mode are handled before
 * it, because the first is packed from several members and the second goes through its own getter
 * and setter.
 */
#include "animator/elements/light_fields.h"

#include <cstring>
#include <utility>

#include "animator/elements/light_accessors.h"
#include "animator/elements/light_element.h"
#include "animator/scene/undo_services.h"

namespace {

struct Span {
  void* data = nullptr;
  std::size_t size = 0;
};

// The flag byte each one-byte field code records.
constexpr std::pair<std::int32_t, int> kFlagFields[] = {
    {22, kLightGlowOn},      {23, kLightFogOn},          {24, kLightShadowsOn},     {25, kLightShowRange},
    {26, kLightShowCone},    {27, kLightShowGlow},       {28, kLightShowFog},       {29, kLightShowFlare},
    {30, kLightShowSourceRadius}, {31, kLightLightsViews}, {33, kLightGeometryOn},  {34, kLightSpecularOn},
    {35, kLightOption1},     {36, kLightOption2},        {37, kLightOption3},       {38, kLightGlowOption1},
    {39, kLightFogOption1},  {42, kLightDiffuseOn},      {44, kLightRangeMode},     {45, kLightGlowOption2},
    {46, kLightFogOption2},  {47, kLightShowFlareRadius}, {48, kLightShowShapeRadius}, {51, kLightGlowOption3},
    {52, kLightFogOption3},  {53, kLightRangeOn},
};

// Points into the light itself, so the result serves for reading and for writing. The flag table
// is searched first: code 22 gives the address of flags[kLightGlowOn] with size 1. A code found in
// neither the table nor the switch gives null data, which both callers test before they touch
// memory.
Span FieldOf(LightElement* l, std::int32_t field) {
  for (auto [code, flag] : kFlagFields)
    if (code == field) return {&l->flags[flag], 1};
  switch (field) {
    case kLightFieldType: return {&l->type, 2};
    case kLightFieldModeWord: return {&l->modeWord, 2};
    case kLightFieldFlareFlags: return {&l->flareFlags, 4};
    case kLightFieldLinkMask: return {&l->linkMask, 4};
    case kLightFieldLuxValue: return {&l->luxValue, 8};
    case kLightFieldTwoSided: return {&l->twoSided, 1};
    case kLightFieldOptionBits: return {&l->optionBits, 4};
    case kLightFieldDropoffType: return {&l->dropoffType, 4};
    case kLightFieldPhotonMapFlags: return {&l->photonMapSettings.flags, 4};
    case kLightFieldShadowType: return {&l->shadow.type, 2};
    case kLightFieldShadowSamples: return {&l->shadow.samples, 4};
    default: return {};
  }
}

// The shadow settings the dialog edits, as one record: the type, the four
// words and the sample count (the shadow-map file is not edited there).
constexpr std::size_t kShadowRecordSize = 2 + 16 + 4;

// Packs the members without gaps: type in bytes 0 to 1, values in 2 to 17, samples in 18 to 21, 22
// bytes in all. LightRestoreField reads the same offsets, so the two must change together.
std::vector<std::uint8_t> ShadowRecord(const ShadowSettings& s) {
  std::vector<std::uint8_t> bytes(kShadowRecordSize);
  std::memcpy(bytes.data(), &s.type, 2);
  std::memcpy(bytes.data() + 2, s.values, 16);
  std::memcpy(bytes.data() + 18, &s.samples, 4);
  return bytes;
}

}  // namespace

void LightRecordField(Element* light, std::int32_t field) {
  LightElement* l = Light_Record(light);
  UndoServices* undo = Undo::Get();
  if (!l || !undo) return;
  if (field == kLightFieldShadowSettings) {
    const std::vector<std::uint8_t> bytes = ShadowRecord(l->shadow);
    undo->Undo_RecordObject(l, field, std::int32_t(bytes.size()), bytes.data());
    return;
  }
  if (field == kLightFieldObjectListMode) {
    const std::uint32_t mode = LightObjectList_GetMode(&l->objectList);
    undo->Undo_RecordObject(l, field, 4, &mode);
    return;
  }
  const Span span = FieldOf(l, field);
  if (span.data) undo->Undo_RecordObject(l, field, std::int32_t(span.size), span.data);
}

bool LightRestoreField(Element* light, std::int32_t field, const std::vector<std::uint8_t>& bytes) {
  LightElement* l = Light_Record(light);
  if (!l) return false;
  if (field == kLightFieldShadowSettings) {
    if (bytes.size() != kShadowRecordSize) return false;
    std::memcpy(&l->shadow.type, bytes.data(), 2);
    std::memcpy(l->shadow.values, bytes.data() + 2, 16);
    std::memcpy(&l->shadow.samples, bytes.data() + 18, 4);
    return true;
  }
  if (field == kLightFieldObjectListMode) {
    if (bytes.size() != 4) return false;
    std::uint32_t mode = 0;
    std::memcpy(&mode, bytes.data(), 4);
    LightObjectList_SetMode(&l->objectList, mode);
    return true;
  }
  const Span span = FieldOf(l, field);
  // The width must match exactly, or the copy below could run past the field or past the bytes; a
  // refusal leaves the light as it was.
  if (!span.data || bytes.size() != span.size) return false;
  if (field == kLightFieldType) {
    // The type brings its engine light kind back with it.
    std::int16_t type = 0;
    std::memcpy(&type, bytes.data(), 2);
    LightSetType(l, type);
    return true;
  }
  std::memcpy(span.data, bytes.data(), span.size);
  return true;
}
