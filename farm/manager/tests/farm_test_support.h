/*
 * Builds the input of the farm's tests and controls their surroundings, undoing its changes
 * afterwards. ScratchTest removes its folder in TearDown, and both clocks put back the tick source
 * they replaced when they are destroyed. That source and the clocks' times are shared by the whole
 * process, so clocks that overlap must end in the reverse order of their creation.
 */
#pragma once
// Scratch folders, files by their bytes, big-endian byte builders, and a
// tick source whose time a test moves ahead.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/files/fs_locator.h"
#include "base/ticks.h"

namespace farm_test {

using Bytes = std::vector<std::uint8_t>;

inline Atlas::FS_Locator Loc(const std::string& path, std::uint32_t kind = 0) {
  Atlas::FS_Locator l(path.c_str());
  l.SetKind(kind);
  return l;
}

// A file that cannot be opened gives empty bytes, just as an empty file does.
inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteFile(const std::string& path, const std::string& text) { WriteFile(path, Bytes(text.begin(), text.end())); }

// Big-endian values appended one by one.
class ByteBuilder {
 public:
  // Keeps the low eight bits, so the wider methods can pass values on unmasked. U32(0x12345678)
  // calls U16(0x1234) and then U16 with the whole value, which appends 0x56 and 0x78.
  ByteBuilder& U8(std::uint32_t v) {
    bytes_.push_back(std::uint8_t(v));
    return *this;
  }
  ByteBuilder& U16(std::uint32_t v) { return U8(v >> 8).U8(v); }
  ByteBuilder& U32(std::uint32_t v) { return U16(v >> 16).U16(v); }
  ByteBuilder& Text(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  ByteBuilder& Append(const Bytes& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  ByteBuilder& Zeros(std::size_t n) {
    bytes_.insert(bytes_.end(), n, 0);
    return *this;
  }
  std::size_t Size() const { return bytes_.size(); }
  const Bytes& Get() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A word that would run past the end gives a marker value, so a test on a file that is too short
// fails its comparison instead of reading out of bounds.
inline std::uint32_t Word(const Bytes& b, std::size_t at) { return at + 4 <= b.size() ? Atlas::LoadBE32(b.data() + at) : 0xDEADBEEF; }

// A folder of its own per test, removed afterwards (ends with '/').
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/farmXXXXXX";
    std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
    // mkdtemp replaces the six X in place, which is why it gets the string's own buffer; `pattern`
    // then holds the folder's real name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern + "/";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
  }
  const std::string& Scratch() const { return scratch_; }

 private:
  std::string scratch_;
};

// The monotonic clock moved ahead by an offset the test sets; waits are real.
class ShiftedClock {
 public:
  ShiftedClock() { previous_ = FWSetTickSource({Now, Sleep}); }
  ~ShiftedClock() {
    FWSetTickSource(previous_);
    // The offset outlives the object, so it is cleared for the next test's clock.
    Offset() = 0;
  }
  static void Advance(std::uint64_t seconds) { Offset() += seconds * 1000000000ull; }
  static std::atomic<std::uint64_t>& Offset() {
    static std::atomic<std::uint64_t> offset{0};
    return offset;
  }

 private:
  // Reads the monotonic source directly; going through the installed source would lead back here.
  static std::uint64_t Now() { return FWMonotonicTickSource().nowNanoseconds() + Offset().load(); }
  static void Sleep(std::uint64_t ns) { FWMonotonicTickSource().sleepNanoseconds(ns); }
  FWTickSource previous_;
};

// A clock that stands still until the test moves it.
class FrozenClock {
 public:
  FrozenClock() {
    Now() = 1000000000000ull;
    // A sleep returns at once and moves the time on by its length, so code that waits for a
    // deadline reaches it without real delay.
    previous_ = FWSetTickSource({[] { return Now().load(); }, [](std::uint64_t ns) { Now() += ns; }});
  }
  ~FrozenClock() { FWSetTickSource(previous_); }
  // A tick is a sixtieth of a second, 50000000 / 3 ns. Adding 2 rounds up, so the time never falls
  // short of the ticks asked for: 1 tick adds 16666667 ns, 3 ticks add exactly 50000000.
  static void AdvanceTicks(std::uint32_t ticks) { Now() += (std::uint64_t(ticks) * 50000000ull + 2) / 3; }
  static std::atomic<std::uint64_t>& Now() {
    static std::atomic<std::uint64_t> now{0};
    return now;
  }

 private:
  FWTickSource previous_;
};

}  // namespace farm_test
