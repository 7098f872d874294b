#pragma once
#include <array>
#include <juce_core/juce_core.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DemoJuceFilter;

/** The chunk reader and the processor's state in this process, without the
    module: fuzzed bytes go straight to DemoJuceFilter::setProgramState or
    setState, and the state is read back through the processor's own
    accessors. Same input as the whole-module chunk fuzzer (first byte: bit 0
    set for one program, clear for the bank; the rest is the chunk), so both
    share their seeds and regression inputs.

    Every input starts from the same distinctive state (program 5 current,
    every record and name different) and must keep these rules:
    - nothing changes unless the bytes start with a usable envelope;
    - a program chunk changes only the current values and name and program
      5's record and name, and leaves the record equal to the current values
      and the record's name equal to the current name;
    - a bank chunk changes only the 128 records and names, and the current
      values and name then are program 5's freshly loaded record and name
      (as selecting that program would give); with
      QV_FUZZ_BANK_KEEPS_CURRENT set in the environment, the earlier rule
      instead: a bank leaves the current values and name alone;
    - the current program never moves;
    - what the processor then writes (program chunk, or bank chunk after a
      bank) has the exact form, reads back to the very same state, and
      writes the values it holds (reading back a program chunk for one input
      in four, a bank for one in 256, picked by a hash of the input: a bank
      round trip costs a few milliseconds).

    Cost: the cheap part of the state (current program, values and name,
    the 128 names) is read after every input; the current program's record
    when the cheap part moved; every record (read by selecting each program
    in turn) for one input in 32 with a usable envelope (picked by a hash of
    the input), which catches a record changed behind an unchanged surface. */
class ChunkReaderHarness
{
public:
    ChunkReaderHarness();
    ~ChunkReaderHarness();

    /** Empty when the input kept every rule; otherwise what broke. */
    std::string run (const uint8_t* data, size_t size);

    static constexpr int startProgram = 5;
    static constexpr int numParameters = 36;
    static constexpr int numPrograms = 128;

    /** Everything a chunk may change, as the processor reports it. */
    struct State
    {
        int program = -1;
        std::array<uint32_t, numParameters> current {};
        juce::String currentName;
        std::array<juce::String, numPrograms> names;
        std::vector<std::array<uint32_t, numParameters>> records;   // empty: not read

        std::string compareCurrent (const State& other) const;
        std::string compareRecord (const State& other, int program) const;
        bool sameCurrent (const State& other) const;
        bool sameRecord (const State& other, int program) const;
        /** Everything: current part and every record. */
        std::string compare (const State& other) const;
    };

    /** The cheap part (current program, values and name, record names). */
    State readCheap() const;
    /** The cheap part and every record's values (selects each program in
        turn and goes back; the current values must equal the current
        program's record, which every rule leaves so). */
    State readAll() const;
    /** One record's values (selects the program and goes back). */
    std::array<uint32_t, numParameters> readRecord (int program) const;

private:
    void restoreStart (const State& now, bool everyRecord);
    std::string checkWritten (bool programOnly, const State& loaded, bool readBack);

    const bool bankKeepsCurrent;
    std::unique_ptr<struct ChunkReaderJuce> juce;
    std::unique_ptr<DemoJuceFilter> filter;
    State start;
};
