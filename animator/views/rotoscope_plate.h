#pragma once
// The camera window's rotoscope plate: the frame of the view element's
// background footage (an image, a numbered image sequence or a movie) that
// the window shows behind the scene, kept in step with the animation.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "animator/media/vid_file_locator.h"
#include "base/fw_rect.h"
#include "base/math/matrix4.h"
#include "framework/draw/fw_color.h"

struct Element;
struct OutputFrame;
class ImageBuffer;
namespace VideoImage {
class Vid_Input;
}

// What the camera window shows behind the scene where no footage lies.
inline constexpr FWColor kRotoscopeBackdrop = FWColor::RGB(206, 209, 216);

class RotoscopePlate {
 public:
  RotoscopePlate();
  ~RotoscopePlate();
  RotoscopePlate(const RotoscopePlate&) = delete;
  RotoscopePlate& operator=(const RotoscopePlate&) = delete;

  // No source, no image; frames back to 1.  The plate reads its frames
  // itself, so no image cache holds any of them.
  void Clear();
  // Takes a footage source: examined, opened and its first frame read.
  // The source already shown only takes the mode.  False, with the plate
  // empty, when the file cannot be read.
  // `element`, when given, is the view element the footage is drawn for
  // (a projected map): a moved view, a new lens or a new placement of the
  // map then draws it again.
  bool Load(const VideoImage::Vid_FileLocator& source, const Element* element, std::int32_t mode);
  // Reads the source frame `LoadedFrame` into the image; a frame that cannot
  // be read leaves no image.
  bool LoadFrame();
  // The scene frame n (1-based) asked for; answers the source frame it
  // shows, which is read at the next draw when it changed.
  std::int32_t SetFrame(std::int32_t n);
  // The source frame of scene frame n: the view element's background
  // source's frame rule for a footage of several frames, else n.
  std::int32_t FrameFor(std::int32_t n) const;
  // The image's rectangle and where it lies in the window, both clipped to
  // the area; false when nothing of it shows.
  bool Placement(const FWRect& area, FWRect* source, FWRect* destination) const;
  // Notes a new place (the picture is then drawn again); false when it
  // stayed.
  bool Place(const FWRect& area);
  // The backdrop: erased in the backdrop colour, the image copied to its
  // place.  False when there is no image to show.
  bool DrawInto(ImageBuffer* buffer, const FWRect& area);
  // A view-drawn plate's source placement read again: true when it moved.
  bool PlacementChanged();
  // A view-drawn plate through a camera: the lens given, else the camera's
  // channel 2000 now (at the preview frame's time while one is drawn; not
  // read while held).  True, with the picture to be drawn again, when it
  // differs from the one drawn.
  bool LensChanged(std::optional<double> value = std::nullopt);
  // Held for the length of a lens drag: the picture waits for the lens the
  // drag ends with.  Kept when the footage is cleared, as the drag goes on.
  void SetHold(bool on) { hold_ = on; }
  bool Held() const { return hold_; }
  // The preview frame being drawn, else null: the plate then reads the lens
  // at its time and leaves the window's current frame and jog alone.  Kept
  // when the footage is cleared, as the frame is still being drawn.
  void SetPreviewFrame(const OutputFrame* frame) { previewFrame_ = frame; }
  const OutputFrame* PreviewFrame() const { return previewFrame_; }
  // The window's view the plate was drawn for.
  void SetViewMatrix(const Atlas::Matrix4& matrix) { viewMatrix_ = matrix; }
  const Atlas::Matrix4& GetViewMatrix() const { return viewMatrix_; }
  bool ViewDependent() const { return element_ != nullptr; }

  bool HasSource() const { return hasSource_; }
  bool HasImage() const { return image_ != nullptr; }
  const ImageBuffer* Image() const { return image_.get(); }
  std::int32_t CurrentFrame() const { return currentFrame_; }
  std::int32_t LoadedFrame() const { return loadedFrame_; }
  std::int32_t FrameCount() const { return frameCount_; }
  std::int32_t ChannelMode() const { return channelMode_; }
  bool Drawn() const { return drawn_; }
  const FWRect& PlacedRect() const { return placedRect_; }

 private:
  VideoImage::Vid_FileLocator source_;
  bool hasSource_ = false;
  const Element* element_ = nullptr;
  std::optional<double> lens_;
  std::optional<std::array<double, 9>> placement_;
  Atlas::Matrix4 viewMatrix_;
  std::unique_ptr<ImageBuffer> image_;
  std::unique_ptr<VideoImage::Vid_Input> input_;
  FWRect imageBounds_;
  std::int32_t currentFrame_ = 1;
  std::int32_t loadedFrame_ = 1;
  std::int32_t frameCount_ = 0;
  std::int32_t channelMode_ = 0;
  FWRect placedRect_;
  bool drawn_ = false;
  bool loaded_ = false;
  bool hold_ = false;
  const OutputFrame* previewFrame_ = nullptr;
  // The backdrop last drawn: a new one (the window's engine made again)
  // holds no picture yet.
  const ImageBuffer* drawnInto_ = nullptr;

  // A view-drawn plate's frame: the source's image drawn through its
  // placement, the view and the lens.
  bool DrawThroughSource();
  // Reads the source frame `loadedFrame_` of plain footage into the image.
  bool ReadSourceFrame();
  // The time the plate shows: the preview frame's while one is drawn.
  double ShownTime() const;
  // The footage kept, in `mode`.
  void TakeMode(std::int32_t mode);
};

// The source frame a match-moved camera's footage shows for scene frame n:
// the first image plus n - 1, within the footage's range and frames.
std::int32_t MatchMoveSourceFrame(std::int32_t start, std::int32_t length, std::int32_t frameCount, std::int32_t n);
