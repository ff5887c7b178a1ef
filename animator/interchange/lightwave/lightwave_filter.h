#pragma once
// The character filter of a LightWave scene read: it learns the file's line
// ends from the first one met and tells where blank lines are, which end
// sections of the scene.
#include <cstdint>

#include "base/token_file.h"

class LightWaveFilter : public TokenInputFilter {
 public:
  enum Mode : std::int32_t {
    kUndecided = 0,
    kCR = 1,
    kLF = 2,
    kCRLF = 3,
    kLFCR = 4,
    kFirstCR = 5,
    kFirstLF = 6,
  };

  bool Observe(int c) override;

  // LF for LF and CR LF files, CR for the others.
  int LineEndChar() const { return mode_ == kLF || mode_ == kCRLF ? '\n' : '\r'; }
  bool AfterBlankLine() const { return blank_ || previousBlank_; }
  bool AtLineEnd() const { return atLineEnd_; }
  Mode LineEndMode() const { return mode_; }

 private:
  void CountLineEnd();

  Mode mode_ = kUndecided;
  bool atLineEnd_ = false;
  std::int32_t run_ = 0;
  bool blank_ = false;
  bool previousBlank_ = false;
};

// Skips what is left of the current line.  Ends at the first line end of
// any kind, so a keyword that ends its own line in an LF-only or CR-only
// file does not take the next line with it.
void LightWaveSkipRestOfLine(TokenFile& reader, const LightWaveFilter& filter);

// The line the reader stands on, counted from 1: the reader counts the line
// ends it has read, so within a line it is one more.
inline std::int32_t LightWaveLineOf(const TokenFile& reader, const LightWaveFilter& filter) {
  return reader.Line() + (filter.AtLineEnd() ? 0 : 1);
}
