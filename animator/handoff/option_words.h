#pragma once
// The render option words of a pass's render commands, composed from the
// output settings.  Record kinds: 0 the main images, 1 shadow and projector
// images, 2 cube and mirror reflection images.
#include <cstdint>

struct Element;
struct ImageOutputSpec;

enum PassRecordKind : int {
  kPassRecordMain = 0,
  kPassRecordShadow = 1,
  kPassRecordReflection = 2,
};

std::uint32_t ComposeOptionWord1(int recordKind, const ImageOutputSpec& spec);
std::uint32_t ComposeOptionWord2(int recordKind, const ImageOutputSpec& spec);
// May set or clear outputFlags bit 10 of the settings given (the camera's
// render switch 0).
std::uint32_t ComposeOptionWord3(int recordKind, ImageOutputSpec* spec, const Element* camera);
// The camera, world and preference part of option word 3 for a starting word.
std::uint32_t ComposeRenderWord(const Element* camera, std::uint32_t word, ImageOutputSpec* spec,
                                const Element* world);
// Option word 4: bit 0 texture maps, bit 1 reflection maps, bit 2 shader maps.
std::uint32_t ComposeMapSwitches(const ImageOutputSpec& spec);
