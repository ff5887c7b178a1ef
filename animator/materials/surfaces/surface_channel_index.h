#pragma once
// A cursor over a surface owner's channel list that remembers every surface
// channel (ids 2000 to 5000 in steps of 10) it has passed, so looking up the
// whole surface walks the list once.
#include <array>
#include <cstdint>

struct Channel;

class SurfaceChannelIndex {
 public:
  explicit SurfaceChannelIndex(Channel* start);
  // The channel with the id from the start on, or null.
  Channel* Find(std::int32_t id);

 private:
  static constexpr std::int32_t kFirst = 2000, kLast = 5000;
  static bool InRange(std::int32_t id) { return id >= kFirst && id <= kLast; }
  void Enter(Channel* channel);

  Channel* start_;
  Channel* cursor_;
  std::array<Channel*, (kLast - kFirst) / 10 + 1> slots_{};
};
