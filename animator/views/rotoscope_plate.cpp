#include "animator/views/rotoscope_plate.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "animator/channels/channel_reads.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_pixel_convert.h"
#include "animator/palettes/image_display_services.h"
#include "animator/palettes/projected_image.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/views/camera_background_services.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/view_element.h"
#include "base/motion_record.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

CameraBackgroundServices* Backgrounds(Element** camera) {
  Element* e = GetViewElement();
  *camera = e && e->kind == kKindCamera ? e : nullptr;
  return *camera ? CameraBackgrounds::Get() : nullptr;
}

// The view element when it is a camera or a light: both can show a map.
CameraBackgroundServices* ViewElementBackgrounds(Element** element) {
  Element* e = GetViewElement();
  *element = e && (e->kind == kKindCamera || e->kind == kKindLight) ? e : nullptr;
  return *element ? CameraBackgrounds::Get() : nullptr;
}

// A picture of the image frame's size; null when the frame has none.
std::unique_ptr<ImageBuffer> NewFrameImage(FWRect* bounds) {
  const FWRect frame = GetCameraImageFrame();
  *bounds = FWRect(0, 0, frame.Width(), frame.Height());
  if (!VideoImage::Vid_ImageSizeAllowed(bounds->Width(), bounds->Height())) return nullptr;
  try {
    return VideoImage::Vid_NewImage(*bounds);
  } catch (...) {
    return nullptr;
  }
}

// Channel modes 1 and 2 show footage with an alpha channel as it would
// lie over the backdrop or over the zero key colour; the plate is then
// opaque, so the window composes it like plain footage.
void ConvertForChannelMode(ImageBuffer& image, std::int32_t mode) {
  if ((mode != 1 && mode != 2) || image.GetDepth() != 32 || !image.HasPixels()) return;
  const std::uint32_t under = mode == 1 ? kRotoscopeBackdrop.Word() & 0xFFFFFFu : 0u;
  for (int y = 0; y < image.Height(); ++y) {
    std::uint32_t* row = image.Row32(y);
    VideoImage::Vid_ConvertRow(row, 0, image.Width(), 1, VideoImage::kVid_ViewColour, &under);
    for (int x = 0; x < image.Width(); ++x) row[x] |= 0xFF000000u;
  }
}

}  // namespace

std::int32_t MatchMoveSourceFrame(std::int32_t start, std::int32_t length, std::int32_t frameCount, std::int32_t n) {
  // Before the scene's first frame, the image after the first one.
  const std::int64_t shown =
      n <= 0 ? std::min(std::int64_t(start) + 1, std::int64_t(frameCount))
             : std::min({std::int64_t(start) + n, std::int64_t(start) + length, std::int64_t(frameCount)});
  return std::int32_t(std::max<std::int64_t>(shown, 1));
}

RotoscopePlate::RotoscopePlate() = default;
RotoscopePlate::~RotoscopePlate() = default;

void RotoscopePlate::Clear() {
  source_.Clear();
  hasSource_ = false;
  element_ = nullptr;
  lens_.reset();
  placement_.reset();
  image_.reset();
  input_.reset();
  imageBounds_ = FWRect();
  currentFrame_ = loadedFrame_ = 1;
  frameCount_ = channelMode_ = 0;
  placedRect_ = FWRect();
  drawn_ = loaded_ = false;
  drawnInto_ = nullptr;
}

bool RotoscopePlate::Load(const VideoImage::Vid_FileLocator& source, const Element* element, std::int32_t mode) {
  if (element) {
    // Drawn for the view: the picture is the frame's, drawn when shown.
    if (!hasSource_ || !(source_ == source) || element_ != element) {
      Clear();
      ImageFileSpecAssign(source_, source);
      VideoImage::Vid_SetLocatorKindFromContent(source_);
      hasSource_ = true;
      element_ = element;
      frameCount_ = std::max(source_.FrameCount(), 1);
      LensChanged();
      PlacementChanged();
    }
    const FWRect frame = GetCameraImageFrame();
    if (!image_ || image_->Width() != frame.Width() || image_->Height() != frame.Height()) {
      image_ = NewFrameImage(&imageBounds_);
      loaded_ = false;
    }
    TakeMode(mode);
    return image_ != nullptr;
  }
  if (hasSource_ && source_ == source && element_ == element) {
    TakeMode(mode);
    return true;
  }
  Clear();
  VideoImage::Vid_FileLocator examined;
  ImageFileSpecAssign(examined, source);
  // A source named without its type (a moved project) is known by its
  // contents, which also tell a numbered sequence.
  VideoImage::Vid_SetLocatorKindFromContent(examined);
  FWRect bounds;
  std::int32_t frames = 0;
  if (!VideoImage::Vid_GetFileInfo(examined, &bounds, nullptr, nullptr, nullptr, &frames, nullptr)) return false;
  if (!VideoImage::Vid_ImageSizeAllowed(bounds.Width(), bounds.Height())) return false;
  try {
    ImageFileSpecAssign(source_, examined);
    hasSource_ = true;
    input_ = source_.OpenInput();
    imageBounds_ = FWRect(0, 0, bounds.Width(), bounds.Height());
    if (!input_) throw std::runtime_error("the footage cannot be opened");
    currentFrame_ = 1;
    frameCount_ = std::max(frames, 1);
    channelMode_ = mode;
    loadedFrame_ = FrameFor(1);
    if (!LoadFrame()) throw std::runtime_error("the first frame cannot be read");
  } catch (...) {
    Clear();
    return false;
  }
  loaded_ = true;
  drawn_ = false;
  return true;
}

void RotoscopePlate::TakeMode(std::int32_t mode) {
  // Drawn again; read again in another mode.
  drawn_ = false;
  if (mode != channelMode_) loaded_ = false;
  channelMode_ = mode;
}

bool RotoscopePlate::LoadFrame() {
  const bool read = element_ ? DrawThroughSource() : ReadSourceFrame();
  if (read && image_) ConvertForChannelMode(*image_, channelMode_);
  return read;
}

bool RotoscopePlate::ReadSourceFrame() {
  if (!input_) return false;
  try {
    // A frame that could not be read took the image: a later one that can
    // shows again.
    if (!image_) image_ = VideoImage::Vid_NewImage(imageBounds_);
    if (!image_) return false;
    input_->ReadFrame(std::clamp(loadedFrame_, 1, std::max(frameCount_, 1)), *image_);
  } catch (...) {
    // A frame that cannot be read leaves the plain backdrop.
    image_.reset();
    return false;
  }
  return true;
}

double RotoscopePlate::ShownTime() const {
  // A preview frame is drawn for its own time.
  return previewFrame_ ? previewFrame_->time : gProjectTime.currentTime;
}

bool RotoscopePlate::DrawThroughSource() {
  Element* element = nullptr;
  CameraBackgroundServices* backgrounds = ViewElementBackgrounds(&element);
  ImageDisplayServices* display = ImageDisplay::Get();
  // The placement at the time the picture shows.
  PlacementChanged();
  const bool fills = backgrounds && element == element_ && backgrounds->CameraBackgroundFillsFrame(element);
  if (!image_) image_ = NewFrameImage(&imageBounds_);
  if (!image_ || !display || !backgrounds || element != element_ || (!fills && !placement_)) {
    image_.reset();
    return false;
  }
  double lens = 0, offsetX = 0, offsetY = 0;
  if (lens_) lens = *lens_;
  else GetViewElementLensAndOffset(&offsetX, &offsetY, &lens);
  // A map looked up by direction is traced through the view pixel by pixel.
  MapBackdrop backdrop;
  if (backgrounds->ViewElementMapBackdrop(element, ShownTime(), viewMatrix_, lens, image_->Width(),
                                          image_->Height(), &backdrop)) {
    if (display->DisplayDrawMapBackdrop(*image_, source_, loadedFrame_, backdrop,
                                        kRotoscopeBackdrop.Word() & 0xFFFFFFu))
      return true;
    image_.reset();
    return false;
  }
  FWDrawContext(image_.get()).EraseRectWithColor(nullptr, kRotoscopeBackdrop);
  const std::array<double, 9>* placement = fills ? nullptr : &*placement_;
  if (!display->DisplayDrawImage(*image_, source_, loadedFrame_, viewMatrix_, lens, placement)) {
    // A map that cannot draw its image leaves the plain backdrop.
    image_.reset();
    return false;
  }
  return true;
}

std::int32_t RotoscopePlate::SetFrame(std::int32_t n) {
  currentFrame_ = n > 0 ? std::min(n, std::max(frameCount_, 1)) : 1;
  const std::int32_t frame = FrameFor(n);
  if (hasSource_ && frameCount_ > 1 && frame != loadedFrame_) {
    loadedFrame_ = frame;
    loaded_ = drawn_ = false;
  }
  return frame;
}

std::int32_t RotoscopePlate::FrameFor(std::int32_t n) const {
  if (!hasSource_ || frameCount_ <= 1) return n;
  Element* element = nullptr;
  CameraBackgroundServices* backgrounds = ViewElementBackgrounds(&element);
  if (!backgrounds) return n;
  // The first frame a damaged project can hold has no frame before it.
  const std::int32_t before = std::max(n, std::numeric_limits<std::int32_t>::min() + 1) - 1;
  const auto oneBased = [](std::int32_t index) {
    return std::int32_t(std::min<std::int64_t>(std::int64_t(index) + 1, std::numeric_limits<std::int32_t>::max()));
  };
  if (element->kind == kKindCamera) {
    if (const MatchMoveRecord* record = backgrounds->CameraMatchMove(element))
      return MatchMoveSourceFrame(record->frames[0], record->frames[1], frameCount_, n);
    if (const RotoscopeLayer* layer = backgrounds->CameraRotoscopeLayer(element)) {
      Atlas::MotionRecord rule = layer->sequence;
      rule.total = frameCount_;
      return oneBased(Atlas::SequenceStep(&rule, before));
    }
  }
  // A camera's background map, or the map a light projects.
  std::int32_t imageFrame = 0;
  if (backgrounds->ViewElementMapFrame(element, before, frameCount_, &imageFrame)) return oneBased(imageFrame);
  return n;
}

bool RotoscopePlate::Placement(const FWRect& area, FWRect* source, FWRect* destination) const {
  if (!image_) return false;
  *source = imageBounds_;
  *destination = GetCameraImageFrame();
  // A picture drawn for the view is the frame's already.
  Element* camera = nullptr;
  if (CameraBackgroundServices* backgrounds = element_ ? nullptr : Backgrounds(&camera)) {
    FWRect image, placed;
    if (backgrounds->CameraBackgroundRects(camera, ShownTime(), *destination, &image, &placed))
      *destination = placed;
  }
  return ClipImageRects(area, destination, source);
}

bool RotoscopePlate::Place(const FWRect& area) {
  FWRect source, destination;
  if (!Placement(area, &source, &destination) || destination == placedRect_) return false;
  placedRect_ = destination;
  drawn_ = false;
  return true;
}

bool RotoscopePlate::DrawInto(ImageBuffer* buffer, const FWRect& area) {
  if (!hasSource_ || !buffer) return false;
  if (drawn_ && buffer == drawnInto_) return image_ != nullptr;
  drawnInto_ = buffer;
  if (!loaded_) loaded_ = LoadFrame();
  FWDrawContext pen(buffer);
  pen.EraseRectWithColor(nullptr, kRotoscopeBackdrop);
  drawn_ = true;
  FWRect source, destination;
  if (image_ && Placement(area, &source, &destination)) {
    pen.CopyBits(image_.get(), source, destination);
    placedRect_ = destination;
    return true;
  }
  placedRect_ = FWRect();
  return false;
}

bool RotoscopePlate::PlacementChanged() {
  Element* element = nullptr;
  CameraBackgroundServices* backgrounds = element_ ? ViewElementBackgrounds(&element) : nullptr;
  std::array<double, 9> now{};
  // The element drawn for only compared: it may be gone.
  if (!backgrounds || element != element_ ||
      !backgrounds->CameraBackgroundPlacement(element, ShownTime(), &now))
    return false;
  // Compared bit for bit: a placement that is no number stays, not changes.
  const bool changed = !placement_ || std::memcmp(placement_->data(), now.data(), sizeof now) != 0;
  placement_ = now;
  return changed;
}

bool RotoscopePlate::LensChanged(std::optional<double> value) {
  Element* camera = nullptr;
  if (!element_ || !Backgrounds(&camera) || camera != element_) return false;
  if (!value && hold_) return false;
  const double lens = value ? *value : ChannelList_DoubleAt(Element_GetChannels(camera), 2000, ShownTime());
  if (lens_ && std::memcmp(&*lens_, &lens, sizeof lens) == 0) return false;
  lens_ = lens;
  loaded_ = drawn_ = false;
  return true;
}
