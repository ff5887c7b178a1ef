#include "farm/slave_block/camera_block.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "base/files/fs_folders.h"

namespace {

// A key of this test process alone, so parallel tests never share a block.
std::int32_t TestKey(int n) { return 100000 + (::getpid() % 100000) * 10 + n; }

bool NameExists(std::int32_t key) {
  const int fd = ::shm_open(Comm_SharedMem::MappingName(key).c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

const unsigned char* Counted(const char* text, unsigned char (&buffer)[256]) {
  buffer[0] = static_cast<unsigned char>(std::strlen(text));
  std::memcpy(buffer + 1, text, buffer[0]);
  return buffer;
}

std::string PrefsPath() {
  Atlas::FS_Locator folder;
  Atlas::FS_ProgramPreferencesFolder(kSlaveProgramName, folder);
  return folder.PathString() + "/" + kSlavePrefsName;
}

// Every test of this program shares one HOME; these tests remove, spoil and
// replace the port file, so each gets a configuration folder of its own.
class SlavePortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/portXXXXXX";
    std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", scratch_.c_str(), 1);
  }
  void TearDown() override {
    if (oldConfig_) ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
  }

 private:
  std::string scratch_;
  std::optional<std::string> oldConfig_;
};

}  // namespace

TEST_F(SlavePortTest, KeyFollowsThePortFile) {
  std::remove(PrefsPath().c_str());
  EXPECT_EQ(ReadSlavePort(), 1616);
  EXPECT_EQ(Rs_CameraBlockKey(ReadSlavePort()), 14775);
  WriteSlavePort(2000);
  EXPECT_EQ(ReadSlavePort(), 2000);
  EXPECT_EQ(Rs_CameraBlockKey(2000), 15159);
  EXPECT_EQ(Comm_SharedMem::MappingName(15159), "/Mem15159." + std::to_string(::getuid()));
  EXPECT_EQ(Comm_SharedMem::MutexName(15159), "Mutex15159");
  // Six bytes: version 1 and the port, big-endian.
  std::ifstream in(PrefsPath(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, std::string("\0\0\0\1\x07\xD0", 6));
  std::remove(PrefsPath().c_str());
}

TEST_F(SlavePortTest, ForeignOrShortFilesAreRefused) {
  const std::string cases[] = {std::string("\0\0\0\2\x07\xD0", 6), std::string("\0\0\0\1\x07", 5), std::string()};
  WriteSlavePort(1616);  // makes the folder
  for (const std::string& bytes : cases) {
    std::ofstream(PrefsPath(), std::ios::binary) << bytes;
    EXPECT_THROW(ReadSlavePort(), Rs_ExceptionX) << bytes.size();
  }
  std::remove(PrefsPath().c_str());
}

TEST_F(SlavePortTest, AFifoInPlaceOfTheFileIsRefusedAtOnce) {
  WriteSlavePort(1616);  // makes the folder
  std::remove(PrefsPath().c_str());
  ASSERT_EQ(::mkfifo(PrefsPath().c_str(), 0600), 0);
  // In a child: a read that waits for a writer would never come back.
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(5);
    try {
      ReadSlavePort();
    } catch (const Rs_ExceptionX&) {
      ::_exit(0);
    }
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::remove(PrefsPath().c_str());
}

TEST(SharedMemTest, FirstOpenerZeroFillsAndTheLastCloserRemovesTheName) {
  const std::int32_t key = TestKey(1);
  {
    Comm_SharedMem a;
    a.Open(kCameraBlockSize, key);
    EXPECT_EQ(a.Size(), kCameraBlockSize);
    for (std::uint32_t i = 0; i < kCameraBlockSize; ++i) ASSERT_EQ(a.Data()[i], 0) << i;
    a.Data()[535] = 7;
    {
      Comm_SharedMem b;
      b.Open(kCameraBlockSize, key);
      EXPECT_EQ(b.Data()[535], 7);
      // A block smaller than asked for is refused.
      Comm_SharedMem c;
      EXPECT_THROW(c.Open(kCameraBlockSize + 1, key), Comm_SharedMemX);
    }
    EXPECT_TRUE(NameExists(key));
  }
  EXPECT_FALSE(NameExists(key));
  // A new opener starts afresh.
  Comm_SharedMem d;
  d.Open(kCameraBlockSize, key);
  EXPECT_EQ(d.Data()[535], 0);
}

TEST(SharedMemTest, LockIsReentrantForItsThreadAndExclusiveForOthers) {
  Comm_SharedMem a, b;
  a.Open(16, TestKey(2));
  b.Open(16, TestKey(2));
  a.Lock();
  a.Lock();
  bool other = true;
  std::thread([&] { other = a.TryLock(); }).join();
  EXPECT_FALSE(other);
  EXPECT_FALSE(b.TryLock());  // a second opener in this process is another holder
  a.Unlock();
  std::thread([&] { other = a.TryLock(); }).join();
  EXPECT_FALSE(other);
  a.Unlock();
  EXPECT_TRUE(b.TryLock());
  b.Unlock();
}

TEST(SharedMemTest, LockersOfOneOpenerAndOfAnotherExcludeEachOther) {
  // Two threads share one opener, a third has its own: every count survives.
  Comm_SharedMem a, b;
  a.Open(16, TestKey(12));
  b.Open(16, TestKey(12));
  auto count = [](Comm_SharedMem& mem) {
    for (int i = 0; i < 5000; ++i) {
      Comm_SharedMem::Scoped outer(mem);
      Comm_SharedMem::Scoped inner(mem);
      std::uint32_t n;
      std::memcpy(&n, mem.Data(), 4);
      ++n;
      std::memcpy(mem.Data(), &n, 4);
    }
  };
  std::thread t1(count, std::ref(a)), t2(count, std::ref(a)), t3(count, std::ref(b));
  t1.join();
  t2.join();
  t3.join();
  std::uint32_t n;
  std::memcpy(&n, b.Data(), 4);
  EXPECT_EQ(n, 15000u);
}

TEST(SharedMemTest, ALockHeldByADeadProcessPassesToTheNextLocker) {
  const std::int32_t key = TestKey(3);
  Comm_SharedMem parent;
  parent.Open(16, key);
  const pid_t child = ::fork();
  if (child == 0) {
    Comm_SharedMem mem;
    mem.Open(16, key);
    mem.Lock();
    mem.Data()[0] = 9;
    ::_exit(0);  // dies holding the lock
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_TRUE(parent.TryLock());
  EXPECT_EQ(parent.Data()[0], 9);
  parent.Unlock();
  parent.Lock();  // consistent again: later locks work as usual
  parent.Unlock();
}

TEST(SharedMemTest, APeersSizeWordNeverMovesTheLock) {
  // The size word lies in the block, where the other process may write anything.
  const std::int32_t key = TestKey(6);
  Comm_SharedMem a, b;
  a.Open(kCameraBlockSize, key);
  b.Open(kCameraBlockSize, key);
  const std::uint32_t forged = 0xFFFFFF00u;
  std::memcpy(a.Data() - 4, &forged, 4);
  EXPECT_EQ(b.Size(), kCameraBlockSize);
  b.Lock();
  EXPECT_FALSE(a.TryLock());
  b.Unlock();
  EXPECT_TRUE(a.TryLock());
  a.Unlock();
  b.Close();
  a.Close();
  EXPECT_FALSE(NameExists(key));
}

TEST(SharedMemTest, ABlockOthersCanReachIsRefused) {
  // Another user may make this user's name first in the shared folder, or
  // leave it open to others: such a block is not taken.
  struct Case {
    const char* what;
    bool otherOwner;
    mode_t mode;
  };
  const Case cases[] = {{"another owner", true, 0600}, {"open to others", false, 0666}, {"group", false, 0660}};
  int n = 0;
  for (const Case& c : cases) {
    const std::int32_t key = TestKey(7 + n++);
    Comm_SharedMem first;
    first.Open(16, key);
    const int fd = ::shm_open(Comm_SharedMem::MappingName(key).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchmod(fd, c.mode), 0);
    if (c.otherOwner && ::fchown(fd, 65534, 65534) != 0) {
      ::close(fd);
      continue;  // not permitted here: only root can play another user
    }
    ::close(fd);
    Comm_SharedMem second;
    EXPECT_THROW(second.Open(16, key), Comm_SharedMemX) << c.what;
  }
}

TEST(SharedMemTest, ABlockItsCreatorNeverFinishedIsMadeAfresh) {
  // The creator died after making the name: before sizing it, or after
  // sizing it but before marking it ready.
  const std::uint32_t lengths[] = {0, 4096};
  int n = 0;
  for (const std::uint32_t length : lengths) {
    const std::int32_t key = TestKey(10 + n++);
    const int fd = ::shm_open(Comm_SharedMem::MappingName(key).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, length), 0);
    ::close(fd);
    Comm_SharedMem a, b;
    ASSERT_NO_THROW(a.Open(kCameraBlockSize, key)) << length;
    EXPECT_EQ(a.Size(), kCameraBlockSize);
    a.Data()[0] = 5;
    b.Open(kCameraBlockSize, key);  // the new block is one that others find
    EXPECT_EQ(b.Data()[0], 5);
    EXPECT_TRUE(b.TryLock());
    b.Unlock();
  }
}

TEST(SharedMemTest, AControlAreaAPeerWroteOverStillCloses) {
  // Everything after the payload (the lock among it) is the peer's to spoil:
  // locking raises, and closing (as a destructor does) must not.
  const std::int32_t key = TestKey(13);
  Comm_SharedMem a, b;
  a.Open(16, key);
  b.Open(16, key);
  const int fd = ::shm_open(Comm_SharedMem::MappingName(key).c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  struct stat st{};
  ASSERT_EQ(::fstat(fd, &st), 0);
  ::close(fd);
  std::memset(a.Data() + 16, 0xFF, static_cast<std::size_t>(st.st_size) - 4 - 16);
  EXPECT_THROW(b.Lock(), Comm_SharedMemX);
  EXPECT_NO_THROW(b.Close());
  EXPECT_FALSE(b.IsOpen());
  EXPECT_NO_THROW(a.Close());
  ::shm_unlink(Comm_SharedMem::MappingName(key).c_str());
}

TEST(CameraBlockTest, AttachChecksTheOtherSidesFormat) {
  Rs_CameraBlock slave, renderer;
  Rs_CameraBlock_OpenKey(slave, TestKey(4));
  Rs_CameraBlock_OpenKey(renderer, TestKey(4));
  EXPECT_FALSE(Rs_CameraBlock_IsSlaveAttached(renderer));
  Rs_CameraBlock_AttachRenderer(renderer);
  EXPECT_NO_THROW(Rs_CameraBlock_AttachSlave(slave));
  EXPECT_TRUE(Rs_CameraBlock_IsSlaveAttached(renderer));
  // A renderer of format 3: the slave's attach writes its bytes, then raises.
  renderer.mem.Data()[kCBRendererFormat] = 3;
  slave.mem.Data()[kCBSlaveAttached] = 0;
  EXPECT_THROW(Rs_CameraBlock_AttachSlave(slave), Rs_ExceptionX);
  EXPECT_EQ(slave.mem.Data()[kCBSlaveAttached], 1);
  EXPECT_EQ(slave.mem.Data()[kCBSlaveFormat], 4);
  // A slave of format 3 makes the renderer's attach raise.
  slave.mem.Data()[kCBSlaveFormat] = 3;
  EXPECT_THROW(Rs_CameraBlock_AttachRenderer(renderer), Rs_ExceptionX);
}

TEST(CameraBlockTest, ReadResultTellsTheRendersState) {
  Rs_CameraBlock slave, renderer;
  Rs_CameraBlock_OpenKey(slave, TestKey(5));
  Rs_CameraBlock_OpenKey(renderer, TestKey(5));
  Rs_CameraBlock_AttachSlave(slave);
  Rs_CameraBlock_AttachRenderer(renderer);
  Rs_CameraBlockResult r;
  unsigned char text[256];
  Rs_CameraBlock_RequestRender(slave, true);
  EXPECT_TRUE(Rs_CameraBlock_IsRenderRequested(renderer));
  EXPECT_EQ(Rs_CameraBlock_ReadResult(slave, r), kRenderRunning);
  EXPECT_TRUE(r.renderRequested);
  EXPECT_TRUE(r.rendererAttached);
  Rs_CameraBlock_SetProgressText(renderer, Counted("Rendering Frame", text));
  Rs_CameraBlock_SetRenderDone(renderer, true);
  EXPECT_EQ(Rs_CameraBlock_ReadResult(slave, r), kRenderDone);
  EXPECT_EQ(r.progressText, "Rendering Frame");
  // A new request clears the done mark.
  Rs_CameraBlock_RequestRender(slave, true);
  EXPECT_EQ(Rs_CameraBlock_ReadResult(slave, r), kRenderRunning);
  Rs_CameraBlock_SetRendererAborted(renderer);
  EXPECT_EQ(Rs_CameraBlock_ReadResult(slave, r), kRenderAborted);
  // An error text without a code is an error too.
  Rs_CameraBlock_SetResult(renderer, 0, 0, 0, Counted("trouble", text));
  EXPECT_EQ(Rs_CameraBlock_ReadResult(slave, r), kRenderError);
  Rs_CameraBlock_SetResult(renderer, 46, 0x4354524C, -1, nullptr);
  EXPECT_EQ(Rs_CameraBlock_ReadResult(slave, r), kRenderError);
  EXPECT_EQ(r.errorCode, 46);
  EXPECT_EQ(r.errorValue1, 0x4354524C);
  EXPECT_EQ(r.errorValue2, -1);
  EXPECT_EQ(r.errorText, "");
  // The next attach (and the clearing before each render) forgets the outcome.
  Rs_CameraBlock_ClearOutcome(renderer);
  EXPECT_EQ(Rs_CameraBlock_ReadResult(slave, r), kRenderRunning);
}

TEST(CameraBlockTest, ARenderRequestStartsWithNoOutcomeOfTheLastOne) {
  Rs_CameraBlock slave, renderer;
  Rs_CameraBlock_OpenKey(slave, TestKey(6));
  Rs_CameraBlock_OpenKey(renderer, TestKey(6));
  Rs_CameraBlock_AttachSlave(slave);
  Rs_CameraBlock_AttachRenderer(renderer);
  unsigned char text[256];
  Rs_CameraBlock_SetAbort(slave, true);
  Rs_CameraBlock_SetRendererAborted(renderer);
  Rs_CameraBlock_SetResult(renderer, 46, 1, 2, Counted("the last render failed", text));
  Rs_CameraBlock_SetRenderDone(renderer, true);
  Rs_CameraBlock_RequestRender(slave, true);
  {
    Comm_SharedMem::Scoped lock(slave.mem);
    const unsigned char* b = slave.mem.Data();
    EXPECT_EQ(b[kCBAbortRequest], 0);
    EXPECT_EQ(b[kCBRendererAborted], 0);
    for (std::uint32_t i = kCBErrorCode; i < kCBRenderRequested; ++i) ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[kCBRenderDone], 0);
    EXPECT_EQ(b[kCBRenderRequested], 1);
  }
  // Before the new front end attaches, the block reads as this render, running.
  Rs_CameraBlockResult r;
  EXPECT_EQ(Rs_CameraBlock_ReadResult(slave, r), kRenderRunning);
  EXPECT_FALSE(Rs_CameraBlock_IsAbortRequested(renderer));
}

TEST(SharedMemTest, ThreadsOfOneProcessNeverHoldTheLockTogether) {
  Comm_SharedMem block;
  block.Open(16, TestKey(7));
  std::atomic<int> holders{0};
  std::atomic<bool> overlap{false};
  auto work = [&] {
    for (int i = 0; i < 2000; ++i) {
      Comm_SharedMem::Scoped outer(block);
      Comm_SharedMem::Scoped inner(block);  // nesting within one thread
      if (++holders > 1) overlap = true;
      std::this_thread::yield();
      --holders;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_FALSE(overlap);
}
