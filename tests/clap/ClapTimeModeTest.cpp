// The time mode in a CLAP session: the plug-in's state carries it (written
// only when it is not jump), a new instance takes it back, and a state saved
// before the mode existed opens in jump. qvhost render --time-mode reaches a
// CLAP plug-in through its state.

#include "tests/clap/ClapTestSupport.h"
#include "host/tool/TimeModeOption.h"

#include <gtest/gtest.h>
#include <string>

using namespace claptest;

namespace
{
    std::string textOf (const std::vector<uint8_t>& state)
    {
        return state.size() > 10 ? std::string (state.begin() + 8, state.end() - 2) : std::string();
    }
}

TEST (ClapTimeMode, TheSessionStateCarriesTheModeAndAnOldOneOpensInJump)
{
    auto first = makeClap();
    const auto jumpState = *first->saveState();
    EXPECT_EQ (textOf (jumpState).find ("timeMode"), std::string::npos);

    for (int mode : { 1, 2 })
    {
        const char* name = mode == 1 ? "fade" : "glide";
        ASSERT_TRUE (first->loadState (qvhost::withTimeMode (jumpState, mode)));
        const auto saved = *first->saveState();
        EXPECT_NE (textOf (saved).find (std::string ("timeMode=\"") + name + "\""), std::string::npos) << name;

        // A session reopened: a new instance given the saved state.
        auto reopened = makeClap();
        ASSERT_TRUE (reopened->loadState (saved));
        EXPECT_EQ (*reopened->saveState(), saved) << name;

        // The state saved before (no attribute) brings jump back, byte for byte.
        ASSERT_TRUE (reopened->loadState (jumpState));
        EXPECT_EQ (*reopened->saveState(), jumpState) << name;
    }
}
