using System;
using Engine;

namespace Game.Logic {

/// <summary>Relays its object's 2D trigger contacts as events with the other collider.</summary>
public sealed class TriggerDistributor : ScriptComponent {
    TriggerDistributor()
    {
    }

    /// <summary>Raised when a trigger contact with this object begins.</summary>
    public event Action<Collider2D> onTriggerEnter2DEvent {
        add { EventRelay.Add(this, GameEvent.TriggerEnter, value); }
        remove { EventRelay.Remove(this, GameEvent.TriggerEnter, value); }
    }

    /// <summary>Raised at each physics step while a trigger contact with this object lasts.</summary>
    public event Action<Collider2D> onTriggerStay2DEvent {
        add { EventRelay.Add(this, GameEvent.TriggerStay, value); }
        remove { EventRelay.Remove(this, GameEvent.TriggerStay, value); }
    }

    /// <summary>Raised when a trigger contact with this object ends.</summary>
    public event Action<Collider2D> onTriggerExit2DEvent {
        add { EventRelay.Add(this, GameEvent.TriggerExit, value); }
        remove { EventRelay.Remove(this, GameEvent.TriggerExit, value); }
    }
}

}
