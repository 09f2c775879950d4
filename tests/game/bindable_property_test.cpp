/*
 * Exercises BindableProperty by recording what its two events deliver: OnChange with the new
 * value, OnChangeWithOldVal with the old one and the current one. The tests check which
 * assignments notify, in what order the events run, and what a handler sees after assigning again
 * from inside a notification. They end with the text forms and with how pointers are compared.
 */
#include "game/bindable_property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using Velmor::Core::BindableProperty;

namespace {

// Every notification as text, in order.
template<typename T>
std::vector<std::string>& Watch(BindableProperty<T>& property, std::vector<std::string>& seen)
{
    property.OnChange += [&seen](T const& v) { seen.push_back("change " + Velmor::Core::Detail::ValueText(v)); };
    property.OnChangeWithOldVal += [&seen](T const& o, T const& n) {
        seen.push_back("old " + Velmor::Core::Detail::ValueText(o) + " new " + Velmor::Core::Detail::ValueText(n));
    };
    return seen;
}

}

TEST(BindablePropertyTest, AssignmentsNotifyOnlyForOtherValues)
{
    BindableProperty<int> number(3);
    std::vector<std::string> seen;
    Watch(number, seen);
    number = 5;
    number = 5;
    EXPECT_EQ(seen, (std::vector<std::string> { "change 5", "old 3 new 5" }));

    // Clear() puts the default 0 in place of 7 without raising either event. Assigning 0
    // afterwards equals what is held, so the list stays empty through both steps.
    seen.clear();
    BindableProperty<int> cleared(7);
    Watch(cleared, seen);
    cleared.Clear();
    EXPECT_EQ(cleared.Value(), 0);
    cleared = 0;
    EXPECT_TRUE(seen.empty());
}

TEST(BindablePropertyTest, FloatEquality)
{
    struct Case {
        float held;
        float assigned;
        bool notifies;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Plain == would make the first row notify, because NaN differs from itself. Here a held NaN
    // counts as equal to an assigned one, and 0 equals -0.
    Case const cases[] = {
        { nan, nan, false },
        { 0.0f, -0.0f, false },
        { 1.5f, 1.5f, false },
        { 1.5f, 2.5f, true },
        { 1.0f, nan, true },
    };
    for (auto const& c : cases) {
        BindableProperty<float> property(c.held);
        int calls = 0;
        property.OnChange += [&](float const&) { calls++; };
        property = c.assigned;
        EXPECT_EQ(calls, c.notifies ? 1 : 0) << c.held << " <- " << c.assigned;
    }
}

TEST(BindablePropertyTest, NestedAssignmentGivesTheOuterOldValueCallbackTheLatestValue)
{
    BindableProperty<int> number(1);
    std::vector<std::string> seen;
    number.OnChange += [&](int const& v) {
        seen.push_back("change " + std::to_string(v));
        if (v == 2)
            number = 3;
    };
    number.OnChangeWithOldVal += [&](int const& o, int const& n) { seen.push_back("old " + std::to_string(o) + " new " + std::to_string(n)); };
    // Assigning 2 raises OnChange, whose handler assigns 3. That inner assignment runs both events
    // to the end before the outer one goes on, so "old 2 new 3" comes first. The outer call still
    // has its own old value 1, but passes the value now held, 3.
    number = 2;
    EXPECT_EQ(seen, (std::vector<std::string> { "change 2", "change 3", "old 2 new 3", "old 1 new 3" }));
}

TEST(BindablePropertyTest, TextForms)
{
    EXPECT_EQ(BindableProperty<bool>(true).ToString(), "True");
    EXPECT_EQ(BindableProperty<int>(42).ToString(), "42");
    EXPECT_EQ(BindableProperty<std::shared_ptr<std::string>>().ToString(), "null");
    EXPECT_EQ(BindableProperty<std::shared_ptr<std::string>>(std::make_shared<std::string>("hi")).ToString(), "hi");
    EXPECT_EQ(BindableProperty<std::string>("text").ToString(), "text");
}

TEST(BindablePropertyTest, ReferencesCompareByIdentity)
{
    // Two separate strings with equal text: comparing contents would stay silent when b replaces
    // a, so the one call shows that the pointers are compared.
    auto a = std::make_shared<std::string>("same");
    auto b = std::make_shared<std::string>("same");
    BindableProperty<std::shared_ptr<std::string>> property(a);
    int calls = 0;
    property.OnChange += [&](auto const&) { calls++; };
    property = a;
    EXPECT_EQ(calls, 0);
    property = b;
    EXPECT_EQ(calls, 1);
}
