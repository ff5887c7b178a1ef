/*
 * Maps numeric folder ids to locations and works out the user's standard folders from the
 * environment, the XDG settings and the program's own path. Registered entries are either absolute
 * or relative to another id, and they are resolved anew at each request. Some folders are created
 * only when they are asked for. Where no location can be worked out, the result is an empty
 * locator.
 */
#include "base/files/fs_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "base/files/fs_actions.h"

namespace Atlas {

namespace {

struct Entry {
  // 0 marks the locator as absolute; any other value is the id that the locator is relative to.
  std::int32_t parent = 0;
  FS_Locator locator;
  bool makeWhenMissing = false;  // a per-user folder made on first use
};

std::unique_ptr<std::map<std::int32_t, Entry>>& TheRegistry() {
  static std::unique_ptr<std::map<std::int32_t, Entry>> registry;
  return registry;
}

void Add(std::int32_t id, Entry entry) {
  if (!TheRegistry()) FS_CreateFolderRegistry();
  // emplace leaves an existing id untouched, so whoever registers first decides.
  TheRegistry()->emplace(id, std::move(entry));  // the first registration stays
}

std::string ProgramPath() {
  std::string path(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  // readlink writes no terminating null and returns the length, so the string is cut to it; a
  // failure gives an empty path.
  path.resize(n > 0 ? std::size_t(n) : 0);
  return path;
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
std::string XdgFolder(const char* variable, const char* homeFallback) {
  const char* value = std::getenv(variable);
  // Relative values are passed over, as the XDG rules ask.
  if (value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/" + homeFallback;
  return "";
}

// Prefers the cache folder, then the session's runtime folder. The last choice carries the user
// id, so that users sharing /tmp get separate folders.
std::string TempBase() {
  std::string cache = XdgFolder("XDG_CACHE_HOME", ".cache");
  if (!cache.empty()) return cache;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  return "/tmp/" + std::to_string(::getuid());
}

// A folder of the user's XDG folder settings (the file xdg-user-dirs keeps),
// else the fallback below the home folder.
std::string UserDirsFolder(const char* variable, const char* homeFallback) {
  const char* homeValue = std::getenv("HOME");
  std::string home = homeValue ? homeValue : "";
  std::ifstream settings(XdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  std::string line;
  const std::string key = std::string(variable) + "=\"";
  while (std::getline(settings, line)) {
    // An empty line fails the first test, so back() is never called on it.
    if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
    // Takes the text between the quotes: XDG_DESKTOP_DIR="$HOME/Desk" has a 17-character key and
    // yields $HOME/Desk, which becomes /home/u/Desk when the home folder is /home/u.
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    // An entry that is still not absolute is skipped, and the search goes on to the fallback.
    if (!value.empty() && value[0] == '/') return value;
  }
  return home.empty() ? "" : home + "/" + homeFallback;
}

FS_Locator FromPath(const std::string& path) {
  FS_Locator l;
  l.SetFromPath(path.c_str());
  return l;
}

// A folder below the user's data folder, made when missing.  A failure to
// make it is met by the caller when it uses the folder.
void UserDataFolder(const std::string& relative, FS_Locator& out) {
  const std::string base = XdgFolder("XDG_DATA_HOME", ".local/share");
  if (base.empty()) {
    out.Clear();
    return;
  }
  out = FromPath(base + "/" + relative);
  out.SetKind(0);
  if (FS_DirectoryExists(out)) return;
  try {
    FS_MakeDirectories(out);
  } catch (const FS_Exception&) {
  }
}

}  // namespace

void FS_CreateFolderRegistry() { TheRegistry() = std::make_unique<std::map<std::int32_t, Entry>>(); }

void FS_ClearFolderRegistry() { TheRegistry().reset(); }

void FS_RegisterFolder(std::int32_t id, const FS_Locator& absolute) { Add(id, Entry{0, absolute, false}); }

void FS_RegisterRelativeFolder(std::int32_t id, const FS_Locator& relative, std::int32_t parent) {
  Add(id, Entry{parent, relative, false});
}

// Follows parents until it meets an entry with parent 0, so a chain of relative folders has to end
// in an absolute one. The result is built apart from out, which is set in every case; an unknown
// id makes it empty.
void FS_ResolveFolder(std::int32_t id, FS_Locator& out) {
  FS_Locator result;
  const Entry* found = nullptr;
  if (TheRegistry()) {
    auto it = TheRegistry()->find(id);
    if (it != TheRegistry()->end()) found = &it->second;
  }
  if (found) {
    const Entry& entry = *found;
    if (entry.parent == 0) {
      result = entry.locator;
      // Checked at each request, so a folder deleted while the program runs is made again.
      if (entry.makeWhenMissing && !FS_DirectoryExists(result)) {
        try {
          FS_MakeDirectories(result);
        } catch (const FS_Exception&) {
          // The caller meets the failure when it uses the folder.
        }
      }
    } else {
      FS_Locator parent;
      FS_ResolveFolder(entry.parent, parent);
      // If the parent has no location, the result stays empty; a bare relative path would depend
      // on the working directory.
      if (!parent.IsEmpty()) FS_Locator::Combine(parent, entry.locator, result);
    }
  }
  out = std::move(result);
}

void FS_RendererFolder(FS_Locator& out) { UserDataFolder("Radeda", out); }

void FS_UserDataFolder(const char* relative, FS_Locator& out) { UserDataFolder(relative, out); }

void FS_FarmJobsFolder(FS_Locator& out) { UserDataFolder("Orvane/Kestrova Jobs", out); }

// Only builds the path. The folder is created when its registered id is resolved, through
// makeWhenMissing.
void FS_ProgramPreferencesFolder(const char* program, FS_Locator& out) {
  const std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
  if (config.empty()) {
    out.Clear();
    return;
  }
  out = FromPath(config + "/" + program + "/Preferences");
}

void FS_PublicShareFolder(FS_Locator& out) {
  const std::string folder = UserDirsFolder("XDG_PUBLICSHARE_DIR", "Public");
  if (folder.empty()) {
    out.Clear();
    return;
  }
  out = FromPath(folder);
  out.SetKind(0);
}

std::string FS_ProgramName() {
  std::string path = ProgramPath();
  // Without a slash, find_last_of returns npos and adding 1 wraps to 0, so the whole string is
  // taken, even an empty one.
  return path.substr(path.find_last_of('/') + 1);
}

// Since first registrations stay, a program that wants its own location for one of these ids has
// to register it before this call.
void FS_RegisterStandardFolders() {
  const std::string program = ProgramPath();
  const std::string name = FS_ProgramName();
  FS_Locator file = FromPath(program);
  FS_RegisterFolder(kFolderProgramFile, file);
  // Dropping the file name from the program's path leaves the folder that holds it.
  file.RemoveLeaf();
  file.SetKind(0);
  FS_RegisterFolder(kFolderProgram, file);

  FS_Locator preferences;
  FS_ProgramPreferencesFolder(name.c_str(), preferences);
  // Without a configuration folder both ids stay unregistered and resolve to an empty locator.
  if (!preferences.IsEmpty()) {
    Add(kFolderPreferences, Entry{0, preferences, true});
    Add(kFolderPreferencesToo, Entry{0, preferences, true});
  }
  // With the cache at /home/u/.cache and a program named tool this is /home/u/.cache/tool/Temp.
  Add(kFolderTemp, Entry{0, FromPath(TempBase() + "/" + name + "/Temp"), true});
  std::string desktop = UserDirsFolder("XDG_DESKTOP_DIR", "Desktop");
  if (!desktop.empty()) FS_RegisterFolder(kFolderDesktop, FromPath(desktop));
}

}  // namespace Atlas
