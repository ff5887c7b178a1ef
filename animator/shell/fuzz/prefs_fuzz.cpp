// libFuzzer entry for the preferences file's reader: any bytes either read
// or raise one of the preferences exceptions.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "animator/shell/prefs_blocks.h"
#include "base/files/strm_memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
  PreferencesRecord record;
  PrefsReadReport report;
  try {
    Prefs_ReadBlocks(stream, record, report);
  } catch (const TW_Exception&) {
  }
  return 0;
}
