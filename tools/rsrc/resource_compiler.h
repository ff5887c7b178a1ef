#pragma once
// Compiling resource sources and dumping resource files back to source.
//
// A source folder holds any number of "*.r" files, read in name order, each a
// sequence of resources:
//
//   resource 'STR#' 14 { "first" "second" }
//   resource 'PICT' 128 preload raw { 00110203 ... }
//
// After type and id come optional attributes ("preload", or "attributes N"
// for the whole attribute byte) and "raw" to give the bytes in hexadecimal
// instead of through the type's encoder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files/resource_fork.h"
#include "base/files/resource_source.h"

namespace Atlas {

// The resources of one source text; throws ResourceSourceError.
std::vector<ResourceBlock> CompileResourceText(const std::string& text, const std::string& file,
                                               const ResourceEncoderRegistry& encoders);

// The resources of every "*.r" file of a folder; a type and id defined twice
// is an error at the second definition.  Throws ResourceSourceError.
std::vector<ResourceBlock> CompileResourceFolder(const std::filesystem::path& folder,
                                                 const ResourceEncoderRegistry& encoders);

// The resources of several folders, in the order given: a program's own
// sources together with the shared ones of the libraries it links.  A type and
// id defined twice, in one folder or across folders, is an error.
std::vector<ResourceBlock> CompileResourceFolders(const std::vector<std::filesystem::path>& folders,
                                                  const ResourceEncoderRegistry& encoders);

// Source text for a resource file's bytes: each resource through its type's
// encoder when that gives back exactly the same bytes, else raw.  Throws
// std::runtime_error when the bytes are no readable resource file.
std::string DumpResourceFile(std::span<const std::uint8_t> file, const ResourceEncoderRegistry& encoders);

}  // namespace Atlas
