#include "PdfFixture.h"

#include <cctype>
#include <cstdio>
#include <map>

namespace orvtest {

std::string FillPdfTemplate(std::string_view text) {
  std::string pdf(text);
  size_t xrefAt = pdf.find("{{xref}}");
  if (xrefAt == std::string::npos) return pdf;

  // Every "N 0 obj" that starts a line, by object number.
  std::map<int, size_t> offsets;
  for (size_t at = pdf.find(" 0 obj"); at != std::string::npos && at < xrefAt; at = pdf.find(" 0 obj", at + 1)) {
    size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(pdf[start - 1]))) --start;
    if (start == at || (start > 0 && pdf[start - 1] != '\n' && pdf[start - 1] != '\r')) continue;
    offsets[std::stoi(pdf.substr(start, at - start))] = start;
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
