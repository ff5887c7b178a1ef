#include "renderer/services/files/TextReader.h"

#include <cstdlib>
#include <cstring>

#include "base/c_number_text.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

// The reader's state.  A line longer than 255 characters keeps its first 255
// in the buffer; while lineLength exceeds 255 the excess is the number of
// characters not yet loaded, which stand in the stream right behind the buffer.
struct TextState {
  PString line;
  std::int64_t lineLength = 0;
  std::int64_t nextLine = 0;
};

TextState gText;

bool IsSeparator(unsigned char c) { return c == ' ' || c == ',' || c == '\t'; }

// Consumes the line end that starts with c (the pair CR LF or LF CR counts as one).
void ConsumeLineEnd(UFFileRec* file, std::uint8_t c) {
  std::uint8_t pair = c == '\n' ? '\r' : '\n';
  if (!EndOfInput(file) && NextByte(file) == pair) SkipBytes(file, 1);
}

void DropFront(int n) {
  unsigned char* line = gText.line;
  std::memmove(line + 1, line + 1 + n, line[0] - n);
  line[0] = static_cast<unsigned char>(line[0] - n);
}

void TopUp(UFFileRec* file) {
  if (gText.lineLength <= kPStrMax) return;
  std::int64_t room = kPStrMax - gText.line[0];
  std::int64_t k = gText.lineLength - kPStrMax;
  if (k > room) k = room;
  if (k <= 0) return;
  ReadSmallBlockForward(file, gText.line + 1 + gText.line[0], static_cast<std::uint32_t>(k));
  gText.line[0] = static_cast<unsigned char>(gText.line[0] + k);
  gText.lineLength -= k;
}

// Removes n characters from the front and loads more of the line behind them.
void Consume(UFFileRec* file, int n) {
  DropFront(n);
  TopUp(file);
}

// Removes leading commas and characters up to space.
void Trim(UFFileRec* file) {
  while (!UEAborted()) {
    if (gText.line[0] == 0) TopUp(file);
    int n = 0;
    while (n < gText.line[0] && (gText.line[1 + n] <= ' ' || gText.line[1 + n] == ',')) ++n;
    if (n == 0) return;
    Consume(file, n);
  }
}

int SeparatorAt() {
  int at = 0;
  while (at < gText.line[0] && !IsSeparator(gText.line[1 + at])) ++at;
  return at;
}

}  // namespace

void TextOpenInFile(UFFileRec* file) {
  gText = TextState{};
  OpenInFile(file);
  TextReadLn(file);
}

void TextCloseInFile(UFFileRec* file) { CloseInFile(file); }

bool TextEndOfInput(UFFileRec* file) {
  return UEAborted() || (gText.line[0] == 0 && EndOfInput(file));
}

void TextReadLn(UFFileRec* file) {
  gText.line[0] = 0;
  gText.lineLength = 0;
  if (EndOfInput(file)) {
    gText.nextLine = GetInFilePos(file);
    return;
  }
  if (GetInFilePos(file) != gText.nextLine) SetInFilePos(file, gText.nextLine);
  bool ended = false;
  while (!EndOfInput(file)) {
    std::uint8_t c = ReadByte(file);
    if (c == '\r' || c == '\n') {
      ConsumeLineEnd(file, c);
      ended = true;
      break;
    }
    gText.line[++gText.line[0]] = c;
    ++gText.lineLength;
    if (gText.line[0] == kPStrMax) break;
  }
  if (ended || EndOfInput(file)) {
    gText.nextLine = GetInFilePos(file);
    return;
  }
  // A longer line: count the rest and find the next line, then come back.
  std::int64_t resume = GetInFilePos(file);
  while (!EndOfInput(file)) {
    std::uint8_t c = ReadByte(file);
    if (c == '\r' || c == '\n') {
      ConsumeLineEnd(file, c);
      break;
    }
    ++gText.lineLength;
  }
  gText.nextLine = GetInFilePos(file);
  SetInFilePos(file, resume);
}

unsigned char* TextReadWord(UFFileRec* file) {
  unsigned char* token = PStrNext();
  if (UEAborted()) return token;
  if (gText.line[0] == 0 && EndOfInput(file) && gText.lineLength <= kPStrMax) return token;
  Trim(file);
  int at = SeparatorAt();
  if (at < gText.line[0]) {
    std::memcpy(token + 1, gText.line + 1, at);
    token[0] = static_cast<unsigned char>(at);
    Consume(file, at);
    Trim(file);
    return token;
  }
  // The token runs to the end of the buffer: keep what fits, skip the rest of it.
  PStrCpy(token, gText.line);
  Consume(file, gText.line[0]);
  while (gText.line[0] > 0 && !UEAborted()) {
    at = SeparatorAt();
    bool found = at < gText.line[0];
    Consume(file, at);
    if (found) {
      Trim(file);
      break;
    }
  }
  return token;
}

std::int32_t TextReadInt(UFFileRec* file) {
  const unsigned char* token = TextReadWord(file);
  int i = 1;
  bool negative = token[0] >= 2 && token[1] == '-';
  if (negative) i = 2;
  std::uint32_t value = 0;
  for (; i <= token[0] && token[i] >= '0' && token[i] <= '9'; ++i) value = value * 10 + (token[i] - '0');
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t TextReadLnInt(UFFileRec* file) {
  std::int32_t v = TextReadInt(file);
  TextReadLn(file);
  return v;
}

double TextReadLnReal(UFFileRec* file) {
  char text[256];
  PStrPToC(TextReadWord(file), text);
  char* end = nullptr;
  double v = CNumberToDouble(text, &end);
  if (end == text) v = 0;
  TextReadLn(file);
  return FixDouble(v);
}

unsigned char* TextReadLnString(UFFileRec* file) {
  unsigned char* r = PStrCpy(nullptr, gText.line);
  TextReadLn(file);
  return r;
}
