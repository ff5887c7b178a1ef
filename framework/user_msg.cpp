/*
 * Lays out and runs a message box whose text is formatted into a fixed buffer. ComputeLayout
 * measures the text, picture and button labels, and PrepareModal creates a view for each part in
 * use. Button presses and the third button's key record answer_ before the dialog ends, so the
 * caller can read it afterwards. FWAlert does all of this in one call.
 */
#include "framework/user_msg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/fw_string.h"
#include "framework/dependable.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/fonts.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"
#include "framework/controls/group.h"
#include "framework/controls/push_button.h"
#include "framework/controls/static_text.h"

namespace {

const FWFontSpec kMessageFont{1, 9, kFWBoldStyle};

// The extra is padding around the label, and 65 is the least width: with 40 extra, a label 20 wide
// gives 65 and one 50 wide gives 90.
std::int32_t ButtonWidth(const std::string& label, std::int32_t extra) {
  return std::max<std::int32_t>(65, FWGetTextWidth(kMessageFont, label.c_str(), std::int32_t(label.size())) + extra);
}

}  // namespace

void FWFormatBounded(char* buffer, std::size_t size, const char* format, va_list arguments) {
  if (size == 0) return;
  // The result is the length the whole text needs, so a value of size or more means it was cut.
  const int n = std::vsnprintf(buffer, size, format, arguments);
  if (n < 0) {
    buffer[0] = '\0';
    return;
  }
  if (std::size_t(n) < size) return;
  // Cut: a character whose bytes did not all fit goes whole.
  const std::size_t end = size - 1;
  // Steps back over UTF-8 continuation bytes to just past the last lead byte. With size 4, "ab"
  // and a three-byte character leave only the lead byte 0xE2 at index 2; 2 + 3 is beyond 3, so the
  // text ends after "ab".
  std::size_t lead = end;
  while (lead > 0 && (static_cast<unsigned char>(buffer[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return;
  const unsigned char c = static_cast<unsigned char>(buffer[lead - 1]);
  const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (lead - 1 + length > end) buffer[lead - 1] = '\0';
}

FWUserMsg::FWUserMsg(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FWFormatBounded(text_, sizeof text_, format, arguments);
  va_end(arguments);
}

std::int32_t FWUserMsg::CountLines(const char* text, std::int32_t textWidth) {
  // A text 650 wide with one run of breaks counts 650 / 300 + 2 + 1 = 5 lines.
  std::int32_t lines = textWidth / 300 + 2;
  for (const char* p = text; *p;) {
    if (*p == '\r' || *p == '\n') {
      ++lines;
      // The run goes on over every character that is not graphic.
      while (*p && !std::isgraph(static_cast<unsigned char>(*p))) ++p;
    } else {
      ++p;
    }
  }
  return lines;
}

FWUserMsg::Layout FWUserMsg::ComputeLayout() const {
  Layout l;
  std::int32_t ascent = 0, descent = 0, leading = 0;
  FWGetFontMetrics(kMessageFont, ascent, descent, leading);
  const std::int32_t lineHeight = ascent + 2 * descent;
  if (pictureId_ != 0) {
    if (DiskImage* picture = DiskImage::Acquire(pictureId_, Atlas::MakeFourCC("argb"))) {
      l.picture = picture->GetRect();
      // Moved to the origin first, so the picture lands at (10, 10) whatever corner its own
      // rectangle has. A 32 by 32 picture ends at 42, and the text then starts at (62, 20).
      l.picture.Offset(-l.picture.left, -l.picture.top);
      l.picture.Offset(10, 10);
      DiskImage::Release(picture);
    }
  }
  if (text_[0]) {
    const std::int32_t width = FWGetTextWidth(kMessageFont, text_, std::int32_t(std::strlen(text_)));
    l.text = FWRect(0, 0, 300, CountLines(text_, width) * lineHeight);
    l.text.Offset(l.picture.right + 20, l.picture.top + 10);
  }
  const std::string ok = okText_.empty() ? "OK" : okText_;
  const std::int32_t okWidth = ButtonWidth(ok, 40);
  const std::int32_t okTop = std::max(l.picture.bottom, l.text.bottom) + 20;
  // The 3 taken off on the right comes back with Inflate, so the outer edge of the button lines up
  // with the text. The other buttons add 3 to ok.top to sit level with the uninflated button.
  l.ok = FWRect(l.text.right - okWidth - 3, okTop, l.text.right - 3, okTop + 20);
  l.ok.Inflate(3);
  if (!cancelText_.empty()) {
    const std::int32_t w = ButtonWidth(cancelText_, 40);
    l.cancel = FWRect(l.ok.left - w - 10, l.ok.top + 3, l.ok.left - 10, l.ok.top + 23);
  }
  if (!otherText_.empty()) {
    const std::int32_t w = ButtonWidth(otherText_, 20);
    l.other = FWRect(10, l.ok.top + 3, 10 + w, l.ok.top + 23);
  }
  if (errorNumber_ != 0) {
    // The error line fills the gap between the third button, or the left margin, and the nearest
    // button on the right.
    const std::int32_t left = otherText_.empty() ? 10 : l.other.right + 10;
    const std::int32_t right = cancelText_.empty() ? l.ok.left - 10 : l.cancel.left - 10;
    l.error = FWRect(left, l.ok.top + 3, right, l.ok.top + 3 + lineHeight);
  }
  l.width = l.ok.right + 10;
  l.height = l.ok.bottom + 5;
  return l;
}

void FWUserMsg::PrepareModal() {
  const Layout l = ComputeLayout();
  FWRect rect;
  // The content plus the window's frame: the drawing origin and a border.
  CenteredRect(rect, l.width + 2 * GetOriginH(), l.height + GetOriginV() + GetOriginH());
  // Without a window no views are made and otherButton_ stays as it was.
  if (!CreateInRect(nullptr, rect)) return;
  if (text_[0]) {
    const FWDynamicString text(text_);
    ViewMngr().AddView(new StaticText)->Create(this, l.text, &text, 1);
  }
  // A picture that could not be acquired has an empty rectangle and gets no view.
  if (pictureId_ != 0 && !l.picture.IsEmpty())
    ViewMngr().AddView(new PictureBox)->Create(this, l.picture, pictureId_, Atlas::MakeFourCC("argb"));
  const FWStr<255> okTitle(okText_.empty() ? "OK" : okText_.c_str());
  OKButton* ok = ViewMngr().AddView(new OKButton);
  ok->Create(this, l.ok, &okTitle);
  ViewMngr().MarkOnly(ok, true);
  if (!cancelText_.empty()) {
    const FWStr<255> title(cancelText_.c_str());
    CancelButton* cancel = ViewMngr().AddView(new CancelButton);
    cancel->Create(this, l.cancel, &title);
    ViewMngr().MarkOnly(cancel, false);
  }
  if (!otherText_.empty()) {
    const FWStr<255> title(otherText_.c_str());
    auto* other = ViewMngr().AddView(new PushButton);
    other->Create(this, l.other, &title, 0);
    other->SetItemId(2);
    // Kept so that SetAnswerFor and DoControl can recognise the third button by its address.
    otherButton_ = other;
  }
  if (errorNumber_ != 0) {
    const FWStr<63> error(("Error = " + std::to_string(errorNumber_)).c_str());
    ViewMngr().AddView(new StaticText)->Create(this, l.error, &error, 2);
  }
}

std::uint8_t FWUserMsg::RunModal() {
  if (beep_) FWBeep();
  return FWModalDialog::RunModal();
}

// A null or unknown button leaves the earlier answer, at first -1.
void FWUserMsg::SetAnswerFor(const FWEventHandler* button) {
  if (FWIsOKButton(button))
    answer_ = 2;
  else if (FWIsCancelButton(button))
    answer_ = 3;
  else if (button && button == otherButton_)
    answer_ = 4;
}

std::uint8_t FWUserMsg::GetOKResult(FWView* button) {
  SetAnswerFor(button);
  return 1;
}

bool FWUserMsg::DoControl(FWEventHandler* control) {
  SetAnswerFor(control);
  // The third button ends the dialog here; other controls go on to the base class with their
  // answer already recorded.
  if (control && control == otherButton_) {
    EndDialog(1);
    return true;
  }
  return FWModalDialog::DoControl(control);
}

bool FWUserMsg::DoKeyDown(FWEvent* event) {
  // The first character of the third label is its key, in either case, and it is taken before the
  // base class sees the event.
  if (!otherText_.empty() &&
      std::tolower(event->GetKeyChar()) == std::tolower(static_cast<unsigned char>(otherText_[0]))) {
    if (otherButton_) {
      otherButton_->Flash();
      HandleControl(otherButton_);
    } else {
      // With no button view to press, the key sets the same answer itself.
      answer_ = 4;
      EndDialog(1);
    }
    return true;
  }
  return FWModalDialog::DoKeyDown(event);
}

std::uint8_t FWAlert(const char* format, ...) {
  static char shared[FWUserMsg::kTextSize];
  va_list arguments;
  va_start(arguments, format);
  FWFormatBounded(shared, sizeof shared, format, arguments);
  va_end(arguments);
  // The message copies the text into its own buffer, so another alert raised while this one runs
  // can reuse the shared one. Passing it through "%s" keeps percent signs in it from being read as
  // a format.
  FWUserMsg message("%s", shared);
  const std::uint8_t answer = message.RunModal();
  // Dependents hear of the closing while the message, a local object, still exists.
  Dependable::Changed(&message, kClosingMessage);
  return answer;
}
