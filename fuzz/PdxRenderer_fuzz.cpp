// links: orv_rendering
// Runs arbitrary bytes as a page's content, as a form the page can call and
// as a Type 3 glyph procedure, over resources of every kind the interpreter
// looks up (fonts of each kind the collection loads), at a low resolution.
// The bytes also go through the Type 3 rasterizer's own path interpreter,
// and are read as the data of three meshes and the cell of a tiling pattern.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PdxFontCollection.h"
#include "PdxRenderer.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;

constexpr const char* kPage =
    "<< /MediaBox [0 0 60 40] /Contents 2 0 R /Annots [3 0 R] /Resources << /XObject << /Fm 1 0 R >> "
    "/ExtGState << /G << /ca 0.5 /CA 0.5 /LW 3 /LC 1 /LJ 2 /ML 4 /Font [4 0 R 12] >> >> "
    "/ColorSpace << /S [/Separation /A /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
    "/C1 [1 0 0 0] /N 1 >>] /L [/Lab << /WhitePoint [0.95 1 1.09] >>] "
    "/N [/DeviceN [/A /B] /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>] "
    "/I [/ICCBased 5 0 R] >> "
    "/Properties << /P << /Usage << /View << /ViewState /OFF >> >> >> >> "
    "/Font << /F 4 0 R /T 6 0 R /H 7 0 R /C 9 0 R /V 10 0 R /D << /Subtype /Type3 /CharProcs << /a 2 0 R >> >> >> "
    "/Shading << /M4 11 0 R /M6 12 0 R /M7 13 0 R >> "
    "/Pattern << /T 14 0 R /S << /PatternType 2 /Shading 12 0 R >> >> >> >>";

// A mesh's entries but for its type; coordinates of 8 bits over the page.
constexpr const char* kMesh =
    " /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
    "/Decode [0 60 0 40 0 1 0 1 0 1]";

constexpr const char* kType3 =
    "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a 8 0 R /b 2 0 R >> "
    "/Encoding << /Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [1000 500] >>";
constexpr const char* kComposite =
    "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 /BaseFont /Arial "
    "/W [1 [500 600] 10 20 300] /FontDescriptor << /Flags 32 >> >>] >>";
// Vertical writing, its metrics by /DW2 and both forms of /W2.
constexpr const char* kVertical =
    "<< /Subtype /Type0 /Encoding /Identity-V /DescendantFonts [<< /Subtype /CIDFontType2 /BaseFont /Arial "
    "/W [1 [500 600]] /DW2 [900 -1100] /W2 [1 [-500 250 800] 5 9 -2000 0 0] /FontDescriptor << /Flags 32 >> >>] >>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  using namespace orv::pdx;
  const std::string content(reinterpret_cast<const char*>(data), size);
  TPDFStructure structure;
  constexpr int32_t kObjects = 15;
  TPDFObject* objects[kObjects] = {};
  objects[0] = structure.StringToObject(kPage);
  auto* form = structure.NewStream(content, false);
  form->Dictionary->SetValue("Subtype", structure.NewName("Form"));
  form->Dictionary->SetValue("BBox", structure.StringToObject("[0 0 30 20]"));
  objects[1] = form;
  objects[2] = structure.NewStream(content, false);
  objects[3] = structure.StringToObject("<< /Rect [5 5 25 25] /AP << /N 1 0 R >> >>");
  objects[4] = structure.StringToObject("<< /Type /Font >>");
  objects[5] = structure.NewStream("", false);
  objects[6] = structure.StringToObject(kType3);
  objects[7] = structure.StringToObject("<< /Subtype /Type1 /BaseFont /Helvetica >>");
  objects[8] = structure.NewStream("1000 0 0 0 1000 1000 d1 0 0 m 1000 0 l 500 800 l h f", false);
  objects[9] = structure.StringToObject(kComposite);
  objects[10] = structure.StringToObject(kVertical);
  for (const int type : {4, 6, 7}) {
    auto* mesh = structure.NewStream(content, false);
    mesh->SetDictionary(PdxCast<TPDFDictionary>(
        structure.StringToObject("<< /ShadingType " + std::to_string(type) + kMesh + " >>")));
    objects[type == 4 ? 11 : type == 6 ? 12 : 13] = mesh;
  }
  auto* cell = structure.NewStream(content, false);
  cell->SetDictionary(PdxCast<TPDFDictionary>(structure.StringToObject(
      "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 >>")));
  objects[14] = cell;
  TPDFFontCollection fonts;
  fonts.MakeRasterizers = true;
  TPDFRenderer renderer(&fonts);
  renderer.OnLookupObject = [&](TPDFObject* object) -> TPDFObject* {
    auto* ref = PdxCast<TPDFIndRef>(object);
    return ref && ref->RefNumber > 0 && ref->RefNumber < kObjects ? objects[ref->RefNumber] : nullptr;
  };
  fonts.OnLookupObject = renderer.OnLookupObject;
  renderer.Page = PdxCast<TPDFDictionary>(objects[0]);
  renderer.GDIPlusSettings.UseGDIPlus = 1;
  renderer.DPI = 24;
  renderer.DrawPage();
  TPDFType3Rasterizer glyphs;
  glyphs.OnLookupObject = renderer.OnLookupObject;
  glyphs.LoadFont(*PdxCast<TPDFDictionary>(objects[6]));
  TPDFPicasso canvas;
  glyphs.DrawGlyph(canvas, {2, 0, 0, 2, 1, 1}, 5, 5, "b");
  return 0;
}
