#pragma once
// The message palette: a small red-framed window that tells what the
// current tool mode expects, with a button that ends the mode.  The shell
// shows it as a mode starts and hides it as the mode ends.
#include "animator/palettes/tw_palette.h"
#include "base/fw_string.h"

constexpr std::int32_t kMessagePaletteKind = 1003;

class TWPaletteMessage : public TWPalette {
 public:
  TWPaletteMessage();
  // Ends the tool mode, as the button does.
  bool CanClose() override;
  void ResetLayout() override;
  void DrawUserView(FWDrawContext* context, FWView* view) override;
  bool DoControl(FWEventHandler* control) override;

  // Cut to 255 characters; redrawn when shown.
  void SetText(const FWString& text);
  const FWString& Text() const { return text_; }

 private:
  void EndToolMode();
  FWStr<255> text_;
};

TWPaletteMessage* MessagePaletteCreate();
TWPaletteMessage* GetMessagePalette();
// Sets the text and shows the palette (fronted only when it was hidden).
void MessagePaletteShow(const FWString& text);
void MessagePaletteHide();
