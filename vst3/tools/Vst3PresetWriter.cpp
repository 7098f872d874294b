// Writes the starter presets as .vstpreset files, one per starter .fxp, read
// by the same processor that reads them in a VST host: the component state
// (and the controller state, which is the same state) is the program chunk's
// document text the VST3 plug-in saves.
//
// A .vstpreset is a 48-byte header ('VST3', version 1 as a 32-bit
// little-endian number, the processor's class ID as 32 hex characters, the
// offset of the chunk list as a 64-bit little-endian number), the chunks'
// data, and the chunk list ('List', the entry count, then per entry a
// four-character ID with the chunk's offset and size as 64-bit numbers).
//
//   qv-vst3-presets OUT_DIR PRESET.fxp...
#include "host/PresetFile.h"
#include "core/PluginIdentity.h"
#include "core/StateEnvelope.h"
#include "processor/DemoJuceFilter.h"
#include "vst3/Vst3Identity.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
    namespace fs = std::filesystem;

    void putLittleEndian (std::vector<uint8_t>& out, uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back ((uint8_t) (v >> (8 * i)));
    }

    void putText (std::vector<uint8_t>& out, const std::string& text)
    {
        out.insert (out.end(), text.begin(), text.end());
    }

    std::string classIdText()
    {
        std::string text;
        char hex[3];

        for (const auto b : Vst3Identity::replacementIdBytes())
        {
            std::snprintf (hex, sizeof hex, "%02X", b);
            text += hex;
        }

        return text;
    }

    std::vector<uint8_t> vstPreset (const std::string& state)
    {
        constexpr size_t headerSize = 48;
        std::vector<uint8_t> out;
        putText (out, "VST3");
        putLittleEndian (out, 1, 4);
        putText (out, classIdText());
        const uint64_t listOffset = headerSize + 2 * state.size();
        putLittleEndian (out, listOffset, 8);

        putText (out, state);   // 'Comp'
        putText (out, state);   // 'Cont'

        putText (out, "List");
        putLittleEndian (out, 2, 4);
        putText (out, "Comp");
        putLittleEndian (out, headerSize, 8);
        putLittleEndian (out, state.size(), 8);
        putText (out, "Cont");
        putLittleEndian (out, headerSize + state.size(), 8);
        putLittleEndian (out, state.size(), 8);
        return out;
    }

    /** A file name from a program name: characters file systems refuse become '-'. */
    std::string fileNameFor (const std::string& name)
    {
        std::string file;

        for (const char c : name)
            file += (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') ? '-' : c;

        return file + ".vstpreset";
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: qv-vst3-presets OUT_DIR PRESET.fxp...\n";
        return 2;
    }

    try
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const fs::path outDir = argv[1];
        fs::create_directories (outDir);

        for (int i = 2; i < argc; ++i)
        {
            const auto file = qvhost::PresetFile::readFile (argv[i]);

            if (file.isBank() || file.pluginId() != PluginIdentity::uniqueId)
                throw std::runtime_error (std::string (argv[i]) + ": not a program preset of this plug-in");

            // A fresh processor reads the chunk as a host's would and writes its state.
            DemoJuceFilter processor;
            const auto& chunk = file.chunk();
            processor.setProgramState (chunk.data(), (int) chunk.size());

            juce::MemoryBlock state;
            processor.getProgramState (state);
            const uint8_t* text = nullptr;
            size_t length = 0;

            if (! StateEnvelope::unwrap (state.getData(), state.getSize(), text, length))
                throw std::runtime_error (std::string (argv[i]) + ": no state");

            const auto bytes = vstPreset (std::string (reinterpret_cast<const char*> (text), length));
            const auto path = outDir / fileNameFor (processor.getCurrentProgramName().toStdString());
            std::ofstream out (path, std::ios::binary | std::ios::trunc);
            out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());

            if (! out)
                throw std::runtime_error ("cannot write " + path.string());
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "qv-vst3-presets: " << e.what() << "\n";
        return 1;
    }

    return 0;
}
