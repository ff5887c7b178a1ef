#pragma once
// One of the four passes of a render (main, shadow maps, cube maps, mirror
// maps): a copy of the output settings with the pass's render option words,
// the frame being written, the job's elements and the files of its commands.
#include <array>
#include <cstdint>
#include <vector>

#include "animator/media/image_output_spec.h"
#include "base/files/fs_locator.h"

struct Element;
struct GlowLayer;

// Slots of RenderPass::locators.
enum PassLocator : int {
  kPassOutput = 0,         // the command's output image
  kPassOutputFolder1 = 1,
  kPassTempFolder = 2,
  kPassOutputFolder2 = 3,
  kPassTempFolder2 = 4,
  kPassReflectionFolder = 5,  // mirror and cube reflection images
  kPassBlurImage = 6,         // multi-pass motion blur
  kPassPanoramaMovie = 7,     // QuickTime VR scene movie
  kPassGlowImage = 8,
  kPassGlowAccumulated = 9,
};

struct RenderPass {
  ImageOutputSpec spec;
  std::uint32_t optionWord1 = 0;
  std::uint32_t optionWord2 = 0;
  std::uint32_t optionWord3 = 0;
  std::int32_t frameNumber = 0;
  double frameTime = 0;
  double frameDuration = 0;
  std::vector<Element*> elements;
  std::array<Atlas::FS_Locator, 10> locators;
  GlowLayer* previousGlowLayer = nullptr;
  std::uint32_t mapSwitches = 0;  // option word 4
  std::int16_t shadowMapValue = 0;
  std::int16_t cubeMapValue = 0;
  std::int16_t mirrorMapValue = 0;
  bool sizeOverride = false;
  std::int32_t overrideWidth = 0;
  std::int32_t overrideHeight = 0;
};

void InitPass(RenderPass* pass, const ImageOutputSpec& spec, std::uint32_t word1, std::uint32_t word2,
              std::uint32_t word3, std::uint32_t mapSwitches, const std::vector<Element*>& elements,
              std::int16_t shadowMapValue, std::int16_t cubeMapValue, std::int16_t mirrorMapValue);
// Up to eight folders, each may be null: the first to slot 0, the second to
// 2, the third to 1, the fourth to 4, the fifth to 5, the sixth to 3, 8 and
// 9, the seventh to 6, the eighth to 7.
void SetPassFolders(RenderPass* pass, const Atlas::FS_Locator* l1, const Atlas::FS_Locator* l2 = nullptr,
                    const Atlas::FS_Locator* l3 = nullptr, const Atlas::FS_Locator* l4 = nullptr,
                    const Atlas::FS_Locator* l5 = nullptr, const Atlas::FS_Locator* l6 = nullptr,
                    const Atlas::FS_Locator* l7 = nullptr, const Atlas::FS_Locator* l8 = nullptr);
void SetPassFrame(RenderPass* pass, std::int32_t frame, double time, double duration);
void SetPassSizeOverride(RenderPass* pass, std::int32_t width, std::int32_t height);
// The image size the pass renders: the override, else the settings' size.
std::int32_t PassWidth(const RenderPass& pass);
std::int32_t PassHeight(const RenderPass& pass);
