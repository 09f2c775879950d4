/*
 * Checks the shared constants and compares the type tables with what a live interpreter domain
 * reports. The second test installs the engine binding, creates a domain and only then reads the
 * tables. A second domain, created at the end, shows that the same table data serves later domains
 * too.
 */
#include "host/hotcode/const_mgr.h"

#include "platform/engine/math_types.h"
#include "platform/interp/domain.h"
#include "platform/interp/engine/engine_binding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeindex>

using namespace Velmor::Core;

namespace {

bool Contains(std::span<Interp::Type const> table, Interp::Type type)
{
    return std::find(table.begin(), table.end(), type) != table.end();
}

}

TEST(ConstMgr, SharedEmptyArrays)
{
    EXPECT_TRUE(ConstMgr::NullBytes().empty());
    EXPECT_TRUE(ConstMgr::NullObjects().empty());
    // Equal addresses show that one shared array is returned by reference, not a new one per call.
    EXPECT_EQ(&ConstMgr::NullObjects(), &ConstMgr::NullObjects());
    // 1048576 is 2 to the power 20, so its reciprocal is an exact float and the product is exactly
    // 1.
    EXPECT_EQ(ConstMgr::Bytes2Mb * 1048576.0f, 1.0f);
}

TEST(ConstMgr, TypeTablesOverTheInterpreter)
{
    Interp::InstallEngineBinding();
    auto first = Interp::Domain::Create();
    ASSERT_TRUE(first) << first.GetError().FullText();

    struct Table {
        std::span<Interp::Type const> types;
        std::span<std::string_view const> names;
    };
    Table const tables[] = {
        { ConstMgr::NumTypes(), ConstMgr::NumTypeNames },
        { ConstMgr::SystemTypes(), ConstMgr::SystemTypeNames },
        { ConstMgr::BuiltInTypes(), ConstMgr::BuiltInTypeNames },
    };
    for (auto const& table : tables) {
        // Fatal on a mismatch, because the loop indexes both lists by the same position.
        ASSERT_EQ(table.types.size(), table.names.size());
        for (size_t i = 0; i < table.names.size(); ++i)
            EXPECT_EQ(table.types[i].FullName(), table.names[i]);
    }
    // The numeric types open the system table in the same order, so that table must be at least as
    // long.
    EXPECT_TRUE(std::equal(ConstMgr::NumTypes().begin(), ConstMgr::NumTypes().end(), ConstMgr::SystemTypes().begin()));

    // The engine's value types cross the bridge as the C++ structs, the last two included.
    auto builtIn = ConstMgr::BuiltInTypes();
    // Positions in the table matter here: 4 is Matrix4x4, 7 is LayerMask and, further down, 6 is
    // Rect. Reordering the table breaks these checks.
    EXPECT_EQ(first.Value()->BoundValueType(std::type_index(typeid(Engine::Matrix4x4))), builtIn[4]);
    EXPECT_EQ(first.Value()->BoundValueType(std::type_index(typeid(Engine::LayerMask))), builtIn[7]);

    // The engine's own types, nothing of the framework, the bridge or the standard library.
    auto engine = ConstMgr::EngineTypes();
    for (std::string_view name : { "Engine.Object", "Engine.SceneObject", "Engine.ScriptComponent", "Engine.Vector2", "Engine.LayerMask", "Engine.UI.Text" })
        EXPECT_TRUE(Contains(engine, first.Value()->FindType(name))) << name;
    for (std::string_view name : { "Velmor.Core.Log", "System.Int32", "System.String" })
        EXPECT_FALSE(Contains(engine, first.Value()->FindType(name))) << name;
    for (auto type : engine)
        EXPECT_TRUE(type.Namespace() == "Engine" || type.Namespace().starts_with("Engine.")) << type.FullName();

    // Computed once, and right for every later domain: library and binding classes are shared.
    auto second = Interp::Domain::Create();
    ASSERT_TRUE(second);
    // The same data pointer means that the table was not rebuilt for the second domain.
    EXPECT_EQ(ConstMgr::EngineTypes().data(), engine.data());
    EXPECT_EQ(second.Value()->FindType("Engine.Rect"), builtIn[6]);
    EXPECT_TRUE(Contains(ConstMgr::SystemTypes(), second.Value()->FindType("System.Boolean")));
}
