/*
 * Writes small texts to a scratch file and reads them back word by word, number by number or line
 * by line. The calls share the position held for the file, so their order has to follow the text.
 * Reading a word or integer stays on the current line, and the Ln calls go on to the next one.
 * Input that is malformed, used up or missing gives an empty string or 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "renderer/services/files/TextReader.h"
#include "renderer_fixture.h"

namespace {

// Strings carry their length in byte 0 and have no terminator to rely on, so the length builds the
// copy. One byte of length allows 255 characters at most.
std::string Str(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class TextReaderTest : public RendererTest {
 protected:
  // The caller has to pass the record to Close. Each call rewrites the same settings.txt, so a
  // test closes one text before it opens the next.
  UFFileRec* Open(const std::string& text) {
    WriteBytes(Scratch() + "settings.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
    UFFileRec* file = nullptr;
    UFGetPathFile((Scratch() + "settings.txt").c_str(), &file);
    TextOpenInFile(file);
    return file;
  }
  void Close(UFFileRec* file) {
    TextCloseInFile(file);
    UFReleaseFile(file);
  }
};

TEST_F(TextReaderTest, MixedLineEndsAndALongLineReadTokenByToken) {
  // 300 characters: tokens of 9 characters and a space, the last one "END".
  std::string longLine;
  for (int i = 0; longLine.size() < 296; ++i) {
    // Dropping the leading 1 of a nine-digit number leaves eight digits padded with zeros: i = 7
    // gives "w00000007".
    std::string t = "w" + std::to_string(100000000 + i).substr(1);
    longLine += t + " ";
  }
  // Thirty tokens make 300 characters. The cut to 296 shortens the last one to "w00000", and "
  // END" then fills the line to 300 again.
  longLine.resize(296, 'z');
  longLine = longLine.substr(0, 296) + " END";
  ASSERT_EQ(longLine.size(), 300u);
  // The lines end in CR, LF, LF CR and CR LF, and each of these counts as one end: a single
  // TextReadLn after CULLGROUPS reaches the long line.
  UFFileRec* file = Open("BLOCKSIZE, 64\rRTSHADOW\t1\nCULLGROUPS 0\n\r" + longLine + "\r\nCACHEMEMORY -12x\n");

  EXPECT_EQ(Str(TextReadWord(file)), "BLOCKSIZE");
  EXPECT_EQ(TextReadLnInt(file), 64);
  EXPECT_EQ(Str(TextReadWord(file)), "RTSHADOW");
  EXPECT_EQ(TextReadLnInt(file), 1);
  EXPECT_EQ(Str(TextReadWord(file)), "CULLGROUPS");
  EXPECT_EQ(TextReadInt(file), 0);
  EXPECT_EQ(Str(TextReadWord(file)), "");  // never moves to the next line
  TextReadLn(file);

  // Every token of the long line comes out whole, the last one topped up from beyond 255.
  std::string joined;
  for (;;) {
    std::string token = Str(TextReadWord(file));
    if (token.empty()) break;
    joined += token + " ";
  }
  std::string expected;
  for (std::size_t start = 0; start < longLine.size();) {
    std::size_t space = longLine.find(' ', start);
    if (space == std::string::npos) space = longLine.size();
    if (space > start) expected += longLine.substr(start, space - start) + " ";
    start = space + 1;
  }
  EXPECT_EQ(joined, expected);
  TextReadLn(file);

  EXPECT_EQ(Str(TextReadWord(file)), "CACHEMEMORY");
  EXPECT_EQ(TextReadLnInt(file), -12);
  EXPECT_TRUE(TextEndOfInput(file));
  EXPECT_FALSE(UEAborted());
  Close(file);
}

TEST_F(TextReaderTest, LongTokenIsCutAndItsRestSkipped) {
  std::string token(280, 't');
  UFFileRec* file = Open(token + ",next\nlast");
  EXPECT_EQ(Str(TextReadWord(file)), std::string(255, 't'));
  EXPECT_EQ(Str(TextReadWord(file)), "next");
  TextReadLn(file);
  EXPECT_EQ(Str(TextReadLnString(file)), "last");
  EXPECT_TRUE(TextEndOfInput(file));
  Close(file);
}

TEST_F(TextReaderTest, IntegerTokens) {
  // A number stops at its first non-digit, so "-12x" is -12. A lone minus gives 0, and so does
  // "+7", as a plus sign is not accepted.
  UFFileRec* file = Open("-12x - +7 0042 -");
  EXPECT_EQ(TextReadInt(file), -12);
  EXPECT_EQ(TextReadInt(file), 0);
  EXPECT_EQ(TextReadInt(file), 0);
  EXPECT_EQ(TextReadInt(file), 42);
  EXPECT_EQ(TextReadInt(file), 0);
  EXPECT_EQ(TextReadInt(file), 0);  // no token left
  Close(file);
}

TEST_F(TextReaderTest, RealsAndStrings) {
  // 1e400 is beyond a double's range and reads as 0, like "nan".
  UFFileRec* file = Open("1e400\nnan\n2.5\n-0\n  leading spaces, kept\nlast");
  EXPECT_EQ(TextReadLnReal(file), 0.0);
  EXPECT_EQ(TextReadLnReal(file), 0.0);
  EXPECT_EQ(TextReadLnReal(file), 2.5);
  double negativeZero = TextReadLnReal(file);
  // -0.0 compares equal to 0.0, so the sign bit has to be tested.
  EXPECT_FALSE(std::signbit(negativeZero));
  EXPECT_EQ(Str(TextReadLnString(file)), "  leading spaces, kept");
  EXPECT_EQ(Str(TextReadLnString(file)), "last");
  EXPECT_TRUE(TextEndOfInput(file));
  Close(file);
}

TEST_F(TextReaderTest, SeparatorOnlyLinesAndTheEnd) {
  UFFileRec* file = Open(" , ,\t\nX\n , ");
  EXPECT_EQ(Str(TextReadWord(file)), "");
  EXPECT_FALSE(TextEndOfInput(file));  // not the last line
  TextReadLn(file);
  EXPECT_EQ(Str(TextReadWord(file)), "X");
  TextReadLn(file);
  EXPECT_EQ(Str(TextReadWord(file)), "");
  EXPECT_TRUE(TextEndOfInput(file));
  Close(file);
  file = Open("");
  EXPECT_TRUE(TextEndOfInput(file));
  EXPECT_EQ(Str(TextReadWord(file)), "");
  Close(file);
}

TEST_F(TextReaderTest, MissingFileReadsAsEmptyAfterTheReport) {
  UFFileRec* file = nullptr;
  UFGetPathFile((Scratch() + "missing.txt").c_str(), &file);
  TextOpenInFile(file);
  EXPECT_EQ(ErrorId(), "ANIO 9");
  EXPECT_TRUE(TextEndOfInput(file));
  EXPECT_EQ(TextReadLnInt(file), 0);
  EXPECT_EQ(TextReadLnReal(file), 0.0);
  EXPECT_EQ(Str(TextReadWord(file)), "");
  Close(file);
}

}  // namespace
