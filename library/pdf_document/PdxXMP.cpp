/*
 * Builds, loads, edits and serializes an XMP metadata packet with libxml2. TPdxXMP holds the
 * parsed document, rdf_ pointing at its rdf:RDF element, and cached_, the last value set for each
 * property. NewPacket or LoadPacket must set rdf_ before anything is written, since DescriptionFor
 * and WriteProperty walk from it. Set compares a value with its cache and then replaces the
 * property's element inside the rdf:Description that declares the property's namespace. SavePacket
 * dumps the tree, strips the XML declaration and inserts padding before the closing xpacket
 * instruction.
 */
#include "PdxXMP.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <limits>
#include <vector>

#include "PdxTextEncoding.h"

namespace orv::pdx {

namespace {

struct TNamespace {
  const char* Prefix;
  const char* Uri;
};

constexpr TNamespace kX{"x", "adobe:ns:meta/"};
constexpr TNamespace kRdf{"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"};
constexpr TNamespace kXmp{"xmp", "http://ns.adobe.com/xap/1.0/"};
constexpr TNamespace kDc{"dc", "http://purl.org/dc/elements/1.1/"};
constexpr TNamespace kPdf{"pdf", "http://ns.adobe.com/pdf/1.3/"};
// These prefixes are registered for every XPath query and are what DescriptionFor looks up by
// prefix.
constexpr TNamespace kSelection[] = {kX, kRdf, kXmp, kDc, kPdf};

enum class TForm { Text, Bag, LanguageAlternative };

struct TPropertyInfo {
  TNamespace Space;
  const char* Name;
  TForm Form;
};

// In the order of the cached values.
constexpr TPropertyInfo kProperties[] = {
    {kDc, "title", TForm::LanguageAlternative}, {kDc, "creator", TForm::Bag},
    {kDc, "description", TForm::LanguageAlternative}, {kPdf, "Keywords", TForm::Text},
    {kXmp, "CreatorTool", TForm::Text},          {kPdf, "Producer", TForm::Text},
    {kXmp, "CreateDate", TForm::Text},           {kXmp, "ModifyDate", TForm::Text},
};

// SavePacket inserts this many spaces, then a newline, before the last kPacketEnd.
constexpr size_t kPaddingSpaces = 1023;
constexpr std::string_view kPacketEnd = "<?xpacket end=";

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

struct TXPathContextDone {
  void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct TXPathObjectDone {
  void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};

// Nodes the path selects, in document order; empty when it fails.
std::vector<xmlNode*> Select(xmlDoc* doc, const char* path) {
  std::unique_ptr<xmlXPathContext, TXPathContextDone> context(xmlXPathNewContext(doc));
  if (!context) return {};
  // Registering the prefixes lets paths use them whatever prefixes the file itself chose for these
  // URIs.
  for (const auto& ns : kSelection) xmlXPathRegisterNs(context.get(), X(ns.Prefix), X(ns.Uri));
  std::unique_ptr<xmlXPathObject, TXPathObjectDone> result(xmlXPathEvalExpression(X(path), context.get()));
  std::vector<xmlNode*> nodes;
  // A failed evaluation leaves result null or without a node set, so the empty vector comes back.
  if (result && result->nodesetval)
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) nodes.push_back(result->nodesetval->nodeTab[i]);
  return nodes;
}

// Only namespaces defined on the node itself count, not those inherited from ancestors.
bool Declares(const xmlNode* node, const char* uri) {
  for (const xmlNs* ns = node->nsDef; ns; ns = ns->next)
    if (ns->href && xmlStrEqual(ns->href, X(uri))) return true;
  return false;
}

xmlNode* AddRdfChild(xmlNode* parent, const char* name) {
  // The rdf namespace is searched from parent up through its ancestors, so the child reuses the
  // prefix declared on rdf:RDF.
  xmlNs* rdf = xmlSearchNsByHref(parent->doc, parent, X(kRdf.Uri));
  return xmlNewChild(parent, rdf, X(name), nullptr);
}

// Returns exactly count digits or an empty string. For example, Digits("ab123", 2, 2) gives "12"
// and Digits("ab1x", 2, 2) gives "".
std::string Digits(std::string_view s, size_t at, size_t count) {
  std::string out;
  for (size_t i = at; i < at + count && i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) out += s[i];
  return out.size() == count ? out : std::string();
}

std::string XMPZone(std::string_view zone) {
  if (zone.empty()) return {};
  if (zone[0] == 'Z') return "Z";
  if (zone[0] != '+' && zone[0] != '-') return {};
  const std::string hours = Digits(zone, 1, 2);
  if (hours.empty()) return {};
  const std::string minutes = Digits(zone, 4, 2);
  // "+05'30'" becomes "+05:30", because the minutes are read from index 4, past the apostrophe.
  // "+05" becomes "+05:00".
  return std::string(1, zone[0]) + hours + ":" + (minutes.empty() ? "00" : minutes);
}

}  // namespace

// Text without "D:" is returned unchanged. Otherwise a four-digit year is followed by two-digit
// fields joined by "-", "-", "T", ":", ":", and the first incomplete field ends the output.
std::string PDFDateToXMPDate(std::string_view date) {
  if (date.substr(0, 2) != "D:") return std::string(date);
  constexpr size_t kWidths[] = {4, 2, 2, 2, 2, 2};
  constexpr const char* kJoins[] = {"", "-", "-", "T", ":", ":"};
  std::string out;
  size_t at = 2;
  for (size_t part = 0; part < 6; ++part) {
    const std::string digits = Digits(date, at, kWidths[part]);
    if (digits.empty()) break;
    out += kJoins[part] + digits;
    at += kWidths[part];
  }
  // A time needs at least its minutes; a zone only follows a time.
  if (at >= 2 + 12) out += XMPZone(date.substr(at));
  return out;
}

// Every object starts with a fresh packet, so rdf_ is set from the outset.
TPdxXMP::TPdxXMP() { NewPacket(); }

TPdxXMP::~TPdxXMP() = default;

// rdf_ points into the freed document, so it is cleared with it.
void TPdxXMP::Init() {
  for (auto& value : cached_) value.clear();
  document_.reset();
  rdf_ = nullptr;
}

void TPdxXMP::NewPacket() {
  Init();
  document_.reset(xmlNewDoc(X("1.0")));
  xmlDoc* doc = document_.get();
  // The tree is the xpacket begin instruction, then x:xmpmeta holding rdf:RDF, then the xpacket
  // end instruction.
  xmlAddChild(reinterpret_cast<xmlNode*>(doc),
              xmlNewDocPI(doc, X("xpacket"), X("begin=\"?\" id=\"W5M0MpCehiHzreSzNTczkc9d\"")));
  xmlNode* meta = xmlNewDocNode(doc, nullptr, X("xmpmeta"), nullptr);
  xmlSetNs(meta, xmlNewNs(meta, X(kX.Uri), X(kX.Prefix)));
  xmlAddChild(reinterpret_cast<xmlNode*>(doc), meta);
  rdf_ = xmlNewChild(meta, nullptr, X("RDF"), nullptr);
  xmlSetNs(rdf_, xmlNewNs(rdf_, X(kRdf.Uri), X(kRdf.Prefix)));
  xmlAddChild(reinterpret_cast<xmlNode*>(doc), xmlNewDocPI(doc, X("xpacket"), X("end=\"w\"")));
  xmlNode* format = xmlNewTextChild(DescriptionFor("dc"), nullptr, X("format"), X("application/pdf"));
  xmlSetNs(format, xmlSearchNsByHref(doc, format, X(kDc.Uri)));
  // Each property is written empty so every element exists. Since the caches are empty too, a
  // later Set of an empty value writes nothing. The first-seen namespaces create descriptions in
  // the order dc, xmp, pdf.
  for (const auto property : {TProperty::Creator, TProperty::Description, TProperty::Title, TProperty::CreatorTool,
                              TProperty::CreateDate, TProperty::ModifyDate, TProperty::Keywords, TProperty::Producer})
    WriteProperty(property, {});
}

// Entities are not expanded and nothing is fetched: the packet comes from
// the file.
void TPdxXMP::LoadPacket(std::string_view text) {
  Init();
  if (text.empty()) {
    NewPacket();
    return;
  }
  // The round trip through UTF-16 replaces malformed UTF-8 with U+FFFD and drops a leading BOM
  // before libxml2 reads the text.
  const std::string utf8 = WideStringToUTF8(UTF8ToWideString(text));
  // xmlReadMemory takes an int size. Larger text leaves no document and a null rdf_, so Set does
  // nothing and SavePacket returns false.
  if (utf8.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return;
  document_.reset(xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  // The same holds after a failed parse: setters are ignored and SavePacket fails.
  if (!document_) return;
  const auto meta = Select(document_.get(), "/x:xmpmeta");
  // Without an x:xmpmeta root, the parsed tree is discarded for a new packet.
  if (meta.empty()) {
    NewPacket();
    return;
  }
  const auto rdf = Select(document_.get(), "/x:xmpmeta/rdf:RDF");
  if (rdf.empty()) {
    rdf_ = xmlNewChild(meta[0], nullptr, X("RDF"), nullptr);
    xmlSetNs(rdf_, xmlNewNs(rdf_, X(kRdf.Uri), X(kRdf.Prefix)));
  } else {
    rdf_ = rdf[0];
  }
  // Only the creator is cached from the file, from the first rdf:li's first child. Every other
  // cache stays empty, so setting an empty value leaves the file's element as it is.
  const auto li = Select(document_.get(), "/x:xmpmeta/rdf:RDF/rdf:Description/dc:creator/rdf:Bag/rdf:li");
  if (!li.empty() && li[0]->children && li[0]->children->content)
    cached_[static_cast<size_t>(TProperty::Creator)] =
        UTF8ToWideString(reinterpret_cast<const char*>(li[0]->children->content));
}

// The last description that declares the prefix's namespace, else a new one.
xmlNode* TPdxXMP::DescriptionFor(std::string_view prefix) {
  const TNamespace* space = nullptr;
  for (const auto& ns : kSelection)
    if (prefix == ns.Prefix) space = &ns;
  xmlNode* found = nullptr;
  // Only direct children of rdf_ are searched; the last match wins.
  for (xmlNode* node = rdf_->children; node; node = node->next)
    if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, X("Description")) && Declares(node, space->Uri))
      found = node;
  if (found) return found;
  xmlNode* description = AddRdfChild(rdf_, "Description");
  // The namespace is declared on the new description itself, so a later Declares check finds it.
  xmlNewNs(description, X(space->Uri), X(space->Prefix));
  return description;
}

void TPdxXMP::WriteProperty(TProperty property, const std::string& value) {
  // kProperties is indexed by the enum value, so its order must follow TProperty.
  const TPropertyInfo& info = kProperties[static_cast<size_t>(property)];
  xmlNode* description = DescriptionFor(info.Space.Prefix);
  for (xmlNode* node = description->children; node; node = node->next)
    if (node->type == XML_ELEMENT_NODE && node->ns && xmlStrEqual(node->ns->href, X(info.Space.Uri)) &&
        xmlStrEqual(node->name, X(info.Name))) {
      // The loop breaks at once because node->next must not be read from the freed node. Only the
      // first matching element is removed.
      xmlUnlinkNode(node);
      xmlFreeNode(node);
      break;
    }
  xmlNs* ns = xmlSearchNsByHref(document_.get(), description, X(info.Space.Uri));
  if (info.Form == TForm::Text) {
    xmlNewTextChild(description, ns, X(info.Name), X(value.c_str()));
    return;
  }
  // Bag and language-alternative properties nest as element, then rdf:Bag or rdf:Alt, then one
  // rdf:li holding the value.
  xmlNode* element = xmlNewChild(description, ns, X(info.Name), nullptr);
  xmlNode* container = AddRdfChild(element, info.Form == TForm::Bag ? "Bag" : "Alt");
  xmlNode* li = xmlNewTextChild(container, xmlSearchNsByHref(document_.get(), container, X(kRdf.Uri)), X("li"),
                                X(value.c_str()));
  if (info.Form == TForm::LanguageAlternative) xmlNodeSetLang(li, X("x-default"));
}

void TPdxXMP::Set(TProperty property, const std::u16string& value) {
  auto& cached = cached_[static_cast<size_t>(property)];
  // Nothing is written without a packet, or when the value equals the cached one.
  if (!rdf_ || value == cached) return;
  cached = value;
  std::string text = WideStringToUTF8(value);
  if (property == TProperty::CreateDate || property == TProperty::ModifyDate) text = PDFDateToXMPDate(text);
  WriteProperty(property, text);
}

void TPdxXMP::SetTitle(const std::u16string& value) { Set(TProperty::Title, value); }
void TPdxXMP::SetAuthor(const std::u16string& value) { Set(TProperty::Creator, value); }
void TPdxXMP::SetSubject(const std::u16string& value) { Set(TProperty::Description, value); }
void TPdxXMP::SetKeywords(const std::u16string& value) { Set(TProperty::Keywords, value); }
void TPdxXMP::SetCreator(const std::u16string& value) { Set(TProperty::CreatorTool, value); }
void TPdxXMP::SetProducer(const std::u16string& value) { Set(TProperty::Producer, value); }
void TPdxXMP::SetCreationDate(const std::u16string& value) { Set(TProperty::CreateDate, value); }
void TPdxXMP::SetModDate(const std::u16string& value) { Set(TProperty::ModifyDate, value); }

bool TPdxXMP::SavePacket(std::string& text) const {
  if (!document_ || !rdf_) return false;
  xmlChar* buffer = nullptr;
  int size = 0;
  // The final argument asks libxml2 to indent the output.
  xmlDocDumpFormatMemoryEnc(document_.get(), &buffer, &size, "UTF-8", 1);
  if (!buffer) return false;
  std::string out(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
  xmlFree(buffer);
  // A packet without its xpacket wrapper still keeps its content: only the
  // XML declaration goes.
  if (out.compare(0, 5, "<?xml") == 0) {
    // The declaration is cut up to the xpacket instruction. Without one, the cut runs to the first
    // character after "?>" that is not a line break.
    size_t start = out.find("<?xpacket");
    if (start == std::string::npos) start = out.find_first_not_of("\r\n", out.find("?>") + 2);
    out.erase(0, start == std::string::npos ? out.size() : start);
  }
  const size_t end = out.rfind(kPacketEnd);
  // end > 0 keeps a packet that begins with the end instruction unpadded.
  if (end != std::string::npos && end > 0) out.insert(end, std::string(kPaddingSpaces, ' ') + "\n");
  text = std::move(out);
  return true;
}

}  // namespace orv::pdx
