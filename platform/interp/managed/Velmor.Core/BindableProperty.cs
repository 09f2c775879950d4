using System;
using System.Collections.Generic;
using System.Globalization;

namespace Velmor.Core {

/// <summary>A value with change notification, for game state that views follow: assigning a different value calls
/// OnChange (new value), then OnChangeWithOldVal (old value, value held after OnChange returned). Equality is the
/// type's own: NaN equals NaN and 0 equals -0 for floats, decimals compare by numeric value (1.0 equals 1.00),
/// references by object equality.</summary>
public class BindableProperty<T> {
    /// <summary>Called with the new value after a change.</summary>
    public Action<T> OnChange;
    /// <summary>Called with the old value and the current one after a change, once OnChange returned.</summary>
    public Action<T, T> OnChangeWithOldVal;

    private T _value;

    /// <summary>A property holding the type's default value.</summary>
    public BindableProperty()
    {
    }

    /// <summary>A property holding the given value, without notification.</summary>
    public BindableProperty(T val)
    {
        _value = val;
    }

    /// <summary>The held value; assigning a different one notifies the listeners.</summary>
    public T Value {
        get { return _value; }
        set {
            if (EqualityComparer<T>.Default.Equals(value, _value))
                return;
            T old = _value;
            _value = value;
            if (OnChange != null)
                OnChange(value);
            if (OnChangeWithOldVal != null)
                OnChangeWithOldVal(old, _value);
        }
    }

    /// <summary>Sets the value back to the type's default without notification.</summary>
    public void Clear()
    {
        _value = default(T);
    }

    /// <summary>The held value as text.</summary>
    public override string ToString()
    {
        object boxed = _value;
        if (boxed == null)
            return "null";
        return Convert.ToString(boxed, CultureInfo.CurrentCulture);
    }

    /// <summary>The held value, so a property reads like its value.</summary>
    public static implicit operator T(BindableProperty<T> property)
    {
        return property.Value;
    }
}

}
