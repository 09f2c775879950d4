using System;
using System.Globalization;
using System.Runtime.InteropServices;

namespace Engine {

// The engine's float value types, laid out exactly as their C++ counterparts (Engine::Vector2, ...):
// no field may be added, removed or reordered. Their operations run as compiled managed code.

/// <summary>A 2D vector or point: positions, directions and velocities in world units.</summary>
[StructLayout(LayoutKind.Sequential)]
public struct Vector2 : IEquatable<Vector2>, IFormattable {
    /// <summary>The x component.</summary>
    public float x;
    /// <summary>The y component.</summary>
    public float y;

    /// <summary>A vector of the given components.</summary>
    public Vector2(float x, float y)
    {
        this.x = x;
        this.y = y;
    }

    /// <summary>The vector (0, 0).</summary>
    public static Vector2 zero { get { return new Vector2(0, 0); } }
    /// <summary>The vector (1, 1).</summary>
    public static Vector2 one { get { return new Vector2(1, 1); } }
    /// <summary>The squared length (cheaper than magnitude for comparisons).</summary>
    public float sqrMagnitude { get { return x * x + y * y; } }
    /// <summary>The length of the vector.</summary>
    public float magnitude { get { return (float)Math.Sqrt(sqrMagnitude); } }

    /// <summary>The vector scaled to length 1 (zero when it is too short).</summary>
    public Vector2 normalized {
        get {
            float m = magnitude;
            return m > 1e-5f ? this / m : zero;
        }
    }

    /// <summary>The dot product of two vectors.</summary>
    public static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    /// <summary>The distance between two points.</summary>
    public static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude; }
    /// <summary>The sum of two vectors.</summary>
    public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
    /// <summary>The difference of two vectors.</summary>
    public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
    /// <summary>The vector pointing the other way.</summary>
    public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
    /// <summary>The vector scaled by a number.</summary>
    public static Vector2 operator *(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }
    /// <summary>The vector scaled by a number.</summary>
    public static Vector2 operator *(float d, Vector2 a) { return new Vector2(a.x * d, a.y * d); }
    /// <summary>The vector divided by a number.</summary>
    public static Vector2 operator /(Vector2 a, float d) { return new Vector2(a.x / d, a.y / d); }
    /// <summary>Whether two vectors are equal within the precision a float position keeps.</summary>
    public static bool operator ==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude < 9.99999944E-11f; }
    /// <summary>Whether two vectors differ by more than float precision.</summary>
    public static bool operator !=(Vector2 a, Vector2 b) { return !(a == b); }
    /// <summary>The x and y of a 3D vector.</summary>
    public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
    /// <summary>The 3D vector with z 0.</summary>
    public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0); }
    /// <summary>Whether every component equals the other's exactly.</summary>
    public bool Equals(Vector2 other) { return x.Equals(other.x) && y.Equals(other.y); }
    /// <summary>Whether the other is a Vector2 with exactly equal components.</summary>
    public override bool Equals(object other) { return other is Vector2 && Equals((Vector2)other); }
    /// <summary>A hash of the components.</summary>
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2); }
    /// <summary>The value as text, in invariant formatting.</summary>
    public override string ToString() { return ToString(null, CultureInfo.InvariantCulture); }

    /// <summary>The value as text with the components in the given number format.</summary>
    public string ToString(string format, IFormatProvider provider)
    {
        format = format ?? "F1";
        return "(" + x.ToString(format, provider) + ", " + y.ToString(format, provider) + ")";
    }
}

/// <summary>A 3D vector or point: positions, scales and Euler angles.</summary>
[StructLayout(LayoutKind.Sequential)]
public struct Vector3 : IEquatable<Vector3>, IFormattable {
    /// <summary>The x component.</summary>
    public float x;
    /// <summary>The y component.</summary>
    public float y;
    /// <summary>The z component.</summary>
    public float z;

    /// <summary>A vector of the given components.</summary>
    public Vector3(float x, float y, float z)
    {
        this.x = x;
        this.y = y;
        this.z = z;
    }

    /// <summary>A vector of the given x and y, with z 0.</summary>
    public Vector3(float x, float y)
        : this(x, y, 0)
    {
    }

    /// <summary>The vector (0, 0, 0).</summary>
    public static Vector3 zero { get { return new Vector3(0, 0, 0); } }
    /// <summary>The vector (1, 1, 1).</summary>
    public static Vector3 one { get { return new Vector3(1, 1, 1); } }
    /// <summary>The vector (0, 1, 0).</summary>
    public static Vector3 up { get { return new Vector3(0, 1, 0); } }
    /// <summary>The vector (1, 0, 0).</summary>
    public static Vector3 right { get { return new Vector3(1, 0, 0); } }
    /// <summary>The vector (0, 0, 1).</summary>
    public static Vector3 forward { get { return new Vector3(0, 0, 1); } }
    /// <summary>The squared length (cheaper than magnitude for comparisons).</summary>
    public float sqrMagnitude { get { return x * x + y * y + z * z; } }
    /// <summary>The length of the vector.</summary>
    public float magnitude { get { return (float)Math.Sqrt(sqrMagnitude); } }

    /// <summary>The vector scaled to length 1 (zero when it is too short).</summary>
    public Vector3 normalized {
        get {
            float m = magnitude;
            return m > 1e-5f ? this / m : zero;
        }
    }

    /// <summary>The dot product of two vectors.</summary>
    public static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    /// <summary>The distance between two points.</summary>
    public static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude; }
    /// <summary>The cross product of two vectors.</summary>
    public static Vector3 Cross(Vector3 a, Vector3 b) { return new Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
    /// <summary>The component-wise product of two vectors.</summary>
    public static Vector3 Scale(Vector3 a, Vector3 b) { return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }

    /// <summary>The point the fraction t (clamped to 0..1) of the way from a to b.</summary>
    public static Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        return a + (b - a) * t;
    }

    /// <summary>The sum of two vectors.</summary>
    public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
    /// <summary>The difference of two vectors.</summary>
    public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
    /// <summary>The vector pointing the other way.</summary>
    public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
    /// <summary>The vector scaled by a number.</summary>
    public static Vector3 operator *(Vector3 a, float d) { return new Vector3(a.x * d, a.y * d, a.z * d); }
    /// <summary>The vector scaled by a number.</summary>
    public static Vector3 operator *(float d, Vector3 a) { return new Vector3(a.x * d, a.y * d, a.z * d); }
    /// <summary>The vector divided by a number.</summary>
    public static Vector3 operator /(Vector3 a, float d) { return new Vector3(a.x / d, a.y / d, a.z / d); }
    /// <summary>Whether two vectors are equal within the precision a float position keeps.</summary>
    public static bool operator ==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude < 9.99999944E-11f; }
    /// <summary>Whether two vectors differ by more than float precision.</summary>
    public static bool operator !=(Vector3 a, Vector3 b) { return !(a == b); }
    /// <summary>Whether every component equals the other's exactly.</summary>
    public bool Equals(Vector3 other) { return x.Equals(other.x) && y.Equals(other.y) && z.Equals(other.z); }
    /// <summary>Whether the other is a Vector3 with exactly equal components.</summary>
    public override bool Equals(object other) { return other is Vector3 && Equals((Vector3)other); }
    /// <summary>A hash of the components.</summary>
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2); }
    /// <summary>The value as text, in invariant formatting.</summary>
    public override string ToString() { return ToString(null, CultureInfo.InvariantCulture); }

    /// <summary>The value as text with the components in the given number format.</summary>
    public string ToString(string format, IFormatProvider provider)
    {
        format = format ?? "F1";
        return "(" + x.ToString(format, provider) + ", " + y.ToString(format, provider) + ", " + z.ToString(format, provider) + ")";
    }
}

/// <summary>A 4-component vector.</summary>
[StructLayout(LayoutKind.Sequential)]
public struct Vector4 : IEquatable<Vector4> {
    /// <summary>The x component.</summary>
    public float x;
    /// <summary>The y component.</summary>
    public float y;
    /// <summary>The z component.</summary>
    public float z;
    /// <summary>The w component.</summary>
    public float w;

    /// <summary>A vector of the given components.</summary>
    public Vector4(float x, float y, float z, float w)
    {
        this.x = x;
        this.y = y;
        this.z = z;
        this.w = w;
    }

    /// <summary>The vector (0, 0, 0, 0).</summary>
    public static Vector4 zero { get { return new Vector4(0, 0, 0, 0); } }
    /// <summary>Whether every component equals the other's exactly.</summary>
    public bool Equals(Vector4 other) { return x.Equals(other.x) && y.Equals(other.y) && z.Equals(other.z) && w.Equals(other.w); }
    /// <summary>Whether the other is a Vector4 with exactly equal components.</summary>
    public override bool Equals(object other) { return other is Vector4 && Equals((Vector4)other); }
    /// <summary>A hash of the components.</summary>
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }
    /// <summary>The value as text, in invariant formatting.</summary>
    public override string ToString() { return string.Format(CultureInfo.InvariantCulture, "({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w); }
}

/// <summary>A rotation, as a unit quaternion.</summary>
[StructLayout(LayoutKind.Sequential)]
public struct Quaternion : IEquatable<Quaternion> {
    /// <summary>The quaternion's x component (not an angle).</summary>
    public float x;
    /// <summary>The quaternion's y component (not an angle).</summary>
    public float y;
    /// <summary>The quaternion's z component (not an angle).</summary>
    public float z;
    /// <summary>The quaternion's w component (not an angle).</summary>
    public float w;
    const float Deg2Rad = (float)(Math.PI / 180.0);
    const float Rad2Deg = (float)(180.0 / Math.PI);

    /// <summary>A quaternion of the given components.</summary>
    public Quaternion(float x, float y, float z, float w)
    {
        this.x = x;
        this.y = y;
        this.z = z;
        this.w = w;
    }

    /// <summary>No rotation.</summary>
    public static Quaternion identity { get { return new Quaternion(0, 0, 0, 1); } }

    /// <summary>The rotation by Euler angles in degrees, applied z, then x, then y (as the engine composes
    /// them).</summary>
    public static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees)
    {
        return Axis(yDegrees, 1) * Axis(xDegrees, 0) * Axis(zDegrees, 2);
    }

    /// <summary>The rotation by the Euler angles in degrees of the vector's components.</summary>
    public static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }

    static Quaternion Axis(float degrees, int which)
    {
        float half = degrees * Deg2Rad * 0.5f;
        float s = (float)Math.Sin(half);
        return new Quaternion(which == 0 ? s : 0, which == 1 ? s : 0, which == 2 ? s : 0, (float)Math.Cos(half));
    }

    /// <summary>The Euler angles in degrees (each in 0..360) that Euler turns back into this rotation.</summary>
    public Vector3 eulerAngles {
        get {
            float sinX = 2 * (w * x - y * z);
            float ex = Math.Abs(sinX) >= 1 ? (float)(Math.Sign(sinX) * Math.PI / 2) : (float)Math.Asin(sinX);
            float ey = (float)Math.Atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
            float ez = (float)Math.Atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
            return new Vector3(Wrap(ex * Rad2Deg), Wrap(ey * Rad2Deg), Wrap(ez * Rad2Deg));
        }
        set { this = Euler(value); }
    }

    static float Wrap(float degrees)
    {
        degrees %= 360f;
        return degrees < 0 ? degrees + 360f : degrees;
    }

    /// <summary>The dot product of two rotations.</summary>
    public static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    /// <summary>The angle in degrees between two rotations.</summary>
    public static float Angle(Quaternion a, Quaternion b)
    {
        float dot = Math.Min(Math.Abs(Dot(a, b)), 1f);
        return dot > 1f - 1e-6f ? 0f : (float)(Math.Acos(dot) * 2.0 * Rad2Deg);
    }

    /// <summary>The rotation b followed by a.</summary>
    public static Quaternion operator *(Quaternion a, Quaternion b)
    {
        return new Quaternion(
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    }

    /// <summary>The point rotated by the rotation.</summary>
    public static Vector3 operator *(Quaternion q, Vector3 v)
    {
        float tx = 2 * (q.y * v.z - q.z * v.y);
        float ty = 2 * (q.z * v.x - q.x * v.z);
        float tz = 2 * (q.x * v.y - q.y * v.x);
        return new Vector3(v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz), v.z + q.w * tz + (q.x * ty - q.y * tx));
    }

    /// <summary>Whether two quaternions are the same rotation within float precision.</summary>
    public static bool operator ==(Quaternion a, Quaternion b) { return Dot(a, b) > 0.999999f; }
    /// <summary>Whether two quaternions are different rotations.</summary>
    public static bool operator !=(Quaternion a, Quaternion b) { return !(a == b); }
    /// <summary>Whether every component equals the other's exactly.</summary>
    public bool Equals(Quaternion other) { return x.Equals(other.x) && y.Equals(other.y) && z.Equals(other.z) && w.Equals(other.w); }
    /// <summary>Whether the other is a Quaternion with exactly equal components.</summary>
    public override bool Equals(object other) { return other is Quaternion && Equals((Quaternion)other); }
    /// <summary>A hash of the components.</summary>
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }
    /// <summary>The value as text, in invariant formatting.</summary>
    public override string ToString() { return string.Format(CultureInfo.InvariantCulture, "({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w); }
}

/// <summary>A colour with red, green, blue and alpha from 0 to 1.</summary>
[StructLayout(LayoutKind.Sequential)]
public struct Color : IEquatable<Color> {
    /// <summary>Red, 0 to 1.</summary>
    public float r;
    /// <summary>Green, 0 to 1.</summary>
    public float g;
    /// <summary>Blue, 0 to 1.</summary>
    public float b;
    /// <summary>Alpha (opacity), 0 to 1.</summary>
    public float a;

    /// <summary>A colour of the given components.</summary>
    public Color(float r, float g, float b, float a)
    {
        this.r = r;
        this.g = g;
        this.b = b;
        this.a = a;
    }

    /// <summary>An opaque colour of the given red, green and blue.</summary>
    public Color(float r, float g, float b)
        : this(r, g, b, 1)
    {
    }

    /// <summary>Opaque white.</summary>
    public static Color white { get { return new Color(1, 1, 1, 1); } }
    /// <summary>Opaque black.</summary>
    public static Color black { get { return new Color(0, 0, 0, 1); } }
    /// <summary>Fully transparent black.</summary>
    public static Color clear { get { return new Color(0, 0, 0, 0); } }
    /// <summary>Whether every component equals the other's exactly.</summary>
    public bool Equals(Color other) { return r.Equals(other.r) && g.Equals(other.g) && b.Equals(other.b) && a.Equals(other.a); }
    /// <summary>Whether the other is a Color with exactly equal components.</summary>
    public override bool Equals(object other) { return other is Color && Equals((Color)other); }
    /// <summary>A hash of the components.</summary>
    public override int GetHashCode() { return r.GetHashCode() ^ (g.GetHashCode() << 2) ^ (b.GetHashCode() >> 2) ^ (a.GetHashCode() >> 1); }
    /// <summary>The value as text, in invariant formatting.</summary>
    public override string ToString() { return string.Format(CultureInfo.InvariantCulture, "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a); }
}

/// <summary>A rectangle by its minimum corner, width and height.</summary>
[StructLayout(LayoutKind.Sequential)]
public struct Rect : IEquatable<Rect> {
    /// <summary>The x of the minimum corner.</summary>
    public float x;
    /// <summary>The y of the minimum corner.</summary>
    public float y;
    /// <summary>The width.</summary>
    public float width;
    /// <summary>The height.</summary>
    public float height;

    /// <summary>A rectangle of the given corner and size.</summary>
    public Rect(float x, float y, float width, float height)
    {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }

    /// <summary>The smallest x.</summary>
    public float xMin { get { return x; } }
    /// <summary>The smallest y.</summary>
    public float yMin { get { return y; } }
    /// <summary>The largest x (x + width).</summary>
    public float xMax { get { return x + width; } }
    /// <summary>The largest y (y + height).</summary>
    public float yMax { get { return y + height; } }
    /// <summary>The rectangle's centre.</summary>
    public Vector2 center { get { return new Vector2(x + width / 2, y + height / 2); } }
    /// <summary>The width and height.</summary>
    public Vector2 size { get { return new Vector2(width, height); } }
    /// <summary>Whether the point lies inside (the maximum edges excluded).</summary>
    public bool Contains(Vector2 point) { return point.x >= x && point.x < xMax && point.y >= y && point.y < yMax; }
    /// <summary>Whether every component equals the other's exactly.</summary>
    public bool Equals(Rect other) { return x.Equals(other.x) && y.Equals(other.y) && width.Equals(other.width) && height.Equals(other.height); }
    /// <summary>Whether the other is a Rect with exactly equal components.</summary>
    public override bool Equals(object other) { return other is Rect && Equals((Rect)other); }
    /// <summary>A hash of the components.</summary>
    public override int GetHashCode() { return x.GetHashCode() ^ (width.GetHashCode() << 2) ^ (y.GetHashCode() >> 2) ^ (height.GetHashCode() >> 1); }
    /// <summary>Whether two rectangles are exactly equal.</summary>
    public static bool operator ==(Rect a, Rect b) { return a.Equals(b); }
    /// <summary>Whether two rectangles differ.</summary>
    public static bool operator !=(Rect a, Rect b) { return !a.Equals(b); }
    /// <summary>The value as text, in invariant formatting.</summary>
    public override string ToString() { return string.Format(CultureInfo.InvariantCulture, "(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", x, y, width, height); }
}

/// <summary>A 4x4 transformation matrix.</summary>
[StructLayout(LayoutKind.Sequential)]
public struct Matrix4x4 : IEquatable<Matrix4x4> {
    // Column by column, as the engine stores it.
    /// <summary>The element at row 0, column 0.</summary>
    public float m00;
    /// <summary>The element at row 1, column 0.</summary>
    public float m10;
    /// <summary>The element at row 2, column 0.</summary>
    public float m20;
    /// <summary>The element at row 3, column 0.</summary>
    public float m30;
    /// <summary>The element at row 0, column 1.</summary>
    public float m01;
    /// <summary>The element at row 1, column 1.</summary>
    public float m11;
    /// <summary>The element at row 2, column 1.</summary>
    public float m21;
    /// <summary>The element at row 3, column 1.</summary>
    public float m31;
    /// <summary>The element at row 0, column 2.</summary>
    public float m02;
    /// <summary>The element at row 1, column 2.</summary>
    public float m12;
    /// <summary>The element at row 2, column 2.</summary>
    public float m22;
    /// <summary>The element at row 3, column 2.</summary>
    public float m32;
    /// <summary>The element at row 0, column 3.</summary>
    public float m03;
    /// <summary>The element at row 1, column 3.</summary>
    public float m13;
    /// <summary>The element at row 2, column 3.</summary>
    public float m23;
    /// <summary>The element at row 3, column 3.</summary>
    public float m33;

    /// <summary>The identity matrix.</summary>
    public static Matrix4x4 identity { get { Matrix4x4 m = new Matrix4x4(); m.m00 = m.m11 = m.m22 = m.m33 = 1; return m; } }
    /// <summary>Whether every element equals the other's exactly.</summary>
    public bool Equals(Matrix4x4 o)
    {
        return m00.Equals(o.m00) && m10.Equals(o.m10) && m20.Equals(o.m20) && m30.Equals(o.m30)
            && m01.Equals(o.m01) && m11.Equals(o.m11) && m21.Equals(o.m21) && m31.Equals(o.m31)
            && m02.Equals(o.m02) && m12.Equals(o.m12) && m22.Equals(o.m22) && m32.Equals(o.m32)
            && m03.Equals(o.m03) && m13.Equals(o.m13) && m23.Equals(o.m23) && m33.Equals(o.m33);
    }
    /// <summary>Whether the other is a Matrix4x4 with exactly equal elements.</summary>
    public override bool Equals(object other) { return other is Matrix4x4 && Equals((Matrix4x4)other); }
    /// <summary>A hash of the elements.</summary>
    public override int GetHashCode() { return m00.GetHashCode() ^ (m11.GetHashCode() << 2) ^ (m22.GetHashCode() >> 2) ^ (m33.GetHashCode() >> 1); }
}

/// <summary>A mask of physics layers (bit n selects layer n), as ray casts and point queries take it.</summary>
[StructLayout(LayoutKind.Sequential)]
public struct LayerMask : IEquatable<LayerMask> {
    int m_Mask;

    /// <summary>The mask's bits.</summary>
    public int value { get { return m_Mask; } set { m_Mask = value; } }
    /// <summary>The mask's bits.</summary>
    public static implicit operator int(LayerMask mask) { return mask.m_Mask; }
    /// <summary>The mask of the given bits.</summary>
    public static implicit operator LayerMask(int bits) { LayerMask mask = new LayerMask(); mask.m_Mask = bits; return mask; }
    /// <summary>Whether both masks have the same bits.</summary>
    public bool Equals(LayerMask other) { return m_Mask == other.m_Mask; }
    /// <summary>Whether the other is a LayerMask with the same bits.</summary>
    public override bool Equals(object other) { return other is LayerMask && Equals((LayerMask)other); }
    /// <summary>A hash of the bits.</summary>
    public override int GetHashCode() { return m_Mask; }
}

}
