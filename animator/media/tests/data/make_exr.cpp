// Writes exr_window.exr, the OpenEXR seed of the hostile-input tests: 12 x 7
// pixels with alpha, values below 0 and above 1, a data window at (10, 20).
// Build: g++ make_exr.cpp $(pkg-config --cflags --libs OpenEXR) -o make_exr
#include <ImfCRgbaFile.h>

#include <vector>

int main() {
  const int xMin = 10, yMin = 20, width = 12, height = 7;
  ImfHeader* header = ImfNewHeader();
  ImfHeaderSetDataWindow(header, xMin, yMin, xMin + width - 1, yMin + height - 1);
  ImfHeaderSetDisplayWindow(header, 0, 0, xMin + width - 1, yMin + height - 1);
  ImfHeaderSetCompression(header, IMF_PIZ_COMPRESSION);
  ImfOutputFile* out = ImfOpenOutputFile("exr_window.exr", header, IMF_WRITE_RGBA);
  ImfDeleteHeader(header);
  if (!out) return 1;
  std::vector<ImfRgba> pixels(width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      ImfRgba& p = pixels[y * width + x];
      ImfFloatToHalf(x / 6.0f - 0.5f, &p.r);
      ImfFloatToHalf(y * 0.4f, &p.g);
      ImfFloatToHalf((x + y) / 18.0f, &p.b);
      ImfFloatToHalf(x % 2 ? 1.0f : 0.25f, &p.a);
    }
  const bool written = ImfOutputSetFrameBuffer(out, pixels.data() - xMin - yMin * width, 1, width) &&
                       ImfOutputWritePixels(out, height);
  return ImfCloseOutputFile(out) && written ? 0 : 1;
}
