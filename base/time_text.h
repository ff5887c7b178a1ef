#pragma once
// Frame numbers (with field letters for interlaced video), timecodes,
// durations and byte sizes as shown in dialog fields and the time-line.
// Counted strings are 256-byte buffers (a length byte and the characters).
#include <cstdint>

class FWString;

// The frame at time t (seconds) for `rate` frames or fields per second,
// counted from `offset`: a whole number on a frame, else a fraction; with
// fields, half the count followed by "a" (even field) or "b" (odd field).
void FormatFramePString(unsigned char* result, double time, double rate, bool fields, double offset);
void FormatFrameFWStr(FWString& result, double time, double rate, bool fields, double offset);
// The time of a frame text; ParseFramePString applies a relative expression
// to the current frame number.
double ParseFrameText(const unsigned char* text, double rate, bool fields, double offset);
double ParseFramePString(const unsigned char* text, double currentTime, double rate, bool fields, double offset);
// floor(value), or with interlacing floor(value / 2) followed by "i".
void FormatFrameCount(unsigned char* result, double value, bool interlaced);

// hours:minutes:seconds:frames.
void FormatTimecode(FWString& result, double time, double rate, bool fields);
// The time of a timecode as FormatTimecode writes it (frames may carry a
// fraction, and with fields a letter); false for any other text.
bool ParseTimecode(const FWString& text, double rate, bool fields, double& time);
// Style 0 minutes:seconds (hours first when there are any), 1 minutes and
// seconds, 2 hours, minutes and seconds; hundredths follow when present.
void FormatDuration(unsigned char* result, double time, int style);
// "1 byte", "n bytes", "n Kbytes" or "m,kkk Kbytes".
void FormatByteSize(FWString& result, std::int64_t size);
// A duration in ticks of 1/60 second: "%ld hr", "%ld min" and "%ld sec"
// joined by ", "; hours and minutes only when not zero, and seconds only
// when not zero or alone ("1 hr", "2 min, 5 sec", "0 sec").
void FormatTickDuration(FWString& result, std::int64_t ticks);
// "1 byte", "%ld bytes" below 1024, "%0.1f KB" below 1 MiB, else "%0.1f MB".
void FormatByteCount(FWString& result, std::int64_t count);
