/*
 * Keeps named colour lists in memory and saves and loads them as IFF block files. A save writes
 * the signature, the version and then the body, and commits last; a load checks the first two in
 * the same order before it reads the body. A collection is a count followed by whole swatch
 * blocks, so both kinds of file share one reader and one writer for a swatch. Counts are checked
 * against the bytes left in the open block before memory is sized by them. Bad data is reported by
 * exceptions.
 */
#include "framework/controls/swatch_file.h"

#include <algorithm>

#include "base/files/fw_safe_save.h"
#include "base/fourcc.h"

namespace {

constexpr Atlas::FourCC kSwatchBlock = Atlas::MakeFourCC("swch");
constexpr Atlas::FourCC kListBlock = Atlas::MakeFourCC("swcc");
constexpr Atlas::FourCC kSwatchSignature = Atlas::MakeFourCC("SWCH");
constexpr Atlas::FourCC kListSignature = Atlas::MakeFourCC("SWCC");
// The smallest swatch block: header, version, an empty 'strg' and the count.
constexpr std::int64_t kSmallestSwatchBlock = 22;

// The bytes of the open block not yet read; the block may not claim more
// than the stream holds.
std::int64_t LeftInBlock(FWStream& stream, std::int64_t blockStart, std::uint32_t size) {
  // The sum is made in 64 bits, so a size near the top of its 32-bit range cannot wrap round and
  // pass the test below.
  const std::int64_t end = blockStart + std::int64_t(size);
  if (end > stream.GetSize()) throw IFFUnexpectedSize();
  return end - stream.GetPosition();
}

// Reads a count, refusing one the rest of the block cannot hold before
// anything is sized by it.
std::int32_t ReadCount(FWStream& stream, std::int64_t left, std::int64_t bytesEach) {
  const std::int32_t count = stream.ReadInt32();
  // The bytes left were measured before the count was read, so its own 4 come off: 10 colours of 3
  // bytes need at least 34. If the stream already stands past the block's end, even a count of 0
  // is refused.
  if (count < 0 || count > kMaxSwatchColors || std::int64_t(count) * bytesEach > left - 4) throw IFFUnexpectedSize();
  return count;
}

// Opens a block of the type and reads its version byte (at least 1); the
// block's body starts at the position answered.
std::int64_t BeginVersionedBlock(FWStream& stream, IFFDispatcher& dispatcher, Atlas::FourCC expected,
                                 std::uint32_t& size) {
  Atlas::FourCC type = 0;
  // The position is taken before BeginRead, while the stream still stands at the 8-byte header of
  // type and size.
  const std::int64_t start = stream.GetPosition() + 8;
  dispatcher.BeginRead(stream, type, size);
  if (type != expected) throw IFFUnexpectedIFF();
  if (stream.ReadUInt8() < 1) throw IFFUnknownVersion();
  return start;
}

void ReadHeader(FWStream& stream, IFFDispatcher& dispatcher, Atlas::FourCC signature, const char* wrongSignature) {
  std::uint32_t read = 0;
  IFFReadSignature(stream, dispatcher, read);
  if (read != signature) throw FWException(wrongSignature);
  std::uint32_t version = 0;
  IFFReadVersion(stream, dispatcher, version);
  // Only lower versions are refused; a higher one is read by the same layout.
  if (version < kSwatchFileVersion) throw FWException("the version of the swatches file was unknown");
}

template <typename Body>
void SaveFile(const std::string& path, Atlas::FourCC signature, Body body) {
  FWSafeSave save(FWStream::kBigEndian, path.c_str(), 0);
  IFFDispatcher dispatcher;
  IFFWriteSignature(save.Stream(), dispatcher, signature);
  IFFWriteVersion(save.Stream(), dispatcher, kSwatchFileVersion);
  body(save.Stream(), dispatcher);
  // An exception from the body leaves before this line, so a half-written file is not committed.
  save.Commit();
}

}  // namespace

CSwatch::CSwatch(std::int32_t count, const FWString* name) : colors_(std::size_t(std::max(count, 0))) {
  if (name) name_ = *name;
}

// A count of 40000 is cut to 32767, the most that ReadCount accepts. Added colours are black, and
// shrinking drops those at the end.
void CSwatch::SetCount(std::uint16_t count) { colors_.resize(std::min<std::int32_t>(count, kMaxSwatchColors)); }

// The list keeps ownership of the swatch it answers: the pointer is good only until RemoveAt or
// Clear deletes that swatch.
CSwatch* CSwatchList::GetAt(std::int32_t index) const {
  return index >= 0 && index < Count() ? swatches_[std::size_t(index)].get() : nullptr;
}

std::int32_t CSwatchList::IndexOf(const CSwatch* swatch) const {
  for (std::size_t i = 0; i < swatches_.size(); ++i)
    if (swatches_[i].get() == swatch) return std::int32_t(i);
  return -1;
}

// When several swatches share a name, the first in the list is found.
CSwatch* CSwatchList::FindByName(const FWString& name) const {
  for (const auto& s : swatches_)
    if (s->Name().Compare(name)) return s.get();
  return nullptr;
}

// The swatch must come from new and have no other owner, since the list's unique_ptr will delete
// it.
void CSwatchList::Append(CSwatch* swatch) { swatches_.emplace_back(swatch); }

void CSwatchList::RemoveAt(std::int32_t index) {
  if (index >= 0 && index < Count()) swatches_.erase(swatches_.begin() + index);
}

void WriteSwatchBlock(FWStream& stream, IFFDispatcher& dispatcher, const CSwatch& swatch) {
  dispatcher.BeginWrite(stream, kSwatchBlock);
  stream.WriteUInt8(1);
  IFFWriteString(stream, dispatcher, swatch.Name());
  stream.WriteInt32(std::int32_t(swatch.Colors().size()));
  for (const SwatchRGB& c : swatch.Colors()) {
    // Copying to single bytes fixes the order red, green, blue in the file, whatever the layout of
    // the struct.
    const std::uint8_t bytes[3] = {c.red, c.green, c.blue};
    stream.Write(bytes, 3);
  }
  dispatcher.EndWrite(stream, kSwatchBlock);
}

void ReadSwatchBlock(FWStream& stream, IFFDispatcher& dispatcher, CSwatch& swatch) {
  std::uint32_t size = 0;
  const std::int64_t start = BeginVersionedBlock(stream, dispatcher, kSwatchBlock, size);
  const Atlas::FourCC type = kSwatchBlock;
  FWStr<255> name;
  IFFReadString(stream, dispatcher, name);
  // The name must be read before this, since the bytes left are measured from the current
  // position.
  const std::int32_t count = ReadCount(stream, LeftInBlock(stream, start, size), 3);
  std::vector<SwatchRGB> colors(static_cast<std::size_t>(count));
  for (SwatchRGB& c : colors) {
    std::uint8_t bytes[3];
    stream.Read(bytes, 3);
    c = {bytes[0], bytes[1], bytes[2]};
  }
  dispatcher.EndRead(stream, type, size);
  // The swatch keeps the first 31 characters of a longer name.
  FWStr<31> kept;
  kept.Set(name.Data(), std::min<std::uint32_t>(name.Length(), 31));
  // The swatch is changed only from here on, after the last read, so an exception above leaves its
  // name and colours as they were.
  swatch.SetName(kept);
  swatch.Colors() = std::move(colors);
}

void WriteSwatchListBlock(FWStream& stream, IFFDispatcher& dispatcher, const CSwatchList& list) {
  dispatcher.BeginWrite(stream, kListBlock);
  stream.WriteUInt8(1);
  stream.WriteInt32(list.Count());
  for (std::int32_t i = 0; i < list.Count(); ++i) WriteSwatchBlock(stream, dispatcher, *list.GetAt(i));
  dispatcher.EndWrite(stream, kListBlock);
}

void ReadSwatchListBlock(FWStream& stream, IFFDispatcher& dispatcher, CSwatchList& list) {
  std::uint32_t size = 0;
  const std::int64_t start = BeginVersionedBlock(stream, dispatcher, kListBlock, size);
  const Atlas::FourCC type = kListBlock;
  const std::int32_t count = ReadCount(stream, LeftInBlock(stream, start, size), kSmallestSwatchBlock);
  std::vector<std::unique_ptr<CSwatch>> read;
  for (std::int32_t i = 0; i < count; ++i) {
    read.push_back(std::make_unique<CSwatch>());
    ReadSwatchBlock(stream, dispatcher, *read.back());
  }
  dispatcher.EndRead(stream, type, size);
  // Each release hands a swatch over to the list, which deletes it from then on.
  for (auto& swatch : read) list.Append(swatch.release());
}

void SaveSwatchFile(const std::string& path, const CSwatch& swatch) {
  SaveFile(path, kSwatchSignature, [&](FWStream& s, IFFDispatcher& d) { WriteSwatchBlock(s, d, swatch); });
}

void SaveSwatchCollection(const std::string& path, const CSwatchList& list) {
  SaveFile(path, kListSignature, [&](FWStream& s, IFFDispatcher& d) { WriteSwatchListBlock(s, d, list); });
}

void LoadSwatchFile(const std::string& path, CSwatch& swatch) {
  FWFileStream stream(FWStream::kReadOnly, FWStream::kBigEndian, path.c_str());
  IFFDispatcher dispatcher;
  ReadHeader(stream, dispatcher, kSwatchSignature, "the signature of the swatch file was wrong");
  ReadSwatchBlock(stream, dispatcher, swatch);
}

// The swatches read are added behind those already in the list; a caller that wants only the
// file's swatches has to call Clear first.
void LoadSwatchCollection(const std::string& path, CSwatchList& list) {
  FWFileStream stream(FWStream::kReadOnly, FWStream::kBigEndian, path.c_str());
  IFFDispatcher dispatcher;
  ReadHeader(stream, dispatcher, kListSignature, "the signature of the swatches file was wrong");
  ReadSwatchListBlock(stream, dispatcher, list);
}
