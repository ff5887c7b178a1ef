#pragma once
// The page file "CachePageFile" in the renderer's home folder: the pages of
// the buffer cache, and at the end of a job a directory of which page runs
// hold which texture images and shadow maps, so that the next job with the
// same cache key finds them converted and tiled.  Little-endian, written and
// read field by field.
#include <cstdint>

struct UFFileRec;

constexpr std::uint32_t kCacheFileMagic = 0x43414348;  // bytes 48 43 41 43
constexpr std::int32_t kCacheFileVersion = 7;

// The page file's record: made when the preferences are read, released by
// the renderer entry.
extern UFFileRec* gCachePageFile;

// Opens or creates the page file at the start of a job and rebuilds the
// free slots, the texture cache and the shadow cache from its directory.
void InitCacheFile();
// Writes the directory back (or deletes the file) at the end of a job and
// frees the lists.
void FinishCacheFile();
// The running job's identifier: differs from job to job and is never 0
// (entries restored from the file carry 0).
std::int32_t CacheRunId();
