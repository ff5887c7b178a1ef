// Damaged, cut and lying files: each a clear FbxFormatErrorX, never a crash
// or an allocation the file does not back (run under the sanitizers).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "base/byte_order.h"
#include "base/fbx/fbx_read.h"
#include "base/fbx/tests/support/fbx_fixtures.h"
#include "base/fbx/tests/support/fbx_test_writer.h"

namespace Atlas {
namespace {

using namespace FbxTest;
using Bytes = std::vector<std::uint8_t>;

// The span borrows the string's bytes. A temporary passed in lives only to the end of the full
// expression, so the result has to be used there and not stored.
std::span<const std::uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The reason the reader gives, or "" when it reads the file.
std::string Refusal(std::span<const std::uint8_t> bytes, const FbxReadLimits& limits = {}) {
  try {
    // Only the node tree is parsed here and no FbxScene is built, so the refusals tested are those
    // of the parser. An exception of another type is not caught and fails the test.
    FbxParse(bytes, limits);
  } catch (const FbxFormatErrorX& e) {
    EXPECT_GT(std::strlen(e.what()), 10u);
    // The return type is a string, so the text is copied before the exception is destroyed.
    return e.what();
  }
  return "";
}

// Overwrites one word of a record header: 64 bits wide from version 7500 on, 32 bits before, where
// the upper half of the value is dropped.
void PutWord(Bytes& b, std::uint64_t at, std::uint64_t v, bool wide) {
  if (wide)
    StoreLE64(b.data() + at, v);
  else
    StoreLE32(b.data() + at, static_cast<std::uint32_t>(v));
}

TEST(FbxHostileInput, EveryCutOfABinaryFileIsRefused) {
  // One version for each width of the record header words.
  for (std::uint32_t version : {6100u, 7500u}) {
    const Bytes whole = WriteBinary(BuildTree(SkinnedScene(), version), version, true);
    // The whole file has to read, or the refusals of its cuts would prove nothing.
    ASSERT_EQ(Refusal(whole), "");
    for (std::size_t n = 0; n < whole.size(); ++n) {
      const std::string why = Refusal(std::span(whole).first(n));
      ASSERT_NE(why, "") << version << " cut at " << n;
    }
  }
}

TEST(FbxHostileInput, ACutAtANodeBoundarySaysTheFileEnds) {
  const Bytes whole = WriteBinary(BuildTree(CubeScene(), 7400), 7400, false);
  BinaryLayout layout;
  // The same tree is written again just to get the layout; its offsets fit the first copy because
  // both calls are given the same input.
  WriteBinary(BuildTree(CubeScene(), 7400), 7400, false, &layout);
  for (const RecordSpan& r : layout.records) {
    for (std::uint64_t at : {r.start, r.end}) {
      const std::string why = Refusal(std::span(whole).first(at));
      EXPECT_NE(why.find("the file ends"), std::string::npos) << at << ": " << why;
    }
  }
}

TEST(FbxHostileInput, ACutAsciiFileIsRefusedInsideEveryOpenNode) {
  const std::string whole = WriteAscii(BuildTree(SkinnedScene(), 7300), 7300);
  const std::size_t objects = whole.find("Objects:");
  const std::size_t connections = whole.find("Connections:");
  ASSERT_NE(objects, std::string::npos);
  std::size_t tried = 0;
  // Cuts at each line end inside Objects. The bound stops short of the line break before
  // Connections, where the node's closing brace may already be in place and the cut text would be
  // complete.
  for (std::size_t n = whole.find('\n', objects); n < connections - 2; n = whole.find('\n', n + 1)) {
    ASSERT_NE(Refusal(Span(whole.substr(0, n))), "") << "cut at " << n;
    ++tried;
  }
  // Guards against the loop ending early and the test passing on hardly any cuts.
  EXPECT_GT(tried, 50u);
}

// Offsets and lengths that point outside what holds them.
TEST(FbxHostileInput, LengthsPastTheirParentOrTheFileAreRefused) {
  struct Case {
    const char* what;
    std::uint32_t version;
    // Damages a fresh file at offsets taken from its layout; the reason is a part of the message
    // expected for exactly that damage.
    void (*damage)(Bytes&, const BinaryLayout&, bool wide);
    const char* reason;
  };
  const Case cases[] = {
      {"end offset past the file", 7400,
       [](Bytes& b, const BinaryLayout& l, bool w) { PutWord(b, l.records[0].start, b.size() + 1000, w); },
       "a cut file"},
      {"end offset behind the record", 7500,
       [](Bytes& b, const BinaryLayout& l, bool w) { PutWord(b, l.records[2].start, l.records[2].start, w); },
       "outside its parent"},
      {"end offset inside the record's own header", 7500,
       [](Bytes& b, const BinaryLayout& l, bool w) {
         PutWord(b, l.records[2].start, l.records[2].start + 7, w);
         // In the wide header the word at 8 is the property count. It is made huge as well, yet
         // the end offset must be what is reported.
         PutWord(b, l.records[2].start + 8, 0x08000000, w);
       },
       "outside its parent"},
      {"child ending past its parent", 7500,
       [](Bytes& b, const BinaryLayout& l, bool w) {
         for (const RecordSpan& r : l.records)
           if (r.depth == 2) return PutWord(b, r.start, l.records[0].end + 1, w);
       },
       "outside its parent"},
      {"property list longer than the node", 7400,
       [](Bytes& b, const BinaryLayout& l, bool w) { PutWord(b, l.records[1].start + 8, 0xFFFFFFF0u, w); },
       "runs past the node's end"},
      {"property list longer than its properties", 7400,
       [](Bytes& b, const BinaryLayout& l, bool w) {
         // In the narrow header the word at 8 is the length of the property list. With 13 more
         // bytes the list still ends inside the node, so the mismatch with its properties is
         // reported and not an overrun.
         for (const RecordSpan& r : l.records)
           if (r.name == "Model") return PutWord(b, r.start + 8, LoadLE32(b.data() + r.start + 8) + 13, w);
       },
       "properties take"},
      {"a property count no list can hold", 7500,
       [](Bytes& b, const BinaryLayout& l, bool w) { PutWord(b, l.records[1].start + 8, 0xFFFFFFFFFFFFull, w); },
       "claims"},
      {"a raw array whose count needs more than it stores", 7400,
       [](Bytes& b, const BinaryLayout& l, bool) { StoreLE32(b.data() + l.arrays[0] + 1, 0xFFFFFFFFu); },
       "stores"},
      {"an array storing more than its list", 7400,
       [](Bytes& b, const BinaryLayout& l, bool) { StoreLE32(b.data() + l.arrays[0] + 9, 0x7FFFFFFFu); },
       "remain in its list"},
      {"an unknown array encoding", 7400,
       [](Bytes& b, const BinaryLayout& l, bool) { StoreLE32(b.data() + l.arrays[0] + 5, 2); }, "unknown encoding"},
      {"an unknown property type", 7400,
       [](Bytes& b, const BinaryLayout& l, bool) { b[l.arrays[0]] = 'Q'; }, "unknown property type"},
      {"a text longer than its list", 6100,
       [](Bytes& b, const BinaryLayout& l, bool) {
         for (const RecordSpan& r : l.records)
           if (r.name == "Model") {
             // The narrow header is three 32-bit words and a name length byte, 13 in all, then the
             // name: for Model the first property's type byte is 18 bytes in and its text length
             // one further. This needs 6.x, where that property is the object's name and not a
             // number.
             const std::uint64_t prop = r.start + 13 + r.name.size();
             return StoreLE32(b.data() + prop + 1, 0xFFFFFF00u);
           }
       },
       "needs"},
      {"a name longer than its record", 7400,
       [](Bytes& b, const BinaryLayout& l, bool) {
         // The name length byte follows the three words, at 12. Version is a small node, so a name
         // of 255 bytes cannot fit in it.
         for (const RecordSpan& r : l.records)
           if (r.name == "Version") return void(b[r.start + 12] = 255);
       },
       "runs past the node's end"},
      {"a version not read", 7400, [](Bytes& b, const BinaryLayout&, bool) { StoreLE32(b.data() + 23, 9000); },
       "is not read"},
  };
  for (const Case& c : cases) {
    BinaryLayout layout;
    Bytes b = WriteBinary(BuildTree(CubeScene(), c.version), c.version, false, &layout);
    c.damage(b, layout, c.version >= 7500);
    const std::string why = Refusal(b);
    // Matching the reason makes a case fail if the file is refused for some other cause.
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": \"" << why << "\"";
  }
}

// A compressed array whose words disagree with its stream.
struct ZArray {
  Bytes file;
  std::uint64_t header;  // offset of the array's type byte
};

// Builds a file whose one node holds one compressed array. The count and stored length are written
// as given, even when they disagree with the stream, while the lengths of the list and node match
// the real bytes, so the array's own words are the only possible lie.
ZArray CompressedFile(std::uint32_t count, const Bytes& stream, std::uint32_t storedLength) {
  BinaryLayout layout;
  ZArray z{WriteBinary(Node("", {}, {Node("A", {Reals({1.0}, 'd')})}), 7400, false, &layout), 0};
  z.header = layout.arrays.at(0);
  // Replace the one raw double by the stream, then fix the lengths around it.
  z.file.resize(z.header + 13);
  StoreLE32(z.file.data() + z.header + 1, count);
  // Encoding 1 marks the array as compressed.
  StoreLE32(z.file.data() + z.header + 5, 1);
  StoreLE32(z.file.data() + z.header + 9, storedLength);
  z.file.insert(z.file.end(), stream.begin(), stream.end());
  // The list is the array's 13 header bytes (type, count, encoding, stored length) and the stream:
  // 33 for a stream of 20 bytes.
  const std::uint64_t listLength = 13 + stream.size();
  // The first record starts at 27, with its end offset first and its list length 8 bytes later.
  // The size has to be taken before the closing zeros are added, as they lie outside the node.
  StoreLE32(z.file.data() + 27, static_cast<std::uint32_t>(z.file.size()));
  StoreLE32(z.file.data() + 27 + 8, static_cast<std::uint32_t>(listLength));
  // An empty record of 13 zero bytes ends the top-level list.
  z.file.insert(z.file.end(), 13, 0);
  return z;
}

Bytes Deflate(const std::vector<double>& v) {
  // compressBound gives the largest size the stream can take; compress2 then sets n to the size
  // used, and the buffer is cut to it.
  uLongf n = compressBound(v.size() * 8);
  Bytes out(n);
  compress2(out.data(), &n, reinterpret_cast<const Bytef*>(v.data()), v.size() * 8, 9);
  out.resize(n);
  return out;
}

TEST(FbxHostileInput, ACompressedArrayMustInflateToExactlyItsCountFromExactlyItsLength) {
  const std::vector<double> values(1000, 2.5);
  const Bytes z = Deflate(values);
  const auto n = static_cast<std::uint32_t>(z.size());
  // The undamaged stream has to read, so that each case below fails by its one change.
  EXPECT_EQ(Refusal(CompressedFile(1000, z, n).file), "");
  struct Case {
    const char* what;
    ZArray file;
    const char* reason;
  };
  Bytes damaged = z;
  // The first two bytes are the zlib header, so this damages the deflate data behind it.
  damaged[2] ^= 0xFF;
  Bytes withTail = z;
  // These four bytes are counted in the stored length but lie after the end of the stream.
  withTail.insert(withTail.end(), 4, 0);
  const Case cases[] = {
      {"stream inflating past its count", CompressedFile(999, z, n), "inflates past"},
      {"stream inflating short of its count", CompressedFile(1001, z, n), "fewer than"},
      {"compressed length shorter than the stream", CompressedFile(1000, Bytes(z.begin(), z.end() - 5), n - 5),
       "is cut"},
      {"compressed length longer than the stream", CompressedFile(1000, withTail, n + 4), "before its stated"},
      {"damaged stream", CompressedFile(1000, damaged, n), "damaged"},
      // A count of four thousand million doubles from a few bytes: refused
      // before a byte is allocated.
      {"count no deflate stream of that length can give", CompressedFile(0xFFFFFFFFu, z, n), "cannot inflate"},
  };
  for (const Case& c : cases) {
    const std::string why = Refusal(c.file.file);
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": \"" << why << "\"";
  }
}

TEST(FbxHostileInput, AllInflatedArraysTogetherStayWithinTheLimit) {
  const std::vector<double> values(1000, 2.5);
  const Bytes z = Deflate(values);
  FbxReadLimits limits;
  // A thousand doubles inflate to 8000 bytes: one byte less is refused, and exactly 8000 is
  // allowed.
  limits.maxInflatedBytes = 7999;
  const ZArray file = CompressedFile(1000, z, static_cast<std::uint32_t>(z.size()));
  EXPECT_NE(Refusal(file.file, limits).find("inflate past"), std::string::npos);
  limits.maxInflatedBytes = 8000;
  EXPECT_EQ(Refusal(file.file, limits), "");
}

// Records nested a hundred thousand deep, each ending where the file ends.
TEST(FbxHostileInput, ABinaryNestingBombStopsAtTheDepthLimit) {
  const int depth = 100000;
  Bytes b(kFbxBinaryMagic, kFbxBinaryMagic + kFbxBinaryMagicSize);
  b.resize(kFbxBinaryHeaderSize);
  StoreLE32(b.data() + 23, 7400);
  // Each record takes 14 bytes (three words, a name length and a name of one letter). An empty
  // record of 13 closes each level and one more the top, so 100000 levels give 1400000 + 1300013
  // bytes after the header.
  const std::uint64_t end = kFbxBinaryHeaderSize + std::uint64_t(depth) * 14 + 13 * (depth + 1);
  for (int i = 0; i < depth; ++i) {
    const std::size_t at = b.size();
    // The new bytes are zero, which leaves the property count and list length at 0.
    b.resize(at + 14);
    StoreLE32(b.data() + at, static_cast<std::uint32_t>(end));
    b[at + 12] = 1;
    b[at + 13] = 'n';
  }
  // Fills in all the closing empty records at once, as zeros.
  b.resize(end);
  EXPECT_NE(Refusal(b).find("nested deeper than 64"), std::string::npos);
}

TEST(FbxHostileInput, AnAsciiNestingBombStopsAtTheDepthLimit) {
  std::string text = "; FBX 7.3.0 project file\n";
  // No brace is ever closed, so the depth has to be refused before the end of the text is reached.
  for (int i = 0; i < 100000; ++i) text += "a: {";
  EXPECT_NE(Refusal(Span(text)).find("nested deeper than 64"), std::string::npos);
}

TEST(FbxHostileInput, DamagedAsciiIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"; FBX 7.3.0 project file\nA: \"open\n", "not closed on line"},
      {"; FBX 7.3.0 project file\nA: 1 {\n B: 2\n", "ends inside \"A\""},
      {"; FBX 7.3.0 project file\nA: *3 { a: 1,2 }\n", "announces 3 elements and holds 2 on line 2"},
      {"; FBX 7.3.0 project file\nA: *99999999999 { a: 1 }\n", "announces"},
      {"; FBX 7.3.0 project file\nA: 1,\n}\n", "value was expected"},
      {"; FBX 7.3.0 project file\nA: 1 } B: 2\n", "node name"},
      {"; FBX 7.3.0 project file\nA: 1 @\n", "unexpected character"},
      {"; FBX 7.3.0 project file\nA: 1.2.3\n", "is not a number"},
      {"; FBX 7.3.0 project file\nA: 1e999\n", "\"1e999\" is not a number"},
      {"A: 1\n", "no FBX version"},
      {"", "no FBX nodes"},
      {"Kaydara FBX", "ends inside its header"},
  };
  for (const Case& c : cases) {
    // Span gets a temporary string made from the text, which lasts until Refusal has returned its
    // own copy of the reason.
    const std::string why = Refusal(Span(c.text));
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << ": \"" << why << "\"";
  }
}

}  // namespace
}  // namespace Atlas
