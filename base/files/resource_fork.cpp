#include "base/files/resource_fork.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/byte_order.h"

namespace Atlas {

namespace {

constexpr std::uint64_t RoundUp128(std::uint64_t n) { return (n + 127) / 128 * 128; }

// CRC-16/XMODEM over the first 124 header bytes, as MacBinary II stores it.
std::uint16_t MacBinaryChecksum(const std::uint8_t* bytes, std::size_t n) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= std::uint16_t(bytes[i] << 8);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
  }
  return crc;
}

// True when [offset, offset + n) lies within [0, limit).
bool Within(std::uint64_t offset, std::uint64_t n, std::uint64_t limit) {
  return offset <= limit && n <= limit - offset;
}

}  // namespace

bool ResourceBufferSource::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
  if (!Within(offset, n, bytes_.size())) return false;
  if (n != 0) std::memcpy(out, bytes_.data() + offset, n);
  return true;
}

bool IsMacBinaryHeader(std::span<const std::uint8_t, kMacBinaryHeaderSize> header) {
  if (header[74] != 0 || header[82] != 0 || header[1] > 63) return false;
  return std::all_of(header.begin() + 102, header.begin() + 116, [](std::uint8_t b) { return b == 0; });
}

std::uint64_t ResourceForkStart(std::span<const std::uint8_t, kMacBinaryHeaderSize> header) {
  return kMacBinaryHeaderSize + RoundUp128(LoadBE16(&header[120])) + RoundUp128(LoadBE32(&header[83]));
}

std::optional<ResourceForkLayout> ReadResourceForkLayout(const ResourceByteSource& source) {
  const std::uint64_t size = source.Size();
  std::uint8_t header[kMacBinaryHeaderSize];
  if (!source.ReadAt(0, header, sizeof header) || !IsMacBinaryHeader(header)) return std::nullopt;

  ResourceForkLayout layout;
  layout.forkStart = ResourceForkStart(header);
  std::uint8_t fork[kResourceForkHeaderSize];
  if (!source.ReadAt(layout.forkStart, fork, sizeof fork)) return std::nullopt;
  layout.dataOffset = LoadBE32(fork);
  layout.mapOffset = LoadBE32(fork + 4);
  layout.dataLength = LoadBE32(fork + 8);
  layout.mapLength = LoadBE32(fork + 12);
  const std::uint64_t r = layout.forkStart;
  if (!Within(r + layout.dataOffset, layout.dataLength, size)) return std::nullopt;
  if (!Within(r + layout.mapOffset, layout.mapLength, size)) return std::nullopt;
  if (layout.mapLength < kResourceMapHeaderSize + 2) return std::nullopt;

  std::vector<std::uint8_t> map(layout.mapLength);
  if (!source.ReadAt(r + layout.mapOffset, map.data(), map.size())) return std::nullopt;
  layout.mapAttributes = LoadBE16(&map[22]);
  const std::uint64_t typeList = LoadBE16(&map[24]);
  if (!Within(typeList, 2, map.size())) return std::nullopt;
  // The count is stored minus one; an empty map stores 0xFFFF.
  const std::uint16_t storedTypes = LoadBE16(&map[typeList]);
  const std::uint64_t typeCount = storedTypes == 0xFFFF ? 0 : std::uint64_t(storedTypes) + 1;
  if (!Within(typeList + 2, typeCount * kResourceTypeEntrySize, map.size())) return std::nullopt;

  layout.types.resize(typeCount);
  // Lists of different types never share entries, so together they fit the
  // map; lists that overlap could otherwise claim millions of references.
  std::uint64_t allReferences = 0;
  for (std::uint64_t t = 0; t < typeCount; ++t) {
    const std::uint8_t* entry = &map[typeList + 2 + t * kResourceTypeEntrySize];
    ResourceTypeList& list = layout.types[t];
    list.type = LoadBE32(entry);
    const std::uint64_t refCount = std::uint64_t(LoadBE16(entry + 4)) + 1;
    const std::uint64_t refs = typeList + LoadBE16(entry + 6);
    if (!Within(refs, refCount * kResourceReferenceSize, map.size())) return std::nullopt;
    allReferences += refCount;
    if (allReferences * kResourceReferenceSize > map.size()) return std::nullopt;
    list.references.resize(refCount);
    for (std::uint64_t i = 0; i < refCount; ++i) {
      const std::uint8_t* ref = &map[refs + i * kResourceReferenceSize];
      ResourceReference& reference = list.references[i];
      reference.id = std::int16_t(LoadBE16(ref));
      reference.nameOffset = LoadBE16(ref + 2);
      reference.attributes = ref[4];
      reference.dataOffset = LoadBE32(ref + 4) & 0x00FFFFFF;
    }
  }
  return layout;
}

std::optional<ResourceDataExtent> LocateResourceData(const ResourceByteSource& source,
                                                     const ResourceForkLayout& layout,
                                                     const ResourceReference& reference) {
  const std::uint64_t dataStart = layout.forkStart + layout.dataOffset;
  const std::uint64_t dataEnd = dataStart + layout.dataLength;
  const std::uint64_t at = dataStart + reference.dataOffset;
  if (!Within(at, 4, dataEnd)) return std::nullopt;
  std::uint8_t length[4];
  if (!source.ReadAt(at, length, sizeof length)) return std::nullopt;
  ResourceDataExtent extent{at + 4, LoadBE32(length)};
  if (extent.length == 0 || extent.length >= kResourceDataLengthLimit) return std::nullopt;
  if (!Within(extent.offset, extent.length, dataEnd)) return std::nullopt;
  return extent;
}

std::size_t CompactMacBinary2Rec(const MacBinary2Rec& r, std::span<std::uint8_t, kMacBinaryHeaderSize> h) {
  std::fill(h.begin(), h.end(), 0);
  const std::size_t nameLength = std::min<std::size_t>(r.fileName.size(), 63);
  h[1] = std::uint8_t(nameLength);
  std::memcpy(&h[2], r.fileName.data(), nameLength);
  StoreBE32(&h[65], r.type);
  StoreBE32(&h[69], r.creator);
  h[73] = r.finderFlagsHigh;
  StoreBE16(&h[75], r.vertical);
  StoreBE16(&h[77], r.horizontal);
  StoreBE16(&h[79], r.folderId);
  h[81] = r.protectedFlag;
  StoreBE32(&h[83], r.dataLength);
  StoreBE32(&h[87], r.resourceLength);
  StoreBE32(&h[91], r.created);
  StoreBE32(&h[95], r.modified);
  StoreBE16(&h[99], r.commentLength);
  h[101] = r.finderFlagsLow;
  StoreBE32(&h[116], r.unpackedLength);
  StoreBE16(&h[120], r.secondaryHeaderLength);
  h[122] = r.version;
  h[123] = r.minimumVersion;
  StoreBE16(&h[124], r.crc);
  return 126;
}

std::vector<std::uint8_t> BuildResourceFile(const std::string& fileName, std::vector<ResourceBlock> blocks) {
  std::sort(blocks.begin(), blocks.end(), [](const ResourceBlock& a, const ResourceBlock& b) {
    return a.type != b.type ? a.type < b.type : a.id < b.id;
  });
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const ResourceBlock& b = blocks[i];
    const std::string name = "'" + FourCCText(b.type) + "' " + std::to_string(b.id);
    if (i > 0 && blocks[i - 1].type == b.type && blocks[i - 1].id == b.id)
      throw std::invalid_argument("resource " + name + " is defined twice");
    if (b.data.empty()) throw std::invalid_argument("resource " + name + " is empty");
    if (b.data.size() >= kResourceDataLengthLimit)
      throw std::invalid_argument("resource " + name + " is larger than 8 MiB");
  }

  // Data area: each resource as its length and its bytes.
  std::vector<std::uint8_t> data;
  std::vector<std::uint32_t> dataOffsets;
  for (const ResourceBlock& b : blocks) {
    if (data.size() > 0x00FFFFFF) throw std::invalid_argument("resource data exceeds 16 MiB");
    dataOffsets.push_back(std::uint32_t(data.size()));
    std::uint8_t length[4];
    StoreBE32(length, std::uint32_t(b.data.size()));
    data.insert(data.end(), length, length + 4);
    data.insert(data.end(), b.data.begin(), b.data.end());
  }

  // Map: header, type list, reference lists, an empty name list.
  std::vector<std::pair<FourCC, std::size_t>> types;  // type, resource count
  for (const ResourceBlock& b : blocks) {
    if (types.empty() || types.back().first != b.type) types.push_back({b.type, 0});
    ++types.back().second;
  }
  const std::size_t typeListSize = 2 + types.size() * kResourceTypeEntrySize;
  const std::size_t mapLength = kResourceMapHeaderSize + typeListSize + blocks.size() * kResourceReferenceSize;
  if (mapLength > 0xFFFF) throw std::invalid_argument("too many resources for one map");
  std::vector<std::uint8_t> map(mapLength, 0);
  StoreBE16(&map[24], std::uint16_t(kResourceMapHeaderSize));
  StoreBE16(&map[26], std::uint16_t(mapLength));
  std::uint8_t* typeList = &map[kResourceMapHeaderSize];
  StoreBE16(typeList, types.empty() ? 0xFFFF : std::uint16_t(types.size() - 1));
  std::size_t refOffset = typeListSize, block = 0;
  for (std::size_t t = 0; t < types.size(); ++t) {
    std::uint8_t* entry = typeList + 2 + t * kResourceTypeEntrySize;
    StoreBE32(entry, types[t].first);
    StoreBE16(entry + 4, std::uint16_t(types[t].second - 1));
    StoreBE16(entry + 6, std::uint16_t(refOffset));
    for (std::size_t i = 0; i < types[t].second; ++i, ++block) {
      std::uint8_t* ref = typeList + refOffset;
      StoreBE16(ref, std::uint16_t(blocks[block].id));
      StoreBE16(ref + 2, 0xFFFF);
      StoreBE32(ref + 4, (std::uint32_t(blocks[block].attributes) << 24) | dataOffsets[block]);
      refOffset += kResourceReferenceSize;
    }
  }

  // Fork: header, the customary 240 bytes of reserved space, data, map.
  constexpr std::uint32_t kDataOffset = 256;
  std::uint8_t forkHeader[kResourceForkHeaderSize];
  StoreBE32(forkHeader, kDataOffset);
  StoreBE32(forkHeader + 4, std::uint32_t(kDataOffset + data.size()));
  StoreBE32(forkHeader + 8, std::uint32_t(data.size()));
  StoreBE32(forkHeader + 12, std::uint32_t(map.size()));
  std::memcpy(map.data(), forkHeader, sizeof forkHeader);
  std::vector<std::uint8_t> fork(kDataOffset, 0);
  std::memcpy(fork.data(), forkHeader, sizeof forkHeader);
  fork.insert(fork.end(), data.begin(), data.end());
  fork.insert(fork.end(), map.begin(), map.end());

  std::vector<std::uint8_t> file(kMacBinaryHeaderSize, 0);
  MacBinary2Rec header;
  header.fileName = fileName;
  header.type = MakeFourCC("rsrc");
  header.creator = MakeFourCC("ORVN");
  header.resourceLength = std::uint32_t(fork.size());
  const std::span<std::uint8_t, kMacBinaryHeaderSize> headerBytes(file.data(), kMacBinaryHeaderSize);
  CompactMacBinary2Rec(header, headerBytes);
  header.crc = MacBinaryChecksum(file.data(), 124);
  CompactMacBinary2Rec(header, headerBytes);
  file.insert(file.end(), fork.begin(), fork.end());
  file.resize(RoundUp128(file.size()), 0);
  return file;
}

std::optional<ResourceFileContents> ReadResourceFileContents(const ResourceByteSource& source) {
  std::optional<ResourceForkLayout> layout = ReadResourceForkLayout(source);
  if (!layout) return std::nullopt;
  ResourceFileContents contents;
  std::uint8_t header[kMacBinaryHeaderSize];
  source.ReadAt(0, header, sizeof header);
  contents.fileName.assign(reinterpret_cast<const char*>(header + 2), header[1]);
  const std::uint64_t limit = ResourceClaimLimit(source.Size());
  std::uint64_t claimed = 0;
  for (const ResourceTypeList& list : layout->types) {
    for (const ResourceReference& reference : list.references) {
      std::optional<ResourceDataExtent> extent = LocateResourceData(source, *layout, reference);
      ResourceBlock block{list.type, reference.id, reference.attributes, {}};
      if (extent && claimed + extent->length > limit) {
        ++contents.overLimit;
        continue;
      }
      if (extent) {
        claimed += extent->length;
        block.data.resize(extent->length);
        if (!source.ReadAt(extent->offset, block.data.data(), extent->length)) extent.reset();
      }
      if (!extent) {
        ++contents.skipped;
        continue;
      }
      contents.blocks.push_back(std::move(block));
    }
  }
  return contents;
}

}  // namespace Atlas
