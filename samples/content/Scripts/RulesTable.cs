using System;
using System.Collections.Generic;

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
    public static RulesTable Parse(string json, string[] known)
    {
        var root = (Dictionary<string, object>)MiniJson.Parse(json);
        var table = new RulesTable();
        var round = (Dictionary<string, object>)root["round"];
        table.seconds = Number(round, "seconds", table.seconds);
        table.lives = (int)Number(round, "lives", table.lives);
        table.seed = (int)Number(round, "seed", table.seed);
        table.playerSpeed = Number(round, "playerSpeed", table.playerSpeed);
        object value;
        if (round.TryGetValue("lanes", out value)) {
            var lanes = (List<object>)value;
            table.lanes = new float[lanes.Count];
            for (int i = 0; i < lanes.Count; ++i)
                table.lanes[i] = (float)(double)lanes[i];
        }
        if (round.TryGetValue("spawnEvery", out value)) {
            var pace = (List<object>)value;
            table.spawnFirst = (float)(double)pace[0];
            table.spawnLast = (float)(double)pace[pace.Count - 1];
        }
        if (root.TryGetValue("combo", out value)) {
            var combo = (Dictionary<string, object>)value;
            table.comboEvery = (int)Number(combo, "every", 0);
            table.comboFactor = (int)Number(combo, "factor", 1);
        }
        foreach (var entry in (List<object>)root["kinds"]) {
            var fields = (Dictionary<string, object>)entry;
            var kind = new Kind {
                name = (string)fields["kind"],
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

    static float Number(Dictionary<string, object> fields, string name, float fallback)
    {
        object value;
        return fields.TryGetValue(name, out value) && value is double ? (float)(double)value : fallback;
    }
}

}
