#pragma once
// The world (element kind 13): the scene's one light-weight element, with
// the scene-wide render settings beside its channels (background colour,
// fog, the factor 2500, global illumination).  The project's FORM 'wrld'
// keeps the option word as 'rflg', the fog colour source as 'fopt', the fog
// type as 'fmde', the GI values and set as 'gill' and the GI level as 'gil2'.
#include <cstdint>
#include <memory>

#include "animator/scene/element.h"

struct SelectionSet;

// What an importer attaches to the world while it builds it; deleted with
// the world, never copied or stored.
class TWWorldImportAux {
 public:
  virtual ~TWWorldImportAux() = default;
};

struct WorldElement : Element {
  std::int32_t optionWord = 0;       // bit 0 fog on, bit 2 background colour on
  std::int16_t fogColourSource = 1;  // 1, 2 channel 2140; 3 the rendering element's 3070; else white
  std::int16_t fogType = 1;          // 1 linear, 2 exponential, 3 power, 4 circular
  std::unique_ptr<TWWorldImportAux> attached;
  std::int32_t giLevel = 1;  // the derived second count: 0 none, 1 half, 2 three quarters, 3 all
  std::int32_t giValueA = 3;
  std::int32_t giValueB = 1;
  SelectionSet* giSet = nullptr;
  std::int32_t links[3] = {};  // undo field 23, with the element it refers to
  Element* linkObject = nullptr;
};

// Undo field codes of the world's own fields.
constexpr std::int32_t kWorldFieldOptions = 20;
constexpr std::int32_t kWorldFieldFogSource = 21;
constexpr std::int32_t kWorldFieldFogType = 22;
// giLevel, giValueA, giValueB and the set's 1-based position (0 none).
constexpr std::int32_t kWorldFieldGIValues = 24;
