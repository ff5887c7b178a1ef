// The GCC OpenMP runtime is not built with ThreadSanitizer, so the order it
// gives (a region's start and end, a barrier, a critical section) is
// invisible to it: a team's threads are reused from region to region, and
// what the master wrote before a region or a thread wrote before a barrier
// looks raced by the threads after it.  In ThreadSanitizer builds the
// entries the compiler calls are wrapped here and pass that order on as
// release and acquire marks; other builds have none of this.  A task's data
// goes to the runtime behind a header of its own: the task's mark and the
// mark its end is released on (its region's, which a taskwait, a barrier
// and the region's end acquire).
#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using RegionFn = void (*)(void*);

// A region of the team: the compiler's outlined body and its data.  Its
// address is the mark of the region's start and end.
struct Region {
  RegionFn fn;
  void* data;
};

// The innermost region the thread works in, whose barriers it passes.
thread_local Region* tRegion = nullptr;
int gOutsideRegions = 0;
int gCritical = 0;

template <class Fn>
Fn Next(const char* name) {
  void* entry = dlsym(RTLD_NEXT, name);
  if (!entry) std::abort();
  return reinterpret_cast<Fn>(entry);
}

void Enter(void* p) {
  auto* region = static_cast<Region*>(p);
  __tsan_acquire(region);
  Region* outer = tRegion;
  tRegion = region;
  region->fn(region->data);
  tRegion = outer;
  __tsan_release(region);
}

void* BarrierMark() { return tRegion ? static_cast<void*>(tRegion) : &gOutsideRegions; }

// Runs a team through `start` (the runtime's entry, given the wrapped body).
template <class Start>
void RunTeam(RegionFn fn, void* data, Start start) {
  Region region{fn, data};
  __tsan_release(&region);
  start(Enter, &region);
  __tsan_acquire(&region);
}

// What the runtime copies for a task: the header, then the task's own data
// at `offset`.
struct TaskHeader {
  RegionFn fn;
  void* endMark;
  long offset;
};

// What the wrapped task gives the runtime to copy from.
struct TaskSource {
  RegionFn fn;
  void (*copy)(void*, void*);
  void* data;
  long size;
  long offset;
  void* endMark;
};

// Runs on the thread that makes the task, before the task can start.
void CopyTask(void* to, void* from) {
  const auto* source = static_cast<const TaskSource*>(from);
  auto* header = static_cast<TaskHeader*>(to);
  header->fn = source->fn;
  header->endMark = source->endMark;
  header->offset = source->offset;
  char* data = static_cast<char*>(to) + source->offset;
  if (source->copy)
    source->copy(data, source->data);
  else
    std::memcpy(data, source->data, static_cast<std::size_t>(source->size));
  __tsan_release(to);
}

void RunTask(void* p) {
  __tsan_acquire(p);
  const auto* header = static_cast<const TaskHeader*>(p);
  header->fn(static_cast<char*>(p) + header->offset);
  __tsan_release(header->endMark);
}

template <class Fn>
void PassBarrier(Fn real) {
  void* mark = BarrierMark();
  __tsan_release(mark);
  real();
  __tsan_acquire(mark);
}

}  // namespace

extern "C" {

void GOMP_parallel(RegionFn fn, void* data, unsigned threads, unsigned flags) {
  static const auto real = Next<void (*)(RegionFn, void*, unsigned, unsigned)>("GOMP_parallel");
  RunTeam(fn, data, [&](RegionFn wrapped, void* region) { real(wrapped, region, threads, flags); });
}

void GOMP_parallel_loop_nonmonotonic_dynamic(RegionFn fn, void* data, unsigned threads, long start, long end,
                                             long incr, long chunk, unsigned flags) {
  static const auto real = Next<void (*)(RegionFn, void*, unsigned, long, long, long, long, unsigned)>(
      "GOMP_parallel_loop_nonmonotonic_dynamic");
  RunTeam(fn, data, [&](RegionFn wrapped, void* region) {
    real(wrapped, region, threads, start, end, incr, chunk, flags);
  });
}

void GOMP_barrier() {
  static const auto real = Next<void (*)()>("GOMP_barrier");
  PassBarrier(real);
}

void GOMP_loop_end() {
  static const auto real = Next<void (*)()>("GOMP_loop_end");
  PassBarrier(real);
}

void GOMP_task(RegionFn fn, void* data, void (*copy)(void*, void*), long size, long align, bool ifClause,
               unsigned flags, void** depend, int priority, void* detach) {
  static const auto real =
      Next<void (*)(RegionFn, void*, void (*)(void*, void*), long, long, bool, unsigned, void**, int, void*)>(
          "GOMP_task");
  const long headerAlign = std::max<long>(align, alignof(TaskHeader));
  const long offset = (long(sizeof(TaskHeader)) + headerAlign - 1) / headerAlign * headerAlign;
  TaskSource source{fn, copy, data, size, offset, BarrierMark()};
  real(RunTask, &source, CopyTask, offset + size, headerAlign, ifClause, flags, depend, priority, detach);
}

void GOMP_taskwait() {
  static const auto real = Next<void (*)()>("GOMP_taskwait");
  real();
  __tsan_acquire(BarrierMark());
}

void GOMP_critical_start() {
  static const auto real = Next<void (*)()>("GOMP_critical_start");
  real();
  __tsan_acquire(&gCritical);
}

void GOMP_critical_end() {
  static const auto real = Next<void (*)()>("GOMP_critical_end");
  __tsan_release(&gCritical);
  real();
}

}  // extern "C"
#endif
