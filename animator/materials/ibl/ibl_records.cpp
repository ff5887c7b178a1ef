/*
 * Translates between a preset's values and the scene's: light sections are read with defaults,
 * light directions are turned into u and v and back, and map angles and opacity are read and set
 * together with their channels. UVToDirection and DirectionToUV are inverses with z as the polar
 * axis; AimLight and LightToUV apply them to the line from a light to its target. The map getters
 * prefer the channel's value at time 0 to the record's field, so the setters write both.
 */
#include "animator/materials/ibl/ibl_records.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ini/ini_text.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/element_access.h"
#include "animator/scene/map_record.h"
#include "animator/scene/transform_access.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The key of a light section's value: "SUN..." for the sun, else "LIGHT...".
// A declared key the file left out, or gave a value that did not fit, counts
// as missing: its defaults, not the zeros of an empty entry.
CINIEntry* LightKey(CINISection& section, const char* suffix) {
  const std::string prefix = EqualsNoCase(section.Name(), "Sun") ? "SUN" : "LIGHT";
  CINIEntry* entry = section.FindEntry(prefix + suffix);
  return entry && entry->HasValue() ? entry : nullptr;
}

// Id 0 stands for no channel, and a map without an owner has none either.
Channel* MapChannel(const MapRecord& map, std::int32_t id) {
  return id != 0 && map.owner ? Channel_FindById(Element_GetChannels(map.owner), id) : nullptr;
}

double AtTimeZero(const MapRecord& map, std::int32_t id, double value) {
  double v = 0;
  return MapChannel(map, id) && MapChannelScalar(map, id, 0.0, &v) ? v : value;
}

// Setting the field alone would not show where a channel exists, because AtTimeZero reads the
// channel first.
void SetWithChannel(MapRecord& map, std::int32_t id, double& field, double value) {
  field = value;
  if (Channel* channel = MapChannel(map, id)) Channel_SetValue(channel, ValueTypeDouble, &value, 0);
}

}  // namespace

// The code is 1 when the section or key is missing, has no value or is not an integer.
std::int32_t IBLMapEntry::MapCode() const {
  const CINIEntry* code = section ? IBLKey(*section, "map") : nullptr;
  return code && code->Kind() == kINIInteger && code->HasValue() ? code->Integer() : 1;
}

// The sun's name is fixed, and a name of blanks counts as none.
std::string LightDisplayName(CINISection& section) {
  if (EqualsNoCase(section.Name(), "Sun")) return "Sun";
  const CINIEntry* name = section.FindEntry("LIGHTname");
  const std::string text = name ? Trimmed(name->Text(), kINIBlanks) : std::string();
  return text.empty() ? "<Unnamed Light>" : text;
}

void LightColor(CINISection& section, std::uint8_t rgb[3]) {
  const CINIEntry* color = LightKey(section, "color");
  rgb[0] = std::uint8_t(color ? color->Red() : 255);
  rgb[1] = std::uint8_t(color ? color->Green() : 255);
  rgb[2] = std::uint8_t(color ? color->Blue() : 255);
}

double LightIntensity(CINISection& section) {
  const CINIEntry* multi = LightKey(section, "multi");
  return multi ? multi->Real() : 1.0;
}

void LightDirectionUV(CINISection& section, double* u, double* v) {
  const CINIEntry* eu = LightKey(section, "u");
  const CINIEntry* ev = LightKey(section, "v");
  *u = eu ? eu->Real() : 0.0;
  *v = ev ? ev->Real() : 0.0;
}

// v runs from +z at 0 to -z at 1, and u goes once around z. For u = 0 and v = 0.5, theta is pi/2
// and phi is pi, giving (1, 0, 0); u = 0.25 gives (0, 1, 0).
Atlas::Vector3 UVToDirection(double u, double v) {
  const double theta = v * kPi, phi = 2 * kPi * (u + 0.5);
  return Atlas::Vector3(-std::cos(phi) * std::sin(theta), -std::sin(phi) * std::sin(theta), std::cos(theta));
}

void DirectionToUV(Atlas::Vector3 direction, double* u, double* v) {
  // A zero vector has no direction and answers 0, 0.
  if (Atlas::Vector3Normalize(direction) == 0) {
    *u = *v = 0;
    return;
  }
  *v = std::acos(std::clamp(direction.z, -1.0, 1.0)) / kPi;
  double a = std::atan2(-direction.y, -direction.x) / (2 * kPi) - 0.5;
  // Brings the turn into 0 to 1: (0, 1, 0) gives -0.75 and so 0.25. A tiny negative value can
  // round up to exactly 1, which the next line folds to 0.
  a -= std::floor(a);
  *u = a >= 1.0 ? 0.0 : a;
}

void LightToUV(Element* light, double* u, double* v) {
  double position[3], target[3];
  Element_GetPosition(light, nullptr, position);
  // For a light the rotation slot holds the target point, not angles.
  Element_GetRotation(light, nullptr, target);
  DirectionToUV(Atlas::Vector3(target[0] - position[0], target[1] - position[1], target[2] - position[2]), u, v);
}

void AimLight(Element* light, double u, double v) {
  double position[3], target[3];
  Element_GetPosition(light, nullptr, position);
  Element_GetRotation(light, nullptr, target);
  double distance = std::hypot(target[0] - position[0], target[1] - position[1], target[2] - position[2]);
  // A target on the light itself leaves no distance to keep, so 1 is used.
  if (distance < 0.000001) distance = 1;
  const Atlas::Vector3 d = UVToDirection(u, v);
  // The light stays put and its target moves at the same distance: from (0, 0, 5) at distance 2, u
  // = 0 and v = 0.5 aim at (2, 0, 5).
  const double aimed[3] = {position[0] + d.x * distance, position[1] + d.y * distance, position[2] + d.z * distance};
  Element_SetRotation(light, aimed, 7, 0);
}

void MapRecordGetAngles(const MapRecord& map, double* vertical, double* horizontal) {
  *vertical = AtTimeZero(map, map.placementChannels[MapChannels::kRotationX], map.rotation[0]);
  *horizontal = AtTimeZero(map, map.placementChannels[MapChannels::kRotationY], map.rotation[1]);
}

// A null pointer leaves that angle as it is.
void MapRecordSetAngles(MapRecord& map, const double* vertical, const double* horizontal) {
  if (vertical) SetWithChannel(map, map.placementChannels[MapChannels::kRotationX], map.rotation[0], *vertical);
  if (horizontal) SetWithChannel(map, map.placementChannels[MapChannels::kRotationY], map.rotation[1], *horizontal);
}

double MapRecordGetOpacity(const MapRecord& map) {
  return AtTimeZero(map, map.parameterChannels[MapChannels::kOpacity], map.opacity);
}

void MapRecordSetOpacity(MapRecord& map, double opacity) {
  SetWithChannel(map, map.parameterChannels[MapChannels::kOpacity], map.opacity, opacity);
}
