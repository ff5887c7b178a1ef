/*
 * Builds a dialog from its layout or throws, and reads the last edited field before the derived
 * AcceptOK decides whether OK may close it.
 */
#include "animator/dialogs/modal_ask.h"

#include "base/fw_exception.h"
#include "framework/view.h"
#include "framework/view_manager.h"

DFWModalBase::DFWModalBase(std::int32_t layoutId) {
  if (!Create(nullptr, layoutId)) throw FWException("dialog layout missing");
}

std::uint8_t DFWModalBase::GetOKResult(FWView* button) {
  FlushPendingControl();
  return AcceptOK(button) ? 1 : 0;
}

void DFWModalBase::DrawsItem(std::int32_t id) {
  if (FWView* v = ViewMngr().FindViewById(id)) v->SetUserFlag(1);
}
