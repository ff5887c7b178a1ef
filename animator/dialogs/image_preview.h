#pragma once
// The element dialogs' image preview (see image_preview_services.h): the
// picture size, the scan of a large image 200 rows an idle step, the alpha
// picture and the labels of areas without a picture.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "animator/dialogs/image_preview_services.h"
#include "framework/draw/image_buffer.h"

class DialogImagePreview final : public TWDialogImagePreview {
 public:
  static constexpr std::int32_t kLongestSide = 1024;
  static constexpr std::int32_t kRowsPerStep = 200;
  // A scan buffer larger than this is refused, whatever a header claims.
  static constexpr std::int64_t kMaxScanBytes = std::int64_t(1) << 31;

  explicit DialogImagePreview(PreviewImageOwner& owner);
  ~DialogImagePreview() override;

  void SetSource(const VideoImage::Vid_FileLocator* source) override;
  bool SetSourceIfChanged(const VideoImage::Vid_FileLocator* source) override;
  void Clear() override;
  void Idle() override;
  void DrawArea(FWDrawContext* context, const FWRect& area, std::int32_t kind) override;
  const ImageBuffer* GetImage() const override;

  // The text DrawArea shows for the kind (1 colour, 2 alpha); empty when it
  // draws a picture there (or nothing, for another kind).
  std::string AreaLabel(std::int32_t kind) const;
  bool HasSource() const { return source_.has_value(); }
  bool Scanning() const { return scanInput_ != nullptr; }
  std::int32_t RowsRead() const { return rowsRead_; }
  const FWRect& PictureRect() const { return pictureRect_; }
  const ImageBuffer* AlphaPicture() const { return (state_ & kAlphaReady) ? alpha_.get() : nullptr; }

 private:
  static constexpr std::uint32_t kWantsColour = 1u << 0;
  static constexpr std::uint32_t kWantsAlpha = 1u << 1;
  static constexpr std::uint32_t kHasAlpha = 1u << 2;
  static constexpr std::uint32_t kAlphaReady = 1u << 30;
  static constexpr std::uint32_t kColourReady = 1u << 31;

  bool AlphaShown() const { return (state_ & kWantsAlpha) && (state_ & kHasAlpha); }
  bool NeedsReduction() const;
  void DeletePictures();
  void Prepare(const VideoImage::Vid_FileLocator& source);
  void TakePlugInPicture();
  void ReadAtOnce();
  void StartScan();
  void ReadRows();
  void FinishScan();
  void MakeAlphaPicture();
  // Runs one read of the image; false, with the source marked unreadable,
  // when it throws.
  bool Read(const std::function<void()>& read);
  std::string ProgressText() const;
  // Every area of the kind (0 colour, 1 alpha) the owner names.
  void LabelAreas(std::int32_t kind, const std::string& text);

  PreviewImageOwner& owner_;
  std::optional<VideoImage::Vid_FileLocator> source_;
  std::unique_ptr<VideoImage::Vid_Input> scanInput_;
  std::uint32_t state_ = 0;
  FWRect imageRect_;
  FWRect pictureRect_;
  std::int32_t rowsRead_ = 0;
  bool plugInPicture_ = false;
  bool unreadable_ = false;
  std::unique_ptr<ImageBuffer> colour_;
  std::unique_ptr<ImageBuffer> alpha_;
  std::unique_ptr<ImageBuffer> scan_;
};

// Fills the ImagePreviews slot (with the small dialogs at start-up).
void ImagePreview_Install();
