#pragma once
// QuickTime movie files written without any QuickTime library: one video
// track, one sample per frame and one chunk per sample, samples coded as
// Animation ('rle ') or stored uncompressed ('raw ').
//
// Layout: an 'mdat' atom from offset 0 whose size is 0 while the movie has
// no movie atom yet and afterwards the offset of the 'moov' atom, which ends
// the file.  A frame is added by reading the movie atom back
// (CheckQTMovieHeader), writing the new sample where that atom began, and
// writing the movie atom again behind it (WriteQTMovieHeader), so the file
// is a complete movie after every frame.
//
// Errors are reported under "QTIO" (codes below) and set the abort flag.
#include <cstdint>

#include "base/fourcc.h"
#include "renderer/services/errors/UError.h"

struct UFFileRec;

constexpr ModuleTag kMovieTag = Atlas::MakeFourCC("QTIO");
constexpr std::uint32_t kCodecRle = Atlas::MakeFourCC("rle ");
constexpr std::uint32_t kCodecRaw = Atlas::MakeFourCC("raw ");

// Error codes.
enum QTMovieError : std::int32_t {
  kQTNoFrameTable = 2,           // out of memory
  kQTShortInt = 3,
  kQTShortIntCompare = 4,
  kQTIntDiffers = 5,
  kQTShortLong = 6,
  kQTShortLongCompare = 7,
  kQTLongDiffers = 8,
  kQTNameShort = 11,
  kQTNameLength = 12,
  kQTNameDiffers = 13,
  kQTChildSize = 14,             // larger than its parent's rest, or smaller than its header
  kQTDepthPair = 15,
  kQTNotMediaData = 16,
  kQTMediaDataSize = 17,
  kQTMovieAtomSize = 18,
  kQTNoAtomBuffer = 19,          // out of memory (temporary allocator)
  kQTNotMovieAtom = 20,
  kQTNoAtomBudget = 21,          // out of memory (memory budget)
  kQTNotMovieAtomBudget = 22,
  kQTShortFile = 23,
  kQTBeyondOffsets = 24,         // a sample would end past what 32-bit chunk offsets reach
};

struct QTFrameEntry {
  std::uint32_t offset;  // file position of the frame's sample
  std::uint32_t size;    // its bytes
};

using QTMovieAllocator = void* (*)(std::uint64_t size);

struct QTMovieRecord {
  std::uint32_t timeStamp = 0;  // seconds since 1904, creation and modification time
  std::uint32_t currentFrame = 0;
  std::uint32_t frameCount = 0;
  std::uint32_t timeScale = 0;
  std::uint32_t frameDuration = 0;
  std::int32_t width = 0, height = 0;
  std::int32_t depth = 0;  // 1, 8 (grey), -8 (colour table), 16, 24, 32; 0: taken from the file
  std::uint32_t codec = 0;
  unsigned char* colourTable = nullptr;  // depth -8: 256 entries of (unused, red, green, blue)
  QTFrameEntry* frameTable = nullptr;
  // In: spare bytes to allocate beyond the frames read back; out: the bytes allocated.
  std::uint64_t frameTableBytes = 0;
  QTMovieAllocator permanentAlloc = nullptr;  // the frame table; null: the memory budget
  QTMovieAllocator temporaryAlloc = nullptr;  // the movie atom read back; null: the memory budget
  // The movie atom as read back (from the temporary allocator, else the
  // memory budget), kept so that an append that fails can put it back; the
  // caller releases it with ReleaseQTMovieAtom.
  unsigned char* movieAtom = nullptr;
  std::uint32_t movieAtomBytes = 0;
};

// An 'rle ' sample's first word: its length with this bit set.
constexpr std::uint32_t kQTSampleLengthFlag = 0x40000000;
// The head of an 'rle ' sample of `lines` lines from the top: the length
// word (0 until the sample ends) and the line range.
void WriteQTRleSampleHead(UFFileRec* stream, std::int32_t lines);
// Ends the sample that began at `start`: an 'rle ' sample's end codes and
// length word, then its entry in the record's frame table, made the current
// frame.  False, with the table as it was, once an error is pending (also
// for a sample ending past what 32-bit offsets reach).  `end` gets where the
// sample ends.
bool EndQTMovieSample(UFFileRec* stream, QTMovieRecord* record, std::int64_t start, bool raw, std::int64_t* end);

// The record's times for frames `seconds` long: 100 units to a frame, and
// the creation time from a start in seconds since 1970.
void SetQTMovieTiming(QTMovieRecord* record, float seconds, std::int64_t start);

// The 8-byte start of a new movie file: size 0 and 'mdat'.
void WriteQTMovieStart(UFFileRec* stream);

// Reads the movie at the file record (open for reading) and fills the
// record's frame count and frame table (with room for the spare bytes).
// Returns where the next sample goes, or 0 after an error.
std::uint32_t CheckQTMovieHeader(UFFileRec* file, QTMovieRecord* record);

// Allocates the record's frame table for `frames` entries plus the spare
// bytes; false (reported as 2) when memory runs out.
bool AllocateFrameList(QTMovieRecord* record, std::uint64_t frames, const UFFileRec* file);

// Writes the movie atom at the stream's position and then its offset into
// bytes 0-3; nothing once an error is pending.
void WriteQTMovieHeader(UFFileRec* stream, QTMovieRecord* record);

// Releases the frame table and the movie atom read back (blocks of the
// memory budget, which both allocators draw from).
void ReleaseQTFrameTable(QTMovieRecord* record);
void ReleaseQTMovieAtom(QTMovieRecord* record);
