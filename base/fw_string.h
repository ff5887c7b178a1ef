#pragma once
// Framework strings: one abstract base holding a character pointer and a
// length (always NUL-terminated), and two storage families: FWStr<N> holds up
// to N characters inline and silently cuts longer texts; FWDynamicString
// grows on the heap in steps of 32 bytes. Text is UTF-8.
#include <cstdint>

class FWString {
 public:
  virtual ~FWString() = default;

  // Makes the string n characters long (a fixed string clamps n) and writes
  // the NUL at the new length; characters past the old length are undefined.
  virtual void SetLength(std::uint32_t n) = 0;
  // Makes room for n characters without changing the length.
  virtual void Reserve(std::uint32_t /*n*/) {}

  const char* Data() const { return data_; }
  char* Data() { return data_; }
  const char* CString() const { return data_; }
  std::uint32_t Length() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  char operator[](std::uint32_t i) const { return data_[i]; }

  void Set(const void* bytes, std::uint32_t n);
  void Set(const char* text);  // a null pointer leaves the string unchanged
  FWString& operator=(const FWString& text);
  FWString& operator=(const char* text);
  FWString& operator+=(const FWString& text);
  FWString& operator+=(const char* text);
  FWString& operator+=(char c);
  void Append(const FWString& text);
  void AppendCString(const char* text);  // a null pointer is ignored
  void AppendChar(char c);
  void CopyTo(FWString& out) const;

  // out := the characters from index from to index to, both included.
  void Substring(std::uint32_t from, std::uint32_t to, FWString& out) const;
  // Removes the characters from index from up to, not including, index to.
  void Erase(std::uint32_t from, std::uint32_t to);
  // Replaces the characters from index from up to, not including, index to.
  void Replace(const FWString& text, std::uint32_t from, std::uint32_t to);

  bool Compare(const FWString& text) const;
  bool Compare(const char* text) const;
  bool operator==(const FWString& text) const { return Compare(text); }
  bool operator==(const char* text) const { return Compare(text); }
  bool operator!=(const FWString& text) const { return !Compare(text); }
  bool operator!=(const char* text) const { return !Compare(text); }
  bool operator<(const FWString& text) const;

  std::int32_t ToLong() const;
  double ToDouble() const;  // always a value a 32-bit float can hold
  void SetNumber(std::int32_t value);
  void SetNumberPadded(std::int32_t value, int width);
  void SetNumberWithSeparators(std::int32_t count);
  void SetFloat(double value, std::int16_t width, std::int16_t precision, bool keepZeros);
  // Replaces the first "^digit" placeholder by value; true when one was found.
  bool SubstituteParam(const FWString& value, int digit);
  // Entry index (from 1) of the resource string list listId; empty when missing.
  void SetFromStringList(int listId, int index);

 protected:
  explicit FWString(char* data) : data_(data) {}
  FWString(const FWString&) = delete;

  char* data_;
  std::uint32_t length_ = 0;
};

template <std::uint32_t N>
class FWStr : public FWString {
 public:
  FWStr() : FWString(buffer_) { buffer_[0] = '\0'; }
  FWStr(const FWStr& text) : FWStr() { Set(text.Data(), text.Length()); }
  FWStr(const FWString& text) : FWStr() { Set(text.Data(), text.Length()); }
  FWStr(const char* text) : FWStr() { Set(text); }
  FWStr(const void* bytes, std::uint32_t n) : FWStr() { Set(bytes, n); }
  FWStr& operator=(const FWStr& text) {
    FWString::operator=(text);
    return *this;
  }
  using FWString::operator=;

  static constexpr std::uint32_t kCapacity = N;

  void SetLength(std::uint32_t n) override {
    length_ = n > N ? N : n;
    buffer_[length_] = '\0';
  }

 private:
  char buffer_[N + 1];
};

class FWDynamicString : public FWString {
 public:
  FWDynamicString();
  FWDynamicString(const FWDynamicString& text);
  FWDynamicString(const FWString& text);
  FWDynamicString(const char* text);
  FWDynamicString(std::uint32_t n, const void* bytes);
  ~FWDynamicString() override;
  FWDynamicString& operator=(const FWDynamicString& text) {
    FWString::operator=(text);
    return *this;
  }
  using FWString::operator=;

  void SetLength(std::uint32_t n) override;
  void Reserve(std::uint32_t n) override;
  std::uint32_t Capacity() const { return capacity_; }

  // The longest text a buffer with a 32-bit size can hold.
  static constexpr std::uint32_t kMaxLength = 0xFFFFFFDFu;
  // Bytes of the buffer that holds n characters: the smallest multiple of 32
  // strictly above n.  Longer texts than kMaxLength throw std::bad_alloc, as an
  // exhausted heap does, instead of wrapping to a small buffer.
  static std::uint32_t CapacityFor(std::uint32_t n);

 private:
  void Reallocate(std::uint32_t capacity);
  std::uint32_t capacity_ = 0;
};

// Reverses the characters of a byte string in place; a multi-byte character
// keeps its bytes in their order.
void ReverseText(char* text, std::uint32_t length);

// Path text in byte buffers, for file names exchanged with other conventions.
std::uint32_t ReplaceColons(char* buffer, std::uint32_t length, char with);
std::uint32_t ReplaceSlashes(char* buffer, std::uint32_t length, char with);
std::uint32_t StripDriveLetter(char* buffer, std::uint32_t length);
void LastPathComponent(const char* buffer, std::uint32_t end, char separator, FWString& out);
