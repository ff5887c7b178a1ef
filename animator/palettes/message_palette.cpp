#include "animator/palettes/message_palette.h"

#include <new>

#include "animator/shell/tool_modes.h"
#include "framework/draw_context.h"
#include "framework/view.h"

namespace {

TWPaletteMessage* gMessagePalette = nullptr;

constexpr std::int32_t kTextView = 3;
constexpr std::int32_t kEndButton = 4;

}  // namespace

TWPaletteMessage::TWPaletteMessage() : TWPalette(kMessagePaletteKind) {
  SetZoomBoxEnabled(false);
  SetCloseBoxEnabled(true);
  SetTitleColors(FWColor::RGB(255, 0, 0), FWColor::RGB(255, 0, 0));
  if (!Create(nullptr, kMessagePaletteKind)) throw std::bad_alloc();
  SetTitle(FWDynamicString("Message"), true);
  if (FWView* text = ViewMngr().FindViewById(kTextView)) text->SetUserFlag(1);
  ResetLayout();
}

void TWPaletteMessage::EndToolMode() {
  App_CancelToolMode(true);
  Hide();
}

bool TWPaletteMessage::CanClose() {
  EndToolMode();
  return false;
}

void TWPaletteMessage::ResetLayout() { PlaceAt(10, 40); }

void TWPaletteMessage::DrawUserView(FWDrawContext* context, FWView* view) {
  if (!context || !view || view->GetItemId() != kTextView) return;
  const FWRect frame = view->GetFrame();
  const int fontHeight = context->GetFont().size;
  const int baseline = frame.bottom - (frame.Height() - fontHeight) / 2 - 2;
  context->DrawEmbossedString(frame.left + 1, baseline, std::string_view(text_.Data(), text_.Length()), false);
}

bool TWPaletteMessage::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (view && view->GetItemId() == kEndButton) EndToolMode();
  return false;
}

void TWPaletteMessage::SetText(const FWString& text) {
  text_ = text;
  if (IsVisible()) InvalidateRect(nullptr);
}

TWPaletteMessage* MessagePaletteCreate() { return CreatePaletteInto(gMessagePalette); }

TWPaletteMessage* GetMessagePalette() { return KeptPalette(gMessagePalette); }

void MessagePaletteShow(const FWString& text) {
  TWPaletteMessage* palette = GetMessagePalette();
  if (!palette) return;
  palette->SetText(text);
  palette->Show();
}

void MessagePaletteHide() {
  if (TWPaletteMessage* palette = GetMessagePalette()) palette->Hide();
}
