#pragma once
// Thread services of the ray tracer: the frame's OpenMP thread count, a job
// queue whose records run later in one parallel loop, a spin lock and the
// shared counter, and the per-thread switches that the shading code reads.
#include <atomic>
#include <cstdint>

// Adds 1 to the counter and answers the value before the addition; unique
// for each caller among concurrent threads.
std::uint32_t AtomicIncC(std::atomic<std::uint32_t>* counter);

// One byte per render thread, set while the thread casts the rays of a GI
// point; the ray, light and shading code take their GI forms then.  Null
// (all clear) outside a frame; the ray tracer's frame set-up makes it.
extern std::uint8_t* GIRayActive;
// One byte per render thread, set while the thread runs a blurred ray or an
// antialiased secondary-ray stage, so that rays inside it do not blur again.
extern std::uint8_t* BlurRayActive;
// One byte per render thread, set while the thread traces rays that the
// scene's lights do not light.  Null (all clear) until the ray tracer's frame
// set-up makes it.
extern std::uint8_t* NoLightsActive;
// Per render thread, while light evaluation runs for one light only: that
// light, and how a shader's light loop goes on after it (0 it ends, 1 with
// every following light, otherwise with the following lights of negative
// kind).  Null (no thread restricted) outside a frame; the ray tracer's
// frame set-up makes it, every thread unrestricted.
struct SingleLightState {
  struct LightRec* light;
  std::int32_t mode;
  // Each thread sets its own at every area-light point: the next thread's
  // lies a cache line further on (the frame's blocks are 16-byte aligned).
  std::uint8_t spacer[48] = {};
};
static_assert(sizeof(SingleLightState) == 64);
extern SingleLightState* SingleLightActive;

inline bool ThreadFlag(const std::uint8_t* flags, std::uint32_t thread) { return flags && flags[thread] != 0; }

// A queued job: its kind, its size in bytes including these two words, then
// its own fields.
struct ThreadJob {
  std::uint32_t kind;
  std::uint32_t size;
};

// The job queue.  The slot array and the data area come from the TVector
// allocation hooks.
struct CThreadControl {
  unsigned char* data = nullptr;  // the batch's records, packed
  std::uint64_t dataSize = 0;
  std::int32_t batches = 0;       // batches run since InitThreads
  ThreadJob** slots = nullptr;    // slot i: job i of the batch
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
};
extern CThreadControl theThreadControl;

constexpr std::uint32_t kJobSlotsInitial = 4096;
constexpr std::uint64_t kJobDataInitial = 524288;

// Sets the frame's OpenMP thread count to the render thread count T, counts
// no batch yet and gives the queue its first slots and data area.  T, or 0
// after a failure ('THRD' 2).
std::int32_t InitThreads();
// Frees the slots and the data area.
void FinishThreads();
// Empties the batch.
void BeginThreads();
// Queues a job of `size` bytes with its kind and size written; null after a
// failure ('THRD' 2), which leaves the queued jobs as they were.  Records
// returned earlier may move: fill each right away.
ThreadJob* PutJob(std::uint32_t kind, std::uint32_t size);
std::uint32_t NumThreadJobs();
// Bytes the queue holds: data size + 8 x slot capacity.
std::uint64_t ThreadJobsSize();
// Runs every queued job once on the frame's threads, counts the batch and
// empties it; nothing when no job is queued.
void EndThreads();
// Runs one job by its kind.
void EvalJob(ThreadJob* job);

// A spin lock is a 32-bit word, 0 free and 1 held, inside what it guards.
// Not recursive; for short critical sections.
void LockSpin(std::int32_t* lock);
void UnlockSpin(std::int32_t* lock);
