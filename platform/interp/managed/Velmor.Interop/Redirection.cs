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
    public static extern object Call(int point, Type[] typeArguments, object[] arguments);
}

}
