// The GCC OpenMP runtime is not built with ThreadSanitizer, so the order it
// gives (a region's start and end, a barrier, a critical section) is
// invisible to it: a team's threads are reused from region to region, and
// what the master wrote before a region or a thread wrote before a barrier
// looks raced by the threads after it.  In ThreadSanitizer builds the
// entries the compiler calls are wrapped here and pass that order on as
// release and acquire marks; other builds have none of this.
#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdlib>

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
