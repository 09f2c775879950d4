/*
 * Shared helpers that load the fixture assembly into a new domain and unwrap results for the
 * tests. Helpers that must return something usable record the error and abort the whole process
 * when they have nothing to return, so callers need no checks of their own.
 */
#pragma once

#include "platform/interp/domain.h"
#include "platform/interp/engine/engine_binding.h"
#include "platform/interp/memory_stream.h"
#include "platform/interp/runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace InterpTest {

inline std::filesystem::path FixturePath(std::string_view relative)
{
    return std::filesystem::path(VELMOR_INTERP_FIXTURES) / relative;
}

// A file that cannot be opened yields an empty vector and no failure here; the error appears when
// the bytes are used.
inline std::vector<std::byte> ReadBytes(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> chars { std::istreambuf_iterator<char>(file), {} };
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

// A new domain; fails the test when it cannot be made.
inline Interp::Domain& NewDomain(int jitFlags = Interp::JitFlags::JITOnDemand)
{
    Interp::InstallEngineBinding();
    auto domain = Interp::Domain::Create(jitFlags);
    if (!domain) {
        ADD_FAILURE() << domain.GetError().FullText();
        std::abort();
    }
    // The caller gets a reference and no ownership: the domain outlives the local result that
    // named it.
    return *domain.Value();
}

enum class Symbols { With, Without };

// A new domain with the fixture assembly (Fixture.dll) loaded.
inline Interp::Domain& FixtureDomain(Symbols symbols = Symbols::With, int jitFlags = Interp::JitFlags::JITOnDemand)
{
    Interp::Domain& domain = NewDomain(jitFlags);
    Interp::MemoryStream code(ReadBytes(FixturePath("Fixture.dll")));
    Interp::MemoryStream pdb(ReadBytes(FixturePath("Fixture.dll.mdb")));
    // A null second stream means loading without debug symbols.
    auto loaded = domain.LoadAssembly(code, symbols == Symbols::With ? &pdb : nullptr);
    if (!loaded) {
        ADD_FAILURE() << loaded.GetError().FullText();
        std::abort();
    }
    return domain;
}

inline Interp::Type MustFind(Interp::Domain& domain, std::string_view name)
{
    // Unlike MustOk, a miss is only recorded and the empty type is still returned.
    Interp::Type type = domain.FindType(name);
    EXPECT_TRUE(type) << name;
    return type;
}

template<typename T>
T MustOk(Interp::Result<T> result)
{
    if (!result) {
        ADD_FAILURE() << result.GetError().FullText();
        std::abort();
    }
    // A void result has nothing to move out, so this branch is dropped at compile time for it.
    if constexpr (!std::is_void_v<T>)
        return std::move(result).Value();
}

}
