// The one reader of VST 2 presets (.fxp, .fxb): what it takes and every
// fault it refuses, with the rules its callers add.
#include <gtest/gtest.h>
#include "core/FxpReader.h"
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using FxpReader::Problem;

namespace
{
    using Bytes = std::vector<uint8_t>;

    // Writes v big-endian into the four bytes from at. For example, 0x10100 becomes 00 01 01 00.
    // The caller must already have sized b to hold them.
    void put32 (Bytes& b, size_t at, uint32_t v)
    {
        b[at] = (uint8_t) (v >> 24);
        b[at + 1] = (uint8_t) (v >> 16);
        b[at + 2] = (uint8_t) (v >> 8);
        b[at + 3] = (uint8_t) v;
    }

    /** A well-formed preset of either kind around chunk. */
    Bytes preset (bool bank, const std::string& chunk, int32_t id = 0x71543032)
    {
        const size_t header = bank ? FxpReader::bankHeaderSize : FxpReader::programHeaderSize;
        Bytes b (header + chunk.size(), 0);
        put32 (b, 0, FxpReader::magicCcnK);
        // The byte count covers everything after itself and the magic, hence the whole size less
        // 8.
        put32 (b, 4, (uint32_t) (b.size() - 8));
        put32 (b, 8, bank ? FxpReader::magicFBCh : FxpReader::magicFPCh);
        // Format version 1 for a program and 2 for a bank; the cases below show that program
        // version 2 and bank version 3 are refused.
        put32 (b, 12, bank ? 2 : 1);
        put32 (b, 16, (uint32_t) id);
        put32 (b, 20, 0x10100);
        // The count field: 36 for a program and 128 for a bank, read back as p.count.
        put32 (b, 24, bank ? 128 : 36);

        // Offset 28 holds the current program in a bank and the name in a program. The 8 name
        // bytes are followed by zeros, because the vector starts zeroed.
        if (bank)
            put32 (b, 28, 5);
        else
            std::memcpy (b.data() + 28, "Slapback", 8);

        // The chunk size is the header's last word, and the chunk follows straight after it.
        put32 (b, header - 4, (uint32_t) chunk.size());
        std::memcpy (b.data() + header, chunk.data(), chunk.size());
        return b;
    }

    // Keeps only the verdict; the parsed preset is discarded.
    Problem readOf (const Bytes& b, const FxpReader::Rules& rules = {})
    {
        FxpReader::Preset p;
        return FxpReader::read (b.data(), b.size(), p, rules);
    }
}

TEST (FxpReader, ReadsAProgramAndABankWithEveryField)
{
    const Bytes program = preset (false, "<doc/>");
    FxpReader::Preset p;
    ASSERT_EQ (FxpReader::read (program.data(), program.size(), p), Problem::none);
    EXPECT_FALSE (p.isBank);
    EXPECT_EQ (std::string (p.name, p.nameLength), "Slapback");
    EXPECT_EQ (p.formatVersion, 1);
    EXPECT_EQ (p.pluginId, 0x71543032);
    EXPECT_EQ (p.pluginVersion, 0x10100);
    EXPECT_EQ (p.count, 36);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (p.chunk), p.chunkSize), "<doc/>");
    // No bytes follow the chunk here, so the preset's size is the whole buffer.
    EXPECT_EQ (p.size, program.size());

    const Bytes bank = preset (true, "<bank/>");
    ASSERT_EQ (FxpReader::read (bank.data(), bank.size(), p), Problem::none);
    EXPECT_TRUE (p.isBank);
    EXPECT_EQ (p.currentProgram, 5);
    EXPECT_EQ (p.count, 128);
    // A bank's header has no name field, so no name length is reported.
    EXPECT_EQ (p.nameLength, 0u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (p.chunk), p.chunkSize), "<bank/>");
}

TEST (FxpReader, RefusesEachFaultWithItsOwnProblem)
{
    struct Case
    {
        const char* what;
        std::function<Bytes()> bytes;
        Problem problem;
    };

    const Bytes good = preset (false, "<doc/>");
    // Each case gets a fresh copy of good with one edit applied, so no edit leaks into the next
    // case or into the final check on good.
    const auto edited = [good] (std::function<void (Bytes&)> edit) { return [good, edit] { Bytes b = good; edit (b); return b; }; };

    // The chunk size sits at offset 56, so the program header is 60 bytes and a 59-byte cut ends
    // one byte short. A byte count of 0xfffffff9 plus the 8 bytes before it would wrap to 1 in
    // 32-bit arithmetic, and it must still be refused. A chunk size of 7 claims one byte more than
    // the 6 of "<doc/>".
    const Case cases[] = {
        { "nothing",                  [] { return Bytes {}; },                               Problem::tooShortForMagic },
        { "three bytes",              [] { return Bytes { 'C', 'c', 'n' }; },                 Problem::tooShortForMagic },
        { "another magic",            edited ([] (Bytes& b) { b[0] = 'X'; }),                 Problem::notPreset },
        { "ends inside the header",   [good] { return Bytes (good.begin(), good.begin() + 11); }, Problem::endsInHeader },
        { "parameter list program",   edited ([] (Bytes& b) { put32 (b, 8, FxpReader::magicFxCk); }), Problem::parameterList },
        { "parameter list bank",      edited ([] (Bytes& b) { put32 (b, 8, FxpReader::magicFxBk); }), Problem::parameterList },
        { "unknown kind",             edited ([] (Bytes& b) { put32 (b, 8, 0x41424344); }),   Problem::unknownKind },
        { "program header cut",       [good] { return Bytes (good.begin(), good.begin() + 59); }, Problem::headerCutShort },
        { "bank header cut",          [] { Bytes b = preset (true, "<b/>"); b.resize (100); return b; }, Problem::headerCutShort },
        { "byte count past the end",  edited ([] (Bytes& b) { put32 (b, 4, (uint32_t) b.size() - 7); }), Problem::byteCountBeyondEnd },
        { "huge byte count",          edited ([] (Bytes& b) { put32 (b, 4, 0xfffffff9u); }),  Problem::byteCountBeyondEnd },
        { "program version 2",        edited ([] (Bytes& b) { put32 (b, 12, 2); }),           Problem::unknownVersion },
        { "bank version 3",           [] { Bytes b = preset (true, "<b/>"); put32 (b, 12, 3); return b; }, Problem::unknownVersion },
        { "empty chunk",              [] { return preset (false, ""); },                      Problem::emptyChunk },
        { "chunk past the end",       edited ([] (Bytes& b) { put32 (b, 56, 7); }),           Problem::chunkCutShort },
        { "huge chunk size",          edited ([] (Bytes& b) { put32 (b, 56, 0xffffffffu); }), Problem::chunkCutShort },
        { "a byte after the chunk",   edited ([] (Bytes& b) { b.push_back (0); put32 (b, 4, (uint32_t) b.size() - 8); }), Problem::bytesAfterChunk },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (readOf (c.bytes()), c.problem);
        // Every problem also needs a non-empty description for callers to show.
        EXPECT_STRNE (FxpReader::describe (c.problem), "");
    }

    // good itself still reads, which shows that each case edited only its own copy.
    EXPECT_EQ (readOf (good), Problem::none);
}

TEST (FxpReader, AByteCountTooSmallIsForgivenAndTheCallersRulesAddTheirChecks)
{
    // A zero byte count is smaller than the bytes present. It is accepted because the chunk size
    // alone decides where the preset ends.
    Bytes zeroCount = preset (false, "<doc/>");
    put32 (zeroCount, 4, 0);
    EXPECT_EQ (readOf (zeroCount), Problem::none) << "the chunk size says the same";

    // Inside a longer stream (a VST3 state), what follows is not the preset's.
    Bytes followed = preset (true, "<bank/>");
    followed.insert (followed.end(), { 1, 2, 3 });
    FxpReader::Preset p;
    FxpReader::Rules inStream;
    inStream.allowBytesAfter = true;
    ASSERT_EQ (FxpReader::read (followed.data(), followed.size(), p, inStream), Problem::none);
    // p.size counts only the preset, so a caller reading a longer stream knows where the rest
    // begins.
    EXPECT_EQ (p.size, followed.size() - 3);
    EXPECT_EQ (readOf (followed), Problem::bytesAfterChunk);

    // onlyPlugin turns on the identifier check. Without it, as the last line shows, a preset of
    // any plug-in reads.
    FxpReader::Rules ours;
    ours.onlyPlugin = true;
    ours.pluginId = 0x71543032;
    EXPECT_EQ (readOf (preset (false, "<doc/>"), ours), Problem::none);
    EXPECT_EQ (readOf (preset (false, "<doc/>", 0x41424344), ours), Problem::otherPlugin);
    EXPECT_EQ (readOf (preset (false, "<doc/>", 0x41424344)), Problem::none) << "any plug-in unless asked";
}

TEST (FxpReader, ANameFillingItsWholeFieldEndsThereAndNothingIsReadPastTheBytes)
{
    Bytes b = preset (false, "<doc/>");
    // The name now fills all nameFieldSize bytes with 'n' and no zero follows, so its length must
    // stop at the field's end.
    std::memset (b.data() + 28, 'n', FxpReader::nameFieldSize);   // no terminator
    FxpReader::Preset p;
    ASSERT_EQ (FxpReader::read (b.data(), b.size(), p), Problem::none);
    EXPECT_EQ (p.nameLength, FxpReader::nameFieldSize);

    // Every cut of a good preset is refused, each without reading past the end
    // (the sanitizer builds check the reads).
    for (size_t n = 0; n < b.size(); ++n)
    {
        auto* copy = new uint8_t[n + 1];
        std::memcpy (copy, b.data(), n);
        // Every length from 0 up to one short of the full preset must yield some problem; which
        // one depends on where the cut falls.
        EXPECT_NE (FxpReader::read (copy, n, p), Problem::none) << n;
        delete[] copy;
    }
}
