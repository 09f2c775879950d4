using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Engine;

namespace Game.Tool {

/// <summary>Serialises writes per file name: writes to one file happen in the order queued, one a frame from the frame after they were queued; files do not wait for each other. The newest pool is <see cref="Instance"/>. Main thread.</summary>
public sealed class CoroutinePool : ScriptComponent {
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern CoroutinePool GetInstanceNative();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void AddNative(CoroutinePool pool, string fileName, byte[] data, Action<string, byte[]> writeAction, bool atomic);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string[] GetFileNames(CoroutinePool pool);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetQueuedCount(CoroutinePool pool, string fileName);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern byte[] GetQueued(CoroutinePool pool, string fileName, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Action<string, byte[]> GetWriteAction(CoroutinePool pool, string fileName, out bool atomic);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void WriteAtomicallyNative(string fileName, byte[] data);

    CoroutinePool()
    {
    }

    /// <summary>The newest pool of the scenes, or null when there is none.</summary>
    public static CoroutinePool Instance { get { return GetInstanceNative(); } }

    /// <summary>A write action that puts each array whole under <see cref="Application.persistentDataPath"/>/fileName: a temporary file, synced, then renamed over the old one, so a failed write leaves the previous file whole. A failure, or a file name that is not a plain relative path, is logged naming the file.</summary>
    public static readonly Action<string, byte[]> AtomicWrite = WriteAtomically;

    static void WriteAtomically(string fileName, byte[] data)
    {
        WriteAtomicallyNative(fileName, data);
    }

    /// <summary>Queues one write of <paramref name="data"/> (copied now) to <paramref name="fileName"/>. The first action given for a file name is the one used for it; later ones are ignored. <see cref="AtomicWrite"/> writes without leaving native code.</summary>
    /// <exception cref="ArgumentNullException">No file name or no data.</exception>
    public void Add(string fileName, byte[] data, Action<string, byte[]> writeAction)
    {
        if (fileName == null)
            throw new ArgumentNullException("fileName");
        if (data == null)
            throw new ArgumentNullException("data");
        bool atomic = ReferenceEquals(writeAction, AtomicWrite);
        AddNative(this, fileName, data, atomic ? null : writeAction, atomic);
    }

    /// <summary>The queues by file name, copied when read.</summary>
    public IDictionary<string, WriteTaskData> jsonWriteQueues {
        get {
            var queues = new Dictionary<string, WriteTaskData>();
            foreach (string fileName in GetFileNames(this)) {
                bool atomic;
                Action<string, byte[]> action = GetWriteAction(this, fileName, out atomic);
                var waiting = new Queue<byte[]>();
                for (int i = 0, count = GetQueuedCount(this, fileName); i < count; ++i)
                    waiting.Enqueue(GetQueued(this, fileName, i));
                queues.Add(fileName, new WriteTaskData(waiting, atomic ? AtomicWrite : action));
            }
            return queues;
        }
    }
}

}
