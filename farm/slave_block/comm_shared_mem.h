#pragma once
// A named block of shared memory with its own lock, for two programs of one
// user on one machine.  The POSIX object "/Mem<key>.<uid>" (mode 0600) holds
// a native 32-bit size word, the payload and, after it, the control area: a
// robust process-shared mutex (the block's "Mutex<key>"), the count of
// processes that have the block open, and marks for "ready" and "removed".
// The creator (O_EXCL) sets the mutex up before it marks the block ready;
// the last closer removes the name, so a later opener starts afresh.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class Comm_SharedMem {
 public:
  Comm_SharedMem() = default;
  ~Comm_SharedMem();
  Comm_SharedMem(const Comm_SharedMem&) = delete;
  Comm_SharedMem& operator=(const Comm_SharedMem&) = delete;

  // Opens the block of the key or creates it zero-filled; an existing block
  // must hold at least `size` payload bytes.  Raises Comm_SharedMemX.
  void Open(std::uint32_t size, std::int32_t key);
  bool IsOpen() const { return view_ != nullptr; }
  // Unmaps the view; the last process to close removes the name.
  void Close();

  // Re-entrant for the holding thread.  A holder that died leaves the mutex
  // to the next locker, which takes the block as it stands.
  void Lock();
  void Unlock();
  // False when another thread or process holds the lock.
  bool TryLock();

  unsigned char* Data() const;
  std::uint32_t Size() const;

  // The object's name for a key: "/Mem<key>.<uid>".
  static std::string MappingName(std::int32_t key);
  // The lock's name, for messages: "Mutex<key>".
  static std::string MutexName(std::int32_t key);

  class Scoped {
   public:
    explicit Scoped(Comm_SharedMem& mem) : mem_(mem) { mem_.Lock(); }
    ~Scoped() { mem_.Unlock(); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

   private:
    Comm_SharedMem& mem_;
  };

 private:
  struct Control;
  Control* ControlArea() const;
  // Takes the mutex itself (not re-entrant); recovers a dead holder's lock.
  void LockMutex();

  unsigned char* view_ = nullptr;
  std::size_t length_ = 0;
  // The payload size as checked at open: the word in the block is the other
  // process's to overwrite, so the control area is never found through it.
  std::uint32_t size_ = 0;
  std::string name_;
  std::atomic<std::thread::id> owner_{};
  std::uint32_t depth_ = 0;
};
