// Rezaro_64: the renderer as its own process, started and served by Radeda.
#include "renderer/process/HostLink.h"

int main() { return RendererProcessMain(); }
