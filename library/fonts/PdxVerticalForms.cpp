#include "PdxVerticalForms.h"

#include <algorithm>
#include <vector>

#include "ByteOrder.h"
#include "Limits.h"

namespace orv::pdx {

namespace {

constexpr uint16_t kSingleSubstitution = 1;
constexpr uint16_t kExtensionSubstitution = 7;

// Reads inside the table; a field past its end reads 0, which every list
// below takes as empty.
class TTableReader {
 public:
  explicit TTableReader(std::span<const uint8_t> data) : data_(data) {}
  uint16_t U16(size_t at) const { return at + 2 <= data_.size() ? GetBE16(data_, at) : 0; }
  uint32_t U32(size_t at) const { return at + 4 <= data_.size() ? GetBE32(data_, at) : 0; }

 private:
  std::span<const uint8_t> data_;
};

// The steps left to one read; every loop below takes one a turn, so that
// counts a damaged table names cost no more than the bound.
class TWorkLeft {
 public:
  bool Take() {
    if (left_ == 0) return false;
    --left_;
    return true;
  }
  size_t Taken() const { return limits::kMaxVerticalFormsWork - left_; }

 private:
  size_t left_ = limits::kMaxVerticalFormsWork;
};

// The lookups the features tagged vert or vrt2 name, whatever their script.
std::vector<uint16_t> VerticalLookups(const TTableReader& r, TWorkLeft& work) {
  std::vector<uint16_t> lookups;
  const size_t features = r.U16(6);
  for (size_t i = 0, count = r.U16(features); i < count && work.Take(); ++i) {
    const size_t record = features + 2 + 6 * i;
    const uint32_t tag = r.U32(record);
    if (tag != 0x76657274 && tag != 0x76727432) continue;  // "vert", "vrt2"
    const size_t feature = features + r.U16(record + 4);
    for (size_t j = 0, indices = r.U16(feature + 2); j < indices && work.Take(); ++j)
      lookups.push_back(r.U16(feature + 4 + 2 * j));
  }
  // Each script's feature names the same lookups again.
  std::sort(lookups.begin(), lookups.end());
  lookups.erase(std::unique(lookups.begin(), lookups.end()), lookups.end());
  return lookups;
}

// The covered glyphs in coverage order, up to the limit.
std::vector<uint16_t> Coverage(const TTableReader& r, size_t at, TWorkLeft& work) {
  std::vector<uint16_t> glyphs;
  const uint16_t format = r.U16(at);
  const size_t count = r.U16(at + 2);
  for (size_t i = 0; i < count && glyphs.size() < limits::kMaxVerticalForms && work.Take(); ++i) {
    if (format == 1) {
      glyphs.push_back(r.U16(at + 4 + 2 * i));
      continue;
    }
    const size_t range = at + 4 + 6 * i;
    for (uint32_t g = r.U16(range); g <= r.U16(range + 2) && glyphs.size() < limits::kMaxVerticalForms && work.Take();
         ++g)
      glyphs.push_back(static_cast<uint16_t>(g));
  }
  return glyphs;
}

// A single substitution subtable: a delta for every covered glyph (format
// 1) or a glyph each (format 2); an earlier subtable's answer stands.
void AddSingleSubstitution(const TTableReader& r, size_t at, TPdxVerticalForms& forms, TWorkLeft& work) {
  const uint16_t format = r.U16(at);
  const std::vector<uint16_t> covered = Coverage(r, at + r.U16(at + 2), work);
  const uint16_t field = r.U16(at + 4);  // format 1: the delta; format 2: the glyph count
  for (size_t i = 0; i < covered.size(); ++i) {
    if (format == 1) forms.emplace(covered[i], static_cast<uint16_t>(covered[i] + field));
    else if (format == 2 && i < field) forms.emplace(covered[i], r.U16(at + 6 + 2 * i));
  }
}

void AddLookup(const TTableReader& r, size_t lookup, TPdxVerticalForms& forms, TWorkLeft& work) {
  const uint16_t type = r.U16(lookup);
  for (size_t i = 0, count = r.U16(lookup + 4); i < count && work.Take(); ++i) {
    const size_t subtable = lookup + r.U16(lookup + 6 + 2 * i);
    if (type == kSingleSubstitution) AddSingleSubstitution(r, subtable, forms, work);
    else if (type == kExtensionSubstitution && r.U16(subtable + 2) == kSingleSubstitution)
      AddSingleSubstitution(r, subtable + r.U32(subtable + 4), forms, work);
  }
}

}  // namespace

TPdxVerticalFormsRead ReadVerticalForms(std::span<const uint8_t> gsub) {
  TPdxVerticalFormsRead read;
  TWorkLeft work;
  const TTableReader r(gsub);
  const size_t lookupList = r.U16(8);
  const size_t lookupCount = r.U16(lookupList);
  for (const uint16_t index : VerticalLookups(r, work))
    if (index < lookupCount) AddLookup(r, lookupList + r.U16(lookupList + 2 + 2 * size_t{index}), read.Forms, work);
  read.Steps = work.Taken();
  return read;
}

}  // namespace orv::pdx
