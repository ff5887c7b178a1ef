#pragma once
// The program's services over an empty scene on the headless window system,
// with its element kinds, deformers, folders and file types as its start
// makes them: for tools and tests that run the program's code without
// starting the program.
void StartHeadlessProgram();
