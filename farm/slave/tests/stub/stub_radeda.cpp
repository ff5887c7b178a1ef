// A stand-in for the front end: it opens the slave's block like the real
// one, takes each render request, reads "Radeda.ccn" in the renderer folder
// and writes a small image marked with the frame number of the main
// output's name to its transfer location and a known text to each file of
// the work folder's "ExtraOut".  STUB_RADEDA_MODE: "error", "abort", "hang"
// (until aborted), "nooutput" (done, writing nothing) or "crash"; STUB_RADEDA_POLL_MS and STUB_RADEDA_IDLE_MS
// set the polling interval and the idle time after which it quits;
// STUB_RADEDA_COUNT_FILE names a file that gets one line per frame rendered;
// STUB_RADEDA_IMAGE=png makes the image a real PNG (one pixel whose colour
// tells the frame) and STUB_RADEDA_RENDER_MS delays each frame's output.
#include <signal.h>
#include <zlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/files/fs_folders.h"
#include "base/files/strm_file_stream.h"
#include "farm/manager/control_file_table.h"
#include "farm/slave_block/camera_block.h"

namespace {

int EnvNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

std::string Leaf(const Atlas::FS_Locator& l) { return std::string(l.Leaf().Data(), l.Leaf().Length()); }

void WriteText(const Atlas::FS_Locator& file, const std::string& text) {
  Atlas::Strm_FileStream out(file, Atlas::kStrmWrite);
  out.Write(text.data(), std::uint32_t(text.size()));
  out.Sync();
}

void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, std::uint32_t(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  Put32(png, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A PNG of one RGB pixel (frame, frame >> 8, 0x5A).
std::string FramePng(int frame) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  Put32(header, 1);
  Put32(header, 1);
  header += std::string("\x08\x02\x00\x00\x00", 5);
  Chunk(png, "IHDR", header);
  const unsigned char row[4] = {0, static_cast<unsigned char>(frame), static_cast<unsigned char>(frame >> 8), 0x5A};
  uLongf size = compressBound(sizeof row);
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, row, sizeof row);
  packed.resize(size);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

void Counted(const std::string& s, unsigned char (&out)[256]) {
  out[0] = std::uint8_t(s.size());
  for (std::size_t i = 0; i < s.size() && i < 255; ++i) out[i + 1] = std::uint8_t(s[i]);
}

void Render(Rs_CameraBlock& block, const std::string& mode) {
  unsigned char text[256];
  Counted("Rendering Frame", text);
  Rs_CameraBlock_SetProgressText(block, text);
  if (mode == "crash") ::kill(::getpid(), SIGKILL);
  if (mode == "hang") {
    while (!Rs_CameraBlock_IsAbortRequested(block)) ::usleep(10000);
    Rs_CameraBlock_SetRendererAborted(block);
    return;
  }
  if (mode == "abort") {
    Rs_CameraBlock_SetRendererAborted(block);
    return;
  }
  if (mode == "nooutput") {
    Rs_CameraBlock_SetRenderDone(block, true);
    return;
  }
  if (mode == "error") {
    Counted("stub error", text);
    Rs_CameraBlock_SetResult(block, 46, 0, 0, text);
    return;
  }
  Atlas::FS_Locator ccn;
  Atlas::FS_RendererFolder(ccn);
  ccn.Append("Radeda.ccn");
  std::vector<ControlFileEntry> entries;
  {
    Atlas::Strm_FileStream in(ccn, Atlas::kStrmRead);
    ReadControlFileTable(in, entries);
  }
  for (const ControlFileEntry& e : entries) {
    if (!e.HasTransfer()) continue;
    const Atlas::FS_Locator to = e.Transfer();
    if (e.Flags() & 0x01) {
      std::string name = Leaf(e.Source());
      std::size_t start = name.size();
      while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
      const int frame = std::atoi(name.c_str() + start);
      if (const int delay = EnvNumber("STUB_RADEDA_RENDER_MS", 0)) ::usleep(useconds_t(delay) * 1000);
      const char* image = std::getenv("STUB_RADEDA_IMAGE");
      WriteText(to, image && std::string(image) == "png" ? FramePng(frame) : "STUB IMAGE frame " + std::to_string(frame));
      if (const char* count = std::getenv("STUB_RADEDA_COUNT_FILE")) {
        if (FILE* f = std::fopen(count, "a")) {
          std::fprintf(f, "%d\n", frame);
          std::fclose(f);
        }
      }
    } else if (to.Count() >= 2 && std::string(to.At(to.Count() - 2).Data(), to.At(to.Count() - 2).Length()) == "ExtraOut") {
      WriteText(to, "STUB EXTRA " + Leaf(to));
    }
  }
  Rs_CameraBlock_SetRenderDone(block, true);
}

}  // namespace

int main() {
  const std::string mode = std::getenv("STUB_RADEDA_MODE") ? std::getenv("STUB_RADEDA_MODE") : "";
  const int pollMs = EnvNumber("STUB_RADEDA_POLL_MS", 10);
  const int idleMs = EnvNumber("STUB_RADEDA_IDLE_MS", 3000);
  Rs_CameraBlock block;
  try {
    Rs_CameraBlock_Open(block);
    Rs_CameraBlock_AttachRenderer(block);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stub Radeda: %s\n", e.what());
    return 1;
  }
  int idle = 0;
  while (idle < idleMs) {
    if (Rs_CameraBlock_IsRenderRequested(block)) {
      Rs_CameraBlock_RequestRender(block, false);
      Rs_CameraBlock_ClearOutcome(block);
      try {
        Render(block, mode);
      } catch (const std::exception& e) {
        unsigned char text[256];
        Counted(e.what(), text);
        Rs_CameraBlock_SetResult(block, 1, 0, 0, text);
      }
      idle = 0;
    }
    ::usleep(pollMs * 1000);
    idle += pollMs;
  }
  Rs_CameraBlock_SetRendererAttached(block, false);
  return 0;
}
