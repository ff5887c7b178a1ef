// Saving and opening a sound element whose cue list holds 20000 cues (names
// in both forms): the 'sndt' FORM written to memory and read back.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "animator/files/sound_chunks.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/sound_element_record.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

namespace {

constexpr int kCues = 20000;

SoundElement* NewSound() {
  auto* s = new SoundElement;
  Element_InitSmall(s, kKindSound);
  return s;
}

void Fill(SoundElement* s, bool wide) {
  s->cues.resize(kCues);
  for (int i = 0; i < kCues; ++i) {
    SoundMarker& m = s->cues[std::size_t(i)];
    m.value = i;
    m.times[0] = i * 0.5;
    m.times[1] = 0.25;
    m.name.Set((std::string(wide ? "Cue \xC3\xA9 " : "Cue ") + std::to_string(i)).c_str());
  }
}

// An owned memory stream moves its whole block at each 32 bytes it grows:
// the FORM goes into a block of its size, as a file stream's buffer takes it.
void BM_SoundCuesWrite(benchmark::State& state) {
  SoundElement* source = NewSound();
  Fill(source, state.range(0) != 0);
  Atlas::Strm_CountingStream counted;
  WriteSoundElement(counted, source);
  std::vector<std::uint8_t> block(counted.GetSize());
  for (auto _ : state) {
    Atlas::Strm_MemoryStream s(block.data(), std::uint32_t(block.size()));
    WriteSoundElement(s, source);
    benchmark::DoNotOptimize(block.data());
  }
  Element_FreeParts(source);
  delete source;
}
BENCHMARK(BM_SoundCuesWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SoundCuesRead(benchmark::State& state) {
  SoundElement* source = NewSound();
  Fill(source, state.range(0) != 0);
  Atlas::Strm_CountingStream counted;
  WriteSoundElement(counted, source);
  std::vector<std::uint8_t> block(counted.GetSize());
  Atlas::Strm_MemoryStream s(block.data(), std::uint32_t(block.size()));
  WriteSoundElement(s, source);
  SoundElement* target = NewSound();
  for (auto _ : state) {
    s.SetPosition(12);
    ReadSoundElement(s, s.Size() - 12, target, 4500);
    benchmark::DoNotOptimize(target->cues.data());
  }
  if (target->cues.size() != std::size_t(kCues)) state.SkipWithError("the cues did not come back");
  Element_FreeParts(source);
  Element_FreeParts(target);
  delete source;
  delete target;
}
BENCHMARK(BM_SoundCuesRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
