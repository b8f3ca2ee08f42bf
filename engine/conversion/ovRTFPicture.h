#pragma once

#include <memory>
#include <string>

#include "GraphicsTypes.h"
#include "ovConvUtils.h"
#include "ovRTFElement.h"
#include "ovWriterClasses.h"

namespace orv {

class TBitmap;
class TGraphic;
class TMetafile;

// Whether pictures written with these settings are their pixels in a PNG,
// unchanged: drawn unscaled and opaque on a true-colour bitmap.
bool WritesPixelsAsPng(const TovImageSettings& settings);

// A placed picture: a floating picture-frame shape (type 75) whose "pib"
// property holds the picture data in the format of the image settings.
// Lengths are screen pixels.
class TovRTFPicture : public TovRTFElement {
 public:
  // The graphic (owned by the writer's picture list) must outlive the
  // picture.
  explicit TovRTFPicture(const TGraphic& graphic);

  uint8_t GetElementType() const override { return 5; }
  void SetImageSettings(const TovImageSettings& settings) { settings_ = settings; }
  // Takes the shape's box and derives the display size from it, the
  // graphic's size and the image settings; set the settings first.
  void PlaceIn(const TovRect& rect);
  void SetBrush(const TBrush& brush) { brush_ = brush; }
  void SetPictureIndex(int index) { pictureIndex_ = index; }

  const TovRect& Rect() const { return rect_; }
  double DisplayWidth() const { return displayWidth_; }
  double DisplayHeight() const { return displayHeight_; }
  int PictureIndex() const { return pictureIndex_; }

  // The graphic on a bitmap filled with the brush; nullptr when the graphic
  // is empty or cannot be drawn.
  std::unique_ptr<TBitmap> RenderBitmap() const;
  // The pixels the data is made from: RenderBitmap's, or where it would only
  // copy the graphic pixel for pixel into a PNG (drawn unscaled and opaque on
  // a true-colour bitmap) the graphic's own, which spares a scan a second,
  // true-colour copy. holder keeps what was drawn; nullptr without pixels.
  const TBitmap* Pixels(std::unique_ptr<TBitmap>& holder) const;
  // The graphic in an enhanced metafile of the display size.
  std::unique_ptr<TMetafile> RenderMetafile() const;
  // The picture's format word, its data as hexadecimal text and the
  // closing "030000000000".
  std::string PictureData() const;
  // PictureData appended to text, which is sized once for it and room more
  // bytes: the hexadecimal text of a page-sized picture is written in place.
  void AppendPictureData(std::string& text, size_t room) const;

  std::string WriteTo() override;
  void AppendTo(std::string& text) override;

 private:
  TovImageSettings settings_;
  double displayWidth_ = 0;
  TovRect rect_;
  TBrush brush_;
  int pictureIndex_ = -1;
  double displayHeight_ = 0;
  const TGraphic* graphic_;
};

// The copy the writer keeps of a graphic handed to AddImage: bitmaps,
// metafiles and JPEG images; any other class raises EUnsupportedGraphics.
std::unique_ptr<TGraphic> CopyGraphic(const TGraphic& graphic);
// The same graphic kept as it is, under the same rule.
std::unique_ptr<TGraphic> KeptGraphic(std::unique_ptr<TGraphic> graphic);

}  // namespace orv
