#include "farm/slave_block/comm_shared_mem.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "farm/slave_block/comm_exceptions.h"

struct Comm_SharedMem::Control {
  std::atomic<std::uint32_t> ready;
  std::uint32_t openers;  // under the mutex
  std::uint32_t removed;  // under the mutex: the name is gone, open afresh
  std::uint32_t reserved;
  pthread_mutex_t mutex;
};

namespace {

constexpr std::uint32_t kReadyMark = 0x52454459;  // "REDY"
// How long an opener waits for the creator to finish setting the block up.
constexpr int kReadyWaitMs = 2000;

std::size_t ControlOffset(std::uint32_t size) { return (4 + std::size_t(size) + 63) & ~std::size_t(63); }
std::size_t TotalLength(std::uint32_t size) { return ControlOffset(size) + 128; }

// A creator that died before marking its block ready leaves a name no one
// could use again: once the wait is over it is taken away (when it still
// names the same object) so that the next attempt starts afresh.
bool RemoveStale(const std::string& name, int fd) {
  struct stat mine{}, named{};
  if (::fstat(fd, &mine) != 0) return false;
  const int other = ::shm_open(name.c_str(), O_RDONLY, 0);
  if (other < 0) return errno == ENOENT;
  const bool same = ::fstat(other, &named) == 0 && named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
  ::close(other);
  return same && ::shm_unlink(name.c_str()) == 0;
}

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

static_assert(sizeof(pthread_mutex_t) + 16 <= 128, "the control area holds the mutex");

Comm_SharedMem::~Comm_SharedMem() { Close(); }

std::string Comm_SharedMem::MappingName(std::int32_t key) {
  return "/Mem" + std::to_string(key) + "." + std::to_string(::getuid());
}

std::string Comm_SharedMem::MutexName(std::int32_t key) { return "Mutex" + std::to_string(key); }

Comm_SharedMem::Control* Comm_SharedMem::ControlArea() const {
  return reinterpret_cast<Control*>(view_ + ControlOffset(size_));
}

unsigned char* Comm_SharedMem::Data() const { return view_ ? view_ + 4 : nullptr; }

std::uint32_t Comm_SharedMem::Size() const { return view_ ? size_ : 0; }

namespace {

std::uint32_t SizeWord(const unsigned char* view) {
  std::uint32_t size;
  std::memcpy(&size, view, 4);
  return size;
}

}  // namespace

void Comm_SharedMem::Open(std::uint32_t size, std::int32_t key) {
  Close();
  const std::string name = MappingName(key);
  bool staleRemoved = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    Descriptor d;
    bool creator = true;
    d.fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (d.fd < 0 && errno == EEXIST) {
      creator = false;
      d.fd = ::shm_open(name.c_str(), O_RDWR, 0600);
      if (d.fd < 0 && errno == ENOENT) continue;  // removed meanwhile
    }
    if (d.fd < 0) throw Comm_SharedMemX();
    std::size_t length = 0;
    if (creator) {
      length = TotalLength(size);
      if (::ftruncate(d.fd, static_cast<off_t>(length)) != 0) {
        ::shm_unlink(name.c_str());
        throw Comm_SharedMemX();
      }
    } else {
      // The creator sizes the object right after making it.
      struct stat st{};
      for (int waited = 0;; waited += 5) {
        if (::fstat(d.fd, &st) != 0) throw Comm_SharedMemX();
        // A name of this user's that another user made, or that others may
        // write, is not this user's block.
        if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) throw Comm_SharedMemX();
        if (st.st_size >= 4 + 128) break;
        if (waited >= kReadyWaitMs) break;
        ::usleep(5000);  // real time: the tick source may be a test clock
      }
      if (st.st_size < 4 + 128) {
        if (!staleRemoved && RemoveStale(name, d.fd)) {
          staleRemoved = true;
          continue;
        }
        throw Comm_SharedMemX();
      }
      length = static_cast<std::size_t>(st.st_size);
    }
    void* view = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, d.fd, 0);
    if (view == MAP_FAILED) {
      if (creator) ::shm_unlink(name.c_str());
      throw Comm_SharedMemX();
    }
    view_ = static_cast<unsigned char*>(view);
    length_ = length;
    name_ = name;
    if (creator) {
      std::memcpy(view_, &size, 4);  // the payload is zero already
      size_ = size;
      Control* c = ControlArea();
      pthread_mutexattr_t a;
      pthread_mutexattr_init(&a);
      pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
      pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
      const int r = pthread_mutex_init(&c->mutex, &a);
      pthread_mutexattr_destroy(&a);
      if (r != 0) {
        ::munmap(view_, length_);
        view_ = nullptr;
        ::shm_unlink(name.c_str());
        throw Comm_SharedMemX();
      }
      c->openers = 1;
      c->ready.store(kReadyMark, std::memory_order_release);
      return;
    }
    // An opener: the block must be complete and large enough.
    bool ready = false;
    for (int waited = 0;; waited += 5) {
      const std::uint32_t have = SizeWord(view_);
      if (have != 0 && ControlOffset(have) + 128 <= length_ &&
          reinterpret_cast<Control*>(view_ + ControlOffset(have))->ready.load(std::memory_order_acquire) ==
              kReadyMark) {
        size_ = have;
        ready = true;
        break;
      }
      if (waited >= kReadyWaitMs) break;
      ::usleep(5000);  // real time: the tick source may be a test clock
    }
    if (!ready || size_ < size) {
      ::munmap(view_, length_);
      view_ = nullptr;
      size_ = 0;
      if (!ready && !staleRemoved && RemoveStale(name, d.fd)) {
        staleRemoved = true;
        continue;
      }
      throw Comm_SharedMemX();
    }
    LockMutex();
    Control* c = ControlArea();
    if (c->removed) {
      // The last closer took the name away after we opened it: start again.
      pthread_mutex_unlock(&c->mutex);
      ::munmap(view_, length_);
      view_ = nullptr;
      size_ = 0;
      continue;
    }
    ++c->openers;
    pthread_mutex_unlock(&c->mutex);
    return;
  }
  throw Comm_SharedMemX();
}

void Comm_SharedMem::Close() {
  if (!view_) return;
  if (owner_.load() == std::this_thread::get_id()) {
    depth_ = 1;
    Unlock();
  }
  // A lock the other process spoiled cannot be taken: the view goes all the
  // same (this also runs in the destructor), the count stays as it is.
  bool locked = true;
  try {
    LockMutex();
  } catch (const Comm_SharedMemX&) {
    locked = false;
  }
  if (locked) {
    Control* c = ControlArea();
    if (c->openers > 0) --c->openers;
    if (c->openers == 0) {
      c->removed = 1;
      ::shm_unlink(name_.c_str());
    }
    pthread_mutex_unlock(&c->mutex);
  }
  ::munmap(view_, length_);
  view_ = nullptr;
  length_ = 0;
  size_ = 0;
}

void Comm_SharedMem::LockMutex() {
  const int r = pthread_mutex_lock(&ControlArea()->mutex);
  if (r == EOWNERDEAD) {
    pthread_mutex_consistent(&ControlArea()->mutex);
  } else if (r != 0) {
    throw Comm_SharedMemX();
  }
}

void Comm_SharedMem::Lock() {
  if (!view_) throw Comm_SharedMemX();
  if (owner_.load() == std::this_thread::get_id()) {
    ++depth_;
    return;
  }
  LockMutex();
  owner_.store(std::this_thread::get_id());
  depth_ = 1;
}

void Comm_SharedMem::Unlock() {
  if (!view_ || owner_.load() != std::this_thread::get_id()) return;
  if (--depth_ == 0) {
    owner_.store(std::thread::id());
    pthread_mutex_unlock(&ControlArea()->mutex);
  }
}

bool Comm_SharedMem::TryLock() {
  if (!view_) throw Comm_SharedMemX();
  if (owner_.load() == std::this_thread::get_id()) {
    ++depth_;
    return true;
  }
  const int r = pthread_mutex_trylock(&ControlArea()->mutex);
  if (r == EOWNERDEAD) {
    pthread_mutex_consistent(&ControlArea()->mutex);
  } else if (r != 0) {
    return false;
  }
  owner_.store(std::this_thread::get_id());
  depth_ = 1;
  return true;
}
