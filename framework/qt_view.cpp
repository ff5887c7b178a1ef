/*
 * Plays a movie from idle time: DoIdle moves the movie time on by the elapsed ticks, decodes the
 * picture for it into an off-screen buffer and copies that into the window. decoded_ ties the
 * steps together: code that changes the time or the buffer clears it, and ShowFrame decodes only
 * while it is false. Presses on the bar's buttons and strip go through ControllerAction, which
 * changes the time or the rate and redraws. Layout sets the picture's rectangle and buffer and
 * must run after a change of movie, bar or frame.
 */
#include "framework/qt_view.h"

#include <algorithm>

#include "base/ticks.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"

FWQTView::FWQTView() = default;

FWQTView::~FWQTView() { CloseMovie(); }

void FWQTView::GetClassName(FWString& name) const { name = "FWQTView"; }

void FWQTView::AttachToWindow(FWWindow* window, const FWRect& frame) {
  SetWindow(window);
  SetFrame(frame);
}

// Leaves the old rectangle and buffer in place; OpenMovie calls Layout on both of its paths to
// replace or drop them. The view also stays registered for idle time, where DoIdle returns at once
// without a movie.
void FWQTView::CloseMovie() {
  playing_ = false;
  rate_ = 0;
  FWDisposeMovie(movie_);
  movie_ = nullptr;
  controller_ = false;
  time_ = 0;
  decoded_ = false;
}

bool FWQTView::OpenMovie(const Atlas::FS_Locator& file, bool withController) {
  CloseMovie();
  movie_ = FWOpenMovie(file);
  if (!movie_) {
    Layout();
    return false;
  }
  // Set before Layout, which keeps room for the bar only when this is true.
  controller_ = withController;
  Layout();
  if (!IsRegistered()) Register();
  DoIdle();
  return true;
}

void FWQTView::SetFrame(const FWRect& frame) {
  FWView::SetFrame(frame);
  Layout();
}

void FWQTView::Layout() {
  if (!movie_) {
    movieRect_ = FWRect();
    frameBuffer_.reset();
    return;
  }
  const FWRect frame = GetFrame();
  // A margin of 2 all round, plus the 17-unit bar at the bottom: a 200 by 150 frame at the origin
  // gives (2, 2, 198, 131), and with the picture filling that space the bar covers 131 to 148.
  const FWRect space(frame.left + 2, frame.top + 2, frame.right - 2, frame.bottom - (controller_ ? 19 : 2));
  if (fitToView_) {
    movieRect_ = FWMovieBox(movie_);
    movieRect_.FitAspect(space, 0);
  } else {
    movieRect_ = space;
  }
  FWRect atOrigin = movieRect_;
  atOrigin.MoveToOrigin();
  frameBuffer_.reset();
  if (!atOrigin.IsEmpty()) {
    frameBuffer_ = std::make_unique<ImageBuffer>(atOrigin, 32);
    frameBuffer_->Allocate();
    if (!frameBuffer_->HasPixels())
      frameBuffer_.reset();
    else
      frameBuffer_->Fill(kFWBlack);  // until a picture decodes: not the memory's old contents
  }
  // The new buffer holds no picture yet, so the next ShowFrame must decode even if the time has
  // not moved.
  decoded_ = false;
}

FWRect FWQTView::ControllerRect() const {
  if (!movie_ || !controller_) return FWRect();
  return FWRect(movieRect_.left, movieRect_.bottom, movieRect_.right, movieRect_.bottom + kBarHeight);
}

std::uint32_t FWQTView::CurrentFrame() const { return movie_ ? FWMovieFrameAt(movie_, time_) : 0; }

bool FWQTView::Start() {
  if (!movie_) return false;
  if (controller_) {
    ControllerAction(kActionPlay, 0x10000);
  } else {
    playing_ = true;
    rate_ = 0x10000;
    // Without this the time spent paused would count as playing time at the next Advance.
    lastTick_ = FWTickCount();
  }
  return true;
}

bool FWQTView::ControllerAction(int action, std::int64_t parameter) {
  if (!movie_) return false;
  switch (action) {
    case kActionPlay:
      playing_ = parameter != 0;
      rate_ = parameter;
      lastTick_ = FWTickCount();
      // Played again from the end: from the start.
      if (playing_ && time_ >= FWMovieDuration(movie_)) time_ = 0, decoded_ = false;
      ShowFrame();
      return false;
    case kActionGoToTime:
      time_ = std::uint64_t(std::clamp<std::int64_t>(parameter, 0, std::int64_t(FWMovieDuration(movie_))));
      decoded_ = false;
      ShowFrame();
      return true;
    default:
      return false;
  }
}

// Moves the time on by the ticks since the last move at the rate; the end
// of the movie stops it there.
void FWQTView::Advance() {
  if (!playing_) return;
  const std::uint32_t now = FWTickCount();
  // Unsigned 32-bit subtraction stays right when the tick counter wraps.
  const std::uint64_t ticks = now - lastTick_;
  lastTick_ = now;
  const std::uint64_t duration = FWMovieDuration(movie_);
  // Ticks are sixtieths of a second and the rate is 16.16 fixed point: 30 ticks at time scale 600
  // and rate 0x10000 move the time by 300.
  const long double step = (long double)ticks * FWMovieTimeScale(movie_) * rate_ / (60.0L * 0x10000);
  const long double next = (long double)time_ + step;
  if (next >= duration) {
    time_ = duration;
    playing_ = false;
  } else {
    // A negative rate runs the time backwards, held at 0.
    time_ = next > 0 ? std::uint64_t(next) : 0;
  }
  decoded_ = false;
}

void FWQTView::ShowFrame() {
  if (!IsVisible() || !movie_ || !frameBuffer_) return;
  if (!decoded_) {
    // The end time shows the last picture.
    const std::uint64_t duration = FWMovieDuration(movie_);
    // A failed decode leaves decoded_ false, so nothing is drawn and the next call tries again.
    decoded_ = FWMovieDecodeInto(movie_, time_ < duration ? time_ : duration - 1, *frameBuffer_);
  }
  if (!decoded_ || !GetWindow()) return;
  FWDrawContext context(this);
  context.CopyBits(frameBuffer_.get(), frameBuffer_->GetRect(), movieRect_);
  if (controller_) DrawController(context);
}

void FWQTView::DoIdle() {
  if (!IsVisible() || !movie_) return;
  Advance();
  ShowFrame();
}

void FWQTView::Draw(FWDrawContext* context) {
  if (!IsVisible() || !movie_) return;
  if (controller_ && context) DrawController(*context);
  DoIdle();
}

// The bar: the play or pause button at the left, the step buttons at the
// right, the position strip between them with a mark at the time.
void FWQTView::DrawController(FWDrawContext& context) const {
  const FWRect bar = ControllerRect();
  if (bar.IsEmpty()) return;
  context.PaintRectWithColor(&bar, FWColor::RGB(212, 212, 212));
  const FWColor fore = context.SetForeColor(kFWBlack);
  context.FrameRect(bar);
  const int b = kBarHeight;
  const FWRect play(bar.left, bar.top, bar.left + b, bar.bottom);
  const FWRect back(bar.right - 2 * b, bar.top, bar.right - b, bar.bottom);
  const FWRect on(bar.right - b, bar.top, bar.right, bar.bottom);
  for (const FWRect* r : {&play, &back, &on}) context.FrameRect(*r);
  const int cv = bar.top + b / 2;
  if (playing_) {
    const FWRect left(play.left + 5, play.top + 4, play.left + 7, play.bottom - 4);
    const FWRect right(play.left + 10, play.top + 4, play.left + 12, play.bottom - 4);
    context.PaintRect(&left);
    context.PaintRect(&right);
  } else {
    // Six vertical lines, from 5 above and below the centre down to a single point, make a
    // triangle pointing right.
    for (int i = 0; i < 6; ++i) {
      context.MoveTo(play.left + 6 + i, cv - (5 - i));
      context.LineTo(play.left + 6 + i, cv + (5 - i));
    }
  }
  for (int i = 0; i < 4; ++i) {
    context.MoveTo(back.left + 6 + i, cv - i);
    context.LineTo(back.left + 6 + i, cv + i);
    context.MoveTo(on.left + 10 - i, cv - i);
    context.LineTo(on.left + 10 - i, cv + i);
  }
  const int stripLeft = play.right + 4, stripRight = back.left - 4;
  if (stripRight > stripLeft) {
    context.MoveTo(stripLeft, cv);
    context.LineTo(stripRight, cv);
    const std::uint64_t duration = FWMovieDuration(movie_);
    const int at = duration ? stripLeft + int((stripRight - stripLeft) * (long double)time_ / duration) : stripLeft;
    const FWRect mark(at - 2, cv - 4, at + 3, cv + 5);
    context.PaintRect(&mark);
  }
  context.SetForeColor(fore);
}

void FWQTView::StepFrame(int direction) {
  const std::uint32_t frame = CurrentFrame();
  const std::uint32_t target = direction > 0 ? frame + 1 : (frame > 0 ? frame - 1 : 0);
  // Pausing comes first, so a step on from the last frame still stops playback although no new
  // time is set.
  ControllerAction(kActionPlay, 0);
  if (target < FWMovieFrameCount(movie_)) ControllerAction(kActionGoToTime, std::int64_t(FWMovieFrameTime(movie_, target)));
}

bool FWQTView::DoMouseDown(FWEvent* event) {
  if (!movie_ || !controller_ || !event) return false;
  const FWRect bar = ControllerRect();
  const FWPoint p = event->where;
  if (p.v < bar.top || p.v >= bar.bottom || p.h < bar.left || p.h >= bar.right) {
    ShowFrame();  // a press on the picture: the bar takes it and does nothing
    return true;
  }
  const int b = kBarHeight;
  // The step-on test must come before the step-back one, whose condition holds for both buttons.
  if (p.h < bar.left + b) {
    ControllerAction(kActionPlay, playing_ ? 0 : 0x10000);
  } else if (p.h >= bar.right - b) {
    StepFrame(1);
  } else if (p.h >= bar.right - 2 * b) {
    StepFrame(-1);
  } else {
    // These ends must equal those in DrawController, or the mark would not land under the press.
    // For a bar from 0 to 200 the strip runs from 21 to 162 and the step buttons start at 166 and
    // 183; a press in the gaps beside the strip clamps to the movie's start or end.
    const int stripLeft = bar.left + b + 4, stripRight = bar.right - 2 * b - 4;
    const long double share =
        stripRight > stripLeft ? std::clamp((long double)(p.h - stripLeft) / (stripRight - stripLeft), 0.0L, 1.0L) : 0;
    ControllerAction(kActionGoToTime, std::int64_t(share * FWMovieDuration(movie_)));
  }
  return true;
}
