#pragma once
// What the model probe logs of the host API's edge cases (its instance
// data's hostObjects 3) with the program's own host API behind it: one line
// a case, and where its i386 build through the bridge logs otherwise, that
// line.
struct ProbeEdgeLine {
  const char* what;
  const char* line;
  const char* bridged = nullptr;
};

// Where the bridged build's line differs, the streams of the i386 build
// are the program's own (mode 2 creates a missing file, a failed write is -1),
// not the renderer process's file layer.
inline constexpr ProbeEdgeLine kProbeEdgeLines[] = {
    {"rectangle width of {10, 20, 50, 80}", "0 OBJECTS rect width 40 offset 1 15 15 55 75"},
    {"union and intersection", "0 OBJECTS union 0 0 20 30 intersect 1 5 5 10 10 apart 0"},
    // The same handle on every look-up of a control; a title into one byte is only the zero.
    {"control handle and short title", "0 OBJECTS control same 1 short title 0 #"},
    // The title cut to 7 characters and a zero.
    {"dialog of its own resource file", "0 OBJECTS dialog 1 controls 3 title Generat length 8"},
    // Its own 300 bytes (byte i being i * 7), summed as the probe sums them; a missing one.
    {"resource of 300 bytes", "0 OBJECTS resource 1 size 300 sum 3329360922"},
    {"missing resource", "0 OBJECTS missing resource size 0 null 1"},
    // Number 49 reaches the host's list; the extended insert with its seven arguments too.
    {"list items", "0 EDGE list 1 count 2 ex 0 id 77 text first"},
    {"colour button, four integers in one call", "0 EDGE colour button 10 20 30 255"},
    // The context's handle goes back unchanged: the host finds its font.
    {"dialog context", "0 EDGE context 1 ascent 1"},
    // The host has no colour picker: 0, and the colour out as it was.
    {"colour picker", "0 EDGE pick 0 out 9 8 7"},
    {"set rectangle", "0 EDGE set rect 1 1 2 3 4"},
    {"offset rectangle by (5, -5)", "0 EDGE offset rect 6 -3 8 -1"},
    // 7 of the 20 characters and a zero; nothing past the 8 bytes.
    {"directory name into 8 bytes", "0 EDGE directory name abcdefg size 8 after #"},
    // The full path of a reference: the extension added, kept when the
    // name ends in it whatever the case, added to a longer one, none without.
    {"path with extension", "0 EDGE path model.prf created 1 as model.prf 1 other 0"},
    {"path ending in it", "0 EDGE path MODEL.PRF.prf created 1 as MODEL.PRF 1 other 0"},
    {"path ending in a longer one", "0 EDGE path a.prfx.prf created 1 as a.prfx.prf 1 other 0"},
    {"path without extension", "0 EDGE path plain. created 1 as plain 1 other 0"},
    // Modes 0 and 2 on a missing file and mode 3 give none; mode 1 creates;
    // a write to a stream read is 1; mode 2 reads.
    {"stream modes", "0 EDGE modes missing 1 1 mode 3 1 write 0 0 reads 0 size 10 read-only write 1 both 0 12",
     "0 EDGE modes missing 1 0 mode 3 1 write 0 0 reads 0 size 10 read-only write -1 both 0 12"},
    {"big-endian bytes", "0 EDGE bytes 12 34 3f f0 00 00 00 00 00 00"},
    {"null streams", "0 EDGE null stream -1 -1 -1 9"},
};
