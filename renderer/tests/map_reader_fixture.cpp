/*
 * Supplies the picture reader tests with input files and with the pixels to expect from them.
 * File() notes each record it hands out in files_, and TearDown() releases them before the base
 * class cleans up. Expected pixels come from command-line decoders: ToolOutput() runs one and
 * gives back its bytes, which ConvertRGBA() and ParsePNM() turn into a DecodedPicture. The free
 * functions make OpenEXR and JPEG inputs from formula-based patterns, so a test can work out any
 * sample without a stored reference.
 */
#include "map_reader_fixture.h"

#include <OpenEXR/ImfCRgbaFile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <jpeglib.h>

#include "renderer/services/files/UFile.h"

void MapReaderTest::TearDown() {
  for (UFFileRec* f : files_) UFReleaseFile(f);
  files_.clear();
  RendererTest::TearDown();
}

std::string MapReaderTest::Fixture(const std::string& name) { return std::string(TEST_DATA_DIR) + "/maps/" + name; }

UFFileRec* MapReaderTest::File(const std::string& path) {
  UFFileRec* file = nullptr;
  UFGetExactPathFile(path.c_str(), &file);
  // A failed lookup leaves the pointer null and adds nothing to files_. A path asked for twice is
  // listed twice, so there is one release for each successful call.
  if (file) files_.push_back(file);
  return file;
}

std::string MapReaderTest::Write(const std::string& name, const ByteVector& bytes) {
  WriteBytes(Home() + name, bytes);
  return Home() + name;
}

ByteVector MapReaderTest::FixtureBytes(const std::string& name) { return ReadBytes(Fixture(name)); }

bool MapReaderTest::HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

ByteVector MapReaderTest::ToolOutput(const std::string& command) {
  ByteVector out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  unsigned char buffer[4096];
  // fread gives 0 at the end of the output and on an error alike, so the loop ends either way; a
  // short read appends just its n bytes.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.insert(out.end(), buffer, buffer + n);
  // The exit status is known only here, after the output was read. Clearing on failure keeps a
  // half-written picture from being taken for a decoded one.
  if (pclose(p) != 0) out.clear();
  return out;
}

DecodedPicture MapReaderTest::ConvertRGBA(const std::string& path) {
  DecodedPicture d;
  // The [0] picks the first image of a file that holds several, and the quotes keep the shell from
  // expanding the brackets. If identify fails, the stream is empty and both sizes stay 0.
  const ByteVector size = ToolOutput("identify -format '%w %h' '" + path + "[0]'");
  std::istringstream in(std::string(size.begin(), size.end()));
  in >> d.width >> d.height;
  d.channels = 4;
  d.pixels = ToolOutput("convert '" + path + "[0]' -depth 8 rgba:-");
  return d;
}

DecodedPicture MapReaderTest::ParsePNM(const ByteVector& bytes) {
  DecodedPicture d;
  std::size_t pos = 0;
  // Gives the next header word, skipping comments and leading blanks. It consumes exactly one
  // blank after the word: the pixels start right behind the blank that follows maxval, and
  // skipping more would swallow pixels of value 10 or 32.
  auto token = [&]() {
    std::string t;
    while (pos < bytes.size()) {
      const char c = static_cast<char>(bytes[pos]);
      if (c == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        ++pos;
        if (!t.empty()) return t;
      } else {
        t += c;
        ++pos;
      }
    }
    return t;
  };
  const std::string magic = token();
  // Empty output from a failed tool ends here with a 0 x 0 picture, before std::stoi could throw
  // on an empty word.
  if (magic != "P5" && magic != "P6") return d;
  d.width = std::stoi(token());
  d.height = std::stoi(token());
  // With a maxval of 31, for example, level 16 becomes 16 * 255 / 31 = 131.
  const int maxval = std::stoi(token());
  d.channels = magic == "P5" ? 1 : 3;
  d.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
  // Fewer levels (tgatoppm keeps 5-bit channels) scale to 8 bits, rounding down.
  if (maxval > 0 && maxval < 255)
    for (std::uint8_t& v : d.pixels) v = static_cast<std::uint8_t>(v * 255 / maxval);
  return d;
}

std::vector<ImfRgba> EXRPattern(int w, int h) {
  std::vector<ImfRgba> p(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ImfRgba& px = p[std::size_t(y) * w + x];
      // A half holds whole numbers exactly up to 2048, so tests may compare these with == for
      // pictures up to that size.
      ImfFloatToHalf(float(x + 1), &px.r);
      ImfFloatToHalf(float(y + 1), &px.g);
      ImfFloatToHalf(0.5f, &px.b);
      ImfFloatToHalf(float(x + y) / 8, &px.a);
    }
  return p;
}

bool WriteEXR(const std::string& path, int w, int h, int x0, int y0, bool alpha, int compression) {
  ImfHeader* header = ImfNewHeader();
  ImfHeaderSetDisplayWindow(header, 0, 0, x0 + w - 1, y0 + h - 1);
  ImfHeaderSetDataWindow(header, x0, y0, x0 + w - 1, y0 + h - 1);
  ImfHeaderSetCompression(header, compression < 0 ? IMF_ZIP_COMPRESSION : compression);
  ImfOutputFile* out = ImfOpenOutputFile(path.c_str(), header, alpha ? IMF_WRITE_RGBA : IMF_WRITE_RGB);
  // The open file keeps its own copy of the header. Deleting it before the null check frees it on
  // failure too.
  ImfDeleteHeader(header);
  if (!out) return false;
  const std::vector<ImfRgba> p = EXRPattern(w, h);
  // OpenEXR looks for pixel (x, y) at base + (x + y * w) * 8, eight bytes being four halves.
  // Moving the base back puts (x0, y0) on p[0]: with w = 4 and the window at (2, 3), by 14 pixels
  // or 112 bytes.
  const auto base = reinterpret_cast<std::uintptr_t>(p.data()) - (std::uintptr_t(x0) + std::uintptr_t(y0) * w) * 8;
  bool ok = ImfOutputSetFrameBuffer(out, reinterpret_cast<const ImfRgba*>(base), 1, std::size_t(w)) &&
            ImfOutputWritePixels(out, h);
  // The close comes first in the condition so that it runs even when writing failed.
  return ImfCloseOutputFile(out) && ok;
}

ByteVector JPEGClaimingSize(ByteVector jpeg, int width, int height) {
  // Frame headers of Huffman (baseline, extended, progressive) and arithmetic
  // (sequential, progressive) codes.
  auto frameHeader = [](std::uint8_t m) { return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA; };
  // Starts behind the two-byte start marker and hops from segment to segment. A segment's length
  // counts its own two bytes but not the marker, so one of length 16 at offset 2 leads to offset
  // 20.
  std::size_t i = 2;
  while (i + 9 < jpeg.size() && !(jpeg[i] == 0xFF && frameHeader(jpeg[i + 1])))
    i += 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
  EXPECT_LT(i + 9, jpeg.size()) << "no frame header";
  if (i + 9 >= jpeg.size()) return jpeg;
  // Behind the marker, length and precision byte come height, then width, high byte first: 300 is
  // stored as 0x01, 0x2C.
  jpeg[i + 5] = std::uint8_t(height >> 8);
  jpeg[i + 6] = std::uint8_t(height & 0xFF);
  jpeg[i + 7] = std::uint8_t(width >> 8);
  jpeg[i + 8] = std::uint8_t(width & 0xFF);
  return jpeg;
}

std::uint8_t JPEGPatternSample(int x, int y, int c, int width, int height) {
  // The last column or row reaches 255, and the floor of 1 avoids dividing by zero when a side is
  // one pixel. At width 5, x = 2 gives 2 * 255 / 4 = 127.
  const int ramps[3] = {x * 255 / std::max(width - 1, 1), y * 255 / std::max(height - 1, 1),
                        (x + y) * 255 / std::max(width + height - 2, 1)};
  return static_cast<std::uint8_t>(ramps[c % 3]);
}

ByteVector ArithmeticJPEG(int width, int height, int components, bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Needs the input colour space set above, and resets the coding parameters, so quality, sampling
  // and arithmetic coding must be chosen after it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  // Every component at full size, so the samples come back within rounding.
  for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  if (progressive) jpeg_simple_progression(&info);
  info.arith_code = TRUE;
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(std::size_t(width) * components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) row[std::size_t(x) * components + c] = JPEGPatternSample(x, y, c, width, height);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // libjpeg allocated this buffer, as it was given a null one, and sets the final address and size
  // when compression finishes. The copy therefore comes after that, and the free after the copy.
  ByteVector out(bytes, bytes + size);
  std::free(bytes);
  return out;
}
