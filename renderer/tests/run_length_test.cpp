// The run-length codecs: packets as bytes, the three conventions read back,
// skips, raw data, short data and the abort flag.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "own_image_reader.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/files/UFileInternal.h"
#include "renderer_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Encoder = void (*)(UFFileRec*, std::uint32_t, std::uint32_t);
using Reader = std::uint32_t (*)(UFFileRec*);

// Encoded packets and decoder input both go through real files in the scratch folder, so the
// codecs run on the same buffered streams as in use. Output files are finished and read back
// inside Encode; input files stay open until TearDown, because a test may go on reading from them.
class RunLengthTest : public RendererTest {
 protected:
  // The bytes the calls write, each call (value, count) in turn.
  Bytes Encode(const std::function<void(UFFileRec*)>& calls) {
    // The counter goes up before each file is named, so a test that encodes many cases gets a new
    // file for each one.
    const std::string path = Scratch() + "packets" + std::to_string(++files_);
    UFFileRec* file = UFMakeRecord(path.c_str());
    EXPECT_TRUE(CreateOutFile(file, 0, 0));
    calls(file);
    // Closing comes before the read at the end, so the bytes compared are those of the finished
    // file.
    CloseOutFile(file);
    UFReleaseFile(file);
    return ReadBytes(path);
  }
  // Each pair is (value, count). A count of 0 is the flush that ends the pending packet; without
  // it the last values would stay in the encoder and be missing from the bytes.
  Bytes Encode(Encoder encode, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& calls) {
    return Encode([&](UFFileRec* f) {
      for (const auto& [v, n] : calls) encode(f, v, n);
    });
  }
  // An input stream over the bytes, its decoder at `count`.
  UFFileRec* Input(const Bytes& bytes, std::int32_t count = 0) {
    const std::string path = Scratch() + "input" + std::to_string(++files_);
    WriteBytes(path, bytes);
    UFFileRec* file = UFMakeRecord(path.c_str());
    EXPECT_TRUE(OpenInFile(file));
    // The count can be set only once OpenInFile has supplied the stream. 0 makes the first read
    // take a packet header; kRawPixelData makes the reads treat the data as plain values without
    // headers.
    static_cast<BufferedInFile*>(file->stream)->packetCount = count;
    inputs_.push_back(file);
    return file;
  }
  // Reads exactly n values and does not stop at an error, so a test that cares must look at the
  // error state itself.
  std::vector<std::uint32_t> Read(UFFileRec* file, Reader read, std::size_t n) {
    std::vector<std::uint32_t> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(read(file));
    return v;
  }
  void TearDown() override {
    // The inputs are closed before the base class ends the test, since that releases what is left
    // on the memory lists.
    for (UFFileRec* f : inputs_) {
      CloseInFile(f);
      UFReleaseFile(f);
    }
    RendererTest::TearDown();
  }

 private:
  int files_ = 0;
  std::vector<UFFileRec*> inputs_;
};

std::uint32_t P(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) { return PixelWord(a, r, g, b); }

Bytes Repeat(std::initializer_list<std::uint8_t> piece, int times) {
  Bytes b;
  for (int i = 0; i < times; ++i) b.insert(b.end(), piece);
  return b;
}

// In the own format a header below 0x80 repeats one value header + 1 times, and 0x80 + n - 1 opens
// n literals. 300 equal values split into 128 + 128 + 44, giving 0x7F, 0x7F and 43 = 0x2B.
// PackBits writes a repeat of n as 257 - n, so the same run gives 0x81, 0x81 and 213 = 0xD5. The
// single value left over from 129 is a repeat of one in the own format but a literal of one in
// PackBits; both headers are 0x00.
TEST_F(RunLengthTest, PacketsOfTheEncoders) {
  const std::uint8_t A = 0x41, B = 0x42, v = 0x77;
  struct Case {
    const char* name;
    Encoder encode;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
    Bytes bytes;
  } cases[] = {
      {"own 8: A A B", RLEncode8Bit, {{A, 1}, {A, 1}, {B, 1}, {0, 0}}, {0x01, A, 0x80, B}},
      {"own 16: A A B", RLEncode16Bit, {{0x1234, 1}, {0x1234, 1}, {0x0056, 1}, {0, 0}}, {0x01, 0x12, 0x34, 0x80, 0, 0x56}},
      {"own 8: 300 equal", RLEncode8Bit, {{v, 300}, {0, 0}}, {0x7F, v, 0x7F, v, 0x2B, v}},
      {"PackBits 8: 300 equal", RLPackByteEncode8Bit, {{v, 300}, {0, 0}}, {0x81, v, 0x81, v, 0xD5, v}},
      {"own 8: 129 equal", RLEncode8Bit, {{v, 129}, {0, 0}}, {0x7F, v, 0x00, v}},
      {"PackBits 8: 129 equal", RLPackByteEncode8Bit, {{v, 129}, {0, 0}}, {0x81, v, 0x00, v}},
      // Two equal values after open literals: the 8-bit encoders keep them
      // in the literal packet, the others write a run.
      {"own 8: A B B flush", RLEncode8Bit, {{A, 1}, {B, 1}, {B, 1}, {0, 0}}, {0x82, A, B, B}},
      {"own 16: A B B flush", RLEncode16Bit, {{A, 1}, {B, 1}, {B, 1}, {0, 0}}, {0x80, 0, A, 0x01, 0, B}},
      {"PackBits 8: A B B flush", RLPackByteEncode8Bit, {{A, 1}, {B, 1}, {B, 1}, {0, 0}}, {0x02, A, B, B}},
      {"PackBits 16: A B B flush", RLPackByteEncode16Bit, {{A, 1}, {B, 1}, {B, 1}, {0, 0}}, {0x00, 0, A, 0xFF, 0, B}},
      {"own 8: three equal after a literal", RLEncode8Bit, {{A, 1}, {B, 3}, {0, 0}}, {0x80, A, 0x02, B}},
      {"own 32", RLEncode32Bit, {{0x01020304, 2}, {0, 0}}, {0x01, 1, 2, 3, 4}},
      {"RGB", RLEncodeRGB, {{P(9, 1, 2, 3), 1}, {P(255, 4, 5, 6), 1}, {0, 0}}, {0x81, 1, 2, 3, 4, 5, 6}},
      {"ARGB", RLEncodeARGB, {{P(9, 1, 2, 3), 3}, {0, 0}}, {0x02, 9, 1, 2, 3}},
      {"a flush with nothing pending", RLEncode8Bit, {{0, 0}}, {}},
      {"two flushes", RLEncode8Bit, {{A, 1}, {0, 0}, {0, 0}}, {0x80, A}},
      {"packets never cross a flush", RLEncode8Bit, {{A, 2}, {0, 0}, {A, 2}, {0, 0}}, {0x01, A, 0x01, A}},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.encode, c.calls), c.bytes) << c.name;
}

TEST_F(RunLengthTest, A129thDistinctValueWritesTheFullLiteralPacketAtOnce) {
  for (Encoder encode : {RLEncode8Bit, RLPackByteEncode8Bit}) {
    const bool packBits = encode == RLPackByteEncode8Bit;
    const Bytes bytes = Encode([&](UFFileRec* f) {
      // The values 0 to 128 all differ and fit in a byte, so no run can form and the literal
      // packet fills up at 128 values.
      for (std::uint32_t i = 0; i < 129; ++i) encode(f, i, 1);
      // The 129th waits: only the full packet is in the stream.
      EXPECT_EQ(GetOutFilePos(f), 129);
      encode(f, 0, 0);
    });
    // One header and 128 values make 129 bytes; the flush adds a header and the waiting value,
    // which makes 131.
    ASSERT_EQ(bytes.size(), 131u);
    EXPECT_EQ(bytes[0], packBits ? 127 : 255);
    // Value i of the first packet lies at byte i + 1, so byte 128 holds 127, byte 129 is the
    // second header and byte 130 its value, 128.
    EXPECT_EQ(bytes[128], 127);
    EXPECT_EQ(bytes[129], packBits ? 0 : 128);
    EXPECT_EQ(bytes[130], 128);
  }
}

// TGA turns the own convention round: a set top bit means repeat. Most cases put a second packet
// behind the first, so a count that is off by one shows up as a wrong value. In the PackBits case
// two 0x80 bytes yield nothing, 0x01 gives the literals 7 and 8, and 0xFE repeats 9 for 257 - 254
// = 3 values.
TEST_F(RunLengthTest, HeadersOfTheReaders) {
  struct Case {
    const char* name;
    Reader read;
    Bytes bytes;
    std::vector<std::uint32_t> values;
  } cases[] = {
      {"own repeat 7F", RLRead8Bit, {0x7F, 5, 0x80, 6}, [] {
         std::vector<std::uint32_t> v(128, 5);
         v.push_back(6);
         return v;
       }()},
      {"own literal", RLRead8Bit, {0x81, 1, 2, 0x00, 3}, {1, 2, 3}},
      {"TGA repeat FF", RLRead8Bit2, {0xFF, 5, 0x00, 6}, [] {
         std::vector<std::uint32_t> v(128, 5);
         v.push_back(6);
         return v;
       }()},
      {"TGA literal 01", RLRead8Bit2, {0x01, 1, 2, 0x80, 3}, {1, 2, 3}},
      {"TGA 16 bits least significant first", RLReadRev16Bit2, {0x81, 0x34, 0x12}, {0x1234, 0x1234}},
      {"TGA RGB in file order", RLReadRGB2, {0x00, 1, 2, 3}, {P(255, 1, 2, 3)}},
      {"TGA ARGB in file order", RLReadARGB2, {0x80, 1, 2, 3, 4}, {P(1, 2, 3, 4)}},
      {"own 16", RLRead16Bit, {0x01, 0xAB, 0xCD}, {0xABCD, 0xABCD}},
      {"own 32", RLRead32Bit, {0x80, 1, 2, 3, 4}, {0x01020304}},
      {"own RGB", RLReadRGB, {0x80, 7, 8, 9}, {P(255, 7, 8, 9)}},
      {"PackBits 80 is skipped", RLReadPackByteIFF, {0x80, 0x80, 0x01, 7, 8, 0xFE, 9}, {7, 8, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    UFFileRec* in = Input(c.bytes);
    EXPECT_EQ(Read(in, c.read, c.values.size()), c.values) << c.name;
    EXPECT_FALSE(UEAborted()) << c.name;
  }
}

TEST_F(RunLengthTest, EveryEncoderReadsBack) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937 random(7);
  struct Case {
    Encoder encode;
    Reader read;
    std::uint32_t mask;
  } cases[] = {{RLEncode8Bit, RLRead8Bit, 0xFF},
               {RLEncode16Bit, RLRead16Bit, 0xFFFF},
               {RLEncode32Bit, RLRead32Bit, 0xFFFFFFFF},
               {RLEncodeARGB, RLReadARGB, 0xFFFFFFFF},
               {RLEncodeRGB, RLReadRGB, 0xFFFFFF00}};
  for (const Case& c : cases) {
    // Runs of 1 to 300 of few distinct values, so runs and literals mix.
    std::vector<std::uint32_t> values;
    const Bytes bytes = Encode([&](UFFileRec* f) {
      while (values.size() < 5000) {
        // 37 is 0x25, so the words are 0, 0x25252525, 0x4A4A4A4A and 0x6F6F6F6F. All four bytes of
        // a word are equal, which keeps the four values distinct under each case's mask.
        const std::uint32_t v = (random() % 4) * 0x01010101u * 37;
        // Runs above 128 must be split over packets, and equal neighbouring draws join into longer
        // runs.
        const std::uint32_t n = random() % 3 == 0 ? random() % 300 + 1 : 1;
        c.encode(f, v, n);
        values.insert(values.end(), n, v);
      }
      c.encode(f, 0, 0);
    });
    UFFileRec* in = Input(bytes);
    std::vector<std::uint32_t> got = Read(in, c.read, values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      // RGB packets carry no alpha, which is the low byte of the word, and the reader fills in
      // 255: 0x25252525 comes back as 0x252525FF.
      const std::uint32_t want = c.mask == 0xFFFFFF00 ? (values[i] & c.mask) | 0xFF : values[i] & c.mask;
      ASSERT_EQ(got[i], want) << i;
    }
    // No bytes may be left over, so the packets hold exactly the values written.
    EXPECT_TRUE(EndOfInput(in));
  }
}

TEST_F(RunLengthTest, SkippingLeavesTheReaderWhereReadingWould) {
  // Literal, repeat, literal, repeat packets of RGB pixels.
  const Bytes bytes = {0x82, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0x04, 4, 4, 4, 0x80, 5, 5, 5, 0x7F, 6, 6, 6};
  UFFileRec* reference = Input(bytes);
  // The packets hold 3, 5, 1 and 128 pixels. all[skip] is then the pixel that must follow after
  // skipping that many.
  const std::vector<std::uint32_t> all = Read(reference, RLReadRGB, 3 + 5 + 1 + 128);
  // The counts stop inside a literal (1, 2), at packet ends (3, 8, 9) and inside a repeat (4, 7,
  // 10, 100).
  for (std::uint32_t skip : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 9u, 10u, 100u}) {
    UFFileRec* in = Input(bytes);
    RLSkipRGB(in, skip);
    EXPECT_EQ(RLReadRGB(in), all[skip]) << skip;
  }
  UFFileRec* twice = Input(bytes);
  // The first skip leaves one pixel of the literal packet unread. The second takes that one and
  // four of the five repeats, so the decoder must keep its place between calls.
  RLSkipRGB(twice, 2);
  RLSkipRGB(twice, 5);
  EXPECT_EQ(RLReadRGB(twice), all[7]);
}

TEST_F(RunLengthTest, RawDataAndValuesAcrossTheWindow) {
  // A raw count reads the bytes as they are; a pixel whose bytes straddle
  // the end of the 256 KB window still gets alpha 255.
  Bytes bytes(kStreamWindowSize + 8);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  UFFileRec* in = Input(bytes, kRawPixelData);
  // With a window of 262144 bytes this is 262143 / 3 = 87381 pixels, which end at byte 262143. The
  // next pixel has its first byte at the end of the window and the other two beyond it.
  const std::uint32_t straddling = (kStreamWindowSize - 1) / 3;
  RLSkipRGB(in, straddling);
  const std::size_t at = std::size_t(straddling) * 3;
  EXPECT_EQ(RLReadRGB(in), P(255, bytes[at], bytes[at + 1], bytes[at + 2]));
  EXPECT_FALSE(UEAborted());
  UFFileRec* raw = Input({1, 2, 3}, kRawPixelData);
  EXPECT_EQ(Read(raw, RLRead8Bit, 3), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(RunLengthTest, DataEndingInsideAPacket) {
  struct Case {
    Reader read;
    Bytes bytes;
    const char* id;
  } cases[] = {{RLReadRGB, {0x00, 1, 2}, "BFIO 5"},
               {RLRead8Bit, {0x81, 1}, "BFIO 7"},
               {RLRead16Bit, {0x00, 1}, "BFIO 6"}};
  for (const Case& c : cases) {
    // Clears the abort and the error left by the case before, so the id checked below belongs to
    // this case.
    UEInitialize();
    UFFileRec* in = Input(c.bytes);
    // Two reads are needed for {0x81, 1}, whose first value is complete. In the other cases the
    // second read runs while already aborted and must not replace the recorded error.
    Read(in, c.read, 2);
    EXPECT_EQ(ErrorId(), c.id);
    // Once aborted, reads take nothing and give zero values.
    EXPECT_EQ(RLReadRGB(in), P(255, 0, 0, 0));
    EXPECT_EQ(RLRead8Bit(in), 0u);
  }
}

TEST_F(RunLengthTest, NothingIsWrittenWhileAborted) {
  const Bytes bytes = Encode([](UFFileRec* f) {
    RLEncode8Bit(f, 1, 1);
    UESetAborted(true);
    RLEncode8Bit(f, 2, 300);
    // This flush drops the 1 that was pending from before the abort as well, so it cannot turn up
    // in the packet written later.
    RLEncode8Bit(f, 0, 0);
    UESetAborted(false);
    RLEncode8Bit(f, 3, 1);
    RLEncode8Bit(f, 0, 0);
  });
  // The state moved on while nothing was written.
  EXPECT_EQ(bytes, (Bytes{0x80, 3}));
}

}  // namespace
