// The receiving end of forwarded host-API calls: each argument is taken from
// the call record where its descriptor points, checked to lie wholly inside
// the record (the renderer process wrote every offset), and the program's
// own exported TW_ function is called with it.
#include <dlfcn.h>

#include <array>
#include <bit>
#include <cstring>
#include <tuple>
#include <utility>

#include "base/byte_order.h"
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/process/HostApiIndex.h"

namespace {

constexpr std::uint64_t kRecordSize = kBridgeCommandRecordSize;
constexpr std::uint32_t kDescriptorSize = 16, kDescriptorOffset = 4;

// Descriptors are 16 bytes apart with the data offset 4 bytes in, so argument 2 has its offset at
// byte 36. The word is read as signed, which lets Place refuse a negative offset.
std::int64_t DataOffset(const unsigned char* record, int argument) {
  return static_cast<std::int32_t>(Atlas::LoadLE32(record + kDescriptorSize * argument + kDescriptorOffset));
}

// The argument's data, when `width` bytes of it lie inside the record on an
// `align` boundary; null otherwise.
unsigned char* Place(unsigned char* record, int argument, std::uint64_t width, std::uint64_t align = 1) {
  const std::int64_t offset = DataOffset(record, argument);
  // The sum is made in 64 bits, so a large offset plus a large width cannot wrap round to a small
  // number and pass.
  if (offset < 0 || static_cast<std::uint64_t>(offset) + width > kRecordSize) return nullptr;
  if (static_cast<std::uint64_t>(offset) % align != 0) return nullptr;
  return record + offset;
}

// Loads the little-endian bits as an integer and reinterprets them, so a float or double arrives
// bit for bit and the address needs no alignment.
template <class T>
T LoadValue(const unsigned char* at) {
  if constexpr (sizeof(T) == 1) return std::bit_cast<T>(at[0]);
  else if constexpr (sizeof(T) == 2) return std::bit_cast<T>(Atlas::LoadLE16(at));
  else if constexpr (sizeof(T) == 4) return std::bit_cast<T>(Atlas::LoadLE32(at));
  else return std::bit_cast<T>(Atlas::LoadLE64(at));
}

template <class T>
struct ByValue {
  using Type = T;
  static bool Take(unsigned char* record, int argument, T& value) {
    const unsigned char* at = Place(record, argument, sizeof(T));
    if (at) value = LoadValue<T>(at);
    return at != nullptr;
  }
};

// An address inside the record of `width` elements of T.
template <class T, std::uint64_t Count = 1>
struct ByPlace {
  using Type = T*;
  // The host function gets an address in the record itself, so what it writes there is part of the
  // reply. All Count elements must fit: four 32-bit integers need 16 bytes inside the record.
  static bool Take(unsigned char* record, int argument, T*& value) {
    value = reinterpret_cast<T*>(Place(record, argument, sizeof(T) * Count, alignof(T)));
    return value != nullptr;
  }
};

struct Text {
  using Type = const char*;
  static bool Take(unsigned char* record, int argument, const char*& value) {
    const unsigned char* at = Place(record, argument, 1);
    // The terminating zero must come before the record's end, or the host function would read on
    // past it.
    if (!at || !std::memchr(at, 0, static_cast<std::size_t>(record + kRecordSize - at))) return false;
    value = reinterpret_cast<const char*>(at);
    return true;
  }
};

// A buffer whose size the next argument (an &int) holds.
struct Buffer {
  using Type = void*;
  // Looks ahead at the next argument for the size, which is still taken as an argument of its own
  // afterwards. A negative size is refused before it could turn into a huge unsigned width.
  static bool Take(unsigned char* record, int argument, void*& value) {
    const unsigned char* size = Place(record, argument + 1, 4, 4);
    if (!size) return false;
    const std::int32_t n = static_cast<std::int32_t>(Atlas::LoadLE32(size));
    value = n < 0 ? nullptr : Place(record, argument, static_cast<std::uint64_t>(n));
    return value != nullptr;
  }
};

// Maps a signature letter to the way its argument is taken. The general template has no body, so a
// letter without a specialisation below fails to compile.
template <char K> struct Arg;
template <> struct Arg<'h'> : ByValue<std::uint32_t> {};
template <> struct Arg<'i'> : ByValue<std::int32_t> {};
template <> struct Arg<'u'> : ByValue<std::uint32_t> {};
template <> struct Arg<'b'> : ByValue<std::uint8_t> {};
template <> struct Arg<'s'> : ByValue<std::int16_t> {};
template <> struct Arg<'w'> : ByValue<std::uint16_t> {};
template <> struct Arg<'f'> : ByValue<float> {};
template <> struct Arg<'d'> : ByValue<double> {};
template <> struct Arg<'t'> : Text {};
template <> struct Arg<'B'> : Buffer {};
template <> struct Arg<'r'> : ByPlace<std::int32_t, 4> {};
template <> struct Arg<'c'> : ByPlace<std::uint8_t, 3> {};
template <> struct Arg<'I'> : ByPlace<std::int32_t> {};
template <> struct Arg<'U'> : ByPlace<std::uint32_t> {};
template <> struct Arg<'y'> : ByPlace<std::uint8_t> {};
template <> struct Arg<'S'> : ByPlace<std::int16_t> {};
template <> struct Arg<'W'> : ByPlace<std::uint16_t> {};
template <> struct Arg<'F'> : ByPlace<float> {};
template <> struct Arg<'D'> : ByPlace<double> {};

// Lets a string literal serve as a template argument; the array keeps the literal's terminating
// zero.
template <std::size_t N>
struct Signature {
  char text[N]{};
  constexpr Signature(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

// The first letter of the signature gives the result and the letters from the third on give the
// arguments, numbered from 1 in the record. The arguments are taken from left to right, and the
// first one refused gives 0 without calling the function. The casts trust the signature to match
// the exported function's real type.
template <Signature S, std::size_t... I>
std::int32_t Invoke(void* entry, [[maybe_unused]] unsigned char* record, std::index_sequence<I...>) {
  std::tuple<typename Arg<S.text[2 + I]>::Type...> values{};
  if (!(Arg<S.text[2 + I]>::Take(record, static_cast<int>(I) + 1, std::get<I>(values)) && ...)) return 0;
  if constexpr (S.text[0] == 'v') {
    std::apply(reinterpret_cast<void (*)(typename Arg<S.text[2 + I]>::Type...)>(entry), values);
    return 0;
  } else if constexpr (S.text[0] == 'u') {
    return static_cast<std::int32_t>(
        std::apply(reinterpret_cast<std::uint32_t (*)(typename Arg<S.text[2 + I]>::Type...)>(entry), values));
  } else if constexpr (S.text[0] == 'i') {
    return std::apply(reinterpret_cast<std::int32_t (*)(typename Arg<S.text[2 + I]>::Type...)>(entry), values);
  } else {
    return 0;  // an address result is answered apart
  }
}

template <Signature S>
std::int32_t Call(void* entry, unsigned char* record) {
  // Three characters are no arguments: the result letter, the one after it and the terminating
  // zero. A signature of four characters takes 5 bytes and so has two arguments.
  return Invoke<S>(entry, record, std::make_index_sequence<sizeof(S.text) - 3>{});
}

using CallFunction = std::int32_t (*)(void* entry, unsigned char* record);
struct Entry {
  const char* name = nullptr;  // null: reserved
  CallFunction call = nullptr;
};

// Numbers that HOST_API_CALLS does not list keep a null name, which HostAPI answers with 0.
constexpr std::array<Entry, kHostApiLastNumber + 1> MakeTable() {
  std::array<Entry, kHostApiLastNumber + 1> table{};
#define HOST_API_ENTRY(number, name, signature) table[number] = {"TW_" #name, &Call<signature>};
  HOST_API_CALLS(HOST_API_ENTRY)
#undef HOST_API_ENTRY
  return table;
}

constexpr std::array<Entry, kHostApiLastNumber + 1> kTable = MakeTable();

// One cache word per host function, and the release of resource copies.
struct Binding {
  void* entry = nullptr;
  bool looked = false;
};
std::array<Binding, kHostApiLastNumber + 2> gBindings;
// This slot lies behind the last call number, so no forwarded call can reach it by its number.
constexpr std::size_t kReleaseResource = kHostApiLastNumber + 1;
int gLookups = 0;

void* Bound(std::size_t index, const char* name) {
  Binding& b = gBindings[index];
  if (!b.looked) {
    // The program that runs this code exports the host API, not this library.
    static void* const program = dlopen(nullptr, RTLD_LAZY);
    b.entry = program ? dlsym(program, name) : nullptr;
    // Set even when the name was not found, so a missing function is not searched for again on
    // each call.
    b.looked = true;
    ++gLookups;
  }
  return b.entry;
}

}  // namespace

int HostApiLookups() { return gLookups; }

// Returns a resource through the record, since an address in this process would mean nothing to
// the caller. All four arguments are checked before the host function runs, so there is no
// resource to release when one is refused.
std::int32_t TW_GetResource64(unsigned char* record) {
  void* entry = Bound(kHostApiGetResource, kTable[kHostApiGetResource].name);
  std::uint32_t file = 0, type = 0;
  std::int32_t number = 0;
  std::int32_t* size = nullptr;
  if (!entry || !Arg<'h'>::Take(record, 1, file) || !Arg<'u'>::Take(record, 2, type) ||
      !Arg<'i'>::Take(record, 3, number) || !Arg<'I'>::Take(record, 4, size))
    return 0;
  using GetResource = void* (*)(std::uint32_t, std::uint32_t, std::int32_t, std::int32_t*);
  void* data = reinterpret_cast<GetResource>(entry)(file, type, number, size);
  if (!data) {
    *size = 0;
    return 0;
  }
  // The bytes go behind the size word; one that does not fit is not copied.
  const std::uint64_t place = static_cast<std::uint64_t>(DataOffset(record, 4)) + 8;
  const std::int32_t n = *size;
  // With the size word at offset 100 the bytes start at 108. An empty resource or one that would
  // pass the record's end is reported as size 0.
  if (n > 0 && place + static_cast<std::uint64_t>(n) <= kRecordSize) {
    std::memcpy(record + place, data, static_cast<std::size_t>(n));
    // The offset field of argument 2 now tells the caller where the bytes lie; its old value is no
    // longer needed, as the type was read above.
    Atlas::StoreLE32(record + kDescriptorSize * 2 + kDescriptorOffset, static_cast<std::uint32_t>(place));
  } else {
    *size = 0;
  }
  // Released whether or not the bytes were copied, and only after the copy, which reads from it.
  if (void* release = Bound(kReleaseResource, "TW_ReleaseResource"))
    reinterpret_cast<std::int32_t (*)(void*)>(release)(data);
  return 0;
}

std::int32_t HostAPI(unsigned char* record) {
  const std::uint32_t number = Atlas::LoadLE32(record);
  // Must come before the table lookup, which has no bounds check of its own.
  if (number > kHostApiLastNumber) throw HostApiUnknownCommand();
  if (number == kHostApiGetResource) return TW_GetResource64(record);
  const Entry& e = kTable[number];
  if (!e.name) return 0;
  void* entry = Bound(number, e.name);
  return entry ? e.call(entry, record) : 0;
}
