// The host's 'QTIM' dispatcher: every field of a request comes from another
// process, so it is checked before any block is mapped or file opened.
#include "renderer/services/quicktime/QTMovieIO2.h"

#include <bit>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "renderer/Source/EXR/EXRImport.h"
#include "renderer/Source/QTVRWarp.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/SharedMemory.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"

namespace {

using Atlas::LoadLE32;
using Atlas::StoreLE32;

// Turns one raw request record into a checked call of a movie or image service and writes the
// results back into the same record. HostQuickTime picks a handler by sub-code; the handler reads
// its fields, tests sizes and paths, opens file records, runs the service and releases what it
// opened. Image pixels go through a shared block that the client named, mapped after its size has
// been computed and bounded. The QTInfoService, QTImageService and QTMovieService functions take
// plain values and know nothing of the record. Failures are reported through the shared error
// state, and the handlers answer 0.
constexpr ModuleTag kTextureTag = Atlas::MakeFourCC("TRTN");
constexpr std::uint32_t kPathField = 2048;
constexpr std::uint32_t kRecordBytes = kBridgeCommandRecordSize;

// Several names share a number because the layout depends on the sub-code: 264 is a rectangle or
// the settings, 292 a path or the row bytes, 320 a path or the second path's place. Use a name
// only in the handler for its sub-code.
enum : std::uint32_t {
  kRect = 264,
  kDepth = 288,
  kInfoPath = 292,
  kRowBytes = 292,
  kTime = 296,
  kImagePath = 320,
  kSettings = 264,
  kCompressPath = 320,
  kSecondPlace = 320,
  kFirstPath = 324,
};

bool IsInfo(std::uint32_t c) {
  return c == kQTExrInfo || c == kQTGraphicsInfo || c == kQTPictInfo || c == kQTMovieInfo;
}
bool IsImage(std::uint32_t c) {
  return c == kQTLoadExr || c == kQTLoadGraphics || c == kQTLoadPict || c == kQTLoadMovieFrame;
}

// Reports and returns false, which becomes the answer 0 in the handlers that return a number.
bool Refuse(std::int32_t code, std::int32_t value) {
  UEInternalError(kQuickTimeTag, code, value, nullptr);
  return false;
}

// The path at the offset, when its zero lies inside its field and the record.
const char* PathAt(const unsigned char* record, std::uint64_t offset, std::uint64_t field) {
  // The offset is 64 bits wide so that a client's 32-bit place added to a base cannot wrap round
  // to a small one. It is clamped just for the report.
  if (offset >= kRecordBytes) {
    Refuse(kQTSecondPathOutside, static_cast<std::int32_t>(offset > INT32_MAX ? INT32_MAX : offset));
    return nullptr;
  }
  // The search for the zero stops at the end of the field or of the record, whichever comes first.
  const std::uint64_t room = std::min<std::uint64_t>(field, kRecordBytes - offset);
  const void* zero = std::memchr(record + offset, 0, room);
  if (!zero) {
    Refuse(kQTPathUnterminated, static_cast<std::int32_t>(offset));
    return nullptr;
  }
  // Points into the record and copies nothing, so the record must outlive the use of the path.
  return reinterpret_cast<const char*>(record + offset);
}

// Six 4-byte fields in the order top, left, bottom, right, width, height. PutRect has to keep the
// same order.
QTRect GetRect(const unsigned char* record) {
  QTRect r;
  std::int32_t* v[6] = {&r.top, &r.left, &r.bottom, &r.right, &r.width, &r.height};
  for (int i = 0; i < 6; ++i) *v[i] = static_cast<std::int32_t>(LoadLE32(record + kRect + 4 * i));
  return r;
}

void PutRect(unsigned char* record, const QTRect& r) {
  const std::int32_t v[6] = {r.top, r.left, r.bottom, r.right, r.width, r.height};
  for (int i = 0; i < 6; ++i) StoreLE32(record + kRect + 4 * i, static_cast<std::uint32_t>(v[i]));
}

bool RectGood(const QTRect& r) {
  // The differences are taken in 64 bits: right 2147483647 with left -1 would overflow 32. Once
  // this passes, width and height are at least 1, which the size arithmetic in ImageExec relies
  // on.
  if (r.width < 1 || r.height < 1 || std::int64_t(r.right) - r.left != r.width ||
      std::int64_t(r.bottom) - r.top != r.height)
    return Refuse(kQTBadRect, r.width < 1 ? r.width : r.height);
  return true;
}

// A file record for the path; a source that is not there is a file error
// naming it (a probe reports nothing).
UFFileRec* FileFor(const char* path, bool mustExist, bool quiet) {
  // Opening a FIFO or a device for the existence test would hold the host
  // until some writer came: only plain files are taken.
  struct stat st;
  // A path that cannot be examined passes this test; whether it exists is settled by the lookup
  // below.
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    UESystemError(kQuickTimeTag, kQTNotAFile, EINVAL, nullptr);
    return nullptr;
  }
  UFFileRec* file = nullptr;
  // The lookup can hand out a record for a file that does not exist, which is how an output path
  // gets one. The caller owns the record returned and must release it.
  const bool exists = UFGetPathFile(path, &file);
  if (!file) {
    UEMemoryError(kQuickTimeTag, kQTNoSuchFile, static_cast<std::int64_t>(std::strlen(path)), nullptr);
    return nullptr;
  }
  if (mustExist && !exists) {
    if (!quiet) UESystemError(kQuickTimeTag, kQTNoSuchFile, ENOENT, file);
    // The caller gets null and could not release the record itself.
    UFReleaseFile(file);
    return nullptr;
  }
  return file;
}

// The client's temporary block, named from the renderer folder.
void* OpenSharedTempFile(std::uint64_t size) {
  UFFileRec* name = nullptr;
  UFGetPathFile("Temp64", &name);
  if (!name) return nullptr;
  // Copied before the record that owns the path is released.
  std::string path = name->path ? name->path : "";
  UFReleaseFile(name);
  return path.empty() ? nullptr : MapSharedFile(path.c_str(), size, nullptr);
}

std::int32_t InfoExec(std::uint32_t code, unsigned char* record) {
  // Clears the rectangle before any check, so a refused request does not hand the client's own
  // numbers back as a result.
  PutRect(record, QTRect{});
  const char* path = PathAt(record, kInfoPath, kPathField);
  if (!path) return 0;
  // The graphics query serves as a probe, so a missing file gives 0 without an error.
  UFFileRec* file = FileFor(path, true, code == kQTGraphicsInfo);
  if (!file) return 0;
  QTRect rect{};
  std::int32_t depth = static_cast<std::int32_t>(LoadLE32(record + kDepth));
  const std::int32_t answer = QTInfoService(code, file, &rect, &depth);
  UFReleaseFile(file);
  PutRect(record, rect);
  // The PICT service finds no depth, so the client's field stays as it was.
  if (code != kQTPictInfo) StoreLE32(record + kDepth, static_cast<std::uint32_t>(depth));
  return answer;
}

// Checks run from cheap to costly: rectangle, row bytes, total size, path, file, then the mapping.
// Each later step relies on the earlier ones.
std::int32_t ImageExec(std::uint32_t code, unsigned char* record) {
  const QTRect rect = GetRect(record);
  std::int32_t depth = static_cast<std::int32_t>(LoadLE32(record + kDepth));
  const auto rowBytes = static_cast<std::int32_t>(LoadLE32(record + kRowBytes));
  if (!RectGood(rect)) return 0;
  // Width 100 at depth 32 needs 400 bytes a row. A negative row length fails here too, as the
  // right side is positive, so the unsigned conversions below keep the value.
  if (std::int64_t(rowBytes) < std::int64_t(rect.width) * QTBlockPixelBytes(code, depth))
    return Refuse(kQTRowBytesShort, rowBytes);
  std::uint64_t size = 0;
  // The block must stay below 4 GB; 400 bytes a row and 300 rows make 120000.
  if (__builtin_mul_overflow(std::uint64_t(rowBytes), std::uint64_t(rect.height), &size) || size > 0xFFFFFFFFu)
    return Refuse(kQTSizeOverflow, rowBytes);
  const char* path = PathAt(record, kImagePath, kPathField);
  if (!path) return 0;
  double seconds = 0.0;
  std::memcpy(&seconds, record + kTime, sizeof seconds);  // little-endian like every field
  UFFileRec* file = FileFor(path, true, false);
  if (!file) return 0;
  // The block holds what the client announced, or is not mapped.
  void* view = OpenSharedTempFile(size);
  std::int32_t answer = 0;
  if (!view) {
    UEMemoryError(kTextureTag, 4, static_cast<std::int64_t>(size), file);
  } else {
    answer = QTImageService(code, file, &rect, &depth, rowBytes, seconds, view);
    UnmapSharedMem(view);
  }
  UFReleaseFile(file);
  // Written back for the two kinds whose loaders set the depth. For the others it is an input or
  // is not used.
  if (code == kQTLoadGraphics || code == kQTLoadPict) StoreLE32(record + kDepth, static_cast<std::uint32_t>(depth));
  return answer;
}

std::int32_t MovieExec(std::uint32_t code, unsigned char* record) {
  QTCompressorSettings settings;
  for (int i = 0; i < 10; ++i) settings.value[i] = LoadLE32(record + kSettings + 4 * i);
  const char* first = nullptr;
  const char* second = nullptr;
  // Compression rewrites the one file in place, so it has a single path.
  if (code == kQTAskCompression) {
    first = PathAt(record, kCompressPath, kPathField);
    if (!first) return 0;
  } else {
    first = PathAt(record, kFirstPath, kPathField);
    if (!first) return 0;
    // The place is counted from the start of the first path, not of the record: 12 means offset
    // 336.
    second = PathAt(record, std::uint64_t(kFirstPath) + LoadLE32(record + kSecondPlace), kPathField);
    if (!second) return 0;
  }
  UFFileRec* source = FileFor(first, true, false);
  if (!source) return 0;
  // The movie may not exist yet, so a missing file is no error here.
  UFFileRec* target = second ? FileFor(second, false, false) : nullptr;
  std::int32_t answer = 0;
  if (!second || target) answer = QTMovieService(code, &settings, source, target);
  UFReleaseFile(target);
  UFReleaseFile(source);
  return answer;
}

// 'QTVR', 'SOND' and 'Q2OM': their paths checked like every other, then
// the service.
std::int32_t SceneSoundObjectExec(std::uint32_t code, unsigned char* record) {
  // Where the second path's place is stored. The sound request has its flag at 264, which moves
  // the rest on by 4 bytes.
  const std::uint32_t place = code == kQTPanorama ? 264 : 268;
  const char* first = nullptr;
  const char* second = nullptr;
  if (code == kQTObjectMovie) {
    // Ten 4-byte settings fill 264 to 303, so the path follows at 304.
    first = PathAt(record, 304, kPathField);
  } else {
    first = PathAt(record, place + 4, kPathField);
    if (first) second = PathAt(record, std::uint64_t(place) + 4 + LoadLE32(record + place), kPathField);
    // Dropping the first path lets one test below cover a failure of either.
    if (!second) first = nullptr;
  }
  if (!first) return 0;
  // A movie may be flattened without a sound file: its path is empty.
  const bool noSound = code == kQTAddSound && second && second[0] == 0;
  UFFileRec* a = FileFor(first, true, false);
  // A sound file must exist; a panorama's output may be new.
  UFFileRec* b = second && !noSound ? FileFor(second, code == kQTAddSound, false) : nullptr;
  if (a && (b || !second || noSound)) {
    if (code == kQTPanorama) {
      // The output behind the second path; a record without it asks for
      // the own format.
      QTVROutput output;
      // The offset behind the second path: base, the client's place, then the length that
      // SecondPathPlace gives for the path.
      const std::uint64_t trailer =
          std::uint64_t(place) + 4 + LoadLE32(record + place) + SecondPathPlace(second);
      // The order of the two tests matters. A trailer that would run past the record is not read
      // and the default output stands; one that is present but refused is reported, and no warp
      // runs.
      if (trailer + kQTVROutputBytes <= kBridgeCommandRecordSize && !GetQTVROutput(record + trailer, &output))
        UEInternalError(kQuickTimeTag, kQTBadOutputKind, static_cast<std::int32_t>(LoadLE32(record + trailer)), a);
      else
        QTVRWarp(a, b, output);
    } else if (code == kQTAddSound) {
      AddSoundToQuickTime(a, b, static_cast<std::int32_t>(LoadLE32(record + 264)));
    } else {
      QTObjectMovieSettings settings;
      for (int i = 0; i < 5; ++i) settings.words[i] = static_cast<std::int32_t>(LoadLE32(record + 264 + 4 * i));
      // The bits are taken over unchanged as a float, not converted from an integer.
      for (int i = 0; i < 5; ++i) settings.reals[i] = std::bit_cast<float>(LoadLE32(record + 284 + 4 * i));
      ConvertToObjectMovie(a, &settings);
    }
  }
  UFReleaseFile(b);
  UFReleaseFile(a);
  // These services give no result here, so the answer comes from the error state.
  return UEAborted() ? 0 : 1;
}

}  // namespace

std::int32_t QTBlockPixelBytes(QuickTimeSubCode code, std::int32_t depth) {
  // The depth of the file is not known yet at this point, so the smaller size is used as the
  // minimum. ExrIntoBlock tests the real need again once it has read the file's header.
  if (code == kQTLoadExr) return 6;  // packed rows, 6 or 8 bytes a pixel
  switch (depth) {
    case 16: return 2;
    case 48: return 6;
    case 64: return 8;
    default: return 4;
  }
}

std::int32_t QTInfoService(QuickTimeSubCode code, UFFileRec* file, QTRect* rect, std::int32_t* depth) {
  *rect = QTRect{};
  if (code == kQTExrInfo) {
    LRect r{};
    if (!ImportEXRInfo(file, &r, depth)) return 0;
    *rect = QTRect{0, 0, r.height, r.width, r.width, r.height};
    return 1;
  }
  if (code == kQTGraphicsInfo) return GetGraphicsRect(file, rect, depth) ? 1 : 0;
  if (code == kQTMovieInfo) {
    GetQTRect(file, rect, depth);
    return UEAborted() ? 0 : 1;
  }
  // What is left is the PICT query; depth is not touched.
  GetPICTRect(file, rect);
  return UEAborted() ? 0 : 1;
}

namespace {

// OpenEXR pixels straight into the block, packed: 8 bytes a pixel with
// alpha, 6 without.  The file's window must fit the block.
std::int32_t ExrIntoBlock(UFFileRec* file, const QTRect* rect, std::int32_t rowBytes, void* pixels) {
  LRect r{};
  std::int32_t depth = 0;
  if (!ImportEXRInfo(file, &r, &depth)) return 0;
  const std::uint64_t blockBytes = std::uint64_t(rowBytes) * std::uint64_t(rect->height);
  const std::uint64_t pixelBytes = depth == 65 ? 8 : 6;
  // A 1920 by 1080 window needs 16588800 bytes with alpha and 12441600 without. It is held against
  // the whole block, as the rows are packed and ignore rowBytes.
  const std::uint64_t needed = std::uint64_t(r.width) * std::uint64_t(r.height) * pixelBytes;
  if (needed > blockBytes) return Refuse(kQTWindowTooLarge, r.width);
  // With alpha the block is allocated up front; without it the pointer starts null and the reader
  // gets its address. Whatever it points to afterwards is copied and released here.
  void* block = depth == 65 ? AllocateMemoryBlock(needed) : nullptr;
  if (depth == 65 && !block) {
    UEMemoryError(0, 12, static_cast<std::int64_t>(needed), file);
    return 0;
  }
  const std::int32_t read = ImportEXRFrame64(file, &r, 0, &block);
  // The copy stays inside the caller's block because needed was compared with its size above.
  if (read && block) std::memcpy(pixels, block, needed);
  ReleaseMemoryBlock(block);
  return read && !UEAborted() ? 1 : 0;
}

}  // namespace

std::int32_t QTImageService(QuickTimeSubCode code, UFFileRec* file, const QTRect* rect, std::int32_t* depth,
                            std::int32_t rowBytes, double seconds, void* pixels) {
  if (code == kQTLoadExr) return ExrIntoBlock(file, rect, rowBytes, pixels);
  if (code == kQTLoadGraphics) {
    LoadGraphicsFrame(file, rect, pixels, rowBytes, depth);
  } else if (code == kQTLoadMovieFrame) {
    // Depth goes in by value: a movie frame is drawn at the depth asked for.
    LoadQTFrame(file, rect, pixels, rowBytes, seconds, *depth);
  } else {
    LoadPICTFrame(file, rect, pixels, rowBytes, depth, nullptr, nullptr);
  }
  return UEAborted() ? 0 : 1;
}

std::int32_t QTMovieService(QuickTimeSubCode code, const QTCompressorSettings* settings, UFFileRec* first,
                            UFFileRec* second) {
  if (code == kQTImagesToMovie) {
    ConvertImageToQuickTime(settings, first, second, nullptr, nullptr);
  } else {
    CompressPict(settings, first, nullptr, nullptr);
  }
  // A cancel answers 0 as a failure does; the error code tells them apart.
  return UEAborted() ? 0 : 1;
}

std::int32_t HostQuickTime(unsigned char* record) {
  const std::uint32_t code = LoadLE32(record + kBRSubCode);
  if (IsInfo(code)) return InfoExec(code, record);
  if (IsImage(code)) return ImageExec(code, record);
  if (code == kQTAskCompression || code == kQTImagesToMovie) return MovieExec(code, record);
  if (code == kQTPanorama || code == kQTAddSound || code == kQTObjectMovie) return SceneSoundObjectExec(code, record);
  if (code == kQTFinish) {
    FinishQuickTime();
    // Finishing has no result to report, so 0 does not mean a failure here.
    return 0;
  }
  return static_cast<std::int32_t>(kCmdUnknown);
}
