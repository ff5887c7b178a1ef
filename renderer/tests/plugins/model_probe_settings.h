#pragma once
// The instance data of the test model plug-in: what each call answers and
// does, and the file it writes every call and callback answer into.
#include <cstdint>

struct ModelProbeSettings {
  char log[256];                 // appended to; empty for no log
  std::int32_t answers[4];       // of 'INIT', 'SETM', 'GENM', 'FINI'
  std::int32_t grow;             // 'ALOC' in 'INIT' to this many bytes; 0 none
  std::int32_t build;            // 'GENM': 0 nothing, 1 the cube into its own group, 2 into a 'CPYG' group
  std::uint32_t vertexFlags;     // of the 'CPYG' group
  std::int32_t id;               // written at the start of each line
  std::int32_t hostCalls;        // 'GENM' calls host-API functions it finds in the program
  std::uint8_t colours[6][4];    // the cube's faces (alpha, red, green, blue)
  std::int32_t streamCalls;      // 'GENM' writes and reads a file stream of the host's file 0x80000004
  std::int32_t bulkBytes;        // 'GENM' writes this many bytes to the host's stream 0x80000005 and reads them back
  std::int32_t hostObjects;      // 'GENM' makes, uses and destroys an image buffer, a file stream and a timer;
                                 // 2: leaves them open; 3: also calls the host API's edge cases
                                 // of dialogs, rectangles, directories, paths and streams
};

inline constexpr std::int32_t kProbeOwnGroup = 1;
inline constexpr std::int32_t kProbeCopiedGroup = 2;
