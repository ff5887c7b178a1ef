/*
 * Turns arbitrary bytes into one command record and runs it through HostQuickTime in the calling
 * process. Initialize must come first, as it sets up the services and the named block that records
 * rely on; RunRecord then resets the error state before each dispatch and purges memory blocks
 * after it.
 */
#include "quicktime_record_driver.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/bridge/SharedMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTMovieIO2.h"

namespace QuickTimeFuzz {

namespace {

constexpr std::uint64_t kBlockBytes = 1u << 20;

// Static, because SetHostRecord is given a bare pointer into this buffer.
std::vector<unsigned char>& Record() {
  static std::vector<unsigned char> record(kHostRecordSize, 0);
  return record;
}

bool Writes(std::uint32_t code) {
  return code == kQTAskCompression || code == kQTImagesToMovie || code == kQTPanorama || code == kQTAddSound ||
         code == kQTObjectMovie;
}

}  // namespace

void Initialize(const std::string& folder) {
  InitMemory(std::uint64_t(1) << 30);
  UFInitialize();
  SetHostRecord(Record().data());
  std::string home = folder;
  if (home.empty() || home.back() != '/') home.push_back('/');
  UFSetDefaultPath((home + "Radeda").c_str());
  // The renderer process's block: an object of the name, which the host maps.
  const std::string name = ConvertName((home + "Temp64").c_str());
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
  if (fd >= 0) {
    // An object left from an earlier run is reused and resized, not cleared. If sizing fails, the
    // name is removed.
    if (ftruncate(fd, off_t(kBlockBytes)) != 0) shm_unlink(name.c_str());
    close(fd);
  }
}

std::int32_t RunRecord(const std::uint8_t* data, std::size_t size) {
  std::vector<unsigned char> record(kBridgeCommandRecordSize, 0);
  // Longer input is cut at the record size. Input under four bytes still yields a code: the single
  // byte 0x41 reads as 0x00000041.
  std::memcpy(record.data(), data, std::min<std::size_t>(size, record.size()));
  if (Writes(Atlas::LoadLE32(record.data()))) return -1;
  UEInitialize();
  const std::int32_t answer = HostQuickTime(record.data());
  PurgeMemoryBlocks(nullptr);
  return answer;
}

}  // namespace QuickTimeFuzz
