// Linked only into a test build of the renderer process, with the deformation
// walk wrapped (-Wl,--wrap): every walk the vertex stage makes goes on as
// in Rezaro_64, and is written to "DeformCalls.txt" in the working folder.
// A stream is written the first time it is walked (before it is converted
// in place), then each call: the vertex, the result and the point and
// normal before and after, as exact hexadecimal doubles.
//
//   stream <size> <hex bytes>
//   call <vertex> <result> <x y z> [<nx ny nz>] -> <x y z> [<nx ny nz>]
#include <cstdint>
#include <cstdio>
#include <mutex>

extern "C" std::int32_t __real__Z20ParseDeformationDataPvmiPdS0_PA3_d(void* block, std::uint64_t allocated,
                                                                     std::int32_t vertexIndex, double point[3],
                                                                     double normal[3], double (*frame)[3]);

namespace {

std::mutex gLock;

std::FILE* Out() {
  static std::FILE* out = std::fopen("DeformCalls.txt", "w");
  return out;
}

void Three(std::FILE* out, const double* v) {
  if (v) std::fprintf(out, " %a %a %a", v[0], v[1], v[2]);
}

}  // namespace

extern "C" std::int32_t __wrap__Z20ParseDeformationDataPvmiPdS0_PA3_d(void* block, std::uint64_t allocated,
                                                                     std::int32_t vertexIndex, double point[3],
                                                                     double normal[3], double (*frame)[3]) {
  std::lock_guard<std::mutex> hold(gLock);
  std::FILE* out = Out();
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  // Byte 4 marks a stream the walk has converted to native order.
  if (out && bytes && allocated > 4 && bytes[4] == 0) {
    std::fprintf(out, "stream %llu ", static_cast<unsigned long long>(allocated));
    for (std::uint64_t i = 0; i < allocated; ++i) std::fprintf(out, "%02x", bytes[i]);
    std::fputc('\n', out);
  }
  double before[6] = {point[0], point[1], point[2], 0, 0, 0};
  if (normal)
    for (int k = 0; k < 3; ++k) before[3 + k] = normal[k];
  const std::int32_t result =
      __real__Z20ParseDeformationDataPvmiPdS0_PA3_d(block, allocated, vertexIndex, point, normal, frame);
  if (out) {
    std::fprintf(out, "call %d %d", vertexIndex, result);
    Three(out, before);
    Three(out, normal ? before + 3 : nullptr);
    std::fprintf(out, " ->");
    Three(out, point);
    Three(out, normal);
    std::fputc('\n', out);
    std::fflush(out);
  }
  return result;
}
