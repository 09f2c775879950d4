using System;
using System.Collections.Generic;
using System.Globalization;

namespace Velmor.Core {

// A value with change notification: assigning a different value calls OnChange (new value), then
// OnChangeWithOldVal (old value, value held after OnChange returned). Equality is the type's own:
// NaN equals NaN and 0 equals -0 for floats, decimals compare by numeric value (1.0 equals 1.00),
// references by object equality.
public class BindableProperty<T> {
    public Action<T> OnChange;
    public Action<T, T> OnChangeWithOldVal;

    private T _value;

    public BindableProperty()
    {
    }

    public BindableProperty(T val)
    {
        _value = val;
    }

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

    // Back to the type's default without notification.
    public void Clear()
    {
        _value = default(T);
    }

    public override string ToString()
    {
        object boxed = _value;
        if (boxed == null)
            return "null";
        return Convert.ToString(boxed, CultureInfo.CurrentCulture);
    }

    public static implicit operator T(BindableProperty<T> property)
    {
        return property.Value;
    }
}

}
