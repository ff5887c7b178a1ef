#pragma once
// Loading the vertex lists of the deformations' morph targets from their
// object files.
struct Element;

// Every morph target that lacks a list (or is marked to be read again):
// a list missing from any sub-record is read for every sub-record, a marked
// target's lists all; each target's file is opened once.  Under status
// 25107/10 and a progress phase over the sub-records; the cancel key raises
// User_KeyCancelX, a damaged file the stream's error.
void LoadMorphTargetVertexLists();
// The same for the morph targets of a chain of elements, all three lists of
// every sub-record.
void LoadMorphTargetListsOf(Element* chain);
