#pragma once
// The run's modeless progress window as the engine's bridge reaches it.  The
// window opens with the run; the tag's window owner keeps it.
#include <cstdint>

class CVeltrixTag;

class CProgressDialog {
 public:
  virtual ~CProgressDialog() = default;
  virtual void SetMessage(const char* text) = 0;
  virtual void SetFrameRange(std::int32_t first, std::int32_t last) = 0;
  virtual void SetFrame(std::int32_t frame) = 0;
  virtual void SetSubstep(std::int32_t i) = 0;
  virtual void SetCollisionCount(std::int32_t n) = 0;
  virtual void SetIterationCount(std::int32_t n) = 0;
  virtual void UpdateTimes(std::uint32_t runStart, std::uint32_t frameStart) = 0;
  // One poll of the window's events: -2 or 22 closed, 23 stop pressed,
  // anything else goes on.
  virtual std::int32_t Poll() = 0;
};

inline constexpr std::int32_t kProgressClosed = -2, kProgressCloseBox = 22, kProgressStop = 23;
inline constexpr std::int32_t kProgressWindowId = 21001;

// The shown progress window (id 21001 among the tag's windows), or null.
CProgressDialog* GetProgressWindow(CVeltrixTag& tag);
// 0 with progress off, no window shown or a group rebuilt in this
// evaluation; 1 when the user closed the window or pressed stop (the window
// is then destroyed, and stop sets the tag's stop flag); else 0.
std::int32_t PollProgressWindow(CVeltrixTag& tag);
