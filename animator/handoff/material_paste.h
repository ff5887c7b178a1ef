#pragma once
// The Edit menu's paste of a material ('TWMA') onto selected groups and
// materials, and of texture maps ('TWMP') onto the selected elements and
// into the element dialogs: the payload is read whole first, its maps'
// images looked for (ResolveMapImages), then applied with undo.
#include "animator/shell/selection_paste_services.h"

class MaterialPasteServices;
class TextureMapPasteServices;

MaterialPasteServices& MaterialClipboardPaste();
TextureMapPasteServices& MapClipboardPaste();
// Installs both readers; Uninstall takes them out.
void MaterialClipboardPaste_Install();
void MaterialClipboardPaste_Uninstall();
