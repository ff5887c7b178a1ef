/*
 * Shows one image, sequence or movie frame in a window with tools for zooming, panning, picking
 * colours and setting exposure. Ordinary frames are read into cache_ and copied to display_;
 * dynamic ones are read into float_ and tone-mapped into display_. Render then applies gamma,
 * channel filter and background to display_ in place, so it needs a fresh copy or tone map before
 * it, which LoadFrame or needsToneMap_ provides. Changes of view go through ComputeImageRects,
 * which derives the source and destination rectangles that drawing and mouse lookups share.
 * Controls, keys and menus end in GoToFrame, Rerender or a repaint of the image area.
 */
#include "animator/palettes/tw_display_analyze.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>

#include "animator/dialogs/image_window_services.h"
#include "animator/dialogs/single_value_dialogs.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_pixel_convert.h"
#include "animator/media/vid_resample.h"
#include "animator/palettes/hd_range_image.h"
#include "animator/palettes/image_conversions.h"
#include "animator/palettes/tw_display_info.h"
#include "animator/palettes/tw_display_playback.h"
#include "animator/shell/prefs_record.h"
#include "animator/shell/snapshot_services.h"
#include "base/files/fs_actions.h"
#include "base/fourcc.h"
#include "base/ticks.h"
#include "base/fw_string.h"
#include "framework/application.h"
#include "framework/clipboard.h"
#include "framework/color_picker_services.h"
#include "framework/controls/color_picker.h"
#include "framework/controls/icon_buttons.h"
#include "framework/controls/jog_controller.h"
#include "framework/controls/preview_controls.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/platform_utilities.h"
#include "framework/program_clipboard.h"
#include "framework/resource_popup_menus.h"
#include "framework/view.h"
#include "framework/window_system.h"

namespace {

using VideoImage::Vid_FileLocator;
using VideoImage::Vid_Input;

// The four tool buttons must keep consecutive ids, because DoControl turns an id into a tool
// number by subtraction. Ids from kJog upward are also how DoMouseDown knows that a click belongs
// to a control.
constexpr std::int32_t kJog = 10000, kExposureControl = 10001, kInfoButton = 10002, kColourButton = 10003,
                       kAlphaButton = 10004, kSaveButton = 10005, kConvertButton = 10006, kToolReadout = 10007,
                       kToolZoom = 10008, kToolHand = 10009, kToolPick = 10010, kExposureButton = 10011,
                       kGammaButton = 10012, kPlayButton = 10013;
constexpr std::int32_t kColourMenu = 1000, kAlphaMenu = 1001, kSaveMenu = 1002, kConvertMenu = 1003,
                       kExposureMenu = 1004, kGammaMenu = 1005;
constexpr std::int32_t kMaxZoom = 64;
// Compared with width * height * 4, so a 16384 by 16384 image reaches it exactly. From there on
// the buffers hold a reduced copy instead of the full image.
constexpr std::int64_t kHugeBytes = std::int64_t(1) << 30;
constexpr int kColumn = 16, kReadoutStrip = 16, kJogStrip = 18, kButton = 14, kMinWidth = 180;

// Where the two icons are equal the button looks the same on and off; the tool buttons have two
// different ones, which ShowTools switches.
struct ButtonSpec {
  std::int32_t id, onIcon, offIcon, help;
};
// In the column's order, top first.
constexpr ButtonSpec kButtons[] = {
    {kInfoButton, 10000, 10000, 1},     {kColourButton, 10001, 10001, 4}, {kAlphaButton, 10002, 10002, 5},
    {kSaveButton, 10005, 10005, 2},     {kConvertButton, 10034, 10034, 19}, {kToolReadout, 10007, 10006, 6},
    {kToolZoom, 10009, 10008, 7},       {kToolHand, 10011, 10010, 8},     {kToolPick, 10013, 10012, 9},
    {kGammaButton, 10033, 10032, 9},
};
constexpr ButtonSpec kExposureSpec{kExposureButton, 10017, 10016, 11};
constexpr ButtonSpec kPlaySpec{kPlayButton, 10015, 10014, 3};

// One axis of the shown part: source interval [s0, s1) of the buffer and
// destination [d0, d1) of the area.
struct Axis {
  std::int32_t s0, s1, d0, d1, limit;
};

// Fits one axis and writes the permitted pan back to the caller. If the scaled buffer is longer
// than the area, a middle part of it fills the area; otherwise the whole buffer is centred and the
// pan becomes 0. The pan counts buffer pixels, not window pixels.
Axis FitAxis(std::int32_t bufferStart, std::int32_t bufferLength, std::int32_t areaStart, std::int32_t areaLength,
             double scale, std::int32_t& pan) {
  Axis a{};
  if (bufferLength * scale > areaLength) {
    const std::int32_t visible = std::int32_t(areaLength / scale);
    // Half of what is hidden, so the visible part can reach either end but not pass it. A buffer
    // of 1000 at scale 2 in an area of 400 shows 200 pixels: the limit is 400, and a pan of 0
    // shows 400 up to 600.
    a.limit = (bufferLength - visible) / 2;
    pan = std::clamp(pan, -a.limit, a.limit);
    a.s0 = bufferStart + bufferLength / 2 - visible / 2 + pan;
    a.s1 = a.s0 + visible;
    a.d0 = areaStart;
    a.d1 = areaStart + areaLength;
  } else {
    const std::int32_t shown = std::int32_t(bufferLength * scale);
    a.s0 = bufferStart;
    a.s1 = bufferStart + bufferLength;
    // Centres by halves: 100 shown pixels in an area of 400 that starts at 10 give 10 + 200 - 50 =
    // 160, ending at 260.
    a.d0 = areaStart + areaLength / 2 - shown / 2;
    a.d1 = a.d0 + shown;
    a.limit = 0;
    pan = 0;
  }
  return a;
}

// The array runs blue, green, red, alpha, and blue goes into the lowest byte. Values are cut to
// whole numbers after scaling, so 0.5 gives 127, and those outside 0 to 1 are held at 0 or 255.
std::uint32_t PixelOfBackground(const std::array<float, 4>& bgra) {
  auto byte = [](float v) { return std::uint32_t(std::clamp(int(v * 255.0f), 0, 255)); };
  return byte(bgra[3]) << 24 | byte(bgra[2]) << 16 | byte(bgra[1]) << 8 | byte(bgra[0]);
}

}  // namespace

// The order matters: the image bounds decide the buffer size and the window size, the buffers
// exist before the window is shown, and the first frame is loaded last. A throw on the way
// destroys the members and runs the base destructor, which unlists the window. A first frame that
// cannot be read does not throw; the window opens black.
TWDisplayAnalyze::TWDisplayAnalyze(const Vid_FileLocator& source, std::unique_ptr<Vid_Input> input)
    : TWDisplay(source, 1, true), input_(std::move(input)) {
  if (!input_) throw std::bad_alloc();
  movie_ = Source().Kind() == Atlas::MakeFourCC("MooV");
  dynamic_ = input_->IsDynamic();
  extraDepth_ = dynamic_ ? input_->AlphaDepth() : 0;
  const PrefsImageDisplay& prefs = Prefs_Record().imageDisplay;
  // The stored mode is brought into 1 to 6 here, so a preference outside that range cannot select
  // a filter that does not exist.
  channelMode_ = std::clamp<std::int32_t>(prefs.mode, 1, 6);
  channelAsGrey_ = prefs.optionA;
  useChosen_ = prefs.optionB;
  const std::uint32_t c = prefs.background;
  // Unpacks the preference word with blue in the lowest byte, the order PixelOfBackground packs
  // again.
  chosenBackground_ = {float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float((c >> 16) & 0xFF) / 255.0f,
                       float(c >> 24) / 255.0f};

  if (!ViewMngr().GetViewTree()) ViewMngr().NewViewTree();
  FWView* tree = ViewMngr().GetViewTree();
  // At least one frame, so the jog's range from 1 to frameCount_ is valid even when the source
  // reports none.
  frameCount_ = std::max<std::int32_t>(1, Source().FrameCount());
  auto* jog = new FWJogController(this, FWRect(0, 0, 100, 17), 1, frameCount_, 1, true);
  tree->AddLastChild(jog);
  jog->SetItemId(kJog);
  auto addButton = [&](const ButtonSpec& b) {
    auto* button = new FWIconPushButton(this, FWRect(0, 0, kButton, kButton), b.onIcon, b.offIcon, false);
    tree->AddLastChild(button);
    button->SetItemId(b.id);
  };
  for (const ButtonSpec& b : kButtons) addButton(b);
  if (dynamic_) {
    addButton(kExposureSpec);
    auto* exposure = new FWExposureController(this, FWRect(0, 0, kButton, 40));
    tree->AddLastChild(exposure);
    exposure->SetItemId(kExposureControl);
  }
  if (movie_) addButton(kPlaySpec);

  const FWRect screen = PlacementArea();
  input_->Bounds(imageBounds_);
  const std::int32_t w = imageBounds_.Width(), h = imageBounds_.Height();
  if (w <= 0 || h <= 0) throw std::bad_alloc();
  // Multiplied in 64 bits, since the byte count of a large image does not fit in 32.
  huge_ = std::int64_t(w) * h * 4 >= kHugeBytes;
  FWRect window;
  if (huge_) {
    bufferRect_ = FWRect(0, 0, w, h);
    bufferRect_.FitAspect(FWRect(0, 0, 2048, 2048), 2);
    window = FWRect(0, 0, screen.Width(), screen.Height());
    // The zoom scales the fitted buffer, not the source: reckoned from the
    // source, a 16384-wide image would show a few dozen pixels wide.
    const std::int32_t bw = bufferRect_.Width(), bh = bufferRect_.Height();
    // The divisor is held at 1 or more. A fitted buffer 2048 wide on a 1024 wide area gives -(2) -
    // 1 = -3, a scale of 1/4, so it starts 512 pixels wide and clear of the edges.
    zoom_ = bw > bh ? -(bw / std::max(screen.Width(), 1)) - 1 : -(bh / std::max(screen.Height(), 1)) - 1;
  } else {
    bufferRect_ = FWRect(0, 0, w, h);
    // The column, the strips and the area's one-pixel inset around the image;
    // a small image's window still holds the button column and the title.
    const int buttons = int(std::size(kButtons)) + (dynamic_ ? 2 : 0) + (movie_ ? 1 : 0);
    // Sized so that the image fits at scale 1. For 640 by 480 the window is 657 by 515; Layout
    // leaves an image area of 642 by 482, and the one-pixel inset on each side brings it back to
    // 640 by 480.
    const int width = std::max(w + kColumn + 1, kMinWidth),
              height = std::max(h + kReadoutStrip + kJogStrip + 1, buttons * kButton + kJogStrip + 1);
    if (width > screen.Width() || height > screen.Height()) {
      window = FWRect(0, 0, screen.Width(), screen.Height());
    } else {
      const int left = (screen.Width() - width) / 2, top = (screen.Height() - height) / 2;
      window = FWRect(left, top, left + width, top + height);
    }
  }
  // The float image has the buffer's size: a fitted image is read fitted.
  display_ = std::make_unique<ImageBuffer>(FWRect(0, 0, bufferRect_.Width(), bufferRect_.Height()), 32);
  // The cache keeps the frame as read, and display_ takes the filtered copy. With one buffer, a
  // change of channel or gamma would have to read the file again.
  cache_ = std::make_unique<ImageBuffer>(FWRect(0, 0, bufferRect_.Width(), bufferRect_.Height()), 32);
  display_->Allocate();
  cache_->Allocate();
  if (!display_->HasPixels() || !cache_->HasPixels()) throw std::bad_alloc();
  // Black until a frame is read: a first frame that cannot be read must not
  // show what the memory held before.
  display_->Fill(FWColor::FromWord(0));
  cache_->Fill(FWColor::FromWord(0));
  if (dynamic_) float_ = std::make_unique<HDRangeImageScalar>(bufferRect_.Width(), bufferRect_.Height());

  PlaceContent(window, screen);
  Layout();
  ShowTools();
  SetZoomTitle();
  ComputeImageRects();
  Show();
  LoadFrame(1);
  Render();
  Redraw();
}

TWDisplayAnalyze::~TWDisplayAnalyze() = default;

// zoom_ has no gap at 0: 0 is full size, 1 is twice, -1 is a half and -3 a quarter. The result is
// positive for every value, so callers may divide by it.
double TWDisplayAnalyze::Scale() const { return zoom_ >= 0 ? double(zoom_ + 1) : 1.0 / double(1 - zoom_); }

// Derives the strips and the control frames from the current content rectangle. The strips overlap
// by a pixel so that neighbouring frames share a line. Controls are looked up by id and skipped
// when absent, since some are created for dynamic or movie sources alone.
void TWDisplayAnalyze::Layout() {
  const FWRect content = GetContentRect();
  const int T = content.top, L = content.left, B = content.bottom, R = content.right;
  columnStrip_ = FWRect(L, T, L + kColumn, B - kJogStrip);
  readoutStrip_ = FWRect(L + 15, T, R, T + 15);
  imageArea_ = FWRect(L + 15, T + 15, R, B - kJogStrip);
  jogRect_ = FWRect(L, B - 17, R, B);
  int v = T;
  auto place = [&](std::int32_t id) {
    if (FWView* view = FindControl(id)) {
      view->SetFrame(FWRect(L, v, L + kButton, v + kButton));
      v += kButton;
    }
  };
  for (const ButtonSpec& b : kButtons) place(b.id);
  if (dynamic_) {
    place(kExposureButton);
    if (FWView* exposure = FindControl(kExposureControl)) {
      // The exposure slider takes the height left above the jog and keeps at least one pixel when
      // the window is too short for the column.
      exposure->SetFrame(FWRect(L, v, L + kButton, std::max(v + 1, B - 17)));
      v = std::max(v + 1, B - 17);
    }
  }
  if (movie_) place(kPlayButton);
  if (FWView* jog = FindControl(kJog)) jog->SetFrame(jogRect_);
}

// Must run after a change of zoom, pan or layout; DrawImage and WindowToImage both rely on its
// rectangles. FitAxis corrects panH_ and panV_ on the way, so zooming out pulls a pan that has
// become too large back to the new limit.
void TWDisplayAnalyze::ComputeImageRects() {
  const double s = Scale();
  // One pixel in from the area's edge, so the image does not cover the frame line. The widths are
  // held at 0 below, because a very small window would make them negative.
  const FWRect A(imageArea_.left + 1, imageArea_.top + 1, imageArea_.right - 1, imageArea_.bottom - 1);
  const Axis x = FitAxis(bufferRect_.left, bufferRect_.Width(), A.left, std::max(0, A.Width()), s, panH_);
  const Axis y = FitAxis(bufferRect_.top, bufferRect_.Height(), A.top, std::max(0, A.Height()), s, panV_);
  panLimitH_ = x.limit;
  panLimitV_ = y.limit;
  sourceRect_ = FWRect(x.s0, y.s0, x.s1, y.s1);
  destinationRect_ = FWRect(x.d0, y.d0, x.d1, y.d1);
}

void TWDisplayAnalyze::SetZoomTitle() {
  FWDynamicString title;
  Source().GetDisplayName(title);
  const std::string ratio = zoom_ >= 0 ? "1:" + std::to_string(zoom_ + 1) : std::to_string(1 - zoom_) + ":1";
  title.AppendCString((" (" + ratio + ")").c_str());
  SetTitle(title, false);
}

// Accepts points up to a pixel outside the drawn image, so a true result does not mean that x and
// y lie inside the buffer; callers test them against its size. At scale 2 with the source starting
// at 400, a point 10 pixels from the left edge gives 405.
bool TWDisplayAnalyze::WindowToImage(FWPoint local, std::int32_t& x, std::int32_t& y) const {
  const FWRect& d = destinationRect_;
  if (local.h < d.left - 1 || local.h > d.right || local.v < d.top - 1 || local.v > d.bottom) return false;
  const double s = Scale();
  x = std::int32_t((local.h - d.left) / s) + sourceRect_.left;
  y = std::int32_t((local.v - d.top) / s) + sourceRect_.top;
  return true;
}

bool TWDisplayAnalyze::HitImage(FWPoint local) { return imageArea_.Contains(local); }

bool TWDisplayAnalyze::GetHelpText(FWPoint local, FWString& text) {
  auto help = [&](const ButtonSpec& b) { return ControlHelp(local, b.id, b.help, text); };
  for (const ButtonSpec& b : kButtons)
    if (help(b)) return true;
  return (dynamic_ && help(kExposureSpec)) || (movie_ && help(kPlaySpec));
}

void TWDisplayAnalyze::ZoomBy(std::int32_t steps) {
  // The limits of -64 and 64 stand for scales of 1/65 and 65.
  zoom_ = std::clamp(zoom_ + steps, -kMaxZoom, kMaxZoom);
  SetZoomTitle();
  ComputeImageRects();
  InvalidateRect(&imageArea_);
}

void TWDisplayAnalyze::PanTo(std::int32_t h, std::int32_t v) {
  const std::int32_t oldH = panH_, oldV = panV_;
  // An axis that fits whole has a limit of 0 and keeps the pan of 0 that FitAxis gave it. When
  // neither value changes, nothing is repainted, which keeps a resting drag cheap.
  if (panLimitH_ > 0) panH_ = std::clamp(h, -panLimitH_, panLimitH_);
  if (panLimitV_ > 0) panV_ = std::clamp(v, -panLimitV_, panLimitV_);
  if (panH_ == oldH && panV_ == oldV) return;
  ComputeImageRects();
  InvalidateRect(&imageArea_);
}

// Returns false for keys it does not use, so they can be handled elsewhere. The step starts from
// the jog's value when there is a jog, and the frame read afterwards is the value the jog kept,
// not the target asked for.
bool TWDisplayAnalyze::StepKey(std::uint16_t keyCode, std::uint8_t character) {
  auto* jog = dynamic_cast<FWJogController*>(FindControl(kJog));
  const std::int32_t value = jog ? jog->GetValue() : frame_;
  const std::int32_t first = jog ? jog->GetMinimum() : 1, last = jog ? jog->GetMaximum() : frameCount_;
  std::int32_t target;
  if (keyCode == FWKey::kHome || character == '[') target = first;
  else if (keyCode == FWKey::kEnd || character == ']') target = last;
  else if (keyCode == FWKey::kLeft || keyCode == FWKey::kDown) target = value - 1;
  else if (keyCode == FWKey::kRight || keyCode == FWKey::kUp) target = value + 1;
  else return false;
  if (target < 0) return false;
  // Already on this frame: the key counts as used, but nothing is read again.
  if (target == frame_) return true;
  if (jog) jog->SetValueNoDraw(target);
  // The jog keeps its range: a step past the last frame reads the last again.
  GoToFrame(jog ? jog->GetValue() : std::clamp(target, 1, frameCount_));
  // An impossible place makes IdleShown take the mouse as moved, so the readout shows the new
  // frame's pixel under a mouse that has not moved.
  lastMouse_ = FWPoint(-32768, -32768);
  IdleShown();
  return true;
}

bool TWDisplayAnalyze::GoToFrame(std::int32_t frame) {
  const std::int32_t before = frame_;
  frame_ = frame;
  // Makes LoadFrame read a dynamic frame and set its exposure anew. Rerender leaves this unset, so
  // the exposure chosen by hand survives a change of channel or gamma.
  needsFloatRead_ = true;
  if (!LoadFrame(frame_)) {
    // A frame that cannot be read leaves the shown one, under its own number.
    frame_ = before;
    needsFloatRead_ = false;
    if (auto* jog = dynamic_cast<FWJogController*>(FindControl(kJog))) jog->SetValueNoDraw(before);
    // The failed read spoilt the buffer it read into: the shown frame is
    // read into it again (a float frame keeps its exposure).
    if (dynamic_) {
      try {
        // Read directly rather than through LoadFrame, which would run AutoExposure and lose the
        // setting in use.
        ReadFloatFrame(before);
      } catch (...) {
        // Unreadable now as well: the next frame read replaces it.
      }
    } else if (LoadFrame(before)) {
      // LoadFrame has copied the unfiltered cache into display_, so the filters must be applied
      // again before the next paint.
      Render();
    }
    return false;
  }
  Render();
  Redraw();
  return true;
}

// Brings frame n to the point where Render can start, and reports failure as false instead of
// letting an exception out. For ordinary sources it reads the file when another frame is held, but
// copies the cache to display_ in either case. For dynamic ones it reads when needsFloatRead_ is
// set and leaves display_ to the tone map.
bool TWDisplayAnalyze::LoadFrame(std::int32_t n) {
  try {
    if (dynamic_) {
      needsToneMap_ = true;
      if (needsFloatRead_) {
        ReadFloatFrame(n);
        AutoExposure();
        needsFloatRead_ = false;
        ShowExposure();
      }
      cachedFrame_ = n;
      return true;
    }
    if (cachedFrame_ != n) {
      // Until a read is whole the cache holds no frame: one that fails
      // halfway is never taken for the frame held before.
      cachedFrame_ = 0;
      RequireFrameFile(n);
      if (huge_) {
        ReadHugeFrame(n);
      } else {
        // A smaller frame of a sequence is black round its pixels.
        cache_->Fill(FWColor::FromWord(0));
        input_->ReadFrame(n, *cache_);
      }
      float bgra[4];
      input_->GetBackgroundColor(bgra);
      imageBackground_ = {bgra[0], bgra[1], bgra[2], bgra[3]};
      // Only a frame that was read counts as held.
      cachedFrame_ = n;
    }
    for (int y = 0; y < cache_->Height(); ++y)
      std::copy_n(cache_->Row32(y), cache_->Width(), display_->Row32(y));
    return true;
  } catch (...) {
    // The buffers keep the frame shown before.
    return false;
  }
}

// The engines read a sequence's frame whose file has gone as nothing at all:
// that is a frame that cannot be read.
void TWDisplayAnalyze::RequireFrameFile(std::int32_t n) const {
  VideoImage::Vid_FileLocator source = Source();
  if (!source.IsSequence()) return;
  Atlas::FS_Locator file;
  source.FrameLocator(n - 1, file);  // counted from 0
  if (!Atlas::FS_FileExists(file)) throw std::runtime_error("The frame's file is gone.");
}

// Fills float_ with the frame, directly when the sizes agree and otherwise row by row. On an
// exception float_ may hold parts of two frames, which is why GoToFrame reads the former one
// again.
void TWDisplayAnalyze::ReadFloatFrame(std::int32_t n) {
  RequireFrameFile(n);
  const std::int32_t w = imageBounds_.Width(), h = imageBounds_.Height();
  const std::int32_t W = float_->Width(), H = float_->Height();
  if (w == W && h == H) {
    RangeBuffer rows(*float_, FWRect(0, 0, w, h));
    input_->ReadFrameFloat(n, rows);
    return;
  }
  // A fitted image: each source row lands on the buffer row it falls in,
  // sampled by column; the float image never takes more than its own size.
  std::vector<float> row(std::size_t(w) * 4);
  std::int32_t written = -1;
  input_->Open(n, w);
  try {
    for (std::int32_t y = 0; y < h; ++y) {
      input_->ReadRowsFloat(row.data(), 1, std::ptrdiff_t(w) * 16);
      // Maps source rows to buffer rows in 64 bits. With 32768 rows into 2048, sixteen source rows
      // share a buffer row, and rows 0, 16, 32 and so on are kept. The others are still read,
      // because the input delivers its rows in order.
      const std::int32_t Y = std::int32_t(std::int64_t(y) * H / h);
      // The first source row of each buffer row is kept.
      if (Y == written) continue;
      written = Y;
      for (std::int32_t X = 0; X < W; ++X) {
        const float* p = &row[std::size_t(std::int64_t(X) * w / W) * 4];
        // The source row holds four floats per pixel, 16 bytes, with the component that SetPixel
        // takes last standing first.
        float_->SetPixel(X, Y, p[1], p[2], p[3], p[0]);
      }
    }
  } catch (...) {
    // Open and Close must pair up even when a row cannot be read, so the input is closed before
    // the exception goes on to LoadFrame.
    input_->Close();
    throw;
  }
  input_->Close();
}

// Streams the source through the resampler one row at a time, so memory is needed for a single
// full-width row and the fitted buffer, not for the whole image.
void TWDisplayAnalyze::ReadHugeFrame(std::int32_t n) {
  const std::int32_t w = imageBounds_.Width(), h = imageBounds_.Height();
  std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
  VideoImage::Vid_RowResampler resampler(w, h, cache_->Row32(0), cache_->Width(), cache_->Height(),
                                         cache_->GetRowBytes(), false);
  input_->Open(n, w);
  std::int32_t shown = -1;
  try {
    for (std::int32_t y = 0; y < h; ++y) {
      input_->ReadRows(row.data(), 1, std::ptrdiff_t(w) * 4);
      resampler.AddRow(row.data());
      const std::int32_t percent = std::int32_t(std::int64_t(y) * 100 / h);
      // Many rows share a percentage; remembering the last one shown updates the readout once for
      // each ten percent instead of once per row.
      if (percent % 10 == 0 && percent != shown) {
        shown = percent;
        readout_ = (" " + std::to_string(percent) + "%").c_str();
        InvalidateRect(&readoutStrip_);
      }
    }
  } catch (...) {
    input_->Close();
    throw;
  }
  input_->Close();
  // Called after the last row has gone in and skipped when a read fails; LoadFrame then leaves the
  // cache marked as holding no frame.
  resampler.Finish();
  readout_.SetLength(0);
}

// Centres the window on the mean luminance and makes it wide enough to reach down to the minimum.
// A minimum of 0.5, a mean of 2 and a maximum of 10 give a centre of 2, a width of 3 and so a
// range from 0.5 to 3.5; span_ becomes 9.5, the upper limit for widths set by dragging.
void TWDisplayAnalyze::AutoExposure() {
  const float mean = float_->AverageLuminance(&minimum_, &maximum_);
  span_ = maximum_ - minimum_;
  exposureCentre_ = mean;
  exposureWidth_ = (mean - minimum_) * 2;
}

void TWDisplayAnalyze::ShowExposure() {
  if (auto* control = dynamic_cast<FWExposureController*>(FindControl(kExposureControl))) {
    control->SetRange(minimum_, maximum_);
    control->SetCentreAndWidth(exposureCentre_, exposureWidth_, nullptr);
  }
}

// Works on display_ in place, so calling it twice without a new copy or tone map would apply gamma
// and channel filter twice. Callers go through LoadFrame first or set needsToneMap_.
void TWDisplayAnalyze::Render() {
  if (dynamic_ && needsToneMap_ && float_) {
    if (exposureMode_ == 0)
      float_->ToneMapRange(*display_, minimum_, maximum_);
    else
      float_->ToneMapWindow(*display_, exposureCentre_, exposureWidth_);
    needsToneMap_ = false;
  }
  if (gammaOn_) ApplyGamma(*display_, gammaExponent_);
  std::uint32_t background = 0;
  const bool withBackground = !dynamic_ && composite_;
  // The colour is either the user's or the one read with the frame. Dynamic images are not
  // composited.
  if (withBackground) background = PixelOfBackground(useChosen_ ? chosenBackground_ : imageBackground_);
  static constexpr std::int32_t kFilter[] = {0, 1, 2, 3, 4, 5, 6};
  std::int32_t filter = kFilter[std::clamp(channelMode_, 1, 6)];
  // Modes 3 to 5 move to filters 7 to 9 when the channel is to be shown as grey; the other modes
  // ignore that choice.
  if (channelAsGrey_ && channelMode_ >= 3 && channelMode_ <= 5) filter += 4;
  VideoImage::Vid_ConvertRow(display_->Row32(0), display_->GetRowBytes(), display_->Width(), display_->Height(),
                             filter, withBackground && filter != 6 ? &background : nullptr);
  for (int y = 0; y < display_->Height(); ++y) {
    std::uint32_t* p = display_->Row32(y);
    // Makes the result opaque after the filter has used the alpha, so picked colours and copied
    // images carry full alpha.
    for (int x = 0; x < display_->Width(); ++x) p[x] |= 0xFF000000u;
  }
}

void TWDisplayAnalyze::Redraw() { InvalidateRect(nullptr); }

// The held frame again through the current channel, gamma and exposure.
void TWDisplayAnalyze::Rerender() {
  needsToneMap_ = true;
  // A frame no longer readable keeps its picture as shown: rendered again,
  // the gamma and channel filters would fall on their own results.
  if (LoadFrame(frame_)) Render();
  Redraw();
}

void TWDisplayAnalyze::ShowTools() {
  static constexpr std::int32_t kToolButtons[] = {kToolReadout, kToolZoom, kToolHand, kToolPick, kExposureButton};
  for (int i = 0; i < 5; ++i)
    if (auto* button = dynamic_cast<FWIconPushButton*>(FindControl(kToolButtons[i])))
      button->SetOn(tool_ == i + 1 ? 1 : 0);
}

void TWDisplayAnalyze::SelectTool(std::int32_t tool) {
  // The exposure tool needs float pixels, so for other sources the tool in use stays selected.
  if (tool == kExposure && !dynamic_) return;
  tool_ = std::clamp(tool, 1, 5);
  ShowTools();
  InvalidateRect(&columnStrip_);
}

void TWDisplayAnalyze::ColourChoice(std::int32_t item) {
  switch (item) {
    case 1: composite_ = !composite_; break;
    case 2: channelAsGrey_ = !channelAsGrey_; break;
    case 4: channelMode_ = 1; break;
    case 5: channelMode_ = 2; break;
    // Items 7 to 10 become modes 3 to 6. RunPopup holds the reverse table for its mark, so the two
    // must change together.
    case 7: case 8: case 9: case 10: channelMode_ = item - 4; break;
    default: return;
  }
  Rerender();
}

void TWDisplayAnalyze::AlphaChoice(std::int32_t item) {
  if (item == 1) {
    useChosen_ = !useChosen_;
  } else if (item == 3) {
    FWPickerColor colour{chosenBackground_[0], chosenBackground_[1], chosenBackground_[2], chosenBackground_[3]};
    // A cancelled picker leaves the colour and the frame as they were.
    if (!FWRunColorPicker(colour, nullptr, false)) return;
    chosenBackground_ = {colour.blue, colour.green, colour.red, colour.alpha};
    useChosen_ = true;
  } else {
    return;
  }
  Rerender();
}

void TWDisplayAnalyze::GammaChoice(std::int32_t item, double enteredGamma) {
  switch (item) {
    case 1: gammaOn_ = !gammaOn_; break;
    case 2: {
      // A gamma of 0 is replaced by 0.0001 so that the division has a result. What is kept is the
      // reciprocal: an entered gamma of 2 is stored as the exponent 0.5.
      const double g = enteredGamma == 0 ? 0.0001 : enteredGamma;
      gammaOn_ = true;
      gammaExponent_ = float(1.0 / g);
      break;
    }
    case 4: gammaOn_ = true, gammaExponent_ = 0.45f; break;
    case 5: gammaOn_ = true, gammaExponent_ = 1.0f / 1.8f; break;
    case 6: gammaOn_ = true, gammaExponent_ = 1.0f / 2.2f; break;
    case 7: gammaOn_ = true, gammaExponent_ = 1.0f / 1.45f; break;
    default: return;
  }
  Rerender();
}

void TWDisplayAnalyze::ExposureChoice(std::int32_t item) {
  if (!dynamic_) return;
  switch (item) {
    case 1: SelectTool(kExposure); return;
    case 3: exposureMode_ = 0; break;
    case 4:
      exposureMode_ = 1;
      // A quarter of the sum is half the middle value. With a range from 0 to 8 the centre is 2
      // and the width 4, so the window covers 0 to 4, the darker half.
      exposureCentre_ = (maximum_ + minimum_) * 0.25f;
      exposureWidth_ = (exposureCentre_ - minimum_) * 2;
      break;
    case 5:
      exposureMode_ = 1;
      AutoExposure();
      break;
    default: return;
  }
  ShowExposure();
  Rerender();
}

bool TWDisplayAnalyze::PickColour(FWPoint local) {
  std::int32_t x = 0, y = 0;
  if (!WindowToImage(local, x, y) || x < 0 || y < 0 || x >= display_->Width() || y >= display_->Height())
    return false;
  // Takes the pixel from display_, so the colour is the one seen, after exposure, gamma and
  // channel filter, not the one in the file.
  PutPickedColor(display_->Row32(y)[x]);
  return true;
}

// Sets the exposure centre to the mean luminance round a pixel. Unless the width is to be kept, it
// is chosen so that the window's lower end falls on the image's minimum.
void TWDisplayAnalyze::ExposeAt(std::int32_t x, std::int32_t y, bool keepWidth) {
  if (!dynamic_ || !float_) return;
  float sum = 0;
  int n = 0;
  // Averages the pixel with its left, upper and upper-left neighbours, counting those inside the
  // image; at 0, 0 that is the pixel alone. With none inside, the exposure stays as it is.
  for (std::int32_t j = y - 1; j <= y; ++j)
    for (std::int32_t i = x - 1; i <= x; ++i)
      if (i >= 0 && j >= 0 && i < float_->Width() && j < float_->Height()) sum += float_->Luminance(i, j), ++n;
  if (n == 0) return;
  exposureMode_ = 1;
  exposureCentre_ = sum / float(n);
  if (!keepWidth) exposureWidth_ = (exposureCentre_ - minimum_) * 2;
  ShowExposure();
  Rerender();
}

// Empties the text first, so a point outside the image clears the strip. Float sources show the
// values as read, whatever the exposure; others show the bytes of display_ after the filters. The
// coordinates are those of the buffer, which for a huge image is the fitted one.
void TWDisplayAnalyze::Readout(FWPoint local) {
  std::int32_t x = 0, y = 0;
  readout_.SetLength(0);
  if (WindowToImage(local, x, y) && x >= 0 && y >= 0 && x < display_->Width() && y < display_->Height()) {
    char text[160];
    const int head = std::snprintf(text, sizeof text, "( %d , %d ) : ( ", x, y);
    if (dynamic_ && float_) {
      float r = 0, g = 0, b = 0, a = 0;
      float_->GetPixel(x, y, &r, &g, &b, &a);
      if (extraDepth_ > 0)
        std::snprintf(text + head, sizeof text - std::size_t(head), "%.2f, %.2f, %.2f, %.2f )", a, r, g, b);
      else
        std::snprintf(text + head, sizeof text - std::size_t(head), "%.2f, %.2f, %.2f )", r, g, b);
    } else {
      const std::uint32_t p = display_->Row32(y)[x];
      std::snprintf(text + head, sizeof text - std::size_t(head), "%u , %u , %u )", (p >> 16) & 0xFF,
                    (p >> 8) & 0xFF, p & 0xFF);
    }
    readout_ = text;
  }
  InvalidateRect(&readoutStrip_);
}

void TWDisplayAnalyze::IdleShown() {
  FWPoint mouse;
  GetMouse(mouse);
  // A resting mouse costs nothing at idle. Code that changes the pixels under it must reset
  // lastMouse_ to get a new readout, as StepKey does.
  if (mouse.h == lastMouse_.h && mouse.v == lastMouse_.v) return;
  lastMouse_ = mouse;
  if (imageArea_.Contains(mouse)) Readout(mouse);
}

bool TWDisplayAnalyze::DoMouseDown(FWEvent* event) {
  if (!event) return false;
  // Returning false leaves the click to the control under it. Other clicks outside the image are
  // taken and do nothing.
  if (FWView* view = FindViewAt(event->where); view && view->GetItemId() >= kJog) return false;
  if (!imageArea_.Contains(event->where)) return true;
  const bool space = FWIsKeyDown(FWKey::kSpace) != 0;
  // Holding Space turns whichever tool is selected into the hand for this drag.
  if (tool_ == kHand || (space && tool_ != kHand)) {
    HandDrag(event);
    return true;
  }
  switch (tool_) {
    case kZoom: ZoomBy(event->IsContextClick() ? -1 : 1); break;
    case kPick: PickColour(event->where); break;
    case kExposure: ExposureDrag(event); break;
    default: break;
  }
  return true;
}

void TWDisplayAnalyze::HandDrag(FWEvent* event) {
  const FWPoint press = event->where;
  const std::int32_t startH = panH_, startV = panV_;
  FollowMouse([&](FWPoint now) {
    // Reckoned from the press and not from the last step, so a drag beyond the limit has to come
    // back the same way before the image moves again. Moving the mouse right lowers the horizontal
    // pan, which makes the image follow the mouse.
    std::int32_t h = startH + (press.h - now.h), v = startV + (press.v - now.v);
    // X keeps the vertical place and Y the horizontal one, so the drag moves along the axis named.
    if (FWIsKeyDown('X')) v = panV_;
    if (FWIsKeyDown('Y')) h = panH_;
    PanTo(h, v);
  });
}

void TWDisplayAnalyze::ExposureDrag(FWEvent* event) {
  std::int32_t x = 0, y = 0;
  // A context drag changes the width alone, and a plain drag sets the centre from the pixel under
  // the mouse.
  if (event->IsContextClick()) {
    const float widthAtPress = exposureWidth_;
    FWPoint previous = event->where;
    FollowMouse([&](FWPoint now) {
      if (now.h != previous.h) {
        // Each pixel of movement adds a thousandth of the width at the press, so 100 pixels to the
        // right widen the window by a tenth of it whatever the scale of the image's values.
        exposureWidth_ += float(now.h - previous.h) * 0.001f * widthAtPress;
        exposureWidth_ = std::min(exposureWidth_, span_);
        // Keeps the width above zero, so the tone map's window does not vanish or turn over.
        if (exposureWidth_ <= 0) exposureWidth_ = 1e-10f;
        exposureMode_ = 1;
        // Renders directly from float_, without LoadFrame. The flag makes the tone map overwrite
        // display_ first, so the filters do not fall on their own results.
        needsToneMap_ = true;
        ShowExposure();
        Render();
        InvalidateRect(&imageArea_);
      }
      previous = now;
    });
    return;
  }
  const bool keep = event->IsShiftDown();
  if (WindowToImage(event->where, x, y)) ExposeAt(x, y, keep);
  FWPoint previous = event->where;
  FollowMouse([&](FWPoint now) {
    if ((now.h != previous.h || now.v != previous.v) && WindowToImage(now, x, y)) ExposeAt(x, y, keep);
    previous = now;
  });
}

bool TWDisplayAnalyze::DoKeyDown(FWEvent* event) {
  // Keys with Control held are left for others to handle. The key code is in the second byte of
  // the message and the character in the lowest.
  if (!event || event->IsControlDown()) return false;
  return StepKey(std::uint16_t((event->message >> 8) & 0xFF), std::uint8_t(event->message & 0xFF));
}

bool TWDisplayAnalyze::DoControl(FWEventHandler* control) {
  const std::int32_t item = ControlItem(control);
  switch (item) {
    case kJog:
      // The jog already shows the new value here; if the frame cannot be read, GoToFrame sets it
      // back.
      if (auto* jog = dynamic_cast<FWJogController*>(control)) GoToFrame(jog->GetValue());
      return true;
    case kExposureControl:
      if (auto* exposure = dynamic_cast<FWExposureController*>(control)) {
        exposureCentre_ = float(exposure->Centre());
        exposureWidth_ = float(exposure->Width());
        exposureMode_ = 1;
        needsToneMap_ = true;
        Render();
        InvalidateRect(&imageArea_);
      }
      return true;
    case kInfoButton:
      if (dynamic_)
        ShowDynamicImageInfo(Source(), minimum_, maximum_);
      else
        ShowImageInfo(Source());
      return true;
    case kPlayButton:
      if (movie_) PlayMovieInNewWindow(Source());
      return true;
    // The ids are consecutive: 10009 - 10007 + 1 selects tool 3.
    case kToolReadout: case kToolZoom: case kToolHand: case kToolPick: SelectTool(item - kToolReadout + 1); return true;
    case kColourButton: case kAlphaButton: case kGammaButton: case kExposureButton: case kSaveButton:
    case kConvertButton: RunPopup(item); return true;
    default: return false;
  }
}

// Opens the menu beside its button, with the current setting marked, and passes the chosen item
// on. Menus that mark nothing leave the mark at 0.
void TWDisplayAnalyze::RunPopup(std::int32_t button) {
  FWView* view = FindControl(button);
  if (!view) return;
  const FWRect frame = view->GetFrame();
  FWPoint at(frame.top, frame.right);
  LocalToGlobal(at);
  std::int32_t menu = 0, marked = 0;
  switch (button) {
    case kColourButton: {
      menu = kColourMenu;
      static constexpr std::int32_t kModeItem[] = {0, 4, 5, 7, 8, 9, 10};
      marked = kModeItem[std::clamp(channelMode_, 1, 6)];
      break;
    }
    case kAlphaButton: menu = kAlphaMenu, marked = useChosen_ ? 1 : 0; break;
    case kGammaButton: menu = kGammaMenu, marked = gammaOn_ ? 1 : 0; break;
    case kExposureButton: menu = kExposureMenu; break;
    case kSaveButton: menu = kSaveMenu; break;
    case kConvertButton: menu = kConvertMenu, marked = probeKind_; break;
    default: return;
  }
  const std::int32_t command = FWPopUpMenuResourceAt(menu, 1, marked, &at);
  // The item number is the low 16 bits of the command; 0 means that nothing was chosen.
  const std::int32_t item = command & 0xFFFF;
  if (item <= 0) return;
  switch (button) {
    case kColourButton: ColourChoice(item); break;
    case kAlphaButton: AlphaChoice(item); break;
    case kGammaButton:
      if (item == 2) {
        // The dialog speaks of gamma while the exponent is stored, so the present value is turned
        // back first: 0.45 is offered as about 2.22.
        double value = 1.0 / double(gammaExponent_);
        if (!AskForFloat(FWDynamicString("Enter output gamma value: "), 0.0001, 10, value)) return;
        GammaChoice(2, value);
      } else {
        GammaChoice(item);
      }
      break;
    case kExposureButton: ExposureChoice(item); break;
    case kSaveButton: SaveChoice(item); break;
    case kConvertButton: ConvertChoice(item); break;
    default: break;
  }
}

// Gathers the exposure and gamma for the save and convert actions. With gamma off, the look keeps
// its own default; centre and width are passed on whatever exposureMode_ is.
ConversionLook TWDisplayAnalyze::Look() const {
  ConversionLook look;
  look.centre = exposureCentre_;
  look.width = exposureWidth_;
  if (gammaOn_) look.gamma = gammaExponent_;
  return look;
}

void TWDisplayAnalyze::SaveChoice(std::int32_t item) {
  // A copy, so nothing done to it during the save can alter the window's own source.
  VideoImage::Vid_FileLocator source = Source();
  if (item == 1) ImageSaveCopy(source);
  else if (item == 3 || item == 4) ImageSaveConverted(source, item == 3 ? 1 : 2, Look());
}

void TWDisplayAnalyze::ConvertChoice(std::int32_t item) {
  VideoImage::Vid_FileLocator source = Source();
  switch (item) {
    // Items 1 and 2 convert nothing; they set the probe kind that the later conversions use and
    // that the menu marks.
    case 1: case 2: probeKind_ = item; break;
    case 4: ImageConvertProbe(source, kConvertLatLong, probeKind_, Look()); break;
    case 5: ImageConvertProbe(source, kConvertCubeFaces, probeKind_, Look()); break;
    case 6: ImageConvertProbe(source, kConvertCubeFacesMovie, probeKind_, Look()); break;
    case 8: ImageConvertProbe(source, kConvertCubeCross, probeKind_, Look()); break;
    case 9: BatchCubeCross(source); break;
    default: break;
  }
}

void TWDisplayAnalyze::Relayout() {
  Layout();
  ComputeImageRects();
}

void TWDisplayAnalyze::DrawStrips(FWDrawContext& context) {
  context.EraseRect(&columnStrip_);
  context.FrameRect(columnStrip_);
  context.EraseRect(&readoutStrip_);
  context.FrameRect(readoutStrip_);
  std::int32_t x = 0, y = 0;
  // The swatch takes its colour from the pixel under the last mouse place, read from display_ at
  // drawing time. The bounds are tested again because WindowToImage accepts a margin round the
  // image.
  if (readout_.Length() > 0 && WindowToImage(lastMouse_, x, y) && x >= 0 && y >= 0 && x < display_->Width() &&
      y < display_->Height()) {
    const std::uint32_t p = display_->Row32(y)[x];
    const FWRect swatch(readoutStrip_.left + 2, readoutStrip_.top + 2, readoutStrip_.left + 22,
                        readoutStrip_.bottom - 2);
    context.PaintRectWithColor(&swatch, FWColor(std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)));
    context.FrameRect(swatch);
  }
  if (readout_.Length() > 0)
    context.DrawStringAt(readoutStrip_.left + 26, (readoutStrip_.top + readoutStrip_.bottom) / 2 + 4,
                         readout_.CString(), readoutStrip_.Width() - 26);
}

void TWDisplayAnalyze::DrawImage(FWDrawContext& context) {
  context.EraseRect(&imageArea_);
  context.FrameRect(imageArea_);
  // Either rectangle can be empty in a very small window; the frame is then drawn without an
  // image.
  if (!sourceRect_.IsEmpty() && !destinationRect_.IsEmpty())
    context.CopyBits(display_.get(), sourceRect_, destinationRect_);
}

void TWDisplayAnalyze::Draw(FWEvent* event, FWDrawContext* context) {
  if (context) {
    DrawStrips(*context);
    DrawImage(*context);
  }
  FWWindow::Draw(event, context);
}

// Copies the picture as shown, with exposure, gamma and channel filter, and for a huge image at
// the fitted size. The zoom and pan play no part.
bool TWDisplayAnalyze::DoCopy() {
  FWClipboard* clipboard = FWGetClipboard();
  if (!clipboard || !display_->HasPixels()) return false;
  clipboard->Clear();
  clipboard->SetData(new FWClipboardImage(*display_));
  clipboard->WriteSystemClipboard();
  return true;
}

// Tries to find the kind from the file's content when the locator has none, and gives up if it
// stays 0. Exceptions from opening the input or building the window end here as false.
bool ImageShowAnalysisWindow(const Vid_FileLocator& given) {
  try {
    Vid_FileLocator source = given;
    if (source.Kind() == 0) VideoImage::Vid_SetLocatorKindFromContent(source);
    if (source.Kind() == 0) return false;
    std::unique_ptr<Vid_Input> input = source.OpenInput();
    if (!input) return false;
    // The pointer is not kept here because the base constructor has entered the window in the
    // display registry, from which DisplayWindowsFree deletes it.
    new TWDisplayAnalyze(source, std::move(input));
    return true;
  } catch (...) {
    return false;
  }
}

bool ImageOpenForAnalysis(const Atlas::FS_Locator& file) {
  return ImageShowAnalysisWindow(Vid_FileLocator(file, false));
}

namespace {

class AnalysisWindows final : public ImageWindowServices {
 public:
  bool OpenImageWindow(const Vid_FileLocator& file) override { return ImageShowAnalysisWindow(file); }
  void OffsetFrontImageWindow(std::int32_t by) override {
    // Does nothing when the front window is not a display, so another kind of window is not moved
    // by mistake.
    if (TWDisplay* front = FrontDisplayWindow()) {
      std::int32_t h = 0, v = 0;
      front->GetPosition(h, v);
      front->MoveTo(h + by, v + by);
    }
  }
};

}  // namespace

// The service object is static, so the pointer installed here stays valid for as long as the slot
// may be used.
void AnalysisDisplay_Install() {
  static AnalysisWindows windows;
  ImageWindows::Install(&windows);
}
