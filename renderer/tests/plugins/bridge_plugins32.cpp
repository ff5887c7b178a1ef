// i386 test plug-ins for the 32-bit bridge, one per define: CRASH adds four
// vertices in 'GENM' and then writes through a null pointer (or writes
// there at once in the selector $BRIDGE_TEST_CRASH_IN names), HANG sleeps
// in 'GENM' for ever, CONVERT makes the model-data requests whose
// conversion the tests check and logs what came back (to the file
// $BRIDGE_TEST_LOG), HOST_CALLS calls TW_GetRectWidth kHostCallsPerGenerate
// times in 'GENM' for the benchmarks, GRID adds a grid of kGridVertices
// vertices there, ONLOAD calls the host API while the library loads and its
// callback (kept from 'INIT') while it unloads, outside any call, and logs
// the answers; ENTRY_NAME is the name the entry is exported under.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugins/abi/host_api.h"
#include "plugins/abi/plugin_records32.h"
#include "renderer/tests/plugins/host_calls_plugin.h"
#include "renderer/tests/plugins/probe_records.h"

namespace {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  const char* path = std::getenv("BRIDGE_TEST_LOG");
  if (!path) return;
  std::FILE* f = std::fopen(path, "a");
  if (!f) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(f, format, args);
  va_end(args);
  std::fputc('\n', f);
  std::fclose(f);
}

std::int32_t Call(const PlugIn32CallHeader& h, const char (&code)[5], std::uint32_t size, void* block) {
  PutRefcon(block, h);
  return CallbackOf(h)(Atlas::MakeFourCC(code), size, block);
}

[[maybe_unused]] void AddVertices(const PlugIn32CallHeader& h, int count) {
  for (int i = 0; i < count; ++i) {
    Host32AddVertexBlock v{};
    v.position[0] = i;
    Call(h, "ADDV", sizeof v, &v);
  }
}

[[maybe_unused]] void Convert(const PlugIn32CallHeader& h) {
  Host32GroupBlock g1{}, g2{};
  const std::int32_t a1 = Call(h, "GETG", sizeof g1, &g1);
  const std::int32_t a2 = Call(h, "GETG", sizeof g2, &g2);
  Log("GETG %d %d same %d placement %g", a1, a2, g1.group == g2.group && g1.group != 0, g1.placement[5]);

  Host32RecordBlock r1{}, r2{};
  r1.group = r2.group = g1.group;
  const std::int32_t b1 = Call(h, "GATR", sizeof r1, &r1);
  const std::int32_t b2 = Call(h, "GATR", sizeof r2, &r2);
  const auto* kept = reinterpret_cast<const std::uint8_t*>(std::uintptr_t(r1.record));
  Log("GATR %d %d same %d byte %d", b1, b2, r1.record == r2.record && r1.record != 0, kept ? kept[263] : -1);
  Host32RecordBlock t{};
  t.group = g1.group;
  Log("TATR %d", Call(h, "TATR", sizeof t, &t));

  Host32AddFaceBlock f{};
  f.vertexCount = 0x1234;
  f.index[3] = 77;
  const std::int32_t c = Call(h, "ADDF", sizeof f, &f);
  Log("ADDF %d count %x index %d", c, f.vertexCount, f.index[3]);

  unsigned char canvas[20];
  for (int i = 0; i < 20; ++i) canvas[i] = static_cast<unsigned char>(i + 1);
  const std::int32_t d = Call(h, "GETC", sizeof canvas, canvas);
  Log("GETC %d byte4 %d", d, canvas[4]);
  Log("GETC huge %d", Call(h, "GETC", 0xFFFFFFF0u, canvas));

  Host32DuplicateGroupBlock dup{};
  dup.group = g1.group;
  for (int i = 0; i < 16; ++i) {
    dup.transform[i] = 1.0 / (i + 3);
    dup.blurTransform[i] = -1.0 / (i + 7);
  }
  const std::int32_t e = Call(h, "DUPG", sizeof dup, &dup);
  Log("DUPG %d new %d", e, dup.newGroup != 0);

  Host32VertexBlock v{};
  v.group = 0x12345678u;
  Log("GETV unknown %d", Call(h, "GETV", sizeof v, &v));
  Log("EXUV %d", Call(h, "EXUV", 64, &v));
  Log("ZZZZ %d", Call(h, "ZZZZ", 64, &v));
}

#if defined(ONLOAD)
PlugIn32CallHeader gKept{};

__attribute__((constructor)) void Loading() {
  const auto width = reinterpret_cast<decltype(&TW_GetRectWidth)>(dlsym(RTLD_DEFAULT, "TW_GetRectWidth"));
  const TW_Rect r{10, 20, 50, 80};
  Log("load width %d", width ? width(&r) : -1);
}

__attribute__((destructor)) void Unloading() {
  if (!gKept.callback) return;
  Host32GroupBlock g{};
  Log("unload GETG %d", Call(gKept, "GETG", sizeof g, &g));
}
#endif

std::int32_t Entry(std::uint32_t selector, std::uint32_t size, void* record) {
  if (size < sizeof(PlugIn32CallHeader)) return 3;
  auto& h = *static_cast<PlugIn32CallHeader*>(record);
#if defined(CRASH)
  // In the selector $BRIDGE_TEST_CRASH_IN names, when it names one.
  const char* crashIn = std::getenv("BRIDGE_TEST_CRASH_IN");
  if (crashIn && selector != kPlugIn_GENM && std::strlen(crashIn) == 4 &&
      selector == static_cast<std::uint32_t>(crashIn[0] << 24 | crashIn[1] << 16 | crashIn[2] << 8 | crashIn[3]))
    *static_cast<volatile int*>(DataOf(PlugIn32CallHeader{})) = 1;
#endif
#if defined(ONLOAD)
  if (selector == kPlugIn_INIT) gKept = h;
#endif
  if (selector == kPlugIn_INIT) {
    const auto* data = static_cast<const unsigned char*>(DataOf(h));
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; data && i < h.dataSize; ++i) sum = sum * 31 + data[i];
    Log("INIT data %d size %d sum %u", h.data != 0, h.dataSize, sum);
    return 0;
  }
  if (selector != kPlugIn_GENM) return selector == kPlugIn_FINI || selector == kPlugIn_SETM ? 0 : 2;
#if defined(CRASH)
  AddVertices(h, 4);
  *static_cast<volatile int*>(DataOf(PlugIn32CallHeader{})) = 1;
#elif defined(HANG)
  Log("GENM hangs");
  for (;;) usleep(10000);
#elif defined(CONVERT)
  Convert(h);
#elif defined(GRID)
  for (int i = 0; i < kGridVertices; ++i) {
    Host32AddVertexBlock v{};
    v.position[0] = i % 100;
    v.position[1] = i / 100;
    v.position[2] = 6;
    if (Call(h, "ADDV", sizeof v, &v) != 0) return 3;
  }
#elif defined(HOST_CALLS)
  static const auto width = reinterpret_cast<decltype(&TW_GetRectWidth)>(dlsym(RTLD_DEFAULT, "TW_GetRectWidth"));
  if (!width) return 3;
  const TW_Rect r{10, 20, 50, 80};
  for (int i = 0; i < kHostCallsPerGenerate; ++i)
    if (width(&r) != 40) return 3;
#endif
  return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t BridgeTestEntry(std::uint32_t s, std::uint32_t n,
                                                                                 void* r) __asm__(ENTRY_NAME);
std::int32_t BridgeTestEntry(std::uint32_t s, std::uint32_t n, void* r) { return Entry(s, n, r); }
