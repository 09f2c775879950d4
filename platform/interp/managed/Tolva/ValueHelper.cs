using System.Runtime.CompilerServices;

namespace Tolva {

public static class ValueHelper {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetMinValueNative(float value1, float value2);

    // value2 when value1 > value2, else value1.
    public static float GetMinValue(float value1, float value2)
    {
        return GetMinValueNative(value1, value2);
    }
}

}
