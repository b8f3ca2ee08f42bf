#pragma once

#include <cstddef>
#include <cstdint>

// Every bound the engines place on hostile input lives here, so that each
// layer uses the same numbers and each has one test that crosses it. The
// groups follow the layers, from the platform up.
namespace orv::limits {

// ---- Platform: pictures, glyph outlines, metafiles ----

// Image samples: width × height × components.
inline constexpr uint64_t kMaxImagePixels = 1ull << 28;
inline constexpr int kMaxImageSide = 1 << 16;

// Whether a picture of these sides fits the budget. A side of 0 fits (an
// empty picture); callers that need pixels ask for them first. The product
// of two sides within kMaxImageSide cannot overflow.
constexpr bool ImageSizeFits(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxImagePixels;
}

// Whether a picture of these sides and samples a pixel fits the budget, which
// counts samples.
constexpr bool ImageSamplesFit(int64_t width, int64_t height, int64_t samplesPerPixel) {
  return samplesPerPixel > 0 && ImageSizeFits(width, height) &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <=
             kMaxImagePixels / static_cast<uint64_t>(samplesPerPixel);
}

// Glyph outlines kept for measuring character boxes.
inline constexpr size_t kMaxCachedGlyphOutlines = 1u << 14;
// Colours the GIF quantizer's tree keeps apart while a picture is read; past
// them the newest branches merge at once, so a photograph costs no more.
inline constexpr int kMaxQuantizerLeaves = 4096;
// Recorded metafiles (EMF, WMF, EMF+): a recording stops adding records at
// this many or this many bytes of them, and a metafile read back holds no
// more; nor more points in one path record.
inline constexpr size_t kMaxMetafileRecords = size_t{1} << 22;
inline constexpr size_t kMaxMetafileBytes = size_t{256} << 20;
inline constexpr size_t kMaxMetafilePathPoints = size_t{1} << 20;

// ---- PDF documents (both engines' object layers) ----

// Arrays and dictionaries nested deeper than this parse as an error object.
inline constexpr int kMaxObjectNesting = 256;
// Filters applied to one stream.
inline constexpr int kMaxFiltersPerStream = 16;
// Decoded stream data may grow to this ratio of its encoded size, but never
// below the floor and never past the absolute cap.
inline constexpr uint64_t kDecodeRatio = 1024;
inline constexpr uint64_t kDecodeFloor = 64ull << 20;     // 64 MiB
inline constexpr uint64_t kDecodeCap = 1ull << 30;        // 1 GiB

// Budget for decoding a stream of the given encoded size.
constexpr uint64_t DecodeBudget(uint64_t encodedSize) {
  uint64_t scaled = encodedSize > kDecodeCap / kDecodeRatio ? kDecodeCap : encodedSize * kDecodeRatio;
  uint64_t budget = scaled < kDecodeFloor ? kDecodeFloor : scaled;
  return budget > kDecodeCap ? kDecodeCap : budget;
}

// A colour profile larger than this is not applied (the largest printing
// profiles in use hold a few MiB).
inline constexpr size_t kMaxColorProfileBytes = 16u << 20;

// Predictor rows of the Flate and LZW filters: components per pixel, bits per
// component and bytes per row.
inline constexpr int kMaxColorComponents = 32;
inline constexpr int kMaxBitsPerComponent = 16;
inline constexpr int64_t kMaxPredictorRowBytes = 1 << 24;
// Cross-reference sections followed through /Prev.
inline constexpr int kMaxXRefSections = 4096;
// The highest object number a cross-reference section may name (other
// readers stop at 2^23 - 1 too); numbers past the file size are real.
inline constexpr int32_t kMaxObjectNumber = (1 << 23) - 1;
// Page-tree levels.
inline constexpr int kMaxPageTreeDepth = 64;
// Indirect objects whose fetch may wait on one another (a stream's /Length,
// an object stream, a reference met while parsing).
inline constexpr int kMaxFetchNesting = 64;
// Bytes searched either side of a cross-reference offset that misses its
// object header (producers that count line ends wrongly miss by a few).
inline constexpr int64_t kMaxObjectOffsetSlip = 64;
// Object headers a rebuild of a damaged cross-reference keeps from its scan.
inline constexpr size_t kMaxScannedObjects = size_t{1} << 22;
// Bytes after a stream's /Length looked at for the end of its object when
// "endstream" does not follow: a misspelt keyword, "endobj" and the next
// object's header.
inline constexpr size_t kObjectEndProbe = 64;
// Bytes searched backwards from the end of the file for "startxref" before the
// whole file is searched.
inline constexpr int kStartXRefWindow = 1024;
// Pro engine: whole files held in memory; cross-reference offsets are 32-bit.
inline constexpr int64_t kMaxProDocumentSize = 0x7FFFFFFF;
// Pro engine: arrays and dictionaries inside one object that are decrypted.
inline constexpr int kMaxDecryptDepth = 256;
// Pro engine: entries of one section of a binary CMap.
inline constexpr uint32_t kMaxCMapSectionEntries = 65535;
// Pro engine: damage of one kind a document's report counts; past it the
// report only says there was more.
inline constexpr uint32_t kMaxDamageCount = 1'000'000;

// ---- Codecs ----

// Scans of one progressive JPEG (encoders write about ten); each scan may
// walk every block of the image.
inline constexpr int kMaxJpegScans = 64;

// Bi-level (JBIG2) images: pixels of all bitmaps one decode makes together,
// per byte of its data (about the best the arithmetic coder packs into a
// byte), never fewer than the floor nor more than the cap; and bytes read
// past the end of the data before it counts as cut short (coders that ran
// out of data would otherwise read zeros forever).
inline constexpr uint64_t kJbig2PixelsPerByte = 1ull << 18;
inline constexpr uint64_t kJbig2PixelFloor = 1ull << 24;
inline constexpr uint64_t kMaxJbig2Pixels = 1ull << 28;
inline constexpr int64_t kMaxJbig2ReadsPastEnd = 1 << 16;

constexpr uint64_t Jbig2PixelBudget(uint64_t dataSize) {
  if (dataSize >= kMaxJbig2Pixels / kJbig2PixelsPerByte) return kMaxJbig2Pixels;
  const uint64_t scaled = dataSize * kJbig2PixelsPerByte;
  return scaled < kJbig2PixelFloor ? kJbig2PixelFloor : scaled;
}

// JBIG2 symbols and halftones: pixels placed (symbol instances, halftone
// cells) per pixel of the decode's bitmap budget, each placement costing at
// least one (a symbol instance or a height class, kJbig2WorkPerPlacement);
// and patterns one dictionary may hold.
inline constexpr uint64_t kJbig2WorkPerPixel = 16;
// A placement (a symbol instance, a height class) costs at least this much
// work, whatever it places: the integers decoded for it cost about what this
// many pixels do, and a coder past the end of its data decodes integers
// from few bytes.
inline constexpr int64_t kJbig2WorkPerPlacement = 256;
inline constexpr uint64_t kMaxJbig2Patterns = 1ull << 16;
// JBIG2 text-region positions past this are of no picture: a run of huge
// deltas ends here rather than overflowing.
inline constexpr int64_t kMaxJbig2Coordinate = int64_t{1} << 40;

// A JPEG 2000 image may claim this many samples (pixels times components)
// per byte of its data, above a floor and within the image budget: the codec
// allocates every sample before it reads any.
inline constexpr uint64_t kJpxSamplesPerByte = 1ull << 13;
inline constexpr uint64_t kJpxSampleFloor = 1ull << 24;

constexpr uint64_t JpxSampleBudget(uint64_t dataSize) {
  if (dataSize >= kMaxImagePixels / kJpxSamplesPerByte) return kMaxImagePixels;
  const uint64_t scaled = dataSize * kJpxSamplesPerByte;
  return scaled < kJpxSampleFloor ? kJpxSampleFloor : scaled;
}

// ---- Pro engine images ----

// Colour spaces nested in an Indexed base (an Indexed base may not itself be
// Indexed, so a cycle ends here).
inline constexpr int kMaxIndexedBaseDepth = 4;
// The highest palette index an Indexed space may name.
inline constexpr int32_t kMaxIndexedHival = 255;
// "EI" candidates inflated while looking for the end of Flate inline data;
// past them the plain search for "EI" decides.
inline constexpr int kMaxInlineEndCandidates = 64;
// Output the first of several inline filters may give while the data's end
// is sought: this many times the picture's sample size, plus the floor.
inline constexpr uint64_t kInlineStageRatio = 4;
inline constexpr size_t kInlineStageFloor = size_t{1} << 20;
// Tokens read from one inline image header, and from one array in it.
inline constexpr size_t kMaxInlineHeaderTokens = 4096;

// ---- Canvas ----

// Glyph coverage masks kept while one page is drawn. More masks or bytes
// than these empty the cache; a glyph whose mask would have more pixels is
// filled as a path.
inline constexpr size_t kMaxGlyphMasks = 4096;
inline constexpr size_t kMaxGlyphMaskBytes = size_t{32} << 20;
inline constexpr uint64_t kMaxGlyphMaskPixels = 256 * 256;
// A path stroked under a matrix that stretches one axis more keeps its
// straight pieces, a curve in at most so many, to stroke each at the pen's
// width across it; a path of more pieces is stroked at their mean width.
inline constexpr int kMaxCurvePieces = 32;
inline constexpr size_t kMaxStrokePieces = size_t{1} << 18;

// ---- Rendering (both engines' content interpreters, then the pro renderer) ----

// Form XObjects and annotation appearances nested inside each other.
inline constexpr int kMaxXObjectDepth = 32;
// Colour-space bases, function sub-functions and similar reference walks.
inline constexpr int kMaxReferenceDepth = 32;
// q nested inside q; deeper saves and their restores are dropped.
inline constexpr int kMaxSaveDepth = 4096;
// Operators run for one page before the rest of its content is dropped.
inline constexpr uint64_t kMaxOperatorsPerPage = 20'000'000;
// Operands no operator consumed, kept on one content's stack; the oldest
// half goes when it is full.
inline constexpr size_t kMaxContentOperands = 1u << 16;
// Pieces (triangles, lattice cells, patches) of a shading mesh the pro
// renderer keeps as the area the mesh paints; the points of later pieces
// add their box instead.
inline constexpr size_t kMaxShadingMeshPieces = size_t{1} << 16;
// Colours of a shading the pro renderer averages into the one it paints in.
inline constexpr size_t kMaxShadingSamples = 256;
// A tiling pattern's ink is measured on a picture of its step at the
// device's scale, at most this many pixels a side (a larger step is
// measured at a smaller scale), with at most this many copies of its cell
// along each side (cells larger than their step overlap).
inline constexpr int kMaxTilingPictureSide = 256;
inline constexpr int kMaxTilingCellCopies = 4;
// Values on a calculator function's stack (the pro engine's keeps what a
// program leaves between evaluations); a push onto a full stack drops the
// bottom value.
inline constexpr size_t kMaxCalculatorStack = 1000;
// Steps (numbers, operators, procedures, if and ifelse) of a calculator
// function's program; a longer program fails every evaluation. An evaluation
// takes each step at most once, so this bounds its work too (tint
// transforms take a few hundred steps).
inline constexpr size_t kMaxCalculatorSteps = 1u << 20;
// Bytes of a calculator function's program, braces included, that the free
// engine keeps; a longer program makes no function (tint transforms take a
// few hundred bytes).
inline constexpr size_t kMaxCalculatorProgram = 1u << 16;
// Functions in one stitching function's tree, however they share objects.
inline constexpr int kMaxFunctionTreeSize = 4096;
// Entries of a tint cache (a Separation or DeviceN space's in the pro engine,
// a calculator function's in the free engine) before it starts afresh.
inline constexpr size_t kMaxTintCacheEntries = 1000;
// Distinct pixel colours a DeviceN picture keeps converted before it starts
// afresh (the pro engine), or slots of the free engine's table of them.
inline constexpr size_t kMaxPictureTintColors = 1 << 16;
// Distinct sample values of one picture converted through its tint
// transform as they are and kept (every value of two inks): a transform
// may be a program of thousands of steps, and a picture may hold millions
// of colours. Later values the grid cannot hold convert each time.
inline constexpr size_t kMaxExactPictureTints = 1 << 16;
// Of those, the first ones a picture meets, against which the grid of
// converted points is checked before any value is read off it: past them,
// a picture whose grid holds their colours reads new values off the grid.
inline constexpr size_t kPictureTintsBeforeGrid = 1 << 12;
// Converted points of that grid: 32 along each of three inks, 13 of four,
// 5 of six; a grid of more inks (5 points an ink) converts the points its
// picture's colours need, up to this many, then every value.
inline constexpr size_t kMaxTintGridPoints = 1 << 15;
// Decoded image XObjects a rendering keeps before it empties its cache.
inline constexpr int64_t kMaxImageCacheBytes = 100'000'000;
// Pixels of the pictures one rendered page decodes, as held after their
// reduction to the size they are drawn at (a full page of 600 dpi pictures
// with masks fits); a page past it fails.
inline constexpr int64_t kMaxPagePictureHeldPixels = 1ll << 27;

// Fonts of the pro renderer.
// Codes one cmap subtable may map: overlapping segments of a damaged font
// could otherwise claim billions.
inline constexpr size_t kMaxTrueTypeCmapCodes = 1u << 17;
// Composite glyphs nested inside composite glyphs.
inline constexpr int kMaxCompositeGlyphDepth = 8;
// Faces of an embedded TrueType collection whose names are compared with
// the font's name; a face further on is not looked for (real collections
// hold a few).
inline constexpr uint32_t kMaxCollectionFacesSearched = 64;
// An installed font's data read at once (100 MiB).
inline constexpr uint64_t kMaxInstalledFontSize = 104'857'600;
// TrueType glyph points, all glyphs of a font together: at least this many,
// or this many for each byte of the font.
inline constexpr size_t kMinTrueTypePointBudget = size_t{1} << 18;
inline constexpr size_t kTrueTypePointsPerByte = 16;
// One TrueType glyph's contours and points; past them the glyph is left
// out, as font engines refuse 4,095 contours. Real glyphs hold a few
// hundred points; a damaged glyph claims up to 65,536.
inline constexpr int kMaxTrueTypeGlyphContours = 4094;
inline constexpr uint32_t kMaxTrueTypeGlyphPoints = 32768;
// One TrueType glyph's outline: its commands and the glyphs it is made of,
// composite parts included.
inline constexpr size_t kMaxGlyphOutlineCommands = size_t{1} << 17;
inline constexpr int kMaxCompositeGlyphParts = 1024;
// Glyphs one coverage table of an installed face's vertical forms may name:
// a face has at most 65,536, a damaged range could repeat them.
inline constexpr size_t kMaxVerticalForms = 65536;
// Steps one read of those forms may take (features, lookup indices,
// subtables and covered glyphs together): a damaged table's counts can name
// billions, a real face's vertical forms take a few thousand.
inline constexpr size_t kMaxVerticalFormsWork = size_t{1} << 20;
// Type 1 charstrings: nested charstring runs (glyph, subroutines, accent
// parts) of one glyph, and operators and numbers one glyph may execute,
// subroutine loops included.
inline constexpr int kMaxType1RunDepth = 10;
inline constexpr int kMaxType1OpsPerGlyph = 100'000;
// A Type 1 cleartext number with an exponent is written out in plain
// decimals of at most this many characters; a longer one reads as 0.
inline constexpr size_t kMaxPlainDecimalLength = 64;
// CFF programs and Type 2 charstrings: nested subroutine calls and accent
// parts under one glyph program (the format allows 10 levels); operators and
// numbers one glyph may execute, its subroutines included; operands one
// charstring keeps (the format's own limit is 48; some producers exceed it),
// further numbers being dropped.
inline constexpr int kMaxType2CallDepth = 10;
inline constexpr int kMaxType2OpsPerGlyph = 100'000;
inline constexpr size_t kMaxType2Operands = 513;
// Bytes of INDEX entries one CFF program may copy (each entry counting one
// more), per byte of the program and at the least: font DICTs pointing at
// one large Subrs INDEX would copy it again for each.
inline constexpr int64_t kCFFReadBudgetPerByte = 4;
inline constexpr int64_t kMinCFFReadBudget = 1 << 16;

// ---- Free engine ----

// Lexer tokens (names, strings, numbers) longer than this are cut.
inline constexpr size_t kMaxTokenLength = 64ull << 20;
// Objects of parsed object streams kept for later fetches.
inline constexpr size_t kMaxCachedStreamObjects = 1u << 20;
// Samples of one sampled function (outputs × the product of the sizes).
inline constexpr uint64_t kMaxFunctionSamples = 1ull << 24;
// Embedded font programs and CMaps.
inline constexpr uint64_t kMaxFontProgramSize = 64ull << 20;
// Bytes of one token of a CMap program; longer ones are cut. A ToUnicode
// destination string holds up to 512 bytes (ISO 32000-1, 9.10.3): 1024 hex
// digits in their brackets.
inline constexpr size_t kMaxCMapToken = 2 + 2 * 512;
// Code-space ranges kept from one CMap (each code of a hex string is tried
// against them; real CMaps have a handful).
inline constexpr size_t kMaxCodeSpaceRanges = 256;
// CMap files below one that a chain of "usecmap" reaches (the installed set
// goes one deep: a -V map over its -H map).
inline constexpr int kMaxUseCMapDepth = 8;
// The largest code a CMap's mapping sections keep: every code of four
// bytes, the longest a show string's codes may be (ISO 32000-1, 9.7.6.2),
// held unsigned (UTF-16 surrogate pairs and UTF-8 codes of four bytes lie
// past 31 bits).
inline constexpr int64_t kMaxCMapCode = UINT32_MAX;
// The highest CID a composite font's widths name: CIDs are 16-bit (Adobe
// Technical Note 5014); width entries past it are left out.
inline constexpr int64_t kMaxCID = 0xFFFF;
// Bytes the JBIG2 decoder of the free engine may hold for one image: the
// floor, and this many times the bytes of the bitmap the image dictionary
// claims (a page bitmap, a region's, symbols). A few bytes of data may claim
// a page of gigabytes.
inline constexpr uint64_t kJbig2HeldBytesFloor = 16ull << 20;
inline constexpr uint64_t kJbig2HeldBytesPerBitmapByte = 4;

constexpr uint64_t Jbig2HeldBytes(uint64_t claimedPixels) {
  const uint64_t bitmapBytes = (claimedPixels < kMaxImagePixels ? claimedPixels : kMaxImagePixels) / 8 + 1;
  return kJbig2HeldBytesFloor + kJbig2HeldBytesPerBitmapByte * bitmapBytes;
}
// UTF-16 units of text one glyph name gives ("uni" groups and ligature
// components): real ligature names give a few, decomposed ones a few dozen;
// the rest of a longer name is left out.
inline constexpr size_t kMaxGlyphNameText = 128;
// Glyphs shown on one page (a dense page holds some ten thousand); the rest
// of its text is dropped.
inline constexpr uint64_t kMaxGlyphsPerPage = 1'000'000;
// Pixels of the pictures one page may hand to the document (a 600 dpi scan of
// a large page fits); pictures past it are left out.
inline constexpr uint64_t kMaxPagePicturePixels = 1ull << 27;
// Characters of a page's lines looked at to place glyphs drawn inside a
// line after the text around them; past it such glyphs join as others do.
inline constexpr uint64_t kMaxInLineSearchPerPage = 1ull << 22;
// Blank space one gap of a page is filled with, in points: the tallest page
// Word lays out (22 inches); a taller gap is still one page of blank lines,
// so a page claiming a huge height writes no more than its content.
inline constexpr double kMaxBlankFillerPoints = 22 * 72;
// Form XObjects one page may run, forms drawn inside forms included: a few
// forms drawing each other many times over would otherwise multiply.
inline constexpr int kMaxFormRunsPerPage = 100'000;

// ---- Applications, outside programs and services ----

// Bytes read from one outside program's output.
inline constexpr uint64_t kMaxCommandOutput = 64ull << 20;
// A run of an outside program longer than this is ended and counts as failed.
inline constexpr int kToolRunTimeoutMs = 60'000;
// A password read by pdfi.bin from its standard input ("-upw -").
inline constexpr size_t kMaxToolPasswordInput = 4096;
// The registry file; a larger one reads as an empty registry.
inline constexpr uint64_t kMaxRegistryFileSize = 1ull << 20;
// The maker's web service: answer body size and the time one request may take
// to connect and, in all, to finish.
inline constexpr size_t kMaxServiceAnswer = 64ull << 10;
inline constexpr int kServiceConnectTimeoutMs = 10'000;
inline constexpr int kServiceRequestTimeoutMs = 30'000;
// Pro edition batch conversion: one run of the engine program on one
// document; past it the engine is ended and the row fails, so a document
// that hangs the engine cannot stall the batch or the window's close.
inline constexpr int kEngineRunTimeoutMs = 30 * 60'000;

}  // namespace orv::limits
