// The switch groups as plain values: every switch clicked, and every switch
// parameter arriving from the host, in the states where the rules differ.
// Links nothing but the rules themselves (no JUCE, no controls). ("sync" is
// written out in full: unistd.h has a function of that name.)
#include "editor/SwitchRules.h"
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace SwitchRules;
using namespace ParameterTable;
using Cause = Event::Cause;

namespace SwitchRules
{
    // Declared in SwitchRules, so that gtest finds it by argument-dependent lookup and prints each
    // Send as {parameter, value} when a comparison of sends fails.
    void PrintTo (const Send& s, std::ostream* os) { *os << "{" << s.parameter << ", " << s.value << "}"; }
}

namespace
{
    using Settings = std::vector<std::pair<Switch, double>>;
    using Sends = std::vector<Send>;

    /** A fresh instance's switches (power, stereo input, stereo mode, both
        filters on in low-pass), then the settings. */
    Values state (const Settings& settings)
    {
        // Value-initialised, so every switch not named below starts at 0.
        Values v {};
        // The seven switches of a fresh instance are set on.
        for (const Switch s : { power, stereoInput, stereoMode, filterOn, lowPass, filterOnB, lowPassB })
            v[(size_t) s] = 1.0;
        // Settings are applied in order, so a later pair for the same switch overrides an earlier
        // one. This is what lets state (before + after) give the expected values.
        for (const auto& [s, value] : settings)
            v[(size_t) s] = value;
        return v;
    }

    /** One row of the table, written as: what was shown, what happened, what follows. */
    struct Case
    {
        // Shown by SCOPED_TRACE, so a failure names its row.
        std::string name;
        Event event;
        // Applied on top of a fresh instance's switches.
        Settings before;
        // The isLinked flag handed to react.
        bool isLinked = false;
        Settings after;          // changes against `before`
        // Compared in order: the rows rely on which parameter is sent last.
        Sends sent;
        // Empty means react must leave the mode indicator unset.
        std::optional<double> indicator;
        // Empty means react must leave the link panel unset.
        std::optional<bool> panel;
        // Index 0 is the left line and index 1 the right line; an empty entry means that line's
        // shape must stay unset.
        std::array<std::optional<bool>, 2> lowPassShape;
        // The expected copyLeftLine and updateDisplays flags, false unless the row says otherwise.
        bool copy = false, update = false;

        // Each setter works only on an rvalue: it changes the temporary made by click or host and
        // moves it on, so a row is written as one chain and ends up moved into the array.
        Case&& from (Settings s) &&                       { before = std::move (s); return std::move (*this); }
        Case&& linked() &&                                { isLinked = true; return std::move (*this); }
        Case&& gives (Settings s) &&                      { after = std::move (s); return std::move (*this); }
        Case&& sends (Sends s) &&                         { sent = std::move (s); return std::move (*this); }
        Case&& mode (double indicatorValue) &&            { indicator = indicatorValue; return std::move (*this); }
        Case&& linkPanel (bool shown) &&                  { panel = shown; return std::move (*this); }
        // Takes optional values so a row can write {} for a line whose shape must stay unset.
        Case&& shapes (std::optional<bool> left, std::optional<bool> right) &&
        {
            lowPassShape = { left, right };
            return std::move (*this);
        }
        Case&& copiesLeftLine() &&                        { copy = true; return std::move (*this); }
        Case&& updatesDisplays() &&                       { update = true; return std::move (*this); }
    };

    // Sets only the switch and the click cause; the event's other fields keep Event's defaults.
    Case click (std::string name, Switch s)
    {
        Case c;
        c.name = std::move (name);
        c.event = { s, Cause::click };
        return c;
    }

    // Carries the host's value and the link parameter. The link parameter defaults to 0.0, and
    // only the ping-pong-off rows pass another value.
    Case host (std::string name, Switch s, double value, double linkParameter = 0.0)
    {
        Case c;
        c.name = std::move (name);
        c.event = { s, Cause::host, value, linkParameter };
        return c;
    }

    // Added to a fresh instance, where stereoMode is 1, this turns stereo off and link on.
    const Settings linkOn = { { stereoMode, 0.0 }, { linkMode, 1.0 } };
    const Settings pingPongOn = { { stereoMode, 0.0 }, { linkMode, 1.0 }, { pingPongMode, 1.0 } };

    // Concatenation: b's pairs go after a's, so they win in state. a is taken by value, so the
    // caller's settings stay untouched.
    Settings operator+ (Settings a, const Settings& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }
}

TEST (SwitchRules, EveryClickAndHostValueInTheStatesThatMatter)
{
    // Each row is the switch clicked or set by the host, the state before it, whether linked, and
    // what react must give back. For example, "link from stereo" starts from the fresh state,
    // expects stereoMode 0 and linkMode 1, the sends {stereo 0, link 1} in that order, indicator
    // 0.5, the link panel shown, the left line copied and the displays updated.
    const Case cases[] = {
        // Plain toggles: only their own parameter.
        click ("power off", power).gives ({ { power, 0.0 } }).sends ({ { fOnButton, 0.0 } }),
        click ("power on", power).from ({ { power, 0.0 } }).gives ({ { power, 1.0 } }).sends ({ { fOnButton, 1.0 } }),
        click ("right filter power, linked", filterOnB).linked()
            .gives ({ { filterOnB, 0.0 } }).sends ({ { fFilterOnButtonB, 0.0 } }),
        click ("sync on", SwitchRules::sync).gives ({ { SwitchRules::sync, 1.0 } })
            .sends ({ { fDelaySyncButton, 1.0 } }).updatesDisplays(),
        click ("sync off", SwitchRules::sync).from ({ { SwitchRules::sync, 1.0 } }).gives ({ { SwitchRules::sync, 0.0 } })
            .sends ({ { fDelaySyncButton, 0.0 } }).updatesDisplays(),

        // The left filter-on switch also writes the right line's while linked,
        // but leaves the right switch itself to the refresh.
        click ("filter power, unlinked", filterOn).gives ({ { filterOn, 0.0 } }).sends ({ { fFilterOnButton, 0.0 } }),
        click ("filter power, linked", filterOn).linked().gives ({ { filterOn, 0.0 } })
            .sends ({ { fFilterOnButton, 0.0 }, { fFilterOnButtonB, 0.0 } }),

        // Input select: exactly one, the clicked one, sent last.
        click ("left input", leftInput).gives ({ { leftInput, 1.0 }, { stereoInput, 0.0 } })
            .sends ({ { fRightSelButton, 0.0 }, { fStereoSelButton, 0.0 }, { fLeftSelButton, 1.0 } }),
        click ("left input when on", leftInput).from ({ { leftInput, 1.0 }, { stereoInput, 0.0 } })
            .sends ({ { fRightSelButton, 0.0 }, { fStereoSelButton, 0.0 }, { fLeftSelButton, 1.0 } }),
        click ("right input after left", rightInput).from ({ { leftInput, 1.0 }, { stereoInput, 0.0 } })
            .gives ({ { leftInput, 0.0 }, { rightInput, 1.0 } })
            .sends ({ { fLeftSelButton, 0.0 }, { fStereoSelButton, 0.0 }, { fRightSelButton, 1.0 } }),
        click ("stereo input when on", stereoInput)
            .sends ({ { fLeftSelButton, 0.0 }, { fRightSelButton, 0.0 }, { fStereoSelButton, 1.0 } }),
        click ("stereo input over odd host values", stereoInput).from ({ { leftInput, 0.5 }, { rightInput, 1.0 } })
            .gives ({ { leftInput, 0.0 }, { rightInput, 0.0 } })
            .sends ({ { fLeftSelButton, 0.0 }, { fRightSelButton, 0.0 }, { fStereoSelButton, 1.0 } }),

        // Filter type: exactly one of low- and high-pass per line; the left
        // line's choice goes to the right line while linked.
        click ("high-pass, unlinked", highPass).gives ({ { lowPass, 0.0 }, { highPass, 1.0 } })
            .sends ({ { fFilterLPButton, 0.0 }, { fFilterHPButton, 1.0 } }).shapes (false, {}),
        click ("high-pass, linked", highPass).linked()
            .gives ({ { lowPass, 0.0 }, { highPass, 1.0 }, { lowPassB, 0.0 }, { highPassB, 1.0 } })
            .sends ({ { fFilterLPButton, 0.0 }, { fFilterHPButton, 1.0 }, { fFilterLPButtonB, 0.0 }, { fFilterHPButtonB, 1.0 } })
            .shapes (false, false),
        click ("low-pass when on", lowPass).sends ({ { fFilterLPButton, 1.0 }, { fFilterHPButton, 0.0 } })
            .shapes (true, {}),
        click ("low-pass after host set both", lowPass).from ({ { highPass, 1.0 } }).linked()
            .gives ({ { highPass, 0.0 } })
            .sends ({ { fFilterLPButton, 1.0 }, { fFilterHPButton, 0.0 }, { fFilterLPButtonB, 1.0 }, { fFilterHPButtonB, 0.0 } })
            .shapes (true, true),
        click ("right high-pass", highPassB).gives ({ { lowPassB, 0.0 }, { highPassB, 1.0 } })
            .sends ({ { fFilterLPButtonB, 0.0 }, { fFilterHPButtonB, 1.0 } }).shapes ({}, false),
        click ("right low-pass, linked, leaves the left line", lowPassB).linked()
            .from ({ { lowPassB, 0.0 }, { highPassB, 1.0 } }).gives ({ { lowPassB, 1.0 }, { highPassB, 0.0 } })
            .sends ({ { fFilterLPButtonB, 1.0 }, { fFilterHPButtonB, 0.0 } }).shapes ({}, true),

        // Mode: stereo excludes the others; ping-pong brings link; link leaves ping-pong.
        click ("stereo from ping-pong", stereoMode).from (pingPongOn).linked()
            .gives ({ { stereoMode, 1.0 }, { linkMode, 0.0 }, { pingPongMode, 0.0 } })
            .sends ({ { fLinkModeButton, 0.0 }, { fPingPongModeButton, 0.0 }, { fStereoModeButton, 1.0 } })
            .mode (0.0).linkPanel (false).updatesDisplays(),
        click ("stereo when on", stereoMode)
            .sends ({ { fLinkModeButton, 0.0 }, { fPingPongModeButton, 0.0 }, { fStereoModeButton, 1.0 } })
            .mode (0.0).linkPanel (false).updatesDisplays(),
        click ("link from stereo", linkMode).gives (linkOn)
            .sends ({ { fStereoModeButton, 0.0 }, { fLinkModeButton, 1.0 } })
            .mode (0.5).linkPanel (true).copiesLeftLine().updatesDisplays(),
        click ("link when on", linkMode).from (linkOn).linked()
            .sends ({ { fStereoModeButton, 0.0 }, { fLinkModeButton, 1.0 } })
            .mode (0.5).linkPanel (true).copiesLeftLine().updatesDisplays(),
        click ("link while ping-pong", linkMode).from (pingPongOn).linked()
            .sends ({ { fStereoModeButton, 0.0 }, { fLinkModeButton, 1.0 } })
            .mode (1.0).linkPanel (true).copiesLeftLine().updatesDisplays(),
        click ("link with an odd ping-pong value", linkMode).from ({ { pingPongMode, 0.5 } })
            .gives (linkOn).sends ({ { fStereoModeButton, 0.0 }, { fLinkModeButton, 1.0 } })
            .mode (1.0).linkPanel (true).copiesLeftLine().updatesDisplays(),
        click ("ping-pong from stereo", pingPongMode).gives (pingPongOn)
            .sends ({ { fStereoModeButton, 0.0 }, { fLinkModeButton, 1.0 }, { fPingPongModeButton, 1.0 } })
            .mode (1.0).linkPanel (true).copiesLeftLine().updatesDisplays(),
        click ("ping-pong off again leaves link", pingPongMode).from (pingPongOn).linked()
            .gives ({ { pingPongMode, 0.0 } })
            .sends ({ { fStereoModeButton, 0.0 }, { fLinkModeButton, 1.0 }, { fPingPongModeButton, 0.0 } })
            .mode (0.5).linkPanel (true).copiesLeftLine().updatesDisplays(),
        click ("ping-pong with an odd value", pingPongMode).from ({ { pingPongMode, 0.5 } })
            .gives (linkOn + Settings { { pingPongMode, 0.0 } })
            .sends ({ { fStereoModeButton, 0.0 }, { fLinkModeButton, 1.0 }, { fPingPongModeButton, 0.0 } })
            .mode (0.5).linkPanel (true).copiesLeftLine().updatesDisplays(),

        // Note value: at most one; the clicked one's own flip stands and goes first.
        click ("triplet", triplet).gives ({ { triplet, 1.0 } })
            .sends ({ { fDelayTripletButton, 1.0 }, { fDelayDotButton, 0.0 } }),
        click ("triplet while dotted", triplet).from ({ { dotted, 1.0 } }).gives ({ { triplet, 1.0 }, { dotted, 0.0 } })
            .sends ({ { fDelayTripletButton, 1.0 }, { fDelayDotButton, 0.0 } }),
        click ("triplet when on", triplet).from ({ { triplet, 1.0 } }).gives ({ { triplet, 0.0 } })
            .sends ({ { fDelayTripletButton, 0.0 }, { fDelayDotButton, 0.0 } }),
        click ("dotted while triplet", dotted).from ({ { triplet, 1.0 } }).gives ({ { dotted, 1.0 }, { triplet, 0.0 } })
            .sends ({ { fDelayDotButton, 1.0 }, { fDelayTripletButton, 0.0 } }),
        click ("dotted when the host set both", dotted).from ({ { triplet, 1.0 }, { dotted, 1.0 } })
            .gives ({ { triplet, 0.0 }, { dotted, 0.0 } })
            .sends ({ { fDelayDotButton, 0.0 }, { fDelayTripletButton, 0.0 } }),

        // From the host: the switch takes the value; no group rule, nothing sent.
        host ("power", power, 0.0).gives ({ { power, 0.0 } }),
        host ("left input beside stereo", leftInput, 1.0).gives ({ { leftInput, 1.0 } }),
        host ("triplet beside dotted", triplet, 1.0).from ({ { dotted, 1.0 } }).gives ({ { triplet, 1.0 } })
            .updatesDisplays(),
        host ("sync", SwitchRules::sync, 1.0).gives ({ { SwitchRules::sync, 1.0 } }).updatesDisplays(),
        host ("dotted", dotted, 0.25).gives ({ { dotted, 0.25 } }).updatesDisplays(),

        // The mode displays change only when a mode becomes exactly 1.
        host ("stereo on", stereoMode, 1.0).from (linkOn).linked().gives ({ { stereoMode, 1.0 } })
            .mode (0.0).linkPanel (false).updatesDisplays(),
        host ("stereo off", stereoMode, 0.0).gives ({ { stereoMode, 0.0 } }).updatesDisplays(),
        host ("stereo odd", stereoMode, 0.5).from (linkOn).gives ({ { stereoMode, 0.5 } }).updatesDisplays(),
        host ("link on", linkMode, 1.0).gives ({ { linkMode, 1.0 } }).mode (0.5).linkPanel (true).updatesDisplays(),
        host ("link off", linkMode, 0.0).from (pingPongOn).linked().gives ({ { linkMode, 0.0 } }).updatesDisplays(),
        host ("ping-pong on", pingPongMode, 1.0).gives ({ { pingPongMode, 1.0 } })
            .mode (1.0).linkPanel (true).updatesDisplays(),
        host ("ping-pong off, link on", pingPongMode, 0.0, 1.0).from (pingPongOn).linked()
            .gives ({ { pingPongMode, 0.0 } }).mode (0.5).updatesDisplays(),
        // The host's link value counts, not what the link switch shows.
        host ("ping-pong off, link parameter off", pingPongMode, 0.0, 0.0).from (pingPongOn).linked()
            .gives ({ { pingPongMode, 0.0 } }).updatesDisplays(),
        host ("ping-pong off, odd link parameter", pingPongMode, 0.0, 0.5).from (pingPongOn).linked()
            .gives ({ { pingPongMode, 0.0 } }).updatesDisplays(),

        // Filter switches: the left ones show on the right line while linked;
        // a shape changes only when a type becomes exactly 1.
        host ("filter power, unlinked", filterOn, 0.0).gives ({ { filterOn, 0.0 } }),
        host ("filter power, linked", filterOn, 0.0).linked().gives ({ { filterOn, 0.0 }, { filterOnB, 0.0 } }),
        host ("right filter power, linked", filterOnB, 0.0).linked().gives ({ { filterOnB, 0.0 } }),
        host ("high-pass on, unlinked", highPass, 1.0).gives ({ { highPass, 1.0 } }).shapes (false, {}),
        host ("high-pass on, linked", highPass, 1.0).linked().gives ({ { highPass, 1.0 }, { highPassB, 1.0 } })
            .shapes (false, false),
        host ("low-pass on, linked", lowPass, 1.0).from ({ { lowPass, 0.0 }, { lowPassB, 0.0 } }).linked()
            .gives ({ { lowPass, 1.0 }, { lowPassB, 1.0 } }).shapes (true, true),
        host ("low-pass off, linked", lowPass, 0.0).linked().gives ({ { lowPass, 0.0 }, { lowPassB, 0.0 } }),
        host ("high-pass odd", highPass, 0.5).gives ({ { highPass, 0.5 } }),
        host ("right high-pass on, linked", highPassB, 1.0).linked().gives ({ { highPassB, 1.0 } }).shapes ({}, false),
        host ("right low-pass on", lowPassB, 1.0).from ({ { lowPassB, 0.0 } }).gives ({ { lowPassB, 1.0 } })
            .shapes ({}, true),
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // What the editor hands in: for a click, the clicked switch has flipped already.
        Values shown = state (c.before);
        // A click flips the clicked switch before react sees it: 0 becomes 1, and any other value,
        // including 0.5, becomes 0. In "stereo input over odd host values", stereoInput goes from
        // 1 to 0 here, and react must set it back to 1 because the clicked input stays the chosen
        // one.
        if (c.event.cause == Cause::click)
            shown[(size_t) c.event.which] = shown[(size_t) c.event.which] == 0.0 ? 1.0 : 0.0;

        // The outcome depends only on the event, the values as shown and whether linked; nothing
        // outside the call is touched.
        const Outcome out = react (c.event, shown, c.isLinked);

        // Expected values are the row's before with after on top, taken before any flip. A switch
        // absent from after must come back as it was before the click. In "triplet when on",
        // triplet goes 1, is flipped to 0, and after says 0.
        const Values expected = state (c.before + c.after);
        // Every switch is checked, and the switch's index is reported on a mismatch.
        for (int s = 0; s < numSwitches; ++s)
            EXPECT_EQ (out.values[(size_t) s], expected[(size_t) s]) << "switch " << s;

        // out.sends is a fixed array with numSends in use; only that prefix is compared, in order.
        EXPECT_EQ (Sends (out.sends.begin(), out.sends.begin() + out.numSends), c.sent);
        // Optionals compare equal only when both are empty or both hold the same value, so an
        // unexpected indicator fails the check.
        EXPECT_EQ (out.modeIndicator, c.indicator);
        EXPECT_EQ (out.linkPanelShown, c.panel);
        EXPECT_EQ (out.lowPassShapeShown[0], c.lowPassShape[0]) << "left shapes";
        EXPECT_EQ (out.lowPassShapeShown[1], c.lowPassShape[1]) << "right shapes";
        EXPECT_EQ (out.copyLeftLine, c.copy);
        EXPECT_EQ (out.updateDisplays, c.update);
    }
}
