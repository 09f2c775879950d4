using Engine;

namespace HotUpdateScripts {

// Version 1 of the rules: coins score their points, a bomb costs a life.
public static class Rules {
    public const int Version = 1;
    public static readonly string[] Kinds = { "coin", "bomb" };
    // What this version brought, for the log and the demo's summary.
    public const string Change = "金币与炸弹";

    // Points for catching one of `kind`.
    public static int Catch(Kind kind, Round round)
    {
        return kind.points;
    }

    public static void Miss(Kind kind, Round round)
    {
    }

    // How a falling thing moves besides falling, `age` seconds after it appeared.
    public static void Fall(Kind kind, Rigidbody2D body, float age)
    {
    }
}

}
