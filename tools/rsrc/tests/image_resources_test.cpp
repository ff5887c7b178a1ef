// Pictures and icons authored as PNG files, through the compiler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/files/resource_fork.h"
#include "framework/image_codec/disk_image_decoders.h"
#include "framework/image_codec/png_file.h"
#include "tools/rsrc/registered_encoders.h"
#include "tools/rsrc/resource_compiler.h"

namespace {

using Atlas::MakeFourCC;

TEST(ImageResources, APngFolderCompilesToPicturesThatDecodeToItsPixels) {
  const auto folder = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-art");
  // Clears what an earlier run with the same process id may have left, so that the folder holds
  // just the sources written here.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "art");
  FWDecodedImage png;
  png.Allocate(FWRect(0, 0, 5, 3));
  // Gives each pixel its own colour with full alpha. The largest of the 15 is 14 * 0x0A0B0C =
  // 0x8C9AA8, which stays within 24 bits and leaves the alpha byte alone.
  for (std::size_t i = 0; i < png.pixels.size(); ++i) png.pixels[i] = 0xFF000000u | std::uint32_t(i * 0x0A0B0C);
  // White under zero alpha shows that the colour of a fully transparent pixel is kept, which
  // multiplying by alpha would lose.
  png.pixels[4] = 0x00FFFFFF;
  std::string error;
  // The 20 is the length of a row in bytes, 5 pixels of 4 bytes.
  ASSERT_TRUE(FWWritePngBGRA(folder / "art" / "logo.png", reinterpret_cast<const std::uint8_t*>(png.pixels.data()),
                             5, 3, 20, error))
      << error;
  // The path is relative to the folder of the source, and one picture serves both types, so both
  // must decode to the same pixels.
  std::ofstream(folder / "pictures.r") << "resource 'PICT' 128 { png \"art/logo.png\" }\n"
                                          "resource 'argb' 129 { png \"art/logo.png\" }\n";

  Atlas::ResourceEncoderRegistry encoders;
  RegisterAllResourceEncoders(encoders);
  const auto blocks = Atlas::CompileResourceFolder(folder, encoders);
  ASSERT_EQ(blocks.size(), 2u);
  for (const auto& block : blocks) {
    FWDecodedImage decoded;
    ASSERT_TRUE(FWDecodeDiskImage(block.type, block.data, decoded)) << Atlas::FourCCText(block.type);
    EXPECT_EQ(decoded.pixels, png.pixels) << Atlas::FourCCText(block.type);
  }
  // Pixels have no text form: a dump gives their bytes.
  const std::string dump = Atlas::DumpResourceFile(Atlas::BuildResourceFile("art.rsrc", blocks), encoders);
  EXPECT_NE(dump.find("resource 'PICT' 128 raw"), std::string::npos) << dump.substr(0, 200);
  std::filesystem::remove_all(folder);
}

}  // namespace
