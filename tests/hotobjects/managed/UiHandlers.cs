// Interpreted components that work the UI toolkit: handlers of pointer events, and one that sets a
// text from Start and holds another object's text.
using Engine;
using Engine.UI;

namespace HotUpdateScripts
{
    public class PointerProbe : ScriptComponent, IPointerClickHandler
    {
        public void OnPointerClick(PointerEventData eventData)
        {
            Trace.Add("click " + gameObject.name + " " + eventData.position + " " + eventData.pointerPress.name + " " + eventData.clickCount);
        }

        void OnPointerDown(PointerEventData eventData)
        {
            Trace.Add("down " + eventData.pointerCurrentRaycast.name);
            eventData.Use();
        }

        // A handler that fails is logged; the click still reaches the others.
        void OnPointerUp(PointerEventData eventData)
        {
            throw new System.InvalidOperationException("up failed");
        }
    }

    public class ScoreText : ScriptComponent
    {
        Text _other;

        void Start()
        {
            GetComponent<Text>().text = "得分 " + 42;
            _other = SceneObject.Find("Other").GetComponent<Text>();
        }

        public string Describe()
        {
            string other = _other == null ? "missing" : _other.text;
            try {
                other += " " + _other.fontSize;
            } catch (MissingReferenceException) {
                other += " raised";
            }
            return GetComponent<Text>().text + " | " + other;
        }
    }
}
