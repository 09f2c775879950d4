using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Velmor.Core {

/// <summary>A class binding component of the scene: the records of interpreted classes to attach to its scene
/// object.</summary>
// The records live in the host; these are views of them.
public sealed class ClassBind : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int RecordCount(ClassBind bind);
    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern string GetRecordText(ClassBind bind, int index, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern void SetRecordText(ClassBind bind, int index, int which, string value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern bool GetActiveAfter(ClassBind bind, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern void SetActiveAfter(ClassBind bind, int index, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern object AddClassNative(ClassBind bind, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ActiveNative(ClassBind bind, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void BindSelfNative(ClassBind bind);

    ClassBind()
    {
    }

    /// <summary>The binding's records in order; an empty record is null.</summary>
    public ClassData[] scriptsToBind {
        get {
            int count = RecordCount(this);
            var records = new ClassData[count];
            for (int i = 0; i < count; i++)
                records[i] = GetRecordText(this, i, -1) == null ? null : new ClassData(this, i);
            return records;
        }
    }

    /// <summary>Creates the record's interpreted class and its disabled carrier on this scene object; returns the instance.</summary>
    public object AddClass(ClassData classData)
    {
        if (classData == null)
            throw new ArgumentNullException("classData");
        return AddClassNative(classData._bind, classData._index);
    }

    /// <summary>Activates the record's carrier (when activeAfter is set) and removes this binding.</summary>
    public void Active(ClassData classData)
    {
        if (classData == null)
            throw new ArgumentNullException("classData");
        ActiveNative(classData._bind, classData._index);
    }

    /// <summary>Binds this one component now: creates its classes, sets their fields, activates them.</summary>
    public void BindSelf()
    {
        BindSelfNative(this);
    }
}

/// <summary>One record of a class binding: which interpreted class to attach and whether to activate
/// it.</summary>
public sealed class ClassData {
    internal readonly ClassBind _bind;
    internal readonly int _index;

    internal ClassData(ClassBind bind, int index)
    {
        _bind = bind;
        _index = index;
    }

    /// <summary>The namespace of the interpreted class.</summary>
    public string classNamespace {
        get { return ClassBind.GetRecordText(_bind, _index, 0); }
        set { ClassBind.SetRecordText(_bind, _index, 0, value); }
    }

    /// <summary>The name of the interpreted class.</summary>
    public string className {
        get { return ClassBind.GetRecordText(_bind, _index, 1); }
        set { ClassBind.SetRecordText(_bind, _index, 1, value); }
    }

    /// <summary>Whether the instance's carrier is activated once the binding is done.</summary>
    public bool activeAfter {
        get { return ClassBind.GetActiveAfter(_bind, _index); }
        set { ClassBind.SetActiveAfter(_bind, _index, value); }
    }

    /// <summary>The class's full name: namespace and name.</summary>
    public string GetClassTypeName {
        get { return string.IsNullOrEmpty(classNamespace) ? className : classNamespace + "." + className; }
    }
}

}
