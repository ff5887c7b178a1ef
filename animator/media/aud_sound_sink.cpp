/*
 * Supplies sound sinks and capture sources of two kinds: ALSA devices opened non-blocking, and
 * null ones that turn elapsed clock time into frames. Requests for a sink from Aud_OpenSoundSink
 * go through Aud_Devices, which returns the installed layer or else the system one. The system
 * layer picks null devices when the environment asks for them, and also falls back to the null
 * sink when playback cannot be opened. The null classes bring their counts up to date in Advance
 * before they report or change state.
 */
#include "animator/media/aud_sound_sink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/ticks.h"

namespace {

// Takes frames as fast as they would be heard, on the installed clock.
class NullSink : public Aud_SoundSink {
 public:
  explicit NullSink(std::uint32_t rate) : rate_(rate), last_(FWNowNanoseconds()) {}
  std::int64_t Writable() override {
    Advance();
    // Up to a tenth of a second ahead, like a device's buffer.
    return std::max<std::int64_t>(0, std::int64_t(rate_ / 10) - pending_);
  }
  // The samples are ignored; the count alone keeps the timing.
  void Write(const std::int16_t*, std::int64_t count) override { pending_ += count; }
  std::int64_t Delay() override {
    Advance();
    return pending_;
  }
  void Hold(bool hold) override {
    // Time up to now has to be counted under the old state before the flag changes.
    Advance();
    held_ = hold;
  }
  void Drop() override { pending_ = 0; }

 private:
  // Turns the time since the last call into whole frames and keeps the rest for the next call, so
  // frequent calls lose no time. At 44100 Hz, 1000000 ns give 44 frames, which take 997732 ns;
  // 2268 ns stay over.
  void Advance() {
    const std::uint64_t now = FWNowNanoseconds();
    if (!held_) {
      heardNs_ += now - last_;
      const auto heard = std::int64_t(heardNs_ * rate_ / 1000000000u);
      heardNs_ -= std::uint64_t(heard) * 1000000000u / rate_;
      pending_ = std::max<std::int64_t>(0, pending_ - heard);
    }
    // Moved on while held too, so the held time is not counted as heard after the release.
    last_ = now;
  }
  std::uint32_t rate_;
  std::uint64_t last_, heardNs_ = 0;
  std::int64_t pending_ = 0;
  bool held_ = false;
};

class AlsaSink : public Aud_SoundSink {
 public:
  AlsaSink(snd_pcm_t* pcm, std::int32_t channels) : pcm_(pcm), channels_(channels) {}
  ~AlsaSink() override {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }
  std::int64_t Writable() override {
    snd_pcm_sframes_t n = snd_pcm_avail_update(pcm_);
    // An underrun shows up here as a negative result; recovery prepares the device again, and the
    // second query gives the room it then has.
    if (n < 0) {
      snd_pcm_recover(pcm_, int(n), 1);
      n = snd_pcm_avail_update(pcm_);
    }
    return n < 0 ? 0 : n;
  }
  void Write(const std::int16_t* frames, std::int64_t count) override {
    while (count > 0) {
      snd_pcm_sframes_t n = snd_pcm_writei(pcm_, frames, snd_pcm_uframes_t(count));
      // A full device ends the write with the remaining frames not taken, which is why callers
      // keep within Writable().
      if (n == -EAGAIN) return;
      if (n < 0) {
        if (snd_pcm_recover(pcm_, int(n), 1) < 0) return;
        continue;
      }
      // ALSA may take fewer frames than offered. The pointer moves by samples, so 100 stereo
      // frames advance it by 200.
      frames += n * channels_;
      count -= n;
    }
  }
  std::int64_t Delay() override {
    snd_pcm_sframes_t d = 0;
    // A failed query counts as nothing queued, so a caller waiting for the sound to run out is not
    // held up by it.
    if (snd_pcm_delay(pcm_, &d) < 0 || d < 0) return 0;
    return d;
  }
  void Hold(bool hold) override {
    if (snd_pcm_pause(pcm_, hold ? 1 : 0) < 0 && hold) snd_pcm_drop(pcm_);
    if (!hold) snd_pcm_prepare(pcm_);
  }
  void Drop() override {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
  }

 private:
  snd_pcm_t* pcm_;
  std::int32_t channels_;
};

// A 440 Hz tone at a quarter of full scale, as fast as the clock goes.
class NullCapture : public Aud_CaptureSource {
 public:
  NullCapture(std::int32_t channels, std::uint32_t rate)
      : channels_(std::max(channels, 1)), rate_(std::max<std::uint32_t>(rate, 1)), last_(FWNowNanoseconds()) {}
  std::int64_t Read(std::int16_t* frames, std::int64_t count) override {
    Advance();
    const std::int64_t n = std::min(count, waiting_);
    // made_ runs on across reads, so the tone continues without a jump where one block ends and
    // the next begins.
    for (std::int64_t i = 0; i < n; ++i, ++made_) {
      const double t = double(made_) / rate_;
      const auto v = std::int16_t(8192 * std::sin(2 * 3.14159265358979 * 440 * t));
      for (std::int32_t c = 0; c < channels_; ++c) frames[i * channels_ + c] = v;
    }
    waiting_ -= n;
    return n;
  }
  void Hold(bool hold) override {
    Advance();
    held_ = hold;
  }

 private:
  void Advance() {
    // Same remainder scheme as NullSink::Advance, but the frames add up until Read takes them.
    const std::uint64_t now = FWNowNanoseconds();
    if (!held_) {
      elapsedNs_ += now - last_;
      const auto frames = std::int64_t(elapsedNs_ * rate_ / 1000000000u);
      elapsedNs_ -= std::uint64_t(frames) * 1000000000u / rate_;
      waiting_ += frames;
    }
    last_ = now;
  }
  std::int32_t channels_;
  std::uint32_t rate_;
  std::uint64_t last_, elapsedNs_ = 0;
  std::int64_t waiting_ = 0, made_ = 0;
  bool held_ = false;
};

class AlsaCapture : public Aud_CaptureSource {
 public:
  explicit AlsaCapture(snd_pcm_t* pcm) : pcm_(pcm) {}
  ~AlsaCapture() override {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }
  std::int64_t Read(std::int16_t* frames, std::int64_t count) override {
    snd_pcm_sframes_t n = snd_pcm_readi(pcm_, frames, snd_pcm_uframes_t(count));
    if (n == -EAGAIN) return 0;
    // After an error such as an overrun the device is recovered and this read reports nothing; the
    // caller simply tries again.
    if (n < 0) {
      snd_pcm_recover(pcm_, int(n), 1);
      return 0;
    }
    return n;
  }
  void Hold(bool hold) override {
    if (snd_pcm_pause(pcm_, hold ? 1 : 0) < 0) {
      // A device that cannot pause is stopped outright. Letting go then has to prepare and start
      // it again.
      if (hold) snd_pcm_drop(pcm_);
      else snd_pcm_prepare(pcm_), snd_pcm_start(pcm_);
    }
  }

 private:
  snd_pcm_t* pcm_;
};

// ALSA reports a missing device on stderr as well as in its result.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

bool NullChosen() {
  const char* choice = std::getenv("SUITE_AUDIO");
  return choice && std::strcmp(choice, "null") == 0;
}

// Returns a non-blocking device for interleaved native 16-bit frames, or null with nothing left
// open. ALSA may resample to reach the rate, and the latency asked for is 200000 microseconds,
// about 8820 frames at 44100 Hz.
snd_pcm_t* OpenPcm(snd_pcm_stream_t stream, std::int32_t channels, std::uint32_t rate) {
  snd_lib_error_set_handler(Quiet);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", stream, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(channels), rate, 1,
                         200000) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

class SystemDevices : public Aud_DeviceLayer {
 public:
  bool HasPlayback() override { return true; }  // the null sink stands in
  bool HasCapture() override {
    if (NullChosen()) return true;
    // Tries the device by opening it as 8000 Hz mono and closing it at once.
    snd_pcm_t* pcm = OpenPcm(SND_PCM_STREAM_CAPTURE, 1, 8000);
    if (pcm) snd_pcm_close(pcm);
    return pcm != nullptr;
  }
  std::unique_ptr<Aud_SoundSink> OpenSink(std::int32_t channels, std::uint32_t rate) override {
    snd_pcm_t* pcm = NullChosen() ? nullptr : OpenPcm(SND_PCM_STREAM_PLAYBACK, channels, rate);
    if (!pcm) return Aud_NullSoundSink(channels, rate);
    return std::make_unique<AlsaSink>(pcm, channels);
  }
  std::unique_ptr<Aud_CaptureSource> OpenCapture(std::int32_t channels, std::uint32_t rate) override {
    if (NullChosen()) return Aud_NullCaptureSource(channels, rate);
    snd_pcm_t* pcm = OpenPcm(SND_PCM_STREAM_CAPTURE, channels, rate);
    // Unlike playback, a failed capture is not replaced by the null source, so a recording does
    // not silently fill with the test tone.
    if (!pcm) return nullptr;
    // Started here so that frames gather before the first Read.
    snd_pcm_start(pcm);
    return std::make_unique<AlsaCapture>(pcm);
  }
};

std::atomic<Aud_DeviceLayer*> gInstalled{nullptr};

}  // namespace

Aud_DeviceLayer& Aud_Devices() {
  static SystemDevices system;
  Aud_DeviceLayer* installed = gInstalled.load();
  return installed ? *installed : system;
}

// Only the pointer is kept, so the layer must outlive its installation.
void Aud_InstallDevices(Aud_DeviceLayer* layer) { gInstalled.store(layer); }

std::unique_ptr<Aud_SoundSink> Aud_NullSoundSink(std::int32_t, std::uint32_t rate) {
  // NullSink divides by the rate, so zero is raised to 1.
  return std::make_unique<NullSink>(std::max<std::uint32_t>(rate, 1));
}

std::unique_ptr<Aud_CaptureSource> Aud_NullCaptureSource(std::int32_t channels, std::uint32_t rate) {
  return std::make_unique<NullCapture>(channels, rate);
}

std::unique_ptr<Aud_SoundSink> Aud_OpenSoundSink(std::int32_t channels, std::uint32_t rate) {
  return Aud_Devices().OpenSink(channels, rate);
}
