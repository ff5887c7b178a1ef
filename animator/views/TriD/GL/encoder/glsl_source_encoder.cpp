/*
 * Converts a 'GLSL' resource between its source form and its stored bytes, through two functions
 * handed to the registry under that code. Encoding accepts a named file or an inline string;
 * decoding writes the inline form, so a text that was taken from a file comes back as a literal.
 */
#include "animator/views/TriD/GL/encoder/glsl_source_encoder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Atlas::ResourceSourceCursor;

std::vector<std::uint8_t> EncodeText(ResourceSourceCursor& body) {
  std::string text;
  if (body.TakeIf("file")) {
    const std::filesystem::path path = body.ResolvePath(body.TakeString());
    // A folder opens and reads as empty, a device may never end: only a
    // regular file is a shader text.
    std::error_code error;
    // With the error code passed in, a path that cannot be examined gives false instead of
    // throwing, so it ends in the same message as a folder.
    if (!std::filesystem::is_regular_file(path, error)) body.Fail("the shader text " + path.string() + " is not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) body.Fail("cannot read the shader text " + path.string());
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) body.Fail("cannot read the shader text " + path.string());
  } else {
    body.Expect("text");
    text = body.TakeString();
  }
  body.ExpectEnd();
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::optional<std::string> DecodeText(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return "text " + Atlas::QuoteResourceString(text) + "\n";
}

}  // namespace

void RegisterGLSLSourceEncoder(Atlas::ResourceEncoderRegistry& registry) {
  registry.Register({Atlas::MakeFourCC("GLSL"), EncodeText, DecodeText});
}
