// An image on screen. A sprite shows a region of one image (the whole image unless cut to a
// rectangle) stretched over its content size; it starts as large as that region, anchored at its
// centre. Images come from the texture cache, so only their header is ever read here.
//
// Regions are in image pixels with the origin at the image's top-left corner, as the file stores
// them. A nine-slice sprite keeps its corners at their pixel size when stretched: its cap insets
// name the middle part (in region pixels, top-left origin) that stretches, the edges stretching
// along one axis only.
//
// Flipping mirrors the image only; children and the node's transform are not mirrored. The grey
// flag asks the renderer to show the image in greyscale (a disabled or locked look).
#pragma once

#include <memory>
#include <string>

#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/TextureCache.h"

namespace engine {

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

class Sprite : public Node {
 public:
  Sprite();
  const char* TypeName() const override { return "Sprite"; }

  // A sprite without an image: it draws nothing until SetTexture gives it one.
  static SpritePtr Create();
  // The whole image at `path` (resolved through the search paths); nullptr and a log line when
  // the image is missing or unreadable.
  static SpritePtr Create(const std::string& path);
  // The region `rect` of the image, clamped to the image.
  static SpritePtr CreateWithRect(const std::string& path, const Rect& rect);
  // A nine-slice sprite over the whole image; an empty `capInsets` stretches the middle third.
  static SpritePtr CreateNineSlice(const std::string& path, const Rect& capInsets);

  // Shows the whole of another image and takes its size. On failure (logged) the sprite keeps
  // its current image and returns false.
  bool SetTexture(const std::string& path);
  TexturePtr GetTexture() const { return texture_; }
  // The image's full path, or "" when the sprite has none.
  const std::string& GetTexturePath() const;

  // Shows another region of the current image (clamped to it) and takes its size.
  void SetTextureRect(const Rect& rect);
  Rect GetTextureRect() const { return rect_; }

  void SetFlippedX(bool flip) { flipX_ = flip; }
  void SetFlippedY(bool flip) { flipY_ = flip; }
  bool IsFlippedX() const { return flipX_; }
  bool IsFlippedY() const { return flipY_; }

  void SetGray(bool gray) { gray_ = gray; }
  bool IsGray() const { return gray_; }

  // Turns nine-slice drawing on with `centre` as the stretching part (clamped to the region; an
  // empty rectangle takes the middle third). SetContentSize then stretches the middle only.
  void SetCapInsets(const Rect& centre);
  void ClearCapInsets() { nineSlice_ = false; }
  bool IsNineSlice() const { return nineSlice_; }
  // The stretching part in region pixels (meaningful while IsNineSlice()).
  Rect GetCapInsets() const { return centre_; }

  BlendFunc GetBlendFunc() const { return blend_; }
  void SetBlendFunc(BlendFunc blend) { blend_ = blend; }

  void Draw(Canvas& canvas, const Transform& world, uint8_t opacity, Color3B color) const override;

 private:
  bool Load(const std::string& path);
  Rect ClampToImage(const Rect& r) const;

  TexturePtr texture_;
  Rect rect_;
  bool flipX_ = false, flipY_ = false;
  bool gray_ = false;
  bool nineSlice_ = false;
  Rect centre_;    // clamped to the region
  Rect capAsked_;  // as given, applied again when the region changes
  BlendFunc blend_;
};

}  // namespace engine
