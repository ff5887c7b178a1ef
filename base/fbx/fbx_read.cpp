#include "base/fbx/fbx_read.h"

#include "base/files/strm_file_stream.h"

namespace Atlas {

FbxDocument FbxParse(std::span<const std::uint8_t> bytes, const FbxReadLimits& limits) {
  if (FbxIsBinary(bytes)) return FbxParseBinary(bytes, limits);
  // A binary file cut inside its magic words is no text file either.
  if (bytes.size() < kFbxBinaryMagicSize && !bytes.empty() &&
      std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const std::uint8_t*>(kFbxBinaryMagic)))
    throw FbxFormatErrorX("the file ends inside its header");
  return FbxParseAscii(bytes, limits);
}

FbxDocument FbxReadFile(const FS_Locator& file, const FbxReadLimits& limits) {
  Strm_FileStream in(file, kStrmRead);
  // The file's own size: what it holds, so the buffer is not a claim.
  std::vector<std::uint8_t> bytes(in.GetSize());
  if (!bytes.empty()) in.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return FbxParse(bytes, limits);
}

}  // namespace Atlas
