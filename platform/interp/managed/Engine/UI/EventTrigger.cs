using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace Engine.UI {

/// <summary>Receives every kind of UI event and raises the callbacks of the entries of that kind, in entry order.</summary>
public sealed class EventTrigger : UIBehaviour {
    /// <summary>The event of an entry: it carries the event's data (a <see cref="PointerEventData"/> for pointer kinds, an <see cref="AxisEventData"/> for moves).</summary>
    public class TriggerEvent : UIEvent<BaseEventData> { }

    /// <summary>One entry: the kind of event and its callback.</summary>
    public class Entry {
        /// <summary>The kind of event the entry answers.</summary>
        public EventTriggerType eventID = EventTriggerType.PointerClick;
        /// <summary>What the entry calls.</summary>
        public TriggerEvent callback = new TriggerEvent();
    }

    /// <summary>The entries of a trigger, in order; adding one adds it to the native trigger.</summary>
    public sealed class EntryList : IEnumerable<Entry> {
        readonly EventTrigger _trigger;

        internal EntryList(EventTrigger trigger)
        {
            _trigger = trigger;
        }

        /// <summary>The number of entries.</summary>
        public int Count { get { return GetEntryCount(_trigger.CheckedId()); } }

        /// <summary>The entry at <paramref name="index"/>.</summary>
        public Entry this[int index] {
            get {
                long id = _trigger.CheckedId();
                if (index < 0 || index >= GetEntryCount(id))
                    throw new System.ArgumentOutOfRangeException("index");
                Entry entry = new Entry();
                entry.eventID = (EventTriggerType)GetEntryKind(id, index);
                entry.callback = UIEventBase.Of<TriggerEvent>(_trigger, index);
                return entry;
            }
        }

        /// <summary>Adds an entry at the end; its callback's listeners, added before or after, are called for events of its kind.</summary>
        public void Add(Entry entry)
        {
            if (entry == null)
                throw new System.ArgumentNullException("entry");
            if (entry.callback == null)
                entry.callback = new TriggerEvent();
            long id = _trigger.CheckedId();
            int index = AddEntryNative(id, (int)entry.eventID);
            entry.callback._owner = _trigger;
            entry.callback._which = index;
            entry.callback = (TriggerEvent)UIEventBase.Attach(id, index, entry.callback);
        }

        /// <summary>Enumerates the entries.</summary>
        public IEnumerator<Entry> GetEnumerator()
        {
            int count = Count;
            for (int i = 0; i < count; i++)
                yield return this[i];
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            return GetEnumerator();
        }
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetEntryCount(long id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetEntryKind(long id, int index);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int AddEntryNative(long id, int eventID);

    /// <summary>The entries, in the order they are called.</summary>
    public EntryList triggers {
        get { CheckedId(); return new EntryList(this); }
    }

    /// <summary>Adds an entry of <paramref name="eventID"/> at the end and returns its callback.</summary>
    public TriggerEvent AddEntry(EventTriggerType eventID)
    {
        Entry entry = new Entry();
        entry.eventID = eventID;
        triggers.Add(entry);
        return entry.callback;
    }
}

}
