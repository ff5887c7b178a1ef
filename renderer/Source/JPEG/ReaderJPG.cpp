#include "renderer/Source/JPEG/ReaderJPG.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "renderer/Source/UMemory.h"
#include "renderer/services/image_import/ImageImport.h"

// libjpeg's error manager with the return point its error exit jumps to.
struct JPEGErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf returnPoint;
};

struct JPEGDecompression {
  jpeg_decompress_struct info;
  JPEGErrorManager error;
  std::FILE* file = nullptr;
  JSAMPARRAY row = nullptr;
  std::uint32_t rowBytes = 0;
  bool created = false;
  std::string path;
};

namespace {

JPEGDecompression theStaticRecord;

// Huffman codes are at least a bit long, and every block of every component
// takes one for its DC value: a file shorter than an eighth of its blocks
// cannot hold its picture, however plain.  Arithmetic codes can go below a
// bit a block: only the memory cap below bounds what their header claims.
bool FileCanHoldBlocks(const jpeg_decompress_struct& info, std::FILE* file) {
  if (info.arith_code) return true;
  struct stat st;
  if (fstat(fileno(file), &st) != 0) return false;
  std::int64_t blocks = 0;
  for (int c = 0; c < info.num_components; ++c)
    blocks += std::int64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
  return std::int64_t(st.st_size) * 8 >= blocks;
}

[[noreturn]] void my_error_exit(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<JPEGErrorManager*>(info->err)->returnPoint, 1);
}

// Data that ends early is only a warning to libjpeg, which pads the image
// with grey; a map cut short is a failed read like any other reader's.
void EmitMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) info->err->error_exit(info);
  if (level < 0) {
    // Other warnings (corrupt data that libjpeg mends) print once, as libjpeg does.
    if (info->err->num_warnings == 0 || info->err->trace_level >= 3) (*info->err->output_message)(info);
    ++info->err->num_warnings;
  } else if (info->err->trace_level >= level) {
    (*info->err->output_message)(info);
  }
}

}  // namespace

CReaderJPG theJPEGReader;

CReaderJPG::~CReaderJPG() {
  ReadEnd();
  if (ownsRecord_) delete record_;
}

void CReaderJPG::Fail() {
  // libjpeg's objects may be half-made here: destroying releases what exists.
  if (record_->created) jpeg_destroy_decompress(&record_->info);
  record_->created = false;
  if (record_->file) std::fclose(record_->file);
  record_->file = nullptr;
  record_->row = nullptr;
  status_ = kFailed;
}

bool CReaderJPG::ReadBegin(const char* path, bool useStatic) {
  if (status_ == kOpen) {
    if (record_->path == path && record_->info.output_scanline == 0) return true;
    ReadEnd();
  }
  if (!record_) {
    if (useStatic) {
      record_ = &theStaticRecord;
    } else {
      record_ = new JPEGDecompression;
      ownsRecord_ = true;
    }
  }
  JPEGDecompression* r = record_;
  r->path = path;
  r->file = std::fopen(path, "rb");
  if (!r->file) {
    status_ = kFailed;
    return false;
  }
  r->info.err = jpeg_std_error(&r->error.pub);
  r->error.pub.error_exit = my_error_exit;
  r->error.pub.emit_message = EmitMessage;
  if (setjmp(r->error.returnPoint)) {
    Fail();
    return false;
  }
  jpeg_create_decompress(&r->info);
  r->created = true;
  jpeg_stdio_src(&r->info, r->file);
  jpeg_read_header(&r->info, TRUE);
  // Starting sizes libjpeg's buffers by the header (a progressive picture's
  // coefficients for the whole image): a picture over the limit, or more than
  // its file can hold, is refused first.
  if (!ImportSizeAllowed(r->info.image_width, r->info.image_height) || !FileCanHoldBlocks(r->info, r->file)) {
    Fail();
    return false;
  }
  // libjpeg takes its buffers (a progressive picture's coefficients for the
  // whole image) from the C heap, outside the budget: it may take no more
  // than the budget has free, else it fails for want of backing store.
  // Zero would mean no cap to libjpeg.
  r->info.mem->max_memory_to_use = static_cast<long>(std::clamp<std::uint64_t>(MaxFreeSize(), 1, LONG_MAX));
  // Colour rows as whole 4-byte pixels: a map's rows take them without a copy.
  if (r->info.out_color_space == JCS_RGB) r->info.out_color_space = JCS_EXT_XRGB;
  jpeg_start_decompress(&r->info);
  r->rowBytes = r->info.output_width * static_cast<std::uint32_t>(r->info.output_components);
  r->row = (*r->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&r->info), JPOOL_IMAGE, r->rowBytes, 1);
  status_ = kOpen;
  return true;
}

const unsigned char* CReaderJPG::ReadLine() {
  if (status_ != kOpen) return nullptr;
  JPEGDecompression* r = record_;
  if (setjmp(r->error.returnPoint)) {
    Fail();
    return nullptr;
  }
  if (r->info.output_scanline < r->info.output_height) jpeg_read_scanlines(&r->info, r->row, 1);
  return r->row[0];
}

bool CReaderJPG::ReadLineInto(unsigned char* row) {
  if (status_ != kOpen) return false;
  JPEGDecompression* r = record_;
  if (setjmp(r->error.returnPoint)) {
    Fail();
    return false;
  }
  JSAMPROW rows[1] = {row};
  if (r->info.output_scanline < r->info.output_height) jpeg_read_scanlines(&r->info, rows, 1);
  return true;
}

void CReaderJPG::ReadEnd() {
  if (status_ != kOpen) return;
  JPEGDecompression* r = record_;
  if (setjmp(r->error.returnPoint)) {
    Fail();
    return;
  }
  if (r->info.output_scanline >= r->info.output_height) {
    jpeg_finish_decompress(&r->info);
    jpeg_destroy_decompress(&r->info);
  } else {
    jpeg_abort_decompress(&r->info);
    jpeg_destroy_decompress(&r->info);
  }
  r->created = false;
  std::fclose(r->file);
  r->file = nullptr;
  r->row = nullptr;
  status_ = kEnded;
}

std::int32_t CReaderJPG::Width() const { return record_ ? static_cast<std::int32_t>(record_->info.output_width) : 0; }
std::int32_t CReaderJPG::Height() const {
  return record_ ? static_cast<std::int32_t>(record_->info.output_height) : 0;
}
std::int32_t CReaderJPG::Components() const {
  if (!record_) return 0;
  return record_->info.out_color_space == JCS_EXT_XRGB ? 3 : record_->info.output_components;
}
std::int32_t CReaderJPG::SamplesPerPixel() const { return record_ ? record_->info.output_components : 0; }
bool CReaderJPG::IsCMYK() const { return record_ && record_->info.out_color_space == JCS_CMYK; }

bool read_JPEG_start(const char* path) { return theJPEGReader.ReadBegin(path, true); }

void read_JPEG_size(std::int32_t* width, std::int32_t* height, std::int32_t* components, bool* isCMYK) {
  *width = theJPEGReader.Width();
  *height = theJPEGReader.Height();
  *components = theJPEGReader.Components();
  *isCMYK = theJPEGReader.IsCMYK();
}

const unsigned char* read_JPEG_line() { return theJPEGReader.ReadLine(); }

void read_JPEG_end() { theJPEGReader.ReadEnd(); }
