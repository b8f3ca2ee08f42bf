#include "OfficeDocumentPdfs.h"

#include "LibreOffice.h"
#include "RunCache.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orvtest {

namespace fs = std::filesystem;

const std::vector<TBorderedTable> kBorderedTables = {
    {"report-table",
     {{"Berth", "July", "August", "September"},
      {"North quay", "1240", "1315", "1402"},
      {"East basin", "860", "905", "948"},
      {"Ferry pier", "2210", "2388", "2051"}}},
    {"invoice",
     {{"Item", "Description", "Quantity", "Price", "Amount"},
      {"R-204", "Mooring rope", "6", "18.50", "111.00"},
      {"F-310", "Fender", "4", "42.00", "168.00"},
      {"S-118", "Shackle", "12", "3.75", "45.00"},
      {"P-077", "Marine paint", "3", "27.90", "83.70"},
      {"Total", "", "25", "", "407.70"}}},
    {"sample", {{"Village", "Wells", "Working"}, {"Amberly", "4", "3"}, {"Corrin", "2", "2"}}},
};

std::map<std::string, fs::path> OfficeDocumentPdfs() {
  std::map<std::string, fs::path> pdfs;
  if (!HaveTool("soffice")) return pdfs;
  for (const fs::path& pdf : ConvertWithOffice(OfficeDocumentSources(), "pdf")) pdfs[pdf.stem().string()] = pdf;
  pdfs["sample"] = SourceDir() / "samples" / "sample.pdf";
  return pdfs;
}

std::vector<fs::path> CairoRewrites() {
  std::vector<fs::path> rewrites;
  if (!HaveTool("pdftocairo")) return rewrites;
  const auto pdfs = OfficeDocumentPdfs();
  std::vector<fs::path> sources;
  for (const TBorderedTable& table : kBorderedTables) {
    const auto pdf = pdfs.find(table.pdf);
    if (pdf == pdfs.end()) return {};
    sources.push_back(pdf->second);
  }
  const fs::path folder = SharedFolder(ContentKey("pdftocairo -pdf", sources), [&](const fs::path& out) {
    for (const fs::path& pdf : sources)
      Run({"pdftocairo", "-pdf", pdf.string(), (out / (pdf.stem().string() + "-cairo.pdf")).string()});
  });
  for (const fs::path& pdf : sources) rewrites.push_back(folder / (pdf.stem().string() + "-cairo.pdf"));
  return rewrites;
}

}  // namespace orvtest
