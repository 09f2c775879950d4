// The managed API reference lists every public type of the binding assemblies: the types the
// assemblies export, read by reflection in a program of their own, against the reference's headings.

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// Runs a shell command and returns its standard output and error as one text, so a failing
// assertion can print what the tool complained about. exitCode becomes the exit status, or -1 when
// the shell did not exit normally; if popen fails it is left untouched.
std::string RunCommand(std::string const& command, int& exitCode)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    int status = pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

TEST(ApiReference, ListsEveryPublicTypeOfTheBindingAssemblies)
{
    // Exported types as reflection sees them, spelt as C# does ("Outer.Inner", "Name<T>" as "Name").
    TestSupport::TempDir dir;
    // The resolve handler finds assemblies that the listed ones refer to in the same folder. A
    // nested generic such as "Docs.Box`1+Inner" is printed as "Docs.Box.Inner": the plus becomes a
    // dot and the arity mark is dropped.
    auto lister = dir.Write("Lister.cs", R"cs(using System; using System.IO; using System.Linq; using System.Reflection;
static class Lister {
    static void Main(string[] args) {
        AppDomain.CurrentDomain.AssemblyResolve += (s, e) => { var p = Path.Combine(args[0], new AssemblyName(e.Name).Name + ".dll"); return File.Exists(p) ? Assembly.LoadFrom(p) : null; };
        foreach (var file in Directory.GetFiles(args[0], "*.dll"))
            foreach (var type in Assembly.LoadFrom(file).GetExportedTypes())
                Console.WriteLine(System.Text.RegularExpressions.Regex.Replace(type.FullName.Replace('+', '.'), "`[0-9]+", ""));
    }
})cs");
    int code = -1;
    auto compiled = RunCommand(std::string(VELMOR_MCS) + " -nologo -target:exe -out:" + (dir / "Lister.exe").string() + " " + lister.string(), code);
    ASSERT_EQ(code, 0) << compiled;
    auto listed = RunCommand(std::string(VELMOR_MONO) + " " + (dir / "Lister.exe").string() + " " + VELMOR_MANAGED_DIR, code);
    ASSERT_EQ(code, 0) << listed;
    // The set merges Name and Name<T>, which are spelt alike here, and keeps the sorted order that
    // set_difference needs below.
    std::set<std::string> exported;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty())
            exported.insert(line);
    }
    // Guards against a listing that came out empty or short: with no exported types, nothing could
    // be reported as missing.
    ASSERT_GT(exported.size(), 20u) << listed;
    EXPECT_TRUE(exported.contains("Engine.SceneObject"));

    auto reference = TestSupport::ReadFile(VELMOR_API_REFERENCE);
    std::set<std::string> documented;
    // Group 2 stops at the first '<', so a heading for Docs.Box<T> yields Docs.Box, the lister's
    // spelling. The optional third group swallows the type parameters up to the closing backtick.
    std::regex heading("(^|\\n)#### `([^`<]+)(<[^`]*>)?`");
    for (auto it = std::sregex_iterator(reference.begin(), reference.end(), heading); it != std::sregex_iterator(); ++it)
        documented.insert((*it)[2].str());

    std::vector<std::string> missing, extra;
    std::set_difference(exported.begin(), exported.end(), documented.begin(), documented.end(), std::back_inserter(missing));
    std::set_difference(documented.begin(), documented.end(), exported.begin(), exported.end(), std::back_inserter(extra));
    // The streamed message is evaluated only when the expectation fails, so front() is not reached
    // on an empty vector.
    EXPECT_TRUE(missing.empty()) << missing.size() << " public types are not in the reference, the first " << missing.front();
    EXPECT_TRUE(extra.empty()) << extra.size() << " types of the reference are not public, the first " << extra.front();

    // Every member row has a summary cell (the assembly's own, or a mark that it has none).
    std::regex row("\\n\\| `[^\\n]*` \\| ([^\\n]*) \\|");
    // The row pattern consumes the newline before a row but not the one after it, so directly
    // adjacent rows can both match.
    size_t rows = 0;
    for (auto it = std::sregex_iterator(reference.begin(), reference.end(), row); it != std::sregex_iterator(); ++it, ++rows)
        EXPECT_FALSE((*it)[1].str().empty());
    // A floor on the count, since a pattern that matched no row would let the loop above pass
    // without checking anything.
    EXPECT_GT(rows, exported.size());
}

// Each kind of member finds its own summary in the XML documentation (whose ids spell overloads,
// generics, nested types, by-ref parameters and indexers each their own way).
TEST(ApiReference, EveryKindOfMemberCarriesItsSummary)
{
    TestSupport::TempDir dir;
    auto source = dir.Write("Documented.cs", R"cs(using System.Collections.Generic;
namespace Docs {
/// <summary>type summary</summary>
public class Box<T> {
    /// <summary>ctor summary</summary>
    public Box(T value) { }
    /// <summary>field summary</summary>
    public int count;
    /// <summary>property summary</summary>
    public static string Name { get { return ""; } }
    /// <summary>indexer summary</summary>
    public T this[int index] { get { return default(T); } }
    /// <summary>overload one summary</summary>
    public void Put(int value) { }
    /// <summary>overload two summary, <see cref="Put(int)"/></summary>
    public void Put(List<T> values, ref int at, out string why) { why = ""; }
    /// <summary>generic method summary</summary>
    public U Map<U>(U[] items) { return items[0]; }
    /// <summary>event summary</summary>
    public event System.Action Changed { add { } remove { } }
    /// <summary>nested summary</summary>
    public class Inner { }
    /// <summary>undocumented constructor's type</summary>
    public class Plain { }
    /// <summary>to int summary</summary>
    public static implicit operator int(Box<T> box) { return 0; }
    /// <summary>to string summary</summary>
    public static explicit operator string(Box<T> box) { return ""; }
    internal void Hidden() { }
}
/// <summary>enum summary</summary>
public enum Mood {
    /// <summary>member summary</summary>
    Calm = 3 }
})cs");
    int code = -1;
    // The documentation XML is written beside the library under the same base name. The tool is
    // given only the library's path, so it has to find the summaries from there.
    auto compiled = RunCommand(std::string(VELMOR_MCS) + " -nologo -target:library -doc:" + (dir / "Documented.xml").string() + " -out:" + (dir / "Documented.dll").string() + " " + source.string(), code);
    ASSERT_EQ(code, 0) << compiled;
    auto made = RunCommand(std::string(VELMOR_MONO) + " " + VELMOR_API_REFERENCE_TOOL + " " + (dir / "api.md").string() + " " + (dir / "Documented.dll").string(), code);
    ASSERT_EQ(code, 0) << made;
    auto reference = TestSupport::ReadFile(dir / "api.md");
    // Pairs the text that opens an entry in the generated reference with a piece of the summary
    // expected in it. The first character of member also tells the loop below what kind of entry
    // it is: '|' for a table row, '#' for a type's heading.
    struct Row {
        char const* member;
        char const* summary;
    } const rows[] = {
        { "#### `Docs.Box<T>`", "type summary" },
        { "| `Box(T value)` |", "ctor summary" },
        { "| `int count` |", "field summary" },
        { "| `static string Name { get; }` |", "property summary" },
        { "| `T this[int index] { get; }` |", "indexer summary" },
        { "| `void Put(int value)` |", "overload one summary" },
        { "| `void Put(List<T> values, ref int at, out string why)` |", "overload two summary, `Docs.Box" },
        { "| `U Map<U>(U[] items)` |", "generic method summary" },
        { "| `event Action Changed` |", "event summary" },
        { "#### `Docs.Box<T>.Inner`", "nested summary" },
        { "| `Plain()` |", "The default constructor." },
        // Two conversions from one type: their documentation ids differ only in the result type.
        { "| `static int op_Implicit(Box<T> box)` |", "to int summary" },
        { "| `static string op_Explicit(Box<T> box)` |", "to string summary" },
        { "#### `Docs.Mood`", "enum summary" },
        { "| `Calm` = 3 |", "member summary" },
    };
    for (auto const& row : rows) {
        auto at = reference.find(row.member);
        // Fatal rather than an expectation, because substr would throw if it were given npos as
        // its start.
        ASSERT_NE(at, std::string::npos) << row.member << "\n" << reference;
        // A member's row, or a type's heading with the paragraph under it.
        auto end = row.member[0] == '|' ? reference.find('\n', at) : reference.find("\n\n", at + std::string(row.member).size() + 2);
        // For a heading, the search for the end starts two characters past it, beyond the blank
        // line that follows: in "#### `Docs.Mood`\n\nenum summary\n\n" it finds the second gap, so
        // the paragraph is included. If no end is found, the count is larger than the rest and
        // substr stops at the end of the text.
        auto line = reference.substr(at, end - at);
        EXPECT_NE(line.find(row.summary), std::string::npos) << row.member << ": " << line;
    }
    // Hidden is internal in the sample source, so its name must not appear anywhere in the output.
    EXPECT_EQ(reference.find("Hidden"), std::string::npos);
}

}
