/*
 * Gives the hand-off tests a fixture that starts and ends with emptied global state, and helpers
 * that build control files and look into their bytes. HandOffTest makes the scratch folder in
 * SetUp and calls ResetState on both sides of a test, so a double installed in one of the slots it
 * clears does not stay behind. The doubles answer from public members or with fixed values; a test
 * sets the members before it runs the code that asks. WriteControlFile streams the parts in their
 * fixed order, ends the stream and returns what ReadFile finds on disk.
 */
#pragma once
// A scratch folder per test, a clean hand-off state, control files written by
// the hand-off's own writers, and doubles of the services it asks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/control_commands.h"
#include "animator/handoff/control_fields.h"
#include "animator/handoff/control_header.h"
#include "animator/handoff/effect_settings.h"
#include "animator/handoff/effect_settings_record.h"
#include "animator/handoff/file_table_builder.h"
#include "animator/handoff/handoff_job.h"
#include "animator/handoff/light_render_services.h"
#include "animator/handoff/record_pool.h"
#include "animator/media/image_output_spec.h"
#include "animator/rigging/render_settings_services.h"
#include "animator/shell/render_preferences.h"
#include "base/byte_order.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/math/matrix4.h"

namespace handoff_test {

// A kind of 0 keeps whatever kind the locator's constructor gave it.
inline Atlas::FS_Locator Loc(const std::string& path, Atlas::FourCC kind = 0) {
  Atlas::FS_Locator l(path.c_str());
  if (kind) l.SetKind(kind);
  return l;
}

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The effect settings of the whole-block cases: type 4, L 1, 5 and P 2.
inline void SetType4WithLAndP(EffectSettings& e) {
  e.SetEffectType(4);
  e.SetLineLOn(true);
  e.SetLineLFirst(1);
  e.SetLineLSecond(5);
  e.SetLinePOn(true);
  e.SetLinePValue(2);
}

// Past the end the answer is a marker value, so a comparison fails where a read would leave the
// buffer. With 8 bytes, offset 4 is the last that works; offset 5 gives the marker.
inline std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t offset) {
  return offset + 4 <= b.size() ? Atlas::LoadBE32(b.data() + offset) : 0xDEADBEEF;
}

class RenderPreferenceDouble : public RenderPreferenceServices {
 public:
  const RenderPreferences& GetRenderPreferences() override { return prefs; }
  RenderPreferences prefs;
};

class RenderSettingsDouble : public RenderSettingsServices, public LightShapeServices {
 public:
  bool EffectSettingsEnabled() override { return effectsOn; }
  void EffectSettingsWriteRender(EffectRenderBlock* record) override { *record = effects; }
  std::int32_t ShapeElementKind(const Element*) override { return 3; }
  void ShapeElementMatrix(const Element*, Atlas::Matrix4* out) override { *out = Atlas::Matrix4{}; }
  PhotonRecordValues GetPhotonMapSettings(const Element*, double) override { return photons; }
  // Both slots.
  void Install() {
    // Both slots get this object's address, so it has to live until they are replaced or cleared,
    // as ResetState does.
    RenderSettings::Install(this);
    LightShapes::Install(this);
  }
  bool effectsOn = false;
  EffectRenderBlock effects;
  PhotonRecordValues photons;
};

// A fresh hand-off state and a scratch folder (ending with '/').
class HandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process id together keep tests that run at the same time in separate
    // folders.
    scratch_ = (std::filesystem::temp_directory_path() /
                (std::string("handoff-") + info->test_suite_name() + "-" + info->name() + "-" +
                 std::to_string(::getpid())))
                   .string() +
               "/";
    // Process ids are reused, so an interrupted earlier run may have left a folder of this name.
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_);
    ResetState();
  }
  void TearDown() override {
    // Comes before the fixture's members are destroyed, so no slot is left pointing at a dead
    // double.
    ResetState();
    // With an error code the removal does not throw, and a leftover folder does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
  }
  static void ResetState() {
    ControlFileNames().FileTableReset();
    FrameIndex_Clear();
    SetCurrentRecordPool(nullptr);
    HandOffJob() = HandOffJobState{};
    RenderPreferenceSource::Install(nullptr);
    RenderSettings::Install(nullptr);
    LightShapes::Install(nullptr);
    CameraRender::Install(nullptr);
    LightRender::Install(nullptr);
  }

  const std::string& Scratch() const { return scratch_; }

  // A control file at path: header, what `body` writes, 'QUIT', then the
  // sections; answers its bytes.
  std::vector<std::uint8_t> WriteControlFile(const std::string& path, const ImageOutputSpec& spec,
                                             const std::function<void(Atlas::Strm_Stream&)>& body) {
    {
      // The inner block ends the stream's life before ReadFile opens the same path.
      Atlas::Strm_FileStream s(Loc(path), Atlas::kStrmWrite);
      WriteControlHeader(spec, s);
      body(s);
      WriteControlQuit(s);
      FinishControlFile(s);
      s.Flush();
    }
    return ReadFile(path);
  }

 private:
  std::string scratch_;
};

}  // namespace handoff_test
