#pragma once
// The program-wide display values of the IK handles: a first value, the
// handle size, a third value and the line width (8, 3, 6 and 1 at first).
// The first and third are kept and saved with the others and drive nothing.
// Projects keep them in the IK handle list's 'prim' chunk.
struct IKHandleDisplayValues {
  float first = 8;
  float size = 3;
  float third = 6;
  float lineWidth = 1;
};

IKHandleDisplayValues IKHandleDisplaySettings();
void IKHandleSetDisplaySettings(const IKHandleDisplayValues& values);
// The values a reset of the scene settings brings back.
void IKHandleDisplayDefaults();
// Installs them as the service the icon palette edits them through.
void IKHandleDisplay_Install();
