#include "PdfFixture.h"

#include <cstdio>
#include <map>
#include <regex>

namespace orvtest {

std::string FillPdfTemplate(std::string_view text) {
  std::string pdf(text);
  size_t xrefAt = pdf.find("{{xref}}");
  if (xrefAt == std::string::npos) return pdf;

  std::map<int, size_t> offsets;
  static const std::regex objRe(R"((^|[\r\n])(\d+) 0 obj)");
  std::string head = pdf.substr(0, xrefAt);
  for (auto it = std::sregex_iterator(head.begin(), head.end(), objRe); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    offsets[std::stoi(m[2])] = static_cast<size_t>(m.position(2));
  }
  int count = offsets.empty() ? 1 : offsets.rbegin()->first + 1;
  std::string table = "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
  char line[32];
  for (int i = 1; i < count; ++i) {
    auto found = offsets.find(i);
    if (found == offsets.end()) {
      table += "0000000000 65535 f \n";
    } else {
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", found->second);
      table += line;
    }
  }
  pdf.replace(xrefAt, 8, table);
  size_t startAt = pdf.find("{{startxref}}");
  if (startAt != std::string::npos) pdf.replace(startAt, 13, std::to_string(xrefAt));
  size_t sizeAt = pdf.find("{{size}}");
  if (sizeAt != std::string::npos) pdf.replace(sizeAt, 8, std::to_string(count));
  return pdf;
}

std::string MakeSimplePdf(std::string_view content, std::string_view resources, std::string_view extraObjects) {
  std::string text =
      "%PDF-1.4\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " +
      std::string(resources) +
      " /Contents 4 0 R >>\nendobj\n"
      "4 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + std::string(content) +
      "\nendstream\nendobj\n" + std::string(extraObjects) +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n";
  return FillPdfTemplate(text);
}

}  // namespace orvtest
