// Drawing: rectangle arithmetic, colours and the buffered context, drawn on
// host image buffers and read back by pixels.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "plugins/kit/api/host_api_binding.h"
#include "plugins/kit/ui/drawing.h"
#include "plugins/kit/ui/window.h"
#include "plugins/kit/ui/tests/kitui/kitui_cases.h"
#include "plugins/kit/ui/tests/kitui/kitui_host.h"

namespace kitui {

namespace {

// Prints top, left, bottom, right, the order in which the Rect16 braces in this file are filled.
std::string Text(const Rect16& r) {
  return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) + " " +
         std::to_string(r.right);
}

// Reads 20 by 20 pixels row by row, the size of the case's target, so two snapshots can be
// compared with ==. A place outside the buffer adds 0xFFFFFFFF and does not shorten the list.
std::vector<std::uint32_t> Pixels(TW_ImageBuffer buffer) {
  std::vector<std::uint32_t> all;
  for (std::int32_t v = 0; v < 20; ++v)
    for (std::int32_t h = 0; h < 20; ++h) all.push_back(BufferPixel(buffer, h, v));
  return all;
}

}  // namespace

void DrawingCase(const Words&) {
  Rect16 r{0, 0, 10, 10};
  // An inset of 5 from each side uses up the whole width of 10, the edge between a small rectangle
  // and none; the inset of 4 below still leaves 2 by 2.
  InsetRect16(r, 5, 5);
  Log("inset 5: " + Text(r));
  r = Rect16{0, 0, 10, 10};
  InsetRect16(r, 4, 4);
  Log("inset 4: " + Text(r));
  const Rect16 square{0, 0, 10, 10};
  // The points are given as v, h: {5, 10} lies on the right edge and {10, 5} on the bottom one,
  // both one past the last pixel at 9.
  Log("point in: left-top " + std::to_string(PtInRect16({0, 0}, square)) + " right " +
      std::to_string(PtInRect16({5, 10}, square)) + " bottom " + std::to_string(PtInRect16({10, 5}, square)) +
      " last " + std::to_string(PtInRect16({9, 9}, square)));

  TW_Rect bounds;
  TW_SetRect(&bounds, 0, 0, 20, 20);
  TW_ImageBuffer target = TW_MakeImageBuffer(&bounds);
  TW_Context context = TW_MakeContextForImageBuffer(target);
  SetCurrentContext(context);
  // Covers the whole target first, so that each patch painted later stands on a known ground.
  SetForeColorIndex(30);
  PaintRect16(Rect16{0, 0, 20, 20});
  SetForeColorIndex(205);
  PaintRect16(Rect16{0, 0, 5, 5});
  // The patch spans h 5 to 9 and v 0 to 4, so the pixel read at 6, 1 shows what an index without a
  // colour paints.
  SetForeColorIndex(12345);
  PaintRect16(Rect16{0, 5, 5, 10});
  SetForeColor16(RGB16{0x8080, 0x8080, 0x8080});
  const RGB16 back = GetForeColor16();
  PaintRect16(Rect16{0, 10, 5, 15});
  Log("colour index 205 " + Hex(BufferPixel(target, 1, 1)) + " unknown " + Hex(BufferPixel(target, 6, 1)));
  char channel[8];
  std::snprintf(channel, sizeof channel, "%04x", back.red);
  Log("channel 8080 paints " + Hex(BufferPixel(target, 11, 1)) + " reads " + channel);

  // A buffer at 70000 pixels is clamped to an empty rectangle: none is made.
  SetCurrentContext(nullptr);
  // Taken with no context current, so the check below also shows what the buffered context leaves
  // current when it ends.
  const std::vector<std::uint32_t> before = Pixels(target);
  {
    TW_Rect far;
    TW_SetRect(&far, 70000, 0, 70010, 10);
    CBufferDC failed(context, FromHostRect(far), nullptr);
    // This fill would cover the whole target if it got through; the comparison with the snapshot
    // shows whether any of it did.
    SetForeColorIndex(409);
    PaintRect16(Rect16{0, 0, 20, 20});
    Log("failed buffer " + std::to_string(failed.Buffer() != nullptr) + " context " +
        std::to_string(failed.Context() != nullptr));
  }
  // Read after the scope has closed, so whatever the destructor does to the target and to the
  // current context is included.
  Log("failed buffer: pixels kept " + std::to_string(Pixels(target) == before) + " target current " +
      std::to_string(GetCurrentContext() == context));

  {
    CBufferDC buffered(context, Rect16{10, 10, 20, 20}, nullptr);
    SetForeColorIndex(409);
    PaintRect16(Rect16{10, 10, 20, 20});
    // Read from the target, not from the buffer: until the scope ends, 15, 15 should still have
    // the ground of index 30.
    Log("buffered while drawing " + Hex(BufferPixel(target, 15, 15)));
  }
  Log("buffered at its end " + Hex(BufferPixel(target, 15, 15)) + " target current " +
      std::to_string(GetCurrentContext() == context));

  // The host's own figures are logged beside the kit's for the same context, so that the line
  // height can be held against its parts.
  std::int32_t ascent = 0, descent = 0, leading = 0;
  TW_GetFontMetrics(context, &ascent, &descent, &leading);
  std::int32_t metrics[3] = {};
  const std::int32_t height = GetFontMetrics16(context, metrics);
  Log("font line " + std::to_string(height) + " ascent " + std::to_string(ascent) + " descent " +
      std::to_string(descent) + " leading " + std::to_string(leading) + " size " + std::to_string(metrics[2]));

  // The context is made not current before it is destroyed, and goes before the buffer it draws
  // into.
  SetCurrentContext(nullptr);
  TW_DestroyContext(context);
  TW_DestroyImageBuffer(target);
}

// stale: drawing after what it draws into is gone: a buffered context whose
// target context, and one whose buffer, was destroyed while it drew; a
// dialog context outliving its dialog.  Each ends without touching freed
// objects and leaves no context current.
void StaleDrawingCase(const Words&) {
  TW_Rect bounds;
  TW_SetRect(&bounds, 0, 0, 20, 20);
  TW_ImageBuffer target = TW_MakeImageBuffer(&bounds);
  TW_Context targetContext = TW_MakeContextForImageBuffer(target);
  {
    CBufferDC buffered(targetContext, Rect16{0, 0, 20, 20}, nullptr);
    // The buffered context still refers to this one, and the end of the scope is where it would
    // copy its pixels there.
    TW_DestroyContext(targetContext);
    PaintRect16(Rect16{0, 0, 20, 20});
  }
  // Only compares the pointer's value; 1 would mean that the destroyed context was left current.
  const bool targetGone = GetCurrentContext() == targetContext;
  TW_ImageBuffer own = TW_MakeImageBuffer(&bounds);
  targetContext = TW_MakeContextForImageBuffer(target);
  SetCurrentContext(targetContext);
  // The target is filled with 255 and the buffer with 0, so the pixel read at 5, 5 tells whether
  // the buffer was copied after it was destroyed.
  SetForeGray(255);
  PaintRect16(Rect16{0, 0, 20, 20});
  {
    CBufferDC buffered(targetContext, Rect16{0, 0, 20, 20}, own);
    SetForeGray(0);
    TW_DestroyImageBuffer(own);  // its context goes with it
    PaintRect16(Rect16{0, 0, 20, 20});
  }
  const std::uint32_t kept = BufferPixel(target, 5, 5);
  TW_DestroyContext(targetContext);
  TW_DestroyImageBuffer(target);
  {
    auto window = std::make_unique<CTWU_Window>(kTestLayout, "Stale");
    // Declared after the window, it would normally go first; the reset below turns that order
    // round, so the frame is drawn, and the context ended, without a dialog.
    CDialogDC dc;
    dc.Attach(window->Dialog());
    window.reset();
    FrameRect16(Rect16{0, 0, 10, 10});
  }
  Log("stale: current after a gone target " + std::to_string(targetGone) + ", after a gone buffer pixel " +
      Hex(kept) + ", after a gone dialog " + std::to_string(GetCurrentContext() != nullptr));
}

}  // namespace kitui
