/*
 * Runs the window in which tracks are viewed and edited over a movie's frames. Mouse, key and
 * control events change a small state: the current frame, mode, zoom, pan, channel view and
 * overlay flags. That state is turned into rectangles by Layout and then ComputeImageRects, and
 * Draw paints from those rectangles. Frame numbers count from 1 in the window and from 0 in the
 * track data, hence the many frame_ - 1. Edits go into data_, which is told through PostChange,
 * while IdleShown polls data_ for changes made elsewhere. The functions at the end find, refresh
 * or create such windows for a camera.
 */
#include "animator/palettes/tw_display_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>

#include "animator/feedback/user_feedback_services.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_input.h"
#include "animator/palettes/hd_range_image.h"
#include "animator/palettes/tracker_frames.h"
#include "animator/palettes/tracker_window_services.h"
#include "animator/palettes/tw_display_info.h"
#include "framework/color_picker_services.h"
#include "framework/controls/color_picker.h"
#include "framework/controls/icon_buttons.h"
#include "framework/controls/jog_controller.h"
#include "framework/controls/list_scroll.h"
#include "framework/controls/preview_controls.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"
#include "framework/resource_popup_menus.h"
#include "framework/view.h"
#include "framework/window_system.h"

namespace {

using VideoImage::Vid_FileLocator;
using VideoImage::Vid_Input;

// kJog has to stay the lowest of these ids: DoMouseDown leaves a press to the view under it when
// that view's id is at least kJog.
constexpr std::int32_t kJog = 10000, kExposureControl = 10001, kListScroll = 10002, kInfoButton = 10003,
                       kChannelButton = 10004, kBackgroundButton = 10005, kEditButton = 10006,
                       kZoomButton = 10007, kTrackButton = 10008, kSmoothButton = 10009, kProbeButton = 10010,
                       kOptionsButton = 10011, kPathsButton = 10012, kNamesButton = 10013,
                       kPatternsButton = 10014, kSearchesButton = 10015;
// Resource numbers: the two popup menus, then a string list and the entry in it that Track asks
// before starting past the first frame.
constexpr std::int32_t kChannelMenu = 1000, kBackgroundMenu = 1001, kQuestions = 25103, kTrackQuestion = 27;
// kMaxZoom bounds zoom_ on both sides of zero. kStrip is the space the strips take at the left and
// top of the content; Layout writes the left one as a plain 15, so the two have to change
// together.
constexpr std::int32_t kMaxZoom = 64, kButton = 14, kStrip = 15;
// Half the arm of the cross the tracking job draws at each placed track.
constexpr std::int32_t kProgressCross = 4;

// One button of the strip. The off icon stands first here, while the button's constructor is given
// the on icon first; help is the number GetHelpText passes on for this button.
struct ButtonSpec {
  std::int32_t id, offIcon, onIcon, help;
};
// Top of the strip first; the probe button comes last, for float footage.
constexpr ButtonSpec kButtons[] = {
    {kInfoButton, 10000, 10000, 1},     {kChannelButton, 10001, 10001, 4},  {kBackgroundButton, 10002, 10002, 5},
    {kEditButton, 10007, 10006, 6},     {kZoomButton, 10009, 10008, 7},     {kTrackButton, 10019, 10018, 12},
    {kSmoothButton, 10031, 10030, 18},  {kOptionsButton, 10029, 10028, 13}, {kPathsButton, 10021, 10020, 14},
    {kNamesButton, 10027, 10026, 15},   {kPatternsButton, 10023, 10022, 16}, {kSearchesButton, 10025, 10024, 17},
};
// Kept out of kButtons because the button is made only for dynamic footage; Layout and GetHelpText
// therefore deal with it separately.
constexpr ButtonSpec kProbeSpec{kProbeButton, 10017, 10016, 11};

// Truncates rather than rounds: 0.5 gives 127.5 and so 127. Results outside a byte are held at its
// ends, so 1.5 gives 382 and then 255.
std::uint8_t Byte(float v) { return std::uint8_t(std::clamp(int(v * 255.0f), 0, 255)); }

}  // namespace

// Builds the whole window and shows its first frame, or throws. TrackerWindowForCamera turns
// whatever is thrown into a false result.
TWDisplayTracker::TWDisplayTracker(const Vid_FileLocator& source, std::unique_ptr<Vid_Input> input,
                                   std::unique_ptr<TrackerData> data)
    : TWDisplay(source, 3, true), data_(std::move(data)) {
  // data_ is tested, not data, which has already been moved from here.
  if (!input || !data_) throw std::bad_alloc();
  frames_ = std::make_unique<TrackerFrames>(std::move(input));
  const FWRect bounds = frames_->Bounds();
  if (bounds.Width() <= 0 || bounds.Height() <= 0) throw std::bad_alloc();
  // What IdleShown compares with to notice that the range or the number of tracks has changed.
  cachedFirst_ = data_->FirstFrame();
  cachedCount_ = data_->FrameCount();
  cachedTracks_ = data_->TrackCount();

  if (!ViewMngr().GetViewTree()) ViewMngr().NewViewTree();
  FWView* tree = ViewMngr().GetViewTree();
  // Needs data_ and frames_, which TrackableFrames reads. The upper end is at least 1, so the
  // range still holds one frame when nothing is trackable. The rectangles given to the controls
  // here are placeholders until Layout sets them.
  auto* jog = new FWJogController(this, FWRect(0, 0, 100, 19), 1, std::max(1, TrackableFrames()), 1, true);
  tree->AddLastChild(jog);
  jog->SetItemId(kJog);
  auto* scroll = new FWListScroll(this, FWRect(0, 0, 17, 40), 0, 0, 0, 0);
  tree->AddLastChild(scroll);
  scroll->SetItemId(kListScroll);
  auto addButton = [&](const ButtonSpec& b) {
    auto* button = new FWIconPushButton(this, FWRect(0, 0, kButton, kButton), b.onIcon, b.offIcon, false);
    tree->AddLastChild(button);
    button->SetItemId(b.id);
  };
  for (const ButtonSpec& b : kButtons) addButton(b);
  // For other footage neither control exists, so code that looks them up has to accept a null
  // result.
  if (frames_->IsDynamic()) {
    addButton(kProbeSpec);
    auto* exposure = new FWExposureController(this, FWRect(0, 0, kButton, 40));
    tree->AddLastChild(exposure);
    exposure->SetItemId(kExposureControl);
  }

  // The content: the strips, the image area, the jog and the list.
  const FWRect area = TrackerImageArea(bounds);
  const std::int32_t listHeight = TrackerListHeight(data_->TrackCount());
  // The 22 is the row for the jog, the same 22 that Layout takes off above the list. An image area
  // of 640 by 480 with a list 100 high asks for 655 by 617.
  const std::int32_t width = kStrip + area.Width(), height = kStrip + area.Height() + 22 + listHeight;
  const FWRect usable = PlacementArea();
  FWRect window;
  // If either side is too large the window takes the whole usable area; otherwise it is centred. A
  // width of 655 in 1000 leaves 345, so the left edge is 172 in.
  if (width > usable.Width() || height > usable.Height()) {
    window = usable;
  } else {
    const std::int32_t left = usable.left + (usable.Width() - width) / 2,
                       top = usable.top + (usable.Height() - height) / 2;
    window = FWRect(left, top, left + width, top + height);
  }
  // The content rectangle is read back after placing, so the list is sized from what the window
  // really got.
  PlaceContent(window, usable);
  const FWRect content = GetContentRect();
  // The list sits at the bottom, but starts at least 192 below the top. With content from 0 to 617
  // and a list 100 high it starts at 517; with a list 500 high it starts at 192.
  listTop_ = std::max(content.top + 192, content.bottom - listHeight);
  list_ = std::make_unique<TrackerTrackList>(*data_, FWRect(0, 0, content.Width() - 16, listHeight),
                                             TrackableFrames());
  // The order matters: Layout needs list_ and sets imageArea_, and ComputeImageRects needs
  // imageArea_.
  Layout();
  ShowButtons();
  SetZoomTitle();
  ComputeImageRects();
  Show();
  LoadFrame();
}

TWDisplayTracker::~TWDisplayTracker() = default;

// Worked out anew on each call, so it follows data_ even before IdleShown has seen a change.
std::int32_t TWDisplayTracker::TrackableFrames() const {
  return TrackerTrackableFrames(data_->FirstFrame(), data_->FrameCount(), frames_->SequenceFrames());
}

// Places the strips, image area, jog and list from the content rectangle and listTop_. It does not
// touch the image geometry, so callers run ComputeImageRects afterwards.
void TWDisplayTracker::Layout() {
  const FWRect content = GetContentRect();
  const int t = content.top, l = content.left, b = content.bottom, r = content.right;
  // The two limits are put in order first, because clamp needs its lower bound below its upper
  // one. Content from 0 to 600 allows 192 to 566; content only 200 high would give 192 and 166,
  // and the range becomes 166 to 192.
  listTop_ = std::clamp(listTop_, std::min(t + 192, b - 34), std::max(t + 192, b - 34));
  const int y = listTop_;
  // The button strip is 16 wide while its neighbours start at 15, so the frames drawn round them
  // share one line.
  buttonStrip_ = FWRect(l, t, l + 16, y - 22);
  readoutStrip_ = FWRect(l + 15, t, r, t + kStrip);
  imageArea_ = FWRect(l + 15, t + kStrip, r, y - 22);
  jogRect_ = FWRect(l, y - 21, r, y - 2);
  listArea_ = FWRect(l, y, r - 16, b);
  int v = t;
  // The position advances only for a control that exists, so a missing probe button leaves no gap.
  auto place = [&](std::int32_t id) {
    if (FWView* view = FindControl(id)) {
      view->SetFrame(FWRect(l, v, l + kButton, v + kButton));
      v += kButton;
    }
  };
  for (const ButtonSpec& button : kButtons) place(button.id);
  place(kProbeButton);
  // The exposure control takes what is left of the strip below the buttons, and stays at least one
  // pixel high in a short window.
  if (FWView* exposure = FindControl(kExposureControl))
    exposure->SetFrame(FWRect(l, v, l + kButton, std::max(v + 1, buttonStrip_.bottom - 17)));
  if (FWView* jog = FindControl(kJog)) jog->SetFrame(jogRect_);
  if (FWView* scroll = FindControl(kListScroll)) scroll->SetFrame(FWRect(r - 17, y, r, b));
  if (list_) {
    list_->Resize(listArea_);
    if (auto* bar = dynamic_cast<FWListScroll*>(FindControl(kListScroll)))
      bar->SetMaximumNoDraw(float(list_->ScrollRange()));
  }
}

// Has to run after every change of zoom, pan or image area: drawing, mouse mapping and the pan
// limits all use h_ and v_ as left here.
void TWDisplayTracker::ComputeImageRects() {
  const FWRect bounds = frames_->Bounds();
  const float m = TrackerMagnification(float(zoom_));
  h_ = TrackerAxisGeometry(bounds.Width(), imageArea_.left, imageArea_.Width(), m, panH_);
  v_ = TrackerAxisGeometry(bounds.Height(), imageArea_.top, imageArea_.Height(), m, panV_);
  // Rounded outward so that partly visible pixels at the edges are included: a start of 10.3 with
  // a span of 20.4 gives 10 to 31.
  sourceRect_ = FWRect(std::int32_t(std::floor(h_.sourceStart)), std::int32_t(std::floor(v_.sourceStart)),
                       std::int32_t(std::ceil(h_.sourceStart + h_.sourceSpan)),
                       std::int32_t(std::ceil(v_.sourceStart + v_.sourceSpan)));
  destinationRect_ = FWRect(h_.destinationStart, v_.destinationStart, h_.destinationStart + h_.destinationSpan,
                            v_.destinationStart + v_.destinationSpan);
}

void TWDisplayTracker::SetZoomTitle() {
  FWDynamicString name, title;
  Source().GetDisplayName(name);
  TrackerTitle(name, float(zoom_), title);
  SetTitle(title, false);
}

// Sets x and y even when the point is outside the image and the result is false; the drag code
// relies on that and ignores the result. With the destination starting at 100, the source at 50
// and a magnification of 2, h = 120 gives x = 60.
bool TWDisplayTracker::WindowToImage(FWPoint local, float& x, float& y) const {
  const float m = TrackerMagnification(float(zoom_));
  x = float(local.h - h_.destinationStart) / m + h_.sourceStart;
  y = float(local.v - v_.destinationStart) / m + v_.sourceStart;
  const FWRect bounds = frames_->Bounds();
  return x >= 0 && y >= 0 && x < float(bounds.Width()) && y < float(bounds.Height());
}

// The reverse of WindowToImage, plus half a magnified pixel to land on the pixel's centre: x = 60
// in the same geometry gives 100 + 20 + 1 = 121. A point whose h is -32768 means not drawable, and
// callers test for it.
FWPoint TWDisplayTracker::ImageToWindow(float x, float y) const {
  const float m = TrackerMagnification(float(zoom_));
  const float h = float(h_.destinationStart) + (x - h_.sourceStart) * m + m / 2;
  const float v = float(v_.destinationStart) + (y - v_.sourceStart) * m + m / 2;
  // Far-off or broken samples draw nothing rather than wrapping round.
  if (!(std::fabs(h) < 30000 && std::fabs(v) < 30000)) return FWPoint(-32768, -32768);
  // FWPoint takes v before h, and its 16-bit parts are why far positions are turned away above.
  return FWPoint(std::int16_t(std::lround(v)), std::int16_t(std::lround(h)));
}

bool TWDisplayTracker::HitImage(FWPoint local) { return imageArea_.Contains(local); }

bool TWDisplayTracker::GetHelpText(FWPoint local, FWString& text) {
  auto help = [&](const ButtonSpec& b) { return ControlHelp(local, b.id, b.help, text); };
  for (const ButtonSpec& b : kButtons)
    if (help(b)) return true;
  return frames_->IsDynamic() && help(kProbeSpec);
}

// One step past a limit changes nothing: at 64 a further step in returns before the title and
// image are redone.
void TWDisplayTracker::ZoomBy(std::int32_t steps) {
  const std::int32_t zoom = std::clamp(zoom_ + steps, -kMaxZoom, kMaxZoom);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  SetZoomTitle();
  ComputeImageRects();
  InvalidateRect(&imageArea_);
}

// The limits are those of the last ComputeImageRects, so h_ and v_ must be up to date for the
// current zoom.
void TWDisplayTracker::PanTo(std::int32_t h, std::int32_t v) {
  const std::int32_t oldH = panH_, oldV = panV_;
  panH_ = std::clamp(h, -h_.panLimit, h_.panLimit);
  panV_ = std::clamp(v, -v_.panLimit, v_.panLimit);
  if (panH_ == oldH && panV_ == oldV) return;
  ComputeImageRects();
  InvalidateRect(&imageArea_);
}

// Copies view_ and fills in its background as bytes in the order blue, green, red, alpha, taken
// from the user's colour or from the frame's own.
TrackerChannelView TWDisplayTracker::ViewNow() const {
  TrackerChannelView view = view_;
  const std::array<float, 4>& bgra = useChosen_ ? chosen_ : frames_->Background();
  for (int i = 0; i < 4; ++i) view.background[i] = Byte(bgra[std::size_t(i)]);
  return view;
}

// Turns frame_ into a frame of the footage and shows it. The exposure control is set afterwards
// because the range and exposure are read from frames_ after the load.
void TWDisplayTracker::LoadFrame() {
  const std::int32_t n =
      TrackerSequenceFrame(frame_, data_->FirstFrame(), data_->FrameCount(), frames_->SequenceFrames());
  frames_->Load(n, ViewNow());
  // The background is the frame's own once it is read.
  if (view_.hasBackground && !useChosen_) frames_->Rebuild(ViewNow());
  if (auto* exposure = dynamic_cast<FWExposureController*>(FindControl(kExposureControl))) {
    exposure->SetRange(frames_->RangeLow(), frames_->RangeHigh());
    exposure->SetCentreAndWidth(frames_->ExposureCentre(), frames_->ExposureWidth(), nullptr);
  }
  InvalidateRect(&imageArea_);
}

// Refuses a frame out of range instead of clamping it: with 100 trackable frames, 0 and 101 return
// false and leave frame_ alone.
bool TWDisplayTracker::GoToFrame(std::int32_t frame) {
  if (frame < 1 || frame > TrackableFrames()) return false;
  frame_ = frame;
  FrameChanged();
  return true;
}

// Brings jog, list and image into line with frame_, which the caller has already set. The list
// draws into an image of its own, so listArea_ must also be invalidated for Draw to copy it to the
// window.
void TWDisplayTracker::FrameChanged() {
  if (auto* jog = dynamic_cast<FWJogController*>(FindControl(kJog))) jog->SetValueNoDraw(frame_);
  list_->SetCurrentColumn(frame_ - 1);
  list_->Draw();
  LoadFrame();
  InvalidateRect(&listArea_);
  InvalidateRect(&jogRect_);
}

bool TWDisplayTracker::FrameKey(std::uint16_t keyCode, std::uint8_t character) {
  if (character == ':' || character == ';') {
    // The key is taken either way, but a change is posted only when the call returns more than
    // zero.
    if (TrackerPredictActive(*data_, frame_) > 0) {
      data_->PostChange();
      InvalidateRect(&imageArea_);
    }
    return true;
  }
  const std::int32_t target = TrackerKeyFrame(keyCode, character, frame_, TrackableFrames());
  if (target == 0) {
    // A frame key at the first or last frame does nothing, but is taken.
    return keyCode == FWKey::kHome || keyCode == FWKey::kLeft || keyCode == FWKey::kRight ||
           keyCode == FWKey::kUp || keyCode == FWKey::kDown || character == '[' || character == ']' ||
           character == 'q' || character == 'Q' || character == 'w' || character == 'W';
  }
  return GoToFrame(target);
}

// Sets the buttons from mode_ and the overlay flags, so those members stay the one record of what
// is on. An id without a button is passed over.
void TWDisplayTracker::ShowButtons() {
  auto set = [&](std::int32_t id, bool on) {
    if (auto* button = dynamic_cast<FWIconPushButton*>(FindControl(id))) button->SetOn(on ? 1 : 0);
  };
  set(kEditButton, mode_ == kEdit);
  set(kZoomButton, mode_ == kZoom);
  set(kProbeButton, mode_ == kProbe);
  set(kPathsButton, paths_);
  set(kNamesButton, names_);
  set(kPatternsButton, patterns_);
  set(kSearchesButton, searches_);
  InvalidateRect(&buttonStrip_);
}

// The probe mode needs dynamic footage; for other footage the request is dropped and the present
// mode stays.
void TWDisplayTracker::SelectMode(std::int32_t mode) {
  if (mode == kProbe && !frames_->IsDynamic()) return;
  if (mode < kEdit || mode > kProbe) return;
  mode_ = mode;
  ShowButtons();
}

void TWDisplayTracker::ChannelChoice(std::int32_t command) {
  if (!TrackerChannelChoice(command, view_)) return;
  frames_->Rebuild(ViewNow());
  InvalidateRect(&imageArea_);
}

// Item 1 switches between the chosen colour and the frame's own; item 3 picks a colour and
// switches to it. Another item, or a picker that returns false, leaves everything as it was.
void TWDisplayTracker::BackgroundChoice(std::int32_t command) {
  if (command == 1) {
    useChosen_ = !useChosen_;
  } else if (command == 3) {
    FWPickerColor colour{chosen_[0], chosen_[1], chosen_[2], chosen_[3]};
    if (!FWRunColorPicker(colour, nullptr, false)) return;
    // chosen_ is kept in the order blue, green, red, alpha, which ViewNow copies by index.
    chosen_ = {colour.blue, colour.green, colour.red, colour.alpha};
    useChosen_ = true;
  } else {
    return;
  }
  frames_->Rebuild(ViewNow());
  InvalidateRect(&imageArea_);
}

bool TWDisplayTracker::OverlayOn(std::int32_t item) const {
  switch (item) {
    case kPathsButton: return paths_;
    case kNamesButton: return names_;
    case kPatternsButton: return patterns_;
    case kSearchesButton: return searches_;
    default: return false;
  }
}

void TWDisplayTracker::ToggleOverlay(std::int32_t item) {
  switch (item) {
    case kPathsButton: paths_ = !paths_; break;
    case kNamesButton: names_ = !names_; break;
    case kPatternsButton: patterns_ = !patterns_; break;
    case kSearchesButton: searches_ = !searches_; break;
    default: return;
  }
  ShowButtons();
  InvalidateRect(&imageArea_);
}

// Tracks from the current frame on and returns when the job has ended. The job is given the same
// channel view as the window, so it works on the picture as set up here.
void TWDisplayTracker::Track() {
  if (data_->TrackCount() == 0) return;
  bool prepare = false;
  // Starting later than frame 1 needs a yes from the user; without a feedback service the answer
  // counts as no.
  if (frame_ > 1) {
    UserFeedbackServices* ask = UserFeedback::Get();
    FWDynamicString question;
    question.SetFromStringList(kQuestions, kTrackQuestion);
    if (!ask || !ask->AskYesNo(question)) return;
    prepare = true;
  }
  const TrackerChannelView view = ViewNow();
  float background[4];
  // Back to the range 0 to 1 from ViewNow's bytes: 127 becomes about 0.498.
  for (int i = 0; i < 4; ++i) background[i] = float(view.background[i]) / 255.0f;
  auto modifier = std::make_unique<MatchMoveModifier>(view.mode, view.grey, view.hasBackground ? background : nullptr);
  std::unique_ptr<MatchMovie::Feedback> feedback;
  if (destinationRect_.Width() > 0 && destinationRect_.Height() > 0) {
    // While composite_ exists and has pixels, Draw shows it in place of the frame and overlays. It
    // has the size of the destination rectangle, so it is copied without scaling.
    composite_ = std::make_unique<ImageBuffer>(FWRect(0, 0, destinationRect_.Width(), destinationRect_.Height()), 32);
    composite_->Allocate();
    feedback = std::make_unique<MatchMoveFeedback>(*composite_, h_, v_, data_->Colour(), kProgressCross,
                                                   [this](const ImageBuffer&) { ShowComposite(); });
    // Footage the job cannot stretch (not 32-bit) keeps the frame shown.
    feedback->FrameStarted(frame_ - 1, frames_->Shown());
  }
  auto* button = dynamic_cast<FWIconPushButton*>(FindControl(kTrackButton));
  if (button) button->SetOn(1);
  // The job counts frames from 0, hence frame_ - 1.
  const std::int32_t stopped = data_->TrackFrames(Source(), TrackerOddPatternSize(options_.patternSize), frame_ - 1,
                                                  TrackableFrames(), prepare, std::move(modifier), std::move(feedback));
  // Dropped only once the job has finished writing to it, and before the redraw below, so that
  // Draw returns to the frame and its overlays.
  composite_.reset();
  if (button) button->SetOn(0);
  // Held to the last trackable frame: with 100 frames, 49 leads to frame 50 and 100 to frame 100.
  // A result of 0 keeps the current frame but still posts a change; a negative one posts none.
  if (stopped >= 1) GoToFrame(std::min(stopped + 1, TrackableFrames()));
  list_->Draw();
  InvalidateRect(nullptr);
  if (stopped >= 0) data_->PostChange();
}

// Draws at once through a context of its own instead of invalidating, because Track is still
// running when the job calls this.
void TWDisplayTracker::ShowComposite() {
  FWDrawContext context(this);
  Draw(nullptr, &context);
}

void TWDisplayTracker::Smooth() {
  if (auto* button = dynamic_cast<FWIconPushButton*>(FindControl(kSmoothButton))) button->SetOn(1);
  // The smoothing call is handed only data_, so the current options have to be put there first.
  data_->UseOptions(options_);
  if (TrackerSmoothActive(*data_) > 0) data_->PostChange();
  if (auto* button = dynamic_cast<FWIconPushButton*>(FindControl(kSmoothButton))) button->SetOn(0);
  list_->Draw();
  InvalidateRect(nullptr);
}

// Picks the track at the point and starts a drag, or returns a negative number when there is none.
// The distance from mouse to sample is kept so the sample does not jump: a sample at 50 grabbed at
// 52 stores -2, and moving to 60 puts it at 58.
std::int32_t TWDisplayTracker::BeginMove(FWPoint local) {
  float x = 0, y = 0;
  WindowToImage(local, x, y);
  moving_ = TrackerPickTrack(*data_, frame_ - 1, x, y);
  if (moving_ >= 0) {
    float s[4];
    data_->TrackSample(moving_, frame_ - 1, s);
    grabX_ = s[0] - x;
    grabY_ = s[1] - y;
  }
  return moving_;
}

// Works only between BeginMove and EndMove. The mouse position is kept for LoupeShown.
void TWDisplayTracker::MoveSampleTo(FWPoint local) {
  if (moving_ < 0) return;
  dragMouse_ = local;
  float x = 0, y = 0;
  WindowToImage(local, x, y);
  TrackerMoveSample(*data_, moving_, frame_ - 1, x + grabX_, y + grabY_);
  InvalidateRect(&imageArea_);
}

// The loupe needs a running drag, Alt or the option, a zoom of 0 or less and a known mouse
// position. A source size of 16 with the mouse at x = 100.7 covers 92 to 108; a loupe size of 100
// at h = 300 covers 250 to 350. Sizes below 1 count as 1, so neither rectangle is empty.
bool TWDisplayTracker::LoupeShown(FWRect& source, FWRect& destination) const {
  if (moving_ < 0 || !(loupe_ || options_.loupeOnDrag) || zoom_ > 0 || dragMouse_.h == -32768) return false;
  float x = 0, y = 0;
  WindowToImage(dragMouse_, x, y);
  const std::int32_t n = std::max(1, options_.loupeSource), side = std::max(1, options_.loupeSize);
  const std::int32_t left = std::int32_t(std::floor(x)) - n / 2, top = std::int32_t(std::floor(y)) - n / 2;
  source = FWRect(left, top, left + n, top + n);
  destination = FWRect(dragMouse_.h - side / 2, dragMouse_.v - side / 2, dragMouse_.h - side / 2 + side,
                       dragMouse_.v - side / 2 + side);
  return true;
}

// Posts the change once for the whole drag instead of for each step. moving_ is cleared only after
// TrackerEndMove has used it.
void TWDisplayTracker::EndMove() {
  if (moving_ < 0) return;
  dragMouse_ = FWPoint(-32768, -32768);
  TrackerEndMove(*data_, moving_, frame_ - 1);
  moving_ = -1;
  list_->Draw();
  InvalidateRect(&listArea_);
  InvalidateRect(&imageArea_);
  data_->PostChange();
}

// The wanted position may be anywhere; Layout holds listTop_ within its limits.
void TWDisplayTracker::MoveSplitter(std::int32_t top) {
  listTop_ = top;
  Layout();
  ComputeImageRects();
  InvalidateRect(nullptr);
}

// Shows whole pixel numbers, so 12.8 reads as 12; a point outside the image empties the text.
void TWDisplayTracker::Readout(FWPoint local) {
  float x = 0, y = 0;
  readout_.SetLength(0);
  if (WindowToImage(local, x, y)) {
    char text[64];
    std::snprintf(text, sizeof text, "( %d , %d )", int(x), int(y));
    readout_ = text;
  }
  InvalidateRect(&readoutStrip_);
}

void TWDisplayTracker::Refresh() {
  list_->Draw();
  InvalidateRect(nullptr);
}

// Polls for mouse movement and for changes in data_, comparing with the values kept from the last
// look.
void TWDisplayTracker::IdleShown() {
  FWPoint mouse;
  GetMouse(mouse);
  if ((mouse.h != lastMouse_.h || mouse.v != lastMouse_.v) && imageArea_.Contains(mouse)) {
    lastMouse_ = mouse;
    Readout(mouse);
  }
  if (data_->FirstFrame() != cachedFirst_ || data_->FrameCount() != cachedCount_) {
    cachedFirst_ = data_->FirstFrame();
    cachedCount_ = data_->FrameCount();
    const std::int32_t trackable = std::max(1, TrackableFrames());
    list_->SetFrameCount(TrackableFrames());
    if (auto* jog = dynamic_cast<FWJogController*>(FindControl(kJog))) jog->SetMaximumNoDraw(trackable);
    // A shortened range can leave frame_ past its end, so it is pulled back before FrameChanged
    // uses it: frame 80 becomes 50 when 50 frames remain.
    frame_ = std::clamp(frame_, 1, trackable);
    FrameChanged();
  }
  if (data_->TrackCount() != cachedTracks_) {
    cachedTracks_ = data_->TrackCount();
    list_->ScrollToRow(list_->firstRow);
    if (auto* bar = dynamic_cast<FWListScroll*>(FindControl(kListScroll)))
      bar->SetMaximumNoDraw(float(list_->ScrollRange()));
    list_->Draw();
    InvalidateRect(&listArea_);
  }
}

// The order of the tests decides who gets the press: controls, splitter, list, then the image.
// False leaves it to the framework, which is how the controls receive theirs.
bool TWDisplayTracker::DoMouseDown(FWEvent* event) {
  if (!event) return false;
  const FWPoint at = event->where;
  if (FWView* view = FindViewAt(at); view && view->GetItemId() >= kJog) return false;
  // Tested before the list because this band overlaps the list's top edge: with listTop_ at 517 it
  // runs from 515 to 519.
  if (std::abs(at.v - listTop_) <= 2 && at.h >= listArea_.left && at.h < listArea_.right) {
    SplitterDrag(event);
    return true;
  }
  if (listArea_.Contains(at)) {
    // The list expects positions counted from its own corner, again with v first.
    const FWPoint local(std::int16_t(at.v - listArea_.top), std::int16_t(at.h - listArea_.left));
    if (list_->Click(local, event->IsAltDown(), event->IsShiftDown(), event->IsControlDown())) {
      data_->PostChange();
      InvalidateRect(nullptr);
    }
    return true;
  }
  if (!imageArea_.Contains(at)) return true;
  // Space turns a press into a pan in every mode, so it is tested before the mode.
  if (FWIsKeyDown(FWKey::kSpace)) {
    PanDrag(event);
    return true;
  }
  switch (mode_) {
    case kEdit: MoveDrag(event); break;
    case kZoom: ZoomBy(event->IsContextClick() ? -1 : 1); break;
    case kProbe: ProbeDrag(event); break;
    default: break;
  }
  return true;
}

// Each step starts from the pan and mouse position at the press, so rounding does not add up along
// the way. At a magnification of 2, moving 40 pixels to the right changes the pan by -20.
void TWDisplayTracker::PanDrag(FWEvent* event) {
  const FWPoint press = event->where;
  const std::int32_t startH = panH_, startV = panV_;
  const float m = TrackerMagnification(float(zoom_));
  FollowMouse([&](FWPoint now) {
    // The image follows the mouse: the shown part moves against it.
    std::int32_t h = startH + std::int32_t(float(press.h - now.h) / m),
                 v = startV + std::int32_t(float(press.v - now.v) / m);
    // Holding X leaves the vertical pan alone, and holding Y the horizontal one.
    if (FWIsKeyDown('X')) v = panV_;
    if (FWIsKeyDown('Y')) h = panH_;
    PanTo(h, v);
  });
}

void TWDisplayTracker::MoveDrag(FWEvent* event) {
  // Alt shows the loupe for this drag.
  loupe_ = event->IsAltDown();
  if (BeginMove(event->where) < 0) {
    InvalidateRect(&imageArea_);
    FollowMouse([](FWPoint) {});
    return;
  }
  FollowMouse([&](FWPoint now) {
    // Held within the shown image; pinned at an edge the view pans on.
    const FWRect& d = destinationRect_;
    const std::int32_t h = std::clamp<std::int32_t>(now.h, d.left - 1, d.right),
                       v = std::clamp<std::int32_t>(now.v, d.top - 1, d.bottom);
    // Pans by a tenth of the overshoot: 35 pixels past the right edge give 3, and fewer than 10
    // give none. It comes before MoveSampleTo, which then maps the mouse with the new geometry.
    if (h != now.h || v != now.v) PanTo(panH_ + (now.h - h) / 10, panV_ + (now.v - v) / 10);
    MoveSampleTo(FWPoint(std::int16_t(v), std::int16_t(h)));
  });
  EndMove();
}

void TWDisplayTracker::SplitterDrag(FWEvent*) {
  FollowMouse([&](FWPoint now) {
    if (now.v != listTop_) MoveSplitter(now.v);
  });
}

// A context drag alters the exposure width; a plain drag probes the pixels it passes over.
void TWDisplayTracker::ProbeDrag(FWEvent* event) {
  if (event->IsContextClick()) {
    const float widthAtPress = frames_->ExposureWidth();
    const FWPoint press = event->where;
    FollowMouse([&](FWPoint now) {
      // Each pixel is worth a thousandth of the width at the press: from a width of 2.0, 100
      // pixels down give 2.2 and 100 up give 1.8.
      frames_->SetExposure(frames_->ExposureCentre(), widthAtPress + float(now.v - press.v) * 0.001f * widthAtPress);
      frames_->Rebuild(ViewNow());
      InvalidateRect(&imageArea_);
    });
    return;
  }
  const bool keep = event->IsShiftDown();
  FWPoint previous(-32768, -32768);
  auto probe = [&](FWPoint at) {
    float x = 0, y = 0;
    // A mouse at rest is not probed again. previous starts at a position off the image, so the
    // press itself counts.
    if (at.h == previous.h && at.v == previous.v) return;
    previous = at;
    if (!WindowToImage(at, x, y) || !frames_->ProbeAt(std::int32_t(x), std::int32_t(y), keep)) return;
    // Loading again also brings the exposure control into line with what the probe set.
    LoadFrame();
  };
  // Probes at the press as well, so a click without movement has an effect.
  probe(event->where);
  FollowMouse(probe);
}

// The low byte of the message is the character and the next byte the key code: 0x2541 splits into
// 0x25 and 0x41. Keys with Control are left to others.
bool TWDisplayTracker::DoKeyDown(FWEvent* event) {
  if (!event || event->IsControlDown()) return false;
  return FrameKey(std::uint16_t((event->message >> 8) & 0xFF), std::uint8_t(event->message & 0xFF));
}

// Carries out what a control asks for. The list's scroll bar is only acknowledged here, since
// DoControlTracking does the scrolling.
bool TWDisplayTracker::DoControl(FWEventHandler* control) {
  const std::int32_t item = ControlItem(control);
  switch (item) {
    case kJog:
      if (auto* jog = dynamic_cast<FWJogController*>(control)) GoToFrame(jog->GetValue());
      return true;
    case kListScroll: return true;
    case kExposureControl:
      if (auto* exposure = dynamic_cast<FWExposureController*>(control)) {
        frames_->SetExposure(float(exposure->Centre()), float(exposure->Width()));
        frames_->Rebuild(ViewNow());
        InvalidateRect(&imageArea_);
      }
      return true;
    case kInfoButton:
      if (frames_->IsDynamic())
        ShowDynamicImageInfo(Source(), frames_->RangeLow(), frames_->RangeHigh());
      else
        ShowImageInfo(Source());
      return true;
    case kChannelButton: case kBackgroundButton: RunPopup(item); return true;
    case kEditButton: SelectMode(kEdit); return true;
    case kZoomButton: SelectMode(kZoom); return true;
    case kProbeButton: SelectMode(kProbe); return true;
    case kSmoothButton: Smooth(); return true;
    case kOptionsButton: AskTrackerOptions(options_); return true;
    case kPathsButton: case kNamesButton: case kPatternsButton: case kSearchesButton: ToggleOverlay(item); return true;
    case kTrackButton: Track(); return true;
    default: return false;
  }
}

// Follows the jog, scroll bar and exposure control while they are being dragged. Only phase 1 has
// an effect; other phases of these three are taken and ignored.
bool TWDisplayTracker::DoControlTracking(FWEventHandler* control, FWEvent* phaseWord) {
  const std::int32_t item = ControlItem(control);
  const std::int32_t phase = phaseWord ? *reinterpret_cast<const std::int32_t*>(phaseWord) : 0;
  if (item == kJog) {
    if (phase == 1)
      if (auto* jog = dynamic_cast<FWJogController*>(control)) GoToFrame(jog->GetValue());
    return true;
  }
  if (item == kListScroll) {
    if (phase == 1)
      if (auto* bar = dynamic_cast<FWListScroll*>(control)) {
        list_->ScrollToRow(std::int32_t(bar->GetValue()));
        list_->Draw();
        InvalidateRect(&listArea_);
      }
    return true;
  }
  if (item == kExposureControl) {
    if (phase == 1) DoControl(control);
    return true;
  }
  return TWDisplay::DoControlTracking(control, phaseWord);
}

// Opens the menu at the button's top right corner, which has to be turned into screen coordinates
// first.
void TWDisplayTracker::RunPopup(std::int32_t button) {
  FWView* view = FindControl(button);
  if (!view) return;
  const FWRect frame = view->GetFrame();
  FWPoint at(frame.top, frame.right);
  LocalToGlobal(at);
  if (button == kChannelButton) {
    // Menu item for each mode from 1 to 6, so mode 3 gives item 7. The first entry only fills
    // index 0, which the clamp never yields.
    static constexpr std::int32_t kModeItem[] = {0, 4, 5, 7, 8, 9, 10};
    const std::int32_t command =
        FWPopUpMenuResourceAt(kChannelMenu, 1, kModeItem[std::clamp(view_.mode, 1, 6)], &at);
    ChannelChoice(command & 0xFFFF);
  } else {
    // Only the low word of the result is used, as the item number BackgroundChoice compares with 1
    // and 3.
    const std::int32_t command = FWPopUpMenuResourceAt(kBackgroundMenu, 1, useChosen_ ? 1 : 0, &at);
    BackgroundChoice(command & 0xFFFF);
  }
}

void TWDisplayTracker::Relayout() {
  Layout();
  ComputeImageRects();
}

void TWDisplayTracker::DrawStrips(FWDrawContext& context) {
  context.EraseRect(&buttonStrip_);
  context.FrameRect(buttonStrip_);
  context.EraseRect(&readoutStrip_);
  context.FrameRect(readoutStrip_);
  if (readout_.Length() > 0)
    context.DrawEmbossedString(readoutStrip_.left + 4, (readoutStrip_.top + readoutStrip_.bottom) / 2 + 4,
                               readout_.CString(), false, readoutStrip_.Width() - 8);
}

// Draws the marks of the active tracks over the image, in window coordinates from ImageToWindow,
// so they keep in step with zoom and pan.
void TWDisplayTracker::DrawOverlays(FWDrawContext& context) {
  const std::uint32_t c = data_->Colour();
  // The colour is packed with red highest: 0xFF8000 gives 255, 128, 0.
  const FWColor colour = FWColor::RGB(std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c));
  FWForeColorSaver saver(&context);
  context.SetForeColor(colour);
  const float m = TrackerMagnification(float(zoom_));
  const std::int32_t frames = TrackableFrames(), f = frame_ - 1;
  for (std::int32_t t = 0; t < data_->TrackCount(); ++t) {
    if (!data_->TrackActive(t)) continue;
    if (paths_)
      for (const std::vector<std::int32_t>& run : TrackerPathRuns(*data_, t, frames)) {
        bool first = true;
        for (std::int32_t k : run) {
          float s[4];
          data_->TrackSample(t, k, s);
          const FWPoint p = ImageToWindow(s[0], s[1]);
          // A sample that cannot be drawn breaks the line, and the next good one starts a new
          // piece.
          if (p.h == -32768) { first = true; continue; }
          if (first) context.MoveTo(p.h, p.v);
          else context.LineTo(p.h, p.v);
          first = false;
        }
      }
    // Comes after the paths, so a track absent from this frame still shows its path but no cross,
    // name or boxes.
    if (data_->TrackFlags(t, f) & kTrackAbsent) continue;
    float s[4];
    data_->TrackSample(t, f, s);
    const FWPoint p = ImageToWindow(s[0], s[1]);
    if (p.h == -32768) continue;
    // From a magnification of 2 on, the image pixel under the sample is outlined: at 8 the square
    // is 8 wide and starts 4 before the point.
    if (m >= 2) {
      const std::int32_t half = std::int32_t(m / 2);
      context.FrameRect(FWRect(p.h - half, p.v - half, p.h - half + std::int32_t(m), p.v - half + std::int32_t(m)));
    }
    context.MoveTo(p.h - crossSize_, p.v);
    context.LineTo(p.h + crossSize_, p.v);
    context.MoveTo(p.h, p.v - crossSize_);
    context.LineTo(p.h, p.v + crossSize_);
    if (names_) {
      FWDynamicString name;
      data_->TrackName(t, name);
      context.DrawStringAt(p.h + std::int32_t(m / 2) + 2, p.v + 4, name.CString(), 200);
    }
    // A size from a damaged project can pass any window: held to the
    // largest box the window's coordinates can draw.
    auto box = [&](std::int32_t size) {
      // Half the size in window pixels: a size of 21 at a magnification of 2 gives 21, and so a
      // box 43 wide.
      const std::int32_t half = std::int32_t(std::min(float(size) * m / 2, 16383.0f));
      context.FrameRect(FWRect(p.h - half, p.v - half, p.h + half + 1, p.v + half + 1));
    };
    if (patterns_) {
      // A track without a pattern size of its own is drawn with the one from the options.
      const std::int32_t own = data_->TrackPatternSize(t);
      box(own > 0 ? own : options_.patternSize);
    }
    if (searches_ && data_->TrackSearchSize(t) > 0) {
      // The search box takes the opposite colour, 0, 127, 255 for 255, 128, 0, to stand apart from
      // the pattern box. The colour is set back afterwards for the next track.
      context.SetForeColor(FWColor::RGB(std::uint8_t(255 - colour.red), std::uint8_t(255 - colour.green),
                                        std::uint8_t(255 - colour.blue)));
      box(data_->TrackSearchSize(t));
      context.SetForeColor(colour);
    }
  }
}

// Enlarges part of the shown frame at the mouse. A black frame with a white one round it stays
// visible on both dark and light images.
void TWDisplayTracker::DrawLoupe(FWDrawContext& context) {
  FWRect source, destination;
  if (!LoupeShown(source, destination)) return;
  context.CopyBits(&frames_->Shown(), source, destination);
  FWForeColorSaver saver(&context);
  context.SetForeColor(FWColor::RGB(0, 0, 0));
  context.FrameRect(destination);
  context.SetForeColor(FWColor::RGB(255, 255, 255));
  context.FrameRect(FWRect(destination.left - 1, destination.top - 1, destination.right + 1, destination.bottom + 1));
}

// Paints from back to front, so the overlays lie on the image and the loupe on the overlays.
// Without a context only the framework's own drawing runs.
void TWDisplayTracker::Draw(FWEvent* event, FWDrawContext* context) {
  if (context) {
    DrawStrips(*context);
    context->EraseRect(&imageArea_);
    context->FrameRect(imageArea_);
    if (composite_ && composite_->HasPixels()) {
      // The job's own progress: the overlays would show the tracks as they were.
      context->CopyBits(composite_.get(), FWRect(0, 0, composite_->Width(), composite_->Height()), destinationRect_);
    } else {
      if (!sourceRect_.IsEmpty() && !destinationRect_.IsEmpty())
        context->CopyBits(&frames_->Shown(), sourceRect_, destinationRect_);
      DrawOverlays(*context);
      DrawLoupe(*context);
    }
    if (const ImageBuffer* image = list_->Image())
      context->CopyBits(image, FWRect(0, 0, image->Width(), image->Height()), listArea_);
  }
  FWWindow::Draw(event, context);
}

// --- Finding the windows.

TWDisplayTracker* FindTrackerWindow(const Element* camera) {
  // Window positions count from 1. Windows of other kinds fail the cast, and the first tracker
  // window with this camera wins.
  for (std::int16_t n = 1; n <= DisplayWindowCount(); ++n)
    if (auto* tracker = dynamic_cast<TWDisplayTracker*>(FindDisplayWindow(DisplayWindowIdAt(n))))
      if (tracker->Camera() == camera) return tracker;
  return nullptr;
}

// Brings an existing window forward; false tells the caller that there is none, and none is made.
bool TrackerWindowSelect(const Element* camera) {
  TWDisplayTracker* tracker = FindTrackerWindow(camera);
  if (!tracker) return false;
  tracker->Show();
  tracker->Select();
  return true;
}

// Does more than find: the window's list and contents are redrawn too.
bool DisplayFindTrackerWindow(const Element* camera) {
  TWDisplayTracker* tracker = FindTrackerWindow(camera);
  if (!tracker) return false;
  tracker->Refresh();
  return true;
}

// Makes a window for the footage and takes over data, which is given up even when the result is
// false. Failures, including those thrown by the constructor, come back as false.
bool TrackerWindowForCamera(const Vid_FileLocator& given, std::unique_ptr<TrackerData> data) {
  try {
    Vid_FileLocator source = given;
    if (source.Locator().IsEmpty()) return false;
    // A kind of 0 means not known yet, so it is looked for in the content; this is why a copy of
    // the given locator is used.
    if (source.Kind() == 0) VideoImage::Vid_SetLocatorKindFromContent(source);
    if (source.Kind() == 0) return false;
    std::unique_ptr<Vid_Input> input = source.OpenInput();
    if (!input) return false;
    new TWDisplayTracker(source, std::move(input), std::move(data));
    return true;
  } catch (...) {
    return false;
  }
}

namespace {

class TrackerWindowsInstalled final : public TrackerWindowServices {
 public:
  // The leading :: picks the free function; without it the member would call itself without end.
  void DisplayFindTrackerWindow(Element* camera) override { ::DisplayFindTrackerWindow(camera); }
};

}  // namespace

// The object is static because its address is handed over and has to stay valid after this
// returns. A second call passes the same object again.
void TrackerDisplay_Install() {
  static TrackerWindowsInstalled windows;
  TrackerWindows::Install(&windows);
}
