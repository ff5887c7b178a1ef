// The OBJ and MTL line tokenizer: token kinds, line ends and numbering,
// the fixed window, raw rest-of-line text and statement continuation.
#include "animator/translators/obj/obj_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;

namespace {

// Holds the bytes, the stream over them and the tokenizer together for as long as a test reads
// tokens.
struct Text {
  explicit Text(std::string s) : bytes(std::move(s)), stream(bytes.data(), std::uint32_t(bytes.size())) {
    tokens.Open(stream);
  }
  // The order of the members matters: the stream is built from a pointer into bytes, so bytes must
  // be initialized first.
  std::string bytes;
  Atlas::Strm_MemoryStream stream;
  ObjTokenizer tokens;
};

// "W:text", "I:n", "R:x", "C:c", "EOL", "EOF" for every token up to the end.
std::vector<std::string> Kinds(const std::string& text) {
  Text t(text);
  std::vector<std::string> out;
  for (;;) {
    ObjToken k;
    t.tokens.NextToken(k);
    switch (k.kind) {
      case ObjToken::Word: out.push_back("W:" + std::string(k.text)); break;
      case ObjToken::Integer: out.push_back("I:" + std::to_string(k.intValue)); break;
      case ObjToken::Real: out.push_back("R:" + std::to_string(k.realValue)); break;
      case ObjToken::Character: out.push_back(std::string("C:") + k.character); break;
      case ObjToken::EndOfLine: out.push_back("EOL"); break;
      // This is the only way out of the loop, so the tokenizer has to deliver an end of file for
      // any input.
      default: out.push_back("EOF"); return out;
    }
  }
}

using V = std::vector<std::string>;

// A minus starts a new token, so "1-2" is 1 and -2, while a sign or point without digits is a
// plain character. Digits that run into letters make a word, as in "3ds". "#" is an ordinary
// character here and comments are left to the caller. An integer too large for 32 bits stops at
// 2147483647.
TEST(ObjTokenizer, TokenKinds) {
  EXPECT_EQ(Kinds("1.5e-3"), (V{"R:" + std::to_string(1.5e-3), "EOF"}));
  EXPECT_EQ(Kinds("1-2"), (V{"I:1", "I:-2", "EOF"}));
  EXPECT_EQ(Kinds("- ."), (V{"C:-", "C:.", "EOF"}));
  EXPECT_EQ(Kinds("3ds -type map_Kd $x_1.y"), (V{"W:3ds", "W:-type", "W:map_Kd", "W:$x_1.y", "EOF"}));
  EXPECT_EQ(Kinds("f 1/2//3 # x\n"), (V{"W:f", "I:1", "C:/", "I:2", "C:/", "C:/", "I:3", "C:#", "W:x", "EOL", "EOF"}));
  EXPECT_EQ(Kinds("-7 2.75 12345678901"), (V{"I:-7", "R:" + std::to_string(2.75), "I:2147483647", "EOF"}));
  // A zero byte reads as a blank.
  EXPECT_EQ(Kinds(std::string("v\0" "1", 3)), (V{"W:v", "I:1", "EOF"}));
}

TEST(ObjTokenizer, LineEndsAndNumbers) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> lines;  // the line of each word
  } cases[] = {
      {"a\r\nb\r\nc", {1, 2, 3}},
      {"a\n\nb\nc", {1, 3, 4}},
      {"a\rb\r\rc", {1, 2, 4}},
      {"\n\na", {3}},
  };
  for (const Case& c : cases) {
    Text t(c.text);
    std::vector<std::int32_t> lines;
    // The comma reads the token first and tests it second, so the end of file is never looked at
    // in the body.
    for (ObjToken k; t.tokens.NextToken(k), k.kind != ObjToken::EndOfFile;)
      if (k.kind == ObjToken::Word) lines.push_back(t.tokens.LineNumber());
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

// The "g " takes two bytes of the window, so the first piece has kWindow - 2 characters. The 40000
// must exceed that, and the rest must fit into one more piece.
TEST(ObjTokenizer, ALineLongerThanTheWindowComesInPieces) {
  std::string line(40000, 'x');
  Text t("g " + line + "\nv 1 2 3\n");
  std::string piece;
  ObjToken k;
  t.tokens.NextToken(k);
  ASSERT_EQ(k.text, "g");
  t.tokens.RestOfLine(piece, false);
  EXPECT_EQ(piece.size(), ObjTokenizer::kWindow - 2);
  t.tokens.RestOfLine(piece, false);
  EXPECT_EQ(piece, std::string(40000 - (ObjTokenizer::kWindow - 2), 'x'));
  // The last piece also took the line end, so the next token is the "v" and no end of line comes
  // between.
  t.tokens.NextToken(k);
  EXPECT_EQ(k.text, "v");
  float x = 0, y = 0, z = 0;
  EXPECT_EQ(t.tokens.ReadFloats(&x, &y, &z), 3);
  EXPECT_EQ(z, 3.0f);
}

TEST(ObjTokenizer, RestOfLineUngetAndTheLastLineWithoutEnd) {
  Text t("g  two words \t\r\nusemtl red");
  ObjToken k;
  t.tokens.NextToken(k);
  t.tokens.NextToken(k);
  // "two" was already read; putting it back lets the text start with it again. The blanks, the tab
  // and the CR around the text are dropped.
  t.tokens.UngetToken();
  std::string text;
  t.tokens.RestOfLine(text, true);
  EXPECT_EQ(text, "two words");
  t.tokens.NextToken(k);
  EXPECT_EQ(t.tokens.LineNumber(), 2);
  t.tokens.RestOfLine(text, false);
  EXPECT_EQ(text, "red");
  t.tokens.NextToken(k);
  EXPECT_EQ(k.kind, ObjToken::EndOfFile);
  EXPECT_FALSE(t.tokens.SkipLine());
}

TEST(ObjTokenizer, StatementsGoOnAfterABackslash) {
  Text t("v 1 2 \\\n 3\nv");
  ObjToken k;
  t.tokens.NextToken(k);
  std::vector<double> values;
  while (t.tokens.NextStatementToken(k)) values.push_back(k.realValue);
  // The numbers arrive as integers, yet realValue is filled for them too.
  EXPECT_EQ(values, (std::vector<double>{1, 2, 3}));
  // The loop has consumed the end of its statement, so the next token is already the word of the
  // next line.
  t.tokens.NextToken(k);
  EXPECT_EQ(k.text, "v");

  Text bad("v 1 \\ 2\n");
  bad.tokens.NextToken(k);
  // This call takes the 1. The next one meets the backslash, which only a line end may follow.
  bad.tokens.NextStatementToken(k);
  try {
    bad.tokens.NextStatementToken(k);
    FAIL() << "the continuation was taken";
  } catch (const Bab_FormatErrorX& e) {
    EXPECT_STREQ(e.Text(), "Invalid data after line continuation (line 1)");
  }
}

}  // namespace
