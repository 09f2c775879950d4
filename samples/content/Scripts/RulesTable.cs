using System;
using System.Collections.Generic;
using Game.Tool;

namespace HotUpdateScripts {

// One kind of falling thing, as the rules table gives it.
public sealed class Kind {
    public string name;
    public int points;
    public int damage;
    public float speed;
    public int weight;
}

// The numbers of a round: length, lives, lanes, the spawn pace and the kinds that fall.
public sealed class RulesTable {
    public float seconds = 60;
    public int lives = 3;
    public int seed = 1;
    public float[] lanes = { -6, -3, 0, 3, 6 };
    public float playerSpeed = 14;
    public float spawnFirst = 0.9f, spawnLast = 0.45f;
    public int comboEvery, comboFactor = 1;
    public readonly List<Kind> kinds = new List<Kind>();

    public Kind Find(string name)
    {
        foreach (var kind in kinds)
            if (kind.name == name)
                return kind;
        return null;
    }

    // Kinds the rules do not name are left out, so a table can run ahead of the code.
    public static RulesTable Parse(JsonData root, string[] known)
    {
        var table = new RulesTable();
        JsonData round = root["round"];
        table.seconds = Number(round, "seconds", table.seconds);
        table.lives = (int)Number(round, "lives", table.lives);
        table.seed = (int)Number(round, "seed", table.seed);
        table.playerSpeed = Number(round, "playerSpeed", table.playerSpeed);
        JsonData value;
        if (round.TryGet("lanes", out value)) {
            table.lanes = new float[value.Count];
            for (int i = 0; i < value.Count; ++i)
                table.lanes[i] = value[i].AsFloat();
        }
        if (round.TryGet("spawnEvery", out value) && value.Count > 0) {
            table.spawnFirst = value[0].AsFloat();
            table.spawnLast = value[value.Count - 1].AsFloat();
        }
        if (root.TryGet("combo", out value)) {
            table.comboEvery = (int)Number(value, "every", 0);
            table.comboFactor = (int)Number(value, "factor", 1);
        }
        JsonData kinds = root["kinds"];
        for (int i = 0; i < kinds.Count; ++i) {
            JsonData fields = kinds[i];
            var kind = new Kind {
                name = fields["kind"].ToString(),
                points = (int)Number(fields, "points", 0),
                damage = (int)Number(fields, "damage", 0),
                speed = Number(fields, "speed", 3),
                weight = (int)Number(fields, "weight", 1),
            };
            if (Array.IndexOf(known, kind.name) >= 0)
                table.kinds.Add(kind);
        }
        if (table.kinds.Count == 0 || table.lanes.Length == 0)
            throw new FormatException("the rules table names no kind this version knows, or no lane");
        return table;
    }

    static float Number(JsonData fields, string name, float fallback)
    {
        JsonData value;
        return fields.TryGet(name, out value) && value.Kind == JsonKind.Number ? value.AsFloat() : fallback;
    }
}

}
