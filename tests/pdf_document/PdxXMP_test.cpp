/*
 * Exercises the XMP metadata packet class through four scenarios: building a fresh packet, saving
 * and reloading it with every document property, converting PDF dates to XMP form, and handling
 * foreign or unparsable packets. SavePacket writes into a string passed by reference. It returns
 * false and leaves that string untouched when the loaded packet did not parse. The fuzz target's
 * source is compiled in under another name so its stored inputs can be replayed inside gtest.
 */
#include "PdxXMP.h"

#include <gtest/gtest.h>

#include "FuzzReplay.h"

// While the fuzzer source is included, the macro renames its entry point to PdxXMPFuzzOne, which
// ReplayFuzzInputs can then call. The #undef keeps the name from affecting later code.
#define LLVMFuzzerTestOneInput PdxXMPFuzzOne
#include "../../fuzz/PdxXMP_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

TEST(PdxXMP, FuzzSeedsAndRegressionsReplayWithoutFault) {
  // The result of ReplayFuzzInputs must be at least 2, so the test fails when that count falls
  // below two.
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxXMP", PdxXMPFuzzOne), 2);
}

// Each search restarts one character after the last match, so overlapping occurrences are counted
// too.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PdxXMP, NewPacketHoldsEveryPropertyAndThePadding) {
  TPdxXMP xmp;
  // Loading an empty string gives a new packet. The saved text must start with the xpacket header
  // and hold each property element exactly once.
  xmp.LoadPacket("");
  std::string text;
  xmp.SavePacket(text);
  EXPECT_EQ(text.rfind("<?xpacket begin=\"?\"", 0), 0u) << text;
  EXPECT_NE(text.find("<dc:format>application/pdf</dc:format>"), std::string::npos);
  for (const char* element : {"dc:title", "dc:creator", "dc:description", "pdf:Keywords", "xmp:CreatorTool",
                              "pdf:Producer", "xmp:CreateDate", "xmp:ModifyDate"})
    EXPECT_EQ(Count(text, std::string("<") + element), 1u) << element;
  const size_t end = text.rfind("<?xpacket end=\"w\"?>");
  ASSERT_NE(end, std::string::npos);
  // The 1024 bytes just before the trailer must be 1023 spaces and a newline. The test relies on
  // the saved text holding at least 1024 bytes before the trailer.
  EXPECT_EQ(text.substr(end - 1024, 1024), std::string(1023, ' ') + "\n");
}

TEST(PdxXMP, PacketWrittenAndReadBackKeepsEveryProperty) {
  TPdxXMP first;
  // The é and <&> check that the title is written as UTF-8 and that XML special characters are
  // escaped as entities.
  first.SetTitle(u"Title \u00E9 <&>");
  first.SetAuthor(u"Ann Author");
  first.SetSubject(u"Subject");
  first.SetKeywords(u"alpha, beta");
  first.SetCreator(u"Writer");
  first.SetProducer(u"Producer \u20AC");
  first.SetCreationDate(u"D:20240131154500+01'00'");
  first.SetModDate(u"D:20240201080000Z");
  std::string text;
  first.SavePacket(text);
  TPdxXMP second;
  second.LoadPacket(text);
  // The author set through SetAuthor is read back from the reloaded packet through CachedCreator.
  EXPECT_EQ(second.CachedCreator(), u"Ann Author");
  second.SetTitle(u"Title \u00E9 <&>");  // equal to nothing cached: rewritten, not duplicated
  std::string again;
  second.SavePacket(again);
  // Each expected element must appear exactly once, so a property written twice or lost in the
  // round trip fails. PDF dates must come out in ISO form with a colon in the offset.
  for (const char* value :
       {"<rdf:li xml:lang=\"x-default\">Title \xC3\xA9 &lt;&amp;&gt;</rdf:li>", "<rdf:li>Ann Author</rdf:li>",
        "<rdf:li xml:lang=\"x-default\">Subject</rdf:li>", "<pdf:Keywords>alpha, beta</pdf:Keywords>",
        "<xmp:CreatorTool>Writer</xmp:CreatorTool>", "<pdf:Producer>Producer \xE2\x82\xAC</pdf:Producer>",
        "<xmp:CreateDate>2024-01-31T15:45:00+01:00</xmp:CreateDate>",
        "<xmp:ModifyDate>2024-02-01T08:00:00Z</xmp:ModifyDate>"})
    EXPECT_EQ(Count(again, value), 1u) << value << "\n" << again;
  EXPECT_EQ(Count(again, "<dc:title"), 1u);
  EXPECT_EQ(Count(again, "<?xpacket end="), 1u);
}

TEST(PdxXMP, DatesConvertToTheXMPForm) {
  const struct {
    const char* pdf;
    const char* xmp;
  } cases[] = {
      {"D:20240131154500+01'00'", "2024-01-31T15:45:00+01:00"},
      {"D:20240131154500Z", "2024-01-31T15:45:00Z"},
      {"D:20240131154500Z00'00'", "2024-01-31T15:45:00Z"},
      {"D:20240131154500-05'30'", "2024-01-31T15:45:00-05:30"},
      {"D:20240131154500", "2024-01-31T15:45:00"},
      {"D:202401", "2024-01"},
      {"2024-01-31", "2024-01-31"},
  };
  for (const auto& c : cases) EXPECT_EQ(PDFDateToXMPDate(c.pdf), c.xmp) << c.pdf;
}

TEST(PdxXMP, ForeignOrBrokenPacketsAreHandledSafely) {
  TPdxXMP xmp;
  // A packet with no x:xmpmeta is dropped and replaced by a new one, so none of its content is
  // kept.
  xmp.LoadPacket("<?xpacket begin=\"\"?><other/><?xpacket end=\"w\"?>");
  std::string text;
  xmp.SavePacket(text);
  EXPECT_NE(text.find("x:xmpmeta"), std::string::npos) << "a packet without x:xmpmeta is replaced";
  EXPECT_EQ(text.find("other"), std::string::npos);

  // An unclosed element makes the packet fail to parse, so the following save must return false
  // and keep the caller's text.
  xmp.LoadPacket("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><unclosed>");
  xmp.SetTitle(u"T");
  std::string kept = "old metadata";
  EXPECT_FALSE(xmp.SavePacket(kept)) << "nothing written";
  EXPECT_EQ(kept, "old metadata") << "a packet that does not parse leaves the metadata alone";

  // An empty x:xmpmeta element is kept, and rdf:RDF is added inside it so the keyword can be
  // stored.
  xmp.LoadPacket("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
  xmp.SetKeywords(u"k");
  xmp.SavePacket(text);
  EXPECT_NE(text.find("<pdf:Keywords>k</pdf:Keywords>"), std::string::npos) << "rdf:RDF is added" << text;
}

}  // namespace
}  // namespace orv::pdx
