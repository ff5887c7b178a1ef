#pragma once
// The message box that lays itself out in code: a text, a picture and up to
// three buttons (the default one, a cancel button and a third one).
#include <cstdarg>
#include <cstdint>
#include <string>

#include "base/fw_rect.h"
#include "framework/dialogs.h"

class FWUserMsg : public FWModalDialog {
 public:
  static constexpr std::size_t kTextSize = 1024;
  // The text is the format filled with the arguments, cut to the buffer at
  // a character boundary.  Text composed at run time goes in as an argument
  // of "%s", never as the format.
  explicit FWUserMsg(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void SetPicture(std::int32_t id) { pictureId_ = id; }
  void SetOKText(const char* text) { okText_ = text ? text : ""; }
  void SetCancelText(const char* text) { cancelText_ = text ? text : ""; }
  void SetOtherText(const char* text) { otherText_ = text ? text : ""; }
  void SetBeep(bool on) { beep_ = on; }
  void SetErrorNumber(std::int32_t n) { errorNumber_ = n; }
  const char* GetText() const { return text_; }
  // -1 until a button is used: 2 the default button, 3 cancel, 4 the third.
  std::int32_t GetAnswer() const { return answer_; }

  std::uint8_t RunModal() override;
  void PrepareModal() override;
  std::uint8_t GetOKResult(FWView* button) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoKeyDown(FWEvent* event) override;

  // The layout in interface units (for the views and for tests).
  struct Layout {
    FWRect picture, text, ok, cancel, other, error;
    std::int32_t width = 0, height = 0;
  };
  Layout ComputeLayout() const;
  // Lines of the text: its width over 300, plus 2, plus one for every run
  // of line breaks.
  static std::int32_t CountLines(const char* text, std::int32_t textWidth);

 private:
  void SetAnswerFor(const FWEventHandler* button);

  char text_[kTextSize];
  std::int32_t pictureId_ = 140;
  std::string okText_, cancelText_, otherText_;
  bool beep_ = false;
  std::int32_t errorNumber_ = 0;
  std::int32_t answer_ = -1;
  FWView* otherButton_ = nullptr;
};

// Shows a message box with the formatted text and answers its run.
std::uint8_t FWAlert(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into a buffer of `size` bytes, cutting a longer text at a
// character boundary (never inside a UTF-8 sequence).
void FWFormatBounded(char* buffer, std::size_t size, const char* format, va_list arguments);
