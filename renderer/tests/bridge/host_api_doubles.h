#pragma once
// Doubles of host-API functions, exported by the test program so that the
// forwarding finds them as it finds the front end's.  Every other name of
// the table is missing on purpose.
#include <cstdint>
#include <string>
#include <vector>

struct HostApiCalls {
  int count = 0;
  std::uint32_t handle = 0;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
  // TW_GetResource hands out a copy of these bytes for this type.
  std::uint32_t resourceType = 0;
  std::vector<unsigned char> resource;
  // Copies given back through TW_ReleaseResource (not counted in `count`).
  int released = 0;
  // Every file reference names this path and extension.
  std::string filePath, fileExtension;
  // What TW_WriteStream wrote, which TW_ReadStream reads back from the start.
  std::vector<unsigned char> streamBytes;
  std::size_t streamRead = 0;
};

HostApiCalls& Calls();
