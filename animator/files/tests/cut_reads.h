#pragma once
// Feeds a reader every cut of a body: each must read or fail as damage
// (FS_EndOfDataX or Strm_FormatErrorX); any other failure escapes to the
// test, and the sanitizer catches a read past the cut.
#include <cstdint>
#include <functional>

#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

namespace project_test {

inline void ReadEveryCut(Atlas::Strm_MemoryStream& body,
                         const std::function<void(Atlas::Strm_MemoryStream&, std::uint32_t)>& read,
                         const std::function<void()>& afterEach) {
  for (std::uint32_t n = 0; n < body.Size(); ++n) {
    Atlas::Strm_MemoryStream cut;
    cut.Write(body.Data(), n);
    cut.SetPosition(0);
    try {
      read(cut, n);
    } catch (const Atlas::FS_EndOfDataX&) {
    } catch (const Atlas::Strm_FormatErrorX&) {
    }
    afterEach();
  }
}

}  // namespace project_test
