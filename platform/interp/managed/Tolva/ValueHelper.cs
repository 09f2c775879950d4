using System.Runtime.CompilerServices;

namespace Tolva {

/// <summary>Small numeric helpers computed by the native host.</summary>
public static class ValueHelper {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetMinValueNative(float value1, float value2);

    /// <summary>The smaller of two values: value2 when value1 &gt; value2, else value1.</summary>
    public static float GetMinValue(float value1, float value2)
    {
        return GetMinValueNative(value1, value2);
    }
}

}
