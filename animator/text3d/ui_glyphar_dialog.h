#pragma once
// The text tool's settings dialog: bevel, depth, flattening, smoothing,
// grouping and the five part colours, with a preview of the text in its
// font and buttons that restore the fields and reopen the text and font.
#include <cstdint>

#include "animator/text3d/text_tool_settings.h"
#include "framework/dialogs.h"

namespace Glyphar {

class UI_InputTextView;

inline constexpr std::int32_t kSettingsLayout = 8765;
inline constexpr std::int32_t kRestoreItem = 5, kTextAndFontItem = 7, kPreviewPlaceItem = 8, kPreviewItem = 1008;

// A colour button's value (alpha in the highest byte, then red, green,
// blue) from a part colour: each component x 255, truncated, alpha 255.
std::uint32_t ColorValueOf(const RGBColor& color);

class UI_GlypharDialog : public FWModalDialog {
 public:
  // Raises std::int32_t when the window cannot be made.
  UI_GlypharDialog();
  // True with the user's choices in settings; false (settings unchanged)
  // when the text and font entry or the dialog is cancelled.
  bool Run(TextToolSettings& settings);
  void LoadControls();
  bool DoControl(FWEventHandler* control) override;
  UI_InputTextView& Preview() { return *preview_; }

 private:
  void ReadControls(TextToolSettings& out);
  TextToolSettings settings_;
  UI_InputTextView* preview_ = nullptr;
};

}  // namespace Glyphar
