// A plug-in the tests load: one entry, "Main", as the suite's plug-ins have.
extern "C" __attribute__((visibility("default"))) int Main(int selector) { return selector + 42; }
