#pragma once
// The colour button: a push button that shows a colour swatch.  A click
// opens the colour picker on it; dragging out of it carries the colour as an
// 'ARGB' item that another colour button takes when dropped on it.  Colours
// are 32-bit ARGB words, alpha in the top byte.
#include <cstdint>

#include "base/fw_string.h"
#include "framework/controls/push_button.h"
#include "framework/drag_drop.h"
#include "framework/draw/fw_color.h"

class FWDrawContext;

// The grey level of a colour: (77 red + 150 green + 29 blue) >> 8.
inline std::int32_t RGBToGray(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return (77 * red + 150 * green + 29 * blue) >> 8;
}

// The drag item of a colour: four bytes, alpha, red, green, blue.
class ColorScrap : public FWDragScrap {
 public:
  explicit ColorScrap(std::uint32_t color);
  Atlas::FourCC GetType() const override;
  void GetData(const void** bytes, std::uint32_t* length) const override;

 private:
  std::uint8_t bytes_[4];
};
FWDragScrap* FWNewColorScrap(std::uint32_t color);
// The colour an 'ARGB' item of the bundle holds; false without one (or one
// not four bytes long).
bool FWColorOfBundle(const FWDragBundle* bundle, std::uint32_t* color);

class ColorButton : public PushButton, public FWDragReceiver {
 public:
  ColorButton() = default;
  ~ColorButton() override;

  bool DoMouseDown(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  // A side under 10 becomes 15; a shown button moves its drop area along.
  void SetFrame(const FWRect& frame) override;
  void SetVisible(bool visible) override;
  void ParentVisibilityChanged() override;
  // The colour becomes standard colour 0.
  void ResetValue() override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "ColorButton"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  void DragEnter(FWPoint point, FWDragBundle* bundle) override;
  void DragLeave(FWPoint point, FWDragBundle* bundle) override;
  void Drop(FWDragBundle* bundle) override;

  virtual void Create(FWWindow* window, const FWRect& rect, std::uint32_t color);
  using PushButton::Create;

  // No redraw, no notice.
  void SetColor(std::uint32_t color) { color_ = color; }
  std::uint32_t GetColor() const { return color_; }
  bool ShowsAlpha() const { return showAlpha_; }
  void SetShowsAlpha(bool show) { showAlpha_ = show; }
  const FWString& GetPrompt() const { return prompt_; }
  void SetPrompt(const FWString& prompt) { prompt_ = prompt; }
  // The two strokes of the drop highlight, drawn at once in the window.
  void DrawDropHighlight(const FWColor& first, const FWColor& second);

  // The tints of the highlight: c + (510 - 2c) / 3 and c / 3 per component.
  static FWColor LightTint(std::uint32_t color);
  static FWColor DarkTint(std::uint32_t color);
  // The button a colour is being dragged out of, null outside such a drag.
  static ColorButton* DragSource();

 private:
  // Shown in a visible window: the only time it takes drops.
  bool TakesDrops() const;
  void UpdateDropArea();
  bool Highlights(FWDragBundle* bundle) const;
  // The colour picker on the button, then the notice.
  void RunPicker();
  void DragColor(FWEvent* event);

  std::uint32_t color_ = 0;
  bool showAlpha_ = true;
  FWDynamicString prompt_;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kColorButtonRecordVersion = 1;

// By item id.  The setter stores the colour without a notice or redraw;
// the getter answers opaque black for a view that is no colour button.
bool FWSetColorButtonColor(FWWindow* window, std::int32_t itemId, std::uint32_t color, FWDrawContext* context);
void FWGetColorButtonColor(std::uint32_t* color, FWWindow* window, std::int32_t itemId, FWView* view = nullptr);
