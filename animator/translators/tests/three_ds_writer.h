/*
 * Builds 3DS data from the inside out as byte strings: the number helpers give little-endian
 * bytes, Chunk puts the head before a finished body, and the other builders fill bodies and wrap
 * them. Each chunk comes back complete, so siblings are joined with + and passed on as their
 * parent's body. kMain and kEditor have no builder of their own and go through Chunk directly.
 */
#pragma once
// 3DS files built in the tests: little-endian chunks of a 16-bit id and a
// 32-bit length that counts the 6-byte head.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace three_ds {

constexpr std::uint16_t kMain = 0x4D4D, kVersion = 0x0002, kEditor = 0x3D3D, kObject = 0x4000, kMesh = 0x4100,
                        kPoints = 0x4110, kFaces = 0x4120, kFaceMaterials = 0x4130, kTexCoords = 0x4140,
                        kCamera = 0x4700, kMaterial = 0xAFFF, kMaterialName = 0xA000, kDiffuse = 0xA020,
                        kTransparency = 0xA050;

// The braces make a list of two chars, so a zero byte is kept: U16(0x0002) is 02 00.
inline std::string U16(std::uint16_t v) { return {char(v & 0xff), char(v >> 8)}; }
inline std::string U32(std::uint32_t v) { return U16(std::uint16_t(v & 0xffff)) + U16(std::uint16_t(v >> 16)); }
inline std::string F32(float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  return U32(v);
}
inline std::string CString(const std::string& s) { return s + std::string(1, '\0'); }
inline std::string Chunk(std::uint16_t id, const std::string& body) {
  // The body must be finished first, since its size goes into the head: a 3-byte body gives a
  // length of 9.
  return U16(id) + U32(std::uint32_t(body.size() + 6)) + body;
}

inline std::string Points(const std::vector<std::array<float, 3>>& points) {
  // The count has 16 bits, so a list must stay within 65535 entries.
  std::string body = U16(std::uint16_t(points.size()));
  for (const auto& p : points) body += F32(p[0]) + F32(p[1]) + F32(p[2]);
  return Chunk(kPoints, body);
}
inline std::string TexCoords(const std::vector<std::array<float, 2>>& uvs) {
  std::string body = U16(std::uint16_t(uvs.size()));
  for (const auto& t : uvs) body += F32(t[0]) + F32(t[1]);
  return Chunk(kTexCoords, body);
}
inline std::string Faces(const std::vector<std::array<std::uint16_t, 3>>& faces, const std::string& children = {}) {
  std::string body = U16(std::uint16_t(faces.size()));
  for (const auto& f : faces) body += U16(f[0]) + U16(f[1]) + U16(f[2]) + U16(7);
  // The children go inside the chunk, after the last face, and so count in its length.
  return Chunk(kFaces, body + children);
}
inline std::string FaceMaterials(const std::string& name, const std::vector<std::uint16_t>& faces) {
  std::string body = CString(name) + U16(std::uint16_t(faces.size()));
  for (std::uint16_t f : faces) body += U16(f);
  return Chunk(kFaceMaterials, body);
}
inline std::string Mesh(const std::string& body) { return Chunk(kMesh, body); }
inline std::string Object(const std::string& name, const std::string& body) {
  return Chunk(kObject, CString(name) + body);
}
// A diffuse colour of three bytes.
inline std::string Material(const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return Chunk(kMaterial, Chunk(kMaterialName, CString(name)) +
                              Chunk(kDiffuse, Chunk(0x0011, std::string{char(r), char(g), char(b)})));
}

}  // namespace three_ds
