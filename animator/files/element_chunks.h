#pragma once
// What every element FORM of the project file shares: the list FORM of a
// kind, the common chunks ('bflg', 'flst', 'glst'/'alst', 'name', 'unom',
// 'labl', 'rord', 'xtnt'), the shared sub-FORMs and element references as
// (kind, 1-based index within the kind).
#include <cstdint>
#include <functional>
#include <vector>

#include "animator/files/chunk_body.h"
#include "base/fourcc.h"
#include "base/fw_string.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;

// The bit of the 'bflg' word that holds the element's flag bit 2, by kind
// (0 for a kind that stores none).
std::int32_t FlagBit2Position(std::int32_t kind);
// A chunk holding one big-endian value.
void WriteChunkU32(Atlas::Strm_Stream& s, Atlas::FourCC id, std::uint32_t v);
void WriteChunkU16(Atlas::Strm_Stream& s, Atlas::FourCC id, std::uint16_t v);
void WriteChunkDouble(Atlas::Strm_Stream& s, Atlas::FourCC id, double v);
// The 'bflg' word of the common flags, the kind's own bits or'ed in.
std::uint32_t CommonFlagWord(const Element* element, std::uint32_t kindBits = 0);
// Sets every common flag from the word, clear bits included.
void ApplyCommonFlagWord(Element* element, std::uint32_t word);

// Options of the common chunks a kind writes.
struct CommonChunkOptions {
  std::uint32_t kindFlagBits = 0;  // or'ed into 'bflg'
  bool rotationOrder = false;      // 'rord'
  const double* box = nullptr;     // 'xtnt': minimum x, y, z, maximum x, y, z
};
void WriteCommonChunks(Atlas::Strm_Stream& s, const Element* element, const CommonChunkOptions& options = {});
// 'name', 'unom' (for a name with wide characters) and 'labl', for kinds
// that place them apart from the flags and the link.
void WriteNameChunks(Atlas::Strm_Stream& s, const Element* element);
// A name with a character beyond ASCII, which 'unom' keeps.
bool NameNeedsWideForm(const FWString& name);
// 'name' as a counted string in a field of fieldSize bytes, and 'unom' for
// a name with wide characters.
void WriteNameFieldChunks(Atlas::Strm_Stream& s, const FWString& name, std::uint32_t fieldSize);
// Reads 'name' (a counted string of at most fieldSize - 1 characters) or
// 'unom' into the name; false for another chunk.  A name read from 'unom'
// wins whichever comes first (`wideNameRead` keeps that across chunks).
bool ReadNameFieldChunk(const ProjectChunk& chunk, Atlas::Strm_Stream& body, std::uint32_t fieldSize, FWString& name,
                        bool& wideNameRead);

// What the common chunk readers found in one element FORM.
struct CommonChunkState {
  bool flagWordRead = false;
  bool wideNameRead = false;
  std::uint32_t flagWord = 0;  // the whole 'bflg' word, for the kind's own bits
  bool boxRead = false;
  double box[6] = {};
};
// Handles a common chunk or shared sub-FORM of an element FORM; false for
// one it does not know.  `version` is the file's.
bool ReadCommonChunk(const ProjectChunk& chunk, Atlas::Strm_Stream& body, Element* element, std::int16_t version,
                     CommonChunkState& state);

// Readers of the shared sub-FORMs other subsystems own ('conl', 'txtr',
// 'rflc', 'txtp', 'dfrm'); a type without one is skipped.
using ElementSubFormReader =
    std::function<void(Atlas::Strm_Stream& s, std::uint32_t size, Element* element, std::int16_t version)>;
void ElementSubForms_Register(Atlas::FourCC formType, ElementSubFormReader reader);
void ElementSubForms_Reset();

// An element reference: kind code (sign-extended) and 1-based index within
// the kind; (0, 0) for none.
struct StoredElementRef {
  std::int32_t kind = 0;
  std::int32_t index = 0;
};
void WriteElementRef(Atlas::Strm_Stream& s, const Element* element);
StoredElementRef ReadElementRef(Atlas::Strm_Stream& s);
Element* ResolveElementRef(const StoredElementRef& ref);

// The list FORM of a kind: nothing when the kind has no elements; else
// 'prim' (record version 1000 and the list-wide values) when given, then one
// element FORM per element in list order, a progress step before each.
void WriteElementList(Atlas::Strm_Stream& s, std::int32_t kind, Atlas::FourCC listType,
                      const std::vector<float>* prim,
                      const std::function<void(Atlas::Strm_Stream&, Element*)>& writeElement);
// Reads a list FORM body: each FORM of the element type makes an element of
// the kind, adds it to the scene and hands it its body; 'prim' goes to
// `readPrim` with its values.  Other chunks are skipped.
void ReadElementList(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t kind, Atlas::FourCC elementType,
                     const std::function<void(Atlas::Strm_Stream&, std::uint32_t, Element*)>& readElement,
                     const std::function<void(const std::vector<float>&)>& readPrim = nullptr);
