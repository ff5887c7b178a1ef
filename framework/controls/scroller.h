#pragma once
// The scroll bar: a track and a draggable thumb, vertical when the frame is
// higher than wide, holding a value from 0 to total - page.  A click into
// the track centres the thumb there and goes on dragging.
#include <cstdint>
#include <functional>

#include "framework/controls/control_images.h"
#include "framework/view.h"

class Scroller;
// Told every change while dragging: (last change, data, scroller).
using ScrollerCallback = std::function<void(std::int32_t, void*, Scroller*)>;

class Scroller : public FWView {
 public:
  bool DoMouseDown(FWEvent* event) override;
  void SetFrame(const FWRect& frame) override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "Scroller"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  virtual void Create(FWWindow* window, const FWRect* frame);
  void SetRange(std::int32_t page, std::int32_t total);
  void SetRangeFromTotal(std::int32_t total);
  void Track(FWPoint point, const ScrollerCallback& callback, void* data);
  FWRect ThumbRect() const;
  void RecomputeThumb();
  bool IsVertical() const;

  std::int32_t page = 0;
  std::int32_t total = 0;
  std::int32_t value = 0;
  std::int32_t maximum = 0;
  std::int32_t lastChange = 0;
  std::int32_t thumbLength = 0;
  std::int32_t freeLength = 0;

 private:
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kScrollerRecordVersion = 1;
