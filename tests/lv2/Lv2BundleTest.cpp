// The bundle as hosts read it: valid Turtle against the LV2 vocabularies,
// the ports lilv finds, and a binary that exports nothing but its entry.
#include "lv2/Lv2Contract.h"
#include "processor/ParameterTable.h"
#include "tests/lv2/Lv2TestHost.h"
#include "tests/lv2/Lv2TestSupport.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

using namespace qvlv2;
namespace fs = std::filesystem;

namespace
{

// Collects every Turtle file in the bundle directory and hands them to lv2_validate in a single
// run; the test passes only when the tool exits with 0 and also prints its summary line reporting
// zero errors.
TEST (Lv2Bundle, PassesLv2Validate)
{
    // Both validators must exist at these paths. If either is missing, the test is skipped rather
    // than failed, so a machine without them reports no validation result at all.
    if (! qvtest::fileExists ("/usr/bin/lv2_validate") || ! qvtest::fileExists ("/usr/bin/sord_validate"))
        GTEST_SKIP() << "lv2_validate or sord_validate missing (scripts/install-deps.sh test)";

    std::vector<std::string> files;
    // The directory iterator gives no fixed order. The validator receives the files as found, so
    // the argument order can differ between runs.
    for (const auto& entry : fs::directory_iterator (bundlePath()))
        if (entry.path().extension() == ".ttl")
            files.push_back (entry.path().string());
    // Fewer than three files means the manifest, the plug-in description or the presets are
    // missing.
    ASSERT_GE (files.size(), 3u) << "manifest, plug-in and presets";

    const auto r = qvtest::runProcess ("lv2_validate", files);
    EXPECT_EQ (r.exitCode, 0) << r.out << r.err;
    // The output text is checked as well as the exit code, and both streams are printed on failure
    // so the validator's complaints show up in the test log.
    EXPECT_NE (r.out.find ("Found 0 errors"), std::string::npos) << r.out << r.err;
}

// Lists the dynamic symbols the DSP binary defines and requires the descriptor entry to be the
// only one.
TEST (Lv2Bundle, ExportsOnlyTheDescriptor)
{
    const auto r = qvtest::runProcess ("nm", { "-D", "--defined-only", bundlePath() + "/qv-delaytx-dsp.so" });
    ASSERT_EQ (r.exitCode, 0) << r.err;

    std::vector<std::string> names;
    std::istringstream lines (r.out);
    for (std::string line; std::getline (lines, line);)
        if (! line.empty())
            names.push_back (line.substr (line.rfind (' ') + 1));
    // Exactly one name must be present: any further exported symbol, or the descriptor appearing
    // twice, fails the comparison.
    EXPECT_EQ (names, std::vector<std::string> { "lv2_descriptor" });
}

TEST (Lv2Bundle, DescribesTheFeaturesAndTheAudioAndTransportPorts)
{
    Lv2World w;
    ASSERT_NE (w.plugin, nullptr) << "no plug-in in " << bundlePath();
    const auto* plugin = w.plugin;

    LilvNode* name = lilv_plugin_get_name (plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "QV-Delay TX");
    lilv_node_free (name);

    LilvNodes* required = lilv_plugin_get_required_features (plugin);
    // Exactly one feature may be required, and it must be URID map; any other required feature
    // makes the size check fail.
    EXPECT_EQ (lilv_nodes_size (required), 1u);
    EXPECT_TRUE (lilv_nodes_contains (required, w.uri (LV2_URID__map)));
    lilv_nodes_free (required);
    EXPECT_TRUE (lilv_plugin_has_extension_data (plugin, w.uri (LV2_STATE__interface)));

    // Audio, transport, the 36 parameters and the time mode after them.
    ASSERT_EQ (lilv_plugin_get_num_ports (plugin), 5u + 36u + 1u);
    const auto* input = w.uri (LV2_CORE__InputPort);
    const auto* output = w.uri (LV2_CORE__OutputPort);
    const auto* audio = w.uri (LV2_CORE__AudioPort);

    // Each expected audio port pairs its index with a direction node and a port symbol, so one
    // loop can check type, direction and symbol for ports 0 to 3.
    struct Expected { uint32_t index; const LilvNode* direction; const char* symbol; };
    for (const auto& e : { Expected { 0, input, "in_left" }, Expected { 1, input, "in_right" },
                           Expected { 2, output, "out_left" }, Expected { 3, output, "out_right" } })
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, e.index);
        EXPECT_TRUE (lilv_port_is_a (plugin, port, audio)) << e.index;
        EXPECT_TRUE (lilv_port_is_a (plugin, port, e.direction)) << e.index;
        EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), e.symbol);
    }

    // Port 4, between the audio ports and the parameters, is the transport input. It must be an
    // atom sequence that accepts time position events.
    const auto* transport = lilv_plugin_get_port_by_index (plugin, 4);
    EXPECT_TRUE (lilv_port_is_a (plugin, transport, w.uri (LV2_ATOM__AtomPort)));
    EXPECT_TRUE (lilv_port_is_a (plugin, transport, input));
    EXPECT_TRUE (lilv_port_supports_event (plugin, transport, w.uri (LV2_TIME__Position)));
    // The returned node collection belongs to the caller and is freed below. The assertion stops
    // the test if the port declares no buffer type.
    LilvNodes* buffer = lilv_port_get_value (plugin, transport, w.uri (LV2_ATOM__bufferType));
    ASSERT_NE (buffer, nullptr);
    EXPECT_TRUE (lilv_nodes_contains (buffer, w.uri (LV2_ATOM__Sequence)));
    lilv_nodes_free (buffer);
    // lv2apply and other hosts without transport leave it unconnected.
    EXPECT_TRUE (lilv_port_has_property (plugin, transport, w.uri (LV2_CORE__connectionOptional)));
}

TEST (Lv2Bundle, ParametersAreControlPortsNamedRangedAndDefaultedAsTheModulesAre)
{
    Lv2World w;
    ASSERT_NE (w.plugin, nullptr);
    const auto* plugin = w.plugin;

    const size_t ports = lilv_plugin_get_num_ports (plugin);
    std::vector<float> minimum (ports), maximum (ports), defaults (ports);
    // Fills the three arrays with one entry per port index, so the parameter ports are read at 5 +
    // i and the time mode at 5 + 36.
    lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());

    // The on/off switches; everything else is a continuous 0...1 value.
    const std::set<std::string> switches {
        "fOnButton", "fLeftSelButton", "fRightSelButton", "fStereoSelButton", "fStereoModeButton",
        "fLinkModeButton", "fPingPongModeButton", "fDelaySyncButton", "fDelayTripletButton", "fDelayDotButton",
        "fFilterOnButton", "fFilterLPButton", "fFilterHPButton", "fFilterBPButton",
        "fFilterOnButtonB", "fFilterLPButtonB", "fFilterHPButtonB", "fFilterBPButtonB",
    };

    std::vector<std::string> names;
    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        // Parameter i sits after the four audio ports and the transport port, so parameter 0 is
        // port 5 and parameter 35 is port 40.
        const uint32_t index = 5 + (uint32_t) i;
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const std::string symbol = ParameterTable::identifiers[i];
        EXPECT_TRUE (lilv_port_is_a (plugin, port, w.uri (LV2_CORE__ControlPort))) << symbol;
        EXPECT_TRUE (lilv_port_is_a (plugin, port, w.uri (LV2_CORE__InputPort))) << symbol;
        EXPECT_EQ (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), symbol);
        // Compared as exact floats: the default in the Turtle file must parse to the same float
        // the table holds.
        EXPECT_EQ (defaults[index], ParameterTable::defaults[i]) << symbol;
        EXPECT_EQ (minimum[index], 0.0f) << symbol;
        EXPECT_EQ (maximum[index], 1.0f) << symbol;
        // The toggled property must be present exactly on the symbols in the switch set and absent
        // on every other parameter.
        EXPECT_EQ (lilv_port_has_property (plugin, port, w.uri (LV2_CORE__toggled)), switches.count (symbol) == 1) << symbol;
        EXPECT_FALSE (lilv_port_has_property (plugin, port, w.uri (LV2_CORE__enumeration))) << symbol;

        LilvNode* portName = lilv_port_get_name (plugin, port);
        // A port without a name is recorded as an empty string, which the non-empty check below
        // then reports as a failure.
        names.push_back (portName != nullptr ? lilv_node_as_string (portName) : "");
        lilv_node_free (portName);
    }

    // Spot checks at fixed table positions tie the port order to the table's row order.
    EXPECT_EQ (names[0], "Power");
    EXPECT_EQ (names[12], "Left delay time");
    EXPECT_EQ (names[13], "Right delay time");
    EXPECT_EQ (names[14], "Left feedback");
    EXPECT_EQ (names[26], "Left filter frequency");
    EXPECT_EQ (names[33], "Right output");
    // Readable names, not the identifiers, none twice.
    EXPECT_EQ (std::set<std::string> (names.begin(), names.end()).size(), names.size());
    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        EXPECT_FALSE (names[(size_t) i].empty());
        EXPECT_NE (names[(size_t) i], ParameterTable::identifiers[i]);
    }

    // The time mode after them: a whole number 0 ... 2, one of three named
    // values (their names: tests/formats), jump by default.
    const uint32_t modeIndex = 5 + (uint32_t) ParameterTable::numParameters;
    // With 36 parameters the mode is port 41, the last of 42. The assertion stops the test before
    // a null port reaches the lilv calls that follow.
    const auto* mode = lilv_plugin_get_port_by_index (plugin, modeIndex);
    ASSERT_NE (mode, nullptr);
    EXPECT_TRUE (lilv_port_is_a (plugin, mode, w.uri (LV2_CORE__ControlPort)));
    EXPECT_TRUE (lilv_port_is_a (plugin, mode, w.uri (LV2_CORE__InputPort)));
    EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (plugin, mode)), "timeMode");
    EXPECT_TRUE (lilv_port_has_property (plugin, mode, w.uri (LV2_CORE__integer)));
    EXPECT_TRUE (lilv_port_has_property (plugin, mode, w.uri (LV2_CORE__enumeration)));
    EXPECT_EQ (minimum[modeIndex], 0.0f);
    EXPECT_EQ (maximum[modeIndex], 2.0f);
    EXPECT_EQ (defaults[modeIndex], 0.0f);
}

TEST (Lv2Bundle, CarriesAReleaseVersionFromThePluginsOwn)
{
    Lv2World w;
    ASSERT_NE (w.plugin, nullptr);
    // Returns the first value of the property as an int, or -1 when the property is absent or not
    // an integer, so a missing version fails the equality checks below.
    const auto number = [&] (const char* property) -> int
    {
        LilvNodes* found = lilv_plugin_get_value (w.plugin, w.uri (property));
        const int value = found != nullptr && lilv_node_is_int (lilv_nodes_get_first (found))
                              ? lilv_node_as_int (lilv_nodes_get_first (found)) : -1;
        lilv_nodes_free (found);
        return value;
    };

    // Hosts read minor.micro; a minor version of 0 or an odd one is a development build.
    const int minor = number (LV2_CORE__minorVersion), micro = number (LV2_CORE__microVersion);
    // The LV2 minor version is 100 times the major plus twice the minor, so version 1.3.5 gives
    // minor 106 and micro 5. Doubling keeps the value even, which is what the odd-number check
    // requires.
    EXPECT_EQ (minor, 100 * PluginIdentity::versionMajor + 2 * PluginIdentity::versionMinor);
    EXPECT_EQ (micro, PluginIdentity::versionPatch);
    EXPECT_GT (minor, 0);
    EXPECT_EQ (minor % 2, 0);

    LilvNodes* license = lilv_plugin_get_value (w.plugin, w.uri ("http://usefulinc.com/ns/doap#license"));
    ASSERT_NE (license, nullptr);
    // The license must be given as a URI node, not as a literal string.
    EXPECT_TRUE (lilv_node_is_uri (lilv_nodes_get_first (license)));
    lilv_nodes_free (license);
}

TEST (Lv2Bundle, NamesAUnitOnlyWhereThePortsValueIsInIt)
{
    Lv2World w;
    ASSERT_NE (w.plugin, nullptr);

    // The 0...1 values: the pre-delays are seconds, the knobs the editor shows
    // as percentages are fractions (coefficients); delay times (a note value
    // when synced), output level (dB on a curve), switches: none.
    const std::map<std::string, std::string> expected {
        { "fPreDelayLeft", LV2_UNITS__s }, { "fPreDelayRight", LV2_UNITS__s },
        { "fFeedbackLeft", LV2_UNITS__coef }, { "fFeedbackRight", LV2_UNITS__coef },
        { "fPanLeft", LV2_UNITS__coef }, { "fPanRight", LV2_UNITS__coef },
        { "fFilterFreqLeft", LV2_UNITS__coef }, { "fFilterFreqRight", LV2_UNITS__coef },
        { "fFilterResLeft", LV2_UNITS__coef }, { "fFilterResRight", LV2_UNITS__coef },
        { "fMixLeft", LV2_UNITS__coef }, { "fMixRight", LV2_UNITS__coef },
    };

    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        const std::string symbol = ParameterTable::identifiers[i];
        // Each port is looked up through the contract's parameter-to-port mapping, so every
        // identifier is checked on the port the plug-in assigns to it.
        const auto* port = lilv_plugin_get_port_by_index (w.plugin, Lv2Contract::parameterPort (i));
        LilvNodes* units = lilv_port_get_value (w.plugin, port, w.uri (LV2_UNITS__unit));
        const auto e = expected.find (symbol);

        if (e == expected.end())
        {
            // Parameters not in the map must carry no unit property at all.
            EXPECT_EQ (units, nullptr) << symbol;
        }
        else
        {
            ASSERT_NE (units, nullptr) << symbol;
            EXPECT_EQ (lilv_nodes_size (units), 1u) << symbol;
            // Exactly one unit is allowed, and it must be the expected units URI.
            EXPECT_STREQ (lilv_node_as_uri (lilv_nodes_get_first (units)), e->second.c_str()) << symbol;
        }
        lilv_nodes_free (units);
    }
}

} // namespace
