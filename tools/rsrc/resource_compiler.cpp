/*
 * Compiles resource source text into typed, numbered blocks, and dumps a finished resource file as
 * text that compiles back to the same bytes. A source is cut into tokens and then into statements;
 * the body of each goes to the encoder registered for its type, or is read as hex when marked raw.
 * One collector spans all the sources of a call, so a type and id defined in two files is caught.
 * Faults in a source leave as ResourceSourceError with file and line, while a file that cannot be
 * dumped whole throws std::runtime_error.
 */
#include "tools/rsrc/resource_compiler.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace Atlas {

namespace {

using Kind = ResourceToken::Kind;

// A block with the line of its type code, kept so that errors found after parsing, such as a
// duplicate, can still point to the source.
struct ParsedResource {
  ResourceBlock block;
  int line = 0;
};

std::vector<ParsedResource> ParseSource(const std::string& text, const std::string& file,
                                        const ResourceEncoderRegistry& encoders) {
  // The statement level reuses the body cursor over the whole file.
  ResourceSourceCursor top(TokenizeResourceSource(text, file), file, 1);
  std::vector<ParsedResource> resources;
  while (!top.AtEnd()) {
    top.Expect("resource");
    ParsedResource parsed;
    parsed.line = top.Peek().line;
    parsed.block.type = top.TakeCode();
    // The range check comes first, so the cast to 16 bits loses nothing.
    parsed.block.id = std::int16_t(top.TakeInteger(-32768, 32767));
    bool raw = false;
    while (!top.AtEnd() && top.Peek().kind == Kind::Word) {
      // Options are applied in the order written: preload adds its bit, whereas attributes
      // replaces the whole byte. Thus "attributes 0 preload" keeps the bit and "preload attributes
      // 0" clears it.
      if (top.TakeIf("preload")) parsed.block.attributes |= kResourcePreload;
      else if (top.TakeIf("attributes")) parsed.block.attributes = std::uint8_t(top.TakeInteger(0, 255));
      else if (top.TakeIf("raw")) raw = true;
      else top.Fail("unknown resource option \"" + top.TakeWord() + "\"");
    }
    if (top.AtEnd() || top.Peek().kind != Kind::Open) top.Fail("expected \"{\" to open the resource body");
    top.Take();
    std::vector<ResourceToken> body;
    // The opening brace is already taken, hence the 1. Inner braces stay in the body and only the
    // outermost pair is dropped: "{ a { b } }" counts 1, 2, 1, 0 and leaves "a { b }".
    int depth = 1;
    while (true) {
      if (top.AtEnd()) top.Fail("the resource body opened at line " + std::to_string(parsed.line) + " is not closed");
      const ResourceToken& token = top.Take();
      if (token.kind == Kind::Open) ++depth;
      if (token.kind == Kind::Close && --depth == 0) break;
      body.push_back(token);
    }
    // The encoder gets a cursor over this body alone, so it cannot read on into the next resource.
    ResourceSourceCursor cursor(std::move(body), file, parsed.line);
    const std::string name = "'" + FourCCText(parsed.block.type) + "' " + std::to_string(parsed.block.id);
    if (raw) {
      parsed.block.data = cursor.TakeHexBytesToEnd();
    } else {
      const ResourceEncoder* encoder = encoders.Find(parsed.block.type);
      if (!encoder) cursor.Fail("no encoder for resource type '" + FourCCText(parsed.block.type) + "'; give its bytes with raw");
      parsed.block.data = encoder->encode(cursor);
      // Tokens the encoder left over are an error, not silently ignored.
      cursor.ExpectEnd();
    }
    if (parsed.block.data.empty()) throw ResourceSourceError(file, parsed.line, "resource " + name + " is empty");
    if (parsed.block.data.size() >= kResourceDataLengthLimit)
      throw ResourceSourceError(file, parsed.line, "resource " + name + " is larger than 8 MiB");
    resources.push_back(std::move(parsed));
  }
  return resources;
}

// Gathers the resources of several sources, refusing a type and id twice.
class ResourceCollector {
 public:
  void Add(std::vector<ParsedResource> parsed, const std::string& file) {
    for (ParsedResource& p : parsed) {
      const std::string where = file + ":" + std::to_string(p.line);
      // emplace keeps an entry that is already there, so on a duplicate the iterator gives the
      // place of the first definition for the message.
      const auto [it, fresh] = seen_.emplace(std::pair{p.block.type, int(p.block.id)}, where);
      if (!fresh)
        throw ResourceSourceError(file, p.line, "resource '" + FourCCText(p.block.type) + "' " +
                                                    std::to_string(p.block.id) + " is already defined at " + it->second);
      blocks_.push_back(std::move(p.block));
    }
  }
  // Moves the list out, so it is called once, after the last Add.
  std::vector<ResourceBlock> Take() { return std::move(blocks_); }

 private:
  std::map<std::pair<FourCC, int>, std::string> seen_;
  std::vector<ResourceBlock> blocks_;
};

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The check is on the input stream. An empty file sets the fail bit of the output stream only,
  // so it passes and yields no resources.
  if (!in) throw ResourceSourceError(path.string(), 0, "cannot be read");
  return text.str();
}

}  // namespace

std::vector<ResourceBlock> CompileResourceText(const std::string& text, const std::string& file,
                                               const ResourceEncoderRegistry& encoders) {
  ResourceCollector collector;
  collector.Add(ParseSource(text, file, encoders), file);
  return collector.Take();
}

std::vector<ResourceBlock> CompileResourceFolders(const std::vector<std::filesystem::path>& folders,
                                                  const ResourceEncoderRegistry& encoders) {
  ResourceCollector collector;
  for (const auto& folder : folders) {
    // With an error code, a folder that cannot be opened gives an iterator already at its end. The
    // loop is then skipped, and the check below it reports the folder.
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      if (entry.is_regular_file() && entry.path().extension() == ".r") files.push_back(entry.path());
    if (error) throw ResourceSourceError(folder.string(), 0, "cannot list the folder: " + error.message());
    // Directory order is unspecified. Sorting within a folder, and taking the folders as given,
    // makes the order of the blocks repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& path : files)
      collector.Add(ParseSource(ReadWholeFile(path), path.string(), encoders), path.string());
  }
  return collector.Take();
}

std::vector<ResourceBlock> CompileResourceFolder(const std::filesystem::path& folder,
                                                 const ResourceEncoderRegistry& encoders) {
  return CompileResourceFolders({folder}, encoders);
}

std::string DumpResourceFile(std::span<const std::uint8_t> file, const ResourceEncoderRegistry& encoders) {
  const ResourceBufferSource source(file);
  std::optional<ResourceFileContents> contents = ReadResourceFileContents(source);
  if (!contents) throw std::runtime_error("not a MacBinary II resource file, or its map is damaged");
  // Text that left out resources would compile to a different file, so the dump stops here
  // instead.
  if (contents->skipped > 0)
    throw std::runtime_error(std::to_string(contents->skipped) + " resources have damaged data");
  if (contents->overLimit > 0)
    throw std::runtime_error(std::to_string(contents->overLimit) +
                             " resources share or overlap data beyond four times the file's size");
  std::sort(contents->blocks.begin(), contents->blocks.end(), [](const ResourceBlock& a, const ResourceBlock& b) {
    return a.type != b.type ? a.type < b.type : a.id < b.id;
  });

  std::string out;
  for (const ResourceBlock& block : contents->blocks) {
    if (!out.empty()) out += "\n";
    out += "resource " + QuoteResourceCode(block.type) + " " + std::to_string(block.id);
    // The word is used only when preload is the sole bit set; any other mix is written as one
    // number that includes it.
    if (block.attributes == kResourcePreload) out += " preload";
    else if (block.attributes != 0) out += " attributes " + std::to_string(block.attributes);

    // Readable form only when it compiles back to exactly these bytes.
    std::optional<std::string> body;
    // An encoder may come without a decoder; the body then stays unset and the bytes are written
    // as raw.
    if (const ResourceEncoder* encoder = encoders.Find(block.type); encoder && encoder->decode) {
      body = encoder->decode(block.data);
      if (body) {
        try {
          ResourceSourceCursor cursor(TokenizeResourceSource(*body, "dump"), "dump", 1);
          std::vector<std::uint8_t> again = encoder->encode(cursor);
          cursor.ExpectEnd();
          if (again != block.data) body.reset();
        } catch (const ResourceSourceError&) {
          // Text that its own encoder refuses counts as unreadable, so this resource falls back to
          // hex and the dump goes on.
          body.reset();
        }
      }
    }
    if (body) {
      out += " {\n";
      std::istringstream lines(*body);
      // Empty lines get no indent, which avoids trailing spaces, and the last line gains a newline
      // if the decoder gave none, so the closing brace starts a line.
      for (std::string line; std::getline(lines, line);) out += (line.empty() ? "" : "    ") + line + "\n";
    } else {
      out += " raw {\n" + FormatHexLines(block.data, "    ");
    }
    out += "}\n";
  }
  return out;
}

}  // namespace Atlas
