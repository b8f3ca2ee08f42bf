// links: orv_rendering
// Runs arbitrary bytes as a page's content, and as a form the page can call,
// over resources of every kind the interpreter looks up, at a low resolution.
#include <cstddef>
#include <cstdint>
#include <string>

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
    "/Properties << /P << /Usage << /View << /ViewState /OFF >> >> >> >> >> >>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  using namespace orv::pdx;
  const std::string content(reinterpret_cast<const char*>(data), size);
  TPDFStructure structure;
  TPDFObject* objects[6] = {};
  objects[0] = structure.StringToObject(kPage);
  auto* form = structure.NewStream(content, false);
  form->Dictionary->SetValue("Subtype", structure.NewName("Form"));
  form->Dictionary->SetValue("BBox", structure.StringToObject("[0 0 30 20]"));
  objects[1] = form;
  objects[2] = structure.NewStream(content, false);
  objects[3] = structure.StringToObject("<< /Rect [5 5 25 25] /AP << /N 1 0 R >> >>");
  objects[4] = structure.StringToObject("<< /Type /Font >>");
  objects[5] = structure.NewStream("", false);
  TPDFRenderer renderer(nullptr);
  renderer.OnLookupObject = [&](TPDFObject* object) -> TPDFObject* {
    auto* ref = PdxCast<TPDFIndRef>(object);
    return ref && ref->RefNumber > 0 && ref->RefNumber < 6 ? objects[ref->RefNumber] : nullptr;
  };
  renderer.Page = PdxCast<TPDFDictionary>(objects[0]);
  renderer.GDIPlusSettings.UseGDIPlus = 1;
  renderer.DPI = 24;
  renderer.DrawPage();
  return 0;
}
