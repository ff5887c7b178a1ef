// Loading model and lens-flare plug-ins, and the texts of their results.
#include "renderer/Source/PluginConnection.h"

#include <algorithm>
#include <cstring>

#include "base/files/fs_exceptions.h"
#include "base/files/shared_library.h"
#include "plugins/abi/plugin_error_texts.h"
#include "renderer/Source/BridgePlugins.h"

namespace {

// Opens a plug-in's library, finds its entry point, closes it again and turns result codes into
// counted texts. OpenPluginFileConnection tries the 64-bit name first and falls back to the
// bridge, so a library pointer may be a bridge handle, which ClosePluginLibrary tells apart. The
// open and close calls share a result code in which an earlier error is kept.
void SetCounted(unsigned char text[256], const char* c) {
  // Cut at 255 so that the count fits its byte and the text fits the 256-byte buffer; no
  // terminator is written.
  const std::size_t n = std::min<std::size_t>(std::strlen(c), 255);
  text[0] = static_cast<unsigned char>(n);
  std::memcpy(text + 1, c, n);
}

}  // namespace

std::string Plugin64Path(const std::string& path) {
  if (path.empty() || path.find("_64.") != std::string::npos) return path;
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "a.b/flare" becomes "a.b/flare_64", while
  // "a/flare.x" becomes "a/flare_64.x".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "_64";
  return path.substr(0, dot) + "_64" + path.substr(dot);
}

void OpenPluginFileConnection(const char* path, PlugInEntryProc* entry, Atlas::SharedLibrary** library,
                              std::int32_t* result) {
  *entry = nullptr;
  *library = nullptr;
  // An earlier error skips the opening, but the outputs are already null.
  if (*result != 0) return;
  const std::string name = Plugin64Path(path ? path : "");
  // A null path ends here too, so the code below can use path as a string.
  if (name.empty()) {
    *result = 2;
    return;
  }
  try {
    *library = new Atlas::SharedLibrary(Atlas::FS_Locator(name.c_str()));
  } catch (const Atlas::FS_FileNotFoundX&) {
    // No 64-bit build loads: a 32-bit one runs in the host's bridge.
    if (name != path) {
      // The bridge gets the path as given, without the suffix.
      OpenBridgePlugin(path, entry, library, result);
    } else {
      *result = 2;
    }
    return;
  }
  // The first spelling found wins. If none is found the library stays open with result 1, and the
  // caller still has to close it.
  for (const char* n : {"main", "Main", "MAIN"}) {
    if (void* p = (*library)->GetProcAddress(n)) {
      *entry = reinterpret_cast<PlugInEntryProc>(p);
      return;
    }
  }
  *result = 1;
}

bool ClosePluginLibrary(Atlas::SharedLibrary** library, std::int32_t* result) {
  // A bridge handle is not a library object, so it is cleared and never unloaded or deleted.
  if (!IsBridgePluginHandle(*library)) return ClosePluginConnection(library, result);
  *library = nullptr;
  std::int32_t closed = 0;
  CloseBridgePlugin(&closed);
  // The close has its own code, so an error already in the result is not overwritten.
  if (closed != 0 && *result == 0) *result = closed;
  return closed == 0;
}

bool ClosePluginConnection(Atlas::SharedLibrary** library, std::int32_t* result) {
  // Nothing to close returns false but leaves the result alone.
  if (!*library) return false;
  const bool freed = (*library)->Unload();
  delete *library;
  *library = nullptr;
  if (!freed && *result == 0) *result = -1;
  return freed;
}

namespace {
PluginHomeSetter gHomeSetter = nullptr;
}  // namespace

void SetPluginHomeSetter(PluginHomeSetter setter) { gHomeSetter = setter; }

void SetPluginHomePath(const char* path) {
  // Without a setter or a path the call does nothing.
  if (gHomeSetter && path) gHomeSetter(path);
}

void DescribePluginError(std::int32_t code, unsigned char text[256]) { SetCounted(text, PlugInSharedErrorText(code)); }

void DescribePluginResult(std::int32_t code, const PlugInCallHeader& header, PlugInEntryProc entry,
                          unsigned char text[256]) {
  DescribePluginError(code, text);
  // An empty shared text means the code is not a common one, so the plug-in itself is asked, if it
  // has an entry.
  if (text[0] != 0 || !entry) return;
  // Zeroed first, so a plug-in that writes no text leaves count 0 and gets the general message.
  PlugInDescRecord record{};
  record.header = header;
  record.code = code;
  // The low 16 bits of an entry's result are its answer.
  if (static_cast<std::int16_t>(entry(kPlugIn_DESC, sizeof record, &record)) == 0 && record.text[0] != 0) {
    // Count plus one byte is at most 256, the size of the buffer.
    std::memcpy(text, record.text, std::size_t(record.text[0]) + 1);
    return;
  }
  SetCounted(text, "Unknown plug-in error reported");
}
