using System.Runtime.CompilerServices;

namespace Game.UI {

/// <summary>Writes large numbers compactly with Chinese magnitude units: "999", "1.00千", "1.23万", "2.50亿".</summary>
public sealed class NumToChar {
    static NumToChar s_instance;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string ToCharNative(long num);

    NumToChar()
    {
    }

    /// <summary>The one formatter, made on first use.</summary>
    public static NumToChar Instance {
        get {
            if (s_instance == null)
                s_instance = new NumToChar();
            return s_instance;
        }
    }

    /// <summary>Up to 999 the number itself; from 1,000 the quotient by its magnitude with two decimals,
    /// then "千", "万", "十万", "百万", "千万" or "亿".</summary>
    public string ToChar(long num)
    {
        return ToCharNative(num);
    }
}

}
