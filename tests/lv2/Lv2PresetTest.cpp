// The starter presets as LV2 presets: lilv lists all twelve with their
// program names, and loading one sets the values the .fxp sets in the VST
// module (as qvhost reports them after loading the file).
#include "processor/ParameterTable.h"
#include "tests/lv2/Lv2TestHost.h"
#include "tests/lv2/Lv2TestSupport.h"

#include <gtest/gtest.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

using namespace qvlv2;
namespace fs = std::filesystem;

namespace
{

// A program name and its parameter values as qvhost reports them after loading an .fxp.
struct VstPreset
{
    std::string name;
    // Kept in index order: a value is appended only when its line's index equals the count so far.
    // A line out of order, or a repeated index, is skipped.
    std::vector<float> values;
};

/** What the VST module holds after loading the .fxp, from `qvhost preset load`. */
VstPreset loadInVstModule (const std::string& fxp)
{
    // A non-zero exit is recorded as a failure, but whatever output there is still gets parsed.
    const auto r = qvtest::runQvhost ({ "preset", "load", vstModulePath(), fxp });
    EXPECT_EQ (r.exitCode, 0) << r.err;

    VstPreset preset;
    std::istringstream lines (r.out);
    for (std::string line; std::getline (lines, line);)
    {
        std::istringstream fields (line);
        int index = -1;
        std::string name, display, value;
        if (line.rfind ("Current program:", 0) == 0)
        {
            // The name is taken between the first and the last double quote on the line.
            const auto open = line.find ('"'), close = line.rfind ('"');
            preset.name = line.substr (open + 1, close - open - 1);
        }
        else if (fields >> index >> name >> display >> value && index == (int) preset.values.size())
        {
            preset.values.push_back (std::strtof (value.c_str(), nullptr));
        }
    }
    return preset;
}

TEST (Lv2Presets, AllTwelveAreListedAndSetTheValuesTheirFxpSets)
{
    Lv2World w;
    ASSERT_NE (w.plugin, nullptr);

    std::vector<std::string> fxps;
    for (const auto& entry : fs::directory_iterator (std::string (QV_TEST_SOURCE_DIR) + "/presets"))
        if (entry.path().extension() == ".fxp")
            fxps.push_back (entry.path().string());
    // Sorted so the cases run in the same order whatever the directory listing gives.
    std::sort (fxps.begin(), fxps.end());
    ASSERT_EQ (fxps.size(), 12u);

    // The presets are the plug-in's related resources of type pset:Preset.
    LilvNodes* presets = lilv_plugin_get_related (w.plugin, w.uri (LV2_PRESETS__Preset));
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (lilv_nodes_size (presets), 12u);

    std::map<std::string, std::string> uriByLabel;
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        // Loads the preset's own data so its rdfs:label can be found. Each preset must have
        // exactly one label, which maps to its URI; a repeated label keeps the last URI.
        lilv_world_load_resource (w.world, preset);
        LilvNodes* labels = lilv_world_find_nodes (w.world, preset, w.uri (LILV_NS_RDFS "label"), nullptr);
        ASSERT_EQ (lilv_nodes_size (labels), 1u);
        uriByLabel[lilv_node_as_string (lilv_nodes_get_first (labels))] = lilv_node_as_uri (preset);
        lilv_nodes_free (labels);
    }
    lilv_nodes_free (presets);

    for (const auto& fxp : fxps)
    {
        SCOPED_TRACE (fxp);
        const VstPreset vst = loadInVstModule (fxp);
        // The module must report 36 values, and its program name must match exactly one preset
        // label.
        ASSERT_EQ (vst.values.size(), 36u);
        ASSERT_EQ (uriByLabel.count (vst.name), 1u) << "no LV2 preset labelled \"" << vst.name << "\"";

        // A fresh instance per preset, so nothing from an earlier preset lingers.
        Lv2Instance instance (w, 48000);
        ASSERT_TRUE (instance.loadPreset (uriByLabel[vst.name]));

        // The port values lilv sets, and the values the processor then holds.
        std::vector<float> runBuffer (16, 0.0f), outL (16), outR (16);
        // One short run lets the processor take in the port values lilv set, so the saved text
        // shows what it holds and not only the ports.
        instance.run (runBuffer.data(), runBuffer.data(), outL.data(), outR.data(), 16);
        const std::string state = instance.programStateText();
        for (int i = 0; i < ParameterTable::numParameters; ++i)
        {
            // Exact comparisons, for both the port values and the values in the held document.
            EXPECT_EQ (instance.controls[(size_t) i], vst.values[(size_t) i]) << ParameterTable::identifiers[i];
            EXPECT_EQ (valueIn (state, ParameterTable::identifiers[i]), vst.values[(size_t) i]) << ParameterTable::identifiers[i];
        }
    }
}

TEST (Lv2Presets, Lv2lsAndLv2infoShowThePlugInAndItsPresets)
{
    if (! qvtest::fileExists ("/usr/bin/lv2info"))
        GTEST_SKIP() << "lv2info missing (scripts/install-deps.sh test)";

    // The tools see only this bundle, so lv2ls must list exactly one plug-in.
    BundleFolder bundles;
    const auto ls = qvtest::runProcess ("lv2ls", {}, toolEnvironment (bundles.path()));
    EXPECT_EQ (ls.out, "urn:quarvel:qv-delay-tx\n") << ls.err;

    const auto info = qvtest::runProcess ("lv2info", { "urn:quarvel:qv-delay-tx" }, toolEnvironment (bundles.path()));
    ASSERT_EQ (info.exitCode, 0) << info.err;
    // Three preset names, a port name, and both the URID map feature and the state interface must
    // appear in lv2info's output.
    for (const char* expected : { "Slap-back", "Dotted-8th Ping-Pong", "Flutter Echo", "Left delay time",
                                  "http://lv2plug.in/ns/ext/urid#map", "http://lv2plug.in/ns/ext/state#interface" })
        EXPECT_NE (info.out.find (expected), std::string::npos) << expected << "\n" << info.out;
}

} // namespace
