/*
 * Builds one A4 test page over a photograph. PhotoData has ghostscript render the PostScript scene
 * to raw RGB samples, which cjpeg compresses for the JPEG form. PhotoPdf wraps them as an image
 * XObject inside optional content, with a line of text over it. WritePhotoPage runs these steps in
 * order in dir and has qpdf compress the streams, each tool going through RunChecked.
 */
#include "PhotoPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfFixture.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orvtest {

namespace {

namespace fs = std::filesystem;

// The scene's 374.88 × 300.96 points at 150 dpi: 374.88 / 72 × 150 = 781 and 300.96 / 72 × 150 =
// 627, so the rendered size, the image /Width and /Height and the sample count all agree.
constexpr int kWidth = 781;
constexpr int kHeight = 627;

// 374.88 × 300.96 points: a curtain in folds, a flag, two figures in dark
// suits (a ribbon and a medal on one) and a white caption band of three lines.
constexpr char kScene[] = R"(%!PS
/W 374.88 def
0 2 W { /x exch def /f x 8 mul sin 0.5 mul 0.5 add def
  0.55 f 0.35 mul add 0.42 f 0.28 mul add 0.12 f 0.1 mul add setrgbcolor x 0 2.2 225 rectfill } for
0 1 8 { /i exch def i 2 mod 0 eq { 0.75 0.1 0.12 } { 0.95 0.95 0.93 } ifelse setrgbcolor
  318 i 17.8 mul 52 17.8 rectfill } for
0.1 0.15 0.4 setrgbcolor 318 160 52 65 rectfill
/figure { gsave 3 1 roll translate dup scale
  0.08 0.09 0.14 setrgbcolor -60 0 moveto -55 95 lineto 0 120 lineto 55 95 lineto 60 0 lineto closepath fill
  0.95 0.95 0.97 setrgbcolor -12 118 moveto 0 60 lineto 12 118 lineto closepath fill
  0.45 0.3 0.22 setrgbcolor newpath 0 150 28 0 360 arc fill
  0.1 0.08 0.07 setrgbcolor newpath 0 160 28 20 160 arc fill grestore } def
110 0 1.0 figure
230 20 1.05 figure
0.15 0.3 0.75 setrgbcolor 4 setlinewidth newpath 88 118 moveto 110 72 lineto 132 118 lineto stroke
0.85 0.68 0.2 setrgbcolor newpath 110 64 9 0 360 arc fill
1 1 1 setrgbcolor 0 225 W 76 rectfill
0 setgray /Helvetica findfont 21 scalefont setfont
/centre { exch /y exch def dup stringwidth pop W exch sub 2 div y moveto show } def
279 (When the build turns green,) centre
255 (merge it before lunch,) centre
231 (then tell nobody) centre
showpage
)";

// The line of text goes over the picture's top edge, as a mark-up
// program's notice does; the marked content holds the picture and the line.
constexpr char kContent[] =
    "q /OC /Notes BDC /GS0 gs\n"
    "q\n374.88 0 0 300.96 4.8302 536.0995 cm\n/Im0 Do\nQ\n"
    "1 0 0 1 20 821.88976378 cm\n0 Tr\n/F0 12 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\n"
    "BT\n1 0 0 1 0 0 Tm\n(Marked up with a trial copy of a note-taking program - www.notes.example)Tj\nET\n"
    "1 0 0 1 -20 -821.88976378 cm\nEMC Q\n";

// EXPECT_EQ does not stop the test, so after a failed run the caller still gets that run's output
// and carries on.
std::string RunChecked(const std::vector<std::string>& argv) {
  const RunResult run = Run(argv);
  EXPECT_EQ(run.exitCode, 0) << argv.front() << " failed making the photo page";
  return run.output;
}

// The scene's samples (rows top down, RGB), or its JPEG.
std::string PhotoData(const fs::path& dir, TPhotoCoding coding) {
  // Fixed names in dir, so each call overwrites the previous call's script and pictures.
  const fs::path script = dir / "photo.ps", picture = dir / "photo.ppm", jpeg = dir / "photo.jpg";
  WriteFile(script, kScene);
  // -g sets the page to exactly kWidth × kHeight pixels at -r150, which the tail cut below relies
  // on; the alpha-bits options smooth text and shape edges.
  RunChecked({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r150",
              "-g" + std::to_string(kWidth) + "x" + std::to_string(kHeight), "-dTextAlphaBits=4",
              "-dGraphicsAlphaBits=4", "-sOutputFile=" + picture.string(), script.string()});
  if (coding == TPhotoCoding::Jpeg) {
    RunChecked({"cjpeg", "-quality", "85", "-outfile", jpeg.string(), picture.string()});
    return ReadFile(jpeg);
  }
  // ghostscript's header holds a comment line: the samples are the tail.
  const std::string ppm = ReadFile(picture);
  // 781 × 627 × 3 = 1,469,061 bytes of samples; everything before them in the file is header.
  const size_t size = static_cast<size_t>(kWidth) * kHeight * 3;
  // A file shorter than that yields an empty string.
  return ppm.size() < size ? std::string() : ppm.substr(ppm.size() - size);
}

std::string PhotoPdf(const std::string& photo, TPhotoCoding coding) {
  // Used by both the image and its soft mask, so the two have the same dimensions.
  const std::string size = "/Width " + std::to_string(kWidth) + " /Height " + std::to_string(kHeight);
  // Objects 1 to 9 are numbered without gaps, as FillPdfTemplate needs. The image carries both a
  // white colour-key /Mask and soft mask 9, whose samples are all 0xFF; only the JPEG form gets
  // /DCTDecode, while the Flate form's samples are written unfiltered.
  return FillPdfTemplate(
      "%PDF-1.5\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R] /D << /Order [5 0 R] >> >> >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.2756 841.8898] /CropBox [0 0 595.2756 841.8898] "
      "/Resources << /ExtGState << /GS0 6 0 R >> /Font << /F0 7 0 R >> /Properties << /Notes 5 0 R >> "
      "/XObject << /Im0 8 0 R >> >> /Contents 4 0 R >>\nendobj\n" +
      StreamObject(4, "", kContent) +
      "5 0 obj\n<< /Type /OCG /Name (Notes) >>\nendobj\n"
      "6 0 obj\n<< /Type /ExtGState /BM /Normal >>\nendobj\n"
      "7 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n" +
      StreamObject(8,
                   "/Type /XObject /Subtype /Image " + size +
                       " /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [255 255 255 255 255 255] /OC 5 0 R "
                       "/SMask 9 0 R" +
                       (coding == TPhotoCoding::Jpeg ? " /Filter /DCTDecode" : ""),
                   photo) +
      StreamObject(9, "/Type /XObject /Subtype /Image " + size + " /BitsPerComponent 8 /ColorSpace /DeviceGray",
                   std::string(static_cast<size_t>(kWidth) * kHeight, '\xFF')) +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

}  // namespace

// The stem keeps the two codings' PDFs apart in one dir, though the intermediate photo files are
// shared.
fs::path WritePhotoPage(const fs::path& dir, TPhotoCoding coding) {
  const std::string stem = coding == TPhotoCoding::Jpeg ? "photo-page-jpeg" : "photo-page-flate";
  const fs::path written = dir / (stem + "-written.pdf"), packed = dir / (stem + ".pdf");
  WriteFile(written, PhotoPdf(PhotoData(dir, coding), coding));
  // qpdf compresses the streams written uncompressed, such as the content stream and the Flate
  // form's raw samples, into the returned file.
  RunChecked({"qpdf", "--compress-streams=y", written.string(), packed.string()});
  return packed;
}

}  // namespace orvtest
