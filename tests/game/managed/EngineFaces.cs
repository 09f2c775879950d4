// Interpreted code reaching the drawing side of the engine through Engine.dll: the application's
// frame rate, a sprite renderer's tint, the camera's conversions and the animator by name and trigger.
using System;
using Engine;

namespace HotUpdateScripts
{
    public static class EngineFaces
    {
        static string V(Vector3 v) { return Math.Round(v.x, 3) + "," + Math.Round(v.y, 3); }

        public static string FrameRate(int asked)
        {
            Application.targetFrameRate = asked;
            return Application.targetFrameRate.ToString();
        }

        public static string Tint(SceneObject hero)
        {
            SpriteRenderer renderer = hero.GetComponent<SpriteRenderer>();
            renderer.color = new Color(0.25f, 0.5f, 1f, 1f);
            renderer.flipX = true;
            Color c = renderer.color;
            return c.r + "," + c.g + "," + c.b + " " + renderer.flipX + " " + renderer.flipY;
        }

        // A screen point to the world and back, and a size the camera cannot take.
        public static string RoundTrip(SceneObject eye, float x, float y)
        {
            Camera camera = eye.GetComponent<Camera>();
            Vector3 world = camera.ScreenToWorldPoint(new Vector3(x, y, 0));
            Vector3 back = camera.WorldToScreenPoint(world);
            string refused = "kept";
            try {
                camera.orthographicSize = 0;
            } catch (ArgumentOutOfRangeException) {
                refused = "refused " + camera.orthographicSize;
            }
            return V(world) + " " + V(back) + " " + refused;
        }

        public static string Animate(SceneObject hero, string step)
        {
            SpriteAnimator animator = hero.GetComponent<SpriteAnimator>();
            if (step == "play")
                return animator.Play("walk") + " " + animator.currentState;
            if (step == "missing")
                return animator.Play("fly") + " " + animator.currentState;
            if (step == "trigger") {
                animator.SetTrigger("stop");
                return animator.currentState;
            }
            return animator.currentState + " " + animator.speed + " " + animator.applyRootMotion;
        }
    }
}
