#pragma once
// Registers the element list FORMs of cameras, lights, the world, groups,
// model files and materials with the project container.
void ProjectElementChunks_Register();
