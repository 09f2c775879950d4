using Engine;

namespace HotUpdateScripts {

// A number shown by its object's children: one child per place (highest first), each holding the
// ten digit texts "0".."9" of which one is active. Leading zeros stay hidden; `left` puts the
// number in the first places instead of the last.
public class Digits : ScriptComponent {
    public bool left;
    int _shown = -1;

    public void Show(int value)
    {
        if (value == _shown)
            return;
        _shown = value;
        if (value < 0)
            value = 0;
        int places = transform.childCount;
        string text = value.ToString();
        if (text.Length > places)
            text = new string('9', places);
        for (int place = 0; place < places; ++place) {
            Transform slot = transform.GetChild(place);
            int at = left ? place : place - (places - text.Length);
            int digit = at >= 0 && at < text.Length ? text[at] - '0' : -1;
            for (int d = 0; d < slot.childCount; ++d)
                slot.GetChild(d).gameObject.SetActive(d == digit);
        }
    }
}

}
