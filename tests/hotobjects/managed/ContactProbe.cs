// A component of the hot-object tests that hears the 2D physics notifications through its carrier
// and reads them through the physics API.
using System.Globalization;
using Engine;

namespace HotUpdateScripts
{
    public class ContactProbe : ScriptComponent
    {
        void OnTriggerEnter2D(Collider2D other) { Trace.Add(gameObject.name + " enter " + other.gameObject.name + (other.isTrigger ? " (trigger)" : "")); }
        void OnTriggerStay2D(Collider2D other) { Trace.Add(gameObject.name + " stay " + other.gameObject.name); }
        void OnTriggerExit2D(Collider2D other) { Trace.Add(gameObject.name + " exit " + other.gameObject.name); }
        void OnCollisionEnter2D(Collision2D collision)
        {
            ContactPoint2D first = collision.GetContact(0);
            Trace.Add(gameObject.name + " hit " + collision.collider.gameObject.name + " contacts " + collision.contactCount
                + " normal.y " + first.normal.y.ToString("0.0", CultureInfo.InvariantCulture)
                + " body " + (collision.otherRigidbody != null));
        }

        // A tap-style query: the collider at a point, found through a zero-length ray.
        public static string HitAt(float x, float y)
        {
            RaycastHit2D hit = Physics2D.Raycast(new Vector2(x, y), Vector2.zero);
            return hit ? hit.collider.gameObject.name : "nothing";
        }

        public static void Push(Rigidbody2D body, float vx) { body.velocity = new Vector2(vx, 0); }
    }
}
