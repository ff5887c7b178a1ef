#pragma once
// The kit's time: 64-bit ticks, 46 186 158 000 a second, and the time modes
// that name a frame rate.
#include <compare>
#include <cstdint>

namespace Atlas {

inline constexpr std::int64_t kFbxTicksPerSecond = 46186158000;

// Time modes as the files number them; 0 is the default rate (30), 14 the
// file's custom rate.
enum FbxTimeMode : int {
  kFbxTimeDefault = 0, kFbxTime120 = 1, kFbxTime100 = 2, kFbxTime60 = 3, kFbxTime50 = 4, kFbxTime48 = 5,
  kFbxTime30 = 6, kFbxTime30Drop = 7, kFbxTimeNtscDrop = 8, kFbxTimeNtscFull = 9, kFbxTimePal = 10,
  kFbxTimeCinema = 11, kFbxTime1000 = 12, kFbxTimeFilmFull = 13, kFbxTimeCustom = 14, kFbxTime96 = 15,
  kFbxTime72 = 16, kFbxTime5994 = 17,
};

// Frames a second of a mode; the custom rate for 14 (30 when it is not
// positive), 30 for modes the kit does not know.
double FbxFrameRate(int mode, double customRate = 30.0);

struct FbxTime {
  std::int64_t ticks = 0;

  static FbxTime FromSeconds(double s);
  // hours:minutes:seconds + frame and field (two fields a frame) at a mode.
  static FbxTime FromFrame(int hours, int minutes, int seconds, int frame, int field, int mode,
                           double customRate = 30.0);
  double Seconds() const { return static_cast<double>(ticks) / static_cast<double>(kFbxTicksPerSecond); }
  // Whole frames at a mode, towards zero.
  std::int64_t Frames(int mode, double customRate = 30.0) const;

  // Times from files may lie anywhere: sums wrap rather than overflow.
  FbxTime operator+(FbxTime o) const {
    return {static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) + static_cast<std::uint64_t>(o.ticks))};
  }
  FbxTime operator-(FbxTime o) const {
    return {static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) - static_cast<std::uint64_t>(o.ticks))};
  }
  auto operator<=>(const FbxTime&) const = default;
};

}  // namespace Atlas
