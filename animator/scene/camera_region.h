#pragma once
// Whether a camera's output renders only a region: the render region tool
// drags that region, so it may start only then.
struct Element;

// False for anything but a camera, and while no camera service is installed.
bool Camera_RegionEnabled(Element* camera);
