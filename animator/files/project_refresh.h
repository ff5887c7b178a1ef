#pragma once
// Bringing the windows and the scene up after a project was opened or made:
// the layout rows, the change messages everything listens to, the default
// places of a new project's camera and light.
struct Element;

void RefreshAfterProjectLoad();
// With either flag, the first camera and the first light are placed where
// the views can see the scene, after the scene was brought up to date.
void FinishSceneSetUp(bool placeCamera, bool placeLight);
// Position and aim from the views' visible box by the element's mode bits
// (bits 0-3 position, 4-7 aim: 1 a three-component channel, 2 three
// scalars); the camera stands farther off than the light.
void PlaceDefaultCamera(Element* camera);
// The camera window looks through the scene's first camera (none: as it was).
void LookThroughFirstCamera();
void PlaceDefaultLight(Element* light);
