/*
 * Drives the renderer's output stage from tests and reads the files back as Picture values.
 * Settings go into the global gRenderScene; a frame then passes through Open, one or more Band
 * calls and Close, which WriteFrame runs in one go. The PNG and TGA readers return pixel words in
 * the same alpha, red, green, blue order the writers were given, so pictures can be compared
 * directly. RedDisc makes a test picture by running ThirdPass on hand-made samples.
 */
#include "output_fixture.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ThirdPass.h"
#include "renderer/services/files/UFileInternal.h"
#include "renderer/services/math/ValueHelpers.h"
#include "shell_command.h"

// The scene is reset before SetFrame fills in its options; the other order would wipe them. The
// default is a 4 x 2 frame of 32 bits in the own format.
void FrameOutputTest::SetUp() {
  RendererTest::SetUp();
  gRenderScene = RenderScene{};
  gFrameSeed = 0;
  ResetControlJob();
  ResetFrameOutput();
  gJob.fieldFile = UFMakeRecord((Home() + "Field.temp").c_str());
  SetFrame(4, 2, 32);
}

// The field file goes before the base class tears down, and the global pointer is cleared so that
// nothing later finds a released record.
void FrameOutputTest::TearDown() {
  UFReleaseFile(gJob.fieldFile);
  gJob.fieldFile = nullptr;
  RendererTest::TearDown();
}

// Assigns all four format flags, so a later call drops the earlier format; kOwn leaves them all
// false. RenderKind has to follow deviceCode: 0 for 1-bit frames, otherwise 4.
void FrameOutputTest::SetFrame(std::int32_t width, std::int32_t height, std::int32_t bits, Format format) {
  RenderScene& s = gRenderScene;
  FrameOptions& o = s.options;
  o.width = width;
  o.height = height;
  o.bitsPerPixel = bits;
  o.imageKind = bits == 8 ? 1 : 3;
  o.deviceCode = bits == 1 ? 0 : 4;
  s.RenderKind = static_cast<std::uint32_t>(o.deviceCode);
  o.pngOutput = format == Format::kPng;
  o.tgaOutput = format == Format::kTga;
  o.quickTimeMovie = format == Format::kMovie;
  o.pictOutput = format == Format::kPict;
}

void FrameOutputTest::SetBackground(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  BackgroundRec& bg = gRenderScene.background;
  bg.colour = {255, r, g, b};
  // The weights add up to 4096, so white gives exactly 255. The division truncates: pure red is
  // 312375 / 4096 = 76.
  bg.grey = (r * 1225 + g * 2404 + b * 467) / 4096;
}

// The record belongs to the caller until it is handed to Close, which releases it.
UFFileRec* FrameOutputTest::Open(const std::string& path) {
  UFFileRec* file = UFMakeRecord(path.c_str());
  OpenOutput(file);
  return file;
}

// `bottom` is exclusive, and rows[0] is row `top`, not row 0 of the picture. The pointers lead
// straight into `picture`, so changes the writer makes show up there.
void FrameOutputTest::Band(UFFileRec* file, Picture& picture, std::int32_t top, std::int32_t bottom, bool hasContent) {
  std::vector<unsigned char*> rows;
  for (std::int32_t y = top; y < bottom; ++y) rows.push_back(reinterpret_cast<unsigned char*>(&picture.At(0, y)));
  LRect band;
  SetLRect(&band, 0, top, picture.width, bottom);
  WriteImage(file, rows.data(), &band, hasContent, true);
}

// The result is read after CloseOutput, so a failure while closing counts too.
bool FrameOutputTest::Close(UFFileRec* file) {
  CloseOutput(file);
  UFReleaseFile(file);
  return !UEAborted();
}

// The picture's size replaces the one from SetFrame and must be set before Open. The last band is
// cut to fit: 10 rows in bands of 4 go out as 0-4, 4-8 and 8-10.
bool FrameOutputTest::WriteFrame(const std::string& path, Picture picture, std::int32_t bandRows, bool hasContent) {
  gRenderScene.options.width = picture.width;
  gRenderScene.options.height = picture.height;
  UFFileRec* file = Open(path);
  const std::int32_t step = bandRows > 0 ? bandRows : picture.height;
  for (std::int32_t top = 0; top < picture.height; top += step)
    Band(file, picture, top, std::min(top + step, picture.height), hasContent);
  return Close(file);
}

void FrameOutputTest::NewJob() {
  UFInitialize();
  UFSetDefaultPath((Home() + "Rezaro_64").c_str());
  ResetFrameOutput();
}

Picture FrameOutputTest::ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Set between the two libpng calls: the first fills `format` with the file's own, and
  // PNG_IMAGE_SIZE and the conversion to 4 bytes per pixel depend on the new value.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  Picture p(static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height));
  for (std::size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] = PixelWord(bytes[4 * i + 3], bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2]);
  return p;
}

Picture FrameOutputTest::ReadTga(const std::string& path) {
  const std::vector<std::uint8_t> b = ReadBytes(path);
  if (b.size() < 18 || b[2] != 2) return {};
  const std::int32_t w = b[12] | b[13] << 8, h = b[14] | b[15] << 8, depth = b[16];
  const std::size_t bpp = depth == 32 ? 4 : 3;
  // The size must match exactly, so a file with an ID field or a footer gives an empty picture, as
  // does a truncated one.
  if (b.size() != 18 + std::size_t(w) * std::size_t(h) * bpp) return {};
  Picture p(w, h);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    const std::uint8_t* q = &b[18 + i * bpp];
    // TGA stores blue first; pixels without an alpha byte become opaque.
    p.pixels[i] = PixelWord(bpp == 4 ? q[3] : 255, q[2], q[1], q[0]);
  }
  return p;
}

std::string FrameOutputTest::Run(const std::string& command, int* status) { return Shell(command, status); }

bool FrameOutputTest::HaveTool(const std::string& name) {
  int status = 0;
  Run("command -v " + name, &status);
  return status == 0;
}

Picture RedDisc() {
  const std::int32_t W = 64, H = 48, N = 4;
  RenderScene& s = gRenderScene;
  // An antialiased colour frame, whatever frame the test set up before.
  s.RenderKind = 4;
  s.DepthOutput = false;
  s.SubsampleCount = N;
  s.antialiasing = true;
  s.options.antialiasFilter = 0;
  // A margin of one pixel lies on each side: 4 * 50 = 200 sample rows of 4 * 66 = 264 samples.
  const std::int32_t rows = N * (H + 2), width = N * (W + 2);
  std::vector<std::vector<std::uint32_t>> samples(std::size_t(rows), std::vector<std::uint32_t>(std::size_t(width), 0));
  for (std::int32_t y = 0; y < rows; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      // Sample centre in pixels from the middle of the picture, less the margin: x = 132 gives
      // 33.125 - 1 - 32 = 0.125.
      const double dx = (x + 0.5) / N - 1 - W / 2.0, dy = (y + 0.5) / N - 1 - H / 2.0;
      if (dx * dx + dy * dy < 15.0 * 15.0) samples[std::size_t(y)][std::size_t(x)] = PixelWord(255, 255, 0, 0);
    }
  std::vector<unsigned char*> table;
  for (auto& r : samples) table.push_back(reinterpret_cast<unsigned char*>(r.data()));
  ShadeContext ctx{};
  SetLRect(&ctx.SubpixelRect, 0, 0, width, rows);
  SetLRect(&ctx.PixelRect, 0, 0, W, H);
  // The same rows serve as colour, facets and transmission, so a sample counts as covered exactly
  // where the disc is non-zero.
  ctx.ColorRows = ctx.FacetRows = ctx.FrontFacetRows = ctx.TransmissionRows = table.data();
  ctx.HasFacets = true;
  ThirdPass(&ctx, nullptr);
  Picture p(W, H);
  // The finished pixels are read from the sample buffer itself: the first W words of its first H
  // rows.
  for (std::int32_t y = 0; y < H; ++y) std::memcpy(&p.At(0, y), table[std::size_t(y)], std::size_t(W) * 4);
  return p;
}
