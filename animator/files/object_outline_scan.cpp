/*
 * Lists the cameras, lights and groups of an object file by walking its chunk headers, decoding no
 * chunk body but the group's 'GINF'. The object walk hands each 'GRUP' to the group walk, which
 * appends an entry and hands 'GHDR' to the header walk together with that entry's index. Each walk
 * puts the stream back at the end of a chunk before asking for the next. Cameras and lights get a
 * kind and a start but no name.
 */
#include "animator/files/object_outline_scan.h"

#include <algorithm>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_format.h"
#include "animator/scene/fact_records.h"
#include "base/files/strm_stream.h"

using namespace FactIds;

namespace {

constexpr Atlas::FourCC kGINF = Atlas::MakeFourCC("GINF");

// Every walk checks its container against the bytes the stream holds, so
// a size read from the file never leads the scan past its end.
void CheckFits(Atlas::Strm_Stream& s, std::uint32_t size) {
  if (size > Atlas::Strm_BytesLeft(s)) throw InvalidFactFile();
}

// Bytes per vertex of a coordinate chunk, or 0 for any other chunk, which callers use as the test.
// A 'CORD' of 1200 bytes thus counts 1200 / 12 = 100 vertices.
std::uint32_t VertexSize(Atlas::FourCC id) {
  if (id == kCORD) return 12;
  if (id == kDCOR || id == kWCOR) return 24;
  if (id == kXCOR) return 30;
  return 0;
}

void Skip(Atlas::Strm_Stream& s, std::uint32_t bytes) { s.SetPosition(s.GetPosition() + bytes); }

}  // namespace

void ScanObjectOutline(Atlas::Strm_Stream& s, ObjectOutline& outline, std::uint32_t size) {
  CheckFits(s, size);
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    if (c.IsForm() && (c.formType == kCAMR || c.formType == kLITE)) {
      ObjectOutlineEntry entry;
      entry.kind = c.formType;
      // The position after the chunk's header, so it points at the body; a group's start is taken
      // at the same place.
      entry.start = s.GetPosition();
      outline.push_back(entry);
    } else if (c.IsForm() && c.formType == kGRUP) {
      // Taken before the group scan moves the stream. The continue then avoids the Skip below,
      // which would step over the size a second time.
      const std::uint32_t end = s.GetPosition() + c.size;
      ScanGroupOutline(s, outline, c.size);
      s.SetPosition(end);
      continue;
    }
    Skip(s, c.size);
  }
}

void ScanGroupOutline(Atlas::Strm_Stream& s, ObjectOutline& outline, std::uint32_t size) {
  CheckFits(s, size);
  const std::size_t index = outline.size();
  const std::uint32_t start = s.GetPosition();
  outline.emplace_back();
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    const std::uint32_t body = s.GetPosition();
    if (const std::uint32_t vertex = c.IsForm() ? 0 : VertexSize(c.id)) {
      outline[index].coordinates = {c.id, c.size, body};
      outline[index].vertexCount = c.size / vertex;
    } else if (c.id == kNVRT) {
      outline[index].normals = {c.id, c.size, body};
    } else if (c.IsForm() && c.formType == kGHDR) {
      ScanGroupHeader(s, outline, c.size, kGRUP, start, index);
    }
    s.SetPosition(body + c.size);
  }
}

void ScanGroupHeader(Atlas::Strm_Stream& s, ObjectOutline& outline, std::uint32_t size, Atlas::FourCC kind,
                     std::uint32_t start, std::size_t entry) {
  CheckFits(s, size);
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    const std::uint32_t body = s.GetPosition();
    if (!c.IsForm() && c.id == kGINF) {
      GroupInfoRecord header;
      TransferObjectHeader(s, &header, std::int32_t(c.size), 0);
      ObjectOutlineEntry& e = outline.at(entry);
      // The first byte is the length and the text follows; a length beyond the field is cut to
      // what the field holds.
      e.name.Set(header.name + 1, std::min<std::uint32_t>(header.name[0], sizeof header.name - 1));
      e.kind = kind;
      e.start = start;
    }
    s.SetPosition(body + c.size);
  }
}
