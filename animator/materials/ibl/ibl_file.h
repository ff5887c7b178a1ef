#pragma once
// Image-based-lighting presets: ".ibl" INI files in the published layout
// ("Header", "Background", "Enviroment", "Reflection", "Sun", "Light1"...)
// with this program's own sections (a foreground, two more reflection-like
// images, four sections of global-illumination settings and a "TW_ID" in
// every image and light section).
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "animator/materials/ibl/ini/ini_file.h"

class ImageBuffer;
struct IBLLoadOptions;
struct IBLMapEntry;
struct MapRecord;

// The six image sections, by index.
enum IBLImageKind : std::int32_t {
  kIBLBackground = 0,
  kIBLForeground = 1,
  kIBLReflection = 2,
  kIBLRefraction = 3,
  kIBLEnvironment = 4,
  kIBLWorldReflection = 5,
  kIBLImageKindCount = 6,
};

// The largest icon side read; a saved preset's icon is 128.
inline constexpr std::int32_t kIBLIconSideLimit = 1024;

class CFileIBL : public CFileINI {
 public:
  explicit CFileIBL(const char* path = nullptr) : CFileINI(path) {}

  // Unknown sections and keys pass silently; other problems count, and by
  // the error limit stop the read (positive: at that many), ask the user
  // (0) or pass (negative).
  bool OnError(std::int32_t code) override;
  // "Light..." sections and numbered copies of the image sections.
  CINISection* CreateSection(const std::string& name) override;

  // Clears the file and declares the whole schema.
  void DeclareSections();
  // "Light<n>" with the six light keys, reset when it exists.
  CINISection* DeclareLightSection(std::int32_t n);
  // Puts every later section of an image kind right after the first one.
  void GroupImageSections();
  // "Header"/"Name", or "<Unknown>".
  std::string PresetName();
  // The icon named by "Header"/"ICOfile" in the preset's own folder, as a
  // 32-bit image; null on any failure.
  std::unique_ptr<ImageBuffer> LoadIcon();
  // Writes the icon as "<folder name>_Icon.png" into the folder and names it
  // in the header; false (after the writer's alert) when that fails.
  bool SaveIcon(const ImageBuffer& icon, const Atlas::FS_Locator& folder);
  // Gives the entry's map the entry's image and the section's projection,
  // opacity and angles (turned by the header's "North"); what the section
  // leaves without a value stays as the map had it.
  void ApplyImageSection(IBLMapEntry& entry);
  // A preset with an environment image and no GI settings of its own
  // switches GI and the sky light on, coloured by the adaptive sky map.
  void ApplyEnvironmentGI();
  // The four GI sections from the world's settings at time 0.
  void WriteGISections();

  // Loading (ibl_preset_load.cpp).  One entry per read image section, all
  // backgrounds first, each with its image found or the user's answer
  // taken; false when the user abandoned the load.
  bool PrepareMapEntries(std::vector<IBLMapEntry>& entries);
  // The chosen parts into the scene as one undo step; true when the load
  // ran to its end.
  bool ApplyLoadOptions(IBLLoadOptions& options);
  // Maps of the entries from their images and sections.
  void CreateMaps(std::vector<IBLMapEntry>& entries);
  // The ".twl" beside the preset, read and checked whole before anything
  // of it reaches the scene; false (the scene untouched) when there is none
  // or it is damaged.
  bool ReadCompanion(const Atlas::FS_Locator& folder, IBLLoadOptions& options);

  // Saving (ibl_preset_save.cpp).  The header for a new preset of that
  // name at that local time.
  void FillHeader(const std::string& name, std::time_t now);
  // Each map entry as 'town' and 'rflc' with its image copied into the
  // copy folder (shared textures) or else the preset folder `folder`; the
  // images go to `writeFolder` while the preset is written elsewhere first.
  // Copies made into the copy folder are added to `copies`.  Throws on
  // failure.
  bool WriteMaps(Atlas::Strm_Stream& s, const Atlas::FS_Locator& folder, const Atlas::FS_Locator* copyFolder,
                 const Atlas::FS_Locator& writeFolder, std::vector<Atlas::FS_Locator>& copies);
  // The IBL lights as "Sun" and light sections, each also as 'lite'.
  bool WriteLights(Atlas::Strm_Stream& s);

  std::int32_t errorCount = 0;
  std::int32_t errorLimit = 0;
};

// The key of the section's kind with that suffix ("BG" + "file").
CINIEntry* IBLKey(CINISection& section, const std::string& suffix);
// 0-5 for a name that begins with an image kind's section name, else -1.
std::int32_t ImageSectionIndex(const std::string& name);
// The first section name and the map type of an image kind.
const char* ImageKindSectionName(std::int32_t kind);
std::int16_t ImageKindMapType(std::int32_t kind);
// The image kind of a map type, -1 for none.
std::int32_t MapTypeIndex(std::int16_t mapType);
std::int32_t MapRecordImageIndex(const MapRecord* map);
// After a map of an image kind changed: the dialog that lists such maps
// (the camera's for the background and foreground, the GI dialog's for the
// environment, the world's for the others) is refreshed; nothing for -1.
void RefreshImageKindDialogs(std::int32_t index);
void RefreshMapRecordDialogs(const MapRecord* map);
// The sIBL "map" codes and the map record's projection codes.
std::int16_t MapCodeToProjection(std::int32_t code);
std::int32_t ProjectionToMapCode(std::int16_t projection);
std::int32_t MapCodeIcon(std::int32_t code);

// The header values last used when saving a preset, kept for the program's
// life and in project files.
CFileIBL& RememberedIBLHeader();
