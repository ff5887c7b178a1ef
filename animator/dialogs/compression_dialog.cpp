/*
 * Lets the user choose codec, depth, quality and, for moving pictures, frame rate and key frame
 * spacing, beside a preview of a test image. Show loads the settings into the controls and keeps a
 * copy; AcceptOK writes the controls back into that copy, which the caller then takes through
 * Chosen. The popups hold entry numbers, so values pass through small tables in both directions.
 * Video code reaches the dialog through an installed slot, where a cancel becomes an exception.
 */
#include "animator/dialogs/compression_dialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "animator/dialogs/modal_ask.h"
#include "animator/media/vid_compression_dialog.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/media/vid_exceptions.h"
#include "animator/shell/dialog_helpers.h"
#include "base/fourcc.h"
#include "framework/alerts.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/view.h"

namespace {

constexpr std::int32_t kLayout = 445;
constexpr std::int32_t kCodec = 3, kDepth = 4, kQuality = 5, kFrameRate = 6, kKeyFrames = 7, kPreview = 9;
constexpr std::int32_t kSequenceGroup = 8;

// The popups' entries in order.
const Atlas::FourCC kCodecs[] = {Atlas::MakeFourCC("rle "), Atlas::MakeFourCC("raw "), Atlas::MakeFourCC("jpeg"),
                                 Atlas::MakeFourCC("png ")};
// The index is all that links a table to its popup, so the two have to change together.
constexpr std::int32_t kDepths[] = {16, 24, 32, 40};
constexpr std::int32_t kQualities[] = {0, 256, 512, 768, 1024};

// The entry holding the value, or the first one `near` answers for.
template <class T, std::size_t N, class Near>
std::int32_t EntryOf(const T (&values)[N], T value, Near near) {
  for (std::size_t i = 0; i < N; ++i)
    if (values[i] == value) return std::int32_t(i);
  std::size_t best = 0;
  // Strictly nearer is required, so a tie keeps the earlier entry: depth 20 lies 4 from both 16
  // and 24 and shows as 16.
  for (std::size_t i = 1; i < N; ++i)
    if (near(values[i], value) < near(values[best], value)) best = i;
  return std::int32_t(best);
}

template <class T, std::size_t N>
T ValueAt(const T (&values)[N], std::int32_t entry) {
  // Entries outside the table are pulled to its ends, so -1 gives the first value and no read
  // leaves the array.
  return values[std::clamp<std::int32_t>(entry, 0, std::int32_t(N) - 1)];
}

class DFWModalCompression : public DFWModalBase {
 public:
  DFWModalCompression(bool stillImage, const ImageBuffer& testImage)
      : DFWModalBase(kLayout), still_(stillImage), image_(testImage) {
    DrawsItem(kPreview);
    // A still image has no use for the rate and key frame controls, so their group is hidden.
    Dialog_SetControlVisible(this, kSequenceGroup, !stillImage);
  }

  void Show(const VideoImage::Vid_CompressorQTV& s) {
    settings_ = s;
    const auto distance = [](auto a, auto b) { return std::abs(double(a) - double(b)); };
    // The constant distance makes an unknown codec fall to the first entry, and OK then stores
    // that entry's codec.
    FWSetPopupValue(this, kCodec, EntryOf(kCodecs, s.codecType, [](auto, auto) { return 0.0; }), nullptr);
    FWSetPopupValue(this, kDepth, EntryOf(kDepths, std::int32_t(s.depth), distance), nullptr);
    FWSetPopupValue(this, kQuality, EntryOf(kQualities, std::int32_t(s.spatialQuality), distance), nullptr);
    // The rate is kept in 65536ths of a frame per second: 1966080 shows as 30.
    Dialog_SetFloatText(this, kFrameRate, float(double(s.frameRate) / 65536.0), 2, nullptr);
    FWSetEditTextLong(this, kKeyFrames, s.keyFrameRate, nullptr);
  }
  const VideoImage::Vid_CompressorQTV& Chosen() const { return settings_; }

  void DrawUserView(FWDrawContext* context, FWView* view) override {
    if (!context || !view || view->GetItemId() != kPreview) return;
    const FWRect box = view->GetFrame();
    context->EraseRect(&box);
    const FWRect source = image_.GetRect();
    // An empty image ends here, before its width and height are divided by; the box has been
    // erased by then.
    if (source.Width() <= 0 || source.Height() <= 0) return;
    // The whole image, as large as the box lets it be without distortion.
    const double scale = std::min(double(box.Width()) / source.Width(), double(box.Height()) / source.Height());
    // A 640 by 480 image in a 200 by 200 box gets scale 0.3125 and is drawn 200 by 150, with 25
    // left free above and below.
    const int w = int(source.Width() * scale), h = int(source.Height() * scale);
    const int left = box.left + (box.Width() - w) / 2, top = box.top + (box.Height() - h) / 2;
    context->DrawImage(&image_, FWRect(std::int16_t(left), std::int16_t(top), std::int16_t(left + w),
                                       std::int16_t(top + h)));
  }

 protected:
  bool AcceptOK(FWView*) override {
    settings_.codecType = ValueAt(kCodecs, FWGetPopupValue(this, kCodec));
    settings_.depth = ValueAt(kDepths, FWGetPopupValue(this, kDepth));
    settings_.spatialQuality = ValueAt(kQualities, FWGetPopupValue(this, kQuality));
    // The rate and key frame spacing of a still image stay as they were passed in, since their
    // fields were hidden.
    if (still_) return true;
    double fps = double(settings_.frameRate) / 65536.0;
    // The rate is stored only if the field gives a true answer; otherwise the one loaded by Show
    // remains. The key frame field below works alike.
    if (Dialog_GetRangedFloatField(this, kFrameRate, 3, fps, 1, 120, 30, FWDynamicString("Frames per second"), nullptr))
      settings_.SetFrameRate(fps);
    std::int32_t keys = settings_.keyFrameRate;
    if (Dialog_GetRangedIntField(this, kKeyFrames, 1, keys, 0, 10000, 0, FWDynamicString("Key frame every"), nullptr))
      settings_.keyFrameRate = keys;
    return true;
  }

 private:
  bool still_;
  // Only a reference, so the caller's image has to outlive the dialog.
  const ImageBuffer& image_;
  VideoImage::Vid_CompressorQTV settings_;
};

class CompressionSlot final : public VideoImage::Vid_CompressionDialog {
 public:
  void Run(bool stillImage, const ImageBuffer& testImage, VideoImage::Vid_CompressorQTV& settings) override {
    // The slot's Run returns nothing, so the exception is how its caller learns that no settings
    // were chosen.
    if (!AskForCompressionSettings(stillImage, testImage, settings)) throw VideoImage::Vid_QuickTimeCancelX();
  }
};

}  // namespace

bool AskForCompressionSettings(bool stillImage, const ImageBuffer& testImage, VideoImage::Vid_CompressorQTV& settings) {
  // The caller's settings are assigned only in the second function, from the dialog's copy; until
  // then editing does not touch them.
  return RunModalAsk<DFWModalCompression>([&](DFWModalCompression& d) { d.Show(settings); },
                                          [&](DFWModalCompression& d) { settings = d.Chosen(); }, stillImage,
                                          testImage);
}

void CompressionDialog_Install() {
  // Static, so the pointer handed to the slot stays valid after this function returns.
  static CompressionSlot slot;
  VideoImage::Vid_CompressionDialogSlot::Install(&slot);
}

void CompressionDialog_Uninstall() { VideoImage::Vid_CompressionDialogSlot::Install(nullptr); }
