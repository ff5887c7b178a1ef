#pragma once
// The cases the test plug-in runs, by the names its script gives; each logs
// what it saw, one line per finding.
#include <string>
#include <vector>

namespace kitui {

using Words = std::vector<std::string>;

struct Case {
  const char* name;
  void (*run)(const Words& words);
};

// The layout every case but the message boxes opens.
inline constexpr int kTestLayout = 1000;

// kitui_drawing.cpp
void DrawingCase(const Words&);
void StaleDrawingCase(const Words&);
// kitui_bindings.cpp
void BoundTextCase(const Words&);
void BoundControlCase(const Words&);
void TypedCase(const Words&);
// kitui_windows.cpp
void QuestionCase(const Words&);
void KeysCase(const Words&);
void RunCase(const Words&);
void CentreCase(const Words&);
void GripCase(const Words&);
void ModalBoxCase(const Words&);
void MessageBoxCase(const Words&);
void NestedCase(const Words&);
void MissingLayoutCase(const Words&);
void AttachCase(const Words&);
// kitui_items.cpp
void OneBasedCase(const Words&);
void PopupCase(const Words&);
void GoneCase(const Words&);
void ImageArrayCase(const Words&);
// kitui_scroller.cpp
void ScrollerCase(const Words&);

}  // namespace kitui
