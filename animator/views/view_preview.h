#pragma once
// The interactive preview of a 3-D window: a modal loop in which an idle
// timer draws frame after frame through the preview renderer, until a key,
// a press or a stop ends it.  One preview runs at a time.
#include <cstdint>
#include <functional>

struct FWEvent;

class TWWindowView;
struct PreblurSettings;

// The window whose preview runs, or null.
TWWindowView* Preview_Window();
// Ends the preview of whichever window runs one.
void EndPreviewInAllViews();
// The menu commands' stop reaches the previews.
void ViewPreview_Install(bool on);

// Serves the window system, each message translated and handed to
// `handle`, until it answers false or a quit comes (which the program's own
// loop then sees again).
void View_ModalPump(const std::function<bool(FWEvent&)>& handle);
// Serves paints until a mouse press, which it takes.
void View_WaitForPress();
// The passes of the blurred frame: the sub-frames of the output settings
// (the view camera's own) when the settings say so, else their own count.
std::int32_t MotionBlurPassCount(const PreblurSettings& settings);
