using System;
using Engine;

namespace HotUpdateScripts {

// Version 2 of the rules: gems join the coins and bombs and sway as they fall; coins caught in a
// row score more from the table's combo on, and a miss or a bomb breaks the row.
public static class Rules {
    public const int Version = 2;
    public static readonly string[] Kinds = { "coin", "bomb", "gem" };
    // What this version brought, for the log and the demo's summary.
    public const string Change = "新物体 宝石 (摇摆下落), 连击: 连续接住金币时得分加倍";

    public static int Catch(Kind kind, Round round)
    {
        if (kind.damage > 0) {
            round.streak = 0;
            return 0;
        }
        if (kind.name != "coin")
            return kind.points;
        round.streak++;
        bool combo = round.table.comboEvery > 0 && round.streak >= round.table.comboEvery;
        return combo ? kind.points * round.table.comboFactor : kind.points;
    }

    public static void Miss(Kind kind, Round round)
    {
        if (kind.name == "coin")
            round.streak = 0;
    }

    public static void Fall(Kind kind, Rigidbody2D body, float age)
    {
        if (kind.name == "gem")
            body.velocity = new Vector2(2.4f * (float)Math.Cos(age * 3f), -kind.speed);
    }
}

}
