#pragma once
// The texts of the error codes every plug-in shares (0 to 8): the host shows
// them in its reports, the kit answers them to 'DESC'.
#include <cstdint>

inline const char* PlugInSharedErrorText(std::int32_t code) {
  switch (code) {
    case 0: return "No plug-in error";
    case 1: return "Plug-in could not allocate needed memory";
    case 2: return "Unsupported plug-in command was received";
    case 3: return "Incompatible plug-in parameter record was received";
    case 4: return "The user canceled the plug-in operation";
    case 5: return "A plug-in command was received out of sequence";
    case 6: return "Plug-in could not get a required resource";
    case 8: return "A requested plug-in feature or mode is not supported";
    default: return "";
  }
}
