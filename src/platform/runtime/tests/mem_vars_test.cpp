#include "platform/runtime/mem_vars.h"

#include <gtest/gtest.h>

namespace {

using rt::MemValue;
using rt::MemVars;
using rt::Number;

TEST(MemVars, NamesIgnoreCaseAndAreHeldInCapitals) {
    MemVars vars;
    vars.setPublic("cDirBkp", std::string("X"));
    EXPECT_TRUE(vars.exists("CDIRBKP"));
    EXPECT_EQ(vars.text("cdirbkp"), "X");
    ASSERT_EQ(vars.visible().size(), 1u);
    EXPECT_EQ(vars.visible()[0].first, "CDIRBKP");
    // Long names are kept whole in memory.
    vars.setPublic("nScreenWidth", Number::whole(800));
    EXPECT_TRUE(vars.exists("NSCREENWIDTH"));
    EXPECT_FALSE(vars.exists("NSCREENWID"));
}

TEST(MemVars, PrivateHidesPublicUntilItsOperationReturns) {
    MemVars vars;
    vars.setPublic("LKRIX", false);
    {
        MemVars::Frame op(vars);
        vars.setPrivate("LKRIX", true);
        EXPECT_TRUE(vars.logical("LKRIX"));
        {
            MemVars::Frame inner(vars);
            vars.assign("LKRIX", false);  // reaches the caller's private, not the public
            EXPECT_FALSE(vars.logical("LKRIX"));
        }
        EXPECT_FALSE(vars.logical("LKRIX"));
    }
    EXPECT_FALSE(vars.logical("LKRIX"));
    vars.assign("LKRIX", true);
    EXPECT_TRUE(vars.logical("LKRIX"));
}

TEST(MemVars, AssignCreatesPrivateOfInnermostOperation) {
    MemVars vars;
    {
        MemVars::Frame op(vars);
        vars.assign("NTIPMIDIA", Number::whole(2));
        EXPECT_TRUE(vars.exists("ntipmidia"));
    }
    EXPECT_FALSE(vars.exists("NTIPMIDIA"));
    // Outside every operation the variable belongs to the run.
    vars.assign("NTIPMIDIA", Number::whole(3));
    EXPECT_TRUE(vars.exists("NTIPMIDIA"));
}

TEST(MemVars, VisibleListsMostRecentPerNameInByteOrder) {
    MemVars vars;
    vars.setPublic("B", std::string("public b"));
    vars.setPublic("A_1", true);
    vars.setPublic("A", rt::Date::fromYmd(2000, 1, 1));
    MemVars::Frame op(vars);
    vars.setPrivate("b", std::string("private b"));
    vars.setPrivate("A9", MemValue{});
    auto list = vars.visible();
    std::vector<std::string> names;
    for (auto& [n, v] : list) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "A9", "A_1", "B"}));
    EXPECT_EQ(std::get<std::string>(list[3].second), "private b");
}

TEST(MemVars, ReadersOfTheWrongTypeGetEmptyValues) {
    MemVars vars;
    vars.setPublic("N", Number::whole(1));
    EXPECT_EQ(vars.text("N"), "");
    EXPECT_FALSE(vars.logical("N"));
    EXPECT_EQ(vars.text("MISSING"), "");
    EXPECT_FALSE(vars.get("MISSING").has_value());
}

TEST(MemVars, PopWithoutFrameIsHarmless) {
    MemVars vars;
    vars.popFrame();
    vars.setPublic("A", true);
    EXPECT_TRUE(vars.logical("A"));
}

TEST(Number, WholeNumberWidth) {
    struct Case {
        double v;
        int width;
    };
    const Case cases[] = {{0, 10},          {2, 10},           {999999999, 10},   {-999999999, 10},
                          {1000000000, 20}, {-1000000000, 20}, {999999999.5, 20}, {1e15, 20}};
    for (const auto& c : cases) {
        Number n = Number::whole(c.v);
        EXPECT_EQ(n.width, c.width) << c.v;
        EXPECT_EQ(n.decimals, 0);
        EXPECT_EQ(n.value, c.v);
    }
}

}  // namespace
