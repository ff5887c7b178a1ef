#pragma once
// The container of an application resource file: a MacBinary II header
// followed by a Macintosh resource fork (fork header, resource data, map with
// its type list and reference lists).  Everything in the file is big-endian.
//
// Resource files travel with plug-ins, so they are outside input: every
// offset and count is checked against the bytes that are really there before
// it is used.  Parsing works over any byte source (an open file, a buffer).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/fourcc.h"

namespace Atlas {

constexpr std::size_t kMacBinaryHeaderSize = 128;
constexpr std::size_t kResourceForkHeaderSize = 16;
constexpr std::size_t kResourceMapHeaderSize = 28;
constexpr std::size_t kResourceTypeEntrySize = 8;
constexpr std::size_t kResourceReferenceSize = 12;
// Resource data lengths are refused at 0 and from this size on.
constexpr std::uint32_t kResourceDataLengthLimit = 8 * 1024 * 1024;
constexpr std::uint8_t kResourcePreload = 0x04;

// Random access to the bytes of a resource file.
class ResourceByteSource {
 public:
  virtual ~ResourceByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Fills n bytes from offset; false when they are not all there.
  virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const = 0;
};

class ResourceBufferSource final : public ResourceByteSource {
 public:
  explicit ResourceBufferSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

struct ResourceReference {
  std::int16_t id = 0;
  std::uint16_t nameOffset = 0xFFFF;  // 0xFFFF: unnamed
  std::uint8_t attributes = 0;
  std::uint32_t dataOffset = 0;  // 24-bit, from the start of the data area
};

struct ResourceTypeList {
  FourCC type = 0;
  std::vector<ResourceReference> references;  // in file order
};

// What opening a resource file learns and keeps: where the fork and its data
// area lie, and the whole map converted to native integers.
struct ResourceForkLayout {
  std::uint64_t forkStart = 0;  // R
  std::uint32_t dataOffset = 0, mapOffset = 0, dataLength = 0, mapLength = 0;
  std::uint16_t mapAttributes = 0;
  std::vector<ResourceTypeList> types;  // in file order
};

// The MacBinary II tests: zero bytes 74 and 82, zero reserved bytes 102-115,
// a file-name length of 0-63.
bool IsMacBinaryHeader(std::span<const std::uint8_t, kMacBinaryHeaderSize> header);

// The MacBinary II header as fields.
struct MacBinary2Rec {
  std::string fileName;  // at most 63 bytes are kept
  FourCC type = 0, creator = 0;
  std::uint8_t finderFlagsHigh = 0, finderFlagsLow = 0;
  std::uint16_t vertical = 0, horizontal = 0, folderId = 0;
  std::uint8_t protectedFlag = 0;
  std::uint32_t dataLength = 0, resourceLength = 0;
  std::uint32_t created = 0, modified = 0;
  std::uint16_t commentLength = 0;
  std::uint32_t unpackedLength = 0;  // total length of the files for unpacking
  std::uint16_t secondaryHeaderLength = 0;
  std::uint8_t version = 129, minimumVersion = 129;
  std::uint16_t crc = 0;
};

// Packs the record at the MacBinary II offsets (every other byte zero) and
// answers 126, the end of the CRC field.
std::size_t CompactMacBinary2Rec(const MacBinary2Rec& record, std::span<std::uint8_t, kMacBinaryHeaderSize> header);

// 128 + secondary header length and data fork length, each rounded up to 128.
std::uint64_t ResourceForkStart(std::span<const std::uint8_t, kMacBinaryHeaderSize> header);

// Reads and checks header, fork header and map.  No value when the file is not
// a MacBinary II resource file or any offset or count points outside the data.
std::optional<ResourceForkLayout> ReadResourceForkLayout(const ResourceByteSource& source);

// Where one resource's bytes lie (after its 32-bit length), checked against the
// data area; no value when the length is 0, at or above the limit, or the bytes
// run past the data area or the source.
struct ResourceDataExtent {
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
};
std::optional<ResourceDataExtent> LocateResourceData(const ResourceByteSource& source,
                                                     const ResourceForkLayout& layout,
                                                     const ResourceReference& reference);

// Building our own files: one resource with its bytes.
struct ResourceBlock {
  FourCC type = 0;
  std::int16_t id = 0;
  std::uint8_t attributes = 0;
  std::vector<std::uint8_t> data;
};

// A complete MacBinary II resource file holding the blocks (no data fork, no
// names, zero dates), types ascending by code and ids ascending, so that the
// same blocks always give the same bytes.  fileName (at most 63 bytes are kept)
// goes into the MacBinary header.  Throws std::invalid_argument when two blocks
// share type and id, a block is empty or too large, or the map would not fit
// its 16-bit offsets.
std::vector<std::uint8_t> BuildResourceFile(const std::string& fileName, std::vector<ResourceBlock> blocks);

// The most resource data one file may bring into memory: references can
// share or overlap one block, so without a bound a small file could claim
// gigabytes.  Distinct data never exceeds the file's own size.
constexpr std::uint64_t ResourceClaimLimit(std::uint64_t fileSize) { return 4 * fileSize; }

// Every resource of a file, in type-list and reference order, with its bytes;
// no value when the layout is unreadable.  Resources whose data cannot be
// located are left out and counted in skipped; those whose bytes would take
// the total past ResourceClaimLimit are left out and counted in overLimit.
struct ResourceFileContents {
  std::string fileName;
  std::vector<ResourceBlock> blocks;
  std::size_t skipped = 0;
  std::size_t overLimit = 0;
};
std::optional<ResourceFileContents> ReadResourceFileContents(const ResourceByteSource& source);

}  // namespace Atlas
