using Engine.UI;

// The managed side of ui-text-set-1k: sets the texts it holds, as a score board does.
public static class UiText {
    static Text[] s_texts;

    public static void Hold(Text[] texts)
    {
        s_texts = texts;
    }

    public static void SetAll(int round)
    {
        Text[] texts = s_texts;
        int start = round * texts.Length;
        for (int i = 0; i < texts.Length; i++)
            texts[i].text = "得分 " + (start + i);
    }
}
