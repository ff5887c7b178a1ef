#pragma once
// The sound recorder: records from the system's recording device on a worker
// thread in buffers of a second, plays the recording back on a second
// worker thread and saves it as a RIFF WAVE file (8000 Hz, 8-bit, mono).
// Every operation runs on the UI thread; failures throw Aud_Exception with
// the text the user sees.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "animator/media/aud_wave_file_writer.h"
#include "base/files/fs_locator.h"

class Aud_CaptureSource;
class Aud_SoundSink;

// The buffers of one recording, in order; 8-bit unsigned samples.
struct Aud_RecordedSound {
  std::vector<std::vector<std::uint8_t>> buffers;
};

using Aud_DoneCallback = void (*)(void* data);

class Aud_WavePlayer {
 public:
  explicit Aud_WavePlayer(const Aud_WaveFormat& format);
  ~Aud_WavePlayer();
  // From the first buffer; a playback that runs is stopped first.  `done`
  // runs on the playback thread when the recording has been played out
  // (not after Stop).
  void Play(std::shared_ptr<const Aud_RecordedSound> sound, Aud_DoneCallback done, void* data);
  void Stop();
  void Pause();
  void Resume();
  bool IsPlaying() const { return playing_.load(); }

 private:
  void Run(std::shared_ptr<const Aud_RecordedSound> sound, Aud_DoneCallback done, void* data);
  void Join();
  Aud_WaveFormat format_;
  std::thread thread_;
  std::atomic<bool> playing_{false}, paused_{false};
};

class Aud_RecorderPAC {
 public:
  // Throws "There are NO recording devices in this system!" without one.
  Aud_RecorderPAC(std::uint32_t rate, std::uint16_t bits, std::uint16_t channels);
  ~Aud_RecorderPAC();
  void Record();
  void Stop();
  void Pause();
  void Resume();
  void Play(Aud_DoneCallback done, void* data);
  // No recording: nothing is written.
  void Save(const Atlas::FS_Locator& file);
  bool IsRecording() const { return recording_.load(); }
  bool IsPlaying() const { return player_ && player_->IsPlaying(); }
  // Bytes recorded so far (while recording too).
  std::uint64_t RecordedBytes() const;

 private:
  void RecordThread(Aud_CaptureSource* source);
  Aud_WaveFormat format_;
  std::atomic<bool> recording_{false}, failed_{false}, held_{false}, heldSeen_{false};
  // Asks the record thread to hold or go on, and waits until it has.
  void HoldRecording(bool hold);
  std::thread thread_;
  std::unique_ptr<Aud_CaptureSource> source_;  // used by the record thread alone while it runs
  mutable std::mutex mutex_;  // guards sound_ while the record thread fills it
  std::shared_ptr<Aud_RecordedSound> sound_;
  std::unique_ptr<Aud_WavePlayer> player_;
};

// What the recorder dialog owns: the recorder at 8000 Hz, 8 bits, mono.
class Aud_RecorderFacade {
 public:
  Aud_RecorderFacade();
  ~Aud_RecorderFacade();
  void Record() { pac_->Record(); }
  void Stop() { pac_->Stop(); }
  void Pause() { pac_->Pause(); }
  void Resume() { pac_->Resume(); }
  void Play(Aud_DoneCallback done, void* data) { pac_->Play(done, data); }
  void Save(const Atlas::FS_Locator& file) { pac_->Save(file); }
  bool IsRecording() const { return pac_->IsRecording(); }
  bool IsPlaying() const { return pac_->IsPlaying(); }
  std::uint64_t RecordedBytes() const { return pac_->RecordedBytes(); }

 private:
  std::unique_ptr<Aud_RecorderPAC> pac_;
};
