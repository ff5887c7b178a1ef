// Cost of the buffered big-endian read path over a few MB of mixed records,
// the way the renderer reads control files and object files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

constexpr int kRecords = 12000;  // about 4 MB

// One record takes 392 bytes: 268 for the GATR part, 104 for the VTXS part, 8 for the double and
// 12 for the counted text, so 12000 records make 4,704,000 bytes. BM_ReadMixedRecords reads the
// fields back in exactly this order, so a change here needs the same change there.
struct MixedFile {
  std::string path;
  std::int64_t size = 0;
  MixedFile() {
    // The process id keeps two benchmark processes from overwriting each other's file.
    path = "/tmp/renderer-stream-bench-" + std::to_string(getpid());
    std::vector<unsigned char> bytes;
    auto put32 = [&](std::uint32_t v) {
      unsigned char b[4];
      Atlas::StoreBE32(b, v);
      bytes.insert(bytes.end(), b, b + 4);
    };
    for (int i = 0; i < kRecords; ++i) {
      put32(Atlas::MakeFourCC("GATR"));
      put32(260);
      for (int k = 0; k < 260; ++k) bytes.push_back(static_cast<unsigned char>(i + k));
      put32(Atlas::MakeFourCC("VTXS"));
      put32(24 * 4);
      for (int k = 0; k < 24; ++k) put32(0x3F800000u + static_cast<std::uint32_t>(k));  // floats
      unsigned char d[8];
      Atlas::StoreBEDouble(d, i * 0.5);
      bytes.insert(bytes.end(), d, d + 8);
      // Length byte of the text below. It has to match the 11 characters of the literal, or the
      // next record would be read from the wrong position.
      bytes.push_back(11);
      for (char c : std::string("group name ")) bytes.push_back(static_cast<unsigned char>(c));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    size = static_cast<std::int64_t>(bytes.size());
  }
  ~MixedFile() { std::remove(path.c_str()); }
};

// The file is written on the first call and removed when the static is destroyed at exit. The
// benchmarks make that call before their timed loops, so the writing is not measured.
const MixedFile& File() {
  static MixedFile file;
  return file;
}

void StartJob() {
  UEInitialize();
  InitMemory(256u << 20);
  UFInitialize();
}

void BM_ReadMixedRecords(benchmark::State& state) {
  StartJob();
  UFFileRec* file = nullptr;
  UFGetPathFile(File().path.c_str(), &file);
  GATRRecord templ;
  InitGATR(&templ);
  for (auto _ : state) {
    OpenInFile(file);
    double sum = 0;
    while (!EndOfInput(file)) {
      ReadType(file);
      // Starting from the template keeps one record's fields from carrying over into the next; the
      // copy is part of the measured time.
      GATRRecord attributes = templ;
      ReadGATR(file, &attributes, ReadLong(file));
      ReadType(file);
      // The stored length counts bytes: 96 gives 24 floats.
      std::int32_t n = ReadLong(file) / 4;
      for (std::int32_t k = 0; k < n; ++k) sum += ReadReal(file);
      sum += ReadDouble(file);
      benchmark::DoNotOptimize(ReadText(file));
      benchmark::DoNotOptimize(attributes);
    }
    benchmark::DoNotOptimize(sum);
    CloseInFile(file);
  }
  UFReleaseFile(file);
  state.SetBytesProcessed(state.iterations() * File().size);
}
BENCHMARK(BM_ReadMixedRecords)->Unit(benchmark::kMillisecond);

void BM_ReadLongs(benchmark::State& state) {
  StartJob();
  UFFileRec* file = nullptr;
  UFGetPathFile(File().path.c_str(), &file);
  for (auto _ : state) {
    OpenInFile(file);
    std::uint32_t x = 0;
    // The XOR makes the result depend on each word, so no read can be dropped as unused. 4,704,000
    // bytes give 1,176,000 reads.
    for (std::int64_t left = File().size / 4; left > 0; --left) x ^= ReadUnsignedLong(file);
    benchmark::DoNotOptimize(x);
    CloseInFile(file);
  }
  UFReleaseFile(file);
  state.SetBytesProcessed(state.iterations() * (File().size / 4 * 4));
}
BENCHMARK(BM_ReadLongs)->Unit(benchmark::kMillisecond);

void BM_ReadBlocks(benchmark::State& state) {
  StartJob();
  UFFileRec* file = nullptr;
  UFGetPathFile(File().path.c_str(), &file);
  std::vector<unsigned char> chunk(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    OpenInFile(file);
    // Compares the bytes left with the block size before reading, so no block runs past the end; a
    // shorter tail stays unread. Blocks of 64 bytes divide the file evenly into 73,500 reads.
    while (GetInFileSize(file) - GetInFilePos(file) >= static_cast<std::int64_t>(chunk.size()))
      ReadBlock(file, chunk.data(), chunk.size());
    benchmark::DoNotOptimize(chunk.data());
    CloseInFile(file);
  }
  UFReleaseFile(file);
  state.SetBytesProcessed(state.iterations() * File().size);
}
BENCHMARK(BM_ReadBlocks)->Arg(64)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
