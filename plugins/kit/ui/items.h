#pragma once
// Items: objects that give a host control (mostly a user view) its
// behaviour.  An item is its control's extra data and receives the host's
// draw, click and mouse callbacks; its destructor detaches it, so it may go
// before or after its dialog.
#include <cstdint>

#include "plugins/abi/host_api.h"

class CTWU_Window;

class CTWU_Item1 {
 public:
  explicit CTWU_Item1(TW_Control control);
  CTWU_Item1(const CTWU_Item1&) = delete;
  CTWU_Item1& operator=(const CTWU_Item1&) = delete;
  virtual ~CTWU_Item1();
  virtual std::int32_t Draw();
  virtual std::int32_t Click();
  virtual std::int32_t MouseMoved();
  virtual void Spare();
  virtual bool IsOneBased() const;
  virtual std::int32_t GetValue() const;
  virtual void SetValue(std::int32_t v);

  void Attach(TW_Control control);
  TW_Control Control() const { return control_; }
  CTWU_Window* GetWindow() const;
  void NotifyHit(std::int32_t a, std::int32_t b);

 protected:
  TW_Control control_ = nullptr;
  std::int32_t value_ = 0;  // zero-based

 private:
  void Detach();
};

std::int32_t ItemDrawCallback(TW_Control control, TW_Context context);
std::int32_t ItemClickCallback(TW_Control control, TW_Context context, std::int32_t modifiers, std::int32_t h,
                               std::int32_t v);
std::int32_t ItemMouseMovedCallback(TW_Control control, TW_Context context, std::int32_t modifiers, std::int32_t h,
                                    std::int32_t v, std::int32_t phase);

// Through the control's item object; without one false / 0 / nothing.
bool ItemIsOneBased(TW_Control control);
std::int32_t ItemGetValue(TW_Control control);
void ItemSetValue(TW_Control control, std::int16_t v);
