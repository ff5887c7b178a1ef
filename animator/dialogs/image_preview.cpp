/*
 * Turns an image file into a colour picture and, when wanted, a grey alpha picture, without
 * holding up the dialog that shows them. SetSource reads just the image's size and alpha depth and
 * allocates black pictures; the pixels come later, from Idle. An image that fits is read whole in
 * one step, while a larger one goes row by row into a full-size buffer and is then scaled down.
 * The bits in state_ link loading to drawing: DrawArea and GetImage use a picture once its ready
 * bit is set, and until then AreaLabel supplies a text.
 */
#include "animator/dialogs/image_preview.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "animator/dialogs/image_window_services.h"
#include "animator/materials/maps/map_display_image.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_resample.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/long_operation_feedback.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"

using VideoImage::Vid_FileLocator;
using VideoImage::Vid_Input;

namespace {

constexpr std::int32_t kScanCursor = 7000;
// Kinds as the owner's WantsArea and NextArea count them, from 0. DrawArea and AreaLabel count
// from 1, so the two sets must not be mixed: 1 is alpha here but colour there.
constexpr std::int32_t kColourArea = 0, kAlphaArea = 1;
constexpr std::int32_t kDrawColour = 1, kDrawAlpha = 2;

// The scan cursor for one step of loading, the arrow again after it.
class ScanCursor {
 public:
  ScanCursor() { User_SetDefaultCursor(kScanCursor); }
  ~ScanCursor() { User_SetDefaultCursor(kCursorArrow); }
  ScanCursor(const ScanCursor&) = delete;
  ScanCursor& operator=(const ScanCursor&) = delete;
};

// Erasing first removes the previous text, so "Scan 13%" does not land on top of "Scan 6%"; the
// clip keeps a long text inside its area.
void DrawLabel(FWDrawContext& context, const FWRect& area, const std::string& text) {
  FWClipSaver clip(&context, area);
  context.EraseRect(&area);
  context.DrawEmbossedString(area.left + 3, (area.top + area.bottom) / 2, text, false);
}

// A black 32-bit picture of the size, or null: a file replaced by a smaller
// image before it is read leaves the rest of the picture black.
std::unique_ptr<ImageBuffer> NewPicture(const FWRect& size) {
  auto picture = std::make_unique<ImageBuffer>(size, 32);
  picture->Allocate();
  if (!picture->HasPixels()) return nullptr;
  picture->Fill(FWColor::FromWord(0));
  return picture;
}

}  // namespace

// The owner is asked during construction, so it must already be able to answer WantsArea by then.
DialogImagePreview::DialogImagePreview(PreviewImageOwner& owner) : owner_(owner) {
  if (owner_.WantsArea(kColourArea, 0)) state_ |= kWantsColour;
  if (owner_.WantsArea(kAlphaArea, 0)) state_ |= kWantsAlpha;
}

DialogImagePreview::~DialogImagePreview() = default;

bool DialogImagePreview::NeedsReduction() const {
  return pictureRect_.Width() != imageRect_.Width() || pictureRect_.Height() != imageRect_.Height();
}

// Leaves the ready bits in state_ alone; SetSource and Prepare clear those themselves.
void DialogImagePreview::DeletePictures() {
  colour_.reset();
  alpha_.reset();
  scan_.reset();
}

void DialogImagePreview::SetSource(const Vid_FileLocator* source) {
  DeletePictures();
  scanInput_.reset();
  plugInPicture_ = false;
  unreadable_ = false;
  // A new image's progress starts from nothing, not from the last scan's.
  rowsRead_ = 0;
  if (!source) {
    source_.reset();
    state_ &= ~(kColourReady | kAlphaReady | kHasAlpha);
    return;
  }
  try {
    Prepare(*source);
  } catch (...) {
    DeletePictures();
    source_.reset();
    state_ &= ~(kColourReady | kAlphaReady | kHasAlpha);
  }
}

void DialogImagePreview::Prepare(const Vid_FileLocator& source) {
  // Set before anything can fail, because TakePlugInPicture reads it; if Prepare throws, SetSource
  // empties it again.
  source_ = source;
  if (IsClassicShaderPlugIn(source.Locator())) {
    TakePlugInPicture();
    return;
  }
  Vid_FileLocator opened = source;
  std::unique_ptr<Vid_Input> input = opened.OpenInput();
  if (!input) throw VideoImage::Vid_ParsingX();
  state_ &= ~(kWantsColour | kWantsAlpha | kColourReady | kAlphaReady | kHasAlpha);
  // Asked again for each image, since TakePlugInPicture may have changed the colour bit for the
  // source before.
  if (owner_.WantsArea(kColourArea, 0)) state_ |= kWantsColour;
  if (owner_.WantsArea(kAlphaArea, 0)) state_ |= kWantsAlpha;
  if (input->AlphaDepth() > 0) state_ |= kHasAlpha;
  input->Bounds(imageRect_);
  // The size and alpha depth are all that is needed here. Idle's steps get a new input from the
  // owner for the pixels.
  input.reset();

  std::int32_t w = imageRect_.Width(), h = imageRect_.Height();
  // A picture without pixels would be fitted by dividing by its size; a
  // header may claim any size, so the scan buffer is bounded too.
  if (w <= 0 || h <= 0 || std::int64_t(w) * std::int64_t(h) * 4 > kMaxScanBytes) throw VideoImage::Vid_ParsingX();
  // An image thinner than 1 : 2048 keeps one column or row, not none.
  if (w > kLongestSide && w >= h) {
    // The longer side becomes 1024 and the other follows in proportion, rounded: 4000 x 3000 gives
    // 1024 x 768. For 5000 x 1 the rounded height is 0, which max raises to 1.
    h = std::max(1, std::int32_t(double(h) * kLongestSide / w + 0.5));
    w = kLongestSide;
  } else if (h > kLongestSide && h >= w) {
    w = std::max(1, std::int32_t(double(w) * kLongestSide / h + 0.5));
    h = kLongestSide;
  }
  pictureRect_.Set(0, 0, w, h);
  colour_ = NewPicture(pictureRect_);
  if (!colour_) throw VideoImage::Vid_ParsingX();
  if (AlphaShown()) {
    alpha_ = NewPicture(pictureRect_);
    if (!alpha_) throw VideoImage::Vid_ParsingX();
  }
}

// The picture arrives complete, so Idle has nothing to do for such a source. Without one, the
// cleared colour bit makes AreaLabel answer "None" instead of a scan text that would stay forever.
void DialogImagePreview::TakePlugInPicture() {
  plugInPicture_ = true;
  colour_ = ShaderPlugInPicture(source_->Locator());
  state_ &= ~(kAlphaReady | kHasAlpha);
  if (colour_) {
    pictureRect_ = colour_->GetRect();
    state_ |= kColourReady | kWantsColour;
  } else {
    state_ &= ~(kColourReady | kWantsColour);
  }
}

// A source that failed to open was not kept, so asking for it again makes a new attempt. One that
// opened but could not be read is kept, and is not read again here.
bool DialogImagePreview::SetSourceIfChanged(const Vid_FileLocator* source) {
  if (!source && !source_) return false;
  if (source && source_ && *source == *source_) return false;
  SetSource(source);
  return true;
}

void DialogImagePreview::Clear() { SetSource(nullptr); }

void DialogImagePreview::Idle() {
  if (!source_ || plugInPicture_ || unreadable_ || (state_ & kColourReady)) return;
  try {
    if (!NeedsReduction()) {
      ReadAtOnce();
      return;
    }
    // The first step opens the scan and reads rows as well, and the last rows and the scaling
    // share a step: 1100 rows take six steps, five of 200 and one of 100.
    if (!scanInput_) StartScan();
    ReadRows();
    if (scanInput_ && rowsRead_ >= imageRect_.Height()) FinishScan();
  } catch (...) {
    // The next step tries again from what this one left.
  }
}

void DialogImagePreview::ReadAtOnce() {
  ScanCursor cursor;
  LabelAreas(kColourArea, "Scan..");
  if (AlphaShown()) LabelAreas(kAlphaArea, "Scan..");
  std::unique_ptr<Vid_Input> input = owner_.OpenInput(*source_);
  if (!input || !colour_) return;
  // The sizes are equal on this path, so the frame goes straight into the final picture with no
  // scan buffer.
  if (!Read([&] { input->ReadFrame(1, *colour_); })) return;
  state_ |= kColourReady;
  if (AlphaShown()) MakeAlphaPicture();
  owner_.ImageReady(*input);
}

void DialogImagePreview::StartScan() {
  ScanCursor cursor;
  LabelAreas(kColourArea, "Scan..");
  if (!AlphaShown()) LabelAreas(kAlphaArea, "None");
  std::unique_ptr<Vid_Input> input = owner_.OpenInput(*source_);
  if (!input) return;
  const FWRect size(0, 0, imageRect_.Width(), imageRect_.Height());
  scan_ = VideoImage::Vid_NewImage(size);
  if (!scan_) return;
  rowsRead_ = 0;
  if (!Read([&] { input->Open(1, size.Width()); })) return;
  // Stored after Open has succeeded, so a non-null scanInput_ means an opened input with its scan
  // buffer in place.
  scanInput_ = std::move(input);
}

void DialogImagePreview::ReadRows() {
  if (!scanInput_ || !scan_) return;
  const std::int32_t rows = std::min(imageRect_.Height() - rowsRead_, kRowsPerStep);
  for (std::int32_t i = 0; i < rows; ++i) {
    // A failed read has already released scan_ and scanInput_, so the loop must stop here; going
    // on would use null pointers and draw progress over the "None" labels.
    if (!Read([&] { scanInput_->ReadRows(scan_->Row32(rowsRead_), 1, scan_->GetRowBytes()); })) return;
    ++rowsRead_;
  }
  if (rowsRead_ < imageRect_.Height()) {
    const std::string progress = ProgressText();
    LabelAreas(kColourArea, progress);
    if (AlphaShown()) LabelAreas(kAlphaArea, progress);
  }
}

void DialogImagePreview::FinishScan() {
  ScanCursor cursor;
  LabelAreas(kColourArea, "Scale..");
  scanInput_->Close();
  const bool scaled = VideoImage::Vid_ResampleBlock(scan_->Row32(0), scan_->GetRowBytes(), scan_->Width(),
                                                    scan_->Height(), colour_->Row32(0), colour_->GetRowBytes(),
                                                    colour_->Width(), colour_->Height(), false);
  // The full-size buffer can be very large, so it goes as soon as the reduced picture exists.
  scan_.reset();
  // The local owner keeps the input alive through ImageReady, while the empty member shows that
  // the scan is over.
  std::unique_ptr<Vid_Input> input = std::move(scanInput_);
  if (!scaled) return;
  if (AlphaShown()) MakeAlphaPicture();
  state_ |= kColourReady;
  owner_.ImageReady(*input);
}

// On false the pictures and scanInput_ are gone, so a caller must return without touching them.
bool DialogImagePreview::Read(const std::function<void()>& read) {
  try {
    read();
    return true;
  } catch (...) {
    // A cut or damaged file fails the same way at every step: it shows no
    // picture until another source is set, rather than a scan stuck halfway
    // or a whole read again at each step. An input that does not open is
    // still tried again.
    DeletePictures();
    scanInput_.reset();
    unreadable_ = true;
    LabelAreas(kColourArea, "None");
    LabelAreas(kAlphaArea, "None");
    return false;
  }
}

// Works from the finished colour picture, so for a reduced image the alpha is already scaled too.
void DialogImagePreview::MakeAlphaPicture() {
  if (!alpha_ || !colour_) return;
  LabelAreas(kAlphaArea, "Scan...");
  for (int y = 0; y < colour_->Height(); ++y) {
    const std::uint32_t* from = colour_->Row32(y);
    std::uint32_t* to = alpha_->Row32(y);
    for (int x = 0; x < colour_->Width(); ++x) {
      const std::uint32_t a = from[x] >> 24;
      // Copies the alpha into all four bytes, giving a grey: 0x80 becomes 0x80808080.
      to[x] = a * 0x01010101u;
    }
  }
  state_ |= kAlphaReady;
}

// The percentage is cut, not rounded: 200 of 3000 rows shows 6%. The height is taken as at least 1
// to avoid dividing by zero.
std::string DialogImagePreview::ProgressText() const {
  const std::int32_t h = std::max(imageRect_.Height(), 1);
  const double fraction = double(rowsRead_) / h;
  std::string text = "Scan " + std::to_string(std::int64_t(100 * fraction)) + "%";
  if (fraction > 1) text += "???";
  return text;
}

// Draws into the windows at once, so the text shows while the step is still busy reading. An area
// without a window is skipped, but the count goes on until the owner reports no more.
void DialogImagePreview::LabelAreas(std::int32_t kind, const std::string& text) {
  for (std::int32_t n = 0;; ++n) {
    FWWindow* window = nullptr;
    FWRect area;
    if (!owner_.NextArea(window, area, n, kind)) return;
    if (!window) continue;
    FWDrawContext context(window);
    DrawLabel(context, area, text);
  }
}

std::string DialogImagePreview::AreaLabel(std::int32_t kind) const {
  if (!source_ || unreadable_) return "None";
  auto pending = [&] { return NeedsReduction() ? ProgressText() : std::string("Scan..."); };
  if (kind == kDrawColour) {
    if (!(state_ & kWantsColour)) return "None";
    return (state_ & kColourReady) ? std::string() : pending();
  }
  if (kind == kDrawAlpha) {
    if (!AlphaShown()) return "None";
    return (state_ & kAlphaReady) ? std::string() : pending();
  }
  return std::string();
}

void DialogImagePreview::DrawArea(FWDrawContext* context, const FWRect& area, std::int32_t kind) {
  if (!context || (kind != kDrawColour && kind != kDrawAlpha)) return;
  const std::string label = AreaLabel(kind);
  if (!label.empty()) {
    DrawLabel(*context, area, label);
    return;
  }
  // An empty label means the picture's ready bit is set, or the label would have been drawn above.
  const ImageBuffer* picture = kind == kDrawColour ? colour_.get() : alpha_.get();
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return;
  FWRect fitted(0, 0, picture->Width(), picture->Height());
  fitted.FitAspect(area, 0);
  fitted.Inflate(-1);
  // The fitted picture keeps its proportions and a one-pixel margin, so it need not cover the
  // area; erasing clears what lies around it.
  context->EraseRect(&area);
  context->DrawImage(picture, fitted);
}

const ImageBuffer* DialogImagePreview::GetImage() const {
  // colour_ exists from Prepare on, black or partly read, so the bit decides and not the pointer.
  return (state_ & kColourReady) ? colour_.get() : nullptr;
}

bool ShowSourceInAnalysisWindow(const Vid_FileLocator& source) {
  ImageWindowServices* windows = ImageWindows::Get();
  // Tested in this order, so no change is posted unless a window really opened.
  if (!windows || !source.Exists() || !windows->OpenImageWindow(source)) return false;
  constexpr std::uint32_t kEveryone = 0x7fffffff;
  Element_PostChange(kChangeRebuildMenu, ChangeNumber(0x83), kEveryone);
  Element_PostChange(kChangeProject, nullptr, kEveryone);
  return true;
}

bool ShowFileInAnalysisWindow(const Atlas::FS_Locator& file) {
  return ShowSourceInAnalysisWindow(Vid_FileLocator(file, false));
}

namespace {

class DialogImagePreviews final : public ImagePreviewServices {
 public:
  std::unique_ptr<TWDialogImagePreview> NewImagePreview(PreviewImageOwner& owner) override {
    return std::make_unique<DialogImagePreview>(owner);
  }
};

}  // namespace

void ImagePreview_Install() {
  // Static, so the address handed to the slot stays valid after this function returns.
  static DialogImagePreviews previews;
  ImagePreviews::Install(&previews);
}
