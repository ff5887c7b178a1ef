/*
 * Recognises a LightWave file by its first three words and imports it by walking the top-level
 * chunks. Each FORM of a known type is passed to the matching inner reader with the same target
 * and stream, and other chunks are skipped. The front importer, not the reader, decides where the
 * next chunk begins.
 */
#include "animator/translators/lightwave/fm_lightwave_importer.h"

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/chunk_streams.h"
#include "animator/translators/translator_status.h"
#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

constexpr FourCC kForm = Atlas::MakeFourCC("FORM");

}  // namespace

bool Fm_LightwaveFormReader::Probe(Atlas::Strm_Stream& stream) {
  Atlas::Strm_PositionGuard back(stream);
  try {
    // Three 32-bit words are needed: the id, the size, which is read only to get past it, and the
    // form type.
    if (Atlas::Strm_BytesLeft(stream) < 12) return false;
    Strm_ByteOrderAdapter a{&stream, 0};
    const FourCC id = a.Read32();
    a.Read32();
    return id == kForm && a.Read32() == formType_;
  } catch (...) {
    // A failed read means "not this format" to the caller, not an error.
    return false;
  }
}

bool Fm_LightwaveImporter::Probe(Atlas::Strm_Stream& stream) { return lwob_.Probe(stream) || lwo2_.Probe(stream); }

void Fm_LightwaveImporter::Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) {
  target.BeginImport();
  StatusHandle status;
  StatusScopeNew(status, GetDescription(), 60);
  PhaseHandle phase;
  StatusScopeNewB(phase, GetDescription(), "Bytes", 0, std::int32_t(stream.GetSize()), 60);
  Strm_ByteOrderAdapter a{&stream, 0};
  ChunkWalker walker(Atlas::Strm_BytesLeft(stream));
  bool found = false;
  while (walker.Next(a)) {
    Fm_LightwaveFormReader* reader = nullptr;
    if (walker.id == kForm && walker.formType == Atlas::MakeFourCC("LWOB")) reader = &lwob_;
    else if (walker.id == kForm && walker.formType == Atlas::MakeFourCC("LWO2")) reader = &lwo2_;
    if (!reader) {
      walker.Skip(a, walker.size);
      continue;
    }
    found = true;
    // Fixed before the reader moves the stream, so the walk resumes right after this FORM even if
    // the reader stops early.
    const std::uint32_t end = stream.GetPosition() + walker.size;
    reader->SetFormSize(walker.size);
    reader->Import(target, stream, options);
    stream.SetPosition(end);
  }
  if (!found) throw Bab_FormatErrorX("LWOB header not found");
  StatusScopeReleaseB(phase);
  StatusScopeRelease(status);
  target.EndImport();
}

}  // namespace BabelLib
