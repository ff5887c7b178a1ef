// rsrc compile <source-folder>... <output-file>
// rsrc dump <resource-file> [<output-file>]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "base/files/fs_safe_save.h"
#include "tools/rsrc/registered_encoders.h"
#include "tools/rsrc/resource_compiler.h"

namespace {

int Usage() {
  std::cerr << "usage: rsrc compile <source-folder>... <output-file>\n"
               "       rsrc dump <resource-file> [<output-file>]\n";
  // The exit status is 2 for a wrong command line, 1 for a run that failed and 0 for success.
  return 2;
}

// Through the safe-save path, so a failed build never leaves a half-written
// file under the target's name.
void WriteReplacing(const std::filesystem::path& target, const void* bytes, std::size_t n) {
  try {
    Atlas::FS_SafeSave save(Atlas::FS_Locator(std::filesystem::absolute(target).c_str()), Atlas::kStrmWrite);
    // In pieces, so no count is cut to 32 bits; the stream refuses to go past 4 GiB.
    const auto* from = static_cast<const char*>(bytes);
    // A buffer of 2.5 GiB goes out as 1, 1 and 0.5 GiB. An empty one skips the loop and is still
    // committed.
    for (std::size_t done = 0; done < n;) {
      const std::size_t piece = std::min<std::size_t>(n - done, std::size_t(1) << 30);
      save.Stream().Write(from + done, std::uint32_t(piece));
      done += piece;
    }
    // Has to come after the last write: an exception on the way skips it, and the target is not
    // replaced.
    save.Commit();
  } catch (const Atlas::Env_ExceptionX& e) {
    // Turned into a std::runtime_error so that the std::exception handler in main prints it and
    // the exit status is 1.
    throw std::runtime_error("cannot write " + target.string() + " (" + e.what() + ")");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The handler at the end of main prints argv[2], so it must exist before anything can throw.
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  Atlas::ResourceEncoderRegistry encoders;
  RegisterAllResourceEncoders(encoders);
  try {
    if (command == "compile" && argc >= 4) {
      // The last argument is the output and those between are folders: in "compile a b out", argc
      // is 5 and the folders are argv[2] and argv[3].
      const std::filesystem::path output = argv[argc - 1];
      const std::vector<std::filesystem::path> folders(argv + 2, argv + argc - 1);
      const std::vector<std::uint8_t> file =
          Atlas::BuildResourceFile(output.filename().string(), Atlas::CompileResourceFolders(folders, encoders));
      // The whole file is built in memory first, so an error in a source leaves an existing output
      // untouched.
      WriteReplacing(output, file.data(), file.size());
      return 0;
    }
    if (command == "dump" && (argc == 3 || argc == 4)) {
      std::ifstream in(argv[2], std::ios::binary);
      if (!in) throw std::runtime_error(std::string("cannot open ") + argv[2]);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      const std::string text = Atlas::DumpResourceFile(bytes, encoders);
      if (argc == 4) WriteReplacing(argv[3], text.data(), text.size());
      else std::cout << text;
      return 0;
    }
  } catch (const Atlas::ResourceSourceError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "rsrc: " << argv[2] << ": " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
