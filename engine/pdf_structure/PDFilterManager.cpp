/*
 * Builds the decoding chain of a stream object from its dictionary. CreateStream reads /Filter (or
 * /F) and /DecodeParms (or /DP). It then either passes the raw bytes through, makes one filter by
 * name, or folds a filter array into a chain in which each filter reads the one before it.
 * CreateFilter looks the name up in the kFilters table. The maker in that row reads typed
 * parameters through TParameters and builds the filter stream. Filters that keep a decode budget
 * are joined to one budget per chain.
 */
#include "PDFilterManager.h"

#include "ASCII85Stream.h"
#include "ASCIIHexStream.h"
#include "CCITTStream.h"
#include "DCTStream.h"
#include "DecodeBudget.h"
#include "EOFStream.h"
#include "FlateStream.h"
#include "ImageSize.h"
#include "JBIG2Stream.h"
#include "JPXStream.h"
#include "LZWStream.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDBaseExceptions.h"
#include "PDBoolean.h"
#include "PDDictionary.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDStream.h"
#include "RunLengthStream.h"

namespace orv {

namespace {

using TSource = std::shared_ptr<TovStream>;
using TFilter = std::shared_ptr<TovFilterStream>;

// A filter's parameter dictionary. An entry counts only with the right type:
// a real where an integer belongs is ignored.
class TParameters {
 public:
  // A parameters object that is not a dictionary leaves dictionary_ null, so every lookup returns
  // its fallback.
  explicit TParameters(const TovPDBaseObject* parameters)
      : dictionary_(parameters && parameters->IsDictionary() ? static_cast<const TovPDDictionary*>(parameters)
                                                             : nullptr) {}

  // A missing key, or one of another type, gives the fallback: /Columns 3.0 reads as the fallback,
  // not as 3.
  int32_t Integer(std::string_view key, int32_t fallback) const {
    const TovPDBaseObject* value = Value(key);
    return value && value->IsInteger() ? static_cast<const TovPDInteger*>(value)->GetValue() : fallback;
  }
  bool Boolean(std::string_view key, bool fallback) const {
    const TovPDBaseObject* value = Value(key);
    return value && value->IsBoolean() ? static_cast<const TovPDBoolean*>(value)->GetValue() : fallback;
  }

 private:
  // A borrowed entry of the dictionary, or nullptr when there is no dictionary.
  const TovPDBaseObject* Value(std::string_view key) const { return dictionary_ ? dictionary_->GetValue(key) : nullptr; }

  // Borrowed; valid only while the parameters object passed in lives.
  const TovPDDictionary* dictionary_;
};

// Defaults: predictor 1, one column, one colour component and 8 bits per component.
TFilter MakeFlate(const TParameters& p, const TovPDDictionary*, TSource source) {
  return std::make_shared<TovFlateStream>(std::move(source), p.Integer("Predictor", 1), p.Integer("Columns", 1),
                                          p.Integer("Colors", 1), p.Integer("BitsPerComponent", 8));
}

// The same predictor defaults as Flate, plus EarlyChange, which defaults to 1.
TFilter MakeLZW(const TParameters& p, const TovPDDictionary*, TSource source) {
  return std::make_shared<TovLZWStream>(std::move(source), p.Integer("Predictor", 1), p.Integer("Columns", 1),
                                        p.Integer("Colors", 1), p.Integer("BitsPerComponent", 8),
                                        p.Integer("EarlyChange", 1));
}

// This maker and the next two take no parameters.
TFilter MakeASCIIHex(const TParameters&, const TovPDDictionary*, TSource source) {
  return std::make_shared<TovASCIIHexStream>(std::move(source));
}

TFilter MakeASCII85(const TParameters&, const TovPDDictionary*, TSource source) {
  return std::make_shared<TovASCII85Stream>(std::move(source));
}

TFilter MakeRunLength(const TParameters&, const TovPDDictionary*, TSource source) {
  return std::make_shared<TovRunLengthStream>(std::move(source));
}

// Defaults: K 0, 1728 columns, Rows 0, EndOfBlock true, BlackIs1 false.
TFilter MakeCCITT(const TParameters& p, const TovPDDictionary*, TSource source) {
  return std::make_shared<TovCCITTStream>(std::move(source), p.Integer("K", 0), p.Boolean("EndOfLine", false),
                                          p.Boolean("EncodedByteAlign", false), p.Integer("Columns", 1728),
                                          p.Integer("Rows", 0), p.Boolean("EndOfBlock", true),
                                          p.Boolean("BlackIs1", false));
}

// ColorTransform is -1 when it is absent or not an integer. The pixel count the stream dictionary
// claims is passed along with it.
TFilter MakeDCT(const TParameters& p, const TovPDDictionary* dictionary, TSource source) {
  return std::make_shared<TovDCTStream>(std::move(source), p.Integer("ColorTransform", -1),
                                        ClaimedImagePixels(dictionary));
}

// JPX gets the whole stream dictionary and reads no filter parameters.
TFilter MakeJPX(const TParameters&, const TovPDDictionary* dictionary, TSource source) {
  return std::make_shared<TovJPXStream>(std::move(source), dictionary);
}

// JBIG2 reads the stream dictionary itself: /Decode and the global segments
// of /DecodeParms (this key only).
TFilter MakeJBIG2(const TParameters&, const TovPDDictionary* dictionary, TSource source) {
  auto filter = std::make_shared<TovJBIG2Stream>(std::move(source));
  // Without a stream dictionary, the filter runs with neither a decode array nor globals.
  if (!dictionary) return filter;
  const TovPDBaseObject* decode = dictionary->GetValue("Decode");
  if (decode && decode->IsArray()) filter->SetDecodeArray(static_cast<const TovPDArray&>(*decode));
  const TovPDBaseObject* parameters = dictionary->GetValue("DecodeParms");
  if (parameters && parameters->IsDictionary()) {
    // An array-valued /DecodeParms supplies no globals.
    const TovPDBaseObject* globals = static_cast<const TovPDDictionary*>(parameters)->GetValue("JBIG2Globals");
    if (globals && globals->IsStream()) filter->SetGlobals(static_cast<const TovPDStream*>(globals)->GetStream());
  }
  return filter;
}

// One table row: the full name, the optional abbreviation and the maker.
struct TFilterEntry {
  std::string_view name;
  std::string_view shortName;  // empty: the filter has none
  TFilter (*make)(const TParameters& parameters, const TovPDDictionary* dictionary, TSource source);
};

// Rows are scanned in order and the first full or short name that matches wins. JPX and JBIG2 have
// no abbreviation, so only their full names match.
constexpr TFilterEntry kFilters[] = {
    {"FlateDecode", "Fl", MakeFlate},
    {"ASCIIHexDecode", "AHx", MakeASCIIHex},
    {"ASCII85Decode", "A85", MakeASCII85},
    {"LZWDecode", "LZW", MakeLZW},
    {"RunLengthDecode", "RL", MakeRunLength},
    {"CCITTFaxDecode", "CCF", MakeCCITT},
    {"DCTDecode", "DCT", MakeDCT},
    {"JPXDecode", "", MakeJPX},
    {"JBIG2Decode", "", MakeJBIG2},
};

// An empty parameter dictionary, or a null, stands for the defaults.
bool IsDefaultParameters(const TovPDBaseObject* parameters) {
  return !parameters || parameters->IsNull() ||
         (parameters->IsDictionary() && static_cast<const TovPDDictionary*>(parameters)->GetCount() == 0);
}

// DecodeParms as the chain uses it. An array whose items all stand for the
// defaults is dropped; one that names parameters for any filter is kept whole.
std::unique_ptr<TovPDBaseObject> ReadParameters(const TovPDDictionary& dictionary) {
  // /DP is read only when /DecodeParms is absent or null.
  std::unique_ptr<TovPDBaseObject> parameters = dictionary.GetValueCopy("DecodeParms");
  if (parameters->IsNull()) parameters = dictionary.GetValueCopy("DP");
  if (!parameters->IsArray()) return parameters;
  const auto& array = static_cast<const TovPDArray&>(*parameters);
  // Example: [null << >>] stands entirely for the defaults and becomes null. [null <</Predictor
  // 12>>] is kept with both of its items.
  for (int32_t i = 0; i < array.GetCount(); ++i)
    if (!IsDefaultParameters(array.GetItem(i))) return parameters;
  // With the array dropped, a stream that has no /Filter and only default parameters takes the
  // pass-through path in CreateStream.
  return std::make_unique<TovPDNull>();
}

// The parameters of filter i of a filter array. A lone parameter dictionary
// beside a one-filter array belongs to that filter, as it does beside a name.
std::unique_ptr<TovPDBaseObject> ItemParameters(const TovPDBaseObject& parameters, int32_t i, int32_t filters) {
  // With an array, item i pairs with filter i.
  if (parameters.IsArray()) return static_cast<const TovPDArray&>(parameters).GetItemCopy(i);
  // Example: /Filter [/FlateDecode] /DecodeParms <</Predictor 12>> gives Flate those parameters.
  // Beside two filters, a lone dictionary goes to neither of them.
  if (filters == 1) return parameters.Clone();
  return std::make_unique<TovPDNull>();
}

// A one-item parameter array beside a single filter name holds that
// filter's parameters.
const TovPDBaseObject* SingleParameters(const TovPDBaseObject& parameters) {
  // A dictionary or a null passes through as it is, and TParameters ignores anything that is not a
  // dictionary.
  if (!parameters.IsArray()) return &parameters;
  const auto& array = static_cast<const TovPDArray&>(parameters);
  // An empty or longer array gives nullptr, so the filter runs on its defaults.
  return array.GetCount() == 1 ? array.GetItem(0) : nullptr;
}

// The chain of a filter array, the first filter reading the raw bytes; a
// non-name item ends the chain with an end-of-data stream. The filters that
// keep a budget share one, the first of them booking what it reads.
TSource CreateChain(const TovPDArray& filters, const TovPDBaseObject& parameters,
                    const TovPDDictionary& dictionary, TSource current) {
  // Each chain gets a fresh budget. Filters whose GetBudget is null are never joined to it.
  auto budget = std::make_shared<TovDecodeBudget>();
  bool first = true;
  for (int32_t i = 0; i < filters.GetCount(); ++i) {
    const TovPDBaseObject* item = filters.GetItem(i);
    // The filters built so far stay below the end-of-data stream, and the rest of the array is
    // dropped.
    if (!item || !item->IsName()) return std::make_shared<TovEOFStream>(std::move(current));
    // This copy is freed when the iteration ends. Makers read only integers and booleans from it,
    // so nothing they build refers to it.
    std::unique_ptr<TovPDBaseObject> itemParameters = ItemParameters(parameters, i, filters.GetCount());
    TFilter filter = TovPDFilterManager::CreateFilter(static_cast<const TovPDName*>(item)->GetValue(),
                                                      itemParameters.get(), &dictionary, std::move(current));
    // first stays true until a filter with a budget appears. If, say, only the second filter had
    // one, that filter would be joined as first.
    if (TovDecodeBudget* own = filter->GetBudget()) {
      own->JoinChain(budget, first);
      first = false;
    }
    current = std::move(filter);
  }
  // For an empty array the loop never runs, and the raw source comes back unchanged.
  return current;
}

}  // namespace

std::unique_ptr<TovPDStream> TovPDFilterManager::CreateStream(std::unique_ptr<TovPDDictionary>& dictionary,
                                                              std::shared_ptr<TovStream> raw) {
  if (!dictionary) throw PDBaseExceptions::ExInvalidObject();
  if (!raw) throw PDBaseExceptions::ExInvalidStream();
  // /F is read only when /Filter is absent or null.
  std::unique_ptr<TovPDBaseObject> filter = dictionary->GetValueCopy("Filter");
  if (filter->IsNull()) filter = dictionary->GetValueCopy("F");
  std::unique_ptr<TovPDBaseObject> parameters = ReadParameters(*dictionary);

  TSource data;
  // Pass-through: there is no filter and no parameters that call for one.
  if (filter->IsNull() && parameters->IsNull()) {
    data = std::move(raw);
  } else if (filter->IsName()) {
    // A parameter array of more than one item gives this filter nullptr, so it runs on its
    // defaults.
    data = CreateFilter(static_cast<const TovPDName&>(*filter).GetValue(), SingleParameters(*parameters),
                        dictionary.get(), std::move(raw));
  } else if (filter->IsArray() &&
             static_cast<const TovPDArray&>(*filter).GetCount() <= limits::kMaxFiltersPerStream) {
    data = CreateChain(static_cast<const TovPDArray&>(*filter), *parameters, *dictionary, std::move(raw));
  } else {
    // The dictionary has not been moved yet, so the caller still holds it.
    return nullptr;
  }
  // Only here does the stream take the dictionary; data may be the raw source itself.
  return std::make_unique<TovPDStream>(std::move(data), std::move(dictionary));
}

std::shared_ptr<TovFilterStream> TovPDFilterManager::CreateFilter(std::string_view name,
                                                                  const TovPDBaseObject* parameters,
                                                                  const TovPDDictionary* dictionary,
                                                                  std::shared_ptr<TovStream> source) {
  // A linear scan of the nine rows with exact comparison, so "flatedecode" matches nothing.
  for (const TFilterEntry& filter : kFilters)
    if (name == filter.name || (!filter.shortName.empty() && name == filter.shortName))
      return filter.make(TParameters(parameters), dictionary, std::move(source));
  return std::make_shared<TovEOFStream>(std::move(source));
}

}  // namespace orv
