/*
 * Writes a placed graphic as a floating RTF picture-frame shape. The caller sets the image
 * settings first, then PlaceIn works out the display size from the box. AppendTo writes the shape
 * group with its box and anchor words and embeds the "pib" data from AppendPictureData. That data
 * is an enhanced metafile, a PNG picture's own bytes, or pixels from Pixels or RenderBitmap
 * encoded as JPEG, PNG or a bitmap WMF. CopyGraphic and KeptGraphic pass only bitmap, metafile,
 * JPEG and PNG picture graphics through.
 */
#include "ovRTFPicture.h"

#include <cmath>
#include <exception>

#include "Bitmap.h"
#include "CheckedMath.h"
#include "JpegImage.h"
#include "Metafile.h"
#include "Screen.h"
#include "ovPngPicture.h"
#include "ovRTFShapeConsts.h"
#include "ovRTFUtils.h"

namespace orv {
namespace {

// This closing record follows the hexadecimal data of every picture that has data.
constexpr std::string_view kEndRecord = "030000000000";

int Rounded(double value) { return SaturateRound<int>(value); }

}  // namespace

namespace {

void CheckWritable(const TGraphic& graphic) {
  // dynamic_cast also accepts classes derived from these four.
  if (!dynamic_cast<const TBitmap*>(&graphic) && !dynamic_cast<const TMetafile*>(&graphic) &&
      !dynamic_cast<const TJPEGImage*>(&graphic) && !dynamic_cast<const TovPngPicture*>(&graphic))
    throw EUnsupportedGraphics();
}

}  // namespace

bool WritesPixelsAsPng(const TovImageSettings& settings) {
  // All four must hold: PNG output, no scaling by source DPI, no transparency and 24-bit pixels.
  return settings.OutputImageFormat == TovOutputImageFormat::ifPNG && !settings.SizeFromSourceDPI &&
         !settings.Transparent && settings.ImagePixelFormat == TPixelFormat::pf24bit;
}

std::unique_ptr<TGraphic> CopyGraphic(const TGraphic& graphic) {
  // The class is checked before cloning, so an unsupported graphic throws before any copy is made.
  CheckWritable(graphic);
  return graphic.Clone();
}

std::unique_ptr<TGraphic> KeptGraphic(std::unique_ptr<TGraphic> graphic) {
  CheckWritable(*graphic);
  return graphic;
}

TovRTFPicture::TovRTFPicture(const TGraphic& graphic) : graphic_(&graphic) {}

void TovRTFPicture::PlaceIn(const TovRect& rect) {
  rect_ = rect;
  double width = graphic_->Width(), height = graphic_->Height();
  double boxWidth = rect.Right - rect.Left, boxHeight = rect.Bottom - rect.Top;
  // The scale is screen pixels per inch over the source DPI, e.g. 300 px at 300 dpi on a 96 ppi
  // screen gives 96 px. A source DPI of 0 or less keeps the scale at 1.
  if (settings_.SizeFromSourceDPI) {
    // The graphic's own resolution decides its size on the screen.
    double scale = settings_.SourceDPI > 0 ? double(ScreenPixelsPerInch()) / settings_.SourceDPI : 1.0;
    displayWidth_ = width * scale;
    displayHeight_ = height * scale;
  } else if (settings_.KeepAspect && width > 0 && height > 0 &&
             (settings_.NativeSize || width > boxWidth || height > boxHeight)) {
    double ratio = width / height;
    if (width > height) {
      displayWidth_ = boxWidth, displayHeight_ = boxWidth / ratio;
      // When fitting the width makes the picture too tall, fit the height instead. For example,
      // 400x300 in a 200x100 box first gives 200x150, then 133.33x100, which rounds to 133x100.
      if (displayHeight_ > boxHeight) displayHeight_ = boxHeight, displayWidth_ = boxHeight * ratio;
    } else {
      displayHeight_ = boxHeight, displayWidth_ = boxHeight * ratio;
      if (displayWidth_ > boxWidth) displayWidth_ = boxWidth, displayHeight_ = boxWidth / ratio;
    }
  } else {
    displayWidth_ = boxWidth;
    displayHeight_ = boxHeight;
  }
  displayWidth_ = std::round(displayWidth_);
  displayHeight_ = std::round(displayHeight_);
  // With source DPI the shape's box becomes the display size at the origin, and the position given
  // by the caller is dropped.
  if (settings_.SizeFromSourceDPI) rect_ = {0, 0, displayWidth_, displayHeight_};
}

std::unique_ptr<TBitmap> TovRTFPicture::RenderBitmap() const {
  if (graphic_->Empty()) return nullptr;
  try {
    // The bitmap is drawn at the display size only with source DPI; otherwise it is drawn at the
    // graphic's own size.
    bool stretched = settings_.SizeFromSourceDPI;
    int width = stretched ? Rounded(displayWidth_) : graphic_->Width();
    int height = stretched ? Rounded(displayHeight_) : graphic_->Height();
    auto bitmap = std::make_unique<TBitmap>(width, height, settings_.ImagePixelFormat);
    // A clear brush leaves the bitmap unfilled before drawing.
    if (brush_.Style != TBrushStyle::bsClear) bitmap->FillRect(0, 0, width, height, brush_.Color);
    // The brush colour doubles as the transparent colour, so transparency needs a brush colour the
    // graphic does not use.
    if (settings_.Transparent) {
      bitmap->SetCopyMode(TCopyMode::cmSrcAnd);
      bitmap->SetTransparent(true);
      bitmap->SetTransparentColor(brush_.Color);
    }
    if (stretched)
      bitmap->StretchDraw(0, 0, width, height, *graphic_);
    else
      bitmap->Draw(0, 0, *graphic_);
    return bitmap;
  } catch (const std::exception&) {
    return nullptr;  // an undrawable graphic becomes a picture without data
  }
}

const TBitmap* TovRTFPicture::Pixels(std::unique_ptr<TBitmap>& holder) const {
  const bool unchanged = WritesPixelsAsPng(settings_);
  // With unchanged settings a bitmap graphic is returned itself and holder stays empty; an empty
  // bitmap yields nullptr.
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(graphic_); unchanged && bitmap != nullptr)
    return bitmap->Empty() ? nullptr : bitmap;
  // A JPEG is rasterized once. Its pixels are used only if they keep the graphic's size; otherwise
  // holder is replaced by RenderBitmap's result below.
  if (unchanged && dynamic_cast<const TJPEGImage*>(graphic_) != nullptr && !graphic_->Empty()) {
    try {
      holder = graphic_->Rasterize();
    } catch (const std::exception&) {
      return nullptr;  // as RenderBitmap answers for an undrawable graphic
    }
    if (holder->Width() == graphic_->Width() && holder->Height() == graphic_->Height()) return holder.get();
  }
  holder = RenderBitmap();
  return holder.get();
}

std::unique_ptr<TMetafile> TovRTFPicture::RenderMetafile() const {
  int width = Rounded(displayWidth_), height = Rounded(displayHeight_);
  auto metafile = std::make_unique<TMetafile>(width, height);
  // Native size and source DPI stretch to the whole display size. Otherwise the graphic keeps its
  // own size, centred when asked: e.g. 150 px wide in a 200 px display gives x = 25, and a larger
  // graphic gives a negative offset.
  if (settings_.NativeSize || settings_.SizeFromSourceDPI) {
    metafile->StretchDraw(0, 0, width, height, *graphic_);
  } else {
    int x = settings_.Center ? Rounded((displayWidth_ - graphic_->Width()) / 2) : 0;
    int y = settings_.Center ? Rounded((displayHeight_ - graphic_->Height()) / 2) : 0;
    metafile->StretchDraw(x, y, x + graphic_->Width(), y + graphic_->Height(), *graphic_);
  }
  return metafile;
}

std::string TovRTFPicture::PictureData() const {
  std::string text;
  AppendPictureData(text, 0);
  return text;
}

void TovRTFPicture::AppendPictureData(std::string& out, size_t room) const {
  std::string text, header;
  std::vector<uint8_t> data;
  // Metafile output draws from the graphic directly, so it ignores the brush and transparency.
  if (settings_.OutputImageFormat == TovOutputImageFormat::ifMetafile) {
    text = "\\emfblip";
    data = RenderMetafile()->SaveToBytes();
  } else if (const auto* png = dynamic_cast<const TovPngPicture*>(graphic_); png && WritesPixelsAsPng(settings_)) {
    text = "\\pngblip";
    data = png->Png();
  } else {
    std::unique_ptr<TBitmap> holder;
    const TBitmap* bitmap = Pixels(holder);
    switch (settings_.OutputImageFormat) {
      case TovOutputImageFormat::ifJPEG: text = "\\jpegblip"; break;
      case TovOutputImageFormat::ifPNG: text = "\\pngblip"; break;
      // Any other output format becomes a WMF, whose header text from BitmapToWMF goes before the
      // hex data.
      default: text = "\\wmetafile8"; break;
    }
    // Without pixels the group keeps only its format word.
    if (!bitmap) {
      out += text;
      return;
    }
    switch (settings_.OutputImageFormat) {
      case TovOutputImageFormat::ifJPEG: data = BitmapToJPEG(*bitmap, settings_.JPEGQuality); break;
      case TovOutputImageFormat::ifPNG: data = BitmapToPNG(*bitmap, clNone); break;
      default: header = BitmapToWMF(*bitmap, data); break;
    }
  }
  // These two words follow every format word, metafile and PNG included.
  text += "\\picbmp\\picbpp4 " + header;
  // Each byte becomes two hex characters, so 1000 bytes need 2000. With the end record and the
  // caller's room added, the appends below and the caller's tail fit without reallocating.
  out.reserve(out.size() + text.size() + data.size() * 2 + kEndRecord.size() + room);
  out += text;
  AppendHex(out, data);
  out += kEndRecord;
}

std::string TovRTFPicture::WriteTo() {
  std::string text;
  AppendTo(text);
  return text;
}

void TovRTFPicture::AppendTo(std::string& text) {
  // The same twips values serve as both the picture's size and its goal size.
  std::string width = Twips(rect_.Right - rect_.Left), height = Twips(rect_.Bottom - rect_.Top);
  const char* behind = settings_.BehindText ? "1" : "0";
  // From the page's corner (posrelh and posrelv 1: the page), or from the
  // column and the paragraph the picture stands in.
  const std::string anchor = settings_.FromPageCorner ? "\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore" +
                                                            ShapeProperty("posrelh", "1") + ShapeProperty("posrelv", "1")
                                                      : "\\shpbxcolumn\\shpbxignore\\shpbypara\\shpbyignore";
  // The tail closes the \sv, \sp and \pict groups, adds the shape properties, then closes \shpinst
  // and \shp.
  const std::string tail = "}}}" + ShapeProperty("pibFlags", "2") + ShapeProperty("fRecolorFillAsPicture", "0") +
                           ShapeProperty("fUseShapeAnchor", "0") + ShapeProperty("fLine", "0") +
                           ShapeProperty("fBehindDocument", behind) + ShapeProperty("fLayoutInCell", "1") + "}}";
  // The box is written in twips from rect_, as PlaceIn left it.
  text += "{\\shp{\\*\\shpinst\\shpleft" + Twips(rect_.Left) + "\\shptop" + Twips(rect_.Top) + "\\shpright" +
          Twips(rect_.Right) + "\\shpbottom" + Twips(rect_.Bottom) +
          "\\shpfhdr0" + anchor + "\\shpwr3\\shpwrk0\\shpfblwtxt" + behind + "\\shpz0" +
          ShapeProperty("shapeType", "75") + ShapeProperty("fFlipH", "0") + ShapeProperty("fFlipV", "0") +
          "{\\sp{\\sn pib}{\\sv{\\pict\\picw" + width + "\\pich" + height + "\\picwgoal" + width + "\\pichgoal" +
          height;
  // The tail's length is passed as room so that appending it stays within the reserved space.
  AppendPictureData(text, tail.size());
  text += tail;
}

}  // namespace orv
