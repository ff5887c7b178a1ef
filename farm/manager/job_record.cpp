/*
 * Parses a job record front to back in a single pass. No field stores its own position, so each
 * optional part must be read exactly when the version, movie flag and output type say it is there;
 * one wrong choice shifts everything after it. Lengths and counts are checked before they are
 * used.
 */
#include "farm/manager/job_record.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/files/fs_exceptions.h"

namespace {

constexpr char kMagic[8] = {'K', 'E', 'S', 'T', 'T', 'E', 'M', 'P'};
constexpr Atlas::FourCC kMovie = Atlas::MakeFourCC("MooV");

std::string ReadText(Atlas::Strm_Stream& stream, std::uint16_t length) {
  // A length past the end raises before anything is allocated for it.
  if (length > Atlas::Strm_BytesLeft(stream)) Atlas::FS_ThrowError(Atlas::kFS_EndOfData);
  std::string text(length, '\0');
  if (length) stream.Read(text.data(), length);
  return text;
}

}  // namespace

void Jf_ReadStringList(Atlas::Strm_Stream& stream, Atlas::FS_Locator& locator) {
  const std::uint32_t count = Atlas::Strm_Read32(stream);
  // Tested before the loop, so a damaged count cannot make the list grow without limit.
  if (count > kJobRecordMaxComponents) throw Jf_FormatErrorX();
  std::vector<std::string> components;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string text = ReadText(stream, Atlas::Strm_Read16(stream));
    if (text.find('\0') != std::string::npos) throw Jf_FormatErrorX();  // would cut the path short
    components.push_back(std::move(text));
  }
  Atlas::FS_LocatorFromStored(components, locator);
}

void Jf_ReadJobRecord(Jf_JobRecord& record, Atlas::Strm_Stream& stream) {
  // Both are reset first because a short version 4 record returns before reaching them, and a
  // reused record would otherwise keep old values.
  record.isStrips = false;
  record.output.Clear();
  char magic[8];
  stream.Read(magic, sizeof magic);
  if (std::memcmp(magic, kMagic, sizeof magic) != 0) throw Jf_FormatErrorX();
  const std::uint32_t version = Atlas::Strm_Read32(stream);
  if (version != 4 && version != 5) throw Jf_FormatErrorX();
  const std::uint16_t nameLength = Atlas::Strm_Read16(stream);
  if (nameLength == 0) throw Jf_FormatErrorX();
  record.name = ReadText(stream, nameLength);
  record.count = std::int32_t(Atlas::Strm_Read32(stream));
  record.frameDuration = Atlas::Strm_ReadFloat(stream);
  record.isMovie = Atlas::Strm_Read8(stream) != 0;
  // A version 5 record that is not a movie goes on to the type and path, but has no strips byte.
  if (!record.isMovie && version == 4) return;
  const std::uint32_t type = Atlas::Strm_Read32(stream);
  record.output.SetKind(type);
  // These words are stored only for a movie of type 'MooV'; for other types the path follows
  // directly.
  if (record.isMovie && type == kMovie)
    for (std::uint32_t& w : record.compressor) w = Atlas::Strm_Read32(stream);
  Jf_ReadStringList(stream, record.output);
  if (record.isMovie) record.isStrips = Atlas::Strm_Read8(stream) != 0;
}
