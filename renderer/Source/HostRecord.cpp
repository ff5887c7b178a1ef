/*
 * Keeps the process-wide pointers through which the renderer and its host exchange data: a shared
 * record, callbacks and a preview image, all null until set. The record helpers work by byte
 * offset and give 0, null or an empty path, or do nothing, while no record is set.
 * HostProgressCheckpoint decides whether the host is due a call, and HostProgressCall makes it and
 * turns an abort request in the record into the renderer's abort state.
 */
#include "renderer/bridge/HostRecord.h"

#include <omp.h>

#include "base/byte_order.h"
#include "renderer/bridge/SharedWords.h"
#include "renderer/services/errors/UError.h"

namespace {

// Only the pointers are stored and nothing here frees them, so what they point to must outlive its
// use.
unsigned char* gRecord = nullptr;
HostProgressFunction gProgress = nullptr;
HostTextFunction gText = nullptr;
HostImageInfoFunction gImageInfo = nullptr;
unsigned char* gPreviewImage = nullptr;
std::size_t gPreviewImageSize = 0;

}  // namespace

void SetHostRecord(unsigned char* record) { gRecord = record; }
unsigned char* GetHostRecord() { return gRecord; }

void SetHostCallbacks(HostProgressFunction progress, HostTextFunction text) {
  gProgress = progress;
  gText = text;
}
HostProgressFunction GetHostProgressCallback() { return gProgress; }
HostTextFunction GetHostTextCallback() { return gText; }
void SetHostPreviewImage(unsigned char* image, std::size_t size) {
  gPreviewImage = image;
  // A null image forces the size to 0, so the pair cannot disagree.
  gPreviewImageSize = image ? size : 0;
}
unsigned char* GetHostPreviewImage() { return gPreviewImage; }
std::size_t GetHostPreviewImageSize() { return gPreviewImageSize; }
void SetHostImageInfoCallback(HostImageInfoFunction info) { gImageInfo = info; }
HostImageInfoFunction GetHostImageInfoCallback() { return gImageInfo; }

std::int32_t HostRecordGet32(std::uint32_t offset) {
  return gRecord ? static_cast<std::int32_t>(LoadSharedWord(gRecord + offset)) : 0;
}

void HostRecordSet32(std::uint32_t offset, std::int32_t value) {
  if (gRecord) StoreSharedWord(gRecord + offset, static_cast<std::uint32_t>(value));
}

std::int64_t HostRecordGet64(std::uint32_t offset) {
  return gRecord ? static_cast<std::int64_t>(Atlas::LoadLE64(gRecord + offset)) : 0;
}

void HostRecordSet64(std::uint32_t offset, std::int64_t value) {
  if (gRecord) Atlas::StoreLE64(gRecord + offset, static_cast<std::uint64_t>(value));
}

unsigned char* HostRecordField(std::uint32_t offset) { return gRecord ? gRecord + offset : nullptr; }

const char* HostRecordPath(std::uint32_t offset) {
  if (!gRecord) return "";
  // This writes into the host's record, and the pointer returned refers to that record, not to a
  // copy.
  gRecord[offset + kHRPathCapacity - 1] = 0;  // the host's text may lack its terminator
  return reinterpret_cast<const char*>(gRecord + offset);
}

void HostProgressCall() {
  if (!gRecord || !gProgress) return;
  gProgress();
  // Read after the callback, so a request the host makes during the call takes effect at once. The
  // abort state is only raised here, never cleared.
  if (HostRecordGet32(kHRAbortRequest) != 0) UESetAborted(true);
}

void HostProgressCheckpoint() {
  // The host is called from the job's thread only: a render thread that
  // finishes rows while the others shade leaves its turn to that one.
  if (omp_get_thread_num() != 0) return;
  if (HostRecordGet32(kHRProgressTick) != 0 && !UEAborted()) HostProgressCall();
}
