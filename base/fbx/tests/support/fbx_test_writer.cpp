/*
 * Turns an FbxNode tree into the bytes or the text of an FBX file by a depth-first walk. PutNode
 * appends to one growing buffer: it reserves a record header, writes properties and children, then
 * goes back to fill the header, whose sizes are known only by then. An optional BinaryLayout is
 * filled during the same walk, so its offsets match the bytes returned. AsciiNode and AsciiValues
 * walk the tree separately for text. In both, the root is a mere container: its children are
 * written, its own name and properties are not.
 */
#include "base/fbx/tests/support/fbx_test_writer.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

#include "base/byte_order.h"
#include "base/fbx/fbx_read.h"

namespace Atlas::FbxTest {

namespace {

class Bytes {
 public:
  std::vector<std::uint8_t> out;
  void Put(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void U8(std::uint8_t v) { out.push_back(v); }
  void U32(std::uint32_t v) {
    std::uint8_t b[4];
    StoreLE32(b, v);
    Put(b, 4);
  }
  void U64(std::uint64_t v) {
    std::uint8_t b[8];
    StoreLE64(b, v);
    Put(b, 8);
  }
};

// "Model::Cube" becomes "Cube\0\1Model": the split is at the first "::", and text without one
// passes unchanged. PutProperty sends all 'S' text through here, so a string that is no object
// name is swapped too if it holds "::".
std::string BinaryName(const std::string& text) {
  const auto at = text.find("::");
  if (at == std::string::npos) return text;
  // The length 2 is needed because the separator starts with a zero byte, at which a plain C
  // string would end.
  return text.substr(at + 2) + std::string("\0\1", 2) + text.substr(0, at);
}

// Writes type, element count, encoding (0 raw, 1 zlib) and byte size, then the data. Three raw
// doubles give 'd', 3, 0, 24 and 24 bytes, 37 in all. T must match the type letter, since it sets
// the byte size.
template <typename T>
void PutArray(Bytes& b, char type, const std::vector<T>& v, bool compress) {
  b.U8(static_cast<std::uint8_t>(type));
  const std::size_t raw = v.size() * sizeof(T);
  b.U32(static_cast<std::uint32_t>(v.size()));
  if (!compress) {
    b.U32(0);
    b.U32(static_cast<std::uint32_t>(raw));
    b.Put(v.data(), raw);
    return;
  }
  // compressBound gives the worst case to allocate; compress2 then overwrites size with the length
  // really used, which is what goes into the file.
  uLongf size = compressBound(raw);
  std::vector<Bytef> z(size);
  if (compress2(z.data(), &size, reinterpret_cast<const Bytef*>(v.data()), raw, 6) != Z_OK)
    throw std::runtime_error("compress2 failed");
  b.U32(1);
  b.U32(static_cast<std::uint32_t>(size));
  b.Put(z.data(), size);
}

void PutProperty(Bytes& b, const FbxProperty& p, bool compress, BinaryLayout* layout) {
  if (p.IsArray() && layout) layout->arrays.push_back(b.out.size());
  switch (p.type) {
    case 'Y': {
      b.U8('Y');
      std::uint8_t v[2];
      StoreLE16(v, static_cast<std::uint16_t>(p.AsInt()));
      b.Put(v, 2);
      return;
    }
    case 'C': b.U8('C'); b.U8(static_cast<std::uint8_t>(p.AsInt())); return;
    case 'I': b.U8('I'); b.U32(static_cast<std::uint32_t>(p.AsInt())); return;
    case 'F': b.U8('F'); b.U32(std::bit_cast<std::uint32_t>(static_cast<float>(p.AsDouble()))); return;
    case 'D': b.U8('D'); b.U64(std::bit_cast<std::uint64_t>(p.AsDouble())); return;
    case 'L': b.U8('L'); b.U64(static_cast<std::uint64_t>(p.AsInt())); return;
    case 'S':
    case 'R': {
      const std::string t = p.type == 'S' ? BinaryName(p.AsText()) : p.AsText();
      b.U8(static_cast<std::uint8_t>(p.type));
      b.U32(static_cast<std::uint32_t>(t.size()));
      b.Put(t.data(), t.size());
      return;
    }
    default: break;
  }
  // Values come out of the property as doubles or 64-bit integers; narrower types are copied into
  // a vector of their own element size before PutArray.
  std::vector<double> d;
  std::vector<std::int64_t> i;
  switch (p.type) {
    case 'f': {
      p.AppendDoubles(d);
      std::vector<float> f(d.begin(), d.end());
      return PutArray(b, 'f', f, compress);
    }
    case 'd': p.AppendDoubles(d); return PutArray(b, 'd', d, compress);
    case 'l': p.AppendInts(i); return PutArray(b, 'l', i, compress);
    case 'i': {
      p.AppendInts(i);
      std::vector<std::int32_t> v(i.begin(), i.end());
      return PutArray(b, 'i', v, compress);
    }
    case 'b': {
      p.AppendInts(i);
      std::vector<std::uint8_t> v(i.begin(), i.end());
      return PutArray(b, 'b', v, compress);
    }
    default: throw std::invalid_argument(std::string("no property type ") + p.type);
  }
}

void PutRecordWord(Bytes& b, std::size_t at, std::uint64_t v, bool wide) {
  if (wide)
    StoreLE64(b.out.data() + at, v);
  else
    StoreLE32(b.out.data() + at, static_cast<std::uint32_t>(v));
}

// Three header words and a name length of zero: 3 x 4 + 1 = 13 bytes, or 3 x 8 + 1 = 25.
void PutNull(Bytes& b, bool wide) { b.out.insert(b.out.end(), wide ? 25 : 13, 0); }

void PutNode(Bytes& b, const FbxNode& n, bool wide, bool compress, int depth, BinaryLayout* layout) {
  const std::size_t start = b.out.size();
  const std::size_t w = wide ? 8 : 4;
  std::size_t slot = 0;
  if (layout) {
    // Kept as an index, since the children append to records and may move its storage.
    slot = layout->records.size();
    layout->records.push_back({n.name, start, 0, depth});
  }
  b.out.insert(b.out.end(), 3 * w, 0);
  // The length takes one byte, so a name must not exceed 255 bytes.
  b.U8(static_cast<std::uint8_t>(n.name.size()));
  b.Put(n.name.data(), n.name.size());
  const std::size_t listStart = b.out.size();
  for (const FbxProperty& p : n.properties) PutProperty(b, p, compress, layout);
  const std::size_t listLength = b.out.size() - listStart;
  // A node without children ends right after its properties, with no closing record.
  if (!n.children.empty()) {
    for (const FbxNode& c : n.children) PutNode(b, c, wide, compress, depth + 1, layout);
    PutNull(b, wide);
  }
  // The end is an absolute file offset, as the buffer starts with the file's first byte, and it
  // counts the closing record.
  PutRecordWord(b, start, b.out.size(), wide);
  PutRecordWord(b, start + w, n.properties.size(), wide);
  PutRecordWord(b, start + 2 * w, listLength, wide);
  if (layout) layout->records[slot].end = b.out.size();
}

// Seventeen significant digits let a double read back exactly; 0.1 prints as 0.10000000000000001.
std::string Number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

void AsciiValues(std::string& s, const FbxNode& n, bool v7, const std::string& indent) {
  bool first = true;
  for (const FbxProperty& p : n.properties) {
    if (!first) s += ",";
    first = false;
    if (p.IsText()) {
      s += "\"" + p.AsText() + "\"";
    } else if (p.IsNumber()) {
      s += (p.type == 'F' || p.type == 'D') ? Number(p.AsDouble()) : std::to_string(p.AsInt());
    } else {
      const bool real = p.type == 'f' || p.type == 'd';
      std::vector<double> d;
      std::vector<std::int64_t> i;
      if (real) p.AppendDoubles(d); else p.AppendInts(i);
      const std::size_t count = real ? d.size() : i.size();
      if (v7) s += "*" + std::to_string(count) + " {\n" + indent + "\ta: ";
      for (std::size_t k = 0; k < count; ++k) {
        if (k) s += (k % 16 == 0) ? ",\n" + indent + "\t" : ",";
        s += real ? Number(d[k]) : std::to_string(i[k]);
      }
      if (v7) s += "\n" + indent + "} ";
    }
  }
}

void AsciiNode(std::string& s, const FbxNode& n, bool v7, const std::string& indent) {
  s += indent + n.name + ": ";
  AsciiValues(s, n, v7, indent);
  if (!n.children.empty()) {
    s += " {\n";
    for (const FbxNode& c : n.children) AsciiNode(s, c, v7, indent + "\t");
    s += indent + "}";
  }
  s += "\n";
}

}  // namespace

std::vector<std::uint8_t> WriteBinary(const FbxNode& root, std::uint32_t version, bool compress,
                                      BinaryLayout* layout) {
  Bytes b;
  b.Put(kFbxBinaryMagic, kFbxBinaryMagicSize);
  b.U32(version);
  const bool wide = version >= 7500;
  for (const FbxNode& c : root.children) PutNode(b, c, wide, compress, 1, layout);
  if (layout) layout->endRecord = b.out.size();
  PutNull(b, wide);
  return b.out;
}

std::string WriteAscii(const FbxNode& root, std::uint32_t version) {
  char head[64];
  // 7300 prints as 7.3.0: 7300 / 1000 = 7, 73 % 10 = 3, 7300 % 100 = 0.
  std::snprintf(head, sizeof head, "; FBX %u.%u.%u project file\n", version / 1000, version / 100 % 10,
                version % 100);
  std::string s = head;
  s += "; written by the suite's tests\n\n";
  for (const FbxNode& c : root.children) AsciiNode(s, c, version >= 7000, "");
  return s;
}

FbxProperty Int(std::int64_t v, char type) { return {type, v}; }
FbxProperty Real(double v, char type) { return {type, v}; }
FbxProperty Text(std::string v) { return {'S', std::move(v)}; }
FbxProperty Reals(std::vector<double> v, char type) { return {type, std::move(v)}; }
FbxProperty Ints(std::vector<std::int64_t> v, char type) { return {type, std::move(v)}; }
FbxNode Node(std::string name, std::vector<FbxProperty> props, std::vector<FbxNode> children) {
  return {std::move(name), std::move(props), std::move(children)};
}

}  // namespace Atlas::FbxTest
