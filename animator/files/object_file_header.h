#pragma once
// The file header FORM 'FHDR' that opens every FORM '3DFL': 'TVER' (two
// zero words: the current version) and 'FINF', the file info record.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct FileInfoRecord;
struct Element;

void WriteObjectFileHeader(Atlas::Strm_Stream& s, const FileInfoRecord& info);
// Reads the 'FINF' chunks of a FORM 'FHDR' body of `size` bytes at the
// stream's position, each into a cleared record (the last one read holds);
// false when the header has none.  The stream ends after the body.
bool ReadObjectFileInfo(Atlas::Strm_Stream& s, std::uint32_t size, FileInfoRecord& info);

// Reads the 'FINF' of a FORM 'FHDR' body of `size` bytes at the stream's
// position into the model file (its totals and box); nothing when the
// header has none.  The stream ends after the body.
void ReadModelFileHeader(Atlas::Strm_Stream& s, std::uint32_t size, Element* modelFile);
