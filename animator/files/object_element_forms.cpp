/*
 * Reads just enough of an object file to count children and to classify the file by how its
 * objects are arranged, and carries names beyond ASCII in a chunk of their own.
 * CountObjectFileRoots walks the objects and calls ReadObjectChildCount for each, which finds the
 * header and info chunks through HeaderOf and leaves the stream at the object's end. The wide-name
 * functions are independent of this walk.
 */
#include "animator/files/object_element_forms.h"

#include <algorithm>
#include <string>
#include <vector>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_format.h"
#include "animator/scene/model_file_element.h"
#include "base/env_exception.h"
#include "base/file_info_record.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_string.h"
#include "base/platform_text.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;
using namespace FactIds;

namespace {

constexpr FourCC kUCNE = MakeFourCC("UCNE");
constexpr std::size_t kNameBytes = 31;

struct HeaderIds {
  FourCC header;
  FourCC info;
};

bool HeaderOf(FourCC formType, HeaderIds& out) {
  if (formType == kCAMR) out = {MakeFourCC("CHDR"), MakeFourCC("CINF")};
  else if (formType == kGRUP) out = {kGHDR, MakeFourCC("GINF")};
  else if (formType == kLITE) out = {MakeFourCC("LHDR"), MakeFourCC("LINF")};
  else if (formType == kSMOK) out = {MakeFourCC("SHDR"), MakeFourCC("SINF")};
  else return false;
  return true;
}

// The child count is the first of the two hierarchy numbers of each info
// record.
std::int32_t ChildCountOfInfo(Strm_Stream& s, FourCC formType, std::uint32_t size) {
  const std::int32_t n = std::int32_t(size);
  if (formType == kCAMR) {
    CameraInfoRecord r;
    TransferCameraInfo(s, &r, n, 0);
    return r.fileNumber1;
  }
  if (formType == kGRUP) {
    GroupInfoRecord r;
    TransferObjectHeader(s, &r, n, 0);
    return r.fileNumber1;
  }
  if (formType == kLITE) {
    LightInfoRecord r;
    TransferLightInfo(s, &r, n, 0);
    return r.fileNumber1;
  }
  // Whatever is not a camera, group or light is read as a smoke record, so formType must have
  // passed HeaderOf.
  SmokeSettingsRecord r;
  TransferSmokeInfo(s, &r, n, 0);
  return r.fileNumber1;
}

// Whether an index of the text starts a character (not a UTF-8 continuation byte).
bool StartsCharacter(const std::string& text, std::size_t at) {
  // UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 masks to 0x80 and is refused, 0x41 masks
  // to 0x40 and is accepted. The end of the text also counts as a start.
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

std::int32_t ReadObjectChildCount(Strm_Stream& s, FourCC formType, std::uint32_t size) {
  HeaderIds ids;
  // Taken before the walk moves the stream; the jump to it at the end lets the caller go on with
  // the next object however far the search got.
  const std::uint32_t end = s.GetPosition() + size;
  std::int32_t count = 0;
  if (HeaderOf(formType, ids)) {
    FactChunk c;
    bool found = false;
    while (!found && NextFactChunk(s, size, c)) {
      if (!(c.IsForm() && c.formType == ids.header)) {
        Atlas::StreamSkip(s, std::int32_t(c.size));
        continue;
      }
      std::uint32_t left = c.size;
      FactChunk h;
      while (NextFactChunk(s, left, h)) {
        if (!h.IsForm() && h.id == ids.info) {
          count = ChildCountOfInfo(s, formType, h.size);
          found = true;
          break;
        }
        Atlas::StreamSkip(s, std::int32_t(h.size));
      }
      // The first matching header ends the search, even when it had no info chunk; the count is
      // then 0.
      found = true;
    }
  }
  s.SetPosition(end);
  return count;
}

std::int32_t CountObjectFileRoots(const Atlas::FS_Locator& file) {
  try {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    std::uint32_t left = s.GetSize();
    FactChunk c;
    while (NextFactChunk(s, left, c)) {
      if (!(c.IsForm() && c.formType == k3DFL)) {
        Atlas::StreamSkip(s, std::int32_t(c.size));
        continue;
      }
      // 1 means no objects, 2 only childless ones, 3 at least one with children. Child counts 0
      // and 0 give 2, counts 0 and 2 give 3, and once 3 the result stays there.
      std::int32_t result = 1;
      std::int32_t objects = 0;
      std::uint32_t body = c.size;
      FactChunk o;
      while (NextFactChunk(s, body, o)) {
        HeaderIds ids;
        if (!o.IsForm() || !HeaderOf(o.formType, ids)) {
          Atlas::StreamSkip(s, std::int32_t(o.size));
          continue;
        }
        ++objects;
        const std::int32_t children = ReadObjectChildCount(s, o.formType, o.size);
        if (children > 0) result = 3;
        else if (result == 1) result = 2;
      }
      // A single childless object is reported as 3, not 2.
      return result == 2 && objects == 1 ? 3 : result;
    }
    return 3;
  } catch (const Atlas::Env_ExceptionX&) {
    return 0;
  }
}

std::int32_t CountObjectFileRoots(const Element* modelFile) {
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(modelFile, &file);
  // An empty spec gives 0, the same answer as a file that cannot be read.
  return file.IsEmpty() ? 0 : CountObjectFileRoots(file);
}

bool NameNeedsWideChunk(const FWString& name) {
  for (std::uint32_t i = 0; i < name.Length(); ++i)
    if (static_cast<unsigned char>(name.Data()[i]) >= 0x80) return true;
  return false;
}

void WriteWideNameChunk(Strm_Stream& s, const FWString& name) {
  ChunkScope chunk(s, kUCNE);
  Atlas::Strm_WriteWideString(s, name);
  chunk.Complete();
}

// The chunk is consumed whole even when the result is false, and name changes only on success.
bool ReadWideNameChunk(Strm_Stream& s, std::uint32_t size, FWString& name) {
  // Read from the chunk's own bytes, so no count inside reaches past it.
  std::vector<std::uint8_t> body = ReadChunkBody(s, size);
  Atlas::Strm_MemoryStream chunk(body.data(), std::uint32_t(body.size()));
  if (body.size() < 8) return false;
  // The second big-endian word counts the text's bytes. A count of 10 is five 2-byte units, and as
  // a unit needs at most 3 bytes in UTF-8 the limit is 15.
  const std::uint32_t bytes = (std::uint32_t(body[4]) << 24 | std::uint32_t(body[5]) << 16 |
                               std::uint32_t(body[6]) << 8 | body[7]);
  FWDynamicString text;
  if (!Atlas::Strm_ReadWideString(chunk, text, bytes / 2 * 3)) return false;
  std::string utf8(text.Data(), text.Length());
  // Names hold 31 bytes: cut where a character starts.
  std::size_t at = std::min(utf8.size(), kNameBytes);
  while (at > 0 && !StartsCharacter(utf8, at)) --at;
  // Thirty ASCII letters and a two-byte character make 32 bytes: the cut starts at 31, lands
  // inside the character and moves back to 30.
  utf8.resize(at);
  name.Set(utf8.data(), std::uint32_t(utf8.size()));
  return true;
}
