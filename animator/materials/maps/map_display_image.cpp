/*
 * Prepares what the views need to draw a map: the settings on its display texture and the pixels
 * to load into it. The settings are packed from the record's flag and option bits, with the
 * filter's share in one mode word. The pixels come from the image file, cropped and shrunk to the
 * display limit, or from the picture resource of a shader plug-in. Failures reach the caller as
 * false or null.
 */
#include "animator/materials/maps/map_display_image.h"

#include <algorithm>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_load_image.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/views/TriD/trid_texel_filter.h"
#include "animator/views/TriD/trid_texture.h"
#include "base/files/resource_file.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

bool Bit(std::uint32_t word, int n) { return (word >> n) & 1u; }

constexpr std::int32_t kShaderPicture = 21000;
constexpr std::int32_t kDisplaySide = 1024;

}  // namespace

std::unique_ptr<ImageBuffer> ShaderPlugInPicture(const Atlas::FS_Locator& plugIn) {
  Atlas::FS_Locator resources;
  MakeResourceFileRef(plugIn, resources);
  // The scope lives to the end of the function, so the picture is acquired, drawn and released
  // while the resource file is still in place.
  ResourceFileScope scope(resources);
  if (scope.ReferenceNumber() == 0) return nullptr;
  DiskImage* picture = DiskImage::Acquire(kShaderPicture, Atlas::MakeFourCC("PICT"));
  if (!picture) return nullptr;
  std::unique_ptr<ImageBuffer> image;
  // A picture without pixels (or of no size) is none.
  if (picture->HasPixels() && picture->Width() > 0 && picture->Height() > 0) {
    image = std::make_unique<ImageBuffer>(FWRect(0, 0, picture->Width(), picture->Height()), 32);
    image->Allocate();
    // Without pixels or a draw context the buffer is dropped, so the caller gets null and not a
    // blank image.
    if (FWDrawContext* c = image->HasPixels() ? image->GetDrawContext() : nullptr)
      c->DrawImage(picture, image->GetRect());
    else
      image.reset();
  }
  DiskImage::Release(picture);
  return image;
}

void FitRectInSize(const FWRect& source, FWRect& out, int maximum, int minimum) {
  int w = source.Width(), h = source.Height();
  const int longer = std::max(w, h);
  // An empty or small enough source keeps its size (and no side divides).
  if (longer > maximum && longer > 0) {
    // A 4000 by 1000 source with maximum 1024 has s = 0.256 and becomes 1024 by 256. At 5000 by 2
    // the height rounds to 0, and the minimum lifts it.
    const double s = double(maximum) / double(longer);
    w = std::max(int(s * w + 0.5), minimum);
    h = std::max(int(s * h + 0.5), minimum);
  }
  out.Set(0, 0, w, h);
}

std::uint32_t MapRecordTexelMode(const MapRecord& map) {
  std::uint32_t mode = 0;
  const std::int16_t use = map.channelUse;
  // Any other use leaves the low 16 bits at 0; bits 16 and 17 are still set below. Use 1 with only
  // option bit 1 set, on a map that is not owner-special, gives colour 1 and the word 0x10180.
  if (use >= 1 && use <= 3) {
    std::uint32_t alpha = 0, colour = 0;
    if (use == 2) alpha = Bit(map.mapFlags, 5) ? 1 : 6;
    else if (use == 3) alpha = Bit(map.mapFlags, 5) ? 1 : 0;
    if (use != 2) {
      if (MapIsOwnerSpecial(&map, map.owner)) colour = Bit(map.mapFlags, 10) ? 1 : 2;
      else colour = Bit(map.mapFlags, 4) ? 2 : 1;
    }
    mode |= alpha | std::uint32_t(Bit(map.options, 1)) << 7 | colour << 8;
    if (!map.hdr.tone.enabled) mode |= std::uint32_t(Bit(map.options, 7)) << 15;
  }
  if (!Bit(map.options, 13)) mode |= 1u << 16;
  mode |= std::uint32_t(Bit(map.mapFlags, 1)) << 17;
  return mode;
}

// The texture's fields: its map type is the projection, its negative-z mode
// the face mode, its wrap the repeats, its blend the multiply level and its
// alpha scale the opacity.
bool MapRecordSetupDisplayTexture(const MapRecord& map, Engine3D::TriD_Texture* texture) {
  if (!texture || !MapRecordHasImageFile(&map)) return false;
  texture->blendAmount = map.multiplyLevel;
  texture->mapType = map.projection;
  if (Bit(map.options, 13)) texture->negativeZMode = 0;
  else texture->negativeZMode = (map.projection == 1 || map.projection == 4) && map.params.doubles[2] < 0 ? 2 : 1;
  // A texture with no filter, or one of another class, skips this step and the setup still
  // succeeds.
  if (auto* filter = dynamic_cast<TexelFilter*>(texture->GetTexelFilter())) filter->SetSettings(MapRecordTexelMode(map));
  const bool environment = map.projection == 7 || map.projection == 8;
  // Projections 7 and 8 ignore the record's repeats, and a value outside 1 to 3 counts as 0.
  const auto repeat = [&](std::int16_t r) { return environment || r < 1 || r > 3 ? 0 : std::int32_t(r); };
  texture->wrapS = repeat(map.repeatH);
  texture->wrapT = repeat(map.repeatV);
  texture->alphaScale = float(map.opacity);
  return true;
}

std::unique_ptr<ImageBuffer> MapRecordPreviewImage(const MapRecord& map, FWRect& imageRect, FWRect& cropRect,
                                                   std::int32_t imageFrame) {
  try {
    if (!MapImageFileExists(&map)) return nullptr;
    if (map.projection == kProjectionShaderMap) {
      imageRect.Set(0, 0, 127, 127);
      cropRect = imageRect;
      return ShaderPlugInPicture(map.imageFile.Locator());
    }
    // The outs are written before the load, so they hold these rectangles even when the picture
    // then fails and null is returned.
    imageRect = map.imageRect;
    // Projections 7 to 9 take the whole image and ignore the map's crop.
    cropRect = map.projection >= 7 && map.projection <= 9 ? map.imageRect : map.cropRect;
    BusyCursorScope busy(60, 7000);
    FWRect target;
    FitRectInSize(cropRect, target, kDisplaySide, 2);
    VideoImage::Vid_FileLocator source = map.imageFile;
    Atlas::FS_Locator file = source.Locator();
    // The caller counts frames from 0 and the loader from 1. For imageFrame 4 a single file is
    // read at frame 5, while in mode 2 the frame has a file of its own, which is read at frame 1.
    std::int32_t frame = imageFrame + 1;
    if (source.GetMode() == 2) {
      source.FrameLocator(imageFrame, file);
      frame = 1;
    }
    std::unique_ptr<ImageBuffer> image;
    if (!VideoImage::Vid_LoadImageBuffer(file, frame, cropRect, &target, image)) return nullptr;
    return image;
  } catch (...) {
    return nullptr;
  }
}
