// Writes the LV2 bundle's descriptions: manifest.ttl, the plug-in's ports
// (qv-delaytx.ttl) and the starter presets (presets.ttl). Everything comes
// from the parameter table and the starter .fxp files, read by the same
// processor that reads them in a VST host, so the presets set exactly the
// values the .fxp files set.
//
//   qv-lv2-ttl OUT_DIR [--with-ui] PRESET.fxp...
#include "host/HostError.h"
#include "host/PresetFile.h"
#include "lv2/Lv2Contract.h"
#include "core/PluginIdentity.h"
#include "processor/DemoJuceFilter.h"
#include "processor/HostParameters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    namespace fs = std::filesystem;

    // This block heads each of the three files written below, so every description can use the
    // short names (lv2:, pset:, units:, time: and the rest); a name used in a description but
    // missing here would leave that file unparsable.
    const char* const prefixes =
        "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
        "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
        "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
        "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
        "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
        "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
        "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
        "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

    /** The licence (LICENSE at the top of the tree: GPL-3.0-or-later), by its
        SPDX URI. */
    constexpr const char* licenseUri = "http://spdx.org/licenses/GPL-3.0-or-later";

    /** The unit a parameter port's value is in, where it has one (the
        parameter rows say which). */
    const char* unitOf (int parameter)
    {
        // Only the seconds and coefficient units map to an LV2 unit. A row with none falls out of
        // the switch to the null return, and pluginDescription then writes no units:unit line for
        // that port.
        switch (HostParameterTable::row (parameter).unit)
        {
            case ParameterTable::Unit::seconds:      return "units:s";
            case ParameterTable::Unit::coefficient:  return "units:coef";
            case ParameterTable::Unit::none:         break;
        }

        return nullptr;
    }

    // main writes the first two under these names in the output directory, and the manifest links
    // to them by the same names through rdfs:seeAlso. A change here changes both the file and the
    // link.
    constexpr const char* pluginTtl = "qv-delaytx.ttl";
    constexpr const char* presetsTtl = "presets.ttl";
    constexpr const char* uiTtl = "ui.ttl";

    // One starter preset as read from an .fxp. values holds one entry per parameter in table
    // order, and presetDescriptions writes them in that order, each with its row's symbol.
    struct Preset
    {
        std::string slug;      // the file name without extension
        std::string label;     // the program name
        float values[HostParameterTable::count];
    };

    /** The shortest decimal that reads back as the same float (through a
        double, as RDF readers take numbers), always with a point or an
        exponent so it is a decimal or a double, not an integer. */
    std::string number (float v)
    {
        char text[64] = {};

        // The digit count rises from 1 until the printed text parses back to the same float; a
        // finite float needs at most 9 significant digits. Example: 0.1f prints as "0.1" at one
        // digit, and 0.1 read as a double and narrowed to float equals 0.1f, so "0.1" is kept.
        for (int digits = 1; digits <= 17; ++digits)
        {
            std::snprintf (text, sizeof text, "%.*g", digits, (double) v);

            if ((float) std::strtod (text, nullptr) == v)
                break;
        }

        std::string s (text);

        // Example: 1.0f prints as "1", which Turtle would read as an integer, so it becomes "1.0".
        // A value printed as "1e+20" already has an exponent and is kept as it is.
        if (s.find_first_of (".eE") == std::string::npos)
            s += ".0";

        return s;
    }

    std::string quoted (const std::string& text)
    {
        std::string out = "\"";

        // Quote and backslash get a backslash before them, and newline and carriage return become
        // the two-character escapes. A program name with a line break therefore still gives a
        // one-line literal; every other character is copied unchanged.
        for (const char c : text)
        {
            if (c == '"' || c == '\\')
                out += '\\';

            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else
                out += c;
        }

        return out + "\"";
    }

    std::string presetUri (const Preset& p)
    {
        // The file stem is the only part that differs between presets, so two .fxp files with the
        // same stem in different folders yield one URI.
        return std::string (Lv2Contract::pluginUri) + ":preset:" + p.slug;
    }

    Preset readPreset (const std::string& path)
    {
        const auto file = qvhost::PresetFile::readFile (path);

        // A bank, or a program saved by a plug-in with another ID, throws. main catches it and
        // ends the run with exit code 1.
        if (file.isBank() || file.pluginId() != PluginIdentity::uniqueId)
            throw std::runtime_error (path + ": not a program preset of this plug-in");

        // A fresh processor reads the chunk as a host's would.
        DemoJuceFilter processor;
        const auto& chunk = file.chunk();
        processor.setProgramState (chunk.data(), (int) chunk.size());

        Preset p;
        p.slug = fs::path (path).stem().string();
        // The label prefers the name the processor holds after reading the chunk. When that is
        // empty, it falls back to the name the preset file itself carries.
        p.label = processor.getCurrentProgramName().toStdString();

        if (p.label.empty())
            p.label = file.programName();

        // The time mode too: a program without one brings jump.
        for (int i = 0; i < HostParameters::count; ++i)
            p.values[i] = HostParameters::value (processor, i);

        return p;
    }

    // The manifest names the plug-in, the UI only when --with-ui was given, and each preset,
    // pointing each to the file that holds its details. Hosts read this file first to learn what
    // the bundle contains.
    std::string manifest (const std::vector<Preset>& presets, bool withUi)
    {
        std::ostringstream s;
        s << prefixes;
        s << "<" << Lv2Contract::pluginUri << ">\n"
          << "    a lv2:Plugin ;\n"
          << "    lv2:binary <" << Lv2Contract::dspBinary << "> ;\n"
          << "    rdfs:seeAlso <" << pluginTtl << "> .\n";

        if (withUi)
            s << "\n<" << Lv2Contract::uiUri << ">\n"
              << "    a ui:X11UI ;\n"
              << "    ui:binary <" << Lv2Contract::uiBinary << "> ;\n"
              << "    rdfs:seeAlso <" << uiTtl << "> .\n";

        for (const auto& p : presets)
            s << "\n<" << presetUri (p) << ">\n"
              << "    a pset:Preset ;\n"
              << "    lv2:appliesTo <" << Lv2Contract::pluginUri << "> ;\n"
              << "    rdfs:seeAlso <" << presetsTtl << "> .\n";

        return s.str();
    }

    std::string pluginDescription (bool withUi)
    {
        using ParameterTable::Kind;
        using HostParameterTable::row;
        // The project is a resource of its own: the plug-in URI with "#project" appended. The
        // plug-in resource below points to it through lv2:project.
        const std::string projectUri = std::string (Lv2Contract::pluginUri) + "#project";
        std::ostringstream s;
        s << prefixes;
        s << "<" << projectUri << ">\n"
          << "    a doap:Project ;\n"
          << "    doap:name " << quoted (PluginIdentity::name) << " ;\n"
          << "    doap:maintainer [ foaf:name " << quoted (PluginIdentity::vendor) << " ] .\n\n";
        s << "<" << Lv2Contract::pluginUri << ">\n"
          << "    a lv2:Plugin , lv2:DelayPlugin ;\n"
          << "    doap:name " << quoted (PluginIdentity::name) << " ;\n"
          << "    lv2:project <" << projectUri << "> ;\n"
          << "    rdfs:comment \"Stereo delay with two lines, feedback, resonant filters, ping-pong and tempo sync.\" ;\n"
          << "    lv2:minorVersion " << Lv2Contract::minorVersion << " ;\n"
          << "    lv2:microVersion " << Lv2Contract::microVersion << " ;\n"
          << "    doap:license <" << licenseUri << "> ;\n"
          << "    lv2:requiredFeature urid:map ;\n"
          << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
          << "    lv2:extensionData state:interface ;\n";

        if (withUi)
            s << "    ui:ui <" << Lv2Contract::uiUri << "> ;\n";

        struct AudioPort
        {
            uint32_t index;
            bool input;
            const char* symbol;
            const char* name;
        };
        const AudioPort audio[] = {
            { Lv2Contract::audioInLeft, true, "in_left", "Left input" },
            { Lv2Contract::audioInRight, true, "in_right", "Right input" },
            { Lv2Contract::audioOutLeft, false, "out_left", "Left output" },
            { Lv2Contract::audioOutRight, false, "out_right", "Right output" },
        };

        s << "    lv2:port";
        // The first port is written after a space and each later one after " , ". This keeps all
        // ports, the audio, transport and parameter ports alike, in one comma-separated lv2:port
        // object list.
        const char* separator = " ";

        for (const auto& a : audio)
        {
            s << separator << "[\n"
              << "        a lv2:" << (a.input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
              << "        lv2:index " << a.index << " ;\n"
              << "        lv2:symbol \"" << a.symbol << "\" ;\n"
              << "        lv2:name " << quoted (a.name) << "\n"
              << "    ]";
            separator = " , ";
        }

        // Hosts that send no transport may leave this port unconnected.
        s << separator << "[\n"
          << "        a lv2:InputPort , atom:AtomPort ;\n"
          << "        atom:bufferType atom:Sequence ;\n"
          << "        atom:supports time:Position ;\n"
          << "        lv2:index " << Lv2Contract::transport << " ;\n"
          << "        lv2:symbol \"transport\" ;\n"
          << "        lv2:name \"Transport\" ;\n"
          << "        lv2:portProperty lv2:connectionOptional\n"
          << "    ]";

        // Each control port takes its index from Lv2Contract::parameterPort, and its symbol, name,
        // default and range from the parameter row. The same symbol is how presetDescriptions
        // addresses the port.
        for (int i = 0; i < HostParameterTable::count; ++i)
        {
            s << " , [\n"
              << "        a lv2:InputPort , lv2:ControlPort ;\n"
              << "        lv2:index " << Lv2Contract::parameterPort (i) << " ;\n"
              << "        lv2:symbol \"" << row (i).identifier << "\" ;\n"
              << "        lv2:name " << quoted (row (i).fullName) << " ;\n"
              << "        lv2:default " << number (row (i).defaultValue) << " ;\n"
              << "        lv2:minimum " << number (row (i).minimum) << " ;\n"
              << "        lv2:maximum " << number (row (i).maximum);

            if (row (i).kind == Kind::toggle)
                s << " ;\n        lv2:portProperty lv2:toggled";

            // A choice: whole numbers, each one named.
            if (row (i).kind == Kind::choice)
            {
                s << " ;\n        lv2:portProperty lv2:integer , lv2:enumeration ;\n        lv2:scalePoint";

                // Scale points run from step 0 to stepCount inclusive, each valued at minimum plus
                // the step. Example: with minimum 0 and stepCount 2, the points are 0.0, 1.0 and
                // 2.0, each labelled with choiceText for that step.
                for (int step = 0; step <= HostParameterTable::stepCount (i); ++step)
                    s << (step == 0 ? " " : " , ") << "[\n"
                      << "            rdfs:label " << quoted (HostParameterTable::choiceText (i, step)) << " ;\n"
                      << "            rdf:value " << number (row (i).minimum + (float) step) << "\n"
                      << "        ]";
            }

            if (const char* unit = unitOf (i))
                s << " ;\n        units:unit " << unit;

            s << "\n    ]";
        }

        // This period closes the plug-in resource opened by its URI. Every property before it ends
        // with " ;", and the port list ends with a bracket.
        s << " .\n";
        return s.str();
    }

    std::string presetDescriptions (const std::vector<Preset>& presets)
    {
        std::ostringstream s;
        s << prefixes;

        for (const auto& p : presets)
        {
            s << "<" << presetUri (p) << ">\n"
              << "    a pset:Preset ;\n"
              << "    lv2:appliesTo <" << Lv2Contract::pluginUri << "> ;\n"
              << "    rdfs:label " << quoted (p.label) << " ;\n"
              << "    lv2:port";

            // Every preset gives a value for every parameter port, by symbol. Applying one
            // therefore sets all ports, not only those its .fxp moved from their defaults.
            for (int i = 0; i < HostParameterTable::count; ++i)
                s << (i == 0 ? " " : " , ") << "[\n"
                  << "        lv2:symbol \"" << HostParameterTable::row (i).identifier << "\" ;\n"
                  << "        pset:value " << number (p.values[i]) << "\n"
                  << "    ]";

            s << " .\n\n";
        }

        return s.str();
    }

    void writeText (const fs::path& path, const std::string& text)
    {
        // Written under another name and renamed, so a failed run leaves no half file.
        const fs::path temporary = path.string() + ".tmp";
        {
            std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
            out << text;
            out.close();

            // The stream is checked after close, so a failure while flushing the buffered text is
            // caught as well as a failure to open.
            if (! out)
                throw std::runtime_error ("cannot write " + temporary.string());
        }
        // fs::rename replaces a file already at path. A failure here throws a filesystem error,
        // which main reports like any other exception.
        fs::rename (temporary, path);
    }
}

int main (int argc, char** argv)
{
    // Only the output directory is required. With no preset paths, the manifest and presets file
    // are written with no presets in them.
    if (argc < 2)
    {
        std::cerr << "usage: qv-lv2-ttl OUT_DIR [--with-ui] PRESET.fxp...\n";
        return 2;
    }

    try
    {
        // The initialiser lives for the whole try block. JUCE is therefore set up before
        // readPreset builds any DemoJuceFilter, and torn down only after the last file is written.
        const juce::ScopedJuceInitialiser_GUI juce;

        const fs::path outDir = argv[1];
        bool withUi = false;
        std::vector<std::string> presetPaths;

        // "--with-ui" may appear anywhere after OUT_DIR. Every other argument, including anything
        // else that starts with dashes, is taken as a preset path.
        for (int i = 2; i < argc; ++i)
        {
            const std::string arg = argv[i];

            if (arg == "--with-ui")
                withUi = true;
            else
                presetPaths.push_back (arg);
        }

        std::vector<Preset> presets;

        // All presets are read before the output directory is created. A bad preset therefore
        // stops the run with nothing new on disk.
        for (const auto& path : presetPaths)
            presets.push_back (readPreset (path));

        fs::create_directories (outDir);
        // The manifest is written first and the presets file last. A failure part-way leaves the
        // files already written by this run in place, each one whole because of writeText.
        writeText (outDir / "manifest.ttl", manifest (presets, withUi));
        writeText (outDir / pluginTtl, pluginDescription (withUi));
        writeText (outDir / presetsTtl, presetDescriptions (presets));
    }
    catch (const std::exception& e)
    {
        std::cerr << "qv-lv2-ttl: " << e.what() << "\n";
        // The exit code is 1 for any failure during the run, 2 for a missing output directory
        // argument, and 0 once all three files are written.
        return 1;
    }

    return 0;
}
