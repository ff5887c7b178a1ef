/*
 * Sends QuickTime work to the host as requests in the shared command record, or does it in this
 * process when there is no link. Each public call takes the record's lock, begins a request with
 * its sub-code, writes its arguments at fixed offsets, sends it and reads the results from the
 * same record. Send turns a host error into a reported one and an unexplained zero answer into a
 * cancel. Without a link, the same calls run the library's services on private copies of the file
 * records. CalcBufferAlpha stands apart and works on pixels in memory alone.
 */
#include "renderer/process/QuickTimeHost.h"

#include <cstring>

#include "base/byte_order.h"
#include "renderer/Source/QTVRWarp.h"
#include "renderer/services/quicktime/QTMovieIO2.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"
#include "renderer/process/HostLink.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

constexpr ModuleTag kQuickTimeTag = Atlas::MakeFourCC("QTIO");
constexpr std::uint32_t kPathField = 2048;

// Arguments start at 264, right after the error code at 4 and the error text at 8 to 263. The six
// rectangle words end at 288, where the depth begins. Offset 292 serves two layouts: an info
// request puts its path there, a load request its row bytes, followed by time, exchange values and
// path.
enum : std::uint32_t {
  kQTRect = 264,
  kQTDepth = 288,
  kQTInfoPath = 292,
  kQTRowBytes = 292,
  kQTTime = 296,
  kQTExchange = 304,
  kQTLoadPath = 320,
};

// Writes a path (at most 2047 characters and its zero); returns the bytes used.
std::uint32_t PutPath(unsigned char* at, const UFFileRec* file) {
  const char* path = file && file->path ? file->path : "";
  // The limit leaves room for the zero within the 2048-byte field; a longer path is cut without
  // notice.
  std::size_t n = strnlen(path, kPathField - 1);
  std::memcpy(at, path, n);
  at[n] = 0;
  return static_cast<std::uint32_t>(n);
}

// GetRect reads the six words back in this same order, so the two lists must change together.
void PutRect(unsigned char* record, const QTRect* r) {
  const std::int32_t v[6] = {r->top, r->left, r->bottom, r->right, r->width, r->height};
  for (int i = 0; i < 6; ++i) Atlas::StoreLE32(record + kQTRect + 4 * i, static_cast<std::uint32_t>(v[i]));
}

void GetRect(const unsigned char* record, QTRect* r) {
  std::int32_t* v[6] = {&r->top, &r->left, &r->bottom, &r->right, &r->width, &r->height};
  for (int i = 0; i < 6; ++i) *v[i] = static_cast<std::int32_t>(Atlas::LoadLE32(record + kQTRect + 4 * i));
}

void PutExchange(unsigned char* record, const QTExchangeRecord* x) {
  // A missing exchange record is sent as zeros, so that no values of an earlier request remain in
  // the record.
  Atlas::StoreLE64(record + kQTExchange, x ? x->value[0] : 0);
  Atlas::StoreLE64(record + kQTExchange + 8, x ? x->value[1] : 0);
}

void GetExchange(const unsigned char* record, QTExchangeRecord* x) {
  if (!x) return;
  x->value[0] = Atlas::LoadLE64(record + kQTExchange);
  x->value[1] = Atlas::LoadLE64(record + kQTExchange + 8);
}

void PutWords(unsigned char* at, const std::uint32_t* words, int n) {
  for (int i = 0; i < n; ++i) Atlas::StoreLE32(at + 4 * i, words[i]);
}

// Starts a request: the record with its sub-code written, or null without a link.
unsigned char* Begin(QuickTimeSubCode code) {
  // The caller must already hold LockHostRecord, since the record is shared with every other
  // request.
  unsigned char* record = GetBridgeCommandRecord();
  if (record) Atlas::StoreLE32(record, code);
  return record;
}

// Sends the request.  A host error goes through a reporter, so that it
// aborts the job like any other error and is recorded when it is the first.
// Returns the host's error code (0 for none).
// An answer of 0 without an error code is a cancel (but from 'GRRT', a
// probe, and 'FINI', which always answers 0): the job stops, nothing is
// reported.
std::int32_t Send(unsigned char* record) {
  // Taken before sending, because the host answers in the same record.
  const std::uint32_t sub = Atlas::LoadLE32(record);
  // Cleared so that an error code left by an earlier request is not taken for this one's.
  Atlas::StoreLE32(record + 4, 0);
  SendBridgeCommand(kCmdQuickTime, 0);
  std::int32_t code = static_cast<std::int32_t>(Atlas::LoadLE32(record + 4));
  if (code != 0) {
    PString text;
    std::memcpy(text, record + 8, 256);
    UECustomError(kQuickTimeTag, code, text, nullptr);
  } else if (GetBridgeArgument() == 0 && sub != kQTGraphicsInfo && sub != kQTFinish) {
    UESetAborted(true);
  }
  return code;
}

// Without a link the library runs the host's service itself, on a record
// of its own for the same file.
struct DirectFile {
  // Owns a copy for the length of one call, so the service never works on the caller's record. The
  // copy is null for a null file, and it is released when the object goes out of scope.
  explicit DirectFile(const UFFileRec* file) : record(file ? UFCopyFile(file) : nullptr) {}
  ~DirectFile() { UFReleaseFile(record); }
  DirectFile(const DirectFile&) = delete;
  DirectFile& operator=(const DirectFile&) = delete;
  UFFileRec* record;
};

void LoadDirect(QuickTimeSubCode code, const UFFileRec* file, QTRect* rect, void* pixels, std::int32_t rowBytes,
                double time, std::int32_t* depth) {
  // After an abort nothing is loaded, and the caller's rectangle, depth and pixels keep their
  // values.
  if (UEAborted()) return;
  DirectFile f(file);
  if (!f.record) return;
  QTImageService(code, f.record, rect, depth, rowBytes, time, pixels);
}

std::int32_t InfoDirect(QuickTimeSubCode code, const UFFileRec* file, QTRect* rect, std::int32_t* depth) {
  if (UEAborted()) return 0;
  DirectFile f(file);
  if (!f.record) return 0;
  std::int32_t ignored = 0;
  // The service always gets somewhere to write the depth, even when the caller does not want it.
  return QTInfoService(code, f.record, rect, depth ? depth : &ignored);
}

void LoadImage(QuickTimeSubCode code, const UFFileRec* file, QTRect* rect, void* pixels, std::int32_t rowBytes,
               double time, std::int32_t* depth, QTExchangeRecord* exchange) {
  const auto turn = LockHostRecord();
  unsigned char* record = Begin(code);
  // The two routes use different parameters: the pixel address goes only to the direct one, and
  // the exchange record is filled only over the link.
  if (!record) return LoadDirect(code, file, rect, pixels, rowBytes, time, depth);
  PutRect(record, rect);
  Atlas::StoreLE32(record + kQTDepth, static_cast<std::uint32_t>(*depth));
  Atlas::StoreLE32(record + kQTRowBytes, static_cast<std::uint32_t>(rowBytes));
  // The time crosses as the 64 bits of the double, so no precision is lost.
  Atlas::StoreLE64(record + kQTTime, std::bit_cast<std::uint64_t>(time));
  PutExchange(record, exchange);
  PutPath(record + kQTLoadPath, file);
  Send(record);
  GetRect(record, rect);
  *depth = static_cast<std::int32_t>(Atlas::LoadLE32(record + kQTDepth));
  GetExchange(record, exchange);
}

std::int32_t ImageInfo(QuickTimeSubCode code, const UFFileRec* file, QTRect* rect, std::int32_t* depth) {
  const auto turn = LockHostRecord();
  unsigned char* record = Begin(code);
  if (!record) return InfoDirect(code, file, rect, depth);
  // The rectangle is purely an output for this request; zeros replace whatever an earlier one left
  // there.
  QTRect zero{};
  PutRect(record, &zero);
  PutPath(record + kQTInfoPath, file);
  Send(record);
  GetRect(record, rect);
  if (depth) *depth = static_cast<std::int32_t>(Atlas::LoadLE32(record + kQTDepth));
  // The answer word is read while the lock is still held, before another thread's request can
  // replace it.
  return GetBridgeArgument();
}

// Two paths, the second at the first one's padded end.
void PutTwoPaths(unsigned char* record, std::uint32_t placeOffset, const UFFileRec* first,
                 const UFFileRec* second) {
  // The word at placeOffset holds the distance from the first path to the second, and the first
  // path follows it directly.
  unsigned char* at = record + placeOffset + 4;
  PutPath(at, first);
  std::uint32_t place = SecondPathPlace(reinterpret_cast<const char*>(at));
  Atlas::StoreLE32(record + placeOffset, place);
  PutPath(at + place, second);
}

}  // namespace

std::uint32_t SecondPathPlace(const char* firstPath) {
  // Rounds up to a multiple of 4 with at least one byte for the zero: length 3 gives 4, length 4
  // gives 8, and an empty path gives 4.
  return (static_cast<std::uint32_t>(strnlen(firstPath, kPathField - 1)) + 4) & ~3u;
}

std::int32_t QTFinish() {
  const auto turn = LockHostRecord();
  unsigned char* record = Begin(kQTFinish);
  if (!record) {
    FinishQuickTime();
    return 0;
  }
  std::int32_t code = Send(record);
  // Over the link, success is 1 and a failure is the host's error code; the direct route above
  // answers 0.
  return code != 0 ? code : 1;
}

bool QTGraphicsInfo(const UFFileRec* file, QTRect* rect, std::int32_t* depth) {
  return ImageInfo(kQTGraphicsInfo, file, rect, depth) != 0;
}

std::int32_t QTMovieInfo(const UFFileRec* file, QTRect* rect, std::int32_t* depth) {
  return ImageInfo(kQTMovieInfo, file, rect, depth);
}

std::int32_t QTPictInfo(const UFFileRec* file, QTRect* rect) {
  return ImageInfo(kQTPictInfo, file, rect, nullptr);
}

void QTLoadGraphics(const UFFileRec* file, QTRect* rect, void* pixels, std::int32_t rowBytes, std::int32_t* depth,
                    QTExchangeRecord* exchange) {
  LoadImage(kQTLoadGraphics, file, rect, pixels, rowBytes, 0.0, depth, exchange);
}

void QTLoadPict(const UFFileRec* file, QTRect* rect, void* pixels, std::int32_t rowBytes, std::int32_t* depth,
                QTExchangeRecord* exchange) {
  LoadImage(kQTLoadPict, file, rect, pixels, rowBytes, 0.0, depth, exchange);
}

void QTLoadMovieFrame(const UFFileRec* file, QTRect* rect, void* pixels, std::int32_t rowBytes, double time,
                      std::int32_t* depth, QTExchangeRecord* exchange) {
  LoadImage(kQTLoadMovieFrame, file, rect, pixels, rowBytes, time, depth, exchange);
}

// The progress function has no name because neither route calls it.
void QTAskCompression(const QTCompressorSettings* settings, const UFFileRec* file, QTProgressFunction,
                      QTExchangeRecord* exchange) {
  const auto turn = LockHostRecord();
  unsigned char* record = Begin(kQTAskCompression);
  if (!record) {
    DirectFile f(file);
    if (f.record && !UEAborted()) QTMovieService(kQTAskCompression, settings, f.record, nullptr);
    return;
  }
  // Ten words fill 264 to 303 and end exactly where the exchange values begin.
  PutWords(record + 264, settings->value, 10);
  PutExchange(record, exchange);
  PutPath(record + 320, file);
  Send(record);
  GetExchange(record, exchange);
}

void QTImagesToMovie(const QTCompressorSettings* settings, const UFFileRec* first, const UFFileRec* second,
                     QTProgressFunction, QTExchangeRecord* exchange) {
  const auto turn = LockHostRecord();
  unsigned char* record = Begin(kQTImagesToMovie);
  if (!record) {
    DirectFile source(first), movie(second);
    // Both copies must exist before the service runs; otherwise the call does nothing.
    if (source.record && movie.record && !UEAborted())
      QTMovieService(kQTImagesToMovie, settings, source.record, movie.record);
    return;
  }
  PutWords(record + 264, settings->value, 10);
  PutExchange(record, exchange);
  PutTwoPaths(record, 320, first, second);
  Send(record);
  GetExchange(record, exchange);
}

void QTMakePanorama(const UFFileRec* first, const UFFileRec* second) {
  const auto turn = LockHostRecord();
  unsigned char* record = Begin(kQTPanorama);
  if (!record) {
    DirectFile a(first), b(second);
    if (!UEAborted()) QTVRWarp(a.record, b.record);
    return;
  }
  PutTwoPaths(record, 264, first, second);
  // The job's output kind and settings follow the second path: the host
  // has no control file to take them from.
  const std::uint32_t secondAt = 268 + Atlas::LoadLE32(record + 264);
  const std::uint32_t trailer = secondAt + SecondPathPlace(reinterpret_cast<const char*>(record + secondAt));
  // Output settings that would pass the record's end are left out, and the request is sent without
  // them.
  if (trailer + kQTVROutputBytes <= kBridgeCommandRecordSize) PutQTVROutput(record + trailer, QTVRJobOutput());
  Send(record);
}

void QTAddSound(const UFFileRec* first, const UFFileRec* second, std::int32_t flag) {
  const auto turn = LockHostRecord();
  unsigned char* record = Begin(kQTAddSound);
  if (!record) {
    DirectFile a(first), b(second);
    if (!UEAborted()) AddSoundToQuickTime(a.record, b.record, flag);
    return;
  }
  // The flag takes the first word, which moves the distance word to 268 and the first path to 272.
  Atlas::StoreLE32(record + 264, static_cast<std::uint32_t>(flag));
  PutTwoPaths(record, 268, first, second);
  Send(record);
}

void QTMakeObjectMovie(const UFFileRec* file, const QTObjectMovieSettings* settings) {
  const auto turn = LockHostRecord();
  unsigned char* record = Begin(kQTObjectMovie);
  if (!record) {
    DirectFile a(file);
    if (!UEAborted()) ConvertToObjectMovie(a.record, settings);
    return;
  }
  // Five integers fill 264 to 283 and the bits of five floats 284 to 303, so the path follows at
  // 304.
  for (int i = 0; i < 5; ++i) Atlas::StoreLE32(record + 264 + 4 * i, static_cast<std::uint32_t>(settings->words[i]));
  for (int i = 0; i < 5; ++i) Atlas::StoreLE32(record + 284 + 4 * i, std::bit_cast<std::uint32_t>(settings->reals[i]));
  PutPath(record + 304, file);
  Send(record);
}

// Sets the first byte of each 4-byte pixel to the largest of the other three: 10, 200 and 30 give
// 200, and a black pixel gets 0. The buffer must point at the rectangle's own top left pixel,
// because rect gives only the size and the row count, not an offset into the buffer.
void CalcBufferAlpha(void* buffer, std::int32_t rowBytes, const QTRect* rect, QTProgressFunction progress,
                     void* progressData) {
  const std::int32_t height = rect->bottom - rect->top;
  const std::int32_t width = rect->right - rect->left;
  unsigned char* row = static_cast<unsigned char*>(buffer);
  for (std::int32_t y = rect->top; y < rect->bottom; ++y) {
    // Checked once per row, so an abort leaves the rows already done changed and the rest as they
    // were.
    if (UEAborted()) return;
    for (std::int32_t x = 0; x < width; ++x) {
      unsigned char* p = row + 4 * x;
      p[0] = std::max(p[1], std::max(p[2], p[3]));
    }
    row += rowBytes;
    // Runs from 1/height up to exactly 1 on the last row. An empty rectangle never enters the
    // loop, so the division never meets a zero height.
    if (progress) progress(static_cast<double>(y - rect->top + 1) / height, progressData);
  }
}
