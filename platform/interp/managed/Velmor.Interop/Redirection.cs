using System;
using System.Runtime.CompilerServices;

namespace Velmor.Interop {

// Method redirections. A redirectable binding method declares its point once (its key names the method:
// "Ns.Type::Name`arity(Param.Type,...)"), and on each call asks whether the current domain redirects
// it; when it does, the call goes to the domain's native handler instead of the method's own body.
public static class Redirection {
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern int Declare(string key);

    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern bool IsRedirected(int point);

    // The receiver comes first in `arguments` for instance methods.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern object Call(int point, Type[] typeArguments, object[] arguments);

    // The domain's handler of a point that IsRedirected; its result (null for a method returning
    // nothing). A binding method asks IsRedirected first, so that its own path allocates nothing.
    public static object Invoke(int point, params object[] arguments)
    {
        return Call(point, null, arguments);
    }

    // The same for a generic method's call with its one type argument.
    public static object InvokeGeneric(int point, Type typeArgument, params object[] arguments)
    {
        return Call(point, new Type[] { typeArgument }, arguments);
    }

    // Hands an instance method's call to the handler when the domain redirects its point: true when
    // it did, false when the method's own body is to run.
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
