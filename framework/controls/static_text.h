#pragma once
// Labels: one line sized to its text (mode 0), or text wrapped inside the
// rectangle in bold (mode 1) or plain (mode 2).
#include <cstdint>

#include "base/fw_string.h"
#include "framework/controls/control_images.h"
#include "framework/view.h"

class StaticText : public FWView {
 public:
  StaticText() = default;
  ~StaticText() override = default;

  FWView* Duplicate(FWPoint offset) override;
  // Mode 0: 13 high and as wide as the text, the baseline 10 below the top.
  void SetFrame(const FWRect& frame) override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "StaticText"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  std::int32_t GetControlKind(std::int32_t) const override { return 9; }
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  virtual void Create(FWWindow* window, const FWRect& rect, const FWString* text, std::int32_t mode);

  // Erases the shown label, takes the text and measures again; draws nothing.
  void SetText(const FWString& text);
  const FWString& GetLabelText() const { return text_; }
  std::int32_t GetMode() const { return mode_; }
  FWPoint GetTextPoint() const { return textPoint_; }
  void SetMessageFont(bool on) { messageFont_ = on; }
  bool GetMessageFont() const { return messageFont_; }

 private:
  std::int32_t mode_ = 0;
  FWStr<255> text_;
  FWPoint textPoint_;
  bool messageFont_ = false;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kStaticTextRecordVersion = 1;

// Nothing unless the id is a label's whose text differs; then SetText and,
// with a context, the label drawn into it when shown.
void FWSetStaticTextString(FWWindow* window, std::int32_t itemId, const FWString& text, FWDrawContext* context);
void FWSetStaticTextCString(FWWindow* window, std::int32_t itemId, const char* text, FWDrawContext* context);
void FWSetStaticTextFloat(FWWindow* window, std::int32_t itemId, double value, FWDrawContext* context);
// The label's text; a shared empty string when the id is no label's.
const FWString& FWGetStaticText(FWWindow* window, std::int32_t itemId);
