#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace edhost
{

/** One line of qvhost's event log: a name and key=value fields. */
struct HostEvent
{
    std::string name;
    std::map<std::string, std::string> fields;

    bool has (const std::string& key) const { return fields.count (key) != 0; }
    std::string text (const std::string& key) const;
    long whole (const std::string& key) const;       // decimal or 0x hex
    double number (const std::string& key) const;

    static HostEvent parse (const std::string& line);
    static std::vector<HostEvent> parseAll (const std::string& text);
};

/** Reads a running host's log again and again until an event of this name (that
    match accepts, when given) is there, the host has ended, or the time is up. */
std::optional<HostEvent> waitForEvent (const std::function<std::vector<HostEvent>()>& readLog,
                                       const std::function<bool()>& hostRunning, const std::string& name,
                                       double seconds, const std::function<bool (const HostEvent&)>& match = {});

/** What an open/close cycle run logged of its process before and after the
    cycles (its two "resources" events: resident memory, X resources, windows). */
struct CycleResources
{
    HostEvent before, after;

    bool complete() const { return ! before.fields.empty() && ! after.fields.empty(); }

    /** Prints the figures and records them as the test's properties. */
    void report (const std::string& what, int cycles, double seconds) const;
};

CycleResources cycleResources (const std::vector<HostEvent>& events);

} // namespace edhost
