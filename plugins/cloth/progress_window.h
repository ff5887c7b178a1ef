#pragma once
// The run's modeless progress window: the total and substep bars with their
// texts, the collision and iteration counts, the elapsed and remaining
// times, and the Close (22) and Stop (23) buttons.
#include <cstdint>

#include "plugins/cloth/modeless_window.h"
#include "plugins/cloth/progress_services.h"

class CProgressWindow : public CTWU_ModelessWin, public CProgressDialog {
 public:
  explicit CProgressWindow(CModelessOwner* owner);

  void SetMessage(const char* text) override;
  void SetTotalRange(std::int32_t first, std::int32_t last);
  void SetFrameRange(std::int32_t first, std::int32_t last) override;
  void SetFrame(std::int32_t frame) override;
  void SetSubstep(std::int32_t i) override;
  void SetCollisionCount(std::int32_t n) override;
  void SetIterationCount(std::int32_t n) override;
  void UpdateTimes(std::uint32_t runStart, std::uint32_t frameStart) override;
  // Escape, or the push button under a waiting left press (which stays
  // queued for the host); 0 for none.
  std::int32_t Poll() override;

  const CTWU_Indicator& Total() const { return total_; }
  const CTWU_Indicator& Frame() const { return frame_; }

 private:
  void SetText(std::int16_t id, const PStr255& text);

  CTWU_Indicator total_, frame_;
};
