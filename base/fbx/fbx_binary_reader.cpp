// The binary node tree.  A node record is its end offset (absolute), its
// property count, the byte length of its property list and its name, then the
// properties, then its children closed by an all-zero record; 32-bit fields
// below version 7500, 64-bit from it.
#include <zlib.h>

#include <cstring>
#include <limits>

#include "base/byte_order.h"
#include "base/fbx/fbx_read.h"

namespace Atlas {

namespace {

// Deflate cannot do better than about 1032 to 1: an array whose count needs a
// larger ratio of its compressed length is a lie, refused before allocating.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// Room for very short streams, where a bare ratio would be too tight: 8 stored bytes may announce
// up to 8 * 1032 + 64 = 8320.
constexpr std::uint64_t kInflateSlack = 64;

std::string At(std::uint64_t offset) { return " at offset " + std::to_string(offset); }

// Walks the records by absolute offset. Each length is compared with the bytes left before its
// enclosing limit before it is used, so reads stay inside data_ and the unsigned subtractions
// don't wrap.
class BinaryParser {
 public:
  BinaryParser(std::span<const std::uint8_t> bytes, std::uint32_t version, const FbxReadLimits& limits)
      : data_(bytes.data()), size_(bytes.size()), wide_(version >= 7500), limits_(limits) {}

  // Reads top-level records until the zero record; whatever follows that in the file is not looked
  // at. The caller must have checked that the file is at least kFbxBinaryHeaderSize long.
  void ParseTop(FbxNode& root) {
    std::uint64_t pos = kFbxBinaryHeaderSize;
    for (;;) {
      FbxNode node;
      if (!ParseNode(pos, size_, node, 1)) break;
      root.children.push_back(std::move(node));
    }
  }

 private:
  // Three words and the name's length byte: 3 * 8 + 1 = 25 or 3 * 4 + 1 = 13.
  std::uint64_t HeaderSize() const { return wide_ ? 25 : 13; }

  // Does no bounds check; ParseNode first makes sure that a whole record header is there.
  std::uint64_t Word(std::uint64_t pos) const { return wide_ ? LoadLE64(data_ + pos) : LoadLE32(data_ + pos); }

  // Parses the record at pos, which must end by limit; false for the zero
  // record that closes a list.
  bool ParseNode(std::uint64_t& pos, std::uint64_t limit, FbxNode& out, int depth) {
    const std::uint64_t header = HeaderSize();
    // Relies on pos <= limit. Comparing the difference avoids pos + header, which could overflow.
    if (limit - pos < header)
      throw FbxFormatErrorX("the file ends inside a node record" + At(pos) + " (a cut file, or a list without its end)");
    const std::uint64_t w = wide_ ? 8 : 4;
    const std::uint64_t end = Word(pos);
    const std::uint64_t count = Word(pos + w);
    const std::uint64_t listLength = Word(pos + 2 * w);
    const std::uint8_t nameLength = data_[pos + 3 * w];
    // All four fields must be zero to close a list. pos moves past the record, which lets the
    // parent check that its list ends exactly at its own end.
    if (end == 0 && count == 0 && listLength == 0 && nameLength == 0) {
      pos += header;
      return false;
    }
    if (depth > limits_.maxDepth)
      throw FbxFormatErrorX("nodes are nested deeper than " + std::to_string(limits_.maxDepth) + At(pos));
    const std::uint64_t nameStart = pos + header;
    // Where the limit is the file's end, an end beyond it means missing bytes rather than bad
    // nesting, so it gets its own message.
    if (end > size_ && limit == size_)
      throw FbxFormatErrorX("the file ends at " + std::to_string(size_) + ", inside the node record" + At(pos) +
                            " (which ends at " + std::to_string(end) + "): a cut file");
    // An end inside the record's own header would make every length after it wrap.
    if (end < nameStart || end > limit)
      throw FbxFormatErrorX("the node record" + At(pos) + " ends at " + std::to_string(end) +
                            ", outside its parent (which ends at " + std::to_string(limit) + ")");
    // From here each part is measured against what the previous one left: name, then property
    // list, then children.
    if (nameLength > end - nameStart) throw FbxFormatErrorX("the node name" + At(pos) + " runs past the node's end");
    out.name.assign(reinterpret_cast<const char*>(data_ + nameStart), nameLength);
    const std::uint64_t listStart = nameStart + nameLength;
    if (listLength > end - listStart)
      throw FbxFormatErrorX("the property list of \"" + out.name + "\"" + At(pos) + " runs past the node's end");
    const std::uint64_t listEnd = listStart + listLength;
    // Every property takes at least two bytes.
    if (count > listLength / 2)
      throw FbxFormatErrorX("\"" + out.name + "\"" + At(pos) + " claims " + std::to_string(count) +
                            " properties in " + std::to_string(listLength) + " bytes");
    // The check above ties count to bytes really present, so this reservation stays in proportion
    // to the file: a 10-byte list can claim at most 5 properties.
    out.properties.reserve(count);
    std::uint64_t p = listStart;
    for (std::uint64_t i = 0; i < count; ++i) out.properties.push_back(ParseProperty(p, listEnd));
    // The properties must use up the list exactly; a difference means that a length or a type was
    // misread.
    if (p != listEnd)
      throw FbxFormatErrorX("the property list of \"" + out.name + "\"" + At(pos) + " is " +
                            std::to_string(listLength) + " bytes long but its properties take " +
                            std::to_string(p - listStart));
    // A record ending right after its properties has no children and needs no zero record. Any
    // bytes left must be a child list with one.
    if (p < end) {
      for (;;) {
        FbxNode child;
        if (!ParseNode(p, end, child, depth + 1)) break;
        out.children.push_back(std::move(child));
      }
      // The closing zero record must be the last thing in the node, with no gap before its stated
      // end.
      if (p != end)
        throw FbxFormatErrorX("the children of \"" + out.name + "\"" + At(pos) + " end at " + std::to_string(p) +
                              ", not at the node's end " + std::to_string(end));
    }
    pos = end;
    return true;
  }

  // Throws unless n bytes lie between pos and limit. It needs pos <= limit and compares the
  // difference, so a huge n cannot overflow.
  void Need(std::uint64_t pos, std::uint64_t limit, std::uint64_t n, const char* what) const {
    if (limit - pos < n)
      throw FbxFormatErrorX(std::string(what) + At(pos) + " needs " + std::to_string(n) + " bytes; its list holds " +
                            std::to_string(limit - pos));
  }

  // Reads one property and moves pos past it. Scalars are widened to int64 or double, while type
  // keeps the file's letter.
  FbxProperty ParseProperty(std::uint64_t& pos, std::uint64_t limit) {
    Need(pos, limit, 1, "a property");
    FbxProperty prop;
    prop.type = static_cast<char>(data_[pos]);
    // at stays on the type byte for messages, while pos moves on to the payload.
    const std::uint64_t at = pos++;
    // May point at the very end of the data, so it is read only after Need.
    const std::uint8_t* p = data_ + pos;
    switch (prop.type) {
      case 'Y':
        Need(pos, limit, 2, "a 16-bit property");
        // The signed cast before widening keeps negatives: 0xFFFF becomes -1, not 65535.
        prop.value = std::int64_t(static_cast<std::int16_t>(LoadLE16(p)));
        pos += 2;
        break;
      case 'C':
        Need(pos, limit, 1, "a boolean property");
        // The byte is kept as it is, so a value other than 0 or 1 passes through.
        prop.value = std::int64_t(*p);
        pos += 1;
        break;
      case 'I':
        Need(pos, limit, 4, "a 32-bit property");
        prop.value = std::int64_t(static_cast<std::int32_t>(LoadLE32(p)));
        pos += 4;
        break;
      case 'F':
        Need(pos, limit, 4, "a float property");
        prop.value = double(std::bit_cast<float>(LoadLE32(p)));
        pos += 4;
        break;
      case 'D':
        Need(pos, limit, 8, "a double property");
        prop.value = std::bit_cast<double>(LoadLE64(p));
        pos += 8;
        break;
      case 'L':
        Need(pos, limit, 8, "a 64-bit property");
        prop.value = static_cast<std::int64_t>(LoadLE64(p));
        pos += 8;
        break;
      case 'S':
      case 'R': {
        Need(pos, limit, 4, "a text length");
        const std::uint64_t n = LoadLE32(p);
        pos += 4;
        // Checked before the string is built, so a false length cannot cause a large allocation or
        // a read past the list.
        Need(pos, limit, n, prop.type == 'S' ? "a text" : "a raw block");
        // Built with an explicit length, so zero bytes inside a text or raw block are kept.
        prop.value = std::string(reinterpret_cast<const char*>(data_ + pos), n);
        pos += n;
        break;
      }
      case 'f':
        prop.value = ParseArray<float>(pos, limit, at);
        break;
      case 'd':
        prop.value = ParseArray<double>(pos, limit, at);
        break;
      case 'i':
        prop.value = ParseArray<std::int32_t>(pos, limit, at);
        break;
      case 'l':
        prop.value = ParseArray<std::int64_t>(pos, limit, at);
        break;
      case 'b':
        prop.value = ParseArray<std::uint8_t>(pos, limit, at);
        break;
      default:
        // Fatal because an unknown type has an unknown length, so the next property cannot be
        // found. The unsigned cast prints the byte as 0 to 255.
        throw FbxFormatErrorX("unknown property type " + std::to_string(static_cast<unsigned char>(prop.type)) +
                              At(at));
    }
    return prop;
  }

  // The host is little-endian (byte_order.h), so elements are copied as
  // they lie in the file.
  template <typename T>
  std::vector<T> ParseArray(std::uint64_t& pos, std::uint64_t limit, std::uint64_t at) {
    // Three 32-bit fields: element count, encoding and stored byte length.
    Need(pos, limit, 12, "an array header");
    const std::uint64_t count = LoadLE32(data_ + pos);
    const std::uint32_t encoding = LoadLE32(data_ + pos + 4);
    const std::uint64_t stored = LoadLE32(data_ + pos + 8);
    pos += 12;
    // Cannot overflow: a 32-bit count times at most 8 bytes fits in 64 bits.
    const std::uint64_t bytes = count * sizeof(T);
    if (stored > limit - pos)
      throw FbxFormatErrorX("the array" + At(at) + " claims " + std::to_string(stored) + " stored bytes; only " +
                            std::to_string(limit - pos) + " remain in its list");
    std::vector<T> out;
    if (encoding == 0) {
      // A raw array must match exactly: 3 doubles need 24 stored bytes.
      if (stored != bytes)
        throw FbxFormatErrorX("the raw array" + At(at) + " of " + std::to_string(count) + " elements stores " +
                              std::to_string(stored) + " bytes, not " + std::to_string(bytes));
      out.resize(count);
      // Skipped for an empty array, whose data pointer may be null; memcpy does not allow that
      // even for zero bytes.
      if (bytes) std::memcpy(out.data(), data_ + pos, bytes);
    } else if (encoding == 1) {
      if (bytes > stored * kMaxInflateRatio + kInflateSlack)
        throw FbxFormatErrorX("the compressed array" + At(at) + " cannot inflate from " + std::to_string(stored) +
                              " bytes to the " + std::to_string(bytes) + " its count needs");
      // zlib counts output in uInt, so a larger size would be cut by the cast in Inflate.
      // inflated_ never passes the limit, so the subtraction cannot wrap.
      if (bytes > std::numeric_limits<uInt>::max() || bytes > limits_.maxInflatedBytes - inflated_)
        throw FbxFormatErrorX("the compressed arrays inflate past " + std::to_string(limits_.maxInflatedBytes) +
                              " bytes" + At(at));
      // Charged before allocating, so many small arrays together are held to the same limit as one
      // large one.
      inflated_ += bytes;
      out.resize(count);
      Inflate(data_ + pos, stored, reinterpret_cast<std::uint8_t*>(out.data()), bytes, at);
    } else {
      throw FbxFormatErrorX("the array" + At(at) + " has the unknown encoding " + std::to_string(encoding));
    }
    // Moves by the stored length, not the inflated one, to reach the next property.
    pos += stored;
    return out;
  }

  // Inflates exactly `size` bytes from exactly `stored` bytes.
  static void Inflate(const std::uint8_t* in, std::uint64_t stored, std::uint8_t* out, std::uint64_t size,
                      std::uint64_t at) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw FbxFormatErrorX("zlib could not start" + At(at));
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(stored);
    std::uint8_t none = 0;  // zlib refuses a null output even for an empty array
    z.next_out = size ? out : &none;
    z.avail_out = static_cast<uInt>(size);
    // All input and output space is given at once, so a single Z_FINISH call must end the stream;
    // any other result is a fault.
    int rc = inflate(&z, Z_FINISH);
    // Faults are gathered here rather than thrown at once, so that inflateEnd releases zlib's
    // state first.
    std::string fault;
    if (rc == Z_STREAM_END) {
      if (z.avail_out != 0)
        fault = "inflates to " + std::to_string(size - z.avail_out) + " bytes, fewer than its count's " +
                std::to_string(size);
      else if (z.avail_in != 0)
        fault = "ends " + std::to_string(z.avail_in) + " bytes before its stated compressed length";
    } else if (rc == Z_BUF_ERROR && z.avail_out == 0) {
      // The output is full but the stream has not ended: the data holds more than count elements.
      fault = "inflates past its count's " + std::to_string(size) + " bytes";
    } else if (rc == Z_BUF_ERROR) {
      fault = "is cut: its stated compressed length ends the stream early";
    } else {
      fault = std::string("holds damaged compressed data (") + (z.msg ? z.msg : "zlib error") + ")";
    }
    inflateEnd(&z);
    if (!fault.empty()) throw FbxFormatErrorX("the compressed array" + At(at) + " " + fault);
  }

  const std::uint8_t* data_;
  std::uint64_t size_;
  bool wide_;
  const FbxReadLimits& limits_;
  // A running total over the whole file, not per array.
  std::uint64_t inflated_ = 0;
};

}  // namespace

bool FbxIsBinary(std::span<const std::uint8_t> bytes) {
  // The size is tested first, so a file shorter than the magic is never compared.
  return bytes.size() >= kFbxBinaryMagicSize && std::memcmp(bytes.data(), kFbxBinaryMagic, kFbxBinaryMagicSize) == 0;
}

FbxDocument FbxParseBinary(std::span<const std::uint8_t> bytes, const FbxReadLimits& limits) {
  if (!FbxIsBinary(bytes)) throw FbxFormatErrorX("not a binary FBX file: the header is missing");
  if (bytes.size() < kFbxBinaryHeaderSize) throw FbxFormatErrorX("the file ends inside its header");
  FbxDocument doc;
  doc.binary = true;
  doc.version = LoadLE32(bytes.data() + kFbxBinaryMagicSize);
  // Refused before parsing, as the version decides whether the record fields are 32 or 64 bits
  // wide.
  if (doc.version < 6000 || doc.version >= 8000)
    throw FbxFormatErrorX("FBX version " + std::to_string(doc.version) + " is not read (6000 to 7999 are)");
  BinaryParser(bytes, doc.version, limits).ParseTop(doc.root);
  return doc;
}

}  // namespace Atlas
