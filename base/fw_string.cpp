/*
 * Edits text in a buffer reached through data_ and length_, converts it to and from numbers, and
 * offers path and reversal helpers on raw bytes. Methods that add text ask SetLength for room and
 * then write only up to the length_ it granted, since a fixed string may stop short. A source that
 * may lie in the string's own buffer is copied first. FWDynamicString is the heap version: its
 * SetLength sizes the buffer in 32-byte steps and keeps a terminating zero.
 */
#include "base/fw_string.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/c_number_text.h"
#include "base/platform_text.h"

namespace {

// A length past 32 bits stays at the largest one, which a fixed string cuts
// to its capacity and a heap string refuses.
std::uint32_t LengthAfterAppending(std::uint32_t length, std::size_t more) {
  return std::uint32_t(std::min<std::uint64_t>(std::uint64_t(length) + more, 0xFFFFFFFFu));
}

}  // namespace

// ---- FWString ---------------------------------------------------------------

void FWString::Set(const void* bytes, std::uint32_t n) {
  const char* src = static_cast<const char*>(bytes);
  std::string copy;
  // SetLength may free the old buffer or put a terminator inside the source, so bytes taken from
  // this string have to be copied before it runs.
  if (src >= data_ && src <= data_ + length_) {  // the source lives in this buffer
    copy.assign(src, n);
    src = copy.data();
  }
  SetLength(n);
  if (length_ > 0) std::memmove(data_, src, length_);
}

// A null pointer leaves the text as it was; it does not empty it.
void FWString::Set(const char* text) {
  if (text) Set(text, std::uint32_t(std::strlen(text)));
}

FWString& FWString::operator=(const FWString& text) {
  if (&text != this) Set(text.data_, text.length_);
  return *this;
}

FWString& FWString::operator=(const char* text) {
  Set(text);
  return *this;
}

FWString& FWString::operator+=(const FWString& text) {
  Append(text);
  return *this;
}

FWString& FWString::operator+=(const char* text) {
  AppendCString(text);
  return *this;
}

FWString& FWString::operator+=(char c) {
  AppendChar(c);
  return *this;
}

void FWString::Append(const FWString& text) {
  std::string copy(text.data_, text.length_);  // text may be this string
  std::uint32_t old = length_;
  SetLength(LengthAfterAppending(old, copy.size()));
  if (length_ > old) std::memcpy(data_ + old, copy.data(), length_ - old);
}

void FWString::AppendCString(const char* text) {
  if (!text) return;
  std::string copy(text);
  std::uint32_t old = length_;
  SetLength(LengthAfterAppending(old, copy.size()));
  if (length_ > old) std::memcpy(data_ + old, copy.data(), length_ - old);
}

void FWString::AppendChar(char c) {
  std::uint32_t old = length_;
  SetLength(old + 1);
  if (length_ > old) data_[old] = c;
}

void FWString::CopyTo(FWString& out) const { out = *this; }

// Both ends are included, unlike in Erase and Replace: 1 to 3 of "abcdef" is "bcd". The test of
// from also rules out an empty string, so length_ - 1 cannot wrap.
void FWString::Substring(std::uint32_t from, std::uint32_t to, FWString& out) const {
  if (from > to || from >= length_) {
    out.SetLength(0);
    return;
  }
  to = std::min(to, length_ - 1);
  out.Set(data_ + from, to - from + 1);
}

void FWString::Erase(std::uint32_t from, std::uint32_t to) {
  to = std::min(to, length_);
  if (from >= to) return;
  // The tail moves before the length shrinks, because SetLength may carry over only the bytes
  // within the new length. Erasing 1 to 3 from "abcdef" leaves "adef".
  std::memmove(data_ + from, data_ + to, length_ - to);
  SetLength(length_ - (to - from));
}

void FWString::Replace(const FWString& text, std::uint32_t from, std::uint32_t to) {
  // from is limited first so that the clamp of to has ordered bounds. Equal positions insert, and
  // a from past the end appends.
  from = std::min(from, length_);
  to = std::clamp(to, from, length_);
  std::string result(data_, from);
  result.append(text.data_, text.length_);
  result.append(data_ + to, length_ - to);
  Set(result.data(), LengthAfterAppending(0, result.size()));
}

bool FWString::Compare(const FWString& text) const {
  return FWCompareStrings(data_, length_, text.data_, text.length_);
}

bool FWString::Compare(const char* text) const {
  if (!text) text = "";
  return FWCompareStrings(data_, length_, text, std::uint32_t(std::strlen(text)));
}

bool FWString::operator<(const FWString& text) const {
  return FWStringLess(data_, length_, text.data_, text.length_);
}

std::int32_t FWString::ToLong() const {
  long v = std::strtol(data_, nullptr, 10);
  // Needed where long has 64 bits: "3000000000" gives 2147483647.
  return std::int32_t(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

double FWString::ToDouble() const {
  char work[256];
  std::uint32_t n = std::min<std::uint32_t>(length_, sizeof work - 1);
  // A decimal comma is read as a point, so "3,5" is 3.5; text past 255 bytes is ignored.
  for (std::uint32_t i = 0; i < n; ++i) work[i] = data_[i] == ',' ? '.' : data_[i];
  work[n] = '\0';
  if (n == 0 || (n == 1 && (work[0] == '.' || work[0] == '-'))) return 0.0;
  // The detour through float limits the result to float precision.
  return double(float(CNumberToDouble(work)));
}

void FWString::SetNumber(std::int32_t value) {
  char text[16];
  int n = std::snprintf(text, sizeof text, "%d", int(value));
  Set(text, std::uint32_t(n));
}

void FWString::SetNumberPadded(std::int32_t value, int width) {
  char digits[16];
  // Widened before negating, since -2147483648 has no positive counterpart in 32 bits.
  std::int64_t magnitude = value < 0 ? -std::int64_t(value) : value;
  int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(magnitude));
  std::string text = value < 0 ? "-" : "";
  // Zeros go between the sign and the digits.
  int pad = width - n - int(text.size());
  // The sign counts towards width: -7 at width 4 becomes "-007".
  if (pad > 0) text.append(std::size_t(pad), '0');
  text.append(digits, std::size_t(n));
  Set(text.data(), std::uint32_t(text.size()));
}

void FWString::SetNumberWithSeparators(std::int32_t count) {
  char digits[16];
  std::int64_t magnitude = count < 0 ? -std::int64_t(count) : count;
  int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(magnitude));
  std::string text = count < 0 ? "-" : "";
  for (int i = 0; i < n; ++i) {
    // A comma goes where a multiple of three digits remains: 1234567 gets them at i = 1 and i = 4.
    // Testing i > 0 keeps "123" from starting with one.
    if (i > 0 && (n - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  Set(text.data(), std::uint32_t(text.size()));
}

void FWString::SetFloat(double value, std::int16_t width, std::int16_t precision, bool keepZeros) {
  // "%*.*f" without the locale's decimal point: always '.'.
  int prec = precision < 0 ? 6 : precision;
  // The largest double has 309 digits before the point, so 350 leaves room for sign and point and
  // to_chars cannot run out.
  std::string text(350 + std::size_t(prec), '\0');
  auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, prec);
  text.resize(std::size_t(result.ptr - text.data()));
  int w = width < 0 ? -width : width;
  if (int(text.size()) < w) {
    std::string fill(std::size_t(w) - text.size(), ' ');
    text = width < 0 ? text + fill : fill + text;
  }
  // Trailing blanks of a left-justified field stay outside the trimming.
  std::size_t end = text.find_last_not_of(' ') + 1;
  std::string body = text.substr(0, end), tail = text.substr(end);
  // Needs a point, so that 20 at precision 0 keeps its zero. 2.500 becomes 2.5; 2.000 is cut to
  // "2." and gets one zero back below.
  if (!keepZeros && body.find('.') != std::string::npos) {
    while (!body.empty() && body.back() == '0') body.pop_back();
  }
  if (!body.empty() && body.back() == '.') body.push_back('0');
  // Reached by -0.04 at precision 1, for example, which rounds to zero but keeps its sign.
  if (body == "-0.0") body = "0.0";
  body += tail;
  Set(body.data(), std::uint32_t(body.size()));
}

// Replaces the first marker only and does not look into the inserted text. A caller looping until
// false may never finish if value holds the same marker.
bool FWString::SubstituteParam(const FWString& value, int digit) {
  for (std::uint32_t i = 0; i + 1 < length_; ++i) {
    // The character kind is checked so that a matching byte inside a multi-byte character is not
    // taken for a marker.
    if (data_[i] == '^' && data_[i + 1] == char('0' + digit) &&
        FWCharKindAt(data_, length_, i) == kCharSingleByte &&
        FWCharKindAt(data_, length_, i + 1) == kCharSingleByte) {
      std::string result(data_, i);
      result.append(value.data_, value.length_);
      result.append(data_ + i + 2, length_ - i - 2);
      Set(result.data(), LengthAfterAppending(0, result.size()));
      return true;
    }
  }
  return false;
}

// ---- FWDynamicString --------------------------------------------------------

FWDynamicString::FWDynamicString() : FWString(nullptr) { Reallocate(CapacityFor(0)); }

// Delegating to the default constructor means the object counts as built when Set runs, so the
// destructor frees the buffer if Set throws.
FWDynamicString::FWDynamicString(const FWDynamicString& text) : FWDynamicString() {
  Set(text.Data(), text.Length());
}

FWDynamicString::FWDynamicString(const FWString& text) : FWDynamicString() { Set(text.Data(), text.Length()); }

FWDynamicString::FWDynamicString(const char* text) : FWDynamicString() { Set(text); }

FWDynamicString::FWDynamicString(std::uint32_t n, const void* bytes) : FWDynamicString() { Set(bytes, n); }

FWDynamicString::~FWDynamicString() { delete[] data_; }

std::uint32_t FWDynamicString::CapacityFor(std::uint32_t n) {
  if (n > kMaxLength) throw std::bad_alloc();
  // At least one byte more than n, for the terminator: 31 needs 32 bytes, 32 needs 64.
  return 32 * (n / 32 + 1);
}

void FWDynamicString::Reallocate(std::uint32_t capacity) {
  char* fresh = new char[capacity];  // throws std::bad_alloc, leaving the string as it was
  std::uint32_t keep = data_ ? std::min(length_, capacity - 1) : 0;
  if (keep) std::memcpy(fresh, data_, keep);
  fresh[keep] = '\0';
  delete[] data_;
  data_ = fresh;
  capacity_ = capacity;
  length_ = keep;
}

void FWDynamicString::SetLength(std::uint32_t n) {
  if (n == length_) return;
  // Crossing a step in either direction moves the buffer, so pointers from Data() must not be kept
  // across edits. CapacityFor throws for too large an n before anything has changed.
  if (CapacityFor(n) != CapacityFor(length_) || CapacityFor(n) > capacity_) Reallocate(CapacityFor(n));
  data_[n] = '\0';
  length_ = n;
}

// Makes room ahead without changing the text or its length, and never shrinks the buffer.
void FWDynamicString::Reserve(std::uint32_t n) {
  if (n != length_ && CapacityFor(n) > capacity_) {
    std::uint32_t length = length_;
    Reallocate(CapacityFor(n));
    length_ = length;
  }
}

// ---- Free functions ---------------------------------------------------------

void ReverseText(char* text, std::uint32_t length) {
  std::string reversed(length, '\0');
  for (std::uint32_t i = 0; i < length;) {
    // Whole characters are moved, so a multi-byte one keeps its byte order while its place is
    // mirrored.
    std::uint32_t n = FWCharLength(text + i, length - i);
    std::memcpy(&reversed[length - i - n], text + i, n);
    i += n;
  }
  if (length) std::memcpy(text, reversed.data(), length);
}

std::uint32_t ReplaceColons(char* buffer, std::uint32_t length, char with) {
  std::replace(buffer, buffer + length, ':', with);
  return length;
}

std::uint32_t ReplaceSlashes(char* buffer, std::uint32_t length, char with) {
  std::replace_if(buffer, buffer + length, [](char c) { return c == '/' || c == '\\'; }, with);
  return length;
}

std::uint32_t StripDriveLetter(char* buffer, std::uint32_t length) {
  auto letter = static_cast<unsigned char>(buffer[0]);
  // The length must exceed 3, so a bare "C:\" is kept, while "C:\a" becomes "a".
  bool drive = length > 3 && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) &&
               buffer[1] == ':' && buffer[2] == '\\';
  if (!drive) return length;
  std::memmove(buffer, buffer + 3, length - 3);
  return length - 3;
}

// A separator right before end gives an empty name, and no separator gives everything from the
// start. A name over 255 bytes keeps its first 255.
void LastPathComponent(const char* buffer, std::uint32_t end, char separator, FWString& out) {
  std::uint32_t start = end;
  while (start > 0 && buffer[start - 1] != separator) --start;
  out.Set(buffer + start, std::min<std::uint32_t>(end - start, 255));
}
