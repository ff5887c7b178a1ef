#pragma once
// What a preset's load and save pass between its steps (the chosen image
// sections, light sections and global-illumination entries), and the
// helpers that read a light section, aim a light and read or set a map's
// angles and opacity.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "base/math/vector3.h"

class CINIEntry;
class CINISection;
struct Element;
struct MapRecord;

// One image section chosen for loading or saving; a null section marks a
// dropped entry.
struct IBLMapEntry {
  explicit IBLMapEntry(CINISection* s) : section(s) {}
  // The section's "map" code, 1 without a usable one.
  std::int32_t MapCode() const;
  // The name of the section's "file": its text after the last "/" and then
  // after the last backslash, as presets written on any system name it;
  // empty without a quoted text.
  std::string FileName() const;

  VideoImage::Vid_FileLocator imageFile;
  MapRecord* map = nullptr;  // not owned
  CINISection* section = nullptr;
};

struct IBLLightEntry {
  Element* light = nullptr;  // not owned
  CINISection* section = nullptr;
};

struct IBLLoadOptions {
  bool loadMaps = false;
  bool removePreviousMaps = false;
  std::vector<IBLMapEntry> mapEntries;
  std::vector<IBLLightEntry> lightEntries;
  bool loadLights = false;
  bool lightsChanged = false;
  Element* lightsParent = nullptr;
  std::vector<CINIEntry*> giEntries;  // not owned
};

// A light section ("Sun", or "Light..."): its name, colour (white without
// one), intensity (1 without one) and image coordinates (0 without them).
std::string LightDisplayName(CINISection& section);
void LightColor(CINISection& section, std::uint8_t rgb[3]);
double LightIntensity(CINISection& section);
void LightDirectionUV(CINISection& section, double* u, double* v);

// Image coordinates of the sIBL layout (0 to 1) and directions: v runs
// from +z down, u around it.  Each is the other's exact inverse, so a saved
// and reloaded preset aims its lights the same way.
Atlas::Vector3 UVToDirection(double u, double v);
void DirectionToUV(Atlas::Vector3 direction, double* u, double* v);
// The direction from a light's position to its target.
void LightToUV(Element* light, double* u, double* v);
// Moves the target along the direction at its present distance (one unit
// when target and position coincide).
void AimLight(Element* light, double u, double v);

// Rotation x (vertical) and y (horizontal), through their channels at time 0
// when the map has them; the setters set the channels too.  A null angle is
// left as it is.
void MapRecordGetAngles(const MapRecord& map, double* vertical, double* horizontal);
void MapRecordSetAngles(MapRecord& map, const double* vertical, const double* horizontal);
double MapRecordGetOpacity(const MapRecord& map);
void MapRecordSetOpacity(MapRecord& map, double opacity);
