#pragma once
// Conversions of scenes from older project files, which kept the render
// background in the world and background images as camera layers.
struct Element;

// Moves the world's background settings (its option bits and colour and
// gradient curves) into the camera the views look through, or the first
// camera; nothing without a camera or when the world has no channel 2400.
void CameraMoveWorldBackground();
// Deletes channel 3030 with its sub-tree and recounts the list.
void CameraRemoveBackgroundFolder(Element* camera);
// For a file without the current layer layout: the camera's background
// layers become texture maps (cameras keep no layers, so there is none to
// convert) and the background folder is declared again.
void CameraConvertOldRotoscopeLayers(Element* camera);
