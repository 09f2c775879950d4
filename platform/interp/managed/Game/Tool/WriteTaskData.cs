using System;
using System.Collections.Generic;

namespace Game.Tool {

/// <summary>One file's queue of writes, as <see cref="CoroutinePool.jsonWriteQueues"/> shows it: a copy taken when read.</summary>
public sealed class WriteTaskData {
    /// <summary>The byte arrays waiting, oldest first.</summary>
    public readonly Queue<byte[]> writeList;
    /// <summary>The action that writes them: the first one given for the file (null for one native code gave).</summary>
    public readonly Action<string, byte[]> writeAction;

    internal WriteTaskData(Queue<byte[]> writeList, Action<string, byte[]> writeAction)
    {
        this.writeList = writeList;
        this.writeAction = writeAction;
    }
}

}
