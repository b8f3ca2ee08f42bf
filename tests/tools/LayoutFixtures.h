#pragma once

#include <string>
#include <vector>

namespace orvtest {

// A one-page PDF made here whose conversion once lost, repeated or
// scattered its words.
struct TLayoutFixture {
  std::string name;    // file stem
  std::string pdf;     // the file's bytes; empty when a tool it needs is missing
  std::string words;   // text LibreOffice must read back, its words in this order (others may stand between)
  std::string marks;   // characters the words do not show (quotes, dashes) that must be there
  std::string tables;  // table shapes LibreOffice must find, as FidelityRow::tables
  std::string why;
  bool onlyThese = false;  // the document holds no other words
  bool peerReads = false;  // pdftotext reads the words in this order too
  // Stretches of text that must stand as written, runs of white space as
  // one (symbols the words do not show in their places); pdftotext's too
  // where it reads the words.
  std::vector<std::string> phrases = {};
};

std::vector<TLayoutFixture> LayoutFixtures();

}  // namespace orvtest
