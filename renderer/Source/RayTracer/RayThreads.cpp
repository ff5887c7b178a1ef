// Thread services of the ray tracer.
#include "renderer/Source/RayTracer/RayThreads.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/RayTracer/OmpSync.h"
#include "renderer/Source/photons/PhotonJobs.h"
#include "renderer/services/errors/DebugText.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/memory/TVector.h"

std::uint8_t* GIRayActive = nullptr;
std::uint8_t* BlurRayActive = nullptr;
std::uint8_t* NoLightsActive = nullptr;
SingleLightState* SingleLightActive = nullptr;
CThreadControl theThreadControl;
namespace {
int gBatchJoin = 0;  // the join mark of a batch's threads
}  // namespace

namespace {

const ModuleTag kThreadTag = Atlas::MakeFourCC("THRD");

// Records start on 8-byte boundaries so that their doubles and pointers are aligned.
std::uint64_t JobSpan(const ThreadJob* job) { return (std::uint64_t(job->size) + 7) & ~std::uint64_t(7); }

bool ResizeSlots(std::uint32_t capacity) {
  CThreadControl& c = theThreadControl;
  auto* slots = static_cast<ThreadJob**>(TVectorAllocator().allocate(std::uint64_t(capacity) * sizeof(ThreadJob*)));
  if (!slots) return false;
  const std::uint32_t kept = std::min(c.count, capacity);
  if (kept) std::memcpy(slots, c.slots, kept * sizeof(ThreadJob*));
  if (c.slots) TVectorAllocator().release(c.slots);
  c.slots = slots;
  c.count = kept;
  c.capacity = capacity;
  return true;
}

}  // namespace

std::uint32_t AtomicIncC(std::atomic<std::uint32_t>* counter) {
  // Only uniqueness is asked of the counter; it orders nothing else.
  return counter->fetch_add(1, std::memory_order_relaxed);
}

std::int32_t InitThreads() {
  CThreadControl& c = theThreadControl;
  const std::int32_t threads = std::max(1, RendererPreferences().threadCount);
  omp_set_dynamic(0);
  omp_set_max_active_levels(1);
  omp_set_num_threads(threads);
  c.batches = 0;
  // Jobs of a frame that ended before its batch ran point into the data
  // area freed below: a new frame starts with none.
  c.count = 0;
  if (c.capacity != kJobSlotsInitial && !ResizeSlots(kJobSlotsInitial)) {
    UEMemoryError(kThreadTag, 2, std::int64_t(kJobSlotsInitial) * sizeof(ThreadJob*), nullptr);
    return 0;
  }
  if (c.data) TVectorAllocator().release(c.data);
  c.data = nullptr;
  c.dataSize = 0;
  c.data = static_cast<unsigned char*>(TVectorAllocator().allocate(kJobDataInitial));
  if (!c.data) {
    UEMemoryError(kThreadTag, 2, kJobDataInitial, nullptr);
    return 0;
  }
  c.dataSize = kJobDataInitial;
  return threads;
}

void FinishThreads() {
  CThreadControl& c = theThreadControl;
  if (c.slots) TVectorAllocator().release(c.slots);
  if (c.data) TVectorAllocator().release(c.data);
  c = CThreadControl{};
}

void BeginThreads() { theThreadControl.count = 0; }

ThreadJob* PutJob(std::uint32_t kind, std::uint32_t size) {
  CThreadControl& c = theThreadControl;
  if (c.count == c.capacity) {
    const std::uint64_t grown = std::max<std::uint64_t>(16, std::uint64_t(c.capacity) + c.capacity / 2);
    if (grown > UINT32_MAX || !ResizeSlots(static_cast<std::uint32_t>(grown))) {
      UEMemoryError(kThreadTag, 2, 16 * std::int64_t(c.count), nullptr);
      return nullptr;
    }
  }
  std::uint64_t offset = 0;
  if (c.count) {
    const ThreadJob* last = c.slots[c.count - 1];
    offset = std::uint64_t(reinterpret_cast<const unsigned char*>(last) - c.data) + JobSpan(last);
  }
  const std::uint64_t need = offset + size;
  if (need > c.dataSize) {
    std::uint64_t grown = c.dataSize ? c.dataSize * 2 : kJobDataInitial;
    while (grown < need) grown *= 2;
    auto* data = static_cast<unsigned char*>(TVectorAllocator().allocate(grown));
    if (!data) {
      // The job is not counted: EndThreads must never meet a record without its kind.
      UEMemoryError(kThreadTag, 2, std::int64_t(grown), nullptr);
      return nullptr;
    }
    if (offset) std::memcpy(data, c.data, offset);
    if (c.data) TVectorAllocator().release(c.data);
    c.data = data;
    c.dataSize = grown;
    unsigned char* at = data;
    for (std::uint32_t i = 0; i < c.count; ++i) {
      c.slots[i] = reinterpret_cast<ThreadJob*>(at);
      at += JobSpan(c.slots[i]);
    }
  }
  auto* job = reinterpret_cast<ThreadJob*>(c.data + offset);
  job->kind = kind;
  job->size = size;
  c.slots[c.count++] = job;
  return job;
}

std::uint32_t NumThreadJobs() { return theThreadControl.count; }

std::uint64_t ThreadJobsSize() { return theThreadControl.dataSize + 8 * std::uint64_t(theThreadControl.capacity); }

void EndThreads() {
  CThreadControl& c = theThreadControl;
  if (c.count == 0) return;
  // The region shares nothing but the queue, so that the hand-over marks
  // cover everything the threads read.
  SyncRelease(&theThreadControl);
#pragma omp parallel
  {
    SyncAcquire(&theThreadControl);
    const std::int64_t n = theThreadControl.count;
#pragma omp for schedule(static)
    for (std::int64_t i = 0; i < n; ++i) EvalJob(theThreadControl.slots[i]);
    SyncRelease(&gBatchJoin);
  }
  SyncAcquire(&gBatchJoin);
  ++c.batches;
  c.count = 0;
}

void EvalJob(ThreadJob* job) {
  using Body = void (*)(ThreadJob*);
  Body body = nullptr;
  switch (job->kind) {
    case Atlas::MakeFourCC("BKEG"):
      body = BakeEdgeJob;
      break;
    case Atlas::MakeFourCC("PHBK"):
      body = BakePhotonJob;
      break;
    case Atlas::MakeFourCC("PHOT"):
      Shoot1Photon_MP(job);
      return;
    default:
      DebugText("Unkbown Job");
      return;
  }
  // Only the photon maps queue these kinds, and they come with their bodies.
  if (body) body(job);
}

void LockSpin(std::int32_t* lock) {
  std::atomic_ref<std::int32_t> word(*lock);
  while (word.exchange(1, std::memory_order_acquire) != 0) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

void UnlockSpin(std::int32_t* lock) { std::atomic_ref<std::int32_t>(*lock).store(0, std::memory_order_release); }
