#pragma once
// The platform's movie services as the framework starts them and the movie
// preview view uses them.  Movies are read and decoded by the suite's movie
// library (base/movie); writing movies stays with the image engines.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fw_rect.h"

class FWWindow;
class ImageBuffer;
struct FWMovieFile;

using FWQuickTimePort = void*;
using FWQuickTimeWorld = void*;
using FWMovie = FWMovieFile*;

// Once per program; true when the movie services started.
bool FWStartQuickTime();
void FWStopQuickTime();
bool FWQuickTimeStarted();

// Drawing goes through the framework's own contexts: there are no ports
// or worlds to make, and these answer none.
FWQuickTimePort FWAttachQuickTimePort(FWWindow* window);
void FWDetachQuickTimePort(FWWindow* window);
FWQuickTimePort FWGetQuickTimePort(FWWindow* window);
FWQuickTimeWorld FWMakeQuickTimeWorld(ImageBuffer* buffer);
void FWDisposeQuickTimeWorld(FWQuickTimeWorld world);

// Null when the file cannot be opened as a movie with a video track the
// library decodes (missing, damaged, cut, no pictures).
FWMovie FWOpenMovie(const Atlas::FS_Locator& file);
void FWDisposeMovie(FWMovie movie);
// The movie's box as top, left, bottom, right; the result is left untouched
// when the file cannot be opened as a movie.
void MovieFrameOfFile(const Atlas::FS_Locator& file, FWRect& result);

// The movie's natural box at the origin.
FWRect FWMovieBox(FWMovie movie);
// Its video track's length and the units per second of its times.
std::uint64_t FWMovieDuration(FWMovie movie);
std::uint32_t FWMovieTimeScale(FWMovie movie);
// The frame index shown at a time (times past the end give the last).
std::uint32_t FWMovieFrameAt(FWMovie movie, std::uint64_t time);
std::uint32_t FWMovieFrameCount(FWMovie movie);
// When a frame starts (the last frame's start for indexes past it).
std::uint64_t FWMovieFrameTime(FWMovie movie, std::uint32_t frame);
// Decodes the picture at the time into a 32-bit image, scaled to its size;
// false, the image untouched, when the sample cannot be decoded.
bool FWMovieDecodeInto(FWMovie movie, std::uint64_t time, ImageBuffer& image);
