#pragma once
// Where each field of a map record lives in TextureMapRecord, whose layout
// the project and undo transfers fixed before the map code existed.  The
// map code reads and writes the fields through these names only.
#include <cstdint>

#include "animator/scene/texture_map_record.h"

namespace MapField {

// Roles: 0 blank, 1 texture, 2 reflection (and a camera's images), 3 no
// image, 4 group map.
inline std::int16_t& Role(TextureMapRecord& m) { return m.settings.kind; }
inline std::int16_t Role(const TextureMapRecord& m) { return m.settings.kind; }
inline std::int16_t& Projection(TextureMapRecord& m) { return m.codes[0]; }
inline std::int16_t Projection(const TextureMapRecord& m) { return m.codes[0]; }
inline std::int16_t& Type(TextureMapRecord& m) { return m.settings.usageType; }
inline std::int16_t Type(const TextureMapRecord& m) { return m.settings.usageType; }
inline std::int16_t& ChannelUse(TextureMapRecord& m) { return m.settings.channelCount; }
inline std::uint32_t& Options(TextureMapRecord& m) { return m.settings.flagWord; }
inline std::uint32_t Options(const TextureMapRecord& m) { return m.settings.flagWord; }
inline std::uint32_t& MapFlags(TextureMapRecord& m) { return m.settings.mapFlags; }
inline std::uint32_t MapFlags(const TextureMapRecord& m) { return m.settings.mapFlags; }
inline std::uint32_t& ListMarks(TextureMapRecord& m) { return m.listMarks; }
inline std::uint32_t ListMarks(const TextureMapRecord& m) { return m.listMarks; }
inline FWRect& ImageRect(TextureMapRecord& m) { return m.rects[0]; }
inline const FWRect& ImageRect(const TextureMapRecord& m) { return m.rects[0]; }
inline FWRect& CropRect(TextureMapRecord& m) { return m.rects[1]; }
inline const FWRect& CropRect(const TextureMapRecord& m) { return m.rects[1]; }
inline VideoImage::Vid_FileLocator& ImageFile(TextureMapRecord& m) { return m.images[0]; }
inline const VideoImage::Vid_FileLocator& ImageFile(const TextureMapRecord& m) { return m.images[0]; }
inline VideoImage::Vid_FileLocator& AlphaFile(TextureMapRecord& m) { return m.images[1]; }
inline const VideoImage::Vid_FileLocator& AlphaFile(const TextureMapRecord& m) { return m.images[1]; }
inline double* Origin(TextureMapRecord& m) { return m.placement; }
inline const double* Origin(const TextureMapRecord& m) { return m.placement; }
// Sequence: first frame (1-based), frame limit, frame total, rate, loop mode.
inline std::int32_t& SequenceFirst(TextureMapRecord& m) { return m.sequence.words[0]; }
inline std::int32_t& SequenceLimit(TextureMapRecord& m) { return m.sequence.words[1]; }
inline std::int32_t& SequenceTotal(TextureMapRecord& m) { return m.sequence.words[2]; }
inline std::int32_t& FrameCountOverride(TextureMapRecord& m) { return m.settings.ittl; }
inline std::int32_t& StartFrame(TextureMapRecord& m) { return m.settings.istr; }
inline std::int32_t StartFrame(const TextureMapRecord& m) { return m.settings.istr; }
inline std::int32_t& FrameFromChannel(TextureMapRecord& m) { return m.settings.mtfm[0]; }
inline std::int32_t& ChannelFrame(TextureMapRecord& m) { return m.settings.mtfm[1]; }
inline std::int32_t& FrameChannel(TextureMapRecord& m) { return m.settings.mtfm[2]; }
inline std::int32_t FrameChannel(const TextureMapRecord& m) { return m.settings.mtfm[2]; }
// 0 off, 1 to 16 a level; above 16 only for types 21 to 23 (the 'cmul' chunk).
inline std::int32_t& MultiplyLevel(TextureMapRecord& m) { return m.settings.cmul; }
inline std::int32_t MultiplyLevel(const TextureMapRecord& m) { return m.settings.cmul; }

// Channel ids: the map's folder, the eight placement ids (folder, the
// three-component offset, offset x, y, z, rotation x, y, z), the nine
// parameter ids (folder, opacity, mmap value, falloff x, y, z, bump scale,
// displacement scale, displacement second value), the projection folder
// and the projection's four slots.
inline std::int32_t& MapFolder(TextureMapRecord& m) { return m.settings.binding.head; }
inline std::int32_t MapFolder(const TextureMapRecord& m) { return m.settings.binding.head; }
enum PlacementId { kPlacementFolder, kOffset, kOffsetX, kOffsetY, kOffsetZ, kRotationX, kRotationY, kRotationZ };
inline std::int32_t& PlacementChannel(TextureMapRecord& m, PlacementId i) { return m.settings.binding.geom[i]; }
inline std::int32_t PlacementChannel(const TextureMapRecord& m, PlacementId i) { return m.settings.binding.geom[i]; }
enum ParameterId {
  kParametersFolder,
  kOpacity,
  kMmapValue,
  kFalloffX,
  kFalloffY,
  kFalloffZ,
  kBumpScale,
  kDisplaceScale,
  kDisplaceOffset
};
inline std::int32_t& ParameterChannel(TextureMapRecord& m, ParameterId i) {
  return i == kDisplaceOffset ? m.settings.binding.sead : m.settings.binding.filt[i];
}
inline std::int32_t ParameterChannel(const TextureMapRecord& m, ParameterId i) {
  return i == kDisplaceOffset ? m.settings.binding.sead : m.settings.binding.filt[i];
}
inline std::int32_t& ProjectionFolder(TextureMapRecord& m) { return m.settings.binding.specWord; }
// Slot n, counted from 1.
inline std::int32_t& ProjectionSlot(TextureMapRecord& m, int n) { return m.settings.binding.spec[n - 1]; }
inline std::int32_t ProjectionSlot(const TextureMapRecord& m, int n) { return m.settings.binding.spec[n - 1]; }

}  // namespace MapField

// Option bits and map flag bits the map code tests.
constexpr std::uint32_t kMapOptionOff = 1u << 0;
constexpr std::uint32_t kMapOptionFromFile = 1u << 2;
constexpr std::uint32_t kMapListMark = 1u << 2;  // in ListMarks
constexpr std::uint32_t kMapFlagFollowsOwner = 1u << 1;
constexpr std::uint32_t kMapFlagMmapZero = 1u << 8;
constexpr std::uint32_t kMapFlagNormalMap = 1u << 10;
constexpr std::uint32_t kMapFlagCameraList = 1u << 23;
constexpr std::uint32_t kMapFlagAbsoluteSizes = 1u << 31;
