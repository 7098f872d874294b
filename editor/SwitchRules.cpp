/*
 * Turns one switch event into an Outcome. react copies the shown values into a Rules helper, then
 * passes a click to clicked and a new host value to setByHost. Rules changes switch values,
 * appends parameter sends in the order they are called, and fills in the display fields. Any
 * display it does not set stays empty, which tells the editor to leave that display as it is.
 */
#include "editor/SwitchRules.h"

namespace SwitchRules
{
// Checked at compile time: switchFor maps each switch's parameter back to that switch, so no
// parameter appears twice in the table, and the two band-pass parameters map to numSwitches.
static_assert ([] {
    for (int s = 0; s < numSwitches; ++s)
        if (switchFor (parameters[(size_t) s]) != s)
            return false;
    return switchFor (ParameterTable::fFilterBPButton) == numSwitches
        && switchFor (ParameterTable::fFilterBPButtonB) == numSwitches;
}(), "every switch serves a parameter of its own; the band-pass parameters have none");

namespace
{
    // Only exactly 1.0 counts as on, so a host value such as 0.7 reads as off.
    bool isOn (double value) noexcept { return value == 1.0; }

    struct Rules
    {
        Outcome out;

        double& operator[] (Switch s) noexcept   { return out.values[(size_t) s]; }

        void send (Switch s) noexcept            { send (s, out.values[(size_t) s]); }
        // Sends are stored in call order. The most any case makes is four, from a linked click on
        // a left-line filter type, which is the size of sends.
        void send (Switch s, double value) noexcept
        {
            out.sends[(size_t) out.numSends++] = { parameters[(size_t) s], value };
        }

        void showMode (double indicator, bool linkPanel) noexcept
        {
            out.modeIndicator = indicator;
            out.linkPanelShown = linkPanel;
        }
    };

    /** Input select and filter type: the clicked one is on, the others off,
        even when the clicked one was on already. */
    void selectOnly (Rules& r, Switch clicked, Switch first, Switch last) noexcept
    {
        // This works because each group is contiguous in enum order. For example, clicking
        // rightInput over leftInput..stereoInput gives 0, 1, 0.
        for (int s = first; s <= last; ++s)
            r[(Switch) s] = (s == clicked) ? 1.0 : 0.0;
    }

    void clicked (Rules& r, Switch s, bool linked) noexcept
    {
        switch (s)
        {
            case leftInput: case rightInput: case stereoInput:
                // The clicked input is sent last.
                selectOnly (r, s, leftInput, stereoInput);
                for (const Switch input : { leftInput, rightInput, stereoInput })
                    if (input != s)
                        r.send (input);
                r.send (s);
                break;

            case lowPass: case highPass: case lowPassB: case highPassB:
            {
                // Because of the enum order, only lowPassB and highPassB are at or past filterOnB.
                const bool rightLine = s >= filterOnB;
                const bool lowPassOn = (s == lowPass || s == lowPassB);
                const Switch lp = rightLine ? lowPassB : lowPass, hp = rightLine ? highPassB : highPass;
                selectOnly (r, s, lp, hp);
                r.send (lp);
                r.send (hp);
                r.out.lowPassShapeShown[rightLine ? 1 : 0] = lowPassOn;

                // When linked, a left-line click is mirrored onto the right line's switches and
                // sends. A right-line click is not copied back to the left line.
                if (linked && ! rightLine)
                {
                    r[lowPassB] = r[lowPass];
                    r[highPassB] = r[highPass];
                    r.send (lowPassB);
                    r.send (highPassB);
                    r.out.lowPassShapeShown[1] = lowPassOn;
                }
                break;
            }

            case filterOn:
                // Linked, the right line's switch itself is left to the refresh.
                r.send (filterOn);
                if (linked)
                    r.send (filterOnB, r[filterOn]);
                break;

            // Stereo is forced on even if the click flipped it off. Link and ping-pong are sent
            // before stereo.
            case stereoMode:
                r[stereoMode] = 1.0;
                r[linkMode] = 0.0;
                r[pingPongMode] = 0.0;
                r.out.linkPanelShown = false;
                r.send (linkMode);
                r.send (pingPongMode);
                r.send (stereoMode);
                r.out.modeIndicator = 0.0;
                r.out.updateDisplays = true;
                break;

            case linkMode: case pingPongMode:
                // Ping-pong brings link with it; link leaves ping-pong as it is.
                r[linkMode] = 1.0;
                r[stereoMode] = 0.0;
                r.out.linkPanelShown = true;
                r.send (stereoMode);
                r.send (linkMode);

                if (s == pingPongMode)
                    r.send (pingPongMode);

                // A ping-pong value between 0 and 1 (from the host) shows as
                // ping-pong when link is clicked, as link when ping-pong is.
                r.out.modeIndicator = (s == pingPongMode ? isOn (r[pingPongMode]) : r[pingPongMode] != 0.0) ? 1.0 : 0.5;
                r.out.copyLeftLine = true;
                r.out.updateDisplays = true;
                break;

            case triplet: case dotted:
            {
                // At most one note value; the clicked one keeps its own flip and goes first.
                const Switch other = (s == triplet) ? dotted : triplet;
                // Only the other note value is forced off. The clicked one keeps whatever value
                // the click left it, so both can end up off.
                r[other] = 0.0;
                r.send (s);
                r.send (other);
                break;
            }

            case sync:
                r.send (sync);
                r.out.updateDisplays = true;
                break;

            case power: case filterOnB:
                r.send (s);
                break;

            case numSwitches:
                break;
        }
    }

    void setByHost (Rules& r, const Event& e, bool linked) noexcept
    {
        const Switch s = e.which;
        const bool on = isOn (e.value);
        // The host's value is stored as given, even if it is neither 0 nor 1.
        r[s] = e.value;

        switch (s)
        {
            case stereoMode:   if (on) r.showMode (0.0, false); r.out.updateDisplays = true; break;
            case linkMode:     if (on) r.showMode (0.5, true);  r.out.updateDisplays = true; break;
            case pingPongMode:
                // When ping-pong goes off while link is on, the display shows link (0.5). If link
                // is also off, the indicator is left unset.
                if (on)
                    r.showMode (1.0, true);
                else if (isOn (e.linkParameter))
                    r.out.modeIndicator = 0.5;
                r.out.updateDisplays = true;
                break;

            case sync: case triplet: case dotted:
                r.out.updateDisplays = true;
                break;

            case filterOn: case lowPass: case highPass:
                // filterOn sets no shape, and an off value leaves the shape alone. An on lowPass
                // shows the low-pass shape, and an on highPass shows the high-pass one.
                if (on && s != filterOn)
                    r.out.lowPassShapeShown[0] = (s == lowPass);

                // Linked, the right line shows the left line's filter switches.
                if (linked)
                {
                    // Both lines list their switches in the same order, so this offset maps
                    // filterOn to filterOnB, lowPass to lowPassB and highPass to highPassB. If the
                    // left shape was left unset, the right one is copied as unset too.
                    r[(Switch) (s + filterOnB - filterOn)] = e.value;
                    r.out.lowPassShapeShown[1] = r.out.lowPassShapeShown[0];
                }
                break;

            case lowPassB: case highPassB:
                if (on)
                    r.out.lowPassShapeShown[1] = (s == lowPassB);
                break;

            case power: case leftInput: case rightInput: case stereoInput: case filterOnB: case numSwitches:
                break;
        }
    }
}

Outcome react (const Event& event, const Values& shown, bool linked) noexcept
{
    // Value-initialises the Outcome: no sends, no displays set, both flags false.
    Rules r { {} };
    r.out.values = shown;

    // A switch outside the enum returns the shown values unchanged, with no sends.
    if (event.which < 0 || event.which >= numSwitches)
        return r.out;

    if (event.cause == Event::Cause::click)
        clicked (r, event.which, linked);
    else
        setByHost (r, event, linked);

    return r.out;
}
}
