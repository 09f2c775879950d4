# Writes OUTPUT: a C# file of CLASSES classes with METHODS methods each, for an assembly of about
# 1 MiB (a hot assembly of a real game's size).
set(text "namespace Big {\n")
math(EXPR lastClass "${CLASSES} - 1")
math(EXPR lastMethod "${METHODS} - 1")
foreach(c RANGE ${lastClass})
  string(APPEND text "public class C${c} {\n    public int f0;\n    public string f1 = \"c${c}\";\n    public float f2;\n")
  foreach(m RANGE ${lastMethod})
    string(APPEND text "    public int M${m}(int a, int b) { int s = a * ${m} + b; for (int i = 0; i < a; i++) s ^= i + f0; return s > ${c} ? s - b : s + ${m}; }\n")
  endforeach()
  string(APPEND text "}\n")
endforeach()
string(APPEND text "public static class Program { public static void SetupGame() { } }\n}\n")
file(WRITE ${OUTPUT} "${text}")
