// The hot assembly of the host tests: entry points that leave a trace (RunGame through the
// framework's log), and a failure thrown two frames deep so that its managed stack text names both
// methods.
using System.Runtime.CompilerServices;

namespace HotUpdateScripts
{
    public static class Program
    {
        static string _trace = "";

        public static void SetupGame() { _trace += "SetupGame;"; System.Console.WriteLine("hot SetupGame"); }
        public static void RunGame() { _trace += "RunGame;"; Velmor.Core.Log.Print("hot RunGame"); }
        public static string Trace() { return _trace; }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void Fail() { FailDeeper(); }
        [MethodImpl(MethodImplOptions.NoInlining)]
        static void FailDeeper() { throw new System.InvalidOperationException("hot failure"); }
    }
}
