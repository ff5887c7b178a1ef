#pragma once
// Window layouts for the tests: source text compiled by the layout codecs
// into 'WINT' bytes, put into a resource file that stays open while the
// object lives.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/fourcc.h"
#include "base/tests/resource_test_files.h"
#include "framework/window_layout_text.h"

// The framework's codecs, with what a test adds.
inline std::shared_ptr<FWLayoutCodecs> FrameworkCodecs() {
  auto codecs = std::make_shared<FWLayoutCodecs>();
  RegisterFrameworkLayoutCodecs(*codecs);
  return codecs;
}

// The bytes of a 'WINT' resource body; throws ResourceSourceError.
inline std::vector<std::uint8_t> CompileLayout(const std::string& body,
                                               std::shared_ptr<const FWLayoutCodecs> codecs = FrameworkCodecs()) {
  Atlas::ResourceSourceCursor cursor(Atlas::TokenizeResourceSource(body, "layout.r"), "layout.r", 1);
  std::vector<std::uint8_t> bytes = FWMakeWindowLayoutEncoder(std::move(codecs)).encode(cursor);
  cursor.ExpectEnd();
  return bytes;
}

// The dump of 'WINT' bytes, or none when they have no text form.
inline std::optional<std::string> DumpLayout(const std::vector<std::uint8_t>& bytes,
                                             std::shared_ptr<const FWLayoutCodecs> codecs = FrameworkCodecs()) {
  return FWMakeWindowLayoutEncoder(std::move(codecs)).decode(bytes);
}

// 'WINT' resources in a resource file that is open while this lives.
class LayoutFile {
 public:
  explicit LayoutFile(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& layouts) {
    std::vector<Atlas::ResourceBlock> blocks;
    for (const auto& [id, bytes] : layouts) blocks.push_back({Atlas::MakeFourCC("WINT"), std::int16_t(id), 0, bytes});
    path_ = resource_test::WriteScratchFile("layouts-" + std::to_string(++serial_) + ".rsrc",
                                            Atlas::BuildResourceFile("layouts.rsrc", blocks));
    file_ = OpenResourceFileByName(path_.string());
    EXPECT_NE(file_, 0);
  }
  ~LayoutFile() {
    if (file_) CloseResourceFile(file_);
    std::filesystem::remove(path_);
  }
  LayoutFile(const LayoutFile&) = delete;
  LayoutFile& operator=(const LayoutFile&) = delete;

 private:
  inline static int serial_ = 0;
  std::filesystem::path path_;
  int file_ = 0;
};
