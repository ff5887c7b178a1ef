#pragma once
// A view whose drawing and mouse handling belong to three callbacks: the
// plug-in host puts these into plug-in dialogs and sets the callbacks.
#include <cstdint>

#include "framework/view.h"

class FWUserControl;

// Modifier sets are the host API's (PlatformModifierFlags); points are the
// view's window-local coordinates.
using FWUserDrawCallback = void (*)(FWUserControl* control, FWDrawContext* context);
// Non-zero: the control was used.
using FWUserClickCallback = std::int32_t (*)(FWUserControl* control, FWDrawContext* context, std::uint32_t modifiers,
                                             std::int32_t h, std::int32_t v);
// Phase 1 enter, 2 moved, 4 leave.
using FWUserMouseCallback = void (*)(FWUserControl* control, FWDrawContext* context, std::uint32_t modifiers,
                                     std::int32_t h, std::int32_t v, std::int32_t phase);

inline constexpr std::uint8_t kUserControlRecordVersion = 1;

class FWUserControl : public FWView {
 public:
  FWUserControl() = default;

  void SetDrawCallback(FWUserDrawCallback callback) { drawCallback_ = callback; }
  void SetClickCallback(FWUserClickCallback callback) { clickCallback_ = callback; }
  void SetMouseCallback(FWUserMouseCallback callback) { mouseCallback_ = callback; }
  FWPoint GetLastMousePoint() const { return lastMousePoint_; }

  bool DoMouseDown(FWEvent* event) override;
  bool DoMouseEnter() override;
  bool DoMouseWithin() override;
  bool DoMouseLeave() override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "FWUserControl"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;

 private:
  void ReportMouse(std::int32_t phase, bool onlyWhenMoved);

  FWUserDrawCallback drawCallback_ = nullptr;
  FWUserClickCallback clickCallback_ = nullptr;
  FWUserMouseCallback mouseCallback_ = nullptr;
  FWPoint lastMousePoint_{-32000, -32000};
};
