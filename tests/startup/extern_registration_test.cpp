#include "platform/interp/assembly.h"
#include "platform/interp/domain.h"
#include "platform/interp/internal_calls.h"
#include "startup/host_root.h"

#include <gtest/gtest.h>

#include <set>

// Every managed `extern` of the binding assemblies has its native body once the composition root has
// installed the host, and no body is left for an extern that is gone: a missing one would only show as a
// MissingMethodException when hot code first calls it.
TEST(ExternRegistrationTest, EveryBindingExternHasItsBodyAndEveryBodyItsExtern)
{
    auto installed = Velmor::Startup::InstallHost();
    ASSERT_TRUE(installed) << installed.GetError().message;
    auto domain = Interp::Domain::Create();
    ASSERT_TRUE(domain) << domain.GetError().FullText();

    std::set<std::string> externs;
    ASSERT_FALSE(domain.Value()->BindingAssemblies().empty());
    for (Interp::Assembly assembly : domain.Value()->BindingAssemblies()) {
        EXPECT_EQ(Interp::InternalCalls::Unregistered(assembly), std::vector<std::string> {}) << assembly.Name();
        for (Interp::Type type : assembly.Types()) {
            for (Interp::Method method : type.Methods()) {
                if (method.IsInternalCall())
                    externs.insert(Interp::InternalCalls::NameOf(method));
            }
        }
    }
    std::vector<std::string> stale;
    for (std::string const& name : Interp::InternalCalls::Names()) {
        if (!externs.contains(name))
            stale.push_back(name);
    }
    EXPECT_EQ(stale, std::vector<std::string> {});
    EXPECT_GT(externs.size(), 60u);
}
