#pragma once
// The plug-in gallery menu (134, under the bar's entry 5): one item per
// model plug-in of the gallery, those in folders below a plug-in folder in
// submenus named after the folders, nested as the folders are; one disabled
// "None" while the gallery is empty.  Holding Alt relabels the items.
// Choosing one adds a group of its plug-in to the scene, or with Alt held
// shows the plug-in's about box and creates nothing.
#include <cstdint>

class FWUserOp;

// Built from the program's model gallery and the folders it was scanned in.
void GalleryMenu_Build();
void GalleryMenu_Update(FWUserOp* item);
void GalleryMenu_Command(std::int16_t menu, std::int16_t item);
void GalleryMenu_Install();
