#pragma once
// The lists of groups that found no model: after a project was opened or
// merged, and after a morph target was matched against a model file.
#include <cstdint>

struct Element;

// True when the opening is to stop: Cancel, or a dialog that could not be
// built or run; false on OK.
bool AskUnmatchedModel();
// Whether some group of the scene is not matched (the question is asked
// only then).
bool AnyGroupUnmatched();
// True on OK: the morph target is dropped.
bool AskUnmatchedTarget(Element* modelFile);

inline constexpr std::int32_t kUnmatchedModelLayout = 304, kUnmatchedModelList = 14;
inline constexpr std::int32_t kUnmatchedTargetLayout = 336, kUnmatchedTargetList = 11;
inline constexpr std::int32_t kUnmatchedTexts = 25507;
