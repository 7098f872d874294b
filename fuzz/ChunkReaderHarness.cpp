#include "fuzz/ChunkReaderHarness.h"
#include "fuzz/ChunkDocument.h"
#include "processor/DemoJuceFilter.h"
#include <cstdlib>
#include <cstring>
#include <stdexcept>

/** JUCE's message manager, which the processor's timer and change messages
    need; messages are never dispatched (nothing listens). */
struct ChunkReaderJuce
{
    juce::ScopedJuceInitialiser_GUI juce;
};

namespace
{
    uint32_t bitsOf (float v) noexcept
    {
        uint32_t b;
        std::memcpy (&b, &v, sizeof (b));
        return b;
    }

    float floatOf (uint32_t b) noexcept
    {
        float v;
        std::memcpy (&v, &b, sizeof (v));
        return v;
    }

    std::string text (const juce::String& s) { return s.toStdString(); }

    uint32_t fingerprint (const uint8_t* data, size_t size) noexcept
    {
        uint32_t h = 2166136261u;
        for (size_t i = 0; i < size; ++i)
            h = (h ^ data[i]) * 16777619u;
        return h;
    }

    std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
    {
        const auto* b = static_cast<const uint8_t*> (block.getData());
        return { b, b + block.getSize() };
    }
}

ChunkReaderHarness::ChunkReaderHarness()
    : bankKeepsCurrent (std::getenv ("QV_FUZZ_BANK_KEEPS_CURRENT") != nullptr),
      juce (std::make_unique<ChunkReaderJuce>()),
      filter (std::make_unique<DemoJuceFilter>())
{
    if (filter->getNumParameters() != numParameters || filter->getNumPrograms() != numPrograms)
        throw std::runtime_error ("the processor has another parameter or program count");

    // The distinctive starting state: every record and name its own, the
    // current program's record and the current values alike.
    start.program = startProgram;
    start.records.resize (numPrograms);
    for (int p = 0; p < numPrograms; ++p)
    {
        for (int i = 0; i < numParameters; ++i)
            start.records[(size_t) p][(size_t) i] = bitsOf ((float) ((p * 37 + i) % 1009) / 1009.0f);
        start.names[(size_t) p] = juce::String ("Record ") + juce::String (p);
    }
    for (int i = 0; i < numParameters; ++i)
        start.records[startProgram][(size_t) i] = start.current[(size_t) i] = bitsOf ((float) (i + 1) / 64.0f);
    start.names[startProgram] = start.currentName = "Fuzz & current";

    for (int p = 0; p < numPrograms; ++p)
    {
        filter->setCurrentProgram (p);
        for (int i = 0; i < numParameters; ++i)
            filter->setParameter (i, floatOf (start.records[(size_t) p][(size_t) i]));
        filter->renameProgram (p, start.names[(size_t) p]);
    }
    restoreStart (readAll(), false);

    const auto problem = start.compare (readAll());
    if (! problem.empty())
        throw std::runtime_error ("the starting state does not read back: " + problem);
}

ChunkReaderHarness::~ChunkReaderHarness() = default;

ChunkReaderHarness::State ChunkReaderHarness::readCheap() const
{
    State s;
    s.program = filter->getCurrentProgram();
    for (int i = 0; i < numParameters; ++i)
        s.current[(size_t) i] = bitsOf (filter->getParameter (i));
    s.currentName = filter->getCurrentProgramName();
    for (int p = 0; p < numPrograms; ++p)
        s.names[(size_t) p] = filter->getProgramName (p);
    return s;
}

ChunkReaderHarness::State ChunkReaderHarness::readAll() const
{
    State s = readCheap();
    s.records.resize (numPrograms);

    // Selecting a program copies its record into the current values (and
    // writes the record with its own values): that is how a host sees it.
    for (int p = 0; p < numPrograms; ++p)
    {
        filter->setCurrentProgram (p);
        for (int i = 0; i < numParameters; ++i)
            s.records[(size_t) p][(size_t) i] = bitsOf (filter->getParameter (i));
    }
    filter->setCurrentProgram (s.program);
    return s;
}

std::string ChunkReaderHarness::State::compareCurrent (const State& other) const
{
    std::string out;
    if (program != other.program)
        out += "current program " + std::to_string (program) + " -> " + std::to_string (other.program) + "; ";
    for (size_t i = 0; i < current.size(); ++i)
        if (current[i] != other.current[i])
            out += "value " + std::to_string (i) + " " + ChunkDocument::numberText (floatOf (current[i])) + " -> "
                   + ChunkDocument::numberText (floatOf (other.current[i])) + "; ";
    if (currentName != other.currentName)
        out += "current name \"" + text (currentName) + "\" -> \"" + text (other.currentName) + "\"; ";
    return out;
}

std::string ChunkReaderHarness::State::compareRecord (const State& other, int p) const
{
    std::string out;
    if (! records.empty() && ! other.records.empty())
        for (int i = 0; i < numParameters; ++i)
            if (records[(size_t) p][(size_t) i] != other.records[(size_t) p][(size_t) i])
                out += "program " + std::to_string (p) + " value " + std::to_string (i) + " "
                       + ChunkDocument::numberText (floatOf (records[(size_t) p][(size_t) i])) + " -> "
                       + ChunkDocument::numberText (floatOf (other.records[(size_t) p][(size_t) i])) + "; ";
    if (names[(size_t) p] != other.names[(size_t) p])
        out += "program " + std::to_string (p) + " name \"" + text (names[(size_t) p]) + "\" -> \""
               + text (other.names[(size_t) p]) + "\"; ";
    return out;
}

std::string ChunkReaderHarness::State::compare (const State& other) const
{
    std::string out = sameCurrent (other) ? std::string() : compareCurrent (other);
    for (int p = 0; p < numPrograms; ++p)
        if (! sameRecord (other, p))
            out += compareRecord (other, p);
    return out;
}

std::array<uint32_t, ChunkReaderHarness::numParameters> ChunkReaderHarness::readRecord (int p) const
{
    const int current = filter->getCurrentProgram();
    std::array<uint32_t, numParameters> values {};
    filter->setCurrentProgram (p);
    for (int i = 0; i < numParameters; ++i)
        values[(size_t) i] = bitsOf (filter->getParameter (i));
    if (current != p)
        filter->setCurrentProgram (current);
    return values;
}

bool ChunkReaderHarness::State::sameCurrent (const State& other) const
{
    return program == other.program && current == other.current && currentName == other.currentName;
}

bool ChunkReaderHarness::State::sameRecord (const State& other, int p) const
{
    return names[(size_t) p] == other.names[(size_t) p]
           && (records.empty() || other.records.empty() || records[(size_t) p] == other.records[(size_t) p]);
}

void ChunkReaderHarness::restoreStart (const State& now, bool everyRecord)
{
    // Only what differs is written back (each program in turn, then the
    // current one again); renaming also sets the current name.
    for (int p = 0; p < numPrograms; ++p)
    {
        if (! everyRecord && start.sameRecord (now, p))
            continue;
        filter->setCurrentProgram (p);
        for (int i = 0; i < numParameters; ++i)
            filter->setParameter (i, floatOf (start.records[(size_t) p][(size_t) i]));
        filter->renameProgram (p, start.names[(size_t) p]);
    }

    filter->setCurrentProgram (startProgram);
    for (int i = 0; i < numParameters; ++i)
        filter->setParameter (i, floatOf (start.current[(size_t) i]));
    filter->renameProgram (startProgram, start.currentName);
}

std::string ChunkReaderHarness::run (const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};

    const bool programOnly = (data[0] & 1) != 0;
    const uint8_t* chunk = data + 1;
    const size_t chunkSize = size - 1;

    // QV_FUZZ_WAIVE_PI: inputs with "<?" past the first bytes are skipped,
    // for runs on a reader that still hands such text to JUCE's parser
    // (text after a processing instruction inside an element makes it loop
    // for ever).
    static const bool waiveInstructions = std::getenv ("QV_FUZZ_WAIVE_PI") != nullptr;
    if (waiveInstructions)
        for (size_t i = 9; i + 1 < chunkSize; ++i)
            if (chunk[i] == '<' && chunk[i + 1] == '?')
                return {};

    // QV_FUZZ_WAIVE_REF: inputs with an '&' that no ';' follows within 12
    // bytes are skipped, for runs on a reader that still hands such text to
    // JUCE's parser (a character reference cut at the end of the text makes
    // it read past the text).
    static const bool waiveReferences = std::getenv ("QV_FUZZ_WAIVE_REF") != nullptr;
    if (waiveReferences)
        for (size_t i = 8; i < chunkSize; ++i)
            if (chunk[i] == '&')
            {
                size_t j = i + 1;
                while (j < chunkSize && j < i + 12 && chunk[j] != ';' && chunk[j] != 0)
                    ++j;
                if (j >= chunkSize || chunk[j] != ';')
                    return {};
            }
    const int sizeArgument = chunkSize > (size_t) INT32_MAX ? INT32_MAX : (int) chunkSize;

    if (programOnly)
        filter->setProgramState (chunkSize > 0 ? chunk : nullptr, sizeArgument);
    else
        filter->setState (chunkSize > 0 ? chunk : nullptr, sizeArgument);

    const bool usable = ChunkDocument::hasUsableEnvelope (chunk, chunkSize);
    State after = readCheap();
    bool changed = ! start.sameCurrent (after);
    for (int p = 0; p < numPrograms && ! changed; ++p)
        changed = after.names[(size_t) p] != start.names[(size_t) p];

    // The records' values: all of them for one input in 32 that could
    // have been read at all (picked by the input's bytes, so the same input
    // always gets the same checks), which catches a record changed behind an
    // unchanged surface; otherwise only the current program's, when the
    // surface moved. Records not read count as the starting ones.
    const uint32_t hash = fingerprint (data, size);
    const bool bankRoundTrip = ! programOnly && hash % 256 == 5;
    const bool readEveryRecord = usable && (hash % 32 == 3 || bankRoundTrip);
    if (! changed && ! readEveryRecord)
        return {};

    after.records = start.records;
    if (readEveryRecord)
    {
        const State cheap = after;
        after = readAll();
        after.current = cheap.current;   // as they were before the records were read
        after.currentName = cheap.currentName;
    }
    else
    {
        after.records[startProgram] = readRecord (startProgram);
    }
    for (int p = 0; p < numPrograms && ! changed; ++p)
        changed = ! start.sameRecord (after, p);

    if (! changed)
        return {};

    std::string problem;
    if (! usable)
        problem = "a chunk without a usable envelope changed the state: " + start.compareCurrent (after);
    else if (after.program != startProgram)
        problem = "a chunk changed the current program to " + std::to_string (after.program);
    else if (programOnly)
    {
        for (int p = 0; p < numPrograms && problem.empty(); ++p)
            if (p != startProgram && ! start.sameRecord (after, p))
                problem = "a program chunk changed another program: " + start.compareRecord (after, p);
    }

    else if (bankKeepsCurrent)
    {
        if (auto diff = start.compareCurrent (after); ! diff.empty())
            problem = "a bank chunk changed more than the programs: " + diff;
    }

    // Both kinds leave the current program's record and the current values
    // and name alike: a program chunk writes both, a bank's record becomes
    // the current one.
    for (int i = 0; i < numParameters && problem.empty() && ! (bankKeepsCurrent && ! programOnly); ++i)
        if (after.current[(size_t) i] != after.records[startProgram][(size_t) i])
            problem = std::string (programOnly ? "after a program chunk" : "after a bank chunk") + ", value "
                      + std::to_string (i) + " is " + ChunkDocument::numberText (floatOf (after.current[(size_t) i]))
                      + " but the current program's record holds "
                      + ChunkDocument::numberText (floatOf (after.records[startProgram][(size_t) i]));
    if (problem.empty() && ! (bankKeepsCurrent && ! programOnly) && after.currentName != after.names[startProgram])
        problem = std::string (programOnly ? "after a program chunk" : "after a bank chunk") + ", the current name is \""
                  + text (after.currentName) + "\" but the current program is named \"" + text (after.names[startProgram]) + "\"";

    // Writing and reading back a whole bank costs about thirty program
    // chunks, so after a bank it is done for one input in 256 (picked
    // with the records read above). A program chunk's form is checked
    // every time, its reading back for one input in four.
    if (problem.empty() && (programOnly || bankRoundTrip))
        problem = checkWritten (programOnly, after, ! programOnly || hash % 4 == 1);

    // Back to the start. What was read after loading tells what to write
    // back (after a bank whose records were not all read, every record);
    // the reading back above left the same state (or reported).
    restoreStart (after, ! programOnly && ! readEveryRecord);
    State back = readCheap();
    back.records = start.records;
    back.records[startProgram] = readRecord (startProgram);
    if (const auto moved = start.compare (back); problem.empty() && ! moved.empty())
        problem = "the starting state does not come back: " + moved;

    return problem;
}

std::string ChunkReaderHarness::checkWritten (bool programOnly, const State& loaded, bool readBack)
{
    juce::MemoryBlock block;
    if (programOnly)
        filter->getProgramState (block);
    else
        filter->getState (block);

    const auto written = bytesOf (block);
    ChunkDocument doc;
    if (const auto bad = doc.parse (written); ! bad.empty())
        return std::string (programOnly ? "the program chunk" : "the bank chunk") + " written after loading has " + bad;

    // The written numbers are the values the processor holds.
    const size_t expectedAttributes = programOnly ? numParameters + 2 : 1 + (size_t) numPrograms * (numParameters + 1);
    if (doc.attributes.size() != expectedAttributes)
        return "a written chunk has " + std::to_string (doc.attributes.size()) + " attributes";
    for (int p = 0; p < (programOnly ? 1 : numPrograms); ++p)
        for (int i = 0; i < numParameters; ++i)
        {
            const uint32_t bits = programOnly ? loaded.current[(size_t) i] : loaded.records[(size_t) p][(size_t) i];
            const auto& got = doc.value (1 + (size_t) p * (numParameters + 1) + (size_t) i);
            if (got != ChunkDocument::numberText (floatOf (bits)))
                return "program " + std::to_string (p) + " value " + std::to_string (i) + " is written as " + got
                       + " but holds " + ChunkDocument::numberText (floatOf (bits));
        }

    // Read back: the very same state.
    if (! readBack)
        return {};
    if (programOnly)
        filter->setProgramState (block.getData(), (int) block.getSize());
    else
        filter->setState (block.getData(), (int) block.getSize());

    State again = readCheap();
    if (programOnly)
    {
        again.records = loaded.records;
        again.records[startProgram] = readRecord (startProgram);
    }
    else
    {
        const State cheap = again;
        again = readAll();
        again.current = cheap.current;
        again.currentName = cheap.currentName;
    }

    // (With the earlier bank rule the current values are left out: reading
    // the records selected the current program again, which set them.)
    std::string moved = programOnly || ! bankKeepsCurrent ? loaded.compareCurrent (again) : std::string();
    for (int p = 0; p < numPrograms; ++p)
        moved += loaded.compareRecord (again, p);
    if (! moved.empty())
        return "reading back the processor's own " + std::string (programOnly ? "program" : "bank") + " chunk changed: " + moved;

    return {};
}
