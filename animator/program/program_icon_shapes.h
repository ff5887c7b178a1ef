#pragma once
// The icon shapes of the camera and light icons, made from the display
// primitives, for the program's views.
class IconShapeServices;

IconShapeServices& ProgramIconShapes();
