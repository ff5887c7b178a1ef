/*
 * Turns times in seconds into frame numbers, timecodes and durations for display, and reads frame
 * texts and timecodes back. With fields, the rate counts fields: a frame number is half the field
 * count and a letter a or b tells which field, so parsing doubles the number and adds 1/rate for a
 * b. Formatting first decides whether a time lies on a frame, and writes a fraction if it does
 * not. The byte and tick formatters stand apart from this.
 */
#include "base/time_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/c_number_text.h"
#include "base/pstring.h"
#include "base/fw_string.h"
#include "base/math/scalar.h"
#include "base/number_format.h"
#include "base/number_text.h"

namespace {

// In seconds, not frames: at 30 per second it is 3% of a frame. Above 500 per second, half a frame
// is shorter than this and every time counts as on a frame.
constexpr double kOnFrame = 0.001;

struct FrameText {
  char text[256];
};

char FieldLetter(std::int32_t fieldCount) { return (fieldCount & 1) ? 'b' : 'a'; }

// Formats the frame of `time`, with fractional forms written by `fraction`.
template <class WriteFraction>
void FrameOf(double time, double rate, bool fields, double offset, FWString& out, WriteFraction fraction) {
  const double n = time * rate;
  const std::int32_t r = Atlas::RoundToInt(n);
  if (std::fabs(time - r / rate) < kOnFrame) {
    if (!fields) {
      out.SetNumber(Atlas::RoundToInt(r + offset));
    } else {
      // With offset 0, field 7 becomes 3.5 and is cut to 3; the letter taken from r = 7 supplies
      // the lost half: 3b.
      out.SetNumber(TruncToInt(r / 2.0 + offset));
      out.AppendChar(FieldLetter(r));
    }
    return;
  }
  fraction(fields ? offset + n / 2 : offset + n, out);
  if (fields) out.AppendChar(FieldLetter(r));
}

// Removes a final field letter; a "b" adds one field's time.
double StripFieldLetter(unsigned char* text, double rate) {
  // An empty string has no last character; text[text[0]] would be the length byte itself.
  if (text[0] == 0) return 0;
  const unsigned char last = text[text[0]];
  if (last == 'a' || last == 'A') {
    --text[0];
  } else if (last == 'b' || last == 'B') {
    --text[0];
    return 1 / rate;
  }
  return 0;
}

double StripFieldLetter(FWString& text, double rate) {
  unsigned char counted[256];
  FWStringToPString(text, counted, 255);
  const double field = StripFieldLetter(counted, rate);
  PStringToFWString(counted, text);
  return field;
}

// Undoes FrameOf: with offset 0, 12b at 60 fields per second gives 12 * 2 / 60 + 1 / 60 = 25/60 s,
// and field 25 formats as 12b again.
double FrameTime(double frame, double rate, bool fields, double offset, double field) {
  return fields ? (frame - offset) * 2 / rate + field : (frame - offset) / rate;
}

void AppendTwoDigits(FWString& out, std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  out.AppendCString(text);
}

struct ClockParts {
  std::int32_t hours, minutes, seconds;
};

// Each step subtracts the larger units already taken. Whole days are removed but not returned, so
// 90061 s yields 1 hour, 1 minute, 1 second.
ClockParts SplitClock(double t) {
  const std::int32_t days = TruncToInt(t / 86400);
  const std::int32_t hours = TruncToInt((t - days * 86400.0) / 3600);
  const std::int32_t minutes = TruncToInt((t - hours * 3600.0 - days * 86400.0) / 60);
  const std::int32_t seconds = TruncToInt(t - days * 86400.0 - hours * 3600.0 - minutes * 60.0);
  return {hours, minutes, seconds};
}

}  // namespace

void FormatFrameFWStr(FWString& result, double time, double rate, bool fields, double offset) {
  FrameOf(time, rate, fields, offset, result,
          [](double value, FWString& out) { out.SetFloat(value, 0, std::int16_t(NumberPrecision()), false); });
}

void FormatFramePString(unsigned char* result, double time, double rate, bool fields, double offset) {
  FWStr<255> text;
  FrameOf(time, rate, fields, offset, text, [](double value, FWString& out) {
    unsigned char number[256];
    FormatNumber(number, value);
    PStringToFWString(number, out);
  });
  FWStringToPString(text, result, 255);
}

double ParseFrameText(const unsigned char* text, double rate, bool fields, double offset) {
  unsigned char frame[256];
  // Works on a copy, since removing the letter shortens the string in place.
  CopyPString(text, frame);
  const double field = StripFieldLetter(frame, rate);
  return FrameTime(ParsePStringDouble(frame), rate, fields, offset, field);
}

double ParseFramePString(const unsigned char* text, double currentTime, double rate, bool fields, double offset) {
  if (!text || !IsExpressionText(text[0], text + 1)) return ParseFrameText(text, rate, fields, offset);
  unsigned char current[256];
  FormatFramePString(current, currentTime, rate, fields, offset);
  // The current position supplies both the number the expression builds on and the field. At 25/60
  // s with 60 fields and offset 0 it reads 12b; an expression yielding 15 then gives 15 * 2 / 60 +
  // 1 / 60 = 31/60 s.
  const double field = StripFieldLetter(current, rate);
  const double frame = ParsePStringNumber(text, ParsePStringDouble(current), 4);
  return FrameTime(frame, rate, fields, offset, field);
}

void FormatFrameCount(unsigned char* result, double value, bool interlaced) {
  char text[32];
  if (interlaced) {
    CNumberPrintf(text, sizeof text, "%.0fi", std::floor(value / 2));
  } else {
    CNumberPrintf(text, sizeof text, "%.0f", std::floor(value));
  }
  TerminatedToPString(text, result);
}

void FormatTimecode(FWString& result, double time, double rate, bool fields) {
  const std::int32_t totalFrames = Atlas::RoundToInt(time * rate);
  const bool onFrame = std::fabs(time - totalFrames / rate) < kOnFrame;
  // On a frame, split the frame's own time so that a time just below a whole
  // second shows as the next second's frame 0, not as frame `rate`.
  const double t = onFrame ? totalFrames / rate : time;
  const ClockParts clock = SplitClock(t);
  const double frames = (t - std::trunc(t)) * rate;
  result.Set("");
  AppendTwoDigits(result, clock.hours);
  result.AppendChar(':');
  AppendTwoDigits(result, clock.minutes);
  result.AppendChar(':');
  AppendTwoDigits(result, clock.seconds);
  result.AppendChar(':');
  if (onFrame) {
    // The product can fall just short of a whole number, so it is rounded rather than cut.
    const std::int32_t frame = Atlas::RoundToInt(frames);
    AppendTwoDigits(result, fields ? frame / 2 : frame);
    if (fields) result.AppendChar(FieldLetter(frame));
    return;
  }
  const double shown = fields ? frames / 2 : frames;
  // A value below ten gets its leading 0 by hand, so that 7.5 starts with 07 as the on-frame form
  // does.
  if (shown < 10) result.AppendChar('0');
  FWStr<63> fraction;
  fraction.SetFloat(shown, 0, std::int16_t(NumberPrecision()), false);
  result.Append(fraction);
  if (fields) result.AppendChar(FieldLetter(Atlas::RoundToInt(frames)));
}

bool ParseTimecode(const FWString& text, double rate, bool fields, double& time) {
  if (rate <= 0) return false;
  FWStr<255> frames(text);
  const double field = fields ? StripFieldLetter(frames, rate) : 0;
  unsigned hours = 0, minutes = 0, seconds = 0;
  int consumed = 0;
  // %u would also accept leading blanks or a sign, so the first character must be a digit.
  if (frames.IsEmpty() || frames[0] < '0' || frames[0] > '9') return false;
  // sscanf does not count %n in its result, so 3 means the three numbers; consumed stays 0 when
  // the third colon is missing, as in 1:02:03.
  if (std::sscanf(frames.CString(), "%u:%u:%u:%n", &hours, &minutes, &seconds, &consumed) != 3 || consumed == 0) {
    return false;
  }
  if (minutes > 59 || seconds > 59) return false;
  const char* rest = frames.CString() + consumed;
  char* end = nullptr;
  const double frame = CNumberToDouble(rest, &end);
  // Refuses a missing number, text after it, negatives and, through the negated test, NaN. time is
  // written only past this point.
  if (end == rest || *end != 0 || !(frame >= 0)) return false;
  // With 60 fields per second, 00:00:02:07b gives 2 + 14/60 + 1/60 = 2.25 s.
  time = hours * 3600.0 + minutes * 60.0 + seconds + (fields ? frame * 2 : frame) / rate + field;
  return true;
}

void FormatDuration(unsigned char* result, double time, int style) {
  const ClockParts clock = SplitClock(time);
  char text[64];
  switch (style) {
    case 1: std::snprintf(text, sizeof text, "%02d:%02d", clock.minutes, clock.seconds); break;
    case 2: std::snprintf(text, sizeof text, "%02d:%02d:%02d", clock.hours, clock.minutes, clock.seconds); break;
    default:
      if (clock.hours > 0) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", clock.hours, clock.minutes, clock.seconds);
      } else if (clock.minutes > 0) {
        std::snprintf(text, sizeof text, "%02d:%02d", clock.minutes, clock.seconds);
      } else {
        std::snprintf(text, sizeof text, "%02d", clock.seconds);
      }
      break;
  }
  TerminatedToPString(text, result);
  const double fraction = time - std::floor(time);
  if (fraction >= 0.01) {
    unsigned char hundredths[256];
    FormatNumber(hundredths, fraction, 2);
    // Without the 0 before the point.
    unsigned char tail[256];
    // Starts at the second character, so 0.25 leaves .25 and 65.25 s reads 01:05.25 in style 0.
    PStringSubstring(tail, hundredths, 2, hundredths[0]);
    PStringAppend(result, tail);
  }
}

void FormatByteSize(FWString& result, std::int64_t size) {
  char text[64];
  if (size == 1) {
    std::snprintf(text, sizeof text, "1 byte");
  } else if (size < 1024) {
    std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(size));
  } else if (size < 1024000) {
    std::snprintf(text, sizeof text, "%lld Kbytes", static_cast<long long>(size / 1024));
  } else {
    // 1024000 is 1000 * 1024: from there the count has at least four digits and is split at the
    // thousands. 1025024 bytes are 1001 K, and %03 keeps the zeros: 1,001.
    std::snprintf(text, sizeof text, "%lld,%03lld Kbytes", static_cast<long long>(size / 1024000),
                  static_cast<long long>((size / 1024) % 1000));
  }
  result.Set(text);
}

void FormatTickDuration(FWString& result, std::int64_t ticks) {
  // 7500 ticks give 2 min and 5 sec. Hours are not reduced, so a whole day reads 24 hr, unlike in
  // SplitClock.
  const long long hours = ticks / (60 * 60 * 60), minutes = ticks / 3600 % 60, seconds = ticks / 60 % 60;
  std::string text;
  char part[40];
  auto add = [&](long long value, const char* unit) {
    std::snprintf(part, sizeof part, "%lld %s", value, unit);
    text += (text.empty() ? "" : ", ") + std::string(part);
  };
  if (hours) add(hours, "hr");
  if (minutes) add(minutes, "min");
  if (seconds || text.empty()) add(seconds, "sec");
  result = text.c_str();
}

// Keeps one decimal where FormatByteSize cuts to whole K: 1536 bytes read 1.5 KB here and 1 Kbytes
// there.
void FormatByteCount(FWString& result, std::int64_t count) {
  char text[48];
  if (count == 1) std::snprintf(text, sizeof text, "1 byte");
  else if (count < 1024) std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(count));
  else if (count <= 1048575) std::snprintf(text, sizeof text, "%0.1f KB", double(count) / 1024);
  else std::snprintf(text, sizeof text, "%0.1f MB", double(count) / 1048576);
  result = text;
}
