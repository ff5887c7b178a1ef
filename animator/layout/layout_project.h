#pragma once
// The layout grid in the project file: FORM 'prol' with the header, then one
// FORM 'panl' per pane slot holding its rows, its header rows and its frame
// marks.  Objects are stored as the element's number within its kind.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct LayoutPane;
struct ProjectReadContext;

// Writes FORM 'prol' while a layout window exists; nothing otherwise.
void Layout_WriteGridForm(Atlas::Strm_Stream& s);
// Reads the body of FORM 'prol' (bounded to `size`).  A merge keeps the open
// grid.  A usable grid replaces the window's and sets the view flag; rows
// naming a missing element or an unknown cell type are dropped from every
// pane; any other fault leaves the flag clear, so the rows are rebuilt.
void Layout_ReadGridForm(Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context);
// After a project was opened: without read rows, every element gets its row;
// read rows of an older layout-data version are upgraded.
void Layout_AfterProjectRead();
// After a merge: the open grid stays, and every element without rows (the
// merged ones) gets its rows.
void Layout_AfterProjectMerge();
// After a project was loaded or made: a grid read with it stays (its mark is
// cleared; elements it lacks get their rows through the reordering): true;
// false when the rows are to be built from the scene.
bool Layout_KeepReadGrid();
// Every row goes and every element of the scene gets its row again.
void Layout_RebuildFromScene();
// Layout data of version 0 or 200: the name pane's channel-name cells get
// their sub-codes (and, from 0, states) repaired; then every older version's
// element names are measured again, and the version becomes 201.
void Layout_UpgradeReadGrid();
void LayoutPane_UpgradeNames(LayoutPane* pane, std::int32_t version);
void LayoutPane_RemeasureNames(LayoutPane* pane);
// Registers 'prol' with the project file's container, and the grid's
// follow-up after an open with the reference resolution.
void Layout_RegisterProjectForm();
