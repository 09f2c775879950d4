using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace Engine {

/// <summary>What a routine (coroutine) may yield besides null (wait one frame) and another iterator (run it as a
/// nested routine and wait until it ends).</summary>
public class YieldInstruction {
}

/// <summary>Waits for scaled game time; a time scale of 0 holds the routine.</summary>
public sealed class WaitForSeconds : YieldInstruction {
    internal float m_Seconds;

    /// <summary>A wait of the given seconds of scaled game time.</summary>
    public WaitForSeconds(float seconds)
    {
        m_Seconds = seconds;
    }
}

/// <summary>Waits for real time.</summary>
public sealed class WaitForSecondsRealtime : YieldInstruction {
    internal float m_Seconds;

    /// <summary>A wait of the given seconds of real time.</summary>
    public WaitForSecondsRealtime(float time)
    {
        m_Seconds = time;
    }
}

/// <summary>Resumes after the frame's late callbacks.</summary>
public sealed class WaitForEndOfFrame : YieldInstruction {
}

/// <summary>A running routine as StartCoroutine returns it; yielding it waits until it ends.</summary>
public sealed class Coroutine : YieldInstruction {
    internal long m_Routine;

    internal Coroutine(long routine)
    {
        m_Routine = routine;
    }
}

public partial class ScriptComponent {
    // Starts the routine on the engine's frame loop (this component's native script component owns
    // it); 0 when nothing started.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern long StartRoutineNative(long id, IEnumerator routine);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void StopRoutineNative(long id, long routine);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void StopRoutineByEnumeratorNative(long id, IEnumerator routine);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void StopAllRoutinesNative(long id);

    /// <summary>Starts a routine: runs the iterator up to its first yield now, then on from the frame loop. Null
    /// when nothing started (an inactive object, a null routine).</summary>
    public Coroutine StartCoroutine(IEnumerator routine)
    {
        if (routine == null)
            throw new ArgumentNullException("routine");
        long started = StartRoutineNative(CheckedId(), routine);
        return started == 0 ? null : new Coroutine(started);
    }

    /// <summary>Stops the routine StartCoroutine returned.</summary>
    public void StopCoroutine(Coroutine routine)
    {
        if (routine != null)
            StopRoutineNative(CheckedId(), routine.m_Routine);
    }

    /// <summary>Stops the routine started with this iterator.</summary>
    public void StopCoroutine(IEnumerator routine)
    {
        if (routine != null)
            StopRoutineByEnumeratorNative(CheckedId(), routine);
    }

    /// <summary>Stops every routine of this component.</summary>
    public void StopAllCoroutines()
    {
        StopAllRoutinesNative(CheckedId());
    }
}

}
