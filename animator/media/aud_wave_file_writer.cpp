/*
 * Writes a PCM WAVE file front to back and fills in its sizes at the end. The constructor writes a
 * header with a data size of zero, Write appends bytes and counts them, and Finish rewrites the
 * header with the real count and commits the safe save. Stream failures become Aud_Exception with
 * a text for the step that failed.
 */
#include "animator/media/aud_wave_file_writer.h"

#include <cstring>

#include "animator/media/aud_exception.h"
#include "base/byte_order.h"
#include "base/env_exception.h"
#include "base/files/fs_safe_save.h"

using namespace Atlas;

namespace {

// 12 bytes up to 'WAVE', 8 + 18 for 'fmt ' and 8 for the 'data' header make 46.
constexpr std::uint32_t kHeaderBytes = 46;  // RIFF, WAVE, 'fmt ' of 18, 'data' header

void PutLE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
void PutLE16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

void Header(std::uint8_t (&h)[kHeaderBytes], const Aud_WaveFormat& f, std::uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own 8-byte header: 1000 data bytes give 1038.
  PutLE32(h + 4, kHeaderBytes - 8 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLE32(h + 16, 18);
  PutLE16(h + 20, 1);  // PCM
  PutLE16(h + 22, f.channels);
  PutLE32(h + 24, f.rate);
  PutLE32(h + 28, f.rate * f.BlockAlign());
  PutLE16(h + 32, f.BlockAlign());
  PutLE16(h + 34, f.bits);
  PutLE16(h + 36, 0);
  std::memcpy(h + 38, "data", 4);
  PutLE32(h + 42, dataBytes);
}

}  // namespace

Aud_WaveFileWriter::Aud_WaveFileWriter(const FS_Locator& file, const Aud_WaveFormat& format) {
  try {
    save_ = std::make_unique<FS_SafeSave>(file, kStrmReadWrite);
  } catch (const Env_ExceptionX&) {
    throw Aud_Exception("Could not OPEN the new WAVE file!");
  }
  std::uint8_t h[kHeaderBytes];
  Header(h, format, 0);
  try {
    save_->Stream().Write(h, kHeaderBytes);
  } catch (const Env_ExceptionX&) {
    throw Aud_Exception("Could not CREATE the file's 'WAVE' chunk!");
  }
  format_ = format;
}

Aud_WaveFileWriter::~Aud_WaveFileWriter() = default;

// Bytes go out as given, so 16-bit samples must already be little-endian.
void Aud_WaveFileWriter::Write(const void* bytes, std::uint32_t count) {
  // The sizes in the header are 32-bit. The 64-bit counter lets the sum pass that limit here
  // without wrapping, so the check sees it.
  if (dataBytes_ + count > 0xFFFFFFFFu - kHeaderBytes) throw Aud_Exception("Could not WRITE to the WAVE file!");
  try {
    save_->Stream().Write(bytes, count);
  } catch (const Env_ExceptionX&) {
    throw Aud_Exception("Could not WRITE to the WAVE file!");
  }
  dataBytes_ += count;
}

void Aud_WaveFileWriter::Finish() {
  std::uint8_t h[kHeaderBytes];
  Header(h, format_, std::uint32_t(dataBytes_));
  try {
    const std::uint32_t end = save_->Stream().GetPosition();
    save_->Stream().SetPosition(0);
    save_->Stream().Write(h, kHeaderBytes);
    save_->Stream().SetPosition(end);
  } catch (const Env_ExceptionX&) {
    throw Aud_Exception("Could not ASCEND in the WAVE file!");
  }
  try {
    save_->Commit();
  } catch (const Env_ExceptionX&) {
    throw Aud_Exception("Could not CLOSE the WAVE file!");
  }
}
