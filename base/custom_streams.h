#pragma once
// The byte streams of custom shader data: CStream only counts the bytes a
// writer would produce; CMemStream reads and writes a caller's byte range.
// Values moved by Read and Write are big-endian in the stream; ReadBlk and
// WriteBlk move bytes as they are.  Errors are sticky: after the first
// overrun every operation does nothing until the stream is made anew.
#include <cstdint>

class CStream {
 public:
  static constexpr std::int32_t kReadPastEnd = -2;
  static constexpr std::int32_t kWritePastEnd = -3;

  virtual void Seek(std::int32_t position) { position_ = position; }
  virtual std::int64_t GetSize() { return 0; }
  virtual std::int32_t GetPos() { return position_; }
  virtual void Read(void*, std::int32_t n) { Count(n); }
  virtual void Write(const void*, std::int32_t n) { Count(n); }
  virtual bool NextTag(std::int32_t tag);
  virtual void ReadBlk(void*, std::int32_t n) { Count(n); }
  virtual void WriteBlk(const void*, std::int32_t n) { Count(n); }

  std::int32_t Error() const { return error_; }

  // Typed forms of Read and Write for 2-, 4- and 8-byte values.
  template <class T>
  void ReadValue(T* value) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    Read(value, sizeof(T));
  }
  template <class T>
  void WriteValue(T value) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    Write(&value, sizeof(T));
  }

 protected:
  void Count(std::int32_t n) {
    if (error_ == 0) position_ += n;
  }
  std::int32_t error_ = 0;
  std::int32_t position_ = 0;
};

class CMemStream : public CStream {
 public:
  CMemStream(void* start, std::int64_t length)
      : cursor_(static_cast<std::uint8_t*>(start)), end_(static_cast<std::uint8_t*>(start) + length) {}

  std::int64_t GetSize() override { return end_ - cursor_; }
  void Read(void* destination, std::int32_t n) override;
  void Write(const void* source, std::int32_t n) override;
  bool NextTag(std::int32_t tag) override;
  void ReadBlk(void* destination, std::int32_t n) override;
  void WriteBlk(const void* source, std::int32_t n) override;

 private:
  // Whether n more bytes fit; sets the error otherwise.
  bool Fits(std::int32_t n, std::int32_t error);
  std::uint8_t* cursor_;
  std::uint8_t* end_;
};
