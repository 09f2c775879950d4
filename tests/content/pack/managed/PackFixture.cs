namespace HotUpdateScripts
{
    public static class Program
    {
        public static int Answer() { return 42; }
    }
}
