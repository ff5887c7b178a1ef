// A library that exports none of the entry names.
extern "C" __attribute__((visibility("default"))) int NotTheEntry() { return 0; }
