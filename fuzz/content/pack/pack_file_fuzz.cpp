// libFuzzer target for the pack file parser: any JSON text parses into a checked pack file or
// fails with an error; it never reads a source file.

#include "content/pack/pack_file.h"
#include "fuzz/fuzz_check.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view json(reinterpret_cast<char const*>(data), size);
    auto parsed = Tolva::Pack::PackFile::Parse(json);
    if (!parsed)
        FuzzSupport::Check(!parsed.GetError().message.empty(), "pack_file_fuzz", "an error without text");
    return 0;
}
