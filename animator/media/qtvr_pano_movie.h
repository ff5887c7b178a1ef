#pragma once
// Cubic panorama movies: a movie whose frames are the six faces of a cube
// (front, right, back, left, top, bottom) becomes a VR movie of one cubic
// pano node: a 'qtvr' track holding the VR world and node, a 'pano' track
// holding the pano sample and its cubic view and faces, and the face images
// as its image track.  All atom data is big-endian.
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"

namespace VideoImage {

struct QTVRHotSpot {
  std::uint32_t id = 0;
  std::string name;
  std::string url;  // empty: none
};

struct QTVRPanoSettings {
  std::int32_t columns = 1, rows = 1;  // tiles of a face
  std::uint32_t unused[4] = {};        // carried, not read
  std::string worldName, nodeName;     // empty: none
  std::int32_t motionQuality = 256, staticQuality = 768;
  std::int32_t sampleDuration = 3600;  // 1/3600 s; below 1 becomes 7200
  std::int32_t wrap = 1;
  float minPan = 0, maxPan = 360, minTilt = -90, maxTilt = 90;
  float minFieldOfView = 0, maxFieldOfView = 120;  // 0: computed
  float defaultPan = 0, defaultTilt = 0, defaultFieldOfView = 0;
  std::int32_t windowWidth = 320, windowHeight = 320;
  std::vector<QTVRHotSpot> hotSpots;
  std::uint16_t flattenFlags = 0, previewResolution = 0;  // no preview is made
};

// Movie-toolbox style results.
constexpr std::int32_t kQTVRNoError = 0;
constexpr std::int32_t kQTVRParameterError = -50;  // no video track, or not rows x columns x 6 frames
constexpr std::int32_t kQTVRFileMissing = -43;
constexpr std::int32_t kQTVRWriteError = -36;
constexpr std::int32_t kQTVRBadMovie = -2048;

// Builds the VR movie at `output` from the main image movie and the optional
// hot-spot and low-resolution image movies (null: none).  The output is
// replaced only when the whole movie is written; the working file beside it
// is gone on every path.
std::int32_t MakeQTVRPanoMovie(QTVRPanoSettings settings, const Atlas::FS_Locator& main,
                               const Atlas::FS_Locator* hotSpots, const Atlas::FS_Locator* lowResolution,
                               const Atlas::FS_Locator& output);

// The engine's conversion: a QuickTime movie of six cube faces into a VR
// movie at the target, with the settings the image display uses; the source
// is deleted once the VR movie is whole (a failure keeps it).
bool Vid_MakeVRMovie(const Atlas::FS_Locator& movie, Atlas::FS_Locator& target);

// The settings a conversion fills (one tile a face, a 320 x 320 window).
QTVRPanoSettings QTVRConversionSettings();

}  // namespace VideoImage
