#pragma once
// The library's QuickTime session and the services run on it: opening and
// closing the session, the progress procedure handed to compression, reading
// still images and movie frames into a caller's buffer, and adding rendered
// frames to a movie.  The media layer is the suite's movie library; failures
// are reported under "QTUT" (and the fixed texts of tag 0).
#include <cstdint>
#include <vector>

#include "base/fourcc.h"
#include "renderer/process/QuickTimeHost.h"
#include "renderer/services/errors/UError.h"

struct UFFileRec;

constexpr ModuleTag kQuickTimeTag = Atlas::MakeFourCC("QTUT");

// The caller's progress function (QTProgressFunction of the client).
using QTProgressCallback = QTProgressFunction;

// The context of QTProgress: the caller's callback and context, the progress
// at the start and the span of the whole operation.
struct QTProgressContext {
  QTProgressCallback callback;
  void* context;
  float start;
  float scale;
};

// Progress messages and the status that ends the work.
enum : std::int16_t { kQTProgressOpen = 0, kQTProgressUpdate = 1, kQTProgressClose = 2 };
constexpr std::int16_t kQTCodecAbort = -8967;

// New codes of the checks this module adds.
enum QTUtilsError : std::int32_t {
  kQTBadTimeScale = 120,  // a frame rate whose time scale rounds below 1
  kQTMovieTooLarge = 121, // the movie would pass the 32-bit sizes of its layout
  kQTNoSuchFile = 122,    // a path that resolves to no file
  kQTNotAFile = 123,      // a path naming a folder, a FIFO or a device
  kQTNoFrames = 124,      // an image file whose frame count is below 1
};

bool InitQuickTime();
void FinishQuickTime();
// Non-zero while the session is open.
std::int32_t QuickTimeVersion();

// Update messages call the callback with start + fraction × scale / 65536;
// every message answers kQTCodecAbort once the job is aborted, else 0.
std::int16_t QTProgress(std::int16_t message, std::int32_t fraction, QTProgressContext* context);
// The same for the movie operations (editing, flattening), in the shape of
// the movie toolbox's progress procedure; the movie and operation are not
// used.
std::int16_t QTMovieProgress(const void* movie, std::int16_t message, std::int16_t operation,
                             std::int32_t percentDone, QTProgressContext* context);

// Adds the frames of the source (the suite's own image format) to the movie,
// making the movie on the first call.
void ConvertImageToQuickTime(const QTCompressorSettings* settings, UFFileRec* source, UFFileRec* movie,
                             QTProgressCallback progress, void* context);

// Images the media layer's importers read (PNG and JPEG): the rectangle and
// depth code; false, with nothing reported, for a file no importer takes.
bool GetGraphicsRect(UFFileRec* file, QTRect* rect, std::int32_t* depth);
// Draws it into the buffer (rows rowBytes apart, the rectangle's size) in
// the depth code's pixel format; a depth of 32 becomes 24 without alpha.
void LoadGraphicsFrame(UFFileRec* file, const QTRect* rect, void* pixels, std::int32_t rowBytes,
                       std::int32_t* depth);
// Movies: the largest video size over the tracks and the depth code.
void GetQTRect(UFFileRec* file, QTRect* rect, std::int32_t* depth);
// Draws the movie's video at the time (seconds) into the buffer.
void LoadQTFrame(UFFileRec* file, const QTRect* rect, void* pixels, std::int32_t rowBytes, double seconds,
                 std::int32_t depth);

// Reads the next frame of an open own-format stream into 4-byte pixels
// alpha, red, green, blue, rows width × 4 bytes apart; with `flatten` pixels
// that are not opaque are laid over the frame's background colour.
void LoadImageFrame(UFFileRec* in, std::int32_t width, std::int32_t height, unsigned char* pixels, bool flatten,
                    QTProgressContext* progress);

// PICT files (a 512-byte header, then a version-2 picture): the frame
// moved to the origin; the depth is not touched.
void GetPICTRect(UFFileRec* file, QTRect* rect);
// Draws the picture in 32-bit ARGB, pixel maps without an alpha plane with
// alpha 0; a wanted depth becomes 32 when any alpha byte is not 0, else 24.
void LoadPICTFrame(UFFileRec* file, const QTRect* rect, void* pixels, std::int32_t rowBytes, std::int32_t* depth,
                   QTProgressCallback progress, void* context);
// Replaces the picture by one holding the frame compressed with the
// settings' codec, depth and spatial quality; the new file is written beside
// and renamed over, so a failure or a cancel leaves the picture as it was.
void CompressPict(const QTCompressorSettings* settings, UFFileRec* file, QTProgressCallback progress,
                  void* context);

// The whole file, or empty when it cannot be read or is larger than any
// picture the readers take (a picture needs at least a byte for 64 pixels).
std::vector<std::uint8_t> QTWholeFile(const UFFileRec* file);

// Adds the sound tracks of the sound file (a movie's, or a sound file as one
// track; none when null) to the movie and rewrites it self-contained: flag
// 1 interleaves the tracks, any other value keeps each track together.
void AddSoundToQuickTime(UFFileRec* movie, UFFileRec* sound, std::int32_t flag);
