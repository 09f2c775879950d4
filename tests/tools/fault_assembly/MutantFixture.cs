// A small hot assembly touching most metadata tables: generics, a struct, an interface, an enum,
// properties, an event, nested types, custom attributes, a static array initializer, exception
// clauses, constants and string literals. Run and Describe exercise all of it.
using System;
using System.Collections.Generic;

namespace HotUpdateScripts
{
    [AttributeUsage(AttributeTargets.Class | AttributeTargets.Method)]
    public sealed class TagAttribute : Attribute
    {
        public TagAttribute(string name, int weight) { Name = name; Weight = weight; }
        public string Name { get; private set; }
        public int Weight { get; private set; }
    }

    public enum Kind : byte { None, Small = 3, Large = 200 }

    public interface IScore
    {
        int Score { get; }
    }

    public struct Point : IScore
    {
        public const int Origin = 7;
        public int X;
        public int Y;
        public Point(int x, int y) { X = x; Y = y; }
        public int Score { get { return X * 31 + Y; } }
    }

    public class Box<T> where T : IScore
    {
        readonly List<T> _items = new List<T>();
        public event Action<T> Added;
        public void Add(T item)
        {
            _items.Add(item);
            if (Added != null)
                Added(item);
        }
        public int Total()
        {
            int total = 0;
            foreach (var item in _items)
                total += item.Score;
            return total;
        }
        public U Fold<U>(U seed, Func<U, T, U> step)
        {
            foreach (var item in _items)
                seed = step(seed, item);
            return seed;
        }

        public class Cursor
        {
            public int Index;
        }
    }

    [Tag("program", 3)]
    public static class Program
    {
        static readonly int[] Primes = { 2, 3, 5, 7, 11, 13, 17, 19, 23, 29 };
        static string _trace = "";

        [Tag("run", 1)]
        public static void Run()
        {
            var box = new Box<Point>();
            int seen = 0;
            box.Added += p => seen++;
            for (int i = 0; i < Primes.Length; i++)
                box.Add(new Point(Primes[i], i));
            string folded = box.Fold("", (text, p) => text + p.X + ",");
            try {
                checked {
                    int big = int.MaxValue;
                    big += seen;
                    _trace += big;
                }
            } catch (OverflowException) {
                _trace += "overflow;";
            } finally {
                _trace += Kind.Large + ";";
            }
            var cursor = new Box<Point>.Cursor { Index = Point.Origin };
            Console.WriteLine("mutant " + box.Total() + " " + folded + " " + cursor.Index + " " + _trace);
        }

        public static void Describe()
        {
            foreach (var type in typeof(Program).Assembly.GetTypes()) {
                foreach (var attribute in type.GetCustomAttributes(false))
                    Console.WriteLine(type.FullName + " " + attribute);
                foreach (var method in type.GetMethods())
                    method.GetCustomAttributes(false);
            }
        }
    }
}
