#pragma once
// The edit fields of a window read and written as numbers, as the alerts
// need them.  The value-entry controls install the implementation; until
// then (and for a view that is no edit field) reads answer 0 and writes do
// nothing.
#include <cstdint>

#include "base/service_slot.h"

class FWString;
class FWWindow;

class EditTextServices {
 public:
  virtual ~EditTextServices() = default;
  virtual std::int32_t GetEditTextLong(FWWindow* window, std::int32_t itemId) = 0;
  virtual float GetEditTextFloat(FWWindow* window, std::int32_t itemId) = 0;
  virtual void SetEditTextLong(FWWindow* window, std::int32_t itemId, std::int32_t value, bool redraw) = 0;
  virtual void SetEditTextFloat(FWWindow* window, std::int32_t itemId, float value, bool redraw) = 0;
  // The field's number format (0 integers, 1 signed integers, 2 unsigned
  // decimals, 3 signed decimals).
  virtual void SetEditTextNumberFormat(FWWindow* window, std::int32_t itemId, std::int32_t format) = 0;
  // The field's text, whole.
  virtual void GetEditText(FWWindow* window, std::int32_t itemId, FWString& out) = 0;
  virtual void SetEditText(FWWindow* window, std::int32_t itemId, const FWString& text) = 0;
  virtual void SelectAllEditText(FWWindow* window, std::int32_t itemId) = 0;
};

using EditTexts = ServiceSlot<EditTextServices>;

std::int32_t FWGetEditTextLong(FWWindow* window, std::int32_t itemId);
float FWGetEditTextFloat(FWWindow* window, std::int32_t itemId);
void FWSetEditTextLong(FWWindow* window, std::int32_t itemId, std::int32_t value, bool redraw);
void FWSetEditTextFloat(FWWindow* window, std::int32_t itemId, float value, bool redraw);
void FWSetEditTextNumberFormat(FWWindow* window, std::int32_t itemId, std::int32_t format);
// Without the service the text reads as empty.
void FWGetEditText(FWWindow* window, std::int32_t itemId, FWString& out);
void FWSetEditText(FWWindow* window, std::int32_t itemId, const FWString& text);
void FWSelectAllEditText(FWWindow* window, std::int32_t itemId);
