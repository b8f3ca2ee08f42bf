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
    // The header centred over its columns, the figures right-aligned: the
    // header row once fell out of the table as a band of its own.
    {"invoice-centred",
     {{"Item", "Description", "Qty", "Unit price", "Amount"},
      {"R-204", "Mooring rope", "6", "18.50", "111.00"},
      {"F-310", "Fender", "4", "42.00", "168.00"},
      {"S-118", "Shackle", "12", "3.75", "45.00"},
      {"P-077", "Marine paint", "3", "27.90", "83.70"},
      {"Total", "", "25", "", "407.70"}}},
    // The same over narrow columns: cells wrap onto a second line, and the
    // body's cells start left of the centred header or end right of it. The
    // header row, the wrapped rows and the total once fell out of the table.
    {"invoice-wrapped",
     {{"Item", "Description", "Qty", "Unit price", "Amount"},
      {"R-204", "Mooring rope", "6", "18.50", "111.00"},
      {"F-310", "Fender", "4", "42.00", "168.00"},
      {"S-118", "Shackle", "12", "3.75", "45.00"},
      {"P-077", "Antifouling paint", "3", "27.90", "83.70"},
      {"Total", "", "25", "", "407.70"}}},
    {"sample", {{"Village", "Wells", "Working"}, {"Amberly", "4", "3"}, {"Corrin", "2", "2"}}},
    // Auto-width columns: the bold header cells stand closer together than
    // the gap that parts text lines, and once came back joined as one line.
    {"terminals",
     {{"Terminal", "Containers", "Change", "Berth hours"},
      {"North", "12,480", "+4.2%", "1,902"},
      {"South", "9,315", "-1.8%", "1,446"},
      {"East", "7,021", "+0.6%", "1,187"}}},
    {"chandlery",
     {{"Code", "Article", "Qty", "Unit price", "Amount"},
      {"B-12", "Bilge pump", "1", "64.00", "64.00"},
      {"C-7", "Chain", "20", "4.10", "82.00"},
      {"F-3", "Flares", "6", "9.50", "57.00"},
      {"L-40", "Life jacket", "2", "48.00", "96.00"},
      {"Total", "", "29", "", "299.00"}}},
    {"pilots",
     {{"Name", "No", "Licence"},
      {"Margaret Sinclair", "14", "Unrestricted"},
      {"Ewan Morrison", "9", "Class B"},
      {"Iain Gunn", "22", "Class A"}}},
    {"tide-table",
     {{"Day", "Morning high water", "Height", "Evening high water", "Height"},
      {"Mon", "05:12", "4.1", "17:40", "4.3"},
      {"Tue", "05:58", "4.0", "18:25", "4.2"},
      {"Wed", "06:47", "3.8", "19:14", "3.9"}}},
    {"catch-table",
     {{"Species", "Mon", "Tue", "Wed", "Thu", "Week"},
      {"Haddock", "120", "95", "143", "88", "446"},
      {"Whiting", "64", "71", "58", "60", "253"},
      {"Monkfish", "31", "27", "40", "22", "120"},
      {"Total", "215", "193", "241", "170", "819"}}},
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
