#pragma once
// The art reading's check for the fuzzer and the seed corpus replay.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ArtFuzz {

// The bytes as an art file of that name: read by the art parser of
// whatever kind its front door detects (PDF too) and translated, then
// through the art importer when its probe claims them. False when anything
// but the importer's format error escapes.
bool ReadChecked(const std::uint8_t* data, std::size_t size, const std::string& name);

}  // namespace ArtFuzz
