#pragma once

#include <cmath>
#include <cstdint>

namespace platform {

// Points are in the design space: y grows upwards, the origin is the bottom-left corner.
struct Vec2 {
    float x = 0;
    float y = 0;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Size {
    float width = 0;
    float height = 0;

    friend Size operator*(Size a, float s) { return {a.width * s, a.height * s}; }
    friend bool operator==(Size a, Size b) = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    bool contains(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    friend bool operator==(const Rect& a, const Rect& b) = default;
};

struct Color3B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    friend bool operator==(Color3B a, Color3B b) = default;
};

struct Color4B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    friend bool operator==(Color4B a, Color4B b) = default;
};

// Two 0..255 channel values multiplied and scaled back to 0..255, rounded: how a tint or an
// opacity combines with a colour.
constexpr std::uint8_t mul8(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127) / 255);
}

// 2D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    // (lhs * rhs) applies rhs first, then lhs.
    friend Affine operator*(const Affine& l, const Affine& r) {
        return {l.a * r.a + l.c * r.b,          l.b * r.a + l.d * r.b,
                l.a * r.c + l.c * r.d,          l.b * r.c + l.d * r.d,
                l.a * r.tx + l.c * r.ty + l.tx, l.b * r.tx + l.d * r.ty + l.ty};
    }

    Affine inverse() const {
        const float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return Affine{0, 0, 0, 0, 0, 0};
        const float id = 1.0f / det;
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }

    bool axisAligned() const { return b == 0 && c == 0; }
};

}  // namespace platform
