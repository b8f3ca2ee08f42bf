#pragma once

// The content-stream fuzz driver, shared by the fuzz target and the test that
// replays its seeds: the input is the content stream of a one-page PDF whose
// resources hold a simple, a composite and a Type 3 font, graphics states,
// colour spaces (spot colours through a calculator function among them), an
// image, a form that names itself and optional content groups, one off.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../tests/page_content/RecordingDevice.h"
#include "PDDocument.h"
#include "PDPageContentLayer.h"
#include "Streams.h"

namespace orvfuzz {

inline std::string ContentFuzzPdf(const uint8_t* data, size_t size) {
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [8 0 R 9 0 R] /D << /OFF [8 0 R] >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [4 0 R 7 0 R] /Resources << "
      "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
      "/F2 << /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
      "/Subtype /CIDFontType2 /BaseFont /X /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
      ">> /W [0 [500]] >>] >> "
      "/F3 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << >> "
      "/Encoding << /Differences [65 /a] >> /FirstChar 65 /LastChar 65 /Widths [500] >> >> "
      "/ExtGState << /G0 << /CA 0.5 /ca 0.25 >> >> "
      "/ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <000000FFFFFF>] /P0 [/Pattern /DeviceRGB] "
      "/CS1 [/Separation /S /DeviceCMYK 11 0 R] /CS2 [/DeviceN [/A /B] /DeviceRGB 11 0 R] >> "
      "/Properties << /Off 8 0 R /On 9 0 R /M 10 0 R >> "
      "/XObject << /Im 5 0 R /Fm 6 0 R >> >> >>",
      "<< /Length " + std::to_string(size) + " >>\nstream\n" + std::string(reinterpret_cast<const char*>(data), size) +
          "\nendstream",
      "<< /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray /Length 4 >>\nstream\n"
      "abcd\nendstream",
      "<< /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Fm 6 0 R >> >> /Length 0 >>\nstream\n"
      "\nendstream",
      "<< /Length 9 >>\nstream\n(tail) Tj\nendstream",
      "<< /Type /OCG /Name (off) >>",
      "<< /Type /OCG /Name (on) >>",
      "<< /Type /OCMD /OCGs [8 0 R 9 0 R] /VE [/And 8 0 R [/Not 10 0 R]] >>",
      "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Length 25 >>\nstream\n"
      "{ 2 copy add 3 1 roll 0 }\nendstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    std::string number = std::to_string(offset);
    pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

// Renders the page with both kinds of text delivery; answers the number of
// device calls of the last render, which ends with EndPage.
inline size_t RunContentFuzzInput(const uint8_t* data, size_t size) {
  orv::TovPDPageContentLayer layer;
  orv::TovPDDocument document;
  document.SetContentLayer(&layer);
  document.LoadFromStream(std::make_shared<orv::TMemoryStream>(ContentFuzzPdf(data, size)));
  size_t calls = 0;
  for (bool singleChars : {true, false}) {
    pctest::RecordingDevice device(singleChars, singleChars);
    document.RenderPage(&device, 1, 72, 72, 0, false, false, false, true);
    calls = device.Lines().size();
  }
  return calls;
}

}  // namespace orvfuzz
