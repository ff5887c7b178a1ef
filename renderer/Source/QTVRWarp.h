#pragma once
// QuickTime VR: the scene movie made from four rendered views, and the
// object movie made from a rendered movie of a grid of views.
#include <cstdint>

#include "renderer/Util_Libs/UError.h"
#include "renderer/Source/LaterStage.h"
#include "renderer/process/QuickTimeHost.h"

struct UFFileRec;

constexpr ModuleTag kQTVRTag = Atlas::MakeFourCC("QVRW");

enum QTVRCode : std::int32_t {
  kQTVRObjectValues = 51,  // an object-movie value outside its field, or a division by 0
  kQTVREmptyMovie = 52,    // an object movie without samples
};

LATER_STAGE void QTVRWarp(UFFileRec* source, UFFileRec* destination);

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
