#pragma once
// Forwarding a host-API call to the host through the call record: the
// function's number and argument letters come from the host's table
// (HostApiIndex.h), its parameter and result types from the caller's
// declaration, so one template serves every forwarded function.  Numbers
// passed by value travel as bytes read through a copy; pointers the host
// writes through get the host's bytes back; a buffer with its size after it
// is an out-text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "plugins/abi/host_api.h"
#include "renderer/process/HostApiIndex.h"
#include "renderer/process/HostCallRecord.h"

struct HostCallSpec {
  std::string_view name;
  std::int32_t number;
  std::string_view signature;
};

inline constexpr HostCallSpec kHostCallSpecs[] = {
#define HOST_CALL_SPEC(number, name, signature) {#name, number, signature},
    HOST_API_CALLS(HOST_CALL_SPEC)
#undef HOST_CALL_SPEC
};

// The table entry of a name (without "TW_"), -1 for a name the host does not answer.
constexpr int FindHostCall(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kHostCallSpecs); ++i)
    if (kHostCallSpecs[i].name == name) return static_cast<int>(i);
  return -1;
}

// Where the record lies and how it reaches the host, set by the process.
struct HostCallChannel {
  unsigned char* (*record)() = nullptr;
  HostCallTransport send = nullptr;
};
HostCallChannel& ForwardingChannel();

namespace host_forwarding {

template <class T>
constexpr HostArgType HandleCode() {
  if constexpr (std::is_same_v<T, TW_Control>) return type_Control;
  else if constexpr (std::is_same_v<T, TW_Dialog>) return type_Dialog;
  else if constexpr (std::is_same_v<T, TW_ResourceFileRef>) return type_ResourceFile;
  else if constexpr (std::is_same_v<T, TW_DiskImageRef>) return type_DiskImage;
  else if constexpr (std::is_same_v<T, TW_Context>) return type_Context;
  else if constexpr (std::is_same_v<T, TW_ImageBuffer>) return type_ImageBuffer;
  else if constexpr (std::is_same_v<T, TW_DirectoryRef>) return type_DirectoryRef;
  else if constexpr (std::is_same_v<T, TW_FileRef>) return type_FileRef;
  else if constexpr (std::is_same_v<T, TW_Timer>) return type_Timer;
  else if constexpr (std::is_same_v<T, TW_Cursor>) return type_Cursor;
  else return static_cast<HostArgType>(21);
}

// The type code of a number by value or through a pointer, by its letter.
constexpr HostArgType NumberCode(char letter) {
  switch (letter) {
    case 'i': case 'I': return type_SInt32;
    case 'u': case 'U': return type_UInt32;
    case 'b': case 'y': return type_UInt8;
    case 's': case 'S': return static_cast<HostArgType>(4);
    case 'w': case 'W': return static_cast<HostArgType>(5);
    case 'f': case 'F': return static_cast<HostArgType>(8);
    case 'd': case 'D': return static_cast<HostArgType>(9);
    case 'r': return type_Rect;
    case 'c': return type_Color;
    default: return type_End;
  }
}

constexpr std::size_t PointedWidth(char letter) {
  switch (letter) {
    case 'I': case 'U': case 'F': return 4;
    case 'y': return 1;
    case 'S': case 'W': return 2;
    case 'D': return 8;
    case 'r': return 16;
    case 'c': return 3;
    default: return 0;
  }
}

template <class T>
std::uint64_t Bits(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value));
  } else {
    return static_cast<std::uint64_t>(value);
  }
}

template <char L, std::size_t I, class Tuple>
void Describe(unsigned char* record, std::uint64_t (&copies)[kHostCallSlots], std::int32_t (&given)[kHostCallSlots],
              const Tuple& args) {
  const auto& a = std::get<I>(args);
  using A = std::remove_cvref_t<decltype(a)>;
  constexpr int slot = static_cast<int>(I) + 1;
  if constexpr (L == 'h') {
    SetHostCallArg(record, slot, HandleCode<A>(), Bits(a) & 0xFFFFFFFFu);
  } else if constexpr (L == 't') {
    SetHostCallArg(record, slot, type_CString, static_cast<const void*>(a));
  } else if constexpr (L == 'B') {
    // The size variable follows: it gives the buffer's size before the call.
    const std::int32_t* size = std::get<I + 1>(args);
    given[I] = size && *size > 0 ? *size : 0;
    SetHostCallArg(record, slot, type_Buffer, a ? static_cast<const void*>(a) : nullptr,
                   a ? static_cast<std::uint32_t>(given[I]) : 0u);
  } else if constexpr (PointedWidth(L) > 0) {
    SetHostCallArg(record, slot, NumberCode(L), static_cast<const void*>(a));
  } else {
    static_assert(NumberCode(L) != type_End, "an argument letter of the host's table");
    std::memcpy(&copies[I], &a, sizeof a);
    SetHostCallArg(record, slot, NumberCode(L), static_cast<const void*>(&copies[I]));
  }
}

template <char L, std::size_t I, class Tuple>
void CopyBack(const unsigned char* record, const HostCallPlaces& places, const std::int32_t (&given)[kHostCallSlots],
              const Tuple& args, bool texts) {
  const auto& a = std::get<I>(args);
  using A = std::remove_cvref_t<decltype(a)>;
  constexpr int slot = static_cast<int>(I) + 1;
  if constexpr (L == 'B') {
    if constexpr (!std::is_const_v<std::remove_pointer_t<A>>)
      if (texts) CopyHostCallText(record, places, slot, static_cast<char*>(static_cast<void*>(a)), given[I]);
  } else if constexpr (PointedWidth(L) > 0) {
    if constexpr (!std::is_const_v<std::remove_pointer_t<A>>)
      if (!texts) CopyHostCallOutput(record, places, slot, a, PointedWidth(L));
  }
}

template <class R, class Tuple, std::size_t... I>
R FirstOfType(const Tuple& args, std::index_sequence<I...>) {
  R found{};
  bool seen = false;
  (([&] {
     if constexpr (std::is_same_v<std::remove_cvref_t<std::tuple_element_t<I, Tuple>>, R>)
       if (!seen) found = std::get<I>(args), seen = true;
   }()),
   ...);
  return found;
}

}  // namespace host_forwarding

// Forwards the call of table entry Spec.  `failure` gives the result of a
// call that could not be sent (no link, or data beyond the record's room);
// the caller's outputs are then untouched.  A function that the host
// answers without a result but that returns one of its pointer arguments
// (the rectangle setters) returns that argument; one that returns a number
// (the timers') answers the host's word, never an argument of the caller.
template <int Spec, class R, class Failure, class... A>
R ForwardHostCall(Failure failure, A... args) {
  static_assert(Spec >= 0, "a name the host's table answers");
  constexpr std::string_view sig = kHostCallSpecs[Spec].signature;
  static_assert(sig.size() == 2 + sizeof...(A), "the table's letters match the parameters");
  constexpr std::size_t N = sizeof...(A);
  const HostCallChannel& channel = ForwardingChannel();
  std::lock_guard<std::recursive_mutex> lock(HostCallLock());
  unsigned char* record = channel.record ? channel.record() : nullptr;
  if (!record || !channel.send) return failure();
  const std::tuple<A...> args_(args...);
  std::uint64_t copies[kHostCallSlots] = {};
  std::int32_t given[kHostCallSlots] = {};
  SetHostCallFunction(record, kHostCallSpecs[Spec].number);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (host_forwarding::Describe<sig[2 + I], I>(record, copies, given, args_), ...);
  }(std::index_sequence_for<A...>{});
  SetHostCallArg(record, static_cast<int>(N) + 1, type_End, std::uint64_t(0));
  HostCallPlaces places;
  std::int32_t result = 0;
  if (!SendHostCall(record, channel.send, &places, &result)) return failure();
  // Sizes first, then the texts they bound.
  for (bool texts : {false, true}) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (host_forwarding::CopyBack<sig[2 + I], I>(record, places, given, args_, texts), ...);
    }(std::index_sequence_for<A...>{});
  }
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (sig[0] == 'v' && std::is_pointer_v<R>) {
    return host_forwarding::FirstOfType<R>(args_, std::index_sequence_for<A...>{});
  } else if constexpr (std::is_pointer_v<R>) {
    return reinterpret_cast<R>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(result)));
  } else {
    return static_cast<R>(result);
  }
}
