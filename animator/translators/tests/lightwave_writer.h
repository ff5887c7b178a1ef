#pragma once
// Test writers of LightWave object files: chunk and sub-chunk helpers over
// a memory stream, and the bytes written.
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "animator/translators/chunk_streams.h"
#include "base/files/strm_memory_stream.h"

namespace lightwave_test {

using Bytes = std::vector<std::uint8_t>;
using BabelLib::ChunkWriter;
using BabelLib::FormWriter;
using BabelLib::Strm_ByteOrderAdapter;
using BabelLib::SubChunkWriter;

class LwWriter {
 public:
  Strm_ByteOrderAdapter a{&stream, 0};

  void U2(std::uint16_t v) { a.Write16(v); }
  void U4(std::uint32_t v) { a.Write32(v); }
  void I2(std::int16_t v) { a.Write16(std::uint16_t(v)); }
  void F4(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    a.Write32(bits);
  }
  void Floats(std::initializer_list<float> values) {
    for (float v : values) F4(v);
  }
  void VX(std::uint32_t v) {
    if (v < 0xFF00) {
      U2(std::uint16_t(v));
    } else {
      U4(0xFF000000u | v);
    }
  }
  void Id(const char (&id)[5]) { a.Write32(Atlas::MakeFourCC(id)); }
  void Name(const std::string& text) { BabelLib::WriteEvenString(a, text); }
  void Chunk(const char (&id)[5], const std::function<void()>& body) {
    ChunkWriter chunk(a, Atlas::MakeFourCC(id));
    body();
    chunk.Close();
  }
  void Sub(const char (&id)[5], const std::function<void()>& body) {
    SubChunkWriter sub(a, Atlas::MakeFourCC(id));
    body();
    sub.Close();
  }
  void Form(const char (&type)[5], const std::function<void()>& body) {
    FormWriter form(a, Atlas::MakeFourCC(type));
    body();
    form.Close();
  }
  Bytes Contents() {
    Bytes out(stream.GetSize());
    stream.SetPosition(0);
    if (!out.empty()) stream.Read(out.data(), std::uint32_t(out.size()));
    return out;
  }

 private:
  Atlas::Strm_MemoryStream stream;
};

// An LWO2 square of two triangles, (-1,-1,0) to (1,1,0), on the surface
// "Skin" (light grey) with texture coordinates.
inline Bytes UvSquareLwo2() {
  LwWriter w;
  w.Form("LWO2", [&] {
    w.Chunk("TAGS", [&] { w.Name("Skin"); });
    w.Chunk("LAYR", [&] { w.U2(0), w.U2(0), w.Floats({0, 0, 0}), w.Name(""); });
    w.Chunk("PNTS", [&] { w.Floats({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}); });
    w.Chunk("VMAP", [&] {
      w.Id("TXUV"), w.U2(2), w.Name("uv");
      const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (std::uint32_t p = 0; p < 4; ++p) w.VX(p), w.F4(uv[p][0]), w.F4(uv[p][1]);
    });
    w.Chunk("POLS", [&] {
      w.Id("FACE");
      w.U2(3), w.VX(0), w.VX(1), w.VX(2);
      w.U2(3), w.VX(0), w.VX(2), w.VX(3);
    });
    w.Chunk("PTAG", [&] { w.Id("SURF"), w.VX(0), w.U2(0), w.VX(1), w.U2(0); });
    w.Chunk("SURF", [&] {
      w.Name("Skin"), w.Name("");
      w.Sub("COLR", [&] { w.Floats({0.8f, 0.8f, 0.8f}); });
      w.Sub("DIFF", [&] { w.F4(1.0f); });
    });
  });
  return w.Contents();
}

}  // namespace lightwave_test
