/*
 * Fills a RenderPass in stages: InitPass copies the settings, option words and elements, then the
 * other setters add files, the frame and an optional size. PassWidth and PassHeight decide between
 * that size and the settings, so code that needs the rendered size should ask them and not read
 * spec.
 */
#include "animator/handoff/render_pass.h"

void InitPass(RenderPass* pass, const ImageOutputSpec& spec, std::uint32_t word1, std::uint32_t word2,
              std::uint32_t word3, std::uint32_t mapSwitches, const std::vector<Element*>& elements,
              std::int16_t shadowMapValue, std::int16_t cubeMapValue, std::int16_t mirrorMapValue) {
  // Frame values, locators and the previous glow layer are not touched here; a pass that is used
  // again keeps them until they are set anew.
  pass->spec = spec;
  pass->optionWord1 = word1;
  pass->optionWord2 = word2;
  pass->optionWord3 = word3;
  pass->mapSwitches = mapSwitches;
  pass->elements = elements;
  pass->shadowMapValue = shadowMapValue;
  pass->cubeMapValue = cubeMapValue;
  pass->mirrorMapValue = mirrorMapValue;
  pass->sizeOverride = false;
}

void SetPassFolders(RenderPass* pass, const Atlas::FS_Locator* l1, const Atlas::FS_Locator* l2,
                    const Atlas::FS_Locator* l3, const Atlas::FS_Locator* l4, const Atlas::FS_Locator* l5,
                    const Atlas::FS_Locator* l6, const Atlas::FS_Locator* l7, const Atlas::FS_Locator* l8) {
  const struct {
    const Atlas::FS_Locator* from;
    // The slots do not follow the argument order, and the sixth folder fills three of them.
    std::initializer_list<int> slots;
  } moves[] = {{l1, {kPassOutput}},
               {l2, {kPassTempFolder}},
               {l3, {kPassOutputFolder1}},
               {l4, {kPassTempFolder2}},
               {l5, {kPassReflectionFolder}},
               {l6, {kPassOutputFolder2, kPassGlowImage, kPassGlowAccumulated}},
               {l7, {kPassBlurImage}},
               {l8, {kPassPanoramaMovie}}};
  // A null argument leaves its slots as they were, so a later call can replace single folders
  // without clearing the rest.
  for (const auto& move : moves)
    if (move.from)
      for (int slot : move.slots) pass->locators[std::size_t(slot)] = *move.from;
}

void SetPassFrame(RenderPass* pass, std::int32_t frame, double time, double duration) {
  pass->frameNumber = frame;
  pass->frameTime = time;
  pass->frameDuration = duration;
}

void SetPassSizeOverride(RenderPass* pass, std::int32_t width, std::int32_t height) {
  pass->sizeOverride = true;
  pass->overrideWidth = width;
  pass->overrideHeight = height;
}

std::int32_t PassWidth(const RenderPass& pass) { return pass.sizeOverride ? pass.overrideWidth : pass.spec.width; }
std::int32_t PassHeight(const RenderPass& pass) { return pass.sizeOverride ? pass.overrideHeight : pass.spec.height; }
