#pragma once
// The file kinds of the farm programs, by extension: what the render
// drivers and the slave name transferred files by, and the default
// extensions of the manager's save dialogs.  An extension already
// registered keeps its type.
void Farm_RegisterFileTypes();
