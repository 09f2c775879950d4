using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>A value between <see cref="minValue"/> and <see cref="maxValue"/>, shown by <see cref="fillRect"/> and <see cref="handleRect"/>, set by pressing or dragging and by the arrow keys.</summary>
public sealed class Slider : Selectable {
    /// <summary>The way the value grows on the screen.</summary>
    public enum Direction {
        /// <summary>Growing to the right.</summary>
        LeftToRight = 0,
        /// <summary>Growing to the left.</summary>
        RightToLeft = 1,
        /// <summary>Growing upwards.</summary>
        BottomToTop = 2,
        /// <summary>Growing downwards.</summary>
        TopToBottom = 3,
    }

    const int FillRect = 0, HandleRect = 1;
    const int MinValue = 0, MaxValue = 1, Value = 2, NormalizedValue = 3;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern RectTransform GetRect(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetRect(long id, int which, long rect);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetFloat(long id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetFloat(long id, int which, float value, bool notify);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetDirection(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetDirection(long id, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetWholeNumbers(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetWholeNumbers(long id, bool value);

    /// <summary>The rectangle stretched from the start to the value.</summary>
    public RectTransform fillRect {
        get { return GetRect(CheckedId(), FillRect); }
        set { SetRect(CheckedId(), FillRect, (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>The rectangle moved to the value.</summary>
    public RectTransform handleRect {
        get { return GetRect(CheckedId(), HandleRect); }
        set { SetRect(CheckedId(), HandleRect, (object)value == null ? 0 : IdOf(value)); }
    }

    /// <summary>The way the value grows on the screen.</summary>
    public Direction direction {
        get { return (Direction)GetDirection(CheckedId()); }
        set { SetDirection(CheckedId(), (int)value); }
    }

    /// <summary>The lowest value.</summary>
    public float minValue {
        get { return GetFloat(CheckedId(), MinValue); }
        set { SetFloat(CheckedId(), MinValue, value, true); }
    }

    /// <summary>The highest value.</summary>
    public float maxValue {
        get { return GetFloat(CheckedId(), MaxValue); }
        set { SetFloat(CheckedId(), MaxValue, value, true); }
    }

    /// <summary>Whether the value is rounded to whole numbers.</summary>
    public bool wholeNumbers {
        get { return GetWholeNumbers(CheckedId()); }
        set { SetWholeNumbers(CheckedId(), value); }
    }

    /// <summary>The value, clamped to the range (and rounded with <see cref="wholeNumbers"/>); a new value raises <see cref="onValueChanged"/>.</summary>
    public float value {
        get { return GetFloat(CheckedId(), Value); }
        set { SetFloat(CheckedId(), Value, value, true); }
    }

    /// <summary>The value as a fraction of the range, from 0 to 1.</summary>
    public float normalizedValue {
        get { return GetFloat(CheckedId(), NormalizedValue); }
        set { SetFloat(CheckedId(), NormalizedValue, value, true); }
    }

    /// <summary>Sets the value without raising <see cref="onValueChanged"/>.</summary>
    public void SetValueWithoutNotify(float input)
    {
        SetFloat(CheckedId(), Value, input, false);
    }

    /// <summary>Raised with the new value whenever it changes.</summary>
    public UIEvent<float> onValueChanged {
        get { return UIEventBase.Of<UIEvent<float>>(this, 0); }
    }
}

}
