// A hot component of the window touch test: what it polls of the touches every frame.
using System.Collections.Generic;
using System.Globalization;
using Engine;

namespace HotUpdateScripts
{
    public static class Trace
    {
        static List<string> _events = new List<string>();

        public static void Add(string e) { _events.Add(e); }
        public static string Take()
        {
            string text = string.Join(";", _events.ToArray());
            _events.Clear();
            return text;
        }
    }

    // One line a frame in which anything is touched: each touch's finger, phase and position, then
    // the left button's down and up as the first finger makes them.
    public class TouchReader : ScriptComponent
    {
        void Update()
        {
            var parts = new List<string>();
            for (int i = 0; i < Input.touchCount; i++) {
                Touch touch = Input.GetTouch(i);
                parts.Add(touch.fingerId + " " + touch.phase + " " + touch.position.x.ToString("0", CultureInfo.InvariantCulture)
                    + "," + touch.position.y.ToString("0", CultureInfo.InvariantCulture));
            }
            if (Input.GetMouseButtonDown(0))
                parts.Add("down at " + Input.mousePosition.x.ToString("0", CultureInfo.InvariantCulture) + "," + Input.mousePosition.y.ToString("0", CultureInfo.InvariantCulture));
            if (Input.GetMouseButtonUp(0))
                parts.Add("up");
            if (parts.Count > 0)
                Trace.Add(string.Join("|", parts.ToArray()));
        }
    }
}
