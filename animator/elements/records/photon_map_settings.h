#pragma once
// A light's photon-map settings (its file, a factor and a flag word) and the
// scene's one record of photon bake settings.  The light record carries its
// settings; the project file keeps them as 'phmp' and the scene record as
// 'phm3' to 'phm5' in every light FORM, so reading a light overwrites the
// scene record (the last light read wins) and a merge keeps it through the
// backup.
#include <cmath>
#include <cstdint>

#include "base/files/fs_locator.h"

namespace Atlas {
class Strm_Stream;
}
class FWString;
struct Element;

// The scene's bake settings: eight 32-bit words.  `edgeColor` holds blue,
// green, red and a fourth byte that nothing reads, in memory order.
struct PhotonBakeSettings {
  std::int32_t mode = 0;  // 0, 1 or 2
  std::int32_t bakeTarget = 2;  // 1 the scene's vertices, 2 the database
  float segmentLength = 10.0f;
  float segmentPercent = 200.0f;
  std::int32_t useSegmentPercent = 1;
  std::int32_t segmentsCount = 100;
  std::int32_t showEdges = 0;
  std::uint8_t edgeColor[4] = {0, 0, 0, 0};

  bool operator==(const PhotonBakeSettings&) const = default;

  // The program's record and its backup; a new project does not reset them.
  static PhotonBakeSettings& Current() {
    static PhotonBakeSettings current;
    return current;
  }
  static PhotonBakeSettings& Backup() {
    static PhotonBakeSettings backup;
    return backup;
  }
  static void SaveBackup() { Backup() = Current(); }
  // The bake step: `segmentLength`, or the percentage of the smallest photon
  // radius of the lights that bake into the database (negative when none
  // does).  It reads every light, so it lives with the light accessors.
  float SegmentLength() const;
  static void RestoreBackup() { Current() = Backup(); }
};

inline bool PhotonBakeSettings_ModeIsTwo() { return PhotonBakeSettings::Current().mode == 2; }

class PhotonMapSettings {
 public:
  enum Flag : int {
    kPhotonMapOn = 0,
    kModeMirror1 = 1,
    kModeMirror2 = 2,
    kFileMode1 = 3,
    kFileMode2 = 4,
    kUseShadowCone = 5,
    kStoreDirectLight = 6,
    kUseRadiosityEnergy = 7,
    kStopOnIncompatibleFile = 8,
    kWiderLookup = 9,
    kBaking = 10,
    kBakeToDatabase = 11,
  };

  Atlas::FS_Locator file;
  float factor = 1.0f;
  std::uint32_t flags = 1u << kStoreDirectLight | 1u << kBaking;

  bool operator==(const PhotonMapSettings& other) const {
    return file.Equals(other.file) && file.Kind() == other.file.Kind() && factor == other.factor &&
           flags == other.flags;
  }

  bool TestFlag(int n) const { return n >= 0 && n < 32 && (flags >> n & 1u); }
  void SetFlag(int n, bool on) {
    if (n < 0 || n >= 32) return;
    flags = on ? flags | 1u << n : flags & ~(1u << n);
  }
  bool IsOn() const { return TestFlag(kPhotonMapOn); }
  bool IsBaking() const { return TestFlag(kBaking); }
  std::int32_t GetFileMode() const { return TestFlag(kFileMode1) ? 1 : TestFlag(kFileMode2) ? 2 : 0; }
  void SetFileMode(std::int32_t mode);
  void SetModeMirror(std::int32_t mode);
  std::int32_t GetBakeTarget() const { return IsBaking() ? PhotonBakeSettings::Current().bakeTarget : 0; }
  void SetBakeMode(std::int32_t mode);
  bool BakesToDatabase() const { return IsBaking() && PhotonBakeSettings::Current().bakeTarget == 2; }
  bool IsOnAndBakesToDatabase() const { return IsOn() && BakesToDatabase(); }
  double AdjustLookupRadius(double radius) const {
    return TestFlag(kWiderLookup) ? radius * std::sqrt(1.5) : radius;
  }
  bool RendererNeedsDirectLight() const;

  // The project file's 'phmp' payload, big-endian: flags, the file (kind,
  // count, then each component's length and bytes) and the factor.  Read
  // checks every count and length against the chunk's size first; a
  // mismatch raises FS_EndOfDataX and leaves the settings as they were.
  void Write(Atlas::Strm_Stream& s) const;
  void Read(Atlas::Strm_Stream& s, std::uint32_t size);
  // The undo record's form, in memory order (0 read, 1 write, 2 skip).
  void Transfer(Atlas::Strm_Stream& s, int mode);
};

// The 'phm3', 'phm4' and 'phm5' payloads of the scene record.  A reader
// stores nothing from a payload that is cut or holds a value out of its
// range (mode 0-2, target 1-2, positive finite step, percentage and count),
// and raises the stream's format error for the latter.
void PhotonBakeSettings_WritePhm3(Atlas::Strm_Stream& s, const PhotonBakeSettings& settings);
void PhotonBakeSettings_ReadPhm3(Atlas::Strm_Stream& s, PhotonBakeSettings& settings);
void PhotonBakeSettings_ReadPhm4(Atlas::Strm_Stream& s, PhotonBakeSettings& settings);
void PhotonBakeSettings_ReadPhm5(Atlas::Strm_Stream& s, PhotonBakeSettings& settings);

// Naming of a light's photon-map file.  Locators compare exactly: paths are
// case-sensitive here.
std::int32_t CountLightsUsingPhotonMap(const Element* light, const Atlas::FS_Locator& file, FWString* firstName);
// Gives the light's file reference a name no other light uses, with the
// "phm" extension.
void MakePhotonMapNameUnique(Element* light, Atlas::FS_Locator* file);
// The last '(' of the name followed by digits and a ')': its position (from
// 0) and the length of the text up to and including the '('.
bool ParseNumberSuffix(const FWString& name, std::int32_t* prefixLength, std::int32_t* position);
void SetNumberSuffix(FWString& name, std::int32_t number);
void AddPhotonMapExtension(Atlas::FS_Locator* file, const char* extension);
