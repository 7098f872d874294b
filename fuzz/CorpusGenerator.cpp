// Writes the seed corpus for the fuzzers into <folder>/chunk,
// <folder>/dispatcher and <folder>/engine: real chunks made by the module in
// various states and documents of the malformed shapes a reader must refuse,
// scripts that walk the dispatcher through a host's usual paths and life
// cycles (handing the plug-in's own pointers back included), and engine
// scripts with musical and with awkward settings.
//   qv_fuzz_corpus <folder>
#include "fuzz/ByteReader.h"
#include "fuzz/ChunkFuzzHarness.h"
#include "fuzz/DispatcherFuzzHarness.h"
#include "fuzz/FuzzModule.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vst;

namespace
{
fs::path outputFolder;

void save (const std::string& kind, const std::string& name, const std::vector<uint8_t>& bytes)
{
    fs::create_directories (outputFolder / kind);
    std::ofstream (outputFolder / kind / name, std::ios::binary).write ((const char*) bytes.data(), (std::streamsize) bytes.size());
}

void saveChunk (const std::string& name, bool programOnly, const std::vector<uint8_t>& chunk)
{
    std::vector<uint8_t> input { (uint8_t) (programOnly ? 1 : 0) };
    input.insert (input.end(), chunk.begin(), chunk.end());
    save ("chunk", name, input);
}

/** A chunk around any document text, in the plug-in's envelope. */
std::vector<uint8_t> rawChunk (const std::string& text)
{
    std::vector<uint8_t> out { 0x56, 0x43, 0x32, 0x21 };
    for (int i = 0; i < 4; ++i)
        out.push_back ((uint8_t) (text.size() >> (8 * i)));
    out.insert (out.end(), text.begin(), text.end());
    out.push_back (0);
    out.push_back (0);
    return out;
}

/** Documents that do not parse as a whole ("malformed-", which must change
    nothing), and complete documents of unusual shapes ("whole-"). */
void makeMalformedChunks (const std::vector<uint8_t>& ownProgram)
{
    const std::string own (ownProgram.begin() + 8, ownProgram.end() - 2);
    const std::string head = "<QV-DELAY_TX_PRESET Version=\"1.1.0\" fPanLeft=\"0.1\" fDelayLeft=\"0.25\"";
    const struct { const char* name; std::string text; } shapes[] = {
        { "malformed-unclosed-root", head },
        { "malformed-unclosed-root-cut-in-value", head + " fMixLeft=\"0." },
        { "malformed-open-root-never-closed", head + ">" },
        { "malformed-unknown-entity", head + " programName=\"a&unknown;b\"/>" },
        { "malformed-entity-without-end", head + " programName=\"a&amp b\"/>" },
        { "malformed-trailing-text", head + "/>junk" },
        { "malformed-trailing-element", head + "/><QV-DELAY_TX_PRESET fPanLeft=\"0.9\"/>" },
        { "whole-trailing-whitespace", head + "/> \t\r\n" },
        { "malformed-cut-utf8-name", head + " programName=\"Caf\xc3\"/>" },
        { "malformed-cut-utf8-at-end", head + " programName=\"\xe2\x98" },
        { "malformed-own-chunk-cut-in-half", own.substr (0, own.size() / 2) },
        { "malformed-own-chunk-and-more", own + "<x/>" },
        { "whole-comment-inside", "<QV-DELAY_TX_PRESET fPanLeft=\"0.2\"><!-- c -->text</QV-DELAY_TX_PRESET>" },
        { "whole-cdata-inside", "<QV-DELAY_TX_PRESET fPanLeft=\"0.2\"><![CDATA[x]]></QV-DELAY_TX_PRESET>" },
        { "whole-declaration-first", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + own },
    };

    for (const auto& shape : shapes)
        saveChunk (shape.name, true, rawChunk (shape.text));
    saveChunk ("malformed-unclosed-bank", false, rawChunk ("<QV-DELAY_TX_BANK Version=\"1.1.0\" fPanLeft5=\"0.3\""));
}

void makeChunks()
{
    {
        ChunkFuzzHarness harness;
        saveChunk ("baseline-program", true, harness.baselineProgramChunk());
        saveChunk ("baseline-bank", false, harness.baselineBankChunk());
    }

    auto plugin = FuzzModule::openInstance();
    saveChunk ("default-program", true, plugin->getChunk (true));
    makeMalformedChunks (plugin->getChunk (true));
    saveChunk ("default-bank", false, plugin->getChunk (false));

    // Values a host should never send but a damaged project may hold, and
    // names that need escaping.
    const float odd[] = { 1.5f, -0.0f, 1e-40f, 0.3f, 1e30f, -2.0f, 0.999999f };
    for (int i = 0; i < 36; ++i)
        plugin->setParameter (i, odd[i % 7]);
    char name[] = "Caf\xc3\xa9 <&> \"q\"\t'x'";
    plugin->dispatch (effSetProgramName, 0, 0, name);
    saveChunk ("odd-values-program", true, plugin->getChunk (true));

    for (int p : { 1, 17, 127 })
    {
        plugin->setProgram (p);
        char other[] = "\x01\x7f\xff high & low";
        plugin->dispatch (effSetProgramName, 0, 0, other);
        plugin->setParameter (p % 36, 0.125f);
    }
    saveChunk ("odd-names-bank", false, plugin->getChunk (false));

    // The first three programs of a bank only: a full bank's form at a size
    // the short runs can afford (the rest fall back to the current values).
    {
        ChunkDocument bank;
        bank.parse (plugin->getChunk (false));
        bank.attributes.resize (1 + 3 * 37);
        saveChunk ("three-program-bank", false, bank.write());
    }

    // A bank offered as a single program (and the reverse): both refused.
    saveChunk ("bank-as-program", true, plugin->getChunk (false));
    saveChunk ("program-as-bank", false, plugin->getChunk (true));

    // Small hand-made documents: one value, lower-case tag, no name.
    ChunkDocument doc;
    doc.tag = "QV-DELAY_TX_PRESET";
    doc.attributes = { { "fDelayLeft", "0.25" } };
    saveChunk ("one-value-program", true, doc.write());
    doc.tag = "qv-delay_tx_preset";
    doc.attributes = { { "Version", "1.1.0" }, { "fFeedbackLeft", "abc" }, { "FMIXLEFT", " 7e-1x" }, { "programName", "&#233;&#10;" } };
    saveChunk ("lower-case-program", true, doc.write());
    doc.tag = "QV-DELAY_TX_BANK";
    doc.attributes = { { "Version", "1.1.0" }, { "fOnButton3", "0" }, { "programname5", "five" } };
    saveChunk ("sparse-bank", false, doc.write());
}

/** Writes bytes in the order DispatcherFuzzHarness reads them. */
struct Script
{
    std::vector<uint8_t> bytes;

    void u8 (int v) { bytes.push_back ((uint8_t) v); }
    void u16 (int v) { u8 (v & 0xff); u8 ((v >> 8) & 0xff); }
    void u32 (uint32_t v) { u16 ((int) (v & 0xffff)); u16 ((int) (v >> 16)); }
    void smallInt (int v) { u8 (v + 16 + 32); }                 // -16 ... 175
    void control (int k) { u8 (100); u8 (k); }                 // k / 255
    void floatBits (float f) { uint32_t b; std::memcpy (&b, &f, 4); u8 (255); u32 (b); }

    bool banks = false;

    /** banks: the script may move one whole bank (the harness allows it in
        few scripts; finished() makes this one of them). */
    void start (int rateChoice, int blockSize, bool mayMoveBanks = false)
    {
        banks = mayMoveBanks;
        u8 (rateChoice);
        u16 (blockSize);
    }

    /** The bytes, with one or two harmless steps (reading a parameter) added
        when needed so that the harness's hash puts the script among those that
        may move a bank exactly when it should. */
    std::vector<uint8_t> finished() const
    {
        if (DispatcherFuzzHarness::isBankScript (bytes.data(), bytes.size()) == banks)
            return bytes;

        // One read finds an ordinary script's hash at once; a bank script's
        // (one hash in 256) needs the choices of two.
        for (int first = 0; first < 36; ++first)
            for (int second = 0; second < (banks ? 36 : 1); ++second)
            {
                Script padded (*this);
                padded.getParameter (first);
                if (banks)
                    padded.getParameter (second);
                if (DispatcherFuzzHarness::isBankScript (padded.bytes.data(), padded.bytes.size()) == banks)
                    return padded.bytes;
            }

        std::fprintf (stderr, "qv_fuzz_corpus: no padding gives the script the wanted kind\n");
        std::exit (1);
    }

    void dispatch (int opcode, int index, int value, float opt, int pointerChoice, const std::string& text = {})
    {
        u8 (0);
        u16 (opcode + 10);
        smallInt (index);
        u8 (255); u32 ((uint32_t) value); u32 (value < 0 ? 0xffffffffu : 0u);   // value as 64 bits
        floatBits (opt);
        u8 (pointerChoice);
        if (pointerChoice == 1)
        {
            u8 ((int) text.size());
            bytes.insert (bytes.end(), text.begin(), text.end());
        }
    }

    void process (int frames, int content, int layout)
    {
        u8 (8);
        u8 (0); u16 (frames);
        u8 (content);
        u8 (layout);
    }

    void processOdd (int sizeChoice, int pick, int content, int layout)
    {
        u8 (8);
        u8 (sizeChoice);
        if (sizeChoice == 255)
            u8 (255);   // the very large block
        if (sizeChoice >= 250)
            u16 (pick);
        else
            u8 (pick);
        u8 (content);
        u8 (layout);
    }

    void setParameter (int index, float value) { u8 (12); smallInt (index); floatBits (value); u8 (1); }
    void getParameter (int index) { u8 (12); smallInt (index); u8 (0); u8 (0); }
    void chunk (int choice, int position = 0, int byte = 0, int length = 0)
    {
        u8 (14); u8 (choice);
        if (choice & 4) { u16 (position); u8 (byte); }
        if (choice & 8) u16 (length);
    }

    // Life-cycle steps; rates and block sizes by their place in the
    // harness's lists (rate 0: 44100, 1: 48000, 2: 96000; block 3: 512).
    void mains (bool on) { u8 (16); u8 (0); u8 (on ? 1 : 0); }
    void rateFromList (int which) { u8 (16); u8 (1); u8 (which); }
    void program (int p) { u8 (16); u8 (3); u8 (p); }
    void reopen (int rate, int block, bool resumed) { u8 (16); u8 (5); u8 (rate); u8 (block); u8 (resumed ? 1 : 0); }
    void rateWhileProcessing (int before, int after, int block) { u8 (16); u8 (6); u8 (before); u8 (after); u8 (block); }
    void suspendChangeResume (int rate, int block) { u8 (16); u8 (7); u8 (rate); u8 (block); }
    void chunkBetweenBlocks (bool programOnly) { u8 (16); u8 (8); u8 (programOnly ? 1 : 0); }

    // The plug-in's own pointers handed back.
    void ownChunkBack (bool bank, bool asOtherKind)
    {
        u8 (20); u8 (bank ? 0xe1 : 0x01); u8 (asOtherKind == bank ? 0 : 1);
    }
    void ownChunkCut (int keep) { u8 (20); u8 (0x01); u8 (128); u32 ((uint32_t) keep); }
    void ownChunkAsText (int opcodeChoice) { u8 (20); u8 (0x01); u8 (192 + opcodeChoice); smallInt (0); }
    void ownRectBack (int size) { u8 (20); u8 (0x1f); u8 (size); }
};

/** Writes bytes in the order EngineFuzzHarness reads them. */
struct EngineScript
{
    std::vector<uint8_t> bytes;

    void u8 (int v) { bytes.push_back ((uint8_t) v); }
    void u16 (int v) { u8 (v & 0xff); u8 ((v >> 8) & 0xff); }
    void u32 (uint32_t v) { u16 ((int) (v & 0xffff)); u16 ((int) (v >> 16)); }

    void control (int k) { u8 (200); u8 (100); u8 (k); }                  // k / 255
    void controlBits (float f) { u8 (200); u8 (255); uint32_t b; std::memcpy (&b, &f, 4); u32 (b); }
    void samples (int n) { u8 (n); }                                      // n (0 ... 3) samples
    void toggle (bool on) { u8 (on ? 1 : 0); }
    void tempo120() { u8 (0); }

    /** Every setter, in the processor's order: musical values, or the
        awkward ones in `odd` for the controls. */
    void all (const std::vector<float>& odd = {})
    {
        static const int musical[24] = { 3, 10, 60, 90, 150, 120, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 180, 70, 200, 100, 60, 190 };
        size_t o = 0;
        for (int k = 0; k < 24; ++k)
        {
            if (k >= 6 && k <= 17)
                toggle (musical[k] != 0);
            else if (! odd.empty())
                controlBits (odd[o++ % odd.size()]);
            else
                control (musical[k]);
            if (k == 6)
                tempo120();
        }
    }

    void setAll (const std::vector<float>& odd = {}) { u8 (3); tempo120(); all (odd); }
    void block (int frames, int content) { u8 (6); u8 (64); u16 (frames - 1); u8 (content); }
    void shortBlock (int frames, int content) { u8 (6); u8 (frames - 1); u8 (content); }
    void bypass (bool on) { u8 (4); u8 (on ? 1 : 0); }
    void rate (int which) { u8 (5); u8 (which); }
};

void makeEngineScripts()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    {
        EngineScript e;   // musical settings, noise in blocks, then frame by frame
        e.u8 (0);
        e.all();
        e.block (700, 0);
        e.block (300, 8);
        e.shortBlock (3, 2);
        e.block (1024, 1);
        save ("engine", "musical", e.bytes);
    }
    {
        EngineScript e;   // settings changed between blocks, bypass, a rate change
        e.u8 (1);
        e.all();
        for (int i = 0; i < 6; ++i)
        {
            e.setAll();
            e.block (128 + 64 * i, i % 2 == 0 ? 0 : 12);
            if (i == 2) e.bypass (true);
            if (i == 3) e.bypass (false);
            if (i == 4) e.rate (2);
        }
        save ("engine", "changes-between-blocks", e.bytes);
    }
    {
        EngineScript e;   // every control at an awkward value
        e.u8 (0);
        e.all ({ nan, inf, -inf, 1e30f, -1e30f, 1e-40f, -0.0f, 2.0f });
        e.block (512, 0);
        e.setAll ({ 1e-45f, 0.99999994f, -1.0f, 1.5f });
        e.block (512, 4);
        save ("engine", "awkward-controls", e.bytes);
    }
    {
        EngineScript e;   // awkward samples: subnormal, huge, not finite
        e.u8 (0);
        e.all();
        for (int content : { 3, 5, 6, 7, 1 })
            e.block (400, content);
        save ("engine", "awkward-samples", e.bytes);
    }
    {
        EngineScript e;   // combs of a few samples feeding back within a block
        e.u8 (3);
        for (int k = 0; k < 24; ++k)
        {
            if (k >= 6 && k <= 17) e.toggle (k == 10 || k == 11 || k == 12);
            else if (k == 4 || k == 5) e.control (255);
            else e.samples (k % 4);
            if (k == 6) e.tempo120();
        }
        e.block (1500, 4);
        e.shortBlock (1, 0);
        e.shortBlock (8, 8);
        save ("engine", "short-combs", e.bytes);
    }
}

void makeScripts()
{
    {
        Script s;   // a host's start: rate, block size, resume, audio, automation, suspend
        s.start (1, 512);
        s.dispatch (effSetSampleRate, 0, 0, 48000.0f, 0);
        s.dispatch (effSetBlockSize, 0, 512, 0.0f, 0);
        s.dispatch (effMainsChanged, 0, 1, 0.0f, 0);
        for (int i = 0; i < 4; ++i)
        {
            s.setParameter (12 + (i & 1), 0.1f * (float) (i + 1));
            s.setParameter (14, 0.9f);
            s.process (512, 1, 0);
        }
        s.dispatch (effMainsChanged, 0, 0, 0.0f, 0);
        s.process (64, 1, 1);
        save ("dispatcher", "host-start", s.finished());
    }
    {
        Script s;   // programs: select, rename, names
        s.start (0, 1024);
        for (int p : { 0, 5, 127, 128, -1 })
        {
            s.dispatch (effSetProgram, 0, p, 0.0f, 0);
            s.dispatch (effSetProgramName, 0, 0, 0.0f, 1, "Name " + std::to_string (p));
            s.dispatch (effGetProgramName, 0, 0, 0.0f, 3);
            s.dispatch (effGetProgramNameIndexed, p, 0, 0.0f, 3);
            s.dispatch (effGetProgram, 0, 0, 0.0f, 0);
        }
        save ("dispatcher", "programs", s.finished());
    }
    {
        Script s;   // every text the host can ask for, and the questions
        s.start (0, 256);
        for (int opcode : { effGetParamLabel, effGetParamDisplay, effGetParamName })
            for (int index : { 0, 7, 35, 36, -1 })
                s.dispatch (opcode, index, 0, 0.0f, 3);
        for (int opcode : { effGetEffectName, effGetVendorString, effGetProductString, effGetVendorVersion,
                            effGetVstVersion, effGetPlugCategory, effIdentify, effCanBeAutomated,
                            effGetCurrentMidiProgram, effGetTailSize, effSetTotalSampleSizeToProcess })
            s.dispatch (opcode, 0, 3, 0.0f, 3);
        for (const char* text : { "receiveVstTimeInfo", "conformsToWindowRules", "receiveVstEvents", "sizeWindow", "" })
            s.dispatch (effCanDo, 0, 0, 0.0f, 1, text);
        s.dispatch (effGetSpeakerArrangement, 0, 1, 0.0f, 2);
        s.dispatch (effSetSpeakerArrangement, 0, 1, 0.0f, 3);
        s.dispatch (effProcessEvents, 0, 0, 0.0f, 3);
        save ("dispatcher", "texts-and-questions", s.finished());
    }
    {
        Script s;   // chunks out and back in, whole and damaged
        s.start (2, 128, true);
        s.setParameter (3, 0.3f);
        s.chunk (2 | 1);            // program chunk out, back in as a program
        s.chunk (0xe0 | 2);         // bank out, back in as a bank
        s.chunk (0xe0 | 16 | 2);    // bank out, in as a program
        s.chunk (2 | 4, 9, '<');    // one byte changed
        s.chunk (2 | 8, 0, 0, 40);  // cut short
        s.dispatch (effGetChunk, 1, 0, 0.0f, 2);
        s.dispatch (effSetChunk, 1, 200, 0.0f, 1, std::string ("VC2!\x10\0\0\0<QV-DELAY_TX_PRESET/>", 29));
        s.process (300, 1, 0);
        save ("dispatcher", "chunks", s.finished());
    }
    {
        Script s;   // awkward blocks: none, negative, huge, in place, crossed, missing arrays
        s.start (0, 512);
        s.process (0, 1, 0);
        s.processOdd (230, 0, 1, 0);
        s.processOdd (230, 2, 1, 1);
        s.process (4096, 2, 1);
        s.process (4096, 1, 2);
        for (int layout = 3; layout <= 6; ++layout)
            s.process (256, 1, layout);
        s.process (1, 4, 0);
        s.processOdd (255, 0, 1, 1);
        save ("dispatcher", "odd-blocks", s.finished());
    }
    {
        Script s;   // values nobody should send, then ordinary ones again
        s.start (0, 512);
        const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 1e-40f };
        for (int i = 0; i < 36; ++i)
            s.setParameter (i, bad[i % 6]);
        s.process (512, 1, 0);
        s.setParameter (40, 0.5f);
        s.getParameter (40);
        s.getParameter (-3);
        s.dispatch (effSetSampleRate, 0, 0, 0.0f, 0);
        s.dispatch (effMainsChanged, 0, 1, 0.0f, 0);
        s.process (512, 3, 0);
        s.dispatch (effSetSampleRate, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0);
        s.dispatch (effMainsChanged, 0, 0, 0.0f, 0);
        s.process (512, 5, 1);
        save ("dispatcher", "bad-values", s.finished());
    }
    {
        Script s;   // close in the middle: the host gets a new instance
        s.start (0, 512);
        s.process (128, 1, 0);
        s.dispatch (effClose, 0, 0, 0.0f, 0);
        s.dispatch (effOpen, 0, 0, 0.0f, 0);
        s.process (128, 1, 0);
        save ("dispatcher", "close-reopen", s.finished());
    }
    {
        Script s;   // the plug-in's own pointers back into it
        s.start (0, 512, true);
        s.ownChunkBack (false, false);   // program chunk straight back
        s.process (64, 1, 0);
        s.ownChunkBack (true, false);    // the bank straight back
        s.ownChunkBack (false, true);    // a program chunk offered as a bank
        s.ownChunkCut (20);
        s.ownChunkAsText (0);            // as a program name
        s.ownChunkAsText (1);            // as a canDo question
        s.ownRectBack (8);               // the editor's rectangle as chunk data
        s.process (64, 1, 0);
        save ("dispatcher", "own-pointers", s.finished());
    }
    {
        Script s;   // life cycles between blocks
        s.start (0, 512);
        s.rateWhileProcessing (0, 1, 3);   // 44.1 kHz, resume, start, then 48 kHz
        s.process (256, 2, 0);
        s.suspendChangeResume (2, 3);
        s.process (256, 1, 1);
        s.program (7);
        s.chunkBetweenBlocks (true);
        s.process (128, 1, 0);
        s.mains (false);
        s.rateFromList (3);
        s.mains (true);
        s.process (128, 1, 0);
        s.reopen (1, 2, true);
        s.process (200, 1, 0);
        s.chunkBetweenBlocks (false);
        s.process (32, 1, 0);
        save ("dispatcher", "life-cycle", s.finished());
    }
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: qv_fuzz_corpus <folder>\n");
        return 2;
    }

    outputFolder = argv[1];

    try
    {
        makeChunks();
        makeScripts();
        makeEngineScripts();
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "qv_fuzz_corpus: %s\n", e.what());
        return 1;
    }

    return 0;
}
