#include "framework/edit_text_access.h"

#include "base/fw_string.h"

std::int32_t FWGetEditTextLong(FWWindow* window, std::int32_t itemId) {
  EditTextServices* s = EditTexts::Get();
  return s ? s->GetEditTextLong(window, itemId) : 0;
}

float FWGetEditTextFloat(FWWindow* window, std::int32_t itemId) {
  EditTextServices* s = EditTexts::Get();
  return s ? s->GetEditTextFloat(window, itemId) : 0.0f;
}

void FWSetEditTextLong(FWWindow* window, std::int32_t itemId, std::int32_t value, bool redraw) {
  if (EditTextServices* s = EditTexts::Get()) s->SetEditTextLong(window, itemId, value, redraw);
}

void FWSetEditTextFloat(FWWindow* window, std::int32_t itemId, float value, bool redraw) {
  if (EditTextServices* s = EditTexts::Get()) s->SetEditTextFloat(window, itemId, value, redraw);
}

void FWSetEditTextNumberFormat(FWWindow* window, std::int32_t itemId, std::int32_t format) {
  if (EditTextServices* s = EditTexts::Get()) s->SetEditTextNumberFormat(window, itemId, format);
}

void FWGetEditText(FWWindow* window, std::int32_t itemId, FWString& out) {
  if (EditTextServices* s = EditTexts::Get())
    s->GetEditText(window, itemId, out);
  else
    out = "";
}

void FWSetEditText(FWWindow* window, std::int32_t itemId, const FWString& text) {
  if (EditTextServices* s = EditTexts::Get()) s->SetEditText(window, itemId, text);
}

void FWSelectAllEditText(FWWindow* window, std::int32_t itemId) {
  if (EditTextServices* s = EditTexts::Get()) s->SelectAllEditText(window, itemId);
}
