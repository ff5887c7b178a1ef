/*
 * Wraps one POSIX named semaphore per object: Create or Open gives it a handle, and Destroy closes
 * that handle but leaves the name in the system until Unlink.
 */
#include "renderer/bridge/BridgeSemaphore.h"

#include <fcntl.h>

#include <cerrno>

std::string SemaphoreName(const char* name) {
  std::string s = "/";
  for (const char* p = name; *p; ++p) s.push_back(*p == '/' ? '_' : *p);
  return s;
}

bool BridgeSemaphore::Create(const char* name) {
  Destroy();
  std::string system = SemaphoreName(name);
  // O_EXCL below fails on an existing name, so a leftover is removed first; otherwise its old
  // count could survive.
  sem_unlink(system.c_str());
  sem_t* s = sem_open(system.c_str(), O_CREAT | O_EXCL, 0600, 0);
  if (s == SEM_FAILED) {
    error_ = errno;
    return false;
  }
  semaphore_ = s;
  return true;
}

bool BridgeSemaphore::Open(const char* name) {
  Destroy();
  sem_t* s = sem_open(SemaphoreName(name).c_str(), 0);
  if (s == SEM_FAILED) {
    error_ = errno;
    return false;
  }
  semaphore_ = s;
  return true;
}

bool BridgeSemaphore::Wait() {
  if (!semaphore_) return false;
  // A signal handler can interrupt the wait without a release, so EINTR waits again.
  while (sem_wait(semaphore_) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool BridgeSemaphore::WaitUntil(const timespec& deadline) {
  if (!semaphore_) return false;
  // The deadline is absolute, so retrying after an interruption does not lengthen the wait.
  while (sem_timedwait(semaphore_, &deadline) != 0)
    if (errno != EINTR) return false;
  return true;
}

void BridgeSemaphore::Signal() {
  if (semaphore_) sem_post(semaphore_);
}

void BridgeSemaphore::Destroy() {
  if (semaphore_ && sem_close(semaphore_) != 0) error_ = errno;
  semaphore_ = nullptr;
}

void BridgeSemaphore::Unlink(const char* name) { sem_unlink(SemaphoreName(name).c_str()); }
