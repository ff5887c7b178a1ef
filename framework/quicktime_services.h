#pragma once
// The platform's movie services as the framework starts them and the movie
// preview view uses them.  None is present on this platform yet: the
// services count as not started and answer as on error.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fw_rect.h"

class FWWindow;
class ImageBuffer;

using FWQuickTimePort = void*;
using FWQuickTimeWorld = void*;
using FWMovie = void*;

// Once per program; true when the movie services started.
bool FWStartQuickTime();
void FWStopQuickTime();
bool FWQuickTimeStarted();

FWQuickTimePort FWAttachQuickTimePort(FWWindow* window);
void FWDetachQuickTimePort(FWWindow* window);
FWQuickTimePort FWGetQuickTimePort(FWWindow* window);
FWQuickTimeWorld FWMakeQuickTimeWorld(ImageBuffer* buffer);
void FWDisposeQuickTimeWorld(FWQuickTimeWorld world);
// Null when the file cannot be opened as a movie.
FWMovie FWOpenMovie(const Atlas::FS_Locator& file);
void FWDisposeMovie(FWMovie movie);
// The movie's box as top, left, bottom, right; the result is left untouched
// when the file cannot be opened as a movie.
void MovieFrameOfFile(const Atlas::FS_Locator& file, FWRect& result);
