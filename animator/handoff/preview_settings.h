#pragma once
// The program-wide settings of the views' quick previews: where a preview
// goes and how it is drawn, and the motion-blurred view frame.  The
// preferences and the project carry them; the preview dialogs edit them.
#include <cstdint>

struct PreviewSettings {
  std::int32_t destination = 1;  // 1 the view, 2 an image sequence, 3 a movie
  std::int32_t drawOption = 1;   // handed to the preview renderer
  std::int32_t displayMode = 8;  // the shading mode of the preview frames, 0-9
  std::int32_t fileOption = 2;   // 1 or 2, handed to the preview writer
  std::uint32_t optionBits = 0xffffffffu;
  bool openResult = true;  // open a finished preview file for analysis
  bool loop = true;        // the interactive preview paces itself to the frame rate
};

struct PreblurSettings {
  std::int32_t subFrameCount = 20;
  // Bit 3 takes the count from the view element's output settings; bit 31
  // presents every accumulation pass.
  std::uint32_t optionBits = 0x7fffffffu;
};

// Bits of `PreblurSettings::optionBits`: the blurred frame's flags (0 time
// sampling, 1 depth of field, 2 re-framing the camera on every pass), the
// pass count from the output settings, and presenting every pass.
constexpr std::uint32_t kPreblurFlags = 0x7;
constexpr std::uint32_t kPreblurFromOutput = 1u << 3;
constexpr std::uint32_t kPreblurPresentEachPass = 1u << 31;

PreviewSettings& GetPreviewSettings();
PreblurSettings& GetPreblurSettings();
// Both records back at their defaults.
void InitPreviewSettings();
