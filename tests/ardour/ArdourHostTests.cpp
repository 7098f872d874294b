// Ardour 7 loads the module as a LinuxVST plug-in: its scanner accepts it, a session
// instantiates it on a stereo track, lists its name, maker and parameter names, sets a
// parameter and rolls the transport for a second, then closes cleanly. It loads the LV2
// bundle too: a session with the LV2 plug-in after a tone generator lists its parameters
// by their full names, rolls, saves, and a second run reloads the session with the
// plug-in's state restored.
#include "tests/support/RunProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

    // Index 14, fFeedbackLeft: the names Ardour shows are the identifiers cut to 8 characters.
    const auto r = runArdour (module, 14, 0.25f);
    EXPECT_EQ (r.run.exitCode, 0) << r.run.err;
    EXPECT_TRUE (r.done) << r.run.out << r.run.err;
    EXPECT_EQ (r.scannedName, "QV-Delay TX");
    EXPECT_EQ (r.scannedMaker, "Quarvel");
    EXPECT_EQ (r.name, "QV-Delay TX");
    EXPECT_EQ (r.maker, "Quarvel");
    EXPECT_EQ (r.parameterCount, 36);

    const std::vector<std::string> names {
        "fOnButto", "fLeftSel", "fRightSe", "fStereoS", "fStereoM", "fLinkMod", "fPingPon", "fPreDela", "fPreDela",
        "fDelaySy", "fDelayTr", "fDelayDo", "fDelayLe", "fDelayRi", "fFeedbac", "fFeedbac", "fPanLeft", "fPanRigh",
        "fFilterO", "fFilterL", "fFilterH", "fFilterB", "fFilterO", "fFilterL", "fFilterH", "fFilterB", "fFilterF",
        "fFilterR", "fFilterF", "fFilterR", "fMixLeft", "fMixRigh", "fOutputL", "fOutputR", "fVolDb", "fMix",
    };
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
        "Right mix", "Left output", "Right output", "Volume (not used)", "Mix (not used)",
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

} // namespace
