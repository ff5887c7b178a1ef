#pragma once
// Frames written through the output entry points: the frame's settings as
// the frame set-up leaves them, pictures of 32-bit pixels handed over in
// bands, and what the files hold afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "own_image_reader.h"
#include "renderer_fixture.h"

struct UFFileRec;

// A picture of width x height pixel words (bytes alpha, red, green, blue).
struct Picture {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  Picture() = default;
  Picture(std::int32_t w, std::int32_t h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), fill) {}
  std::uint32_t& At(std::int32_t x, std::int32_t y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

enum class Format { kOwn, kPng, kTga, kMovie, kPict };

class FrameOutputTest : public RendererTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The frame: its size, bits per pixel and file format; background colour
  // (alpha 255) and its grey.
  static void SetFrame(std::int32_t width, std::int32_t height, std::int32_t bits, Format format = Format::kOwn);
  static void SetBackground(std::uint8_t r, std::uint8_t g, std::uint8_t b);

  // Writes one frame of the picture's size in bands of `bandRows` rows (0:
  // one band); the picture is changed as the writers change the rows they
  // are given.  False when the frame failed.
  bool WriteFrame(const std::string& path, Picture picture, std::int32_t bandRows = 0, bool hasContent = true);
  // The same, split into the calls, for tests that act between them.
  UFFileRec* Open(const std::string& path);
  void Band(UFFileRec* file, Picture& picture, std::int32_t top, std::int32_t bottom, bool hasContent = true);
  bool Close(UFFileRec* file);

  // A new job: the files the last one wrote are no longer its own.
  void NewJob();

  // A PNG read back as RGBA pixel words (bytes alpha, red, green, blue), or
  // an empty picture.
  static Picture ReadPng(const std::string& path);
  // A TGA read back the same way (uncompressed true colour, top row first).
  static Picture ReadTga(const std::string& path);

 public:
  // Output of a command line, and whether the tool exists.
  static std::string Run(const std::string& command, int* status = nullptr);
  static bool HaveTool(const std::string& name);
};

// A 64 x 48 band at 4 samples per pixel edge, soft filter: an opaque red
// disc on empty samples, through the third pass.
Picture RedDisc();
