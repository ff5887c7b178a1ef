/*
 * Converts the body of a 'vers' resource between source text and bytes, through an encode and
 * decode pair that registration ties to that type code. Encoding reads the fields in one fixed
 * order and appends bytes as it goes, so the order of the reads is also the byte layout. Decoding
 * checks the whole layout before it writes text, and returns nullopt for bytes it does not accept.
 */
#include "tools/rsrc/version_encoder.h"

#include <array>
#include <cstdio>

#include "base/byte_order.h"

namespace {

using Atlas::ResourceSourceCursor;

constexpr std::array<std::pair<const char*, std::uint8_t>, 4> kStages{
    {{"development", 0x20}, {"alpha", 0x40}, {"beta", 0x60}, {"release", 0x80}}};

std::uint8_t ToBcd(int value) { return std::uint8_t(((value / 10) << 4) | (value % 10)); }

// Returns -1 when either nibble is above 9: 0x12 gives 12, but 0x1A gives -1.
int FromBcd(std::uint8_t b) {
  const int hi = b >> 4, lo = b & 0x0F;
  return (hi > 9 || lo > 9) ? -1 : hi * 10 + lo;
}

void AppendCounted(ResourceSourceCursor& body, std::vector<std::uint8_t>& bytes) {
  const std::string text = body.TakeString();
  if (text.size() > 255) body.Fail("a version string holds at most 255 bytes");
  bytes.push_back(std::uint8_t(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

std::vector<std::uint8_t> EncodeVersion(ResourceSourceCursor& body) {
  body.Expect("version");
  const std::string version = body.TakeWord();
  int major = -1, minor = -1, fix = 0;
  char tail = 0;
  // Digits and dots only: sscanf alone would take "1.2x" or "+1.2".
  const bool plain = version.find_first_not_of("0123456789.") == std::string::npos && version.back() != '.';
  const int parsed = plain ? std::sscanf(version.c_str(), "%d.%d.%d%c", &major, &minor, &fix, &tail) : 0;
  if ((parsed != 2 && parsed != 3) || major < 0 || major > 99 || minor < 0 || minor > 9 || fix < 0 || fix > 9)
    body.Fail("expected a version major.minor.fix (major 0-99, minor and fix 0-9), found " + version);
  // Version 12.3.4 becomes 0x12 0x34.
  std::vector<std::uint8_t> bytes{ToBcd(major), std::uint8_t((minor << 4) | fix)};

  body.Expect("stage");
  const std::string stage = body.TakeWord();
  std::uint8_t stageByte = 0;
  for (const auto& [name, value] : kStages)
    if (stage == name) stageByte = value;
  // Zero can mean "no match" because no stage in the table has that value.
  if (stageByte == 0) body.Fail("expected a stage development, alpha, beta or release, found " + stage);
  bytes.push_back(stageByte);

  body.Expect("prerelease");
  bytes.push_back(std::uint8_t(body.TakeInteger(0, 255)));
  body.Expect("region");
  std::uint8_t region[2];
  Atlas::StoreBE16(region, std::uint16_t(body.TakeInteger(-32768, 32767)));
  bytes.insert(bytes.end(), region, region + 2);
  body.Expect("short");
  AppendCounted(body, bytes);
  body.Expect("long");
  AppendCounted(body, bytes);
  return bytes;
}

std::optional<std::string> DecodeVersion(std::span<const std::uint8_t> bytes) {
  // Six fixed bytes plus two length bytes, the size when both strings are empty.
  if (bytes.size() < 8) return std::nullopt;
  const int major = FromBcd(bytes[0]), minor = bytes[1] >> 4, fix = bytes[1] & 0x0F;
  if (major < 0 || minor > 9 || fix > 9) return std::nullopt;
  const char* stage = nullptr;
  for (const auto& [name, value] : kStages)
    if (bytes[2] == value) stage = name;
  if (!stage) return std::nullopt;
  const std::size_t shortAt = 6;
  if (bytes[shortAt] > bytes.size() - shortAt - 1) return std::nullopt;
  const std::size_t longAt = shortAt + 1 + bytes[shortAt];
  // The long string must end exactly at the last byte, so trailing data is refused. With 8 bytes
  // and a short length of 1, longAt is 8 and there is no length byte left to read.
  if (longAt >= bytes.size() || bytes[longAt] != bytes.size() - longAt - 1) return std::nullopt;
  auto counted = [&](std::size_t at) {
    return Atlas::QuoteResourceString(std::string_view(reinterpret_cast<const char*>(&bytes[at + 1]), bytes[at]));
  };
  // The region goes through a signed 16-bit cast to match the range the encoder takes: 0xFFFF
  // prints as -1, not 65535.
  return "version " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(fix) +
         "\nstage " + stage + "\nprerelease " + std::to_string(bytes[3]) + "\nregion " +
         std::to_string(std::int16_t(Atlas::LoadBE16(&bytes[4]))) + "\nshort " + counted(shortAt) + "\nlong " +
         counted(longAt) + "\n";
}

}  // namespace

void RegisterVersionEncoder(Atlas::ResourceEncoderRegistry& registry) {
  registry.Register({Atlas::MakeFourCC("vers"), EncodeVersion, DecodeVersion});
}
