/*
 * Records and plays sound on two worker threads steered by atomic flags. The UI thread sets a flag
 * and joins; each worker polls its flags between short transfers with the device. Recorded samples
 * collect in a shared sound object under a mutex, and playback and saving take their own reference
 * to it once recording has stopped. A failure on the record thread is stored and thrown by the
 * next Stop, while one on the playback thread just ends the playback.
 */
#include "animator/media/aud_recorder.h"

#include <algorithm>
#include <chrono>

#include "animator/media/aud_exception.h"
#include "animator/media/aud_sound_sink.h"

namespace {

constexpr std::size_t kBufferBytes = 8000;  // a second at the recorder's format
// The workers look for work this often (the devices do not block them).
constexpr auto kPoll = std::chrono::milliseconds(2);

// Keeps the high byte and moves zero to 128: -32768 becomes 0, 0 becomes 128 and 32767 becomes
// 255. The way back yields 32512 for 255, as the low byte is lost.
std::uint8_t ToUnsigned8(std::int16_t v) { return std::uint8_t((v >> 8) + 128); }
std::int16_t FromUnsigned8(std::uint8_t v) { return std::int16_t((int(v) - 128) << 8); }

}  // namespace

// ---- Playback ---------------------------------------------------------------

Aud_WavePlayer::Aud_WavePlayer(const Aud_WaveFormat& format) : format_(format) {
  if (!Aud_Devices().HasPlayback()) throw Aud_Exception("There are NO sound playing devices in this system!");
}

Aud_WavePlayer::~Aud_WavePlayer() {
  playing_.store(false);
  Join();
}

void Aud_WavePlayer::Join() {
  if (thread_.joinable()) thread_.join();
}

// The old thread must be joined before thread_ is assigned, because assigning to a joinable
// std::thread ends the program. Both flags are set before the new thread starts, or Run could see
// playing_ false and leave at once. The done callback must not call Play or Stop, since the
// playback thread would then join itself.
void Aud_WavePlayer::Play(std::shared_ptr<const Aud_RecordedSound> sound, Aud_DoneCallback done, void* data) {
  playing_.store(false);
  Join();
  paused_.store(false);
  playing_.store(true);
  try {
    thread_ = std::thread(&Aud_WavePlayer::Run, this, std::move(sound), done, data);
  } catch (const std::system_error&) {
    playing_.store(false);
    throw Aud_Exception("Could not INITIALIZE the sound output device!");
  }
}

void Aud_WavePlayer::Stop() {
  playing_.store(false);
  Join();
}

void Aud_WavePlayer::Pause() {
  if (playing_.load()) paused_.store(true);
}

void Aud_WavePlayer::Resume() { paused_.store(false); }

void Aud_WavePlayer::Run(std::shared_ptr<const Aud_RecordedSound> sound, Aud_DoneCallback done, void* data) {
  try {
    std::unique_ptr<Aud_SoundSink> sink = Aud_Devices().OpenSink(format_.channels, format_.rate);
    std::size_t buffer = 0, at = 0;
    bool held = false;
    std::vector<std::int16_t> block;
    while (playing_.load()) {
      // The sink is told about changes alone; `held` remembers what it was last told.
      if (paused_.load() != held) sink->Hold(held = paused_.load());
      if (!held) {
        if (buffer == sound->buffers.size()) {
          // The last samples handed over may still be sounding, so the loop waits for the sink's
          // delay to reach 0.
          if (sink->Delay() == 0) break;  // played out
        } else {
          const std::vector<std::uint8_t>& bytes = sound->buffers[buffer];
          const auto n = std::size_t(std::min<std::int64_t>(sink->Writable(), std::int64_t(bytes.size() - at)));
          block.resize(n);
          for (std::size_t i = 0; i < n; ++i) block[i] = FromUnsigned8(bytes[at + i]);
          if (n > 0) sink->Write(block.data(), std::int64_t(n));
          at += n;
          if (at == bytes.size()) ++buffer, at = 0;
          // While the sink takes samples the loop goes on without sleeping, to keep it filled.
          if (n > 0) continue;
        }
      }
      std::this_thread::sleep_for(kPoll);
    }
    // The exchange tells the two endings apart: it yields true when the loop ran out of samples,
    // and false when Stop or the destructor cleared the flag, in which case `done` is not called.
    const bool finished = playing_.exchange(false);
    if (finished && done) done(data);
  } catch (...) {
    // An exception leaving a thread's function would terminate the program, so it ends here,
    // without calling `done`.
    playing_.store(false);
  }
}

// ---- Recording --------------------------------------------------------------

Aud_RecorderPAC::Aud_RecorderPAC(std::uint32_t rate, std::uint16_t bits, std::uint16_t channels) {
  format_.rate = rate;
  format_.bits = bits;
  format_.channels = channels;
  if (!Aud_Devices().HasCapture()) throw Aud_Exception("There are NO recording devices in this system!");
  // The player's constructor throws when there is no playback device, so a recorder needs both
  // kinds of device.
  player_ = std::make_unique<Aud_WavePlayer>(format_);
}

Aud_RecorderPAC::~Aud_RecorderPAC() {
  recording_.store(false);
  if (thread_.joinable()) thread_.join();
}

void Aud_RecorderPAC::Record() {
  Stop();
  std::unique_ptr<Aud_CaptureSource> source = Aud_Devices().OpenCapture(format_.channels, format_.rate);
  if (!source) throw Aud_Exception("Could not OPEN the recording device!");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new object rather than a cleared one: a reference still held to the earlier recording
    // keeps its samples unchanged.
    sound_ = std::make_shared<Aud_RecordedSound>();
  }
  source_ = std::move(source);
  failed_.store(false);
  held_.store(false);
  heldSeen_.store(false);
  recording_.store(true);
  try {
    thread_ = std::thread(&Aud_RecorderPAC::RecordThread, this, source_.get());
  } catch (const std::system_error&) {
    recording_.store(false);
    source_.reset();
    throw Aud_Exception("Record Failed!");
  }
}

void Aud_RecorderPAC::RecordThread(Aud_CaptureSource* source) {
  try {
    std::vector<std::int16_t> block(std::size_t(800) * format_.channels);
    bool held = false;
    // After Stop, what the device still holds is taken once more.
    for (bool last = false; !last;) {
      // Read before the transfer, so that a Stop arriving meanwhile still gets one more pass. A
      // full block clears `last` again: with 2000 frames waiting after Stop in mono, the reads
      // take 800, 800 and 400, and the short one ends the loop.
      last = !recording_.load();
      if (held_.load() != held) source->Hold(held = held_.load());
      // Published after the source has been told, because HoldRecording takes this as the sign
      // that the hold is in effect.
      heldSeen_.store(held);
      const std::int64_t n = source->Read(block.data(), 800);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::int64_t i = 0; i < n * format_.channels; ++i) {
          if (sound_->buffers.empty() || sound_->buffers.back().size() == kBufferBytes) {
            sound_->buffers.emplace_back();
            sound_->buffers.back().reserve(kBufferBytes);
          }
          sound_->buffers.back().push_back(ToUnsigned8(block[std::size_t(i)]));
        }
      }
      if (n < 800 && !last) std::this_thread::sleep_for(kPoll);
      if (n == 800) last = false;  // more may wait
    }
  } catch (...) {
    // recording_ stays true, so the recorder still counts as recording until Stop joins the thread
    // and reports the failure.
    failed_.store(true);
  }
}

void Aud_RecorderPAC::Stop() {
  // A recording and a playback are not stopped in the same call. The source is released after the
  // join, as the thread uses it until then, and the failure flag is cleared as it is read, so one
  // failure is thrown once.
  if (recording_.exchange(false) || thread_.joinable()) {
    if (thread_.joinable()) thread_.join();
    source_.reset();
    if (failed_.exchange(false)) throw Aud_Exception("Record Failed!");
    return;
  }
  if (player_->IsPlaying()) player_->Stop();
}

void Aud_RecorderPAC::Pause() {
  if (recording_.load())
    HoldRecording(true);
  else
    player_->Pause();
}

void Aud_RecorderPAC::Resume() {
  if (recording_.load())
    HoldRecording(false);
  else
    player_->Resume();
}

// The wait also ends on a failure, since a record thread that has left would never answer.
void Aud_RecorderPAC::HoldRecording(bool hold) {
  held_.store(hold);
  while (heldSeen_.load() != hold && thread_.joinable() && !failed_.load()) std::this_thread::sleep_for(kPoll);
}

void Aud_RecorderPAC::Play(Aud_DoneCallback done, void* data) {
  std::shared_ptr<const Aud_RecordedSound> sound;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a recording, or during one, nothing is played and `done` is not called.
    if (!sound_ || recording_.load()) return;
    sound = sound_;
  }
  player_->Play(std::move(sound), done, data);
}

void Aud_RecorderPAC::Save(const Atlas::FS_Locator& file) {
  std::shared_ptr<const Aud_RecordedSound> sound;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sound_ || recording_.load()) return;
    sound = sound_;
  }
  Aud_WaveFileWriter writer(file, format_);
  for (const auto& b : sound->buffers)
    if (!b.empty()) writer.Write(b.data(), std::uint32_t(b.size()));
  writer.Finish();
}

std::uint64_t Aud_RecorderPAC::RecordedBytes() const {
  // The record thread may be growing these vectors at this moment.
  std::lock_guard<std::mutex> lock(mutex_);
  std::uint64_t n = 0;
  if (sound_)
    for (const auto& b : sound_->buffers) n += b.size();
  return n;
}

Aud_RecorderFacade::Aud_RecorderFacade() : pac_(std::make_unique<Aud_RecorderPAC>(8000, 8, 1)) {}
Aud_RecorderFacade::~Aud_RecorderFacade() = default;
