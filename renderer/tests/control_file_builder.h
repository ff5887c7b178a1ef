#pragma once
// Control files for the renderer's tests: the file-name table and a whole
// job (header, data after the header, table, command records).
#include <cstdint>
#include <string>
#include <vector>

#include "renderer_fixture.h"

struct TableEntry {
  std::uint8_t flags = 0;
  std::vector<std::string> first;
  std::vector<std::string> replacement;
};

std::vector<std::uint8_t> BuildTable(const std::vector<TableEntry>& entries);

// An entry for an absolute POSIX path ("/a/b" -> components "", "a", "b").
TableEntry PathEntry(const std::string& path, bool folder = false);

struct ControlJobFile {
  std::uint32_t version = 24;
  std::uint32_t flags = 0;
  std::uint32_t creator = 0x54574443;  // 'TWDC'
  std::vector<std::uint8_t> afterHeader;  // effect block, compressor words, ...
  std::vector<TableEntry> table;
  std::vector<std::uint8_t> frameData;  // the frame-data block, after the table
  ByteWriter commands;
  // Header fields to force (for bad headers); used when set.
  bool forceSections = false;
  std::uint32_t sections[9] = {};  // A len, A off, table len, table off, C len, C off, D len, D off, command off

  std::vector<std::uint8_t> Bytes() const;
};

// 'INIT' with the usual job: frames, temporary folder and output indexes.
void AddInit(ByteWriter& w, std::int32_t frames, std::int32_t folderIndex, std::int32_t outputIndex,
             std::int32_t memoryNeeded = 0);
void AddMessage(ByteWriter& w, const std::string& text);
