/*
 * Fills a small modal dialog with facts about an image source and draws the format description in
 * an item of its own. Both Show functions go through one runner, which builds the dialog, has it
 * filled and then runs it. Filling opens the source, gathers seven texts and puts them into the
 * controls in one pass at the end. The format text is kept in the dialog instead, because it is
 * drawn on demand.
 */
#include "animator/palettes/tw_display_info.h"

#include <stdexcept>
#include <string>

#include "animator/media/vid_engine.h"
#include "animator/media/vid_input.h"
#include "animator/shell/dialog_helpers.h"
#include "base/platform_text.h"
#include "framework/alerts.h"
#include "framework/draw_context.h"
#include "framework/shell_hooks.h"
#include "framework/view.h"

namespace {

constexpr std::int32_t kLayout = 7000, kFormatItem = 11;
// Parallel to the texts array in Fill: width, height, frames, pixel aspect, depth, alpha depth,
// file size. Item 19 is the aspect, so the numbers are not in sequence; change both orders
// together.
constexpr std::int32_t kFields[] = {12, 13, 14, 19, 15, 16, 17};
constexpr std::int16_t kBusyCursor = 7000;
constexpr std::size_t kTitleLength = 30;

void Decimal(double value, FWString& out) { out.SetFloat(value, 0, std::int16_t(FWGetDecimalPlaces()), false); }

FWDynamicString Number(std::int64_t n) { return FWDynamicString(std::to_string(n).c_str()); }

// The suite's formats keep square pixels: no engine reports another aspect.
double PixelAspectOf(const VideoImage::Vid_Input&) { return 1.0; }

// Fill handles its own read errors, so an unreadable source still gets a dialog; what is swallowed
// here is a failure outside that, such as in building or running it.
template <class Fill>
void RunInfo(const VideoImage::Vid_FileLocator& source, Fill&& fill) {
  UserCursorScope busy(kBusyCursor);
  try {
    TWDisplayInfo dialog;
    // Fill takes a non-const locator, so it works on a copy and the caller's stays untouched.
    VideoImage::Vid_FileLocator copy = source;
    fill(dialog, copy);
    dialog.RunModal();
  } catch (...) {
    // Nothing is shown.
  }
}

}  // namespace

void PixelAspectText(double aspect, FWString& out) {
  // Keeps the division below from a zero divisor; an aspect of 2 gives 0.5.
  if (aspect == 0) {
    out = "0";
    return;
  }
  Decimal(1.0 / aspect, out);
}

TWDisplayInfo::TWDisplayInfo() : DFWModalBase(kLayout) { DrawsItem(kFormatItem); }

void TWDisplayInfo::Fill(VideoImage::Vid_FileLocator& source, const float* minimum, const float* maximum) {
  FWDynamicString title;
  source.GetDisplayName(title);
  // Characters, not bytes: a cut never splits a letter of a UTF-8 name.
  const std::string name = FWFirstCharacters(title.CString(), kTitleLength);
  SetTitle(FWDynamicString(name.c_str()), false);
  FWDynamicString texts[7];
  try {
    std::unique_ptr<VideoImage::Vid_Input> input = source.OpenInput();
    if (!input) throw std::runtime_error("unreadable");
    const bool dynamic = input->IsDynamic();
    texts[0] = Number(input->Width());
    texts[1] = Number(input->Height());
    texts[2] = Number(input->FrameCount());
    PixelAspectText(PixelAspectOf(*input), texts[3]);
    input->FormatDescription(format_);
    // The range counts only when both ends are given; with one alone the source's own depth
    // description is used.
    if (minimum && maximum) {
      if (dynamic) {
        FWDynamicString lo, hi;
        Decimal(*minimum, lo);
        Decimal(*maximum, hi);
        texts[4] = (std::string("dynamic (") + lo.CString() + " - " + hi.CString() + ")").c_str();
      } else {
        texts[4] = Number(input->Depth());
      }
      texts[5] = Number(input->AlphaDepth());
    } else {
      VideoImage::DepthDescription depth;
      input->DescribeDepth(depth);
      texts[4] = dynamic ? FWDynamicString("dynamic") : FWDynamicString(depth.colour.CString());
      texts[5] = depth.alpha.CString();
    }
    input.reset();
    texts[6] = Number(source.TotalSize());
  } catch (...) {
    // Overwrites texts already gathered too: if only the file size fails, width and height also
    // read n/a.
    for (FWDynamicString& t : texts) t = "n/a";
  }
  for (int i = 0; i < 7; ++i) Dialog_SetControlText(this, kFields[i], texts[i], nullptr);
}

void TWDisplayInfo::DrawUserView(FWDrawContext* context, FWView* view) {
  if (!context || !view || view->GetItemId() != kFormatItem) return;
  const FWRect frame = view->GetFrame();
  context->DrawStringInBox(frame, format_.CString());
}

void ShowImageInfo(const VideoImage::Vid_FileLocator& source) {
  RunInfo(source, [](TWDisplayInfo& d, VideoImage::Vid_FileLocator& s) { d.Fill(s); });
}

void ShowDynamicImageInfo(const VideoImage::Vid_FileLocator& source, float minimum, float maximum) {
  RunInfo(source, [&](TWDisplayInfo& d, VideoImage::Vid_FileLocator& s) { d.Fill(s, &minimum, &maximum); });
}
