using System;
using System.Runtime.CompilerServices;
using Velmor.Interop;

namespace Engine {

/// <summary>The engine's log, for a studio's diagnostics. Log, LogWarning and LogError are redirectable (a domain
/// may append the managed call stack).</summary>
public static class Debug {
    static readonly int s_log = Redirection.Declare("Engine.Debug::Log(System.Object)");
    static readonly int s_logWarning = Redirection.Declare("Engine.Debug::LogWarning(System.Object)");
    static readonly int s_logError = Redirection.Declare("Engine.Debug::LogError(System.Object)");

    // level: the engine's log types (error 0, assert 1, warning 2, log 3).
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void Write(int level, string message, long context);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void WriteException(Exception exception, long context);

    static long ContextId(Object context)
    {
        return context ? context._id : 0;
    }

    /// <summary>Logs an information line.</summary>
    public static void Log(object message)
    {
        if (Redirection.IsRedirected(s_log)) {
            Redirection.Invoke(s_log, message);
            return;
        }
        Write(3, Object.MessageText(message), 0);
    }

    /// <summary>Logs an information line about an object.</summary>
    public static void Log(object message, Object context)
    {
        Write(3, Object.MessageText(message), ContextId(context));
    }

    /// <summary>Logs a warning line.</summary>
    public static void LogWarning(object message)
    {
        if (Redirection.IsRedirected(s_logWarning)) {
            Redirection.Invoke(s_logWarning, message);
            return;
        }
        Write(2, Object.MessageText(message), 0);
    }

    /// <summary>Logs a warning line about an object.</summary>
    public static void LogWarning(object message, Object context)
    {
        Write(2, Object.MessageText(message), ContextId(context));
    }

    /// <summary>Logs an error line.</summary>
    public static void LogError(object message)
    {
        if (Redirection.IsRedirected(s_logError)) {
            Redirection.Invoke(s_logError, message);
            return;
        }
        Write(0, Object.MessageText(message), 0);
    }

    /// <summary>Logs an error line about an object.</summary>
    public static void LogError(object message, Object context)
    {
        Write(0, Object.MessageText(message), ContextId(context));
    }

    /// <summary>Logs an exception with its stack.</summary>
    public static void LogException(Exception exception)
    {
        WriteException(exception, 0);
    }

    /// <summary>Logs an exception with its stack, about an object.</summary>
    public static void LogException(Exception exception, Object context)
    {
        WriteException(exception, ContextId(context));
    }
}

}
