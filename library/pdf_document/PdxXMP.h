#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <libxml/tree.h>

// A document's XMP packet kept in step with its Info entries: read a packet,
// change single properties, write it back padded for in-place editing.
// Nothing throws; without a parsed packet every operation leaves the
// caller's metadata as it was.
namespace orv::pdx {

class TPdxXMP {
 public:
  TPdxXMP();
  ~TPdxXMP();
  TPdxXMP(const TPdxXMP&) = delete;
  TPdxXMP& operator=(const TPdxXMP&) = delete;

  // UTF-8 packet text; empty text starts a new packet, one without
  // x:xmpmeta is replaced by a new packet.
  void LoadPacket(std::string_view text);
  // text is left unchanged, and the result false, when there is no packet
  // to write (one that did not parse).
  bool SavePacket(std::string& text) const;

  void SetTitle(const std::u16string& value);
  void SetAuthor(const std::u16string& value);
  void SetSubject(const std::u16string& value);
  void SetKeywords(const std::u16string& value);
  void SetCreator(const std::u16string& value);
  void SetProducer(const std::u16string& value);
  // PDF dates (D:...) are written in the XMP form.
  void SetCreationDate(const std::u16string& value);
  void SetModDate(const std::u16string& value);

  const std::u16string& CachedCreator() const { return cached_[static_cast<size_t>(TProperty::Creator)]; }

 private:
  enum class TProperty { Title, Creator, Description, Keywords, CreatorTool, Producer, CreateDate, ModifyDate, Count };
  struct TDocDone {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
  };

  void Init();
  void NewPacket();
  void Set(TProperty property, const std::u16string& value);
  void WriteProperty(TProperty property, const std::string& value);
  xmlNode* DescriptionFor(std::string_view prefix);

  std::unique_ptr<xmlDoc, TDocDone> document_;
  xmlNode* rdf_ = nullptr;
  std::u16string cached_[static_cast<size_t>(TProperty::Count)];
};

// D:YYYYMMDDHHmmSS and a zone (Z or +HH'mm') as YYYY-MM-DDTHH:mm:SS and Z or
// +HH:mm; shorter dates keep what they give; other text is kept.
std::string PDFDateToXMPDate(std::string_view date);

}  // namespace orv::pdx
