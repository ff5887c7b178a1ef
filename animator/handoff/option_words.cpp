/*
 * Packs output settings, camera and world switches and render preferences into 32-bit option
 * words. Words 1 and 2 and the map switches are built from the settings without changing them.
 * Word 3 starts from the map quality, goes through ComposeRenderWord for the camera, world and
 * preference bits, and is then trimmed by record kind. On that path outputFlags bit 10 can be
 * written back into the caller's settings, so code reading that flag afterwards sees what the
 * latest composition left there.
 */
#include "animator/handoff/option_words.h"

#include "animator/channels/curves/project_time.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/render_preferences.h"
#include "animator/rigging/world_element.h"

namespace {

bool Bit(std::uint32_t word, int bit) { return (word >> bit) & 1u; }
// Sets or clears, so a false condition also removes a bit the word already had. Calls of the form
// "if (x) Put(..., true)" can only add one.
void Put(std::uint32_t& word, int bit, bool on) {
  if (on) word |= 1u << bit;
  else word &= ~(1u << bit);
}

constexpr int kWorldKind = 13;

}  // namespace

std::uint32_t ComposeOptionWord1(int recordKind, const ImageOutputSpec& spec) {
  std::uint32_t word = 0;
  if (recordKind == kPassRecordMain || recordKind == kPassRecordReflection) word = spec.qualityLevel > 3 ? 4 : 0;
  else if (recordKind == kPassRecordShadow) word = 1;
  if (!Bit(spec.outputFlags, 15)) word |= 0xC0000000u;
  // Each pair is {outputFlags bit, word bit}, and the sense is inverted: a clear flag sets its
  // word bit. With flag 8 clear, for example, bit 29 is set.
  const int pairs[][2] = {{8, 29}, {22, 28}, {21, 27}, {18, 26}, {16, 25}, {9, 24}, {10, 23}, {11, 22}};
  for (const auto& p : pairs)
    if (!Bit(spec.outputFlags, p[0])) word |= 1u << p[1];
  return word;
}

std::uint32_t ComposeOptionWord2(int recordKind, const ImageOutputSpec& spec) {
  if (recordKind != kPassRecordMain && recordKind != kPassRecordReflection) return 0;
  std::uint32_t word;
  // The two low bits do not rise steadily with the level: 0 and 5 give 0, 1 and 4 give 1, 2 gives
  // 2, and 3, 6 and anything higher give 3.
  switch (spec.qualityLevel) {
    case 0: case 5: word = 0; break;
    case 1: case 4: word = 1; break;
    case 2: word = 2; break;
    default: word = 3; break;
  }
  // Bits 2 to 4 hold this option: 1 adds 4, 2 adds 24 and 3 adds 16. Other values leave them
  // clear.
  if (spec.renderOption1 == 1) word |= 1u << 2;
  else if (spec.renderOption1 == 2) word |= 3u << 3;
  else if (spec.renderOption1 == 3) word |= 2u << 3;
  // The masks keep each option to its three bits, so a value of 9 is stored as 1 instead of
  // spilling into the next field.
  word |= (std::uint32_t(spec.renderOption2) & 7u) << 8;
  word |= (std::uint32_t(spec.renderOption3) & 7u) << 11;
  std::uint32_t quality = 0;
  if (recordKind == kPassRecordMain) {
    switch (spec.qualityLevel) {
      case 4: quality = 1; break;
      case 6: quality = 2; break;
      case 7: quality = 3; break;
      case 8: quality = 4; break;
      default: quality = 0; break;
    }
  } else {
    switch (spec.qualityLevel) {
      case 4: case 5: case 7: case 8: quality = 3; break;
      case 6: quality = 2; break;
      default: quality = 0; break;
    }
  }
  // For a main image at level 6 with renderOption1 at 2 and the other two options at 0, the low
  // part is 3 + 24 = 27 and the quality 2 adds 32768, giving 32795.
  return word | quality << 14;
}

std::uint32_t ComposeRenderWord(const Element* camera, std::uint32_t word, ImageOutputSpec* spec,
                                const Element* world) {
  CameraRenderServices* cameras = CameraRender::Get();
  // Field rendering wins over camera stereo, which is looked at only when fields are off. Bits 8
  // and 9 are shared by both: stereo mode 4 sets the two, mode 5 sets only bit 9, and other modes
  // keep what the starting word had.
  if (gProjectTime.fields) {
    Put(word, 9, true);
    if (Bit(spec->outputFlags, 14)) Put(word, 8, true);
  } else if (camera && cameras && cameras->CameraStereoOn(camera)) {
    const std::int32_t mode = cameras->CameraStereoOutput(camera);
    if (mode == 4) word |= 3u << 8;
    else if (mode == 5) Put(word, 9, true), Put(word, 8, false);
  }
  // Below level 4 these three bits are set whatever the flags say; from level 4 on, each is added
  // only when its output flag is clear.
  if (spec->qualityLevel < 4) {
    word |= 1u << 4 | 1u << 11 | 1u << 12;
  } else {
    if (!Bit(spec->outputFlags, 0)) Put(word, 4, true);
    if (!Bit(spec->outputFlags, 5)) Put(word, 11, true);
    if (!Bit(spec->outputFlags, 6)) Put(word, 12, true);
  }
  if (world) {
    const bool switch0 = cameras && cameras->CameraRenderOption(camera, 0);
    Put(word, 7, cameras && cameras->CameraRenderOption(camera, 1));
    Put(word, 13, cameras && cameras->CameraRenderOption(camera, 2));
    Put(word, 10, ElementFlagTest(world, 0) && WorldHazeColorSource(world) != 2);
    // Camera switch 0 goes into the settings and not into the word. Without a world element this
    // flag and bits 7, 10 and 13 keep their incoming values.
    Put(spec->outputFlags, 10, switch0);
  }
  if (cameras && cameras->CameraRenderBackgroundMaps(camera) && cameras->CameraCountBackgroundMaps(camera) > 0) Put(word, 6, true);
  if (Bit(spec->outputFlags, 17)) Put(word, 5, true);
  if (Bit(spec->outputFlags, 19)) Put(word, 18, true);
  if (Bit(spec->outputFlags, 25)) Put(word, 23, true);
  Put(word, 19, Bit(spec->outputFlags2, 0));
  Put(word, 20, Bit(spec->outputFlags2, 1));
  RenderPreferenceServices* source = RenderPreferenceSource::Get();
  const RenderPreferences prefs = source ? source->GetRenderPreferences() : RenderPreferences{};
  Put(word, 21, Bit(prefs.optionWord, 0));
  Put(word, 22, Bit(prefs.optionWord, 1));
  // The preference value replaces the whole top byte, so earlier contents of bits 24 to 31 are
  // lost while bits 0 to 23 survive.
  word = (word & 0x00FFFFFFu) | std::uint32_t(prefs.renderValue) << 24;
  return word;
}

std::uint32_t ComposeOptionWord3(int recordKind, ImageOutputSpec* spec, const Element* camera) {
  std::uint32_t word = 0;
  // Above level 3 the low bits hold the map quality less one, so 3 becomes 2, while quality 0
  // gives 15. Lower levels start from 0.
  if (spec->qualityLevel > 3) word = spec->mapQuality == 0 ? 15u : std::uint32_t(spec->mapQuality - 1);
  word = ComposeRenderWord(camera, word, spec, Element_FirstOfKind(kWorldKind));
  // Cube faces, mirror images, shadow and projector images carry no stereo
  // or field split and no image-map lists of the camera.
  auto reflectionTail = [&] {
    word &= ~(1u << 6 | 1u << 8 | 1u << 9);
    Put(word, 19, Bit(spec->outputFlags2, 0));
    Put(word, 20, Bit(spec->outputFlags2, 1));
  };
  switch (recordKind) {
    case kPassRecordMain:
      if (spec->formatCode == kOutputSixViews) reflectionTail();
      break;
    case kPassRecordShadow:
      word &= ~(1u << 7 | 1u << 13 | 1u << 10);
      // This has to follow ComposeRenderWord, which may just have set the flag from the camera's
      // switch.
      Put(spec->outputFlags, 10, false);
      // Shadow and projector commands never carry the camera's image-map
      // lists; bit 6 would make the renderer read the next block as them.
      word &= ~(1u << 6);
      break;
    case kPassRecordReflection: reflectionTail(); break;
    // An unknown kind yields an empty word, but outputFlags bit 10 may already have been changed
    // by then.
    default: word = 0; break;
  }
  return word;
}

std::uint32_t ComposeMapSwitches(const ImageOutputSpec& spec) {
  // Starts with all three maps on and drops those whose flag is clear: with flags 6 and 3 set and
  // 5 clear the result is 5. A map quality of 0 overrides the flags and turns everything off.
  std::uint32_t word = 7;
  if (!Bit(spec.outputFlags, 6)) word &= ~1u;
  if (!Bit(spec.outputFlags, 5)) word &= ~2u;
  if (!Bit(spec.outputFlags, 3)) word &= ~4u;
  if (spec.mapQuality == 0) word = 0;
  return word;
}
