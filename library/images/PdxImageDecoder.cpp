/*
 * Loads one PDF image into the decoder's sample bitmap, from a stream object or from an inline
 * image whose header is rebuilt as dictionary text. LoadFromDictionary keeps a fixed order: size
 * and /Decode, then the colour space, then the image-mask depth rules, masks and filter chain,
 * then sample conversion or the image-filter path, and last the reduction to the target size.
 * Colour-space resolution fills sample_ (space, palette, CMYK profile, converter), and conversion
 * reads it. The filter chain leaves Data as the samples, or still deflated when ConvertReduced
 * will inflate it a band at a time. Masks are decoded by nested decoders that share the lookup
 * hook and the target size.
 */
#include "PdxImageDecoder.h"

#include <algorithm>
#include <vector>

#include "Limits.h"
#include "PdxAscii85.h"
#include "PdxChainBudget.h"
#include "PdxFilterParms.h"
#include "PdxImageMasks.h"
#include "PdxFlate.h"
#include "PdxLZW.h"
#include "PdxRunLength.h"

namespace orv::pdx {

namespace {

// The pointer is into the name object itself; anything but a name gives null. References are not
// resolved here.
const std::string* NameOf(TPDFObject* object) {
  auto* name = PdxCast<TPDFName>(object);
  return name ? &name->Value : nullptr;
}

// A missing or non-numeric object gives the fallback.
int32_t IntegerOr(TPDFObject* object, int32_t fallback) {
  auto* number = PdxCast<TPDFNumeric>(object);
  return number ? number->GetInteger() : fallback;
}

// The stored rows of a picture a band at a time: views of the decoded
// samples, or inflated into one band buffer that every band reuses.
class TBandRows {
 public:
  // Plain rows are views into data, which must outlive this reader; deflated data is inflated
  // toward total bytes.
  TBandRows(std::string_view data, bool deflated, size_t total) : data_(data) {
    if (deflated) inflater_.emplace(data, total);
  }

  std::string_view Next(size_t bytes) {
    if (!inflater_) {
      // Past the end this gives an empty view, and a short last band gets only what remains. at_
      // still advances by the full request.
      const std::string_view rows = at_ < data_.size() ? data_.substr(at_, bytes) : "";
      at_ += bytes;
      return rows;
    }
    // The one band buffer is reused, so each view stays valid only until the next call; a short
    // read gives a shorter view.
    band_.resize(bytes);
    return {reinterpret_cast<const char*>(band_.data()), inflater_->Read(band_)};
  }

 private:
  std::string_view data_;
  size_t at_ = 0;
  std::optional<TInflateReader> inflater_;
  std::vector<uint8_t> band_;
};

}  // namespace

// When the hook is set it replaces reference resolution entirely.
TPDFObject* TPDFImageDecoder::LookupObject(TPDFObject* object) const {
  if (OnLookupObject) return OnLookupObject(object);
  auto* ref = PdxCast<TPDFIndRef>(object);
  return ref ? ref->ResolveIndRef() : object;
}

void TPDFImageDecoder::LoadFromObject(TPDFStream* image) {
  if (!image) return;
  // Damage is recorded only for objects that have an owner.
  damage_ = image->Owner ? image->Owner->Damage : nullptr;
  if (image->Dictionary) LoadFromDictionary(*image->Dictionary, image->Data);
}

void TPDFImageDecoder::RecordDamage(TPDFDamageKind kind) const {
  if (damage_) damage_->Record(kind);
}

void TPDFImageDecoder::LoadFromInlineImage(const TPDFInlineImage& record, TPDFStructure& owner) {
  damage_ = owner.Damage;
  for (int32_t n = 0; n < record.UnreadNumbers; ++n) RecordDamage(TPDFDamageKind::InlineImageNumber);
  // The header is rebuilt as dictionary text so that an inline image takes the same path as a
  // stream; empty entries are left out.
  std::string text = "<< /Width " + std::to_string(record.Width) + " /Height " + std::to_string(record.Height) +
                     " /BitsPerComponent " + std::to_string(record.BitsPerComponent);
  auto add = [&text](std::string_view key, const std::string& value) {
    if (!value.empty()) text += " " + std::string(key) + " " + value;
  };
  add("/ColorSpace", record.ColorSpace);
  add("/Filter", record.Filter);
  add("/DecodeParms", record.DecodeParms);
  add("/Decode", record.Decode);
  if (record.ImageMask) text += " /ImageMask true";
  TPDFObject* header = owner.StringToObject(text + " >>");
  if (auto* dictionary = PdxCast<TPDFDictionary>(header))
    LoadFromDictionary(*dictionary, record.Data, record.ColorSpaceObject);
  // imageParms_ may point into this header, which is why LoadFromDictionary clears it before
  // returning.
  if (header) header->Release();
}

void TPDFImageDecoder::LoadFromDictionary(const TPDFDictionary& dictionary, std::string data,
                                          TPDFObject* colorSpace) {
  auto entry = [&](std::string_view key) { return LookupObject(dictionary.GetValue(key)); };
  Width = IntegerOr(entry("Width"), 0);
  Height = IntegerOr(entry("Height"), 0);
  if (auto* decode = PdxCast<TPDFArray>(entry("Decode"))) DecodeText = decode->ToText();
  // A colour-space object passed in (an inline image's) takes the place of the dictionary's entry.
  sample_.Space = ResolveColorSpace(colorSpace ? colorSpace : entry("ColorSpace"), 0);
  sample_.BitsPerComponent = IntegerOr(entry("BitsPerComponent"), 0);
  auto* imageMask = PdxCast<TPDFBoolean>(dictionary.GetValue("ImageMask"));
  // An image mask may leave its depth out (an inline one then reads 0).
  if (imageMask && imageMask->GetValue() && sample_.BitsPerComponent == 0) sample_.BitsPerComponent = 1;
  // As a nested mask, an image mask becomes a grey picture with its /Decode flipped: no /Decode
  // gives "[ 1 0 ]", while "[ 1 0 ]" gives the default. A top-level image mask becomes a stencil.
  if (sample_.BitsPerComponent == 1) {
    if (imageMask && imageMask->GetValue()) {
      if (IsMask) {
        sample_.Space = TPDFImageSpace::DeviceGray;
        DecodeText = DecodeText.starts_with(kInvertedDecode) ? "" : "[ 1 0 ]";
      } else {
        MaskKind = TPDFMaskKind::Stencil;
      }
    }
  }
  // Returning before Data is taken leaves Ready false, so nothing draws; a stencil goes on because
  // it ignores the colour space.
  if (unconvertible_ && MaskKind != TPDFMaskKind::Stencil) return;
  Data = std::move(data);
  // A mask's own masks are never read.
  if (!IsMask) ReadMasks(dictionary);
  ApplyFilters(dictionary);
  if (imageFilter_ == TPDFImageFilter::None) ConvertSamples();
  else DecodeImageFilter();
  // Cleared here because it may point into an inline header that is released once loading returns.
  imageParms_ = nullptr;
  ReduceToTarget();
  if (MaskKind == TPDFMaskKind::Stencil && Bitmap) FinishStencil();
}

bool TPDFImageDecoder::InflatesInBands() const {
  const bool reduced = TargetFactor(Width, TargetWidth) > 1 || TargetFactor(Height, TargetHeight) > 1;
  // Banded inflation needs a reduction on at least one side and no image filter. A colour key is
  // excluded because it compares the stored samples as a whole.
  return reduced && imageFilter_ == TPDFImageFilter::None && MaskKind != TPDFMaskKind::ColorKey;
}

bool TPDFImageDecoder::Reducible() const { return TargetWidth > 0 || TargetHeight > 0; }

int64_t TPDFImageDecoder::TargetFactor(int64_t size, int64_t target) const {
  return Reducible() ? ReductionFactor(size, target) : 1;
}

// Paths that decode the whole picture at once (DCT, fax, JBIG2, JPX) are
// reduced after it, before any encoding; masks likewise.
void TPDFImageDecoder::ReduceToTarget() {
  // Each side gets its own whole factor; a bitmap stays untouched when both factors are 1.
  auto reduce = [this](std::optional<TPDFSampleBitmap>& bitmap) {
    if (!bitmap) return;
    const int64_t fx = ReductionFactor(bitmap->Width, TargetWidth);
    const int64_t fy = ReductionFactor(bitmap->Height, TargetHeight);
    if (fx > 1 || fy > 1) bitmap = ReduceBitmap(*bitmap, fx, fy);
  };
  if (Reducible()) reduce(Bitmap), reduce(MaskBitmap);
  auto pixels = [](const std::optional<TPDFSampleBitmap>& bitmap) { return bitmap ? bitmap->Width * bitmap->Height : 0; };
  // The picture's count from ConvertSamples is kept if larger, and the mask is added: a 5000-pixel
  // picture with a 20×10 mask gives 5200.
  HeldPixels = std::max(HeldPixels, pixels(Bitmap)) + pixels(MaskBitmap);
}

// depth counts nested Indexed bases. A bare name maps straight to a space; an array is read by its
// first item.
TPDFImageSpace TPDFImageDecoder::ResolveColorSpace(TPDFObject* object, int depth) {
  if (const auto* name = NameOf(object)) return SpaceByName(*name);
  auto* array = PdxCast<TPDFArray>(object);
  if (!array || array->GetCount() < 1) return TPDFImageSpace::None;
  const auto* family = NameOf(LookupObject(array->GetItem(0)));
  if (!family) return TPDFImageSpace::None;
  if (*family == "ICCBased") return ResolveIccBased(*array);
  const TPDFImageSpace space = SpaceByName(*family);
  if (space == TPDFImageSpace::Indexed) return ResolveIndexed(*array, depth);
  // These three go through the converter maker, which may also mark the picture unconvertible.
  if (space == TPDFImageSpace::Lab || space == TPDFImageSpace::Separation || space == TPDFImageSpace::DeviceN)
    return MakeSpaceConverter(space, *array);
  return space;
}

TPDFImageSpace TPDFImageDecoder::ResolveIndexed(TPDFArray& array, int depth) {
  // A base that leads back here (directly or through references) ends at the
  // depth limit instead of recursing for ever.
  if (depth >= limits::kMaxIndexedBaseDepth || array.GetCount() < 4) return TPDFImageSpace::None;
  sample_.BaseSpace = ResolveColorSpace(LookupObject(array.GetItem(1)), depth + 1);
  if (sample_.BaseSpace == TPDFImageSpace::Indexed) return TPDFImageSpace::None;
  // Resolving a DeviceN base has just set Components to its colorant count, and the palette keeps
  // it as the base's count.
  if (sample_.BaseSpace == TPDFImageSpace::DeviceN) sample_.BaseComponents = sample_.Components;
  // A missing hival reads -1; a larger one is cut to the limit.
  sample_.Hival = std::min(IntegerOr(LookupObject(array.GetItem(2)), -1), limits::kMaxIndexedHival);
  TPDFObject* lookup = LookupObject(array.GetItem(3));
  if (auto* text = PdxCast<TPDFString>(lookup)) sample_.Lookup = text->GetValue();
  // A lookup table held in a stream is decoded between the read hooks when it was reached through
  // a reference.
  if (auto* stream = PdxCast<TPDFStream>(lookup))
    ReadHooked(stream, array.GetItem(3), [&] { sample_.Lookup = stream->DecodeStreamData(); });
  return TPDFImageSpace::Indexed;
}

// Its alternate, else the space of its component count.
TPDFImageSpace TPDFImageDecoder::IccDeviceSpace(const TPDFDictionary& profile) const {
  if (const auto* alternate = NameOf(LookupObject(profile.GetValue("Alternate")))) {
    const TPDFImageSpace space = SpaceByName(*alternate);
    if (space != TPDFImageSpace::None) return space;
  }
  // With no usable /Alternate, /N decides: 1, 3 and 4 components give grey, RGB and CMYK.
  switch (IntegerOr(LookupObject(profile.GetValue("N")), 0)) {
    case 1: return TPDFImageSpace::DeviceGray;
    case 3: return TPDFImageSpace::DeviceRGB;
    case 4: return TPDFImageSpace::DeviceCMYK;
    default: return TPDFImageSpace::None;
  }
}

TPDFImageSpace TPDFImageDecoder::ResolveIccBased(TPDFArray& array) {
  auto* profile = array.GetCount() > 1 ? PdxCast<TPDFStream>(LookupObject(array.GetItem(1))) : nullptr;
  if (!profile || !profile->Dictionary) return TPDFImageSpace::None;
  // Kept for ApplyICCProfile, which clears it once used.
  IccProfile = profile->DecodeStreamData();
  const TPDFImageSpace space = IccDeviceSpace(*profile->Dictionary);
  // RGB profiles apply to the finished bitmap (ApplyICCProfile); CMYK ones
  // need the samples.
  if (space == TPDFImageSpace::DeviceCMYK)
    sample_.CmykProfile = TGpColorProfile::ToSrgb(IccProfile, TGpProfileSpace::Cmyk);
  return space;
}

std::optional<TPDFSampleBitmap> TPDFImageDecoder::DecodeNestedMask(TPDFObject* entry, bool hooked) {
  auto* stream = PdxCast<TPDFStream>(LookupObject(entry));
  if (!stream) return std::nullopt;
  // The nested decoder shares the lookup hook and target, so the mask is reduced like the picture.
  // It gets neither the space-converter maker nor the CMYK conversion.
  TPDFImageDecoder nested;
  nested.OnLookupObject = OnLookupObject;
  nested.IsMask = true;
  nested.TargetWidth = TargetWidth;
  nested.TargetHeight = TargetHeight;
  if (!hooked) {
    nested.LoadFromObject(stream);
  } else {
    nested.OnBeforeStreamRead = OnBeforeStreamRead;
    nested.OnAfterStreamRead = OnAfterStreamRead;
    ReadHooked(stream, entry, [&] { nested.LoadFromObject(stream); });
  }
  // Only the bitmap is taken. A decode that fails gives nothing, so the caller tries the next kind
  // of mask.
  return std::move(nested.Bitmap);
}

void TPDFImageDecoder::ReadMasks(const TPDFDictionary& dictionary) {
  // A stencil, already marked, reads no masks.
  if (MaskKind != TPDFMaskKind::None) return;
  // /SMask wins over /Mask.
  if (auto soft = DecodeNestedMask(dictionary.GetValue("SMask"), true)) {
    MaskBitmap = std::move(soft);
    MaskKind = TPDFMaskKind::SoftMask;
    return;
  }
  // /Mask is either a mask image stream or an array of colour-key ranges; entries in the array
  // that are not numbers read as 0.
  TPDFObject* mask = LookupObject(dictionary.GetValue("Mask"));
  if (auto image = DecodeNestedMask(mask, false)) {
    MaskBitmap = std::move(image);
    MaskKind = TPDFMaskKind::MaskImage;
  } else if (auto* key = PdxCast<TPDFArray>(mask)) {
    for (int32_t i = 0; i < key->GetCount(); ++i) {
      auto* number = PdxCast<TPDFNumeric>(LookupObject(key->GetItem(i)));
      ColorKey.push_back(number ? number->GetValue() : 0.0);
    }
    MaskKind = TPDFMaskKind::ColorKey;
  }
}

void TPDFImageDecoder::ApplyFilters(const TPDFDictionary& dictionary) {
  TPDFObject* filter = LookupObject(dictionary.GetValue("Filter"));
  TPDFObject* parms = LookupObject(dictionary.GetValue("DecodeParms"));
  // /Filter and /DecodeParms may each be single or arrays; parameters pair with filters by index.
  std::vector<TPDFObject*> filters, parmList;
  if (auto* array = PdxCast<TPDFArray>(filter)) {
    for (int32_t i = 0; i < array->GetCount(); ++i) filters.push_back(LookupObject(array->GetItem(i)));
  } else if (filter) {
    filters.push_back(filter);
  }
  if (auto* array = PdxCast<TPDFArray>(parms)) {
    for (int32_t i = 0; i < array->GetCount(); ++i) parmList.push_back(LookupObject(array->GetItem(i)));
  } else if (parms) {
    parmList.push_back(parms);
  }
  // A chain longer than the limit applies no stage, and Data stays encoded.
  if (filters.size() > static_cast<size_t>(limits::kMaxFiltersPerStream)) return;
  sample_.Width = Width;
  sample_.Height = Height;
  // A sample size that cannot be worked out gives 0, and then no stage is capped.
  const size_t expected = static_cast<size_t>(ExpectedSampleBytes(sample_).value_or(0));
  // The budget is sized by the stored data. Each stage's limit is what remains, and it is charged
  // with that stage's output size.
  TPDFChainBudget budget(Data.size());
  for (size_t i = 0; i < filters.size(); ++i) {
    const auto* name = NameOf(filters[i]);
    // A filter entry that is not a name is skipped but still uses up its parameters' index.
    if (!name) continue;
    // Only the last stage yields the samples, so only it is held to their size.
    const size_t cap = i + 1 == filters.size() && expected > 0 ? expected : std::string::npos;
    ApplyFilter(*name, i < parmList.size() ? PdxCast<TPDFDictionary>(parmList[i]) : nullptr, cap,
                budget.StageLimit(Data.size()));
    budget.Spend(Data.size());
  }
}

void TPDFImageDecoder::ApplyFilter(const std::string& name, TPDFDictionary* parms, size_t cap, size_t chainLimit) {
  // npos results only when neither the samples nor the budget bound the stage.
  const size_t limit = std::min(cap, chainLimit);
  if (name == "LZWDecode" || name == "LZW") {
    TPDFLZWDecompressor lzw;
    lzw.EarlyChange = LzwEarlyChange(parms);
    const auto predictor = PredictorParms(parms);
    lzw.OutputLimit = PredictedSize(limit, predictor);
    // A failed predicted decode leaves Data empty.
    Data = predictor.Predictor > 1 ? lzw.DecompressWithParms(Data, predictor).value_or("") : lzw.Decompress(Data);
  } else if (name == "RunLengthDecode" || name == "RL") {
    Data = RunLengthDecode(Data, limit);
  } else if (name == "FlateDecode" || name == "Fl") {
    // Only a last stage (cap set) with no parameters, and so no predictor, may stay deflated. Data
    // then keeps its compressed input for TBandRows.
    deflated_ = !parms && cap != std::string::npos && InflatesInBands();
    if (deflated_) return;
    Data = parms ? InflateWithPredictor(Data, PredictorParms(parms), limit).value_or("") : InflateString(Data, limit);
  } else if (name == "ASCIIHexDecode" || name == "AHx") {
    // The brackets let the hex-string reader take the whole stream as one string.
    Data = HexStringToBytes("<" + Data + ">");
  } else if (name == "ASCII85Decode" || name == "A85") {
    Data = ASCII85DecodeString(Data);
  } else if (name == "DCTDecode" || name == "DCT") {
    // Image filters only note the filter and its parameters; DecodeImageFilter decodes Data later,
    // and a later one of these replaces an earlier one.
    imageFilter_ = TPDFImageFilter::DCT, imageParms_ = parms;
  } else if (name == "CCITTFaxDecode" || name == "CCF") {
    imageFilter_ = TPDFImageFilter::CCITTFax, imageParms_ = parms;
  } else if (name == "JBIG2Decode") {
    imageFilter_ = TPDFImageFilter::JBIG2, imageParms_ = parms;
  } else if (name == "JPXDecode") {
    imageFilter_ = TPDFImageFilter::JPX, imageParms_ = parms;
  }
}

void TPDFImageDecoder::ConvertSamples() {
  // Set first and cleared if conversion yields no bitmap.
  Ready = true;
  const bool stencil = MaskKind == TPDFMaskKind::Stencil;
  // A stencil inverts unless its /Decode already does: no /Decode gives true, and "[ 1 0 ]" gives
  // false.
  sample_.Invert = stencil != DecodeText.starts_with(kInvertedDecode);
  if (sample_.Space == TPDFImageSpace::DeviceRGB || sample_.Space == TPDFImageSpace::DeviceCMYK ||
      sample_.Space == TPDFImageSpace::DeviceN)
    sample_.InvertedComponents = InvertedComponents(DecodeText);
  if (sample_.Space == TPDFImageSpace::Indexed) {
    const std::vector<double> pair = DecodeValues(DecodeText);
    if (pair.size() >= 2) sample_.IndexDecode = {pair[0], pair[1]};
  }
  // A stencil is converted as one-channel grey.
  if (stencil) sample_.Space = TPDFImageSpace::DeviceGray;
  bool oneBit = false;
  Bitmap = ConvertReduced(oneBit);
  if (!Bitmap) {
    Ready = false;
    return;
  }
  HeldPixels = Bitmap->Width * Bitmap->Height;
  // The one-bit path takes the inversion into the bits.
  if (sample_.Space == TPDFImageSpace::DeviceGray || sample_.Space == TPDFImageSpace::Separation || stencil)
    DecodeText = "[ 0 1 ]";
  if (sample_.Space == TPDFImageSpace::DeviceRGB || sample_.Space == TPDFImageSpace::Lab)
    DecodeText = "[ 0 1 0 1 0 1 ]";
  // Compares against Data, which holds the full samples because colour keys never inflate in
  // bands.
  MakeColorKeyMask(Data);
  // A stencil is finished once reduced; a one-bit grey picture is drawn as it is.
  if (oneBit || stencil) return;
  PostConvert(*Bitmap);
  // A PNG is made only of an unmasked top-level picture that no output flag asks to keep.
  if (MaskKind == TPDFMaskKind::None && !IsMask && !EncodedOutput && !BitmapOutput) EncodeAsPng();
}

// A picture far larger than its place is converted a band of rows at a
// time, each band reduced to one row at once: never held at full size.
std::optional<TPDFSampleBitmap> TPDFImageDecoder::ConvertReduced(bool& oneBit) const {
  const int64_t fx = TargetFactor(Width, TargetWidth), fy = TargetFactor(Height, TargetHeight);
  const auto total = ExpectedSampleBytes(sample_);
  // With no reduction, or a sample size that cannot be worked out, the whole picture converts at
  // once.
  if ((fx == 1 && fy == 1) || !total) {
    auto bitmap = orv::pdx::ConvertSamples(Data, sample_);
    oneBit = bitmap && bitmap->Layout == TPDFPixelLayout::OneBit;
    return bitmap;
  }
  // A 3000-byte picture 100 rows high gives 30 bytes a row.
  const int64_t rowBytes = *total / Height;
  TPDFSampleImage band = sample_;
  TBandRows source(Data, deflated_, static_cast<size_t>(*total));
  TReducedBands out(fx, fy);
  // With Height 10 and fy 4, bands of 4, 4 and 2 rows are converted, and each becomes one of (10 +
  // 3) / 4 = 3 output rows.
  for (int64_t y = 0; y < Height; y += fy) {
    band.Height = std::min(fy, Height - y);
    auto converted = orv::pdx::ConvertSamples(source.Next(static_cast<size_t>(band.Height * rowBytes)), band);
    // A band that fails to convert fails the whole picture.
    if (!converted) return std::nullopt;
    oneBit = converted->Layout == TPDFPixelLayout::OneBit;
    out.Add(std::move(*converted), (Height + fy - 1) / fy);
  }
  return out.Take();
}

// Keys are compared with the samples as stored, whatever their depth and
// space; the key becomes a mask, which draws like any other.
void TPDFImageDecoder::MakeColorKeyMask(std::string_view samples) {
  if (MaskKind != TPDFMaskKind::ColorKey) return;
  // On success the key becomes an ordinary mask image; on failure MaskKind stays ColorKey.
  if (auto mask = ColorKeyMask(samples, sample_, ColorKey)) {
    MaskBitmap = std::move(mask);
    MaskKind = TPDFMaskKind::MaskImage;
  }
}

}  // namespace orv::pdx
