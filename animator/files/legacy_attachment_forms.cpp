#include "animator/files/legacy_attachment_forms.h"

#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"
#include "base/env_exception.h"
#include "base/fourcc.h"

namespace {

using Atlas::MakeFourCC;

// The settings are dropped whole, so no payload is read into memory: each
// chunk, known or not, is passed over by its own size, which keeps every
// read inside the chunk that holds it.
void SkipChunks(Atlas::Strm_Stream& s, std::uint32_t size, Atlas::FourCC item) {
  ChunkReader r(s, size, kChunkForm, item);
  r.SetProgress(false);
  while (r.Next()) Atlas::StreamSkip(s, std::int32_t(r.Size()));
}

void ReadLegacyForm(Atlas::Strm_Stream& s, std::uint32_t size, Atlas::FourCC form, Atlas::FourCC item) {
  const std::uint32_t start = s.GetPosition();
  try {
    ChunkReader r(s, size, kChunkForm, form);
    r.SetProgress(false);
    while (r.Next()) {
      if (r.Id() == kChunkForm && r.FormType() == item)
        SkipChunks(s, r.Size(), item);
      else
        Atlas::StreamSkip(s, std::int32_t(r.Size()));
    }
  } catch (const User_KeyCancelX&) {
    throw;
  } catch (...) {
    // A damaged body: what is left of it goes unread.
  }
  // A chunk that claims more than the body holds ends the walk early: the
  // reading always goes on after the body, and a body the stream does not
  // hold raises here.
  s.SetPosition(start);
  Atlas::StreamSkip(s, std::int32_t(size));
}

}  // namespace

void ReadLegacyAttachments(Atlas::Strm_Stream& s, std::uint32_t size, Element*) {
  ReadLegacyForm(s, size, MakeFourCC("atch"), MakeFourCC("ivat"));
}

void ReadLegacyArcs(Atlas::Strm_Stream& s, std::uint32_t size, Element*) {
  ReadLegacyForm(s, size, MakeFourCC("auro"), MakeFourCC("ivar"));
}
