// A library whose only entry is "MAIN": it answers 0 to everything.
#include <cstdint>
extern "C" __attribute__((visibility("default"))) std::int32_t MAIN(std::uint32_t, std::uint32_t, void*) { return 0; }
