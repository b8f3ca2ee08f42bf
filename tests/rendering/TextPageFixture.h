#pragma once

namespace orvtest {

// Font /T draws "a" as a square one em wide and "b" as the lower half of one
// after selecting /E (a font without glyphs); both are 1000 units wide,
// other codes have no width. /C is a composite font over an installed face.
inline constexpr const char* kResources =
    "/MediaBox [0 0 200 100] /Resources << /Font << /T 5 0 R /E 6 0 R /C 9 0 R /H 11 0 R >> >>";
inline constexpr const char* kFonts =
    "5 0 obj\n<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
    "/CharProcs << /a 7 0 R /b 8 0 R >> /Encoding << /Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 "
    "/Widths [1000 1000] >>\nendobj\n"
    "6 0 obj\n<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << >> >>\nendobj\n"
    "7 0 obj\n<< /Length 43 >>\nstream\n1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f\nendstream\nendobj\n"
    "8 0 obj\n<< /Length 37 >>\nstream\n1000 0 d0 /E 10 Tf 0 0 1000 500 re f\nendstream\nendobj\n"
    "9 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [10 0 R] >>"
    "\nendobj\n"
    "10 0 obj\n<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /DW 500 /W [36 [1000]] /CIDSystemInfo "
    "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Flags 32 >> >>\nendobj\n"
    "11 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n";

}  // namespace orvtest
