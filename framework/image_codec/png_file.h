#pragma once
// PNG files in and out: the source art of the resource encoders, and the
// snapshots of drawing surfaces that tests compare against golden files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/movie/mov_decoded_image.h"

// Any PNG, expanded to 8-bit alpha, red, green, blue.  False with a reason
// in `error` when the file cannot be read or decoded.
bool FWReadPng(const std::filesystem::path& path, FWDecodedImage& out, std::string& error);
// The same from bytes in memory (data of other programs: sizes are bounded
// as for files).
bool FWDecodePng(const std::uint8_t* bytes, std::size_t length, FWDecodedImage& out, std::string& error);

// A PNG of 32-bit pixels in memory order blue, green, red, alpha (the
// drawing buffers' layout), `rowBytes` apart.  Empty when libpng fails; its
// message then goes to `message` when one is given.
std::vector<std::uint8_t> FWEncodePngBGRA(const std::uint8_t* pixels, int width, int height, std::ptrdiff_t rowBytes,
                                          std::string* message = nullptr);

// Writes such a PNG through the safe-save path; false with a reason when it fails.
bool FWWritePngBGRA(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                    std::ptrdiff_t rowBytes, std::string& error);
