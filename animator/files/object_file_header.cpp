/*
 * Writes the header FORM of an object file and reads its info record back, either into a plain
 * record or onto a model file element. The same transfer function serves both directions, told
 * apart by its last argument.
 */
#include "animator/files/object_file_header.h"

#include "animator/files/fact_record_transfer.h"
#include "animator/files/group_record_services.h"
#include "animator/files/object_file_format.h"
#include "base/file_info_record.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"

using namespace FactIds;

void WriteObjectFileHeader(Atlas::Strm_Stream& s, const FileInfoRecord& info) {
  FormScope header(s, kFHDR);
  {
    ChunkScope version(s, kTVER);
    // ReadObjectFileHeader reports a first word of 0 as version 1001.
    Atlas::Strm_Write32(s, 0);
    Atlas::Strm_Write32(s, 0);
    version.Complete();
  }
  {
    ChunkScope chunk(s, kFINF);
    // The transfer takes a pointer it may also write through, so it gets a copy of the const
    // record.
    FileInfoRecord copy = info;
    TransferFileInfo(s, &copy, kFileInfoSize, 1);
    chunk.Complete();
  }
  header.Complete();
}

bool ReadObjectFileInfo(Atlas::Strm_Stream& s, std::uint32_t size, FileInfoRecord& info) {
  bool found = false;
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    if (c.IsForm() || c.id != kFINF) {
      Atlas::StreamSkip(s, std::int32_t(c.size));
      continue;
    }
    // Clearing first keeps values of an earlier FINF out of this one.
    ClearFileInfoRecord(info);
    TransferFileInfo(s, &info, std::int32_t(c.size), 0);
    found = true;
  }
  return found;
}

void ReadModelFileHeader(Atlas::Strm_Stream& s, std::uint32_t size, Element* modelFile) {
  FileInfoRecord info;
  // Without a FINF the services are not even asked for, and the model file stays as it was.
  if (ReadObjectFileInfo(s, size, info)) GroupRecords::Require("group records").ModelFileInfoApply(modelFile, info);
}
