#pragma once
#include <cstdint>
#include <vector>

/** Turns the editor's gestures into what hosts record: the editor brackets
    the values of one user action (a knob drag, a switch click that moves
    several switches) with begin and end, and those brackets may nest; a host
    wants a begin before the first value of each parameter the action moves,
    the values, and an end for each of those parameters once the outermost
    bracket closes, in the order they were first moved.

    A value outside any bracket is either passed on alone (Outside::plain,
    as VST 2.4 and CLAP hosts take automation) or made one edit of its own,
    begin, value, end (Outside::ownEdit, as VST3 hosts expect every
    performEdit inside a beginEdit/endEdit pair).

    Used on one thread (the one the editor reports on); nothing allocates
    after construction. A parameter index outside 0 ... numParameters - 1
    reaches the sink not at all. Free of JUCE and of every plug-in
    interface: each front door gives a sink that queues what it hears for
    its host. */
class GestureTracker
{
public:
    /** Where begins, values and ends go. */
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void begin (int index) = 0;
        virtual void value (int index, double value) = 0;
        virtual void end (int index) = 0;
    };

    enum class Outside : uint8_t { plain, ownEdit };

    explicit GestureTracker (int numParameters, Outside outside = Outside::plain)
        : count (numParameters > 0 ? numParameters : 0), outsideRule (outside),
          moved ((size_t) count, 0)
    {
        order.reserve ((size_t) count);
    }

    /** An editor's bracket opens. */
    void begin() noexcept { ++depth; }

    /** A value from the editor; within a bracket, the parameter's first
        value is preceded by its begin. */
    void changed (int index, double newValue, Sink& sink)
    {
        if (index < 0 || index >= count)
            return;

        if (depth == 0)
        {
            if (outsideRule == Outside::ownEdit)
                sink.begin (index);

            sink.value (index, newValue);

            if (outsideRule == Outside::ownEdit)
                sink.end (index);

            return;
        }

        if (moved[(size_t) index] == 0)
        {
            moved[(size_t) index] = 1;
            order.push_back (index);
            sink.begin (index);
        }

        sink.value (index, newValue);
    }

    /** An editor's bracket closes; the outermost one ends every parameter
        it moved. An end without a begin is ignored. */
    void end (Sink& sink)
    {
        if (depth == 0 || --depth > 0)
            return;

        endAll (sink);
    }

    /** Ends whatever the open brackets moved, however deep they are (an
        editor closing in the middle of a drag), and closes them. */
    void cancel (Sink& sink)
    {
        depth = 0;
        endAll (sink);
    }

    bool inGesture() const noexcept { return depth > 0; }

private:
    void endAll (Sink& sink)
    {
        for (const int index : order)
        {
            moved[(size_t) index] = 0;
            sink.end (index);
        }

        order.clear();
    }

    const int count;
    const Outside outsideRule;
    int depth = 0;
    std::vector<uint8_t> moved;   // per parameter: moved by the open gesture
    std::vector<int> order;       // those parameters, in the order first moved
};
