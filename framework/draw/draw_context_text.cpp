// Text through the drawing context.
#include <string>

#include "base/platform_text.h"
#include "framework/draw/context_device.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"

namespace {
// One recorder for all contexts; null means that nothing is recorded.
std::vector<FWPixelRect>* textBoxes = nullptr;
}  // namespace

// The list stays the caller's and has to live until another one or null is set, since drawing text
// appends to it.
void FWDrawContext::SetTextBoxRecorder(std::vector<FWPixelRect>* boxes) { textBoxes = boxes; }

void FWDrawContext::SetTextFont(std::int16_t family) {
  // A changed copy is put back whole, so the size and style stay as they were.
  FWFontSpec f = GetFont();
  f.family = family;
  SetFont(f);
}

void FWDrawContext::SetTextSize(std::int16_t size) {
  FWFontSpec f = GetFont();
  f.size = size;
  SetFont(f);
}

void FWDrawContext::SetTextItalic(bool italic) {
  FWFontSpec f = GetFont();
  // Touches the italic bit only: style 5 (bold, underlined) becomes 7 and goes back to 5.
  f.style = std::int16_t(italic ? (f.style | kFWItalicStyle) : (f.style & ~kFWItalicStyle));
  SetFont(f);
}

void FWDrawContext::SetTextStyle(bool bold) {
  FWFontSpec f = GetFont();
  f.style = std::int16_t(bold ? (f.style | kFWBoldStyle) : (f.style & ~kFWBoldStyle));
  SetFont(f);
}

// Holding the shared pointer keeps the font alive while it is in use, even if the cache in
// FWFont::For is thinned out.
struct FWDrawContext::FontChoice {
  std::shared_ptr<FWFont> font;
};

FWDrawContext::FontChoice FWDrawContext::CurrentFont() const {
  // The height already includes the screen scale, which has to come out again for images: size 9
  // at scale 2 gives 24, and 12 for an image.
  FWLogFont lf = FWMakeLogFont(state_->font);
  // Images are in pixels: their text has the size of interface scale 1.
  if (state_->kind == CWin32DCStuff::kMemoryDevice) lf.height = std::int32_t(float(lf.height) / GetScreenScale());
  return {FWFont::For(lf)};
}

int FWDrawContext::AvailableWidth(int width) const {
  if (state_->kind == CWin32DCStuff::kMemoryDevice) return width;
  const float scale = Scale();
  // The difference of two cut positions, so that it fits the pixels really there. At scale 1.5, 3
  // units from pen position 1 are 6 - 1 = 5 pixels, from 0 they are 4.
  return int(float(state_->penH + width) * scale) - int(float(state_->penH) * scale);
}

// Draws at the pen, with its vertical position as the baseline, and moves it on by the text's
// width.
void FWDrawContext::DrawString(std::string_view text) {
  const FontChoice f = CurrentFont();
  Device device(*this);
  // The pen includes the origin and DevicePoint adds it again, so it is taken off here.
  const FWPixelPoint p = DevicePoint(state_->penH - OriginH(), state_->penV - OriginV());
  int width;
  if (device.raster.IsValid()) {
    width = f.font->Draw(device.raster, p.x, p.y, text, ForeWord());
    const int reach = f.font->Ascent() + f.font->Descent();
    // Wider than the text by a full line height on each side, as glyphs may reach past their
    // advance.
    device.Touch({p.x - reach, p.y - reach, p.x + width + reach, p.y + reach});
    if (textBoxes && width > 0) textBoxes->push_back({p.x - 2, p.y - reach - 1, p.x + width + 3, p.y + reach + 1});
  } else {
    // Without a surface the text is only measured, so the pen ends where it would have after
    // drawing.
    width = f.font->Measure(text);
  }
  const int advance =
      state_->kind == CWin32DCStuff::kMemoryDevice ? width : FWPixelsToTextUnits(width, Scale());
  state_->penH = std::int16_t(state_->penH + advance);
}

void FWDrawContext::DrawStringInWidth(std::string_view text, int width, bool /*flag*/) {
  const FontChoice f = CurrentFont();
  const int available = AvailableWidth(width);
  // Both sides are in device pixels; the width argument is in the context's units.
  if (f.font->Measure(text) <= available) {
    DrawString(text);
    return;
  }
  std::string cut(text);
  // Takes one character off the end at a time until the rest fits with its dots. If not even one
  // character fits with them, nothing is drawn.
  while (!cut.empty()) {
    const std::string candidate = cut + "...";
    if (f.font->Measure(candidate) <= available) {
      DrawString(candidate);
      return;
    }
    // Cuts at the start of the last character, so that one of several bytes goes as a whole.
    cut.resize(FWCharStart(cut.c_str(), std::uint32_t(cut.size() - 1)));
  }
}

void FWDrawContext::DrawStringAt(int h, int v, std::string_view text, int width, bool flag) {
  MoveTo(h, v);
  DrawStringInWidth(text, width, flag);
}

// Only the width breaks lines; the number of lines isn't limited by the box's height.
void FWDrawContext::DrawStringInBox(const FWRect& box, std::string_view text) {
  const FontChoice f = CurrentFont();
  {
    Device device(*this);
    const FWPixelRect r = DeviceRect(box);
    const int lineHeight = f.font->Ascent() + f.font->Descent();
    int baseline = r.top + f.font->Ascent();
    auto emit = [&](const std::string& line) {
      if (device.raster.IsValid()) {
        const int w = f.font->Draw(device.raster, r.left, baseline, line, ForeWord());
        device.Touch({r.left - lineHeight, baseline - lineHeight, r.left + w + lineHeight, baseline + lineHeight});
        if (textBoxes && w > 0) textBoxes->push_back({r.left - 2, baseline - lineHeight - 1, r.left + w + 3, baseline + lineHeight + 1});
      }
      baseline += lineHeight;
    };
    // Paragraphs end at line breaks; lines break between words.
    std::size_t start = 0;
    // An empty line between two breaks still moves the baseline down, while a break at the very
    // end adds no line: "a\n" is one line.
    while (start <= text.size()) {
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view paragraph = text.substr(start, end - start);
      std::string line;
      std::size_t at = 0;
      bool any = false;
      while (at < paragraph.size()) {
        std::size_t next = paragraph.find(' ', at);
        if (next == std::string_view::npos) next = paragraph.size();
        const std::string word(paragraph.substr(at, next - at));
        const std::string joined = line.empty() ? word : line + " " + word;
        // A word too long for the box stays whole on its own line, because an empty line is never
        // broken.
        if (!line.empty() && f.font->Measure(joined) > r.Width()) {
          emit(line);
          line = word;
        } else {
          line = joined;
        }
        any = true;
        at = next + 1;
      }
      if (any || !paragraph.empty() || end < text.size()) emit(line);
      if (end >= text.size()) break;
      // A carriage return with a line feed counts as one break.
      start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
  }
  MoveTo(box.right, box.bottom);
}

void FWDrawContext::DrawShadowedString(int h, int v, std::string_view text, const FWColor& textColor,
                                       const FWColor& shadowColor, int width, bool flag) {
  const FWColor fore = GetForeColor();
  auto draw = [&](int x, int y, const FWColor& color) {
    SetForeColor(color);
    MoveTo(x, y);
    if (width != 0) DrawStringInWidth(text, width, flag);
    else DrawString(text);
  };
  // The shadow goes first, one unit right and down, so that the text covers it. MoveTo in each
  // call is needed because drawing moves the pen. Width 0 means no limit.
  draw(h + 1, v + 1, shadowColor);
  draw(h, v, textColor);
  SetForeColor(fore);
}

void FWDrawContext::DrawEmbossedString(int h, int v, std::string_view text, bool dimmed, int width, bool flag) {
  DrawShadowedString(h, v, text, dimmed ? FWGetStandardColor(10) : kFWBlack, FWGetStandardColor(1), width, flag);
}

void FWDrawContext::DrawStringCentered(const FWRect& rect, std::string_view text, bool shadowed) {
  // Measured in the context's units, like the rectangle. Text wider than the rectangle starts left
  // of it and overhangs both sides.
  const int w = FWGetTextWidth(state_->font, text.data(), std::int32_t(text.size()));
  const int h = rect.left + (rect.Width() - w) / 2;
  // In a rectangle from 0 to 20 with size 9 the baseline is 20 - 5 - 2 = 13.
  const int v = rect.bottom - (rect.Height() - state_->font.size) / 2 - 2;
  if (shadowed) {
    DrawShadowedString(h, v, text, kFWBlack, FWGetStandardColor(1));
    return;
  }
  MoveTo(h, v);
  DrawString(text);
}
