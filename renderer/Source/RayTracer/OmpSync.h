#pragma once
// OpenMP locks and region edges made visible to ThreadSanitizer.  The GCC
// OpenMP runtime is not instrumented, so without these marks every hand-over
// through an omp lock or a region's start and end looks like a race.  They
// cost nothing in other builds.
#include <omp.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
inline void SyncRelease(void* token) { __tsan_release(token); }
inline void SyncAcquire(void* token) { __tsan_acquire(token); }
#else
inline void SyncRelease(void*) {}
inline void SyncAcquire(void*) {}
#endif

inline void LockOmp(omp_lock_t* lock) {
  omp_set_lock(lock);
  SyncAcquire(lock);
}
inline void UnlockOmp(omp_lock_t* lock) {
  SyncRelease(lock);
  omp_unset_lock(lock);
}

// A barrier of the calling thread's region that ThreadSanitizer sees hand
// over what each thread wrote before it.
inline void MarkedBarrier(void* token) {
  SyncRelease(token);
#pragma omp barrier
  SyncAcquire(token);
}
