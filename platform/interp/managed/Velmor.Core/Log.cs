using System.Runtime.CompilerServices;
using Velmor.Interop;

namespace Velmor.Core {

/// <summary>The framework's log calls, for a studio's diagnostics. Their prefixes and targets are the host's; a
/// domain may redirect them (to append the managed call stack).</summary>
public static class Log {
    static readonly int s_print = Redirection.Declare("Velmor.Core.Log::Print(System.Object)");
    static readonly int s_printWarning = Redirection.Declare("Velmor.Core.Log::PrintWarning(System.Object)");
    static readonly int s_printError = Redirection.Declare("Velmor.Core.Log::PrintError(System.Object)");

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void Write(int level, string message);

    /// <summary>Logs an information line.</summary>
    public static void Print(object message)
    {
        if (Redirection.IsRedirected(s_print)) {
            Redirection.Invoke(s_print, message);
            return;
        }
        Write(0, message == null ? null : message.ToString());
    }

    /// <summary>Logs a warning line.</summary>
    public static void PrintWarning(object message)
    {
        if (Redirection.IsRedirected(s_printWarning)) {
            Redirection.Invoke(s_printWarning, message);
            return;
        }
        Write(1, message == null ? null : message.ToString());
    }

    /// <summary>Logs an error line.</summary>
    public static void PrintError(object message)
    {
        if (Redirection.IsRedirected(s_printError)) {
            Redirection.Invoke(s_printError, message);
            return;
        }
        Write(2, message == null ? null : message.ToString());
    }
}

}
