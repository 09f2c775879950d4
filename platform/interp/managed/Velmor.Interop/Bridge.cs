using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Text;

namespace Velmor.Interop {

// What the native bridge calls in managed code. Each call is made with an exception slot, so nothing
// here may rely on its caller catching.
internal static class Bridge {
    // A listener in the root domain keeps the runtime from printing an unhandled exception of a
    // thread itself: the host's hook logs it.
    internal static void ListenForUnhandled()
    {
        AppDomain.CurrentDomain.UnhandledException += (sender, args) => { };
    }

    // The exception's type, message and stack text, then its Data entries as key and value texts.
    internal static string[] Describe(Exception e)
    {
        var parts = new System.Collections.Generic.List<string>();
        parts.Add(e.GetType().FullName);
        parts.Add(Safe(() => e.Message));
        parts.Add(Safe(() => e.StackTrace));
        try {
            IDictionary data = e.Data;
            if (data != null) {
                foreach (DictionaryEntry entry in data) {
                    parts.Add(Safe(() => entry.Key == null ? "" : entry.Key.ToString()));
                    parts.Add(Safe(() => entry.Value == null ? "" : entry.Value.ToString()));
                }
            }
        } catch (Exception) {
            // A broken Data dictionary leaves the entries read so far.
        }
        return parts.ToArray();
    }

    internal static Exception Inner(Exception e)
    {
        try {
            return e.InnerException;
        } catch (Exception) {
            return null;
        }
    }

    // The managed call stack of the caller, with the bridge's own frames left out.
    internal static string StackText()
    {
        string text = new System.Diagnostics.StackTrace(1, true).ToString();
        string[] lines = text.Split('\n');
        int first = 0;
        while (first < lines.Length && lines[first].Contains("Velmor.Interop."))
            first++;
        var result = new StringBuilder();
        for (int i = first; i < lines.Length; i++) {
            if (lines[i].Length == 0)
                continue;
            if (result.Length > 0)
                result.Append('\n');
            result.Append(lines[i].TrimEnd('\r'));
        }
        return result.ToString();
    }

    // Runs the type's static constructor now, so that its failure comes back as an exception of this
    // call and not from inside a native field access.
    internal static void InitType(Type type)
    {
        RuntimeHelpers.RunClassConstructor(type.TypeHandle);
    }

    internal static Type[] GenericArguments(Type type)
    {
        return type.GetGenericArguments();
    }

    internal static Type MakeGeneric(Type definition, Type[] arguments)
    {
        return definition.MakeGenericType(arguments);
    }

    internal static int GenericArity(System.Reflection.MethodBase method)
    {
        return method.IsGenericMethodDefinition ? method.GetGenericArguments().Length : 0;
    }

    internal static string TypeText(Type type)
    {
        return type.ToString();
    }

    internal static string Text(object value)
    {
        return value == null ? "" : value.ToString();
    }

    static string Safe(Func<string> read)
    {
        try {
            return read() ?? "";
        } catch (Exception) {
            return "";
        }
    }
}

}
