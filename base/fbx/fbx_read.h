#pragma once
// Reading an FBX file into its node tree (fbx_node.h).  Everything the file
// says about lengths is checked against what the file holds before anything
// is allocated; a file that breaks a rule raises FbxFormatErrorX naming the
// rule and the byte offset (binary) or line (ASCII).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/env_exception.h"
#include "base/fbx/fbx_node.h"

namespace Atlas {

class FS_Locator;

class FbxFormatErrorX : public Env_ExceptionX {
 public:
  explicit FbxFormatErrorX(std::string reason) : reason_(std::move(reason)) {}
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string reason_;
};

struct FbxReadLimits {
  // Nodes nested deeper than this are refused: real files nest about ten deep,
  // and a deeper file exists only to exhaust the stack.
  int maxDepth = 64;
  // All inflated arrays of one file together.
  std::uint64_t maxInflatedBytes = std::uint64_t(4) << 30;
};

// The binary header's first 23 bytes ("Kaydara FBX Binary  ", NUL, 0x1A, NUL).
inline constexpr char kFbxBinaryMagic[] = "Kaydara FBX Binary  \0\x1a";
inline constexpr std::size_t kFbxBinaryMagicSize = 23;
inline constexpr std::size_t kFbxBinaryHeaderSize = 27;  // magic and the version word

bool FbxIsBinary(std::span<const std::uint8_t> bytes);
FbxDocument FbxParseBinary(std::span<const std::uint8_t> bytes, const FbxReadLimits& limits = {});
FbxDocument FbxParseAscii(std::span<const std::uint8_t> bytes, const FbxReadLimits& limits = {});
// Either form, told apart by the binary header.
FbxDocument FbxParse(std::span<const std::uint8_t> bytes, const FbxReadLimits& limits = {});
// The whole file through the base streams; its own errors are the streams'.
FbxDocument FbxReadFile(const FS_Locator& file, const FbxReadLimits& limits = {});

}  // namespace Atlas
