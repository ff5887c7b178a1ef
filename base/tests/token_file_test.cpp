/*
 * Writes and reads text tokens through TokenFile and checks the exact bytes, the values read back,
 * the line count and the errors raised. TextStream keeps the stream in a string that a test can
 * inspect or make fail, and one test uses a memory stream for more text than a buffer holds.
 * Writer and reader share the stream's position, so a test sets it back to 0 between the two.
 * Malformed input arrives as a TokenException with a code, a line and up to two texts.
 */
#include "base/token_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"

namespace {

// A stream over a string; it can be told to fail its reads.
class TextStream : public Atlas::Strm_Stream {
 public:
  explicit TextStream(std::string text = {}) : text_(std::move(text)) {}
  // All or nothing: a read that passes the end throws before it copies a byte or moves the
  // position, so a reader must ask for no more than is left.
  void Read(void* buffer, std::uint32_t count) override {
    if (failReads || position_ + count > text_.size()) throw Atlas::FS_ReadErrorX();
    std::memcpy(buffer, text_.data() + position_, count);
    position_ += count;
  }
  // The string grows only when the write passes its end; a write in the middle replaces bytes and
  // keeps those after it.
  void Write(const void* buffer, std::uint32_t count) override {
    if (text_.size() < position_ + count) text_.resize(position_ + count);
    std::memcpy(text_.data() + position_, buffer, count);
    position_ += count;
  }
  void SetPosition(std::uint32_t position) override { position_ = position; }
  std::uint32_t GetPosition() override { return position_; }
  std::uint32_t GetSize() override { return std::uint32_t(text_.size()); }
  void Reserve(std::uint32_t) override {}

  const std::string& Text() const { return text_; }
  bool failReads = false;

 private:
  std::string text_;
  std::uint32_t position_ = 0;
};

std::string Str(const FWString& text) { return std::string(text.Data(), text.Length()); }

TEST(TokenFile, WrittenTokensReadBackTheSame) {
  TextStream stream;
  {
    TokenFile out(stream);
    out.WriteCString("mesh");
    out.Spaces(1);
    out.WriteQuoted("two words", '"');
    out.Tabs(1);
    out.WriteInteger(-42);
    out.Spaces(2);
    out.WriteFloat(1.25);
    // False ends the line with CR LF, true with a lone LF, as the expected text below shows.
    out.NewLine(false);
    // The token is filled up to five characters, so two blanks follow end.
    out.WriteToken("end", 5, 1);
    out.WriteFloatPrecision(2.0, 3);
    out.NewLine(true);
  }
  EXPECT_EQ(stream.Text(), "mesh \"two words\"\t-42  1.25\r\nend  2.0\n");

  stream.SetPosition(0);
  TokenFile in(stream);
  FWStr<255> word;
  in.ExpectToken("mesh");
  ASSERT_TRUE(in.ReadString(word, '"'));
  EXPECT_EQ(Str(word), "two words");
  EXPECT_EQ(in.ReadInteger(), -42);
  EXPECT_FLOAT_EQ(float(in.ReadFloat()), 1.25f);
  // Line counts the line ends taken so far, starting from 0. It is 1 here because the CR LF behind
  // 1.25 went with the number.
  EXPECT_EQ(in.Line(), 1);
  in.ReadWordOrThrow(word);
  EXPECT_EQ(Str(word), "end");
  // Token still holds the word last read, without reading on.
  EXPECT_EQ(Str(in.Token()), "end");
  EXPECT_DOUBLE_EQ(in.ReadFloat(), 2.0);
  EXPECT_FALSE(in.ReadWord(word));
  EXPECT_TRUE(in.AtEnd());
}

// Runs body over a reader on text and returns the exception by value, so that a test can look at
// its code, line and texts. If nothing is thrown, the test is marked as failed and an exception
// with zeros lets the caller go on.
template <class Body>
TokenException Thrown(const std::string& text, Body body) {
  TextStream stream(text);
  TokenFile file(stream);
  try {
    body(file);
  } catch (const TokenException& e) {
    return e;
  }
  ADD_FAILURE() << "no TokenException for " << text;
  return TokenException(0, 0);
}

TEST(TokenFile, MalformedTextGivesCodeAndLine) {
  auto e = Thrown("a\nb\n1.2.3\n", [](TokenFile& f) {
    f.SkipWord();
    f.SkipWord();
    f.ReadFloat();
  });
  EXPECT_EQ(e.code, TokenException::kNotANumber);
  // Two line ends lie before the number and the one that closes it is already taken, which makes
  // 3.
  EXPECT_EQ(e.line, 3);
  EXPECT_EQ(Str(e.text), "1.2.3");

  e = Thrown("12a", [](TokenFile& f) {
    FWStr<255> w;
    f.ReadWord(w);
    // ReadWord accepts 12a as a word; only the conversion to an integer refuses it.
    f.ParseInteger(w);
  });
  EXPECT_EQ(e.code, TokenException::kNotAnInteger);
  EXPECT_EQ(Str(e.text), "12a");

  e = Thrown("\r\nvertex", [](TokenFile& f) { f.ExpectToken("face"); });
  EXPECT_EQ(e.code, TokenException::kUnexpectedToken);
  EXPECT_EQ(e.line, 1);
  // The first text is what was found, the second what was expected.
  EXPECT_EQ(Str(e.text), "vertex");
  EXPECT_EQ(Str(e.secondText), "face");

  e = Thrown("  \"open", [](TokenFile& f) {
    FWStr<255> s;
    f.ReadString(s, '"');
  });
  EXPECT_EQ(e.code, TokenException::kOpenString);
  // The text read so far comes without its opening quote.
  EXPECT_EQ(Str(e.text), "open");

  // At the end of the text ReadInteger and ReadWordOrLine throw, whereas ReadWord just returns
  // false.
  e = Thrown("   ", [](TokenFile& f) { f.ReadInteger(); });
  EXPECT_EQ(e.code, TokenException::kTokenMissing);
  e = Thrown("", [](TokenFile& f) {
    FWStr<255> w;
    f.ReadWordOrLine(w, 10);
  });
  EXPECT_EQ(e.code, TokenException::kTokenMissing);

  TextStream failing("abc");
  failing.failReads = true;
  // The reader is built outside the try block, so its constructor must not touch the stream. The
  // stream's own FS_ReadErrorX has to come out of ReadChar as a TokenException.
  TokenFile file(failing);
  try {
    file.ReadChar();
    ADD_FAILURE() << "a failing stream must raise";
  } catch (const TokenException& ex) {
    EXPECT_EQ(ex.code, TokenException::kStreamFailed);
  }
}

TEST(TokenFile, LinesAreCountedByTheFirstLineEnd) {
  TextStream crlf("a\r\nb\r\nc\r\n");
  TokenFile first(crlf);
  while (first.ReadChar() != -1) {
  }
  EXPECT_EQ(first.Line(), 3);

  // The first line end is a CR, so from then on only CRs count: the LF after b is passed over and
  // the total is 2.
  TextStream mixed("a\rb\nc\r");
  TokenFile second(mixed);
  while (second.ReadChar() != -1) {
  }
  EXPECT_EQ(second.Line(), 2);
}

TEST(TokenFile, WordsDelimitersIdentifiersAndLines) {
  TextStream blanks("   ");
  TokenFile empty(blanks);
  FWStr<255> word;
  EXPECT_FALSE(empty.ReadWord(word));

  // The word holds 255 letters. One more is taken to find it full and is dropped, so 300 - 256 =
  // 44 are left for the next word.
  TextStream longWord(std::string(300, 'x') + " y");
  TokenFile lw(longWord);
  ASSERT_TRUE(lw.ReadWord(word));
  EXPECT_EQ(word.Length(), 255u);
  ASSERT_TRUE(lw.ReadWord(word));
  EXPECT_EQ(word.Length(), 44u);  // the 256th letter is lost

  TextStream delimited("abc= {x}");
  TokenFile d(delimited);
  std::vector<std::string> tokens;
  while (d.ReadDelimited(word, "={}")) tokens.push_back(Str(word));
  // Each delimiter is a token of its own even without blanks around it, and the blank itself is
  // dropped.
  EXPECT_EQ(tokens, (std::vector<std::string>{"abc", "=", "{", "x", "}"}));

  TextStream mixed("  -- name_2:  x=-1.5e3;\r\n  rest of line  \r\nnext");
  TokenFile m(mixed);
  // Each reader skips what cannot start its own kind of token: the dashes before name, the
  // underscore before 2, and the colon, blanks and x= before the number.
  ASSERT_TRUE(m.ReadIdentifier(word));
  EXPECT_EQ(Str(word), "name");
  ASSERT_TRUE(m.ReadNumberText(word));
  EXPECT_EQ(Str(word), "2");
  EXPECT_DOUBLE_EQ(m.ReadFloat(), -1500.0);
  m.SkipLine();
  // 13 is the code of CR, which ends the text here. Leading blanks are skipped and trailing ones
  // kept.
  m.ReadWordOrLine(word, 13);
  EXPECT_EQ(Str(word), "rest of line  ");
  EXPECT_TRUE(m.SkipUntilWord("next"));
  // The search runs to the end of the text and reports failure there.
  EXPECT_FALSE(m.SkipUntilWord("more"));

  // Bytes above 127 do not make a word, and the plain t between them is not returned as one
  // either.
  TextStream high("\xc3\xa9t\xc3\xa9");
  TokenFile h(high);
  EXPECT_FALSE(h.ReadWord(word));
}

// A larger file through a memory stream: more than one buffer of tokens.
TEST(TokenFile, ManyTokensRoundTripThroughAMemoryStream) {
  Atlas::Strm_MemoryStream stream;
  std::vector<std::string> written;
  {
    TokenFile out(stream);
    for (int i = 0; i < 12000; ++i) {
      written.push_back("v" + std::to_string(i));
      out.WriteCString(written.back().c_str());
      out.Spaces(1);
      out.WriteInteger(i * 7 - 500);
      // Even rounds end in CR LF and odd ones in a lone LF. Round 0 comes first, so CR LF becomes
      // the counted kind.
      out.NewLine(i % 2 == 1);
    }
  }
  // Without this the test could pass without the reader ever refilling its buffer.
  ASSERT_GT(stream.Size(), TokenFile::kBufferSize);
  stream.SetPosition(0);
  TokenFile in(stream);
  FWStr<255> word;
  for (int i = 0; i < 12000; ++i) {
    ASSERT_TRUE(in.ReadWord(word)) << i;
    ASSERT_EQ(Str(word), written[i]);
    ASSERT_EQ(in.ReadInteger(), i * 7 - 500);
  }
  EXPECT_FALSE(in.ReadWord(word));
  EXPECT_EQ(in.Line(), 6000);  // CR LF pairs count; the lone LF lines do not
}

TEST(TokenFile, ParseFloatSwapsSeparatorsOnce) {
  TextStream stream;
  TokenFile f(stream);
  EXPECT_DOUBLE_EQ(f.ParseFloat(FWStr<31>("1.5")), 1.5);
  // Either a point or a comma is taken as the decimal mark.
  EXPECT_DOUBLE_EQ(f.ParseFloat(FWStr<31>("1,5")), 1.5);
  EXPECT_EQ(f.ParseInteger(FWStr<31>("-17")), -17);
}

TEST(TokenFile, FieldsAndFilters) {
  struct Upper : TokenOutputFilter {
    // The cast matters because toupper is undefined for negative values, which a signed char can
    // hold.
    char Map(char c) override { return char(std::toupper(static_cast<unsigned char>(c))); }
  };
  // The reader owns the filter, so the count lives in the test and is reached by reference; it can
  // be read whatever becomes of the filter.
  struct Counter : TokenInputFilter {
    explicit Counter(int& seen) : seen(seen) {}
    bool Observe(int) override { return ++seen, true; }
    int& seen;
  };
  TextStream stream;
  TokenFile out(stream);
  // The last argument places the blanks: 2 puts them in front, 1 behind. A text wider than its
  // field is written whole, as abc in a field of 2. The four blanks between 7 and 0.5 are two
  // behind the integer and two before the float.
  out.WriteField(FWStr<31>("abc"), 6, 2);
  out.WriteField(FWStr<31>("abc"), 2, 1);
  out.WriteIntegerField(7, 3, 1);
  out.WriteFloatField(0.5, 2, 5, 2);
  // The filter applies from here on, so the fields written before stay in lower case.
  out.SetOutputFilter(std::make_unique<Upper>());
  out.WriteCString("|tail");
  EXPECT_EQ(stream.Text(), "   abcabc7    0.5|TAIL");

  stream.SetPosition(0);
  int seen = 0;
  TokenFile in(stream);
  in.SetInputFilter(std::make_unique<Counter>(seen));
  EXPECT_EQ(in.SkipTo('|'), '|');
  // 17 characters precede the bar, and the bar itself is observed and consumed too. Position
  // counts characters handed out, not what the buffer has fetched.
  EXPECT_EQ(seen, 18);
  EXPECT_EQ(in.Position(), 18u);
}

}  // namespace
