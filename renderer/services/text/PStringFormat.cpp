// Number, size, duration and date texts as counted-string temporaries.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "renderer/services/text/PString.h"

namespace {

// Byte 0 holds the length and the text follows without a terminator, so input longer than kPStrMax
// is cut before it is copied.
unsigned char* FromC(const char* text, std::size_t n) {
  unsigned char* r = PStrNext();
  if (n > static_cast<std::size_t>(kPStrMax)) n = kPStrMax;
  std::memcpy(r + 1, text, n);
  r[0] = static_cast<unsigned char>(n);
  return r;
}

// Decimal digits of a magnitude, most significant first, into buf; returns the count.
int Digits(std::uint64_t magnitude, char* buf) {
  char rev[24];
  int n = 0;
  // Testing after the first pass makes zero come out as "0" rather than as no digits.
  do {
    rev[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  for (int i = 0; i < n; ++i) buf[i] = rev[n - 1 - i];
  return n;
}

std::uint64_t Magnitude(std::int64_t n) {
  // Negating in unsigned arithmetic keeps the most negative value defined: INT64_MIN gives 2^63.
  return n < 0 ? std::uint64_t(0) - std::uint64_t(n) : std::uint64_t(n);
}

void AppendC(unsigned char* dest, const char* text) {
  unsigned char tmp[256];
  PStrCToP(text, tmp);
  PStrAppend(dest, tmp);
}

unsigned char* SizeText(std::int64_t n, std::int64_t megaDivisor) {
  std::int64_t v;
  const char* unit;
  // Division truncates: 1342177278 gives "1,310,719K", while one more gives "1,279M" with a
  // divisor of 1048576 or "1,310M" with 1024000. Negative sizes stay in K.
  if (n > 1342177278) {
    v = n / megaDivisor;
    unit = "M";
  } else {
    v = n / 1024;
    unit = "K";
  }
  unsigned char* r = PStrNumericalStr(static_cast<std::int32_t>(v));
  if (r[0] < kPStrMax) AppendC(r, unit);
  return r;
}

// Compares calendar dates, not elapsed time: 23:59 and 00:01 are different days though two minutes
// apart.
bool SameLocalDay(std::time_t a, std::time_t b) {
  std::tm ta{}, tb{};
  localtime_r(&a, &ta);
  localtime_r(&b, &tb);
  return ta.tm_mday == tb.tm_mday && ta.tm_mon == tb.tm_mon && ta.tm_year == tb.tm_year;
}

}  // namespace

unsigned char* PStrNum(std::int64_t n) {
  char buf[24];
  int k = 0;
  if (n < 0) buf[k++] = '-';
  k += Digits(Magnitude(n), buf + k);
  return FromC(buf, k);
}

unsigned char* PStrLongStr(std::int32_t n) { return PStrNum(n); }

unsigned char* PStrNumericalStr(std::int32_t n) {
  char digits[16];
  int nd = Digits(Magnitude(n), digits);
  char buf[24];
  int k = 0;
  if (n < 0) buf[k++] = '-';
  for (int i = 0; i < nd; ++i) {
    // A comma goes in when the digits left are a multiple of three, but not before the first:
    // 1234567 gets them at i = 1 and i = 4.
    if (i > 0 && (nd - i) % 3 == 0) buf[k++] = ',';
    buf[k++] = digits[i];
  }
  return FromC(buf, k);
}

// A negative precision asks for that many fixed decimals: 3 at -2 stays "3.00". Otherwise trailing
// zeros go, so at 2 it becomes "3" and 2.5 becomes "2.5".
unsigned char* PStrFloatStr(double x, std::int32_t precision) {
  char buf[512];
  if (precision < 0) {
    std::snprintf(buf, sizeof buf, "%#1.*lf", -precision, x);
    return FromC(buf, std::strlen(buf));
  }
  std::snprintf(buf, sizeof buf, "%1.*lf", precision, x);
  std::size_t n = std::strlen(buf);
  if (n > static_cast<std::size_t>(kPStrMax)) n = kPStrMax;
  // Without a decimal point the zeros belong to the whole number; trimming would turn "100" into
  // "1".
  if (std::memchr(buf, '.', n)) {
    while (n > 0 && buf[n - 1] == '0') --n;
    if (n > 0 && buf[n - 1] == '.') --n;
  }
  // A small negative can round to nothing: -0.001 at precision 2 is "-0.00", trimmed to "-0", and
  // is shown as "0".
  if (n == 2 && buf[0] == '-' && buf[1] == '0') {
    buf[0] = '0';
    n = 1;
  }
  return FromC(buf, n);
}

unsigned char* PStrKStr(std::int64_t bytes) { return SizeText(bytes, 1048576); }

unsigned char* PStrKSStr(std::int64_t count) { return SizeText(count, 1024000); }

unsigned char* PStrTimeStr(std::int32_t s) {
  // Widened before negation, since INT32_MIN has no positive 32-bit counterpart.
  std::int64_t total = s < 0 ? -std::int64_t(s) : s;
  std::int32_t days = static_cast<std::int32_t>(total / 86400);
  std::int32_t hours = static_cast<std::int32_t>((total / 3600) % 24);
  std::int32_t minutes = static_cast<std::int32_t>((total / 60) % 60);
  std::int32_t seconds = static_cast<std::int32_t>(total % 60);
  unsigned char* r = PStrNext();
  if (s < 0) AppendC(r, "-");
  auto add = [&](std::int32_t v, const char* label) {
    // Each number takes another temporary while r is still being built, so r must outlast up to
    // four further PStrNext calls.
    PStrAppend(r, PStrLongStr(v));
    AppendC(r, label);
  };
  // The largest nonzero unit picks the layout, and smaller units are printed even when zero: 3600
  // gives "1Hr 0Min 0Sec".
  if (days >= 1) {
    add(days, "D ");
    add(hours, "H ");
    add(minutes, "M ");
    add(seconds, "S");
  } else if (hours >= 1) {
    add(hours, "Hr ");
    add(minutes, "Min ");
    add(seconds, "Sec");
  } else if (minutes >= 1) {
    add(minutes, " Min.  ");
    add(seconds, " Sec.");
  } else if (seconds == 1) {
    AppendC(r, "1 Second");
  } else {
    add(seconds, " Seconds");
  }
  return r;
}

unsigned char* PStrDateStr(std::int64_t t, std::int64_t r) {
  // A reference of 1 means now, and must be resolved before a zero t borrows it. A reference of 0
  // stays 0 for the day comparison below.
  if (r == 1) r = std::time(nullptr);
  if (t == 0) t = r != 0 ? r : std::time(nullptr);
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm lt{};
  localtime_r(&tt, &lt);
  // Hours 0 and 12 both show as 12; 13 shows as 1.
  int hour12 = lt.tm_hour % 12 == 0 ? 12 : lt.tm_hour % 12;
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%d:%02d:%02d%s", hour12, lt.tm_min, lt.tm_sec,
                        lt.tm_hour < 12 ? "AM" : "PM");
  std::time_t rr = static_cast<std::time_t>(r);
  const char* day = nullptr;
  if (SameLocalDay(tt, rr)) {
    day = " Today";
  } else if (SameLocalDay(tt, rr + 86400)) {
    day = " Tomorrow";
  } else if (SameLocalDay(tt, rr - 86400)) {
    day = " Yesterday";
  }
  if (day) {
    n += std::snprintf(buf + n, sizeof buf - n, "%s", day);
  } else {
    // tm_mon counts from 0 and tm_year from 1900, so 2005 is 105 and prints as "05".
    n += std::snprintf(buf + n, sizeof buf - n, " %d/%d/%02d", lt.tm_mon + 1, lt.tm_mday, lt.tm_year % 100);
  }
  return FromC(buf, n);
}
