using System;
using Engine.UI;

namespace Game.UI {

/// <summary>Raises <see cref="clickEvent"/> on every pointer click on its object.</summary>
public sealed class ItemClick : UIBehaviour {
    ItemClick()
    {
    }

    /// <summary>Raised on each click.</summary>
    public event Action clickEvent {
        add { EventRelay.Add(this, GameEvent.ItemClick, value); }
        remove { EventRelay.Remove(this, GameEvent.ItemClick, value); }
    }
}

}
