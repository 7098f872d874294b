// Ardour 7 loads the module as a LinuxVST plug-in: its scanner accepts it, a session
// instantiates it on a stereo track, lists its name, maker and parameter names, sets a
// parameter and rolls the transport for a second, then closes cleanly. It loads the LV2
// bundle too: a session with the LV2 plug-in after a tone generator lists its parameters
// by their full names, rolls, saves, and a second run reloads the session with the
// plug-in's state restored. And it hosts the VST3 bundle: scanned with the class ID that
// replaces the VST 2.4 module, the 36 parameters and the time mode by their full names, an export through it equal
// to the same export through the VST 2.4 module, and a saved session whose plug-in state alone
// brings the settings back, and the starter presets listed and loaded.
#include "processor/ParameterTable.h"
#include "tests/support/RunProcess.h"

#include <gtest/gtest.h>

#include <iostream>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

using namespace qvtest;
namespace fs = std::filesystem;

namespace
{

const std::string ardourLua = "/usr/bin/ardour7-lua";
const std::string vstScanner = "/usr/lib/ardour7/ardour-vst-scanner";

/** What the session script printed about the plug-in. */
struct ArdourReport
{
    ProcessResult run;
    std::string scannedName, scannedMaker;
    std::string name, maker;
    int parameterCount = -1;
    std::vector<std::string> parameterNames;
    std::string valueAfterSet;
    bool rolled = false;
    bool done = false;
};

std::vector<std::string> split (const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::stringstream in (line);
    for (std::string field; std::getline (in, field, separator);)
        fields.push_back (field);
    return fields;
}

class ArdourHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! fileExists (ardourLua) || ! fileExists (vstScanner))
            GTEST_SKIP() << "Ardour 7 is not installed (scripts/install-deps.sh ardour)";
    }

    /** Runs the scanner and a session script for the module at `modulePath`, with parameter
        `parameter` set to `value` before rolling. */
    ArdourReport runArdour (const std::string& modulePath, int parameter, float value)
    {
        // A private home, so no user settings or earlier scans play a part; the module is
        // copied and made older than the scan cache, which Ardour requires to trust the cache.
        const std::string home = folder.file ("home"), plugins = folder.file ("plugins");
        fs::create_directories (home);
        fs::create_directories (plugins);
        const std::string module = plugins + "/" + fs::path (modulePath).filename().string();
        fs::copy_file (modulePath, module);
        fs::last_write_time (module, fs::file_time_type::clock::now() - std::chrono::minutes (1));

        const std::vector<std::string> environment {
            "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
            "LXVST_PATH=" + plugins, "LD_LIBRARY_PATH=/usr/lib/ardour7", "DISPLAY=",
        };

        ArdourReport report;
        const auto scan = runProcess ("/usr/bin/timeout", { "60", vstScanner, "-f", module }, environment);
        EXPECT_EQ (scan.exitCode, 0) << scan.out << scan.err;

        const std::string script = folder.file ("session.lua");
        writeFile (script, sessionScript (module, folder.file ("session"), parameter, value));
        report.run = runProcess ("/usr/bin/timeout", { "120", ardourLua, script }, environment);

        std::istringstream lines (report.run.out);
        for (std::string line; std::getline (lines, line);)
        {
            const auto fields = split (line, '|');
            if (fields.empty() || fields[0] != "QVTEST")
                continue;
            const std::string& kind = fields.size() > 1 ? fields[1] : std::string();
            if (kind == "SCANNED" && fields.size() == 4)
            {
                report.scannedName = fields[2];
                report.scannedMaker = fields[3];
            }
            else if (kind == "PLUGIN" && fields.size() == 5)
            {
                report.name = fields[2];
                report.maker = fields[3];
                report.parameterCount = std::atoi (fields[4].c_str());
            }
            else if (kind == "PARAM")
                report.parameterNames.push_back (fields.size() > 3 ? fields[3] : std::string());
            else if (kind == "VALUE" && fields.size() == 3)
                report.valueAfterSet = fields[2];
            else if (kind == "ROLLED")
                report.rolled = true;
            else if (kind == "DONE")
                report.done = true;
        }
        return report;
    }

    static std::string sessionScript (const std::string& module, const std::string& session, int parameter, float value)
    {
        std::ostringstream s;
        s << "local function say(...) print(table.concat({'QVTEST', ...}, '|')) end\n"
          << "if not create_session([[" << session << "]], 'qvtest', 48000) then say('FAIL', 'no session') quit() end\n"
          << "local info = nil\n"
          << "for p in ARDOUR.LuaAPI.list_plugins():iter() do\n"
          << "  if p.type == ARDOUR.PluginType.LXVST and p.path == [[" << module << "]] then info = p end\n"
          << "end\n"
          << "if not info then say('FAIL', 'not scanned') close_session() quit() end\n"
          << "say('SCANNED', info.name, info.creator)\n"
          << "local tracks = Session:new_audio_track(2, 2, nil, 1, 'T', ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)\n"
          << "local proc = ARDOUR.LuaAPI.new_plugin(Session, info.unique_id, ARDOUR.PluginType.LXVST, '')\n"
          << "if proc:isnil() then say('FAIL', 'not instantiated') close_session() quit() end\n"
          << "tracks:front():add_processor_by_index(proc, 0, nil, true)\n"
          << "local plugin = proc:to_insert():plugin(0)\n"
          << "say('PLUGIN', plugin:name(), plugin:maker(), plugin:parameter_count())\n"
          << "for i = 0, plugin:parameter_count() - 1 do say('PARAM', i, plugin:parameter_label(i)) end\n"
          << "ARDOUR.LuaAPI.set_processor_param(proc, " << parameter << ", " << value << ")\n"
          << "say('VALUE', (ARDOUR.LuaAPI.get_processor_param(proc, " << parameter << ", true)))\n"
          << "Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)\n"
          << "sleep(1)\n"
          << "if Session:transport_rolling() then say('ROLLED') end\n"
          << "Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)\n"
          << "close_session()\n"
          << "say('DONE')\n";
        return s.str();
    }

    TempFolder folder;
};

std::string ourModulePath()
{
    const char* dir = std::getenv ("QV_BUILD_DIR");
    const std::string path = std::string (dir != nullptr ? dir : QV_TEST_BUILD_DIR) + "/QV-DelayTX.so";
    return fileExists (path) ? path : std::string();
}

/** Runs the whole recipe on a Debian LinuxVST module, so a broken recipe shows even when the
    project's module is not built. */
TEST_F (ArdourHost, InstantiatesADebianLinuxVst)
{
    const std::string zam = "/usr/lib/vst/ZamDelay-vst.so";
    if (! fileExists (zam))
        GTEST_SKIP() << "zam-plugins not installed";

    const auto r = runArdour (zam, 7, 0.25f);
    EXPECT_EQ (r.run.exitCode, 0) << r.run.err;
    EXPECT_TRUE (r.done) << r.run.out << r.run.err;
    EXPECT_EQ (r.scannedName, "ZamDelay");
    EXPECT_EQ (r.name, "ZamDelay");
    EXPECT_EQ (r.maker, "Damien Zammit");
    EXPECT_EQ (r.parameterCount, 8);
    ASSERT_EQ (r.parameterNames.size(), 8u);
    EXPECT_EQ (r.parameterNames[7], "Feedback");
    EXPECT_EQ (r.valueAfterSet, "0.25");
    EXPECT_TRUE (r.rolled);
}

TEST_F (ArdourHost, InstantiatesOurModuleAndListsItsParameters)
{
    const std::string module = ourModulePath();
    if (module.empty())
        GTEST_SKIP() << "QV-DelayTX.so is not built in QV_BUILD_DIR";

    // Index 14, fFeedbackLeft. Ardour asks for the parameter properties and
    // lists the full names they carry, not the 8-character parameter names.
    const auto r = runArdour (module, 14, 0.25f);
    EXPECT_EQ (r.run.exitCode, 0) << r.run.err;
    EXPECT_TRUE (r.done) << r.run.out << r.run.err;
    EXPECT_EQ (r.scannedName, "QV-Delay TX");
    EXPECT_EQ (r.scannedMaker, "Quarvel");
    EXPECT_EQ (r.name, "QV-Delay TX");
    EXPECT_EQ (r.maker, "Quarvel");
    EXPECT_EQ (r.parameterCount, 36);

    const std::vector<std::string> names (std::begin (ParameterTable::fullNames), std::end (ParameterTable::fullNames));
    EXPECT_EQ (r.parameterNames, names);
    EXPECT_EQ (r.valueAfterSet, "0.25");
    EXPECT_TRUE (r.rolled);
}

//==============================================================================
// The LV2 plug-in in Ardour.

std::string ourLv2BundlePath()
{
    const char* dir = std::getenv ("QV_BUILD_DIR");
    const std::string path = std::string (dir != nullptr ? dir : QV_TEST_BUILD_DIR) + "/QV-DelayTX.lv2";
    return fileExists (path + "/manifest.ttl") ? path : std::string();
}

/** What the two session scripts printed. */
struct ArdourLv2Report
{
    ProcessResult first, second;
    std::string name, maker;
    std::vector<std::string> parameterNames;
    std::string valueAfterSet, reloadedLeft, reloadedRight;
    double peakDb = -1000.0;
    bool rolled = false, saved = false, reloaded = false;
};

/** The plug-in's state file Ardour wrote last (the highest-numbered state folder). */
std::string latestStateFile (const std::string& session)
{
    std::string latest;
    int latestNumber = -1;
    if (! fs::exists (session + "/plugins"))
        return latest;
    for (const auto& entry : fs::recursive_directory_iterator (session + "/plugins"))
    {
        if (entry.path().filename() != "state.ttl")
            continue;
        const std::string folder = entry.path().parent_path().filename().string();
        const int number = folder.rfind ("state", 0) == 0 ? std::atoi (folder.c_str() + 5) : 0;
        if (number > latestNumber)
        {
            latestNumber = number;
            latest = entry.path().string();
        }
    }
    return latest;
}

class ArdourLv2Host : public ArdourHost
{
protected:
    std::vector<std::string> environment()
    {
        const std::string home = folder.file ("home");
        return { "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
                 "LV2_PATH=" + folder.file ("lv2"), "LD_LIBRARY_PATH=/usr/lib/ardour7", "DISPLAY=" };
    }

    /** First run: a session at 140 BPM with a tone generator and the plug-in on a stereo
        track; fFeedbackLeft (14) set to 0.25, a second of rolling, saved. */
    static std::string firstScript (const std::string& session)
    {
        std::ostringstream s;
        s << "local function say(...) print(table.concat({'QVTEST', ...}, '|')) end\n"
          << "if not create_session([[" << session << "]], 'qvtest', 48000) then say('FAIL', 'no session') quit() end\n"
          << "local tm = Temporal.TempoMap.fetch_writable()\n"
          << "tm:set_tempo(Temporal.Tempo(140, 140, 4), Temporal.timepos_t(0))\n"
          << "Temporal.TempoMap.update(tm)\n"
          << "local tracks = Session:new_audio_track(2, 2, nil, 1, 'T', ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)\n"
          << "local track = tracks:front()\n"
          << "local tone = ARDOUR.LuaAPI.new_luaproc(Session, 'SinGen')\n"
          << "if tone:isnil() then say('FAIL', 'no tone generator') close_session() quit() end\n"
          << "track:add_processor_by_index(tone, 0, nil, true)\n"
          << "local proc = ARDOUR.LuaAPI.new_plugin(Session, 'urn:quarvel:qv-delay-tx', ARDOUR.PluginType.LV2, '')\n"
          << "if proc:isnil() then say('FAIL', 'not instantiated') close_session() quit() end\n"
          << "track:add_processor_by_index(proc, 1, nil, true)\n"
          << "local plugin = proc:to_insert():plugin(0)\n"
          << "say('PLUGIN', plugin:name(), plugin:maker())\n"
          << "for i = 0, plugin:parameter_count() - 1 do\n"
          << "  if plugin:parameter_is_control(i) and plugin:parameter_is_input(i) then say('PARAM', i, plugin:parameter_label(i)) end\n"
          << "end\n"
          << "ARDOUR.LuaAPI.set_processor_param(proc, 14, 0.25)\n"
          << "say('VALUE', (ARDOUR.LuaAPI.get_processor_param(proc, 14, true)))\n"
          << "Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)\n"
          << "sleep(1)\n"
          << "if Session:transport_rolling() then say('ROLLED') end\n"
          << "say('PEAK', track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak))\n"
          << "Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)\n"
          << "sleep(0.2)\n"
          << "Session:save_state('', false, false, false, false, false)\n"
          << "say('SAVED')\n"
          << "close_session()\n";
        return s.str();
    }

    /** Second run (a process of its own: Ardour 7.3 cannot restart its engine for a
        second session in one process): reload, read two parameters, save again. */
    static std::string secondScript (const std::string& session)
    {
        std::ostringstream s;
        s << "local function say(...) print(table.concat({'QVTEST', ...}, '|')) end\n"
          << "if not load_session([[" << session << "]], 'qvtest') then say('FAIL', 'no reload') quit() end\n"
          << "local proc = Session:route_by_name('T'):nth_plugin(1)\n"
          << "if proc:isnil() then say('FAIL', 'plug-in gone') close_session() quit() end\n"
          << "say('RELOADED', (ARDOUR.LuaAPI.get_processor_param(proc, 14, true)), (ARDOUR.LuaAPI.get_processor_param(proc, 15, true)))\n"
          << "Session:save_state('', false, false, false, false, false)\n"
          << "close_session()\n";
        return s.str();
    }

    static void read (const std::string& out, ArdourLv2Report& report)
    {
        std::istringstream lines (out);
        for (std::string line; std::getline (lines, line);)
        {
            const auto fields = split (line, '|');
            if (fields.size() < 2 || fields[0] != "QVTEST")
                continue;
            const std::string& kind = fields[1];
            if (kind == "PLUGIN" && fields.size() == 4)
            {
                report.name = fields[2];
                report.maker = fields[3];
            }
            else if (kind == "PARAM" && fields.size() == 4)
                report.parameterNames.push_back (fields[3]);
            else if (kind == "VALUE" && fields.size() == 3)
                report.valueAfterSet = fields[2];
            else if (kind == "ROLLED")
                report.rolled = true;
            else if (kind == "PEAK" && fields.size() == 3)
                report.peakDb = std::atof (fields[2].c_str());
            else if (kind == "SAVED")
                report.saved = true;
            else if (kind == "RELOADED" && fields.size() == 4)
            {
                report.reloaded = true;
                report.reloadedLeft = fields[2];
                report.reloadedRight = fields[3];
            }
        }
    }

    /** Runs the first script, lets `between` change the saved session, runs the second. */
    template <typename Edit>
    ArdourLv2Report runSessions (const std::string& bundle, Edit between)
    {
        fs::create_directories (folder.file ("home"));
        fs::create_directories (folder.file ("lv2"));
        fs::copy (bundle, folder.file ("lv2") + "/QV-DelayTX.lv2", fs::copy_options::recursive);

        ArdourLv2Report report;
        const std::string session = folder.file ("session");
        writeFile (folder.file ("first.lua"), firstScript (session));
        report.first = runProcess ("/usr/bin/timeout", { "120", ardourLua, folder.file ("first.lua") }, environment());
        read (report.first.out, report);

        between (session);

        writeFile (folder.file ("second.lua"), secondScript (session));
        report.second = runProcess ("/usr/bin/timeout", { "120", ardourLua, folder.file ("second.lua") }, environment());
        read (report.second.out, report);
        return report;
    }
};

TEST_F (ArdourLv2Host, InstantiatesTheLv2PlugInAndRestoresItsStateWithTheSession)
{
    const std::string bundle = ourLv2BundlePath();
    if (bundle.empty())
        GTEST_SKIP() << "the LV2 bundle is not built in QV_BUILD_DIR";

    std::string savedState;
    const auto r = runSessions (bundle, [&] (const std::string& session)
    {
        // The state as saved; then changed where only the plug-in's own state holds it
        // (the program name) and where it disagrees with the port value Ardour keeps
        // (fFeedbackRight: port 0, state 0.5): the reloaded plug-in must take its state.
        const std::string file = latestStateFile (session);
        savedState = file.empty() ? std::string() : readFile (file);
        std::string edited = std::regex_replace (savedState, std::regex ("programName=\"[^\"]*\""),
                                                 "programName=\"Restored by Ardour\"");
        edited = std::regex_replace (edited, std::regex ("fFeedbackRight=\"0\""), "fFeedbackRight=\"0.5\"");
        if (! file.empty())
            writeFile (file, edited);
    });

    EXPECT_EQ (r.first.exitCode, 0) << r.first.err;
    EXPECT_EQ (r.name, "QV-Delay TX") << r.first.out << r.first.err;
    EXPECT_EQ (r.maker, "Quarvel");
    const std::vector<std::string> names {
        "Power", "Input left", "Input right", "Input stereo", "Stereo mode", "Link mode", "Ping-pong",
        "Left pre-delay", "Right pre-delay", "Tempo sync", "Triplet", "Dotted", "Left delay time", "Right delay time",
        "Left feedback", "Right feedback", "Left pan", "Right pan", "Left filter on", "Left low-pass",
        "Left high-pass", "Left band-pass", "Right filter on", "Right low-pass", "Right high-pass", "Right band-pass",
        "Left filter frequency", "Left resonance", "Right filter frequency", "Right resonance", "Left mix",
        "Right mix", "Left output", "Right output", "Volume (not used)", "Mix (not used)", "Time mode",
    };
    EXPECT_EQ (r.parameterNames, names);
    EXPECT_EQ (r.valueAfterSet, "0.25");
    EXPECT_TRUE (r.rolled);
    // The tone (-18 dBFS) comes through the plug-in.
    EXPECT_GT (r.peakDb, -30.0);
    EXPECT_LT (r.peakDb, 0.0);
    EXPECT_TRUE (r.saved);

    // Ardour kept the plug-in's own state: the program chunk's document.
    EXPECT_NE (savedState.find ("urn:quarvel:qv-delay-tx#programState"), std::string::npos) << savedState;
    EXPECT_NE (savedState.find ("<QV-DELAY_TX_PRESET Version=\"1.1.0\""), std::string::npos) << savedState;
    EXPECT_NE (savedState.find ("fFeedbackLeft=\"0.25\""), std::string::npos) << savedState;

    EXPECT_EQ (r.second.exitCode, 0) << r.second.err;
    EXPECT_TRUE (r.reloaded) << r.second.out << r.second.err;
    EXPECT_EQ (std::atof (r.reloadedLeft.c_str()), 0.25) << r.reloadedLeft;
    EXPECT_EQ (std::atof (r.reloadedRight.c_str()), 0.0) << r.reloadedRight;

    // Saved again after the reload: what the plug-in held is the restored state.
    const std::string resaved = readFile (latestStateFile (folder.file ("session")));
    EXPECT_NE (resaved.find ("programName=\"Restored by Ardour\""), std::string::npos) << resaved;
    EXPECT_NE (resaved.find ("fFeedbackRight=\"0.5\""), std::string::npos) << resaved;
    EXPECT_NE (resaved.find ("fFeedbackLeft=\"0.25\""), std::string::npos) << resaved;
}

//==============================================================================
// The VST3 bundle in Ardour.

std::string ourVst3BundlePath()
{
    const char* dir = std::getenv ("QV_BUILD_DIR");
    const std::string path = std::string (dir != nullptr ? dir : QV_TEST_BUILD_DIR) + "/QV-DelayTX.vst3";
    return fileExists (path + "/Contents/x86_64-linux/QV-DelayTX.so") ? path : std::string();
}

/** The samples of a 32-bit float WAV file (any chunks around "data"), interleaved. */
std::vector<float> floatWavSamples (const std::string& bytes, int& channels)
{
    std::vector<float> samples;
    channels = 0;
    if (bytes.size() < 12 || bytes.compare (0, 4, "RIFF") != 0 || bytes.compare (8, 4, "WAVE") != 0)
        return samples;
    const auto u32 = [&bytes] (size_t at) {
        return (uint32_t) (uint8_t) bytes[at] | ((uint32_t) (uint8_t) bytes[at + 1] << 8)
             | ((uint32_t) (uint8_t) bytes[at + 2] << 16) | ((uint32_t) (uint8_t) bytes[at + 3] << 24);
    };
    int format = 0, bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr (at, 4);
        const size_t size = u32 (at + 4), body = at + 8;
        if (body + size > bytes.size())
            break;
        if (id == "fmt " && size >= 16)
        {
            format = (uint8_t) bytes[body] | ((uint8_t) bytes[body + 1] << 8);
            channels = (uint8_t) bytes[body + 2];
            bits = (uint8_t) bytes[body + 14];
        }
        else if (id == "data" && (format == 3 || format == 0xfffe) && bits == 32)
        {
            samples.resize (size / 4);
            std::memcpy (samples.data(), bytes.data() + body, samples.size() * 4);
        }
        at = body + size + (size & 1);
    }
    return samples;
}

/** Ardour with the VST3 bundle (and, for comparison, the VST 2.4 module): sessions at 48 kHz
    with a burst generator before the plug-in on a stereo track, the left delay time at 0.25 s
    (fDelayLeft 0.25, free), and one second exported as 32-bit float WAV. The generator (a
    Lua DSP script) is silent until the transport rolls and then plays 0.1 s of 440 Hz at
    half scale from the session's start, a function of the transport position alone: the
    plug-in has heard nothing but zeros before the export, and every export gets the same
    input however long the engine ran before. */
class ArdourVst3Host : public ArdourHost
{
protected:
    static constexpr const char* exportPresetId = "5d0c6a2e-7f4b-4f0e-9a57-1b2c3d4e5f60";

    std::vector<std::string> environment()
    {
        const std::string home = folder.file ("home");
        return { "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
                 "VST3_PATH=" + folder.file ("vst3"), "LXVST_PATH=" + folder.file ("vst"),
                 "LD_LIBRARY_PATH=/usr/lib/ardour7", "DISPLAY=" };
    }

    /** A private home with an export preset for float WAV, the plug-ins copied where Ardour
        looks and made older than the scan caches. */
    void prepare (const std::string& bundle, const std::string& vst2Module)
    {
        fs::create_directories (folder.file ("home/.config/ardour7/export"));
        writeFile (folder.file ("home/.config/ardour7/export/qvtest.preset"),
                   std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExportPreset id=\"") + exportPresetId
                       + "\" name=\"qvtest float\">\n"
                         "  <ExportFormat id=\"20b4ab09-6452-4cb3-bd66-b921cdbd2942\"/>\n"
                         "  <ExportFilename><Folder relative=\"1\" path=\"export\"/>"
                         "<Field name=\"timespan\" enabled=\"1\"/></ExportFilename>\n</ExportPreset>\n");
        fs::create_directories (folder.file ("home/.config/ardour7/scripts"));
        writeFile (folder.file ("home/.config/ardour7/scripts/qv_test_burst.lua"),
                   "ardour { [\"type\"] = \"dsp\", name = \"QV Test Burst\", category = \"Utility\", license = \"MIT\",\n"
                   "         author = \"qvtest\", description = \"440 Hz for 0.1 s from the session start\" }\n"
                   "function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end\n"
                   "function dsp_run (ins, outs, n_samples)\n"
                   "  local rolling = Session:transport_rolling ()\n"
                   "  local start = Session:transport_sample ()\n"
                   "  local a = {}\n"
                   "  for s = 1, n_samples do\n"
                   "    local p = start + s - 1\n"
                   "    if rolling and p < 4800 then a[s] = 0.5 * math.sin (2 * math.pi * 440 * p / 48000) else a[s] = 0 end\n"
                   "  end\n"
                   "  for c = 1, #outs do outs[c]:set_table (a, n_samples) end\n"
                   "end\n");
        fs::create_directories (folder.file ("vst3"));
        fs::copy (bundle, folder.file ("vst3/QV-DelayTX.vst3"), fs::copy_options::recursive);
        // The starter presets where scripts/main-job.sh installs them for hosts to list.
        fs::create_directories (folder.file ("home/.vst3/presets/Quarvel"));
        fs::copy (bundle + "/Contents/Resources/Presets/Quarvel/QV-Delay TX", folder.file ("home/.vst3/presets/Quarvel/QV-Delay TX"),
                  fs::copy_options::recursive);
        const auto old = fs::file_time_type::clock::now() - std::chrono::minutes (1);
        for (const auto& entry : fs::recursive_directory_iterator (folder.file ("vst3")))
            fs::last_write_time (entry.path(), old);
        if (! vst2Module.empty())
        {
            fs::create_directories (folder.file ("vst"));
            fs::copy_file (vst2Module, folder.file ("vst/QV-DelayTX.so"));
            fs::last_write_time (folder.file ("vst/QV-DelayTX.so"), old);
        }
    }

    static std::string exportLines (const std::string& folderPath, const std::string& name)
    {
        std::ostringstream s;
        s << "local e = Session:simple_export()\n"
          << "e:set_folder([[" << folderPath << "]])\n"
          << "e:set_name('" << name << "')\n"
          << "e:set_range(0, 48000)\n"
          << "if e:set_preset('" << exportPresetId << "') and e:run_export() then say('EXPORTED') end\n";
        return s.str();
    }

    /** Creates a session with the plug-in of this type, lists it, sets fDelayLeft and exports. */
    static std::string createScript (const std::string& session, const std::string& type, const std::string& out)
    {
        std::ostringstream s;
        s << sayUnbuffered
          << "if not create_session([[" << session << "]], 'qvtest', 48000) then say('FAIL', 'no session') quit() end\n"
          << "local info = nil\n"
          << "for p in ARDOUR.LuaAPI.list_plugins():iter() do\n"
          << "  if p.type == ARDOUR.PluginType." << type << " and p.name == 'QV-Delay TX' then info = p end\n"
          << "end\n"
          << "if not info then say('FAIL', 'not scanned') close_session() quit() end\n"
          << "say('SCANNED', info.name, info.unique_id)\n"
          << "track = Session:new_audio_track(2, 2, nil, 1, 'T', ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()\n"
          << "proc = ARDOUR.LuaAPI.new_plugin(Session, info.unique_id, ARDOUR.PluginType." << type << ", '')\n"
          << "if proc:isnil() then say('FAIL', 'not instantiated') close_session() quit() end\n"
          << "track:add_processor_by_index(proc, 0, nil, true)\n"
          << "burst = ARDOUR.LuaAPI.new_luaproc(Session, 'QV Test Burst')\n"
          << "if burst:isnil() then say('FAIL', 'no burst generator') close_session() quit() end\n"
          << "track:add_processor_by_index(burst, 0, nil, true)\n"
          << "local plugin = proc:to_insert():plugin(0)\n"
          << "say('PLUGIN', plugin:name(), plugin:maker(), plugin:parameter_count())\n"
          << "for i = 0, plugin:parameter_count() - 1 do say('PARAM', i, plugin:parameter_label(i)) end\n"
          << "ARDOUR.LuaAPI.set_processor_param(proc, 12, 0.25)\n"
          << exportLines (out, "first")
          << "Session:save_state('', false, false, false, false, false)\n"
          << "say('SAVED')\n"
          << dropReferences
          << "close_session()\n";
        return s.str();
    }

    /** Reports leave unbuffered: what was said before an abort at exit still arrives. */
    static constexpr const char* sayUnbuffered =
        "io.stdout:setvbuf('no')\n"
        "local function say(...) print(table.concat({'QVTEST', ...}, '|')) end\n";

    /** Lua's references to the session's objects go before the session closes: collected
        after it (at exit), they are freed a second time and luasession aborts. */
    static constexpr const char* dropReferences =
        "info = nil track = nil proc = nil plugin = nil burst = nil e = nil collectgarbage() collectgarbage()\n";

    /** Reopens the session, reads fDelayLeft back and exports again. */
    static std::string reloadScript (const std::string& session, const std::string& out)
    {
        std::ostringstream s;
        s << sayUnbuffered
          << "if not load_session([[" << session << "]], 'qvtest') then say('FAIL', 'no reload') quit() end\n"
          << "local proc = Session:route_by_name('T'):nth_plugin(1)\n"
          << "if proc:isnil() then say('FAIL', 'plug-in gone') close_session() quit() end\n"
          << "say('RELOADED', (ARDOUR.LuaAPI.get_processor_param(proc, 12, true)))\n"
          << exportLines (out, "reloaded")
          << "local plugin = proc:to_insert():plugin(0)\n"
          << "local preset = plugin:preset_by_label('Slap-back')\n"
          << "if preset and plugin:load_preset(preset) then say('PRESET', preset.uri, (ARDOUR.LuaAPI.get_processor_param(proc, 12, true))) end\n"
          << "plugin = nil preset = nil proc = nil e = nil collectgarbage() collectgarbage()\n"
          << "close_session()\n";
        return s.str();
    }

    struct Run
    {
        ProcessResult result;
        std::map<std::string, std::vector<std::vector<std::string>>> lines;

        bool has (const std::string& kind) const { return lines.count (kind) > 0; }
        const std::vector<std::string>& first (const std::string& kind) const
        {
            static const std::vector<std::string> none;
            const auto found = lines.find (kind);
            return found != lines.end() ? found->second.front() : none;
        }
    };

    Run runScript (const std::string& name, const std::string& script)
    {
        writeFile (folder.file (name), script);
        Run run;
        run.result = runProcess ("/usr/bin/timeout", { "180", ardourLua, folder.file (name) }, environment());
        std::istringstream lines (run.result.out);
        for (std::string line; std::getline (lines, line);)
        {
            const auto fields = split (line, '|');
            if (fields.size() >= 2 && fields[0] == "QVTEST")
                run.lines[fields[1]].push_back (std::vector<std::string> (fields.begin() + 2, fields.end()));
        }
        return run;
    }

    /** Runs a script that exports into exportFolder until one run gets through its work (it
        says `lastLine`, the report after its last step), at most three times, each from a
        fresh session and export folder: ardour7-lua 7.3 now and then dies from heap
        corruption of its own during an export or at exit, with either plug-in format
        (valgrind shows its Lua bindings freeing the session's routes twice). A run that
        died before its last report wrote nothing to be trusted; one that died after it
        (while closing) did its work. */
    Run runExporting (const std::string& name, const std::string& script, const std::string& exportFolder,
                      const std::string& sessionFolder, const std::string& lastLine)
    {
        Run run;
        for (int attempt = 1; attempt <= 3; ++attempt)
        {
            if (! sessionFolder.empty())
                fs::remove_all (sessionFolder);
            fs::remove_all (exportFolder);
            run = runScript (name, script);
            if (run.has ("EXPORTED") && run.has (lastLine))
                break;
            std::cerr << "ardour7-lua (" << name << ") did not get through, exit code " << run.result.exitCode
                      << (attempt < 3 ? "; running it again" : "") << "\n" << run.result.err.substr (0, 2000) << "\n";
        }
        return run;
    }

    /** The one WAV file an export left in this folder. */
    std::vector<float> exported (const std::string& exportFolder, int& channels)
    {
        channels = 0;
        if (! fs::exists (exportFolder))
            return {};
        for (const auto& entry : fs::directory_iterator (exportFolder))
            if (entry.path().extension() == ".wav")
                return floatWavSamples (readFile (entry.path().string()), channels);
        return {};
    }
};

TEST_F (ArdourVst3Host, ExportsAsTheVst2ModuleDoesAndRestoresItsStateFromTheSession)
{
    const std::string bundle = ourVst3BundlePath();
    const std::string vst2 = ourModulePath();
    if (bundle.empty() || vst2.empty())
        GTEST_SKIP() << "the VST3 bundle or the VST 2.4 module is not built in QV_BUILD_DIR";

    prepare (bundle, vst2);

    // Ardour's VST3 scanner reads the bundle and keeps the class ID a host uses to find the
    // replacement for the VST 2.4 module ('qT02', "QV-Delay TX").
    const auto scan = runProcess ("/usr/bin/timeout", { "60", "/usr/lib/ardour7/ardour-vst3-scanner", "-f",
                                                        folder.file ("vst3/QV-DelayTX.vst3") }, environment());
    EXPECT_EQ (scan.exitCode, 0) << scan.out << scan.err;
    const auto vst2Scan = runProcess ("/usr/bin/timeout", { "60", vstScanner, "-f", folder.file ("vst/QV-DelayTX.so") }, environment());
    EXPECT_EQ (vst2Scan.exitCode, 0) << vst2Scan.out << vst2Scan.err;

    const auto first = runExporting ("vst3.lua", createScript (folder.file ("session3"), "VST3", folder.file ("out3")),
                                     folder.file ("out3"), folder.file ("session3"), "SAVED");
    ASSERT_TRUE (first.has ("SCANNED")) << first.result.out << first.result.err;
    EXPECT_EQ (first.first ("SCANNED"), (std::vector<std::string> { "QV-Delay TX", "5653547154303271762D64656C617920" }));
    // The 36 and the time mode after them (Ardour leaves the program change out).
    EXPECT_EQ (first.first ("PLUGIN"), (std::vector<std::string> { "QV-Delay TX", "Quarvel", "37" }));

    std::vector<std::string> names;
    for (const auto& fields : first.lines.at ("PARAM"))
        names.push_back (fields.size() > 1 ? fields[1] : std::string());
    const std::vector<std::string> expectedNames {
        "Power", "Input left", "Input right", "Input stereo", "Stereo mode", "Link mode", "Ping-pong",
        "Left pre-delay", "Right pre-delay", "Tempo sync", "Triplet", "Dotted", "Left delay time", "Right delay time",
        "Left feedback", "Right feedback", "Left pan", "Right pan", "Left filter on", "Left low-pass",
        "Left high-pass", "Left band-pass", "Right filter on", "Right low-pass", "Right high-pass", "Right band-pass",
        "Left filter frequency", "Left resonance", "Right filter frequency", "Right resonance", "Left mix",
        "Right mix", "Left output", "Right output", "Volume (not used)", "Mix (not used)", "Time mode",
    };
    EXPECT_EQ (names, expectedNames);
    EXPECT_TRUE (first.has ("SAVED")) << first.result.out << first.result.err;

    const auto viaVst2 = runExporting ("vst2.lua", createScript (folder.file ("session2"), "LXVST", folder.file ("out2")),
                                       folder.file ("out2"), folder.file ("session2"), "SAVED");

    int channels3 = 0, channels2 = 0;
    const auto samples3 = exported (folder.file ("out3"), channels3);
    const auto samples2 = exported (folder.file ("out2"), channels2);
    ASSERT_EQ (channels3, 2) << first.result.out << first.result.err;
    ASSERT_EQ (channels2, 2) << viaVst2.result.out << viaVst2.result.err;
    ASSERT_EQ (samples3.size(), 2u * 48000u);
    ASSERT_EQ (samples2.size(), samples3.size());

    // The left echo comes a quarter second after the burst: the left channel has the dry
    // half of the burst (the right one dry and its undelayed wet half, full scale), then
    // nothing until the echo, which the right channel does not have.
    const auto peak = [&samples3] (size_t channel, size_t from, size_t to) {
        float p = 0.0f;
        for (size_t i = from; i < to; ++i)
            p = std::max (p, std::abs (samples3[2 * i + channel]));
        return p;
    };
    // (The export may begin a little before the transport's first rolling sample.)
    size_t start = 0;
    while (start < 24000 && std::abs (samples3[2 * start + 1]) < 1e-3f)
        ++start;
    ASSERT_LT (start, 2048u);
    EXPECT_NEAR (peak (0, start, start + 4800), 0.25f, 0.01f);
    EXPECT_NEAR (peak (1, start, start + 4800), 0.5f, 0.01f);
    EXPECT_LT (peak (0, start + 4900, start + 11900), 1e-6f);
    EXPECT_NEAR (peak (0, start + 12000, start + 16800), 0.25f, 0.01f);
    EXPECT_LT (peak (1, start + 4900, 48000), 1e-6f);

    size_t differing = 0;
    for (size_t i = 0; i < samples3.size(); ++i)
        differing += std::memcmp (&samples3[i], &samples2[i], sizeof (float)) != 0 ? 1 : 0;
    EXPECT_EQ (differing, 0u) << "samples differ between the VST3 and the VST 2.4 export";

    // The session keeps the parameter values beside the plug-in's state: with fDelayLeft's
    // value taken out, only the state can bring the quarter second back.
    const std::string sessionFile = folder.file ("session3/qvtest.ardour");
    std::string session = readFile (sessionFile);
    const std::string port12 = "<Port id=\"12\" value=\"0.25\"/>";
    ASSERT_NE (session.find (port12), std::string::npos) << session;
    session.erase (session.find (port12), port12.size());
    writeFile (sessionFile, session);

    const auto reload = runExporting ("reload.lua", reloadScript (folder.file ("session3"), folder.file ("outr")),
                                      folder.file ("outr"), std::string(), "PRESET");
    ASSERT_TRUE (reload.has ("RELOADED")) << reload.result.out << reload.result.err;
    EXPECT_EQ (std::atof (reload.first ("RELOADED").at (0).c_str()), 0.25);
    int channelsR = 0;
    const auto samplesR = exported (folder.file ("outr"), channelsR);
    ASSERT_EQ (samplesR.size(), samples3.size()) << reload.result.out << reload.result.err;

    // Where the burst begins in an export may move between sessions; from there on the
    // reloaded session sounds exactly as the first one.
    size_t startR = 0;
    while (startR < 24000 && std::abs (samplesR[2 * startR + 1]) < 1e-3f)
        ++startR;
    ASSERT_LT (startR, 2048u);
    const size_t common = samples3.size() / 2 - std::max (start, startR);
    size_t firstDifference = common;
    for (size_t i = 0; i < 2 * common && firstDifference == common; ++i)
        if (std::memcmp (&samplesR[2 * startR + i], &samples3[2 * start + i], sizeof (float)) != 0)
            firstDifference = i / 2;
    EXPECT_EQ (firstDifference, common) << "the reloaded session sounds different from frame " << firstDifference
                                        << " after the burst (burst at " << start << " and " << startR << ")";

    // Ardour lists the starter presets and loads one: "Slap-back" sets the left delay to 95 ms.
    ASSERT_TRUE (reload.has ("PRESET")) << reload.result.out << reload.result.err;
    EXPECT_EQ (reload.first ("PRESET").at (0), "VST3-S:5653547154303271762D64656C617920:Slap-back");
    EXPECT_NEAR (std::atof (reload.first ("PRESET").at (1).c_str()), 0.095, 1e-6);
}


/** Programs chosen from Ardour's program-list presets (under Ardour's own plug-in lock),
    starter presets loaded into them, then every value set and the session saved at once:
    the session's values and the reopened session's are the values Ardour showed before the
    save (it shows a toggle set to anything above 0 as 1). */
TEST_F (ArdourVst3Host, ProgramsChosenAndEveryValueSetRightBeforeTheSaveReopenAsShown)
{
    const std::string bundle = ourVst3BundlePath();
    if (bundle.empty())
        GTEST_SKIP() << "the VST3 bundle is not built in QV_BUILD_DIR";
    prepare (bundle, std::string());
    const auto scan = runProcess ("/usr/bin/timeout", { "60", "/usr/lib/ardour7/ardour-vst3-scanner", "-f",
                                                        folder.file ("vst3/QV-DelayTX.vst3") }, environment());
    ASSERT_EQ (scan.exitCode, 0) << scan.out << scan.err;

    std::ostringstream edit;
    edit << sayUnbuffered
         << "if not create_session([[" << folder.file ("session") << "]], 'qvtest', 48000) then say('FAIL', 'no session') quit() end\n"
         << "local info = nil\n"
         << "for p in ARDOUR.LuaAPI.list_plugins():iter() do\n"
         << "  if p.type == ARDOUR.PluginType.VST3 and p.name == 'QV-Delay TX' then info = p end\n"
         << "end\n"
         << "if not info then say('FAIL', 'not scanned') close_session() quit() end\n"
         << "track = Session:new_audio_track(2, 2, nil, 1, 'T', ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()\n"
         << "proc = ARDOUR.LuaAPI.new_plugin(Session, info.unique_id, ARDOUR.PluginType.VST3, '')\n"
         << "if proc:isnil() then say('FAIL', 'not instantiated') close_session() quit() end\n"
         << "track:add_processor_by_index(proc, 0, nil, true)\n"
         << "plugin = proc:to_insert():plugin(0)\n"
         << "local starters = { 'Slap-back', 'Dark Dub Echo', 'Flutter Echo' }\n"
         << "for k, n in ipairs({3, 12, 7}) do\n"
         << "  local pr = plugin:preset_by_uri(string.format('VST3-P:%s:%04d', info.unique_id, n))\n"
         << "  if not pr or not plugin:load_preset(pr) then say('FAIL', 'no program', n) end\n"
         << "  ARDOUR.LuaAPI.usleep(100000)\n"
         << "  local st = plugin:preset_by_label(starters[k])\n"
         << "  if not st or not plugin:load_preset(st) then say('FAIL', 'no starter', starters[k]) end\n"
         << "  ARDOUR.LuaAPI.usleep(100000)\n"
         << "  say('CHOSEN', n)\n"
         << "end\n"
         << "for i = 0, 35 do ARDOUR.LuaAPI.set_processor_param(proc, i, ((i * 7 + 3) % 32) / 32 + 1 / 128) end\n"
         << "for i = 0, 35 do say('SHOWN', i, (ARDOUR.LuaAPI.get_processor_param(proc, i, true))) end\n"
         << "Session:save_state('', false, false, false, false, false)\n"
         << "say('SAVED')\n"
         << "plugin = nil\n"
         << dropReferences
         << "close_session()\n";

    std::ostringstream reopen;
    reopen << sayUnbuffered
           << "if not load_session([[" << folder.file ("session") << "]], 'qvtest') then say('FAIL', 'no reload') quit() end\n"
           << "proc = Session:route_by_name('T'):nth_plugin(0)\n"
           << "if proc:isnil() then say('FAIL', 'plug-in gone') close_session() quit() end\n"
           << "for i = 0, 35 do say('VALUE', i, (ARDOUR.LuaAPI.get_processor_param(proc, i, true))) end\n"
           << "say('DONE')\n"
           << "proc = nil collectgarbage() collectgarbage()\n"
           << "close_session()\n";

    Run first;
    for (int attempt = 1; attempt <= 3 && ! first.has ("SAVED"); ++attempt)
    {
        fs::remove_all (folder.file ("session"));
        first = runScript ("edit.lua", edit.str());
    }
    ASSERT_TRUE (first.has ("SAVED")) << first.result.out << first.result.err;
    EXPECT_FALSE (first.has ("FAIL")) << first.result.out;
    EXPECT_EQ (first.lines["CHOSEN"].size(), 3u);
    ASSERT_EQ (first.lines["SHOWN"].size(), 36u);

    std::vector<double> shown;
    for (const auto& fields : first.lines["SHOWN"])
        shown.push_back (std::atof (fields.at (1).c_str()));
    for (int i = 0; i < 36; ++i)
    {
        const double set = ((i * 7 + 3) % 32) / 32.0 + 1.0 / 128;
        EXPECT_TRUE (std::abs (shown[(size_t) i] - set) < 1e-6 || shown[(size_t) i] == 1.0) << "parameter " << i << " shows " << shown[(size_t) i];
    }

    // The session's values are the shown ones.
    const std::string session = readFile (folder.file ("session/qvtest.ardour"));
    for (int i = 0; i < 36; ++i)
    {
        const std::string key = "<Port id=\"" + std::to_string (i) + "\" value=\"";
        const auto at = session.find (key);
        ASSERT_NE (at, std::string::npos) << "parameter " << i;
        EXPECT_NEAR (std::atof (session.c_str() + at + key.size()), shown[(size_t) i], 1e-6) << "parameter " << i;
    }

    Run second;
    for (int attempt = 1; attempt <= 3 && ! second.has ("DONE"); ++attempt)
        second = runScript ("reopen.lua", reopen.str());
    ASSERT_TRUE (second.has ("DONE")) << second.result.out << second.result.err;
    ASSERT_EQ (second.lines["VALUE"].size(), 36u);
    for (size_t i = 0; i < 36; ++i)
        EXPECT_NEAR (std::atof (second.lines["VALUE"][i].at (1).c_str()), shown[i], 1e-6) << "parameter " << i;
}

} // namespace
