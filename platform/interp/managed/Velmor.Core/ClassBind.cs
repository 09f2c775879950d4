using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Velmor.Core {

// A class binding component of the scene: the records of interpreted classes to attach to its
// scene object. The records live in the host; these are views of them.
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

    // The records in order; an empty record is null.
    public ClassData[] scriptsToBind {
        get {
            int count = RecordCount(this);
            var records = new ClassData[count];
            for (int i = 0; i < count; i++)
                records[i] = GetRecordText(this, i, -1) == null ? null : new ClassData(this, i);
            return records;
        }
    }

    public object AddClass(ClassData classData)
    {
        if (classData == null)
            throw new ArgumentNullException("classData");
        return AddClassNative(classData._bind, classData._index);
    }

    public void Active(ClassData classData)
    {
        if (classData == null)
            throw new ArgumentNullException("classData");
        ActiveNative(classData._bind, classData._index);
    }

    public void BindSelf()
    {
        BindSelfNative(this);
    }
}

// One record of a class binding.
public sealed class ClassData {
    internal readonly ClassBind _bind;
    internal readonly int _index;

    internal ClassData(ClassBind bind, int index)
    {
        _bind = bind;
        _index = index;
    }

    public string classNamespace {
        get { return ClassBind.GetRecordText(_bind, _index, 0); }
        set { ClassBind.SetRecordText(_bind, _index, 0, value); }
    }

    public string className {
        get { return ClassBind.GetRecordText(_bind, _index, 1); }
        set { ClassBind.SetRecordText(_bind, _index, 1, value); }
    }

    public bool activeAfter {
        get { return ClassBind.GetActiveAfter(_bind, _index); }
        set { ClassBind.SetActiveAfter(_bind, _index, value); }
    }

    public string GetClassTypeName {
        get { return string.IsNullOrEmpty(classNamespace) ? className : classNamespace + "." + className; }
    }
}

}
