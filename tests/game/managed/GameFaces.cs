// Interpreted code of the game-component tests: it reaches the components through Game.dll only.
using System;
using System.Collections.Generic;
using System.Reflection;
using Engine;
using Game.Global;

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

    public static class Faces
    {
        static string Text(Color c) { return c.r + "," + c.g + "," + c.b + "," + c.a; }

        public static string ColorOf(string key)
        {
            ColorPrefab prefab = ColorPrefab.Instance;
            return prefab == null ? "none" : Text(prefab.GetColor(key));
        }

        // The footstep sound moved to a foot, and the map's corners as the scene set them.
        public static string StepAndEdges(Transform foot, Game.Map.MapEdge edge)
        {
            Game.Logic.FootSound sound = Game.Logic.FootSound.Instance;
            sound.PlayFootSound(foot);
            Vector3 at = sound.transform.position;
            return at.x + "," + at.y + " " + (sound.audioSource == null ? "silent" : "source") + " " + edge.leftTop.gameObject.name + " " + (edge.rightDown == null ? "none" : edge.rightDown.gameObject.name);
        }

        // The character's parts and named sounds: a known name plays, an unknown one clears the clip.
        public static string Character(Game.Char.CharacterHelper hero, string name)
        {
            string parts = (hero.GetSpriteRenderer() != null) + " " + (hero.GetAnimator() != null) + " " + (hero.GetAudioSource() != null);
            AudioClip clip = hero.GetClipWithName(name);
            hero.Play(name);
            AudioSource source = hero.GetAudioSource();
            string played = (clip == null ? "no clip" : clip.samples + " samples") + " " + (source.clip == null ? "cleared" : "set");
            hero.StopPlay();
            return parts + " " + played + " " + (source.clip == null ? "stopped" : "kept");
        }

        public static string Relay(Game.Logic.AnimationEventDistributor relay, Game.FootInMain finish)
        {
            relay.Excute();
            finish.AnimationFinish();
            return finish.gameObject.activeSelf ? "shown" : "hidden";
        }

        public static string Taps(Camera camera)
        {
            Game.Logic.Raycast2DDistributor taps = Game.Logic.Raycast2DDistributor.Instance;
            string before = taps.currentCamera == null ? "no camera" : "camera";
            taps.currentCamera = camera;
            return before + " > " + (taps.currentCamera == camera ? "camera" : "other") + " " + taps.isPressed + " " + taps.downPos.x;
        }

        public static string FlipDebug()
        {
            DevelopStateConfig config = DevelopStateConfig.Instance;
            if (config == null)
                return "none";
            bool before = config.isDebug;
            config.isDebug = !before;
            return before + ">" + config.isDebug + " editor " + config.IsEditor;
        }
    }

    // The components' events subscribed from C#.
    public static class Relays
    {
        public static Game.Logic.AnimationEventDistributor Target;

        public static void Subscribe(Game.Logic.Raycast2DDistributor taps, Game.Logic.TriggerDistributor zone, Game.Logic.AnimationEventDistributor relay, Game.FootInMain finish)
        {
            taps.raycastWithWorldPoint += p => Trace.Add("point " + Math.Round(p.x * 100) + "," + Math.Round(p.y * 100));
            taps.raycastEvent += o => Trace.Add("hit " + o.name);
            zone.onTriggerEnter2DEvent += c => Trace.Add("enter " + c.gameObject.name);
            zone.onTriggerStay2DEvent += c => Trace.Add("stay " + c.gameObject.name);
            zone.onTriggerExit2DEvent += c => Trace.Add("exit " + c.gameObject.name);
            relay.animEvent += () => Trace.Add("anim");
            finish.AnimationFinishEvent += () => Trace.Add("finished");
            Target = relay;
        }

        // How many components the relay keeps listeners for.
        public static int Entries()
        {
            Type relay = typeof(Game.FootInMain).Assembly.GetType("Game.EventRelay");
            var entries = (System.Collections.IDictionary)relay.GetField("s_entries", BindingFlags.NonPublic | BindingFlags.Static).GetValue(null);
            return entries.Count;
        }
    }

    // A hot component that listens to the animation relay with a method of its own.
    public class AnimListener : ScriptComponent
    {
        void Awake()
        {
            Relays.Target.animEvent += Heard;
        }

        void Heard()
        {
            Trace.Add("heard by " + gameObject.name);
        }
    }
}
