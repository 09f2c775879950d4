using System;
using System.Runtime.CompilerServices;

namespace Velmor.Interop {

/// <summary>Method redirections: lets the current domain route a binding method's calls to a native handler
/// instead of the method's own body.</summary>
/// <remarks>A redirectable binding method declares its point once (its key names the method:
/// "Ns.Type::Name`arity(Param.Type,...)"), and on each call asks whether the current domain redirects it.</remarks>
public static class Redirection {
    /// <summary>Declares the redirection point of the method the key names and returns its number.</summary>
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern int Declare(string key);

    /// <summary>Whether the current domain redirects the given point.</summary>
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern bool IsRedirected(int point);

    // The receiver comes first in `arguments` for instance methods.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern object Call(int point, Type[] typeArguments, object[] arguments);

    /// <summary>Calls the domain's handler of a point that IsRedirected and returns its result (null for a
    /// method returning nothing).</summary>
    // A binding method asks IsRedirected first, so that its own path allocates nothing.
    public static object Invoke(int point, params object[] arguments)
    {
        return Call(point, null, arguments);
    }

    /// <summary>Calls the domain's handler of a generic method's point with its one type argument.</summary>
    public static object InvokeGeneric(int point, Type typeArgument, params object[] arguments)
    {
        return Call(point, new Type[] { typeArgument }, arguments);
    }

    /// <summary>Hands an instance method's call to the handler when the domain redirects its point: true when
    /// it did, false when the method's own body is to run.</summary>
    public static bool TryRedirect(int point, object receiver, params object[] arguments)
    {
        if (!IsRedirected(point))
            return false;
        object[] withReceiver = new object[arguments.Length + 1];
        withReceiver[0] = receiver;
        Array.Copy(arguments, 0, withReceiver, 1, arguments.Length);
        Call(point, null, withReceiver);
        return true;
    }
}

}
