using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>Sizes its rectangle to the text on the same object, after the frame's updates and before it is drawn.</summary>
public sealed class ContentSizeFitter : UIBehaviour {
    /// <summary>How an axis is sized.</summary>
    public enum FitMode {
        /// <summary>Not by the fitter.</summary>
        Unconstrained = 0,
        /// <summary>As <see cref="PreferredSize"/> here.</summary>
        MinSize = 1,
        /// <summary>To the text's preferred size.</summary>
        PreferredSize = 2,
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetFit(long id, int axis);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetFit(long id, int axis, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetLayoutNative(long id);

    /// <summary>How the width is sized.</summary>
    public FitMode horizontalFit {
        get { return (FitMode)GetFit(CheckedId(), 0); }
        set { SetFit(CheckedId(), 0, (int)value); }
    }

    /// <summary>How the height is sized.</summary>
    public FitMode verticalFit {
        get { return (FitMode)GetFit(CheckedId(), 1); }
        set { SetFit(CheckedId(), 1, (int)value); }
    }

    /// <summary>Applies the fit to the width now.</summary>
    public void SetLayoutHorizontal()
    {
        SetLayoutNative(CheckedId());
    }

    /// <summary>Applies the fit to the height now.</summary>
    public void SetLayoutVertical()
    {
        SetLayoutNative(CheckedId());
    }
}

}
