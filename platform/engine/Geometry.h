// Plain value types of the 2D engine: points, sizes, rectangles, colours and 2D transforms.
// Space is y-up: the origin of the screen is its bottom-left corner.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// A pair of floats used for both points and offsets. The compound operators change the object in
// place, while the others return a new value.
struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // A zero divisor is not caught: a nonzero component becomes infinite and 0 / 0 becomes NaN, so
  // callers check the divisor first.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  // Compares the floats exactly, without a tolerance, so two results that differ only by rounding
  // are unequal.
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  float Distance(Vec2 o) const { return (*this - o).Length(); }
};

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size&) const = default;
};

// Stored as the lower-left corner plus a size; the Max and Mid values are worked out on each call.
// Sizes are expected to be zero or more: with a negative width MaxX lies below MinX and Contains
// finds no point.
struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr float MinX() const { return origin.x; }
  constexpr float MinY() const { return origin.y; }
  constexpr float MaxX() const { return origin.x + size.width; }
  constexpr float MaxY() const { return origin.y + size.height; }
  constexpr float MidX() const { return origin.x + size.width / 2; }
  constexpr float MidY() const { return origin.y + size.height / 2; }
  // All four edges belong to the rectangle, so Rect(0, 0, 10, 10) contains (10, 10), and a point
  // on the border shared by two neighbours is in both.
  constexpr bool Contains(Vec2 p) const {
    return p.x >= MinX() && p.x <= MaxX() && p.y >= MinY() && p.y <= MaxY();
  }
  // Two rectangles are apart only when one ends strictly before the other begins. Touching
  // therefore counts: Rect(0, 0, 10, 10) and Rect(10, 0, 5, 5) intersect along x = 10.
  constexpr bool Intersects(const Rect& o) const {
    return !(MaxX() < o.MinX() || o.MaxX() < MinX() || MaxY() < o.MinY() || o.MaxY() < MinY());
  }
  constexpr bool operator==(const Rect&) const = default;
};

// The default is white, which leaves the other colour as it is when channels are multiplied and
// divided by 255.
struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Color3B&) const = default;
  static constexpr Color3B White() { return {255, 255, 255}; }
  static constexpr Color3B Black() { return {0, 0, 0}; }
};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color4B&) const = default;
};

// Affine 2D transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
  // The defaults form the identity, which maps each point to itself.
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this * o: apply o first, then this.
  constexpr Transform operator*(const Transform& o) const {
    // The offset of o passes through this matrix before this offset is added, so order matters.
    // With this = scale 2, tx 5 and o = a move by 3, tx is 2 * 3 + 5 = 11; the other way round it
    // is 5 + 3 = 8.
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Transform Inverse() const {
    float det = a * d - b * c;
    // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse. The
    // identity comes back instead, which callers can't tell from a real result.
    if (det == 0) return {};
    float inv = 1.0f / det;
    Transform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The offset is the negated original offset passed through the inverted matrix. For scale 2
    // with tx 6, det is 4, a becomes 0.5 and tx becomes -12 / 4 = -3, so x = 10 goes back to 2.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
  }
};

}  // namespace engine
