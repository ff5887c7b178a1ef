// Movie sample coding: the Animation codec's lines at every depth and the
// uncompressed units, as byte tables.
#include <gtest/gtest.h>

#include <functional>

#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFileInternal.h"
#include "renderer/services/quicktime/QTSampleCoding.h"
#include "renderer_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Coder = void (*)(UFFileRec*, std::uint32_t, std::uint32_t, bool);

class QTSampleCodingTest : public RendererTest {
 protected:
  // The bytes the calls write into a fresh stream.
  Bytes Coded(const std::function<void(UFFileRec*)>& calls) {
    const std::string path = Scratch() + "sample";
    UFFileRec* file = UFMakeRecord(path.c_str());
    EXPECT_TRUE(CreateOutFile(file, 0, 0));
    calls(file);
    // The file is closed before ReadBytes opens the same path, so what is compared is the finished
    // file.
    CloseOutFile(file);
    UFReleaseFile(file);
    EXPECT_FALSE(UEAborted());
    return ReadBytes(path);
  }
  // One line of values, each with count 1, ended.
  Bytes Line(Coder coder, const std::vector<std::uint32_t>& values, bool raw = false) {
    return Coded([&](UFFileRec* f) {
      for (std::uint32_t v : values) coder(f, v, 1, raw);
      // A count of 0 ends the line: it makes the coder write what it still holds and the line's
      // closing bytes.
      coder(f, 0, 0, raw);
    });
  }
};

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Units are stored with the high byte first, whatever the byte order of the machine.
Bytes Unit32(std::uint32_t v) {
  return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

TEST_F(QTSampleCodingTest, AnimationLinesAtDepth32) {
  const std::uint32_t A = 0xFF102030, B = 0x80405060, P = 0xFFAABBCC;
  // A line opens with a skip byte, one more than the pixels skipped, so 0x01 skips none. A
  // negative code repeats one unit (0xFE is -2), a positive one counts the units that follow, and
  // 0xFF ends the line.
  EXPECT_EQ(Line(WriteQTMoviePixel32, {A, A, B}), (Bytes{0x01, 0xFE} + Unit32(A) + Bytes{0x01} + Unit32(B) + Bytes{0xFF}));

  const Bytes run300 = Coded([&](UFFileRec* f) {
    WriteQTMoviePixel32(f, P, 300, false);
    WriteQTMoviePixel32(f, 0, 0, false);
  });
  // A repeat code reaches at most -128, so 300 is split into 128 + 128 + 44: 0x80, 0x80 and 0xD4,
  // which is -44.
  EXPECT_EQ(run300, (Bytes{0x01, 0x80} + Unit32(P) + Bytes{0x80} + Unit32(P) + Bytes{0xD4} + Unit32(P) + Bytes{0xFF}));
  const Bytes run129 = Coded([&](UFFileRec* f) {
    WriteQTMoviePixel32(f, P, 129, false);
    WriteQTMoviePixel32(f, 0, 0, false);
  });
  // The one pixel left over from 129 must go out as a single literal unit: a repeat of one would
  // be coded 0xFF, and that ends the line.
  EXPECT_EQ(run129, (Bytes{0x01, 0x80} + Unit32(P) + Bytes{0x01} + Unit32(P) + Bytes{0xFF}));

  // Runs given one pixel at a time code as one given at once.
  std::vector<std::uint32_t> equal(300, P);
  EXPECT_EQ(Line(WriteQTMoviePixel32, equal), run300);

  // A literal code reaches at most 127 (0x7F). The 128th different pixel therefore needs a code of
  // its own, which the loop inserts after pixel 126.
  for (std::uint32_t n : {127u, 128u}) {
    SCOPED_TRACE(n);
    std::vector<std::uint32_t> different;
    Bytes want = {0x01, 0x7F};
    for (std::uint32_t i = 0; i < n; ++i) {
      different.push_back(i);
      want = want + Unit32(i);
      if (i == 126 && n == 128) want = want + Bytes{0x01};
    }
    EXPECT_EQ(Line(WriteQTMoviePixel32, different), (want + Bytes{0xFF}));
  }
}

TEST_F(QTSampleCodingTest, AnimationUnitsAtDepths24And16) {
  // At depth 24 the alpha byte is dropped and each unit has three bytes; 0xFD repeats one of them
  // three times.
  EXPECT_EQ(Line(WriteQTMoviePixel24, {0xFF112233, 0xFF112233, 0xFF112233, 0x00445566}),
            (Bytes{0x01, 0xFD, 0x11, 0x22, 0x33, 0x01, 0x44, 0x55, 0x66, 0xFF}));
  EXPECT_EQ(Line(WriteQTMoviePixel16, {0x7C00, 0x03E0, 0x03E0}),
            (Bytes{0x01, 0x01, 0x7C, 0x00, 0xFE, 0x03, 0xE0, 0xFF}));
}

TEST_F(QTSampleCodingTest, EightBitIndicesGoInGroupsOfFour) {
  // The code counts groups of four indices and not single ones: five indices make two groups, the
  // second filled up with zeros.
  EXPECT_EQ(Line(WriteQTMoviePixel8, {1, 2, 3, 4, 5}), (Bytes{0x01, 0x02, 1, 2, 3, 4, 5, 0, 0, 0, 0xFF}));
  // A run of equal indices given at once: whole groups repeat.
  const Bytes run = Coded([](UFFileRec* f) {
    WriteQTMoviePixel8(f, 9, 1, false);
    WriteQTMoviePixel8(f, 7, 10, false);
    WriteQTMoviePixel8(f, 0, 0, false);
  });
  // Groups (9 7 7 7), (7 7 7 7), (7 7 7 0).
  EXPECT_EQ(run, (Bytes{0x01, 0x03, 9, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 0, 0xFF}));
}

TEST_F(QTSampleCodingTest, OneBitWordsCarryTheirOwnSkipBytes) {
  // The unit is a 16-bit word made of two values, so three values give two words, the last filled
  // with 0x00. The high bit in 0x80 starts a new line, so no 0xFF closes it.
  EXPECT_EQ(Line(WriteQTMoviePixel1, {0xA1, 0xB2, 0xC3}), (Bytes{0x80, 0x02, 0xA1, 0xB2, 0xC3, 0x00}));
  // The equal words AA BB become one repeat. The 0x00 after them is the next skip byte: without
  // its high bit, the code that follows continues the same line.
  EXPECT_EQ(Line(WriteQTMoviePixel1, {0xAA, 0xBB, 0xAA, 0xBB, 0xCC, 0xDD}),
            (Bytes{0x80, 0xFE, 0xAA, 0xBB, 0x00, 0x01, 0xCC, 0xDD}));
  // Two lines: each starts again with 0x80.
  const Bytes two = Coded([](UFFileRec* f) {
    for (int line = 0; line < 2; ++line) {
      WriteQTMoviePixel1(f, 0xF0, 2, false);
      WriteQTMoviePixel1(f, 0, 0, false);
    }
  });
  EXPECT_EQ(two, (Bytes{0x80, 0x01, 0xF0, 0xF0, 0x80, 0x01, 0xF0, 0xF0}));
}

TEST_F(QTSampleCodingTest, RawUnits) {
  const std::vector<std::uint32_t> line = {0xFF010203, 0xFF010203, 0x00040506, 0x00070809, 0xFF0A0B0C};
  const Bytes raw24 = Line(WriteQTMoviePixel24, line, true);
  EXPECT_EQ(raw24.size(), 3 * line.size());
  // Raw units have no codes and no end mark. Alpha is dropped at depth 24, indices are still
  // filled up to four bytes and one-bit values to two, as the cases below show.
  EXPECT_EQ(raw24, (Bytes{1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(Line(WriteQTMoviePixel32, {0x11223344}, true), (Bytes{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(Line(WriteQTMoviePixel16, {0x1234, 0x5678}, true), (Bytes{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(Line(WriteQTMoviePixel8, {1, 2, 3, 4, 5}, true), (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
  EXPECT_EQ(Line(WriteQTMoviePixel1, {0xAB, 0xCD, 0xEF}, true), (Bytes{0xAB, 0xCD, 0xEF, 0x00}));
}

TEST_F(QTSampleCodingTest, ALineCutShortLeavesNoStateBehind) {
  // A line given pixels but never ended (a frame stopped midway) is
  // forgotten by the reset; the next line codes as if it came first.
  Coded([](UFFileRec* f) {
    WriteQTMoviePixel32(f, 5, 3, false);
    WriteQTMoviePixel8(f, 1, 1, false);
    WriteQTMoviePixel1(f, 0xFF, 1, false);
  });
  // The coders keep their pending pixels outside the file record, so closing the file does not
  // drop them. Without this call they would come out at the start of the next line.
  ResetQTMoviePixelCoders();
  EXPECT_EQ(Line(WriteQTMoviePixel8, {1, 2}), (Bytes{0x01, 0x01, 1, 2, 0, 0, 0xFF}));
  EXPECT_EQ(Line(WriteQTMoviePixel1, {0xA1}), (Bytes{0x80, 0x01, 0xA1, 0x00}));
}

}  // namespace
