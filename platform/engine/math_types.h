#pragma once

#include <cmath>
#include <cstdint>

namespace Engine {

// Plain float value types in C++ layout; managed code mirrors them blittably, so no field may be
// added, removed or reordered.

struct Vector2 {
    float x = 0, y = 0;

    friend Vector2 operator+(Vector2 a, Vector2 b) { return { a.x + b.x, a.y + b.y }; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return { a.x - b.x, a.y - b.y }; }
    friend Vector2 operator*(Vector2 a, float s) { return { a.x * s, a.y * s }; }
    friend bool operator==(Vector2, Vector2) = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    static Vector3 One() { return { 1, 1, 1 }; }
    friend Vector3 operator+(Vector3 a, Vector3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
    friend Vector3 operator*(Vector3 a, float s) { return { a.x * s, a.y * s, a.z * s }; }
    friend bool operator==(Vector3, Vector3) = default;
    // Component-wise product.
    static Vector3 Scale(Vector3 a, Vector3 b) { return { a.x * b.x, a.y * b.y, a.z * b.z }; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(Vector4, Vector4) = default;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static Quaternion Identity() { return {}; }
    // Rotation by Euler angles in degrees (z, then x, then y, as a component engine applies them).
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    // Rotation about the z axis, the one rotation a 2D scene uses.
    static Quaternion AngleZ(float degrees) { return Euler(0, 0, degrees); }
    Quaternion Inverse() const { return { -x, -y, -z, w }; }
    friend Quaternion operator*(Quaternion a, Quaternion b);
    friend Vector3 operator*(Quaternion q, Vector3 v);
    friend bool operator==(Quaternion, Quaternion) = default;
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    static Color White() { return { 1, 1, 1, 1 }; }
    friend bool operator==(Color, Color) = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return { x + width / 2, y + height / 2 }; }
    bool Contains(Vector2 point) const { return point.x >= x && point.x < xMax() && point.y >= y && point.y < yMax(); }
    friend bool operator==(Rect, Rect) = default;
};

// A 4x4 float matrix stored column by column (m00, m10, m20, m30, m01, ...), row index first in
// each name.
struct Matrix4x4 {
    float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
    float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
    float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
    float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

    static Matrix4x4 Identity() { return { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }; }
    friend bool operator==(Matrix4x4 const&, Matrix4x4 const&) = default;
};

// A set of the 32 object layers, one bit per layer.
struct LayerMask {
    int32_t value = 0;
    friend bool operator==(LayerMask, LayerMask) = default;
};

inline Quaternion operator*(Quaternion a, Quaternion b)
{
    return {
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

inline Vector3 operator*(Quaternion q, Vector3 v)
{
    // v' = v + 2w(u x v) + 2u x (u x v), u the vector part.
    float tx = 2 * (q.y * v.z - q.z * v.y);
    float ty = 2 * (q.z * v.x - q.x * v.z);
    float tz = 2 * (q.x * v.y - q.y * v.x);
    return {
        v.x + q.w * tx + (q.y * tz - q.z * ty),
        v.y + q.w * ty + (q.z * tx - q.x * tz),
        v.z + q.w * tz + (q.x * ty - q.y * tx),
    };
}

inline Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees)
{
    constexpr float kHalfRadians = 3.14159265358979f / 360.f;
    auto axis = [](float angle, int which) {
        Quaternion q;
        float s = std::sin(angle * kHalfRadians);
        q.w = std::cos(angle * kHalfRadians);
        (which == 0 ? q.x : which == 1 ? q.y : q.z) = s;
        return q;
    };
    return axis(yDegrees, 1) * axis(xDegrees, 0) * axis(zDegrees, 2);
}

}
