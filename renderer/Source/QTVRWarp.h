#pragma once
// QuickTime VR: the scene movie made from four rendered views, and the
// object movie made from a rendered movie of a grid of views.
#include <cstdint>
#include <vector>

#include "renderer/process/QuickTimeHost.h"
#include "renderer/services/errors/UError.h"

struct UFFileRec;

constexpr ModuleTag kQTVRTag = Atlas::MakeFourCC("QVRW");

enum QTVRCode : std::int32_t {
  kQTVRObjectValues = 51,  // an object-movie value outside its field, or a division by 0
  kQTVREmptyMovie = 52,    // an object movie without samples
  kQTVRViewHeader = 53,    // a view whose depth or colour table the reader cannot take
};

// What the scene is written as: a movie, a picture or (neither) an own-format
// image, and the compressor settings of the two QuickTime kinds.
struct QTVROutput {
  bool movie = false, pict = false, compressorGiven = false;
  std::uint32_t compressor[10] = {};
};
// The job's, from its control-file header.
QTVROutput QTVRJobOutput();
// The output as the host's 'QTVR' record carries it behind its second path:
// the kind (0 own format, 1 movie, 2 picture), whether settings are given
// and the ten settings words, little-endian.
constexpr std::uint32_t kQTVROutputBytes = 48;
void PutQTVROutput(unsigned char* at, const QTVROutput& output);
// False for a kind it does not know.
bool GetQTVROutput(const unsigned char* at, QTVROutput* output);

// Warps the four views of the own-format source onto a cylinder and writes
// the scene to the destination (as the job's output asks, or as given).
void QTVRWarp(UFFileRec* source, UFFileRec* destination);
void QTVRWarp(UFFileRec* source, UFFileRec* destination, const QTVROutput& output);

// The scene's sizes from the views': the strip height (capped at 4092 for
// movies and pictures), the scene width (a multiple of 96) and the bytes of
// the view buffer and of the scene, in 64 bits.
struct QTVRSceneSize {
  std::int64_t stripHeight = 0, sceneWidth = 0;
  std::uint64_t viewBytes = 0, sceneBytes = 0;
  // Whether the own format's 32-bit length field holds the packed scene.
  bool fits = false;
};
QTVRSceneSize QTVRSceneSizeFor(std::int32_t width, std::int32_t height, bool capped);

// The scene movie: 24 tiles of the scene compressed with the settings, and
// a scene track of the panorama header described by 'pano'.
void WarpQTVRFrame(UFFileRec* destination, std::int32_t stripHeight, std::int32_t sceneWidth,
                   const unsigned char* scene, const QTCompressorSettings& settings);
// The scene as a picture (a 512-byte file header, then a version-2 picture)
// of one image compressed with the settings; a failure or a cancel leaves
// the destination as it was.
void WarpPictFrame(UFFileRec* destination, std::int32_t stripHeight, std::int32_t sceneWidth,
                   const unsigned char* scene, const QTCompressorSettings& settings);
// The view angle in degrees, the 152-byte 'pano' description and the 64-byte
// 'pHdr' header of a scene (big-endian).
float QTVRViewAngle(std::int32_t stripHeight, std::int32_t sceneWidth);
std::vector<std::uint8_t> QTVRPanoDescription(std::uint32_t imageTrack, std::int32_t stripHeight,
                                              std::int32_t sceneWidth);
std::vector<std::uint8_t> QTVRSceneHeader(std::int32_t stripHeight, std::int32_t sceneWidth);

// Fills stored rows 0 to 4·W − 1 of the scene (one a scene column, J
// pixels) from the view buffer (H rows of the four views side by side), and
// zeroes rows 4·W to d − 1.
void WarpBuffer(std::int32_t W, std::int32_t H, const unsigned char* views, std::uint64_t viewRowBytes,
                std::int32_t J, std::int32_t d, unsigned char* scene, std::uint64_t sceneRowBytes);

// Gives the movie the navigation record and controller type of an object
// movie, its poster view and a selection of one loop; the movie atom is
// rewritten after the file's end, so a failure leaves the movie as it was.
void ConvertToObjectMovie(UFFileRec* movie, const QTObjectMovieSettings* settings);

// The 48 bytes of the navigation record, big-endian, or false when a value
// does not fit its field or a division would be by 0.  `frameDuration` and
// `posterTime` are in the movie's time scale.
struct QTVRObjectRecord {
  std::uint8_t bytes[48];
  std::int32_t posterColumn, posterRow;
};
bool MakeObjectRecord(const QTObjectMovieSettings& settings, std::uint32_t frameDuration, std::uint32_t posterTime,
                      QTVRObjectRecord* record);
