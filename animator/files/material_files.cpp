#include "animator/files/material_files.h"

#include "animator/files/chunk_body.h"
#include "animator/files/preview_image_form.h"
#include "base/files/strm_file_stream.h"
#include "framework/draw/image_buffer.h"

using Atlas::MakeFourCC;

namespace {

// Stops the walk of the top-level chunks once the wanted FORM is read.
struct FoundForm {};

}  // namespace

bool IsMaterialFile(const Atlas::FS_Locator& file) {
  Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
  try {
    WalkChunks(s, ChunkWalkToEnd, [](const ProjectChunk& c, Atlas::Strm_Stream&) {
      if (c.IsForm(MakeFourCC("MATR"))) throw FoundForm();
    });
  } catch (const FoundForm&) {
    return true;
  } catch (...) {
    // A damaged file, a cancel: not a material file to list.
  }
  return false;
}

std::unique_ptr<ImageBuffer> ReadMaterialPreview(const Atlas::FS_Locator& file) {
  Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
  std::unique_ptr<ImageBuffer> image;
  try {
    WalkChunks(s, ChunkWalkToEnd, [&](const ProjectChunk& c, Atlas::Strm_Stream& body) {
      if (!c.IsForm(MakeFourCC("PRVW"))) return;
      image = ReadPreviewImageForm(body, c.size);
      throw FoundForm();
    });
  } catch (const FoundForm&) {
  } catch (...) {
    image.reset();
  }
  return image;
}
