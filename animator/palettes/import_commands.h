#pragma once
// Menu commands that bring files into the scene.  Each is one undo step.

// Another project's elements, under a new effector named after the file
// when the user asks for one.
void MergeProjectCommand();
// The object file the 3-D text tool writes.
void TextToolImportCommand();
// Model files chosen by the user, run after run until Cancel, each
// translated into an object file beside it unless it is one already.
void ImportCommand();
