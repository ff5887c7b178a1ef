#pragma once
// A test-only FBX writer: node trees to binary files (32-bit records below
// 7500, 64-bit from it; arrays raw or zlib-compressed) and ASCII files (6.x
// plain lists, 7.x "*N { a: ... }" arrays).  Trees are built with object names
// in the ASCII form "Class::Name"; the binary writer turns them into the
// binary form "Name\0\1Class".
#include <cstdint>
#include <string>
#include <vector>

#include "base/fbx/fbx_node.h"

namespace Atlas::FbxTest {

// Where the binary writer put each record, for tests that damage a file.
struct RecordSpan {
  std::string name;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  int depth = 1;
};

struct BinaryLayout {
  std::vector<RecordSpan> records;      // in file order
  std::vector<std::uint64_t> arrays;    // offset of each array's type byte
  std::uint64_t endRecord = 0;          // offset of the top list's closing record
};

std::vector<std::uint8_t> WriteBinary(const FbxNode& root, std::uint32_t version, bool compress,
                                      BinaryLayout* layout = nullptr);
std::string WriteAscii(const FbxNode& root, std::uint32_t version);

// Property builders.
FbxProperty Int(std::int64_t v, char type = 'L');
FbxProperty Real(double v, char type = 'D');
FbxProperty Text(std::string v);
FbxProperty Reals(std::vector<double> v, char type = 'd');
FbxProperty Ints(std::vector<std::int64_t> v, char type = 'i');
FbxNode Node(std::string name, std::vector<FbxProperty> props = {}, std::vector<FbxNode> children = {});

}  // namespace Atlas::FbxTest
