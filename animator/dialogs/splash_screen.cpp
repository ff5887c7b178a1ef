#include "animator/dialogs/splash_screen.h"

#include <memory>

#include "animator/shell/app_setup.h"
#include "animator/shell/splash_services.h"
#include "base/fourcc.h"
#include "base/small_settings.h"
#include "framework/application.h"
#include "framework/controls/group.h"
#include "framework/dependable.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/view.h"

namespace {

const Atlas::FourCC kPicture = Atlas::MakeFourCC("PICT");
constexpr std::uint8_t kTextColor[3] = {185, 195, 207};

struct SplashState {
  std::unique_ptr<TWSplashScreen> window;
  bool request = true;
  bool shown = false;
  bool hidden = false;
};

SplashState& State() {
  static SplashState state;
  return state;
}

class SplashSlot final : public SplashServices {
 public:
  void App_ResetSplashFlags() override { State().shown = State().hidden = false; }

  void App_ShowSplash() override {
    SplashState& s = State();
    if (s.request && !s.window) {
      try {
        s.window = std::make_unique<TWSplashScreen>();
        s.window->ShowNow();
      } catch (...) {
        // Start-up goes on without a splash.
        s.window.reset();
      }
    }
    s.request = false;
    s.hidden = false;
    s.shown = s.window != nullptr;
  }

  void App_HideSplash() override {
    SplashState& s = State();
    if (!s.shown) return;
    if (s.window) s.window->Hide();
    s.hidden = true;
    s.shown = false;
  }

  void App_DestroySplash() override {
    SplashState& s = State();
    if (!s.hidden) return;
    if (s.window) {
      if (FWHasApp()) FWGetApp()->WindowClosing(s.window.get());
      Dependable::Changed(s.window.get(), kClosingMessage);
      s.window.reset();
    }
    s.hidden = false;
  }

  void Splash_BeginProgress(std::int32_t steps) override {
    if (State().window) State().window->BeginProgress(steps);
  }
  void Splash_SetStep(std::int32_t step, const FWString& text) override {
    if (State().window) State().window->SetStep(step, text);
  }
  void Splash_SetText(const FWString& text) override {
    if (State().window) State().window->SetText(text);
  }

  void Splash_RunAboutBox() override;
};

// Events of the about box: its own presses end it (or drag it by the
// frame), paints go everywhere, everything else is dropped.
void AboutLoop(TWSplashScreen& window) {
  FWEventDispatcher* dispatcher = FWGetEventDispatcher();
  FWEventHandler* previousTracking = dispatcher->SetTrackingHandler(&window);
  FWWindow* previousTarget = dispatcher->SetTargetWindow(&window);
  struct Restore {
    FWEventDispatcher* d;
    FWEventHandler* tracking;
    FWWindow* target;
    ~Restore() {
      d->SetTrackingHandler(tracking);
      d->SetTargetWindow(target);
    }
  } restore{dispatcher, previousTracking, previousTarget};
  for (;;) {
    FWEvent event;
    PumpMessageBlocking(&event);
    if (event.kind == kNoEvent) {
      if (FWGetEventManager()->IsQuit()) return;
      continue;
    }
    if (event.window == &window) {
      if (event.kind == kFrameMouseDownEvent) {
        window.DoDrag(&event);
      } else if (event.kind == kUpdateEvent || event.kind == kActivateEvent) {
        dispatcher->Dispatch(&event);
      } else if (event.kind == kMouseDownEvent) {
        window.CanClose();
        return;
      }
    } else if (event.kind == kUpdateEvent) {
      dispatcher->Dispatch(&event);
    }
  }
}

void SplashSlot::Splash_RunAboutBox() {
  if (State().shown) return;
  try {
    TWSplashScreen about;
    about.Show();
    about.Select();
    AboutLoop(about);
    Dependable::Changed(&about, kClosingMessage);
  } catch (...) {
    // The about box ends silently.
  }
}

}  // namespace

TWSplashScreen::TWSplashScreen() : FWWindow(0) {
  SetZoomBoxEnabled(false);
  SetCloseBoxEnabled(false);
  Create(nullptr, kSplashLayout);
  background_ = DiskImage::Acquire(6000, kPicture);
  first_ = DiskImage::Acquire(6001, kPicture);
  second_ = DiskImage::Acquire(6002, kPicture);
  FWDynamicString title(kAppName);
  FWDynamicString version;
  App_VersionText(version);
  title.AppendCString(" ");
  title.Append(version);
  SetTitle(title, true);
}

TWSplashScreen::~TWSplashScreen() {
  DiskImage::Release(background_);
  DiskImage::Release(first_);
  DiskImage::Release(second_);
}

void TWSplashScreen::ShowNow() {
  Show();
  Select();
  FWDrawContext context(this);
  Draw(nullptr, &context);
}

void TWSplashScreen::BeginProgress(std::int32_t steps) {
  steps_ = steps;
  step_ = 0;
  Redraw(true);
}

void TWSplashScreen::SetStep(std::int32_t step, const FWString& text) {
  step_ = step;
  text_.Set(text.CString());
  Redraw(true);
}

void TWSplashScreen::SetText(const FWString& text) {
  text_.Set(text.CString());
  Redraw(false);
}

void TWSplashScreen::Redraw(bool bar) {
  if (!IsVisible()) return;
  FWDrawContext context(this);
  DrawItem(&context, 2);
  if (bar) DrawItem(&context, 3);
}

bool TWSplashScreen::CanClose() {
  State().shown = State().hidden = false;
  return true;
}

void TWSplashScreen::Draw(FWEvent* event, FWDrawContext* context) {
  FWWindow::Draw(event, context);
  if (!context) return;
  for (std::int32_t item : {1, 7, 8, 2, 3}) DrawItem(context, item);
}

void TWSplashScreen::DrawBackgroundUnder(FWDrawContext* context, const FWRect& item) {
  FWView* whole = ViewMngr().FindViewById(1);
  if (!background_ || !whole) return;
  FWClipSaver clip(context, item);
  context->DrawImage(background_, whole->GetFrame());
}

void TWSplashScreen::DrawPictureItem(FWDrawContext* context, std::int32_t item, DiskImage* picture) {
  auto* group = dynamic_cast<Group*>(ViewMngr().FindViewById(item));
  if (!group || !picture) return;
  const FWRect frame = group->GetFrame();
  DrawBackgroundUnder(context, frame);
  if (group->GetCurrentBranch() != 1) return;
  const FWRect at(frame.left + 1, frame.top + 1, frame.left + 1 + picture->Width(), frame.top + 1 + picture->Height());
  context->DrawImage(picture, at);
}

void TWSplashScreen::DrawItem(FWDrawContext* context, std::int32_t item) {
  FWView* view = ViewMngr().FindViewById(item);
  if (!view) return;
  const FWRect frame = view->GetFrame();
  FWFontSaver font(context);
  FWColorSaver colors(context);
  FWFontSpec spec;
  spec.family = IsJapaneseRegion() ? 1 : -1;
  spec.size = IsJapaneseRegion() ? 9 : 10;
  context->SetFont(spec);
  context->SetForeColorRGB(kTextColor[0], kTextColor[1], kTextColor[2]);
  switch (item) {
    case 1:
      if (background_) {
        context->SetForeColorRGB(0, 0, 0);
        context->SetBackColorRGB(255, 255, 255);
        context->DrawImage(background_, frame);
      }
      break;
    case 2: {
      FWClipSaver clip(context, frame);
      DrawBackgroundUnder(context, frame);
      if (steps_ < 1) break;
      context->SetForeColorRGB(kTextColor[0], kTextColor[1], kTextColor[2]);
      const int baseline = frame.bottom - (frame.Height() - spec.size) / 2 - 2;
      context->MoveTo(frame.left + 1, baseline);
      context->DrawString(std::string_view(text_.CString(), text_.Length()));
      break;
    }
    case 3: {
      FWClipSaver clip(context, frame);
      DrawBackgroundUnder(context, frame);
      if (steps_ < 1) break;
      context->SetForeColorRGB(40, 49, 66);
      context->FrameRect(frame);
      const FWRect fill = Splash_BarFill(frame, step_, steps_);
      if (fill.IsEmpty()) break;
      const int rows = frame.Height() - 3;  // top + 1 to bottom - 3
      for (int row = 0; row < rows; ++row) {
        std::uint8_t rgb[3];
        Splash_BarRowColor(row, rows, rgb);
        context->SetForeColorRGB(rgb[0], rgb[1], rgb[2]);
        const int v = frame.top + 1 + row;
        context->MoveTo(fill.left, v);
        context->LineTo(fill.right - 1, v);
      }
      context->SetForeColorRGB(228, 237, 246);
      context->MoveTo(fill.left, frame.bottom - 2);
      context->LineTo(fill.right - 1, frame.bottom - 2);
      break;
    }
    case 7: DrawPictureItem(context, item, first_); break;
    case 8: DrawPictureItem(context, item, second_); break;
    default: break;
  }
}

FWRect Splash_BarFill(const FWRect& item, std::int32_t step, std::int32_t steps) {
  if (steps < 1) return FWRect();
  const int right = item.left + int(double(step) / double(steps) * item.Width());
  FWRect fill(item.left, item.top, right, item.bottom);
  fill.Inflate(-1);
  if (fill.IsEmpty()) return FWRect();
  return fill;
}

void Splash_BarRowColor(std::int32_t row, std::int32_t rows, std::uint8_t rgb[3]) {
  const double t = rows <= 1 ? 1.0 : double(rows - 1 - row) / double(rows - 1);
  constexpr int top[3] = {223, 232, 241}, bottom[3] = {188, 196, 209};
  for (int i = 0; i < 3; ++i) rgb[i] = std::uint8_t(t * top[i] + (1 - t) * bottom[i]);
}

TWSplashScreen* Splash_Window() { return State().window.get(); }
bool Splash_IsShown() { return State().shown; }

void Splash_Install() {
  static SplashSlot slot;
  Splash::Install(&slot);
}

void Splash_Reset() {
  State().window.reset();
  State().request = true;
  State().shown = State().hidden = false;
}
