#pragma once
// The node tree of an FBX file, binary or ASCII, before any interpretation.
// A binary file types every value (scalars Y C I F D L, text S, raw bytes R,
// arrays f d l i b); an ASCII file gives integers as L, reals as D, quoted
// text and bare words as S, and "*N { a: ... }" arrays as d (any real) or l.
// The accessors read numbers whatever their type, so the two forms of one
// file answer alike.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Atlas {

// A real from a file as an integer, held at the type's range (NaN gives 0), so
// no value a file holds makes an out-of-range conversion.
template <typename Int>
Int FbxSaturate(double v) {
  if (!(v == v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (v >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

struct FbxProperty {
  char type = 'L';
  std::variant<std::int64_t, double, std::string, std::vector<float>, std::vector<double>, std::vector<std::int32_t>,
               std::vector<std::int64_t>, std::vector<std::uint8_t>>
      value;

  bool IsNumber() const { return value.index() <= 1; }
  bool IsText() const { return value.index() == 2; }
  bool IsArray() const { return value.index() >= 3; }
  // A scalar number; 0 for text and arrays.
  double AsDouble() const;
  std::int64_t AsInt() const;
  // The text of S and R values, empty for others.
  const std::string& AsText() const;
  // The elements of an array, or the scalar itself as one element.
  std::size_t ArraySize() const;
  void AppendDoubles(std::vector<double>& out) const;
  void AppendInts(std::vector<std::int64_t>& out) const;

  bool operator==(const FbxProperty&) const = default;
};

struct FbxNode {
  std::string name;
  std::vector<FbxProperty> properties;
  std::vector<FbxNode> children;

  // The first child of that name, or null.
  const FbxNode* Child(std::string_view childName) const;
  // The property's text or number, or the fallback when there is none.
  std::string_view Text(std::size_t index) const;
  double Number(std::size_t index, double fallback = 0.0) const;
  std::int64_t Int(std::size_t index, std::int64_t fallback = 0) const;
  // Every number the node holds: its array's elements (7.x and binary) or its
  // scalar values in order (6.x lists).
  std::vector<double> Doubles() const;
  std::vector<std::int64_t> Ints() const;

  bool operator==(const FbxNode&) const = default;
};

struct FbxDocument {
  std::uint32_t version = 0;  // 6100, 7400, ...
  bool binary = false;
  FbxNode root;  // unnamed; the file's top-level nodes are its children
};

}  // namespace Atlas
