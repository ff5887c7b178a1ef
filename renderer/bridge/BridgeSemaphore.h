#pragma once
// Named counting semaphores of the link (POSIX named semaphores).  Names are
// the link's own ("Host812", "Client4711 (812)"); the system name adds the
// leading "/" and turns any other '/' into '_'.
#include <semaphore.h>

#include <string>

std::string SemaphoreName(const char* name);

class BridgeSemaphore {
 public:
  BridgeSemaphore() = default;
  BridgeSemaphore(const BridgeSemaphore&) = delete;
  BridgeSemaphore& operator=(const BridgeSemaphore&) = delete;
  ~BridgeSemaphore() { Destroy(); }

  // Creates the semaphore with count 0; a stale one of that name is replaced.
  bool Create(const char* name);
  bool Open(const char* name);
  // Waits without time-out; false when the wait failed.
  bool Wait();
  // Waits until the absolute CLOCK_REALTIME time; false on time-out or failure.
  bool WaitUntil(const timespec& deadline);
  void Signal();
  // Closes this handle; the name stays.
  void Destroy();
  // Removes the name; handles already open keep working.
  static void Unlink(const char* name);

  bool IsOpen() const { return semaphore_ != nullptr; }
  // The errno of the last failed Create, Open or Destroy.
  int LastError() const { return error_; }

 private:
  sem_t* semaphore_ = nullptr;
  int error_ = 0;
};
