/*
 * Decodes a whole sound into interleaved 16-bit samples and plays it by topping up an output sink
 * on idle passes. Play puts the cursor at the segment's start and registers the idle process;
 * DoIdle then has Feed resample from the cursor, calls the tick, and stops once the segment is fed
 * and the sink has run empty. The cursor marks what was fed, not what was heard, so CurrentTime
 * subtracts the sink's delay. Stop has to read that time before it lets the sink go.
 */
#include "animator/media/aud_sound_pac.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/media/aud_aiff.h"
#include "animator/media/aud_sound_sink.h"
#include "base/byte_order.h"
#include "base/env_exception.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_temp_names.h"
#include "base/fourcc.h"
#include "base/movie/mov_sound_file.h"

using namespace Atlas;

namespace {

const char kCannotOpen[] = "Could not open the sound file!";

// An AIFF file by its first twelve bytes, whatever its type says (AIFF-C is
// decoded like any other).
bool IsAIFF(const FS_Locator& file) {
  const int fd = ::open(file.PathString().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::uint8_t head[12];
  const bool aiff = ::read(fd, head, 12) == 12 && LoadBE32(head) == MakeFourCC("FORM") &&
                    LoadBE32(head + 8) == MakeFourCC("AIFF");
  ::close(fd);
  return aiff;
}

}  // namespace

Aud_SoundPAC::Aud_SoundPAC(const FS_Locator& file) : sound_(file) {
  if (!FS_IsRegularFile(file)) throw Aud_Exception(kCannotOpen);
  Mov_SoundSource decoded;
  try {
    decoded = Mov_ReadSoundFile(file);
  } catch (const Env_ExceptionX&) {
    throw Aud_Exception(kCannotOpen);
  }
  const Mov_SoundTrack& t = decoded.track;
  // Samples are two bytes, so a frame of 4 bytes means 2 channels.
  channels_ = std::int32_t(t.uniformSize / 2);
  rate_ = t.timeScale;
  frames_ = t.sampleCount;
  if (channels_ <= 0 || channels_ > 0x7FFF || rate_ == 0) throw Aud_Exception(kCannotOpen);
  pcm_.reserve(std::size_t(frames_) * std::size_t(channels_));
  for (const auto& chunk : decoded.chunkBytes)
    for (std::size_t i = 0; i + 1 < chunk.size(); i += 2) pcm_.push_back(std::int16_t(LoadBE16(&chunk[i])));
  // The track's own count served to reserve memory; the samples really decoded decide here, and
  // the division drops an incomplete last frame. Feed bounds its indexes into pcm_ by this count.
  frames_ = pcm_.size() / std::size_t(channels_);
  segmentDuration_ = Duration();

  if (IsAIFF(file)) {
    sampleFile_ = file;
    sampleFile_.SetKind(MakeFourCC("AIFF"));
  } else {
    try {
      FS_Locator temp;
      FS_ResolveFolder(kFolderTemp, temp);
      FS_UniqueTempLocator(temp, sampleFile_);
      sampleFile_.SetKind(MakeFourCC("AIFF"));
      WriteAIFF16(sampleFile_, std::int16_t(channels_), rate_, decoded.chunkBytes);
    } catch (const Env_ExceptionX&) {
      throw Aud_Exception(kCannotOpen);
    }
  }
  FWSetIdleTimeBudget(1);
}

Aud_SoundPAC::~Aud_SoundPAC() {
  Stop();
  // An AIFF source is its own sample file, so this comparison keeps the user's file from being
  // deleted with the temporary copies.
  if (!sampleFile_.Equals(sound_) && !sampleFile_.PathString().empty()) {
    try {
      FS_DeleteFile(sampleFile_);
    } catch (const Env_ExceptionX&) {
    }
  }
}

double Aud_SoundPAC::SegmentFirst() const {
  if (segmentStart_ == -1) return 0;
  return std::clamp(double(segmentStart_) * rate_, 0.0, double(frames_));
}

// A negative duration is clamped to the start and gives an empty segment, so the end does not fall
// before the start.
double Aud_SoundPAC::SegmentEnd() const {
  if (segmentStart_ == -1) return double(frames_);
  return std::clamp((double(segmentStart_) + double(segmentDuration_)) * rate_, SegmentFirst(), double(frames_));
}

float Aud_SoundPAC::CurrentTime() const {
  const double first = SegmentFirst(), end = SegmentEnd();
  double at = cursor_;
  // The sink counts output frames, the cursor the sound's: at half speed, 4410 queued frames cover
  // 2205 of the sound.
  if (sink_) at -= double(sink_->Delay()) * rate16_ / 65536;
  // For a looping segment of frames 100 to 200, a cursor at 110 with 30 frames queued gives 80,
  // which becomes 180.
  if (at < first && IsLooping() && end > first) at += end - first;  // heard before the wrap
  return float(std::max(at, first) / rate_);
}

// A damaged project's volume or rate may be anything: no negative volume
// (samples turned over), no conversion past an int, and no rate that does
// not move the playback on.
void Aud_SoundPAC::SetVolume(float volume) {
  volume_ = std::isnan(volume) ? 0 : std::int32_t(std::trunc(std::clamp(double(volume), 0.0, 256.0) * 256));
}

void Aud_SoundPAC::SetRate(float rate) {
  // 0, and no backwards play, give the slowest step.
  if (!(rate > 0)) {
    rate16_ = 655;
    return;
  }
  // Normal speed is 65536 and 1.5 becomes 98304. The lower bound of 1 keeps Feed's step above
  // zero, as Feed divides by it.
  rate16_ = std::int32_t(std::clamp(std::trunc(double(rate) * 65536), 1.0, 65536.0 * 256));
}

void Aud_SoundPAC::GetSegment(float& start, float& duration) const {
  start = segmentStart_;
  duration = segmentDuration_;
}

void Aud_SoundPAC::SetSegment(float start, float duration) {
  segmentStart_ = start;
  segmentDuration_ = duration;
}

void Aud_SoundPAC::Play(Aud_Callback stop, void* stopData, Aud_Callback tick, void* tickData) {
  stop_ = stop, stopData_ = stopData, tick_ = tick, tickData_ = tickData;
  cursor_ = SegmentFirst();
  if (!sink_) sink_ = Aud_OpenSoundSink(channels_, rate_);
  // A sink left from an earlier Play is reused, so its queued frames must go before the new start
  // is fed.
  sink_->Drop();
  flags_ &= std::uint8_t(~(kStopped | kPaused));
  Register();
}

void Aud_SoundPAC::Pause() {
  if (IsStopped() || IsPaused()) return;
  if (sink_) sink_->Hold(true);
  Unregister();
  flags_ |= kPaused;
}

void Aud_SoundPAC::Resume() {
  if (!IsPaused()) return;
  if (sink_) sink_->Hold(false);
  if (!IsStopped()) Register();
  flags_ &= std::uint8_t(~kPaused);
}

void Aud_SoundPAC::Stop() {
  if (IsPaused()) Resume();
  if (stop_) {
    const Aud_Callback stop = stop_;
    // Cleared before the call, so a Stop made from inside the callback does not call it again.
    stop_ = nullptr;
    stop(stopData_);
  }
  // Tested after the callback, which may itself have stopped the sound and released the sink.
  if (sink_) {
    cursor_ = double(CurrentTime()) * rate_;  // where it was heard
    sink_.reset();                            // frees the device
  }
  Unregister();
  flags_ |= kStopped;
}

// Fills the sink's free room, in blocks of up to 4096 frames, by linear interpolation between
// neighbouring frames. Needs an open sink and at least one decoded frame.
void Aud_SoundPAC::Feed() {
  const double step = double(rate16_) / 65536, first = SegmentFirst(), end = SegmentEnd();
  std::int64_t room = sink_->Writable();
  std::vector<std::int16_t> block;
  while (room > 0) {
    // A looping sound goes on from the segment's start without a gap.
    if (cursor_ >= end && IsLooping() && end > first) cursor_ = first;
    if (cursor_ >= end) break;
    // Output frames left in the segment: 10 frames at a step of 1.5 give 7, the last read at 9.0.
    // The cursor then reaches 10.5 and is cut back to the end.
    const auto want = std::int64_t(std::ceil((end - cursor_) / step));
    const std::int64_t n = std::min<std::int64_t>({room, want, 4096});
    if (n <= 0) break;
    block.resize(std::size_t(n) * std::size_t(channels_));
    for (std::int64_t i = 0; i < n; ++i) {
      const double at = cursor_ + double(i) * step;
      const auto k = std::uint64_t(at);
      const double f = at - double(k);
      // The last frame has no successor and is interpolated with itself.
      const std::uint64_t k1 = std::min<std::uint64_t>(k + 1, frames_ - 1);
      for (std::int32_t c = 0; c < channels_; ++c) {
        const double a = pcm_[std::size_t(std::min<std::uint64_t>(k, frames_ - 1) * channels_ + c)];
        const double b = pcm_[std::size_t(k1 * channels_ + c)];
        const double v = (a + (b - a) * f) * volume_ / 256;
        // A volume above 1.0 can push a sample out of the 16-bit range; clamping saturates it
        // instead of letting it wrap.
        block[std::size_t(i) * channels_ + c] = std::int16_t(std::clamp(v, -32768.0, 32767.0));
      }
    }
    sink_->Write(block.data(), n);
    cursor_ = std::min(end, cursor_ + double(n) * step);
    room -= n;
  }
}

bool Aud_SoundPAC::Done() { return cursor_ >= SegmentEnd() && sink_->Delay() == 0; }

void Aud_SoundPAC::DoIdle() {
  if (IsStopped() || !sink_) return;
  // With no frames, frames_ - 1 in Feed would wrap round. Skipping it leaves Done to end an empty
  // sound as soon as the sink is empty.
  if (frames_ > 0) Feed();
  if (tick_) tick_(tickData_);
  if (IsStopped() || !sink_) return;  // the tick stopped it
  if (Done()) Stop();
}
