#pragma once
// The program-wide registry of image caches, keyed by frame file, frame
// number and the file's version.  A cache whose file changed is decoded again
// into the same cache object by the next acquire of that frame.
#include <cstdint>

#include "base/files/fs_locator.h"

namespace VideoImage {

class Vid_Cache;
class Vid_FileLocator;
class Vid_Input;

// The cache of reader frame n of the source for the user id, decoded through
// the reader (or a reader opened on the source) when no current cache has
// it; null when the frame file is missing or cannot be decoded.  The id first
// leaves the caches it holds for other frames: for other files unless
// matchLocator, for other frame numbers unless matchNumber.
Vid_Cache* Vid_CacheAcquire(Vid_FileLocator& source, Vid_Input* reader, std::int32_t frame, std::uint32_t userId,
                            bool matchNumber, bool matchLocator);
// Takes the id off the caches of the file (when given) and frame number
// (when given) that it holds; a cache left without users is destroyed.
// Answers how many caches held it.
std::int32_t Vid_CacheRelease(const Atlas::FS_Locator* file, const std::int32_t* frame, std::uint32_t userId);
std::int32_t Vid_CacheInvalidate(std::uint32_t userId);

std::int32_t Vid_CacheCount();
// Destroys every cache (the program's end; tests between cases).
void Vid_CacheDisposeAll();

}  // namespace VideoImage
