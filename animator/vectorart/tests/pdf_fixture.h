// PDF files written by hand, object by object, with a classic
// cross-reference table; qpdf turns them into the other forms a test needs.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace VUZ::testing {

// Object number to what stands between "N 0 obj" and "endobj".
using PdfObjects = std::map<int, std::string>;

inline std::string pdfStream(const std::string& data, const std::string& extra = "") {
  return "<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n" + data + "\nendstream";
}

inline std::string deflated(const std::string& data) {
  std::string out;
  Pl_String sink("deflated", nullptr, out);
  Pl_Flate flate("deflate", &sink, Pl_Flate::a_deflate);
  flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  flate.finish();
  return out;
}

// One catalogue, one page tree of one page with the given contents
// (objects 1 to 3); the content objects from 4 on.
inline PdfObjects onePage(const std::string& contents) {
  return {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + contents + " >>"}};
}

inline PdfObjects contentPage(const std::string& content) {
  PdfObjects objects = onePage(" /Contents 4 0 R");
  objects[4] = pdfStream(content);
  return objects;
}

// A cross-reference section for the objects appended to the bytes so far.
inline void appendSection(std::string& out, const PdfObjects& objects, const std::string& trailerExtra) {
  std::map<int, std::size_t> offsets;
  for (const auto& [number, body] : objects) {
    offsets[number] = out.size();
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 1\n0000000000 65535 f \n";
  for (const auto& [number, offset] : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out += std::to_string(number) + " 1\n" + entry;
  }
  const int size = objects.empty() ? 1 : objects.rbegin()->first + 1;
  out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R" + trailerExtra + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

inline std::string pdfFile(const PdfObjects& objects, const std::string& trailerExtra = "") {
  std::string out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  appendSection(out, objects, trailerExtra);
  return out;
}

// The offset the last "startxref" names.
inline std::string lastXref(const std::string& pdf) {
  const auto at = pdf.rfind("startxref\n") + 10;
  return pdf.substr(at, pdf.find('\n', at) - at);
}

// The same document with a cross-reference stream and its objects packed
// into object streams.
inline std::string compressedXref(const std::string& pdf, const std::string& path) {
  QPDF in;
  in.processMemoryFile("fixture", pdf.data(), pdf.size());
  QPDFWriter writer(in, path.c_str());
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.write();
  return path;
}

}  // namespace VUZ::testing
