/*
 * Reads Radiance HDR pictures in two steps: ImportHDRInfo parses the text header into an
 * HDRImageInfo, and ImportHDRFrame decodes the pixels into info->pixels, which the caller must set
 * in between because parsing the header clears it. Both open and close the file themselves;
 * dataStart carries the position from one to the other. Header words are matched against
 * gDictionary, whose seen marks are shared state reset at the start of each header, so two headers
 * must not be parsed at the same time. Pixels come out as four bytes, three mantissas and a common
 * exponent, and XYZ files are turned into RGB.
 */
#include "renderer/Source/HDRI/HDRImport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/image_import/ImageImport.h"
#include "renderer/services/text/PString.h"

// Factor for a mantissa byte by exponent byte: 2^(e - 128) / 255. Mantissa 255 with exponent 128
// gives 1.0, with 129 gives 2.0; exponent 0 means black.
float HDRExpTable[256];

void InitExpTable() {
  HDRExpTable[0] = 0.0f;
  for (int e = 1; e < 256; ++e) HDRExpTable[e] = static_cast<float>(std::ldexp(1.0 / 255.0, e - 128));
}

namespace {

// Fills the table during static initialisation. C++ sets no fixed order between source files, so
// static initialisers elsewhere cannot count on it being filled.
struct CExpTableInitializer {
  CExpTableInitializer() { InitExpTable(); }
} theExpTableInitializer;

// The four directions must stay last: ReadHDRHeader takes any code from kPlusX on as the start of
// the resolution line.
enum HDRWord { kRadiance = 1, kFormat, kRGBE, kXYZE, kExposure, kPlusX, kMinusX, kPlusY, kMinusY };

struct HDRDictEntry {
  std::int32_t code;
  const char* word;
  // Set once the word has been used in the current header, which is how repeated words are
  // recognised.
  std::uint8_t seen;
};

HDRDictEntry gDictionary[] = {
    {kRadiance, "#?RADIANCE", 0}, {kFormat, "FORMAT", 0}, {kRGBE, "32-bit_rle_rgbe", 0},
    {kXYZE, "32-bit_rle_xyze", 0}, {kExposure, "EXPOSURE", 0}, {kPlusX, "+X", 0},
    {kMinusX, "-X", 0},            {kPlusY, "+Y", 0},      {kMinusY, "-Y", 0},
};

void InitDictionary() {
  for (HDRDictEntry& e : gDictionary) e.seen = 0;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// The entry whose word equals the text (letters in any case), or null.
HDRDictEntry* LookDictionary(const char* text) {
  const std::size_t n = std::strlen(text);
  for (HDRDictEntry& e : gDictionary)
    if (std::strlen(e.word) == n && SameLetters(e.word, text, n)) return &e;
  return nullptr;
}

// The entry whose word begins the text, or null.
HDRDictEntry* LookFirstWord(const char* text) {
  const std::size_t n = std::strlen(text);
  for (HDRDictEntry& e : gDictionary) {
    const std::size_t w = std::strlen(e.word);
    if (w <= n && SameLetters(e.word, text, w)) return &e;
  }
  return nullptr;
}

void StripTrailing(char* s) {
  std::size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = 0;
}

char* StripLeading(char* s) {
  while (*s == ' ') ++s;
  return s;
}

// One header line as a C string without its surrounding spaces.
char* ReadLineC(UFFileRec* file, char* buffer) {
  // The buffer must hold kPStrMax + 1 characters. The result points into it, possibly past its
  // start, and lasts until the next line is read.
  PStrPToC(ReadLine(file), buffer);
  StripTrailing(buffer);
  return StripLeading(buffer);
}

// Cuts the text at the first separator: the part before it with trailing
// spaces stripped; *rest is the part after it without leading spaces.
char* ExtractWord(char* text, char separator, char** rest) {
  // Without a separator, *rest becomes the empty string at the text's end, so another call on it
  // yields an empty word instead of running on.
  char* at = std::strchr(text, separator);
  if (at) {
    *at = 0;
    *rest = StripLeading(at + 1);
  } else {
    *rest = text + std::strlen(text);
  }
  StripTrailing(text);
  return text;
}

// The counter is the parser's state: 0 expects the signature line, 1 looks for FORMAT, 2 and above
// wait for the resolution line. A resolution line met before FORMAT is passed over as an unknown
// key, so a header without a format ends in false.
bool ReadHDRHeader(UFFileRec* file, HDRImageInfo* info) {
  InitDictionary();
  info->pixels = nullptr;
  info->dataStart = 0;
  info->xDirection = info->yDirection = 0;
  char buffer[kPStrMax + 1];
  int counter = 0;
  while (!EndOfInput(file)) {
    char* line = ReadLineC(file, buffer);
    if (counter == 0) {
      HDRDictEntry* e = LookDictionary(line);
      if (!e || e->code != kRadiance || e->seen) return false;
      e->seen = 1;
      counter = 1;
      continue;
    }
    if (line[0] == 0 || line[0] == '#') continue;
    if (counter == 1) {
      // For a line without '=' the value stays the line itself. A bare FORMAT line therefore looks
      // itself up, finds its own seen mark and is rejected.
      char* value = line;
      char* key = std::strchr(line, '=') ? ExtractWord(line, '=', &value) : line;
      HDRDictEntry* e = LookDictionary(key);
      if (!e || e->seen) continue;
      e->seen = 1;
      if (e->code != kFormat) continue;
      HDRDictEntry* f = LookDictionary(value);
      if (!f || f->seen || (f->code != kRGBE && f->code != kXYZE)) return false;
      f->seen = 1;
      info->format = f->code == kRGBE ? 0 : 1;
      counter = 2;
      continue;
    }
    HDRDictEntry* e = LookFirstWord(line);
    if (e && e->code >= kPlusX) {
      // Taken just after the resolution line has been read, so it is the position of the first
      // pixel byte.
      info->dataStart = static_cast<std::int32_t>(GetInFilePos(file));
      return ReadResolution(line, info);
    }
    ++counter;
  }
  return false;
}

// A decimal number as the C library reads it, held to 32 bits.
std::int32_t Number(const char* text) {
  const long long v = std::strtoll(text, nullptr, 10);
  return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Flat scan line: RGBE groups, or run markers (1, 1, 1, n) repeating the
// previous pixel n << shift times, the shift growing by 8 a marker.
bool ReadLine1(UFFileRec* file, unsigned char* out, std::int32_t width, unsigned char* previous) {
  // Markers in a row act as digits to base 256, lowest first: (1, 1, 1, 2) then (1, 1, 1, 1)
  // repeat the pixel 2 + 256 = 258 times. An ordinary pixel starts the count again. The previous
  // pixel belongs to the caller, so a line may open with a run of the last line's final pixel.
  int shift = 0;
  for (std::int32_t x = 0; x < width && !UEAborted();) {
    unsigned char g[4];
    ReadSmallBlockForward(file, g, 4);
    if (g[0] == 1 && g[1] == 1 && g[2] == 1) {
      // Counted in 64 bits and cut at the line's end: markers in a row
      // multiply the count by 256 each.
      const std::uint64_t count = shift < 56 ? std::uint64_t(g[3]) << shift : UINT64_MAX;
      const std::int64_t copies = std::min<std::uint64_t>(count, std::uint64_t(width - x));
      for (std::int64_t k = 0; k < copies; ++k, ++x) std::memcpy(out + 4 * std::int64_t(x), previous, 4);
      if (shift < 64) shift += 8;
    } else {
      std::memcpy(out + 4 * std::int64_t(x), g, 4);
      std::memcpy(previous, g, 4);
      shift = 0;
      ++x;
    }
  }
  return !UEAborted();
}

// Run-length scan line: a 4-byte header, then each component in packets.
bool ReadLine2(UFFileRec* file, unsigned char* out, std::int32_t width) {
  SkipBytes(file, 4);
  // The file stores each component for the whole line in turn; the index 4 * x + c interleaves
  // them into pixels.
  for (int c = 0; c < 4; ++c) {
    for (std::int32_t x = 0; x < width;) {
      const std::uint8_t count = ReadByte(file);
      if (UEAborted()) return false;
      // Up to 128 the count announces that many literal bytes, above it a run of count - 128 equal
      // ones. The bytes 3, a, b, c, 130, v fill five pixels with a, b, c, v, v. A packet that
      // would pass the line's end fails the image.
      if (count <= 128) {
        if (count > width - x) return false;
        for (int k = 0; k < count; ++k, ++x) out[4 * std::int64_t(x) + c] = ReadByte(file);
      } else {
        const int run = count - 128;
        if (run > width - x) return false;
        const std::uint8_t value = ReadByte(file);
        for (int k = 0; k < run; ++k, ++x) out[4 * std::int64_t(x) + c] = value;
      }
      if (UEAborted()) return false;
    }
  }
  return true;
}

void ConvertXYZE(unsigned char* p, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i, p += 4) {
    const float e = HDRExpTable[p[3]];
    const float x = p[0] * e, y = p[1] * e, z = p[2] * e;
    // The matrix takes XYZ to linear RGB. Colours outside the RGB range give negative components,
    // which are cut to zero because the bytes cannot hold them.
    const float r = std::max(0.0f, 3.240479f * x - 1.53715f * y - 0.498535f * z);
    const float g = std::max(0.0f, -0.969256f * x + 1.875992f * y + 0.041556f * z);
    const float b = std::max(0.0f, 0.055648f * x - 0.204043f * y + 1.057311f * z);
    const float m = std::max({r, g, b});
    if (m < 1e-6f) {
      std::memset(p, 0, 4);
      continue;
    }
    int exponent = 0;
    const float f = std::frexp(m, &exponent);
    // Scales the largest component to f * 255.9999, which stays below 256 and so fits a byte. For
    // m = 1.0, frexp gives f = 0.5 and exponent 1; the bytes become 127 and 129, which read back
    // as about 0.996.
    const float s = f * 255.9999f / m;
    p[0] = static_cast<unsigned char>(r * s);
    p[1] = static_cast<unsigned char>(g * s);
    p[2] = static_cast<unsigned char>(b * s);
    p[3] = static_cast<unsigned char>(exponent + 128);
  }
}

bool HDRName(UFFileRec* file) {
  PString name;
  UFGetName(file, name);
  PStrUpperCase(name);
  if (name[0] < 4) return false;
  // The name starts with its length byte. For "sky.hdr" the length is 7 and the extension starts
  // at index 4.
  const unsigned char* end = name + 1 + name[0] - 4;
  return std::memcmp(end, ".HDR", 4) == 0 || std::memcmp(end, ".PIC", 4) == 0;
}

}  // namespace

// Expects two pairs of direction and size, in either order: "-Y 512 +X 1024" gives width 1024,
// height 512, yDirection -1 and xDirection 1. The line is cut up in place. It depends on the seen
// marks, so the dictionary must have been reset for this header.
bool ReadResolution(char* line, HDRImageInfo* info) {
  info->xDirection = info->yDirection = 0;
  std::int32_t width = 0, height = 0;
  char* rest = line;
  for (int pass = 0; pass < 2; ++pass) {
    char* word = ExtractWord(rest, ' ', &rest);
    HDRDictEntry* e = LookDictionary(word);
    if (!e || e->seen) continue;
    e->seen = 1;
    if (e->code == kPlusX || e->code == kMinusX) {
      // The same word twice is skipped by its seen mark; this catches the opposite sign of an axis
      // already given.
      if (info->xDirection != 0) return false;
      width = Number(ExtractWord(rest, ' ', &rest));
      info->xDirection = e->code == kPlusX ? 1 : -1;
    } else if (e->code == kPlusY || e->code == kMinusY) {
      if (info->yDirection != 0) return false;
      height = Number(ExtractWord(rest, ' ', &rest));
      info->yDirection = e->code == kPlusY ? 1 : -1;
    }
  }
  SetLRect(&info->bounds, 0, 0, width, height);
  return info->xDirection != 0 && info->yDirection != 0;
}

bool ImportHDRInfo(UFFileRec* file, HDRImageInfo* info, LRect* bounds, std::int32_t* depth) {
  if (!HDRName(file)) return false;
  if (!OpenInFile(file)) return false;
  // Cleared first, so that a header that fails before its resolution line reports an empty
  // rectangle.
  info->bounds = LRect{};
  const bool parsed = ReadHDRHeader(file, info);
  *bounds = info->bounds;
  CloseInFile(file);
  if (!parsed || UEAborted()) return false;
  *depth = 34;
  return ImportSizeAllowed(info->bounds.width, info->bounds.height);
}

// info->pixels must have room for width * height * 4 bytes. Rows are stored in the order of the
// file; the directions in info are not applied here.
bool ImportHDRFrame(UFFileRec* file, HDRImageInfo* info) {
  const std::int32_t width = info->bounds.width, height = info->bounds.height;
  if (!info->pixels || !ImportSizeAllowed(width, height)) return false;
  if (!OpenInFile(file)) return false;
  SetInFilePos(file, info->dataStart);
  // Only a look ahead: both line readers start at these same four bytes. Two leading bytes of 2
  // mark run-length lines, and the choice made on the first line holds for the whole image.
  const std::uint32_t first = NextLong(file);
  const bool runLength = (first >> 24) == 2 && ((first >> 16) & 0xFF) == 2;
  auto* out = static_cast<unsigned char*>(info->pixels);
  unsigned char previous[4] = {0, 0, 0, 0};
  bool ok = true;
  for (std::int32_t y = 0; y < height && ok && !UEAborted(); ++y) {
    unsigned char* line = out + std::int64_t(y) * width * 4;
    ok = runLength ? ReadLine2(file, line, width) : ReadLine1(file, line, width, previous);
  }
  CloseInFile(file);
  if (!ok || UEAborted()) return false;
  if (info->format == 1) ConvertXYZE(out, std::int64_t(width) * height);
  return true;
}
