#pragma once
// Copies and conversions of a display's image: its frames written again
// with the display's exposure and gamma, light probes resampled into a
// latitude-longitude map or six cube faces, and six cube faces laid out as
// one vertical cross.  Every written file is complete before it replaces
// the one of its name; failures are shown in the error alert.
#include <cstdint>
#include <optional>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "base/files/fs_locator.h"
#include "base/fourcc.h"

class FWString;

enum ImageConversion : std::int32_t {
  kConvertPlain = 0,
  kConvertLatLong = 1,
  kConvertCubeFaces = 2,       // in a TWDI file
  kConvertCubeFacesMovie = 3,  // in a movie
  kConvertCubeCross = 4,
};

// What the display shows a float image with; without a width each frame
// takes its own automatic window.
struct ConversionLook {
  float centre = 0;
  std::optional<float> width;
  std::optional<float> gamma;
};

inline constexpr Atlas::FourCC kStillType = Atlas::MakeFourCC("TWDI"), kMovieType = Atlas::MakeFourCC("MooV"),
                               kPngType = Atlas::MakeFourCC("PNGf");

// Six square frames: the cube faces a cross is made of.
bool IsCubeFaceSource(VideoImage::Vid_FileLocator& source);

// Writes the cube cross of the source's six faces as a PNG; false, with the
// error shown, when it could not be written (the old target is left).
bool WriteCubeCross(VideoImage::Vid_FileLocator& source, const Atlas::FS_Locator& target);
// Writes every frame of the source converted into the target (of kind
// `outputType`); throws when it fails, leaving the old target.  False when
// the user cancelled the movie settings (nothing written).
bool ImageConvertFile(VideoImage::Vid_FileLocator& source, const Atlas::FS_Locator& target,
                      Atlas::FourCC outputType, ImageConversion type, std::int32_t probeKind,
                      const ConversionLook& look);
// The cube cross of each file beside it, under a name no other file of the
// batch or the folder has; stops at the first file that is no set of faces
// or fails (its message in `stopped`).  The count converted.
std::int32_t CubeCrossBatch(const std::vector<Atlas::FS_Locator>& files, FWString& stopped);
// stem + "_cross" + n + ".png" in the file's folder, the first not taken.
Atlas::FS_Locator CubeCrossTarget(const Atlas::FS_Locator& file);

// Copies each file of the sequence into the folder, once, under its own
// name; a file that cannot be copied leaves no part of itself and the rest
// are still copied, then the first failure is thrown.
void CopySequenceFiles(VideoImage::Vid_FileLocator& source, const Atlas::FS_Locator& folder);

// The popups' commands, with their dialogs.
void ImageSaveCopy(VideoImage::Vid_FileLocator& source);
void ImageSaveConverted(VideoImage::Vid_FileLocator& source, std::int32_t kind, const ConversionLook& look);
void ImageConvertProbe(VideoImage::Vid_FileLocator& source, ImageConversion type, std::int32_t probeKind,
                       const ConversionLook& look);
void BatchCubeCross(VideoImage::Vid_FileLocator& displayed);
