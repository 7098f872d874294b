// Host threads writing and reading program names and chunks at once, as a
// GUI thread renaming or loading a preset meets an autosave or bridge thread
// reading names or the chunk. Every text read must be one that was written.
#include "tests/concurrency/ConcurrentHost.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

using namespace vst;

namespace
{
// Names of different lengths, so a torn or freed text shows.
const std::vector<std::string>& names()
{
    // Names of lengths from one character up, built once; checkName accepts only these and
    // "Default".
    static const std::vector<std::string> list { "A", "Slapback Echo", "Ping-pong 1/8 dotted", "x", "Dub" };
    return list;
}

// A writer and a reader run together on one instance; write gets a counter n that picks what to
// write modulo its list.
struct Race
{
    const char* what;
    std::function<void (AEffect*, int)> write;
    std::function<std::string (AEffect*)> read;   // empty when the text read is fine
};

// Empty when the text is known, otherwise a message quoting it; the text counts only up to its
// first NUL.
std::string checkName (const char* text)
{
    const std::string s (text);
    const bool known = s == "Default" || std::find (names().begin(), names().end(), s) != names().end();
    return known ? std::string() : "read the name '" + s + "'";
}

// Index 1 asks for the current program's chunk, 0 for the bank's; the name is then looked up under
// the attribute that kind of chunk uses.
std::string checkChunk (AEffect* e, bool program)
{
    void* data = nullptr;
    const auto size = e->dispatcher (e, effGetChunk, program ? 1 : 0, 0, &data, 0.0f);
    if (size < 10 || data == nullptr)
        return "no chunk";
    ChunkDocument doc;
    const auto error = doc.parse (std::vector<uint8_t> (static_cast<const uint8_t*> (data),
                                                        static_cast<const uint8_t*> (data) + size));
    if (! error.empty())
        return "chunk does not parse: " + error;
    const std::string wanted = program ? "programName" : "ProgramName0";
    const auto it = std::find_if (doc.attributes.begin(), doc.attributes.end(),
                                  [&] (const auto& a) { return a.first == wanted; });
    if (it == doc.attributes.end())
        return "chunk without the name";
    return checkName (it->second.c_str());
}

void rename (AEffect* e, int n)
{
    // One byte past the limit and zero-filled, so strncpy still leaves a terminating NUL; a name
    // cut at the limit would no longer match the list.
    char name[kVstMaxProgNameLen + 1] = {};
    // n is taken modulo five: n = 7, for example, picks index 2, "Ping-pong 1/8 dotted".
    std::strncpy (name, names()[(size_t) n % names().size()].c_str(), kVstMaxProgNameLen);
    e->dispatcher (e, effSetProgramName, 0, 0, name, 0.0f);
}

std::string readName (AEffect* e, int32_t opcode)
{
    char text[kVstMaxProgNameLen + 8];
    std::memset (text, 0, sizeof text);
    e->dispatcher (e, opcode, 0, 0, text, 0.0f);
    return checkName (text);
}

TEST_F (ConcurrentHost, NamesAndChunksWrittenAndReadOnTwoHostThreads)
{
    // Program chunks of the current program with each of the names.
    std::vector<std::vector<uint8_t>> programChunks;
    // Each program chunk carries one of the known names, so the chunk-setting race never writes an
    // unknown name.
    for (size_t i = 0; i < names().size(); ++i)
    {
        rename (effect(), (int) i);
        programChunks.push_back (plugin->getChunk (true));
    }

    const Race races[] = {
        { "rename / indexed name", rename, [] (AEffect* e) { return readName (e, effGetProgramNameIndexed); } },
        { "rename / name", rename, [] (AEffect* e) { return readName (e, effGetProgramName); } },
        { "rename / program chunk", rename, [] (AEffect* e) { return checkChunk (e, true); } },
        { "rename / bank chunk", rename, [] (AEffect* e) { return checkChunk (e, false); } },
        { "program chunk set / name",
          [&] (AEffect* e, int n)
          {
              auto& chunk = programChunks[(size_t) n % programChunks.size()];
              e->dispatcher (e, effSetChunk, 1, (intptr_t) chunk.size(), chunk.data(), 0.0f);
          },
          [] (AEffect* e) { return readName (e, effGetProgramName); } },
    };

    // A quarter of the run time capped at ten seconds per race, e.g. a 20-second run gives 2.5
    // seconds each, 12.5 for all five.
    const double seconds = std::min (secondsToRun(), 10.0) / 4.0;

    for (const auto& race : races)
    {
        std::atomic<bool> stop { false };
        std::string problem;
        long reads = 0;
        AEffect* e = effect();

        std::thread writer ([&] { for (int n = 0; ! stop.load(); ++n) race.write (e, n); });
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        // Reading ends at the deadline or at the first bad text, which is kept for the report.
        while (std::chrono::steady_clock::now() < end && problem.empty())
        {
            problem = race.read (e);
            ++reads;
        }
        // Joined before the next race, so races never overlap on the instance.
        stop = true;
        writer.join();

        EXPECT_EQ (problem, "") << race.what << " after " << reads << " reads";
    }
}
}
