#pragma once
// RIFF WAVE files of PCM samples: 'RIFF', 'WAVE', an 18-byte 'fmt ' chunk
// and the 'data' chunk, written through the safe-save path, so a file that
// is not finished leaves nothing under its name.
#include <cstdint>
#include <memory>

#include "base/files/fs_locator.h"

namespace Atlas {
class FS_SafeSave;
}

struct Aud_WaveFormat {
  std::uint16_t channels = 1;
  std::uint32_t rate = 8000;
  std::uint16_t bits = 8;
  std::uint16_t BlockAlign() const { return std::uint16_t(bits * channels / 8); }
};

class Aud_WaveFileWriter {
 public:
  // Throws Aud_Exception ("Could not OPEN the new WAVE file!", ...).
  Aud_WaveFileWriter(const Atlas::FS_Locator& file, const Aud_WaveFormat& format);
  // Without Finish the file is dropped.
  ~Aud_WaveFileWriter();
  Aud_WaveFileWriter(const Aud_WaveFileWriter&) = delete;
  Aud_WaveFileWriter& operator=(const Aud_WaveFileWriter&) = delete;

  void Write(const void* bytes, std::uint32_t count);
  // Fills in the sizes and puts the file in place.
  void Finish();

 private:
  std::unique_ptr<Atlas::FS_SafeSave> save_;
  Aud_WaveFormat format_;
  std::uint64_t dataBytes_ = 0;
};
