#include "animator/dialogs/modal_ask.h"

#include "base/fw_exception.h"

DFWModalBase::DFWModalBase(std::int32_t layoutId) {
  if (!Create(nullptr, layoutId)) throw FWException("dialog layout missing");
}

std::uint8_t DFWModalBase::GetOKResult(FWView* button) {
  FlushPendingControl();
  return AcceptOK(button) ? 1 : 0;
}
