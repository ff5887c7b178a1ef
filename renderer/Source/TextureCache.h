#pragma once
// The texture cache: several maps, frames and jobs share one loaded copy of
// an image.  An entry matches a request by the checksums of the image's and
// the alpha image's whole paths, the stamps of their size and modification
// time, the effect, the frame index and the face count.
#include <cstdint>

#include "renderer/Source/TextureMap.h"

struct UFFileRec;

// True when a new entry was made that must now be loaded; false when an
// existing one is reused, the buffer has no file, or on failure.  Sets the
// buffer's entry (null on failure or without a file).
bool AddCacheTexture(TextureMapRec* map, MapBuffer* buffer);
// Makes a new entry for the buffer without searching; false when memory fails.
bool CreateCacheTexture(MapBuffer* buffer);
void DeleteCacheTexture(CacheTexture* entry);
// Deletes every entry whose image or alpha image is that file.
void PurgeCacheTexture(UFFileRec* file);
// Deletes every entry this job did not request.
void PurgeCacheTextures();
void FinishMap(TextureMapRec* map);
// A group copy's map: `copy` is a byte copy of source (its `next` cleared).
// Clears the copy's file records, per-thread states, effect data, attribute
// block and instance matrix, which are still the source's, then gives it its
// own; false after a reported failure, the copy then owning only what it got.
bool CopyMapAttachment(TextureMapRec* copy, const TextureMapRec* source);
void FinishComposite(MapBuffer* composite);

// A face's page table, zeroed, from the long-lived list; null when memory fails.
CachePageEntry* AllocatePageEntries(std::int64_t count);
// Frees an entry's slot, page tables (with their resident pages) and palettes.
void ReleaseCacheTextureImage(CacheTexture* entry);
