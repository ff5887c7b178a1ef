#include "animator/interchange/motion/motion_reading.h"

#include <charconv>
#include <cmath>
#include <string>

#include <sys/stat.h>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/translators/translator_status.h"
#include "base/files/fs_exceptions.h"

namespace {

// The open of a FIFO waits for a writer that may never come, and a folder
// reads as nothing: neither is a motion file, whatever the dialog saw.
const Atlas::FS_Locator& RegularFile(const Atlas::FS_Locator& file) {
  struct stat st {};
  if (::stat(file.PathString().c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw Atlas::FS_NotAFileX();
  return file;
}

}  // namespace

// Motion files are only read: a file the user may not write imports too.
MotionReader::MotionReader(const Atlas::FS_Locator& file)
    : stream_(RegularFile(file), Atlas::kStrmRead), tokens_(stream_), size_(stream_.GetSize()) {}

void MotionReader::Step() {
  if (BusyCursorServices* cursor = BusyCursor::Get()) {
    cursor->AnimateBusyCursor();
    BabelLib::StatusSetProgress(std::int32_t(tokens_.Position() > 0x7fffffffu ? 0x7fffffff : tokens_.Position()));
    cursor->User_CheckCancel();
  }
}

void MotionReader::Fail(std::int32_t code, const char* text, const char* expected) const {
  throw TokenException(code, tokenLine_, text, expected);
}

// Read here rather than by the token file so that an error names the line
// the word stands on, whether a line end or a blank ended it.
int MotionReader::Next() {
  if (pending_ < 0) return tokens_.ReadChar();
  const int c = pending_ - 1000;
  pending_ = -1;
  return c;
}

bool MotionReader::SkipTo(int character) {
  int c;
  do {
    c = Next();
  } while (c != -1 && c != character);
  return c == character;
}

void MotionReader::SkipLine() {
  int c;
  do {
    c = Next();
  } while (c != -1 && c != 13 && c != 10);
}

bool MotionReader::WordUntil(FWString& word, char stop) {
  int c = Next();
  while (c != -1 && c <= 32) c = Next();
  if (c == -1) return false;
  tokenLine_ = tokens_.Line() + 1;
  char text[256];
  std::uint32_t length = 0;
  for (; c > 32 && c != stop && length < 255; c = Next()) text[length++] = char(c);
  if (c == stop && length > 0) pending_ = 1000 + c;
  else if (c == stop) text[length++] = char(c);
  word.Set(text, length);
  last_ = word;
  return true;
}

bool MotionReader::Word(FWString& word) { return WordUntil(word, '\0'); }

void MotionReader::Name(FWString& name) {
  int c = Next();
  while (c != -1 && c <= 32) c = Next();
  if (c == -1) Fail(TokenException::kTokenMissing, last_.CString());
  if (c != '"') {
    pending_ = 1000 + c;
    WordUntil(name, '\0');
    return;
  }
  tokenLine_ = tokens_.Line() + 1;
  char text[256];
  std::uint32_t length = 0;
  for (c = Next(); c != -1 && c != '"'; c = Next())
    if (length < 255) text[length++] = char(c);
  if (c == -1) Fail(TokenException::kOpenString, std::string(text, length).c_str());
  name.Set(text, length);
  last_ = name;
}

void MotionReader::Bracketed(double* out, int count, char open, char close) {
  if (!SkipTo(open)) Fail(TokenException::kTokenMissing, last_.CString());
  int c = 0;
  for (int i = 0; i < count; ++i) {
    c = Next();
    while (c != -1 && c <= 32) c = Next();
    if (c == -1 || c == close) Fail(TokenException::kTokenMissing, last_.CString());
    tokenLine_ = tokens_.Line() + 1;
    char text[256];
    std::uint32_t length = 0;
    for (; c > 32 && c != close && length < 255; c = Next()) text[length++] = char(c);
    last_.Set(text, length);
    out[i] = ParseFloat(last_);
  }
  if (c != close && !SkipTo(close)) Fail(TokenException::kTokenMissing, last_.CString());
}

void MotionReader::Expect(const char* expected) {
  FWStr<255> word;
  RequireWord(word);
  if (word != expected) Fail(TokenException::kUnexpectedToken, word.CString(), expected);
}

void MotionReader::RequireWord(FWString& word) {
  if (!Word(word)) Fail(TokenException::kTokenMissing, last_.CString());
}

// The C form whatever the locale, to the double the text names; a file
// written with decimal commas is read as well.
double MotionReader::ParseFloat(const FWString& text) const {
  auto parse = [](const char* first, const char* last, double& out) {
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, out, std::chars_format::general);
    return error == std::errc() && end == last && std::isfinite(out);
  };
  FWStr<255> number(text);
  double value = 0;
  const char* first = number.CString();
  if (parse(first, first + number.Length(), value)) return value;
  std::string swapped(first, number.Length());
  for (char& c : swapped)
    if (c == ',') c = '.';
  if (parse(swapped.data(), swapped.data() + swapped.size(), value)) return value;
  Fail(TokenException::kNotANumber, number.CString());
}

// A number is a whole word: a word that is not one is an error, not skipped.
double MotionReader::Float() {
  FWStr<255> text;
  RequireWord(text);
  return ParseFloat(text);
}

std::int32_t MotionReader::Integer() {
  FWStr<255> text;
  RequireWord(text);
  return ParseInteger(text);
}

std::int32_t MotionReader::ParseInteger(const FWString& word) const {
  const FWStr<255> text(word);
  const char* first = text.CString();
  const char* last = first + text.Length();
  if (first != last && *first == '+') ++first;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) Fail(TokenException::kNotAnInteger, text.CString());
  return value;
}

void MotionReader::CheckFits(std::int64_t count, std::uint32_t bytesPerItem) const {
  const std::int64_t left = std::int64_t(size_) - std::int64_t(tokens_.Position());
  if (count < 0 || count * std::int64_t(bytesPerItem ? bytesPerItem : 1) > left) Fail(kMotionCountOutOfRange);
}

std::int32_t MotionReader::Count(std::uint32_t bytesPerItem) {
  const std::int32_t count = Integer();
  CheckFits(count, bytesPerItem);
  return count;
}
