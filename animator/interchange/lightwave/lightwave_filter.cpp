/*
 * Classifies characters as they are read, settles the file's line-end convention from the first
 * line end and the character after it, and counts runs of line ends to find blank lines.
 */
#include "animator/interchange/lightwave/lightwave_filter.h"

bool LightWaveFilter::Observe(int c) {
  const bool lineChar = c == '\r' || c == '\n';
  switch (mode_) {
    case kUndecided:
      if (c == '\n') mode_ = kFirstLF;
      if (c == '\r') mode_ = kFirstCR;
      atLineEnd_ = lineChar;
      return true;
    case kFirstCR:
      mode_ = c == '\n' ? kCRLF : kCR;
      break;
    case kFirstLF:
      mode_ = c == '\r' ? kLFCR : kLF;
      break;
    default:
      break;
  }
  // The character that decided the mode is handled by it.
  const bool counted = (c == '\r' && (mode_ == kCR || mode_ == kLFCR)) || (c == '\n' && (mode_ == kLF || mode_ == kCRLF));
  if (counted) {
    CountLineEnd();
  } else if (lineChar) {
    atLineEnd_ = true;
  } else {
    // Once the mode is LF, in "a LF LF b LF c" the blank mark lasts through b and its line end,
    // and c clears it.
    if (!blank_) previousBlank_ = false;
    run_ = 0;
    atLineEnd_ = false;
  }
  return true;
}

void LightWaveFilter::CountLineEnd() {
  ++run_;
  previousBlank_ = blank_;
  blank_ = run_ >= 2;
  atLineEnd_ = true;
}

void LightWaveSkipRestOfLine(TokenFile& reader, const LightWaveFilter& filter) {
  if (!filter.AtLineEnd()) reader.SkipLine();
}
