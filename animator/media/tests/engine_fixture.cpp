/*
 * Lets a test decode one file twice, through the program's own reader and through an outside tool,
 * and measure how far the two differ. Both ways end in words 0xAARRGGBB: tool output passes
 * through WordsFromBytes, and ReadPicture has the reader fill the same layout. A tool that fails
 * gives an empty optional instead of pixels. The fixture class fills the global tables of file
 * types and engines before a test and empties them afterwards.
 */
#include "animator/media/tests/engine_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_registry.h"
#include "base/files/fs_file_types.h"
#include "base/fourcc.h"

namespace EngineTest {

std::string Fixture(const std::string& name) { return std::string(TEST_DATA_DIR) + "/" + name; }

Atlas::FS_Locator FixtureLocator(const std::string& name, std::uint32_t kind) {
  Atlas::FS_Locator file(Fixture(name).c_str());
  // Kind 0 means that the locator is left as it was made from the path.
  if (kind) file.SetKind(kind);
  return file;
}

bool HaveTool(const std::string& program) {
  // A name with a slash is taken as a path and PATH is not searched, as in a shell.
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  // Without a PATH the text is empty, the loop does not run and the answer is false.
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::optional<std::vector<std::uint8_t>> RunTool(const std::string& command) {
  // The command goes through the shell, so file names in it need Quoted. Error messages are
  // dropped to keep the test output readable.
  std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::uint8_t buffer[65536];
  // The pipe is drained to its end before pclose, since a program blocked on a full pipe would not
  // finish.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.insert(out.end(), buffer, buffer + n);
  // Output of a command that failed is thrown away, so half a picture is not compared as a whole
  // one.
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::vector<std::uint32_t> WordsFromBytes(const std::vector<std::uint8_t>& bytes, int channels) {
  // The division drops an incomplete last pixel: 10 bytes at 3 channels make 3 words.
  std::vector<std::uint32_t> words(bytes.size() / std::size_t(channels));
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::uint8_t* p = &bytes[i * std::size_t(channels)];
    const std::uint32_t a = channels == 4 ? p[3] : 255;
    words[i] = a << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
  return words;
}

std::optional<std::vector<std::uint32_t>> ConvertWords(const std::string& path, const std::string& options) {
  // The real ImageMagick, not a stand-in that only shows pictures.
  const std::string convert = HaveTool("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16" : "convert";
  // The [0] picks the first image of a file with several, and rgba:- writes bare bytes to standard
  // output, four a pixel with no header.
  auto bytes = RunTool(convert + " " + Quoted(path) + "[0] " + options + " -depth 8 rgba:-");
  if (!bytes) return std::nullopt;
  return WordsFromBytes(*bytes, 4);
}

std::optional<std::vector<std::uint32_t>> PpmWords(const std::vector<std::uint8_t>& ppm, int* width, int* height) {
  // The header is parsed from the first 64 bytes only, so the pixels are not copied into the text
  // stream.
  std::string text(ppm.begin(), ppm.begin() + std::ptrdiff_t(std::min<std::size_t>(ppm.size(), 64)));
  std::istringstream header(text);
  std::string magic;
  int w = 0, h = 0, max = 0;
  header >> magic >> w >> h >> max;
  if (magic != "P6" || max != 255) return std::nullopt;
  // Exactly one white-space byte follows the maximum. Skipping more could swallow pixels that look
  // like spaces. In "P6\n4 2\n255\n" the stream stands at 10 after 255, and the pixels start at
  // 11.
  const std::size_t start = std::size_t(header.tellg()) + 1;
  if (ppm.size() < start + std::size_t(w) * std::size_t(h) * 3) return std::nullopt;
  if (width) *width = w;
  if (height) *height = h;
  return WordsFromBytes(std::vector<std::uint8_t>(ppm.begin() + std::ptrdiff_t(start), ppm.end()), 3);
}

Picture ReadPicture(const Atlas::FS_Locator& file, std::int32_t frame) {
  VideoImage::Vid_Input input(file);
  Picture picture;
  picture.width = input.Width();
  picture.height = input.Height();
  // Pixels that the reader does not write keep this pattern and show up as differences.
  picture.pixels.assign(std::size_t(picture.width) * std::size_t(picture.height), 0xDEADBEEFu);
  input.Open(frame, picture.width);
  input.ReadRows(picture.pixels.data(), picture.height, std::ptrdiff_t(picture.width) * 4);
  input.Close();
  return picture;
}

// Alpha counts like the colours, as the shifts 0, 8, 16 and 24 cover all four bytes of a word.
int LargestDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return -1;
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
  return largest;
}

double MeanDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  // Empty pictures are refused too, because the mean would divide by zero.
  if (a.size() != b.size() || a.empty()) return -1.0;
  double total = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      total += std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
  // Averaged over channels, not pixels: two pixels with a single channel off by 8 give 8 / 8 =
  // 1.0.
  return total / double(a.size() * 4);
}

// High byte first: 0x1234 is appended as 0x12, 0x34. Put32 builds on this with the upper half
// first.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The stream is a temporary, so the file is flushed and closed when this statement ends and can
  // be read back at once.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
}

void EngineTestBase::SetUp() {
  Atlas::FS_CreateFileTypeRegistry();
  const std::pair<const char*, Atlas::FourCC> kTypes[] = {
      {"twd", Atlas::MakeFourCC("TWDI")}, {"twf", Atlas::MakeFourCC("TWDF")}, {"iff", Atlas::MakeFourCC("IFF ")},
      {"hdr", Atlas::MakeFourCC("HDR ")}, {"exr", Atlas::MakeFourCC("EXR ")}, {"jpg", Atlas::MakeFourCC("JPEG")},
      {"mov", Atlas::MakeFourCC("MooV")}, {"png", Atlas::MakeFourCC("PNGf")}, {"tif", Atlas::MakeFourCC("TIFF")},
      {"bmp", Atlas::MakeFourCC("BMP ")}, {"tga", Atlas::MakeFourCC("TPIC")}, {"pict", Atlas::MakeFourCC("PICT")}};
  for (const auto& [extension, type] : kTypes) Atlas::FS_RegisterFileType(type, extension, Atlas::MakeFourCC("TWAR"));
  VideoImage::Vid_RegisterEngines();
}

void EngineTestBase::TearDown() {
  // Undone in the reverse order of SetUp, with the caches that tests left behind going first.
  VideoImage::Vid_CacheDisposeAll();
  VideoImage::Vid_DisposeInventories();
  Atlas::FS_ClearFileTypes();
}

}  // namespace EngineTest
