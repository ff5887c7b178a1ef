/*
 * Connects the program to the desktop: it takes documents to open from command strings and dropped
 * file lists, and registers the program's document types. Incoming text is parsed to absolute
 * paths, which go into the event manager's queue. Registration reads types and icons from
 * resources, writes icon, MIME and desktop entry files under the user's data folder, and starts
 * the database tools when a file changed. FWWaitForRegistrationTools later collects those tools.
 */
#include "framework/shell_integration.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <sstream>

#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/string_lists.h"
#include "framework/event_manager.h"
#include "framework/image_codec/disk_image_decoders.h"
#include "framework/image_codec/png_file.h"
#include "framework/platform.h"
#include "framework/single_instance.h"
#include "framework/window_system.h"

extern char** environ;

// Accepts [Open(path)] with the word in either case. The outputs are written on success alone, so
// a caller's values survive a refused text.
bool FWParseDDECommand(std::string_view text, std::int32_t& command, std::string& argument) {
  constexpr std::string_view kOpen = "OPEN(";
  // Makes sure the loop below can read the bracket and all five characters of the word.
  if (text.size() < 1 + kOpen.size() || text[0] != '[') return false;
  for (std::size_t i = 0; i < kOpen.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[1 + i])) != kOpen[i]) return false;
  const std::string_view rest = text.substr(1 + kOpen.size());
  // The last closing parenthesis ends the argument, so a path may hold parentheses: [Open(/a/b
  // (1).mov)] gives /a/b (1).mov. An empty argument is refused, as is a text without ] right after
  // that parenthesis.
  const std::size_t close = rest.rfind(')');
  if (close == std::string_view::npos || close == 0 || close + 1 >= rest.size() || rest[close + 1] != ']')
    return false;
  command = 0;
  argument.assign(rest.substr(0, close));
  return true;
}

bool FWExecuteDDECommand(std::string_view text) {
  std::int32_t command = -1;
  std::string argument;
  // Success also means that the argument is not empty, so its first character can be looked at
  // below.
  if (!FWParseDDECommand(text, command, argument)) return false;
  // The sender's folder is not ours, and a NUL would cut the path short.
  if (argument[0] != '/' || argument.find('\0') != std::string::npos) return false;
  FWQueueDocumentToOpen(Atlas::FS_Locator(argument.c_str()));
  return true;
}

std::string FWMakeOpenCommand(const std::string& path) { return "[Open(" + path + ")]"; }

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// False for a malformed escape or a NUL, raw or encoded.
bool PercentDecode(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\0') return false;
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Both digits must be there. In abc%4 the escape is at 3 and the size is 5, so 3 + 2 reaches
    // the end and the text is refused.
    if (i + 2 >= in.size()) return false;
    const int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    // The escape %41 gives 4 * 16 + 1 = 65, the letter A.
    out += char(hi * 16 + lo);
    i += 2;
  }
  return true;
}

}  // namespace

std::vector<std::string> FWParseURIList(std::string_view list) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view line = list.substr(start, end - start);
    // A last line without a line feed puts start past the end, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    constexpr std::string_view kScheme = "file://";
    if (line.empty() || line[0] == '#' || line.substr(0, kScheme.size()) != kScheme) continue;
    line.remove_prefix(kScheme.size());
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos) continue;
    const std::string_view host = line.substr(0, slash);
    if (!host.empty() && host != "localhost") continue;  // another machine's file
    // Decoding starts at the slash, so each path is absolute.
    std::string path;
    if (PercentDecode(line.substr(slash), path)) paths.push_back(std::move(path));
  }
  return paths;
}

void FWQueueDroppedURIs(std::string_view list) {
  for (const std::string& path : FWParseURIList(list)) FWQueueDocumentToOpen(Atlas::FS_Locator(path.c_str()));
}

void FWRegisterDropTarget(std::uint64_t window) { FWGetWindowSystem().AcceptFileDrops(window, true); }

void FWRevokeDropTarget(std::uint64_t window) { FWGetWindowSystem().AcceptFileDrops(window, false); }

// String 1 of the list holds the number of types, then each type takes three strings: extension,
// icon index and description. Type k = 1 is read from strings 5, 6 and 7.
std::vector<FWDocumentType> FWReadDocumentTypes() {
  constexpr int kList = 2110;
  auto text = [](int index) {
    char buffer[256];
    std::uint32_t length = 0;
    return GetIndStringLen(buffer, length, kList, index) ? std::string(buffer, length) : std::string();
  };
  auto number = [](const std::string& digits) {
    std::int32_t value = 0;
    // Nine digits give at most 999,999,999, which fits 32 bits. The strings are expected to hold
    // digits; an empty one gives 0.
    for (char c : digits.substr(0, 9)) value = value * 10 + (c - '0');
    return value;
  };
  std::vector<FWDocumentType> types;
  const std::string count = text(1);
  if (count.empty()) return types;
  const std::int32_t n = number(count);
  for (std::int32_t k = 0; k < n; ++k) {
    FWDocumentType type;
    const std::string extension = text(2 + 3 * k).substr(0, 9);
    // The first character, the dot, is dropped: .mov becomes mov. A missing string gives an empty
    // extension, and the type is left out below.
    type.extension = extension.empty() ? extension : extension.substr(1);
    type.iconIndex = number(text(3 + 3 * k));
    type.description = text(4 + 3 * k).substr(0, 99);
    if (!type.extension.empty()) types.push_back(std::move(type));
  }
  return types;
}

std::vector<FWDocumentIcon> FWReadDocumentIcons(const std::vector<FWDocumentType>& types) {
  constexpr std::int32_t kFirstIcon = 2110;
  const Atlas::FourCC kind = Atlas::MakeFourCC("argb");
  std::vector<FWDocumentIcon> icons;
  std::set<std::int32_t> seen;
  for (const FWDocumentType& t : types) {
    // Types may share an icon, so each index is tried once, even if it fails. The resource number
    // must fit 16 bits, which makes 32767 - 2110 = 30657 the highest index.
    if (!seen.insert(t.iconIndex).second || t.iconIndex < 0 || t.iconIndex > 32767 - kFirstIcon) continue;
    Handle h = GetResource(kind, std::int16_t(kFirstIcon + t.iconIndex));
    if (!h) continue;
    FWDecodedImage image;
    // The span points into the resource, so decoding has to come before the release.
    const bool decoded = FWDecodeDiskImage(kind, std::span<const std::uint8_t>(h->data, h->size), image);
    ReleaseResource(h);
    // Icon themes keep square pictures of the usual sizes.
    if (!decoded || image.Width() != image.Height() || image.Width() < 16 || image.Width() > 512) continue;
    std::vector<std::uint8_t> bgra;
    bgra.reserve(image.pixels.size() * 4);
    // The lowest byte goes first: a pixel 0x80FF4020 becomes the bytes 20 40 FF 80, in the BGRA
    // order the encoder takes.
    for (std::uint32_t p : image.pixels)
      for (int shift : {0, 8, 16, 24}) bgra.push_back(std::uint8_t(p >> shift));
    FWDocumentIcon icon{t.iconIndex, image.Width(), FWEncodePngBGRA(bgra.data(), image.Width(), image.Height(),
                                                                    std::ptrdiff_t(image.Width()) * 4)};
    if (!icon.png.empty()) icons.push_back(std::move(icon));
  }
  return icons;
}

// Two layers of escaping, and their order matters. The first quotes the argument for the Exec key;
// the second escapes the result as a desktop entry string and doubles the percent sign, which
// would otherwise begin a field code. One backslash in the path becomes two and then four, and 50%
// becomes 50%%.
std::string FWQuoteDesktopExecArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // Then the escapes of every string value, and field codes.
  std::string value;
  for (char c : quoted) {
    if (c == '\\')
      value += "\\\\";
    else if (c == '\n')
      value += "\\n";
    else if (c == '\r')
      value += "\\r";
    else if (c == '\t')
      value += "\\t";
    else if (c == '%')
      value += "%%";
    else
      value += c;
  }
  return value;
}

namespace {

// Works character by character, so the ampersands it adds are not escaped again. Apostrophes can
// stay, because the attributes are written in double quotes.
std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A desktop entry's string value on one line.
std::string OneLine(const std::string& text) {
  // A line break inside the value would end it and turn the rest into a line of its own in the
  // entry.
  std::string out;
  for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
  return out;
}

std::string MimeType(const std::string& baseName, const std::string& extension) {
  std::string type = "application/x-";
  for (char c : baseName + "-" + extension) {
    // The character functions need an unsigned value, since a negative char is outside their
    // range. Characters that are not kept become underscores: My App with mov gives
    // application/x-my_app-mov.
    const auto u = static_cast<unsigned char>(c);
    type += std::isalnum(u) || c == '-' || c == '.' || c == '+' ? char(std::tolower(u)) : '_';
  }
  return type;
}

// Writes the text when the file does not hold it already; a temporary beside
// it is renamed over it, so a failed write leaves the old file.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& text) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // False covers both an unchanged file and a failed write; true means the file was replaced.
      if (old == text) return false;
    }
  }
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  // The temporary is in the same folder, so the rename stays within one file system and swaps the
  // file in one step.
  const std::filesystem::path temporary = path.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, because buffered data may fail to reach the disk only now.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

bool ToolInstalled(const char* tool) {
  const char* path = std::getenv("PATH");
  // Without a PATH there are no folders to search and the tool counts as not installed. Empty
  // entries are skipped, although a shell would read them as the current folder.
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && ::access((folder + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

// The tools started and not yet waited for.
std::vector<pid_t>& RunningTools() {
  static std::vector<pid_t> pids;
  return pids;
}

// Starts the tool on the folder; the program goes on while it runs.
void StartTool(const char* tool, const std::string& folder) {
  if (!ToolInstalled(tool)) return;
  // The spawn call takes pointers to non-const char but does not change the strings.
  char* argv[] = {const_cast<char*>(tool), const_cast<char*>(folder.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and error go to /dev/null, so the tools do not write into the program's
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // The call returns 0 on success. Just those process ids are kept, so the later wait sees
  // children that really started.
  if (posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) == 0) RunningTools().push_back(pid);
  posix_spawn_file_actions_destroy(&actions);
}

// A relative value in either variable is ignored. An empty answer makes the registration stop
// before anything is written.
std::string DataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share";
  return {};
}

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace

// Returns true when at least one file was replaced, which tells the caller that the databases are
// out of date. Icons are written first, and their indexes are noted so that a type names an icon
// only when there is one for it.
bool FWWriteDocumentTypeRegistration(const std::vector<FWDocumentType>& types, const std::vector<FWDocumentIcon>& icons,
                                     const std::string& baseName, const std::string& displayName,
                                     const std::string& program, const std::string& dataHome) {
  if (types.empty() || dataHome.empty()) return false;
  const std::filesystem::path home(dataHome);
  bool changed = false;
  std::set<std::int32_t> drawn;
  for (const FWDocumentIcon& icon : icons) {
    const std::string size = std::to_string(icon.size) + "x" + std::to_string(icon.size);
    const std::string file = baseName + "-" + std::to_string(icon.index) + ".png";
    // The |= evaluates its right side each time, so a file already changed does not keep the later
    // ones from being written.
    changed |= WriteIfChanged(home / "icons" / "hicolor" / size / "mimetypes" / file,
                              std::string(icon.png.begin(), icon.png.end()));
    drawn.insert(icon.index);
  }
  std::string package =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  std::string mimeTypes;
  for (const FWDocumentType& t : types) {
    const std::string type = MimeType(baseName, t.extension);
    package += "  <mime-type type=\"" + XmlEscaped(type) + "\">\n" + "    <comment>" + XmlEscaped(t.description) +
               "</comment>\n";
    if (drawn.count(t.iconIndex))
      package += "    <icon name=\"" + XmlEscaped(baseName + "-" + std::to_string(t.iconIndex)) + "\"/>\n";
    package += "    <glob pattern=\"*." + XmlEscaped(t.extension) + "\"/>\n  </mime-type>\n";
    mimeTypes += type + ";";
  }
  package += "</mime-info>\n";
  // The program is quoted, but %F stays outside the quotes and unescaped, because the desktop
  // replaces it with the files to open. NoDisplay keeps the entry out of the menus while it still
  // serves the types.
  const std::string entry = "[Desktop Entry]\nType=Application\nName=" + OneLine(displayName) +
                            "\nExec=" + FWQuoteDesktopExecArgument(program) + " %F\nMimeType=" + mimeTypes +
                            "\nNoDisplay=true\n";
  changed |= WriteIfChanged(home / "mime" / "packages" / (baseName + ".xml"), package);
  changed |= WriteIfChanged(home / "applications" / (baseName + ".desktop"), entry);
  return changed;
}

void FWRegisterDocumentTypes() {
  const std::vector<FWDocumentType> types = FWReadDocumentTypes();
  if (types.empty()) return;
  const std::string program = ExecutablePath();
  const std::string home = DataHome();
  if (program.empty() || home.empty()) return;
  // The program's file name without its extension names all the files written, so a renamed
  // program registers under new names.
  const std::string baseName = std::filesystem::path(program).stem().string();
  const std::string& name = FWGetPlatform().applicationName;
  // When no file changed the tools are not started, which keeps repeated calls cheap.
  if (!FWWriteDocumentTypeRegistration(types, FWReadDocumentIcons(types), baseName, name.empty() ? baseName : name,
                                       program, home))
    return;
  // Started after the files are in place, since the tools read these folders. The two run side by
  // side.
  StartTool("update-mime-database", home + "/mime");
  StartTool("update-desktop-database", home + "/applications");
}

void FWWaitForRegistrationTools() {
  for (pid_t pid : RunningTools()) {
    int status = 0;
    // A signal can interrupt the wait, which is then repeated; another error ends it, so a child
    // already collected does not block here.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The system may reuse a process id once it was waited for, so the ids must not be kept.
  RunningTools().clear();
}
