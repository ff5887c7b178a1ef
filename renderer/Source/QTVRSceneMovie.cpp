// The QuickTime VR 1.0 single-node scene movie: the warped scene cut into 24
// tiles of an image track, and a scene track whose one sample is the
// panorama header, described by a 'pano' description.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_compressed_picture.h"
#include "base/movie/mov_flatten.h"
#include "base/movie/mov_session.h"
#include "base/movie/mov_writer.h"
#include "renderer/Source/QTVRWarp.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/UFile.h"

namespace {

constexpr std::uint32_t kTiles = 24, kTileDuration = 60;

std::int32_t Fixed65535(float a) { return static_cast<std::int32_t>(std::round(a * 65535.0f)); }

constexpr std::int32_t kCodecAbort = -8967;

// The warp's progress procedure, run after each tile is compressed: it
// serves the host's progress callback when the host asks, turns a cancel
// into the abort and stops the compression once the abort is set.  It only
// ever sets the abort: an abort raised meanwhile stays.
std::int32_t QTProgress() {
  if (UEAborted()) return kCodecAbort;
  if (HostRecordGet32(kHRProgressTick) == 0) return 0;
  HostProgressCall();  // takes a cancel into the abort, never clears it
  return UEAborted() ? kCodecAbort : 0;
}

// Rows of the scene (stored rows, J pixels each) as a frame of 0xAARRGGBB
// words.
void SceneRows(const unsigned char* scene, std::int32_t J, std::int32_t first, std::int32_t rows,
               Atlas::Mov_Frame* frame) {
  frame->Allocate(J, rows);
  for (std::int32_t r = 0; r < rows; ++r) {
    const unsigned char* row = scene + (std::uint64_t(first) + r) * 4 * std::uint64_t(J);
    for (std::int32_t k = 0; k < J; ++k) {
      const unsigned char* p = row + 4 * std::uint64_t(k);
      frame->pixels[std::size_t(r) * J + k] =
          std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    }
  }
}

// Codes of the picture writer.
enum : std::int32_t { kPictFrame = 40, kPictCompress = 41, kPictWrite = 42 };

}  // namespace

void WarpPictFrame(UFFileRec* destination, std::int32_t J, std::int32_t d, const unsigned char* scene,
                   const QTCompressorSettings& settings) {
  // A picture's frame has 16-bit sides.
  if (d > 32767) {
    UEInternalError(kQTVRTag, kPictFrame, d, destination);
    return;
  }
  if (QTProgress() == kCodecAbort) return;
  const Atlas::FourCC codec = settings.value[0];
  Atlas::Mov_Frame frame;
  SceneRows(scene, J, 0, d, &frame);
  const Atlas::Mov_SampleDescription description =
      Atlas::Mov_DescriptionFor(codec, static_cast<std::int32_t>(settings.value[1]), J, d);
  std::vector<std::uint8_t> data;
  try {
    data = Atlas::Mov_EncodeSample(description, frame,
                                   Atlas::Mov_QualityPercent(static_cast<std::int32_t>(settings.value[2])));
  } catch (const Atlas::Env_ExceptionX&) {
    UESystemError(kQTVRTag, kPictCompress, -8960, destination);
    return;
  }
  // A cancel during the compression writes nothing: the abort it raised stays, without an error.
  if (QTProgress() == kCodecAbort) return;
  const std::vector<std::uint8_t> picture = Atlas::Mov_CompressedPicture(FWRect(0, 0, J, d), description, data);
  try {
    Atlas::FS_SafeSave save(Atlas::FS_Locator(destination->path), Atlas::kStrmWrite);
    const std::vector<std::uint8_t> header(512, 0);
    save.Stream().Write(header.data(), static_cast<std::uint32_t>(header.size()));
    save.Stream().Write(picture.data(), static_cast<std::uint32_t>(picture.size()));
    save.Commit();
  } catch (const Atlas::Env_ExceptionX&) {
    UESystemError(kQTVRTag, kPictWrite, errno ? errno : EIO, destination);
  }
}

float QTVRViewAngle(std::int32_t stripHeight, std::int32_t sceneWidth) {
  return static_cast<float>(std::atan(4.0 * stripHeight / sceneWidth) * 57.29577951308232);
}

std::vector<std::uint8_t> QTVRPanoDescription(std::uint32_t imageTrack, std::int32_t stripHeight,
                                              std::int32_t sceneWidth) {
  std::vector<std::uint8_t> d(152, 0);
  const std::int32_t limit = Fixed65535(QTVRViewAngle(stripHeight, sceneWidth));
  Atlas::StoreBE32(&d[0], 152);
  Atlas::StoreBE32(&d[4], Atlas::MakeFourCC("pano"));
  Atlas::StoreBE32(&d[20], imageTrack);
  Atlas::StoreBE32(&d[96], 0x01680000u);  // 360 degrees
  Atlas::StoreBE32(&d[100], static_cast<std::uint32_t>(limit));
  Atlas::StoreBE32(&d[104], static_cast<std::uint32_t>(-limit));
  Atlas::StoreBE32(&d[116], static_cast<std::uint32_t>(stripHeight));
  Atlas::StoreBE32(&d[120], static_cast<std::uint32_t>(sceneWidth));
  Atlas::StoreBE32(&d[124], kTiles);
  Atlas::StoreBE16(&d[130], 1);
  Atlas::StoreBE16(&d[132], kTiles);
  Atlas::StoreBE16(&d[134], 32);
  Atlas::StoreBE16(&d[150], 8);
  return d;
}

std::vector<std::uint8_t> QTVRSceneHeader(std::int32_t stripHeight, std::int32_t sceneWidth) {
  std::vector<std::uint8_t> h(64, 0);
  const float limit = QTVRViewAngle(stripHeight, sceneWidth) * 65535.0f;
  Atlas::StoreBE32(&h[0], 64);
  Atlas::StoreBE32(&h[4], Atlas::MakeFourCC("pHdr"));
  Atlas::StoreBE32(&h[20], static_cast<std::uint32_t>(static_cast<std::int32_t>(std::round(limit * 1.5f))));
  return h;
}

void WarpQTVRFrame(UFFileRec* destination, std::int32_t J, std::int32_t d, const unsigned char* scene,
                   const QTCompressorSettings& settings) {
  const Atlas::FourCC codec = settings.value[0];
  const std::int32_t depth = static_cast<std::int32_t>(settings.value[1]);
  const std::int32_t tileRows = d / static_cast<std::int32_t>(kTiles);
  // The image movie lies in the job's temporary folder; the scene movie
  // takes its own copy of the tiles, so nothing refers to it afterwards.
  const char* temp = UFGetTempFolderPath();
  std::string folder = temp && temp[0] ? temp : std::string(destination->path);
  if (!(temp && temp[0])) folder.erase(folder.find_last_of('/') + 1);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string imagePath = folder + "Temp_Movie";
  try {
    const Atlas::Mov_SampleDescription description = Atlas::Mov_DescriptionFor(codec, depth, J, tileRows);
    const std::int32_t quality = Atlas::Mov_QualityPercent(static_cast<std::int32_t>(settings.value[2]));
    {
      std::remove(imagePath.c_str());
      Atlas::Mov_MovieAppend image{Atlas::FS_Locator(imagePath.c_str())};
      image.StartNew(Atlas::kMov_MovieTimeScale, J, tileRows);
      Atlas::Mov_Frame tile;
      for (std::uint32_t t = 0; t < kTiles && !UEAborted(); ++t) {
        SceneRows(scene, J, std::int32_t(t) * tileRows, tileRows, &tile);
        image.AddSample(description, Atlas::Mov_EncodeSample(description, tile, quality), kTileDuration);
        if (QTProgress() == kCodecAbort) break;
      }
      if (UEAborted()) return;
      image.Commit(Atlas::Mov_Writer::Now1904());
    }
    Atlas::Strm_FileStream in(Atlas::FS_Locator(imagePath.c_str()), Atlas::kStrmRead);
    Atlas::Mov_Reader reader(in);
    Atlas::Mov_SoundSource sceneTrack;
    Atlas::Mov_SoundTrack& s = sceneTrack.track;
    s.mediaType = Atlas::MakeFourCC("STpn");
    s.width = 400;
    s.height = 300;
    s.volume = 0;
    s.timeScale = Atlas::kMov_MovieTimeScale;
    s.descriptions.push_back(QTVRPanoDescription(1, J, d));
    s.sampleCount = 1;
    s.sizes = {64};
    s.durations = {{1, kTiles * kTileDuration}};
    s.chunks = {Atlas::Mov_SoundTrack::Chunk{0, 1, 1}};
    sceneTrack.chunkBytes = {QTVRSceneHeader(J, d)};
    Atlas::Mov_Flatten(reader, {sceneTrack}, Atlas::FS_Locator(destination->path), false, Atlas::Mov_Writer::Now1904(),
                       {{Atlas::MakeFourCC("ctyp"), {'S', 'T', 'p', 'n'}}});
  } catch (const Atlas::Mov_FormatX&) {
    UESystemError(kQTVRTag, 34, -8960, destination);
  } catch (const Atlas::Env_ExceptionX&) {
    UESystemError(kQTVRTag, 12, errno, destination);
  }
  std::remove(imagePath.c_str());
}
