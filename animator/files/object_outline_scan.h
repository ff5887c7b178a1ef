#pragma once
// The outline of an object file: its cameras, lights and groups with their
// names, where each starts and where a group's coordinates and normals lie,
// read in one walk over the chunks without loading anything else (the morph
// and group dialogs list a file's models from it).
#include <cstdint>
#include <vector>

#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/fw_string.h"

struct ObjectOutlineChunk {
  Atlas::FourCC id = 0;
  std::uint32_t size = 0;
  std::uint32_t position = 0;
};

struct ObjectOutlineEntry {
  Atlas::FourCC kind = Atlas::MakeFourCC("????");
  FWStr<255> name;
  std::uint32_t start = 0;
  std::uint32_t vertexCount = 0;
  ObjectOutlineChunk coordinates;
  ObjectOutlineChunk normals;
};

using ObjectOutline = std::vector<ObjectOutlineEntry>;

// The `size` bytes of chunks after the object file's header.  A chunk that
// runs past its container or the file raises InvalidFactFile; the entries
// appended before stay.
void ScanObjectOutline(Atlas::Strm_Stream& s, ObjectOutline& outline, std::uint32_t size);
// The body of a FORM 'GRUP'.
void ScanGroupOutline(Atlas::Strm_Stream& s, ObjectOutline& outline, std::uint32_t size);
// The body of a group's FORM 'GHDR': its 'GINF' names the entry.
void ScanGroupHeader(Atlas::Strm_Stream& s, ObjectOutline& outline, std::uint32_t size, Atlas::FourCC kind,
                     std::uint32_t start, std::size_t entry);
