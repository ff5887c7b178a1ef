#pragma once
// One JPEG decompression through libjpeg at a time, and the C entry points
// of the process-wide reader.  libjpeg's fatal errors come back through a
// return point set by every call that runs libjpeg code, so a file that
// breaks after its header ends the image as failed instead of jumping into a
// call that has returned.
#include <cstdint>

struct JPEGDecompression;

class CReaderJPG {
 public:
  enum Status : std::int32_t { kNew = 0, kOpen = 1, kFailed = 2, kEnded = 3 };

  CReaderJPG() = default;
  ~CReaderJPG();
  CReaderJPG(const CReaderJPG&) = delete;
  CReaderJPG& operator=(const CReaderJPG&) = delete;

  // Opens the file and starts the decompression.  An open decompression of
  // the same path with no row read yet is kept; any other is ended first.
  bool ReadBegin(const char* path, bool useStatic);
  // The next row of samples, or null when nothing is open or libjpeg failed
  // (the decompression is then ended and the status is failed).  After the
  // last row the last row again.
  const unsigned char* ReadLine();
  // Decodes the next row straight into `row`, which holds Width() x
  // SamplesPerPixel() bytes; false as ReadLine's null.
  bool ReadLineInto(unsigned char* row);
  // Ends an open decompression and closes its file.
  void ReadEnd();

  Status GetStatus() const { return status_; }
  std::int32_t Width() const;
  std::int32_t Height() const;
  // 1 grey, 3 colour, 4 CMYK.
  std::int32_t Components() const;
  bool IsCMYK() const;
  // Bytes of a pixel in the rows: colour comes as 4-byte pixels 255, red,
  // green, blue (libjpeg-turbo's XRGB), so it can be decoded in place into
  // a map's pixels; grey 1, CMYK 4.
  std::int32_t SamplesPerPixel() const;

 private:
  void Fail();

  Status status_ = kNew;
  JPEGDecompression* record_ = nullptr;
  bool ownsRecord_ = false;
};

extern CReaderJPG theJPEGReader;

bool read_JPEG_start(const char* path);
void read_JPEG_size(std::int32_t* width, std::int32_t* height, std::int32_t* components, bool* isCMYK);
const unsigned char* read_JPEG_line();
void read_JPEG_end();
