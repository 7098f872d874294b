/*
 * Turns qvhost's event log into HostEvent values and polls it. parse splits a line into a leading
 * name and key=value words, and parseAll does that for each non-empty line. The typed getters read
 * fields back, giving an empty string or zero for a missing key. waitForEvent rereads the whole
 * log on each round, so readLog must return everything written so far.
 */
#include "tests/editorhost/HostEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace edhost
{

std::string HostEvent::text (const std::string& key) const
{
    auto found = fields.find (key);
    return found != fields.end() ? found->second : std::string();
}

long HostEvent::whole (const std::string& key) const
{
    // Base 0 accepts decimal, 0x hex and, with a leading 0, octal: "010" reads as 8, and text that
    // is not a number gives 0.
    return std::strtol (text (key).c_str(), nullptr, 0);
}

double HostEvent::number (const std::string& key) const
{
    return std::strtod (text (key).c_str(), nullptr);
}

HostEvent HostEvent::parse (const std::string& line)
{
    HostEvent event;
    std::istringstream words (line);
    words >> event.name;
    for (std::string word; words >> word;)
    {
        // Words without '=' are skipped, the split is at the first '=' so a value may hold more,
        // and a repeated key keeps its last value: "open width=1 width=2" gives width "2".
        const auto equals = word.find ('=');
        if (equals != std::string::npos)
            event.fields[word.substr (0, equals)] = word.substr (equals + 1);
    }
    return event;
}

std::vector<HostEvent> HostEvent::parseAll (const std::string& text)
{
    std::vector<HostEvent> events;
    std::istringstream lines (text);
    for (std::string line; std::getline (lines, line);)
        if (! line.empty())
            events.push_back (parse (line));
    return events;
}

std::optional<HostEvent> waitForEvent (const std::function<std::vector<HostEvent>()>& readLog,
                                       const std::function<bool()>& hostRunning, const std::string& name,
                                       double seconds, const std::function<bool (const HostEvent&)>& match)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    for (;;)
    {
        // Whether it runs is asked before the log is read: an event written
        // just before the host ended is still found.
        const bool running = hostRunning();
        // The first matching event in the log is returned, so a later wait for the same name finds
        // an earlier event again.
        for (const auto& event : readLog())
            if (event.name == name && (! match || match (event)))
                return event;
        // With seconds at zero or less, the log is still read once before giving up.
        if (! running || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

CycleResources cycleResources (const std::vector<HostEvent>& events)
{
    CycleResources figures;
    for (const auto& e : events)
        if (e.name == "resources")
            (e.text ("when") == "before" ? figures.before : figures.after) = e;
    return figures;
}

void CycleResources::report (const std::string& what, int cycles, double seconds) const
{
    // Missing figures print as 0; complete() tells whether both events were found.
    std::printf ("%d %s cycles in %.1f s\n  before: %ld KiB resident, %ld X resources, %ld windows\n"
                 "  after:  %ld KiB resident, %ld X resources, %ld windows\n",
                 cycles, what.c_str(), seconds, before.whole ("rss-kb"), before.whole ("x-resources"),
                 before.whole ("windows"), after.whole ("rss-kb"), after.whole ("x-resources"), after.whole ("windows"));
    ::testing::Test::RecordProperty ("rss_kb_before", (int) before.whole ("rss-kb"));
    ::testing::Test::RecordProperty ("rss_kb_after", (int) after.whole ("rss-kb"));
    ::testing::Test::RecordProperty ("x_resources_before", (int) before.whole ("x-resources"));
    ::testing::Test::RecordProperty ("x_resources_after", (int) after.whole ("x-resources"));
}

} // namespace edhost
