// Rezaro_64: the renderer as its own process, started and served by Radeda.
#include "renderer/Source/Vers9/Server32Client64/Client64/HostLink.h"

int main() { return RendererProcessMain(); }
