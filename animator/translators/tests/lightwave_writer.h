/*
 * Builds a LightWave file in memory by nesting callbacks: each container helper opens its block,
 * runs the body, then closes it, while the body writes through the same writer. The bytes are
 * collected last, after the outermost form has closed. UvSquareLwo2 lays out one small object this
 * way, with chunks that refer to each other by point, polygon and tag index.
 */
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
  // Sends the bit pattern, not a converted value: 1.0f goes out as 0x3F800000.
  void F4(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    a.Write32(bits);
  }
  void Floats(std::initializer_list<float> values) {
    for (float v : values) F4(v);
  }
  // An index below 0xFF00 takes two bytes, so its first byte is at most 0xFE; a first byte of 0xFF
  // marks the four-byte form. 0x12345 becomes 0xFF012345. The index must fit in 24 bits, since the
  // top byte is taken by the marker.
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

// An LWO2 square of two triangles on the surface "Skin" with texture
// coordinates (0,0), (1,0), (1,1), (0,1) at its corners: by default
// (-1,-1,0) to (1,1,0), light grey; `bothSides` adds the reversed pair; a
// glow level above 0 makes the surface glow.
inline Bytes UvSquareLwo2(std::initializer_list<float> corners = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0},
                          bool bothSides = false, std::initializer_list<float> color = {0.8f, 0.8f, 0.8f},
                          float glow = 0) {
  LwWriter w;
  w.Form("LWO2", [&] {
    w.Chunk("TAGS", [&] { w.Name("Skin"); });
    w.Chunk("LAYR", [&] { w.U2(0), w.U2(0), w.Floats({0, 0, 0}), w.Name(""); });
    // Needs twelve floats: the map and the polygons below name points 0 to 3.
    w.Chunk("PNTS", [&] { w.Floats(corners); });
    w.Chunk("VMAP", [&] {
      w.Id("TXUV"), w.U2(2), w.Name("uv");
      const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (std::uint32_t p = 0; p < 4; ++p) w.VX(p), w.F4(uv[p][0]), w.F4(uv[p][1]);
    });
    std::vector<std::vector<std::uint32_t>> triangles = {{0, 1, 2}, {0, 2, 3}};
    // The same corners in opposite order, so these two face the other way.
    if (bothSides) triangles.insert(triangles.end(), {{2, 1, 0}, {3, 2, 0}});
    w.Chunk("POLS", [&] {
      w.Id("FACE");
      for (const auto& t : triangles) {
        w.U2(3);
        for (std::uint32_t p : t) w.VX(p);
      }
    });
    w.Chunk("PTAG", [&] {
      w.Id("SURF");
      // Pairs every polygon, two or four of them, with tag 0, the "Skin" entry of TAGS.
      for (std::uint32_t p = 0; p < triangles.size(); ++p) w.VX(p), w.U2(0);
    });
    w.Chunk("SURF", [&] {
      w.Name("Skin"), w.Name("");
      w.Sub("COLR", [&] { w.Floats(color); });
      w.Sub("DIFF", [&] { w.F4(1.0f); });
      if (glow > 0) w.Sub("GLOW", [&] { w.F4(glow); });
    });
  });
  return w.Contents();
}

}  // namespace lightwave_test
