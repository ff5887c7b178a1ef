#pragma once
// The reader every motion format reads through: the file opened for reading
// only, its words, numbers in the C form at full double precision, the
// per-word feedback (busy cursor, the place as progress, the cancel key),
// and counts checked against what the rest of the file can hold before
// anything is made for them.
#include <cstdint>
#include <memory>

#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/token_file.h"

// A count that cannot be right for the file (TokenException code 4).
inline constexpr std::int32_t kMotionCountOutOfRange = 4;

class MotionReader {
 public:
  explicit MotionReader(const Atlas::FS_Locator& file);
  MotionReader(const MotionReader&) = delete;
  MotionReader& operator=(const MotionReader&) = delete;

  TokenFile& Tokens() { return tokens_; }
  std::uint32_t Size() const { return size_; }
  // The line of the last word read, from 1.
  std::int32_t Line() const { return tokenLine_; }

  // The busy cursor, the place as progress, and the cancel key (throws
  // User_KeyCancelX).
  void Step();
  // A run of bytes above 32 (a UTF-8 name stays one word) (at most 255); false at the end of the data.
  bool Word(FWString& word);
  // A name in double quotes (blanks kept; code 7 when the quote stays
  // open) or a plain word; code 2 at the end of the data.
  void Name(FWString& name);
  // The next word, or TokenException code 2 at the end of the data.
  void RequireWord(FWString& word);
  // Skips to the character (false at the end of the data).
  bool SkipTo(int character);
  // Skips the rest of the line.
  void SkipLine();
  // A word that also ends before the stop character, which stays to be read
  // (a stop character alone is a word).
  bool WordUntil(FWString& word, char stop);
  // "[" n numbers "]" (or another pair), the brackets attached to the
  // numbers or apart.
  void Bracketed(double* out, int count, char open = '[', char close = ']');
  // The next word, which must be this one (code 3 with both words).
  void Expect(const char* word);
  double Float();
  std::int32_t Integer();
  double ParseFloat(const FWString& text) const;
  // A whole word as a 32-bit integer, else code 5 with the word.
  std::int32_t ParseInteger(const FWString& text) const;
  // An integer count of items of at least bytesPerItem bytes each, from 0
  // to what the unread part of the file holds; else code 4 with the line.
  std::int32_t Count(std::uint32_t bytesPerItem);
  void CheckFits(std::int64_t count, std::uint32_t bytesPerItem) const;
  [[noreturn]] void Fail(std::int32_t code, const char* text = nullptr, const char* expected = nullptr) const;

 private:
  Atlas::Strm_FileStream stream_;
  TokenFile tokens_;
  std::uint32_t size_;
  int Next();

  std::int32_t tokenLine_ = 1;
  int pending_ = -1;  // a character given back, plus 1000
  FWStr<255> last_;
};
