#pragma once
// Small routines the whole renderer shares: clearing and filling large
// buffers in pieces with a host poll before each piece (so a cancel is seen
// within one piece), scan lists made all or nothing, the size of a slab row,
// the render-information texts of a finished output file, and two pixel
// operations on colour words (bytes coverage, red, green, blue).
#include <cstdint>
#include <optional>

struct UFFileRec;

// Words cleared or filled between two host polls.
constexpr std::uint64_t kPieceWords = 65536;

// The host poll of every long loop: with a progress value, first the status
// update when the host asks for one; then the host's turn when it asks for
// progress, taking its cancel request into the abort flag.  Inside a thread
// team only the master polls; the other threads return at once.
void PollHost(std::optional<std::uint32_t> progress = std::nullopt);

void ZeroMemoryBlock(void* block, std::uint64_t words);
void FillMemoryBlock(void* block, std::uint64_t words, std::int32_t value);

// An array of `count` rows of `rowBytes` each, all or nothing; null (nothing
// reported) when any allocation fails or either size is 0.
unsigned char** AllocateScanList(std::uint32_t count, std::uint32_t rowBytes);
// Zeroes the whole words of each row (a remainder of 1 to 3 bytes stays).
void ZeroScanList(unsigned char** list, std::uint32_t count, std::uint32_t rowBytes);
// Releases the non-null rows of the first `count` entries, then the list.
void ReleaseScanList(unsigned char** list, std::uint32_t count);

// Bytes of one subpixel row over the slab's row lists.
std::int32_t SlabLineSize();

// Builds the render-information texts of an output file that now holds
// `frames` frames (from 1) and hands them to the host.
void StampCameraImage(UFFileRec* output, std::uint32_t frames, std::uint32_t outputType, std::int32_t outputKind);
// The texts as StampCameraImage builds them, for the elapsed seconds given.
struct CameraImageTexts {
  unsigned char info[256];
  unsigned char frames[256];
  unsigned char depth[256];
};
void BuildCameraImageTexts(std::uint32_t frames, std::uint32_t outputType, std::int32_t outputKind,
                           std::int64_t elapsedSeconds, CameraImageTexts* texts);

// A sample colour over the transparent background whose filter word lies at
// the same place.
void CalcTransBackground(unsigned char colour[4], const unsigned char filter[4]);
// Adds a glow colour (its byte 0 unread) to an image pixel.
void AddGlowPixel(unsigned char pixel[4], const unsigned char glow[4]);
