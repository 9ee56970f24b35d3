/*
 * A sprite pairs a cached texture with a region of it, and Draw turns the two into one ImageDraw
 * stretched over the content size. Changing the image or region resets the content size, so a
 * caller wanting another size sets it afterwards. The nine-slice centre depends on the region, so
 * it is worked out again after either change.
 */
#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {
namespace {
// std::clamp passes NaN through, so non-finite values become 0 before they reach it.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

Sprite::Sprite() { SetAnchorPoint({0.5f, 0.5f}); }

SpritePtr Sprite::Create() { return Make<Sprite>(); }

SpritePtr Sprite::Create(const std::string& path) {
  auto s = Make<Sprite>();
  if (!s->Load(path)) return nullptr;
  return s;
}

SpritePtr Sprite::CreateWithRect(const std::string& path, const Rect& rect) {
  auto s = Create(path);
  if (s) s->SetTextureRect(rect);
  return s;
}

SpritePtr Sprite::CreateNineSlice(const std::string& path, const Rect& capInsets) {
  auto s = Create(path);
  if (s) s->SetCapInsets(capInsets);
  return s;
}

bool Sprite::Load(const std::string& path) {
  TexturePtr tex = TextureCache::GetInstance().AddImage(path);
  if (!tex) {
    Log("Sprite: cannot show image '%s'", path.c_str());
    return false;
  }
  texture_ = std::move(tex);
  rect_ = Rect(0, 0, static_cast<float>(texture_->width), static_cast<float>(texture_->height));
  SetContentSize(rect_.size);
  return true;
}

bool Sprite::SetTexture(const std::string& path) {
  if (!Load(path)) return false;
  if (nineSlice_) SetCapInsets(capAsked_);
  return true;
}

const std::string& Sprite::GetTexturePath() const {
  // Static because the caller gets a reference, which must outlive this call.
  static const std::string kNone;
  return texture_ ? texture_->fullPath : kNone;
}

// Parts outside the image are cut off, not shifted inside. On a 64x32 image, (50, -4, 30, 20)
// becomes (50, 0, 14, 16). Using x0 and y0 as lower bounds for the far edges keeps the size from
// going negative.
Rect Sprite::ClampToImage(const Rect& r) const {
  float w = texture_ ? static_cast<float>(texture_->width) : 0.0f;
  float h = texture_ ? static_cast<float>(texture_->height) : 0.0f;
  float x0 = std::clamp(Finite(r.MinX()), 0.0f, w);
  float y0 = std::clamp(Finite(r.MinY()), 0.0f, h);
  float x1 = std::clamp(Finite(r.MinX()) + std::max(0.0f, Finite(r.size.width)), x0, w);
  float y1 = std::clamp(Finite(r.MinY()) + std::max(0.0f, Finite(r.size.height)), y0, h);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

void Sprite::SetTextureRect(const Rect& rect) {
  if (!texture_) {
    Log("Sprite::SetTextureRect: sprite %llu has no image", (unsigned long long)GetId());
    return;
  }
  Rect clamped = ClampToImage(rect);
  if (!(clamped == rect))
    Log("Sprite::SetTextureRect: region (%g, %g, %g, %g) of '%s' clamped to the %dx%d image",
        rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, texture_->fullPath.c_str(),
        texture_->width, texture_->height);
  rect_ = clamped;
  SetContentSize(rect_.size);
  // Must follow the rect_ assignment, since SetCapInsets clamps against rect_.
  if (nineSlice_) SetCapInsets(capAsked_);
}

void Sprite::SetCapInsets(const Rect& centre) {
  // Kept unclamped, so a centre cut short by a small region regains its full size on a larger one.
  capAsked_ = centre;
  const float w = rect_.size.width, h = rect_.size.height;
  Rect c = centre;
  // The negated test catches zero, negative and non-finite sizes alike. A 30x30 region then gets
  // (10, 10, 10, 10).
  if (!(Finite(c.size.width) > 0) || !(Finite(c.size.height) > 0))
    c = Rect(w / 3, h / 3, w / 3, h / 3);
  float x0 = std::clamp(Finite(c.MinX()), 0.0f, w);
  float y0 = std::clamp(Finite(c.MinY()), 0.0f, h);
  float x1 = std::clamp(Finite(c.MinX()) + Finite(c.size.width), x0, w);
  float y1 = std::clamp(Finite(c.MinY()) + Finite(c.size.height), y0, h);
  centre_ = Rect(x0, y0, x1 - x0, y1 - y0);
  nineSlice_ = true;
}

void Sprite::Draw(Canvas& canvas, const Transform& world, uint8_t opacity, Color3B color) const {
  if (!texture_) return;
  ImageDraw d;
  d.path = texture_->fullPath;
  d.source = rect_;
  d.size = GetContentSize();
  d.world = world;
  d.color = color;
  d.opacity = opacity;
  d.flipX = flipX_;
  d.flipY = flipY_;
  d.gray = gray_;
  d.blend = blend_;
  if (nineSlice_) {
    // Caps are distances inward from the region's edges: with a width of 30 and a centre from 10
    // to 18, left is 10 and right is 12.
    d.capLeft = centre_.MinX();
    d.capTop = centre_.MinY();
    d.capRight = rect_.size.width - centre_.MaxX();
    d.capBottom = rect_.size.height - centre_.MaxY();
  }
  canvas.DrawImage(d);
}

}  // namespace engine
