// Interpreted targets of the UI event descriptors: methods of every shape a scene wires, each
// writing what it received into the trace, and a class whose methods the choice lists filter.
using System;
using System.Globalization;
using Engine;

namespace HotUpdateScripts
{
    public enum Loudness { Quiet = 3, Loud = 7 }

    public class UiTarget : ScriptComponent
    {
        public string tag = "t";

        static string Show(object value)
        {
            if (value == null)
                return "null";
            if (value is float)
                return ((float)value).ToString(CultureInfo.InvariantCulture);
            if (value is decimal)
                return ((decimal)value).ToString(CultureInfo.InvariantCulture);
            if (value is Vector2)
                return ((Vector2)value).x.ToString(CultureInfo.InvariantCulture) + ":" + ((Vector2)value).y.ToString(CultureInfo.InvariantCulture);
            if (value is Component)
                return ((Component)value).gameObject.name;
            if (value is Engine.Object)
                return ((Engine.Object)value).name;
            return value.ToString();
        }

        public void Clicked() { Trace.Add(tag + ".Clicked"); }
        public void Entered() { Trace.Add(tag + ".Entered"); }
        public void Volume(float v) { Trace.Add(tag + ".Volume " + Show(v)); }
        public void Sound(bool on) { Trace.Add(tag + ".Sound " + on); }
        public void Pick(int index) { Trace.Add(tag + ".Pick " + index); }
        public void Typed(string text) { Trace.Add(tag + ".Typed " + text); }
        public void Ended(string text) { Trace.Add(tag + ".Ended " + text); }
        public void Three(int a, string b, string c) { Trace.Add(tag + ".Three " + a + "," + Show(b) + "," + Show(c)); }
        public void Two(int a, string b) { Trace.Add(tag + ".Two " + a + "," + Show(b)); }
        public void Kinds(bool b, Vector2 v, Loudness m, decimal d, Transform t, UiTarget other, SceneObject go)
        {
            Trace.Add(tag + ".Kinds " + b + "," + Show(v) + "," + m + "," + Show(d) + "," + Show(t) + "," + (other == null ? "null" : other.tag) + "," + Show(go));
        }
        public void Fails() { throw new InvalidOperationException("the click failed"); }
    }

    public class ChoicesBase : ScriptComponent
    {
        public void Inherited(float f) { }
    }

    public class Choices : ChoicesBase
    {
        public Choices() { }
        public void Level(float a) { }
        public void Level(float a, float b) { }
        public void Level(int a) { }
        static void Gain(float g) { }
        private void Hidden(float h) { }
        public void Generic<T>(float g) { }
        public void Count(int n) { }
        public void Named(string s) { }
        public void Flag(bool b) { }
        public void Nothing() { }
        public int Property { get; set; }

        public void Pair(int a, int b) { }
        public void PairChanged(int a, string b) { }
        public void PairRenamed(int first, int b) { }
        public void One(int a) { }
        public void Triple(int a, int b, bool c) { }
    }
}
