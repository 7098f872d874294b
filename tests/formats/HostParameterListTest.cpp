// The parameters each format lists, one table across the formats: the VST3,
// CLAP and LV2 plug-ins list the 36 of the parameter table where they always
// were and the time mode after them (a choice of "Jump", "Fade", "Glide"),
// the VST 2.4 module the 36 alone. Each plug-in through its real entry point:
// the VST3 bundle by JUCE's hosting, the CLAP module by the project's host
// library, the LV2 bundle by lilv, the VST 2.4 module by the host library.
#include "tests/clap/ClapTestSupport.h"
#include "tests/lv2/Lv2TestHost.h"
#include "tests/vst3/Vst3TestSupport.h"
#include "core/TimeModeText.h"
#include "host/PluginInstance.h"
#include "host/VstModule.h"
#include "lv2/Lv2Contract.h"
#include "processor/DemoJuceFilter.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    constexpr int timeModeId = ParameterTable::numParameters;

    std::string toUtf8 (const TChar* text)
    {
        return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text)).toStdString();
    }

    /** The time mode a state document names: the timeMode attribute, jump without one. */
    int modeInState (const std::string& text)
    {
        const auto at = text.find ("timeMode=\"");
        if (at == std::string::npos)
            return TimeModeText::jump;
        const auto start = at + 10;
        const auto end = text.find ('"', start);
        return TimeModeText::indexOf (text.data() + start, end - start);
    }

    /** A parameter as a host lists it. */
    struct Listed
    {
        uint32_t id;
        std::string name;
        std::string symbol;     // the LV2 port symbol; empty elsewhere
        int steps;              // 0: any value
    };

    /** One instance of the plug-in through one format's entry point, as a
        host drives it. Values are the parameter's own (the time mode's 0 ... 2). */
    class Door
    {
    public:
        virtual ~Door() = default;
        /** The value parameters the host lists, in its order (VST3's program change left out). */
        virtual std::vector<Listed> list() = 0;
        virtual std::optional<std::string> text (uint32_t id, double value) = 0;
        virtual std::optional<double> value (uint32_t id, const std::string& text) = 0;
        /** The host's automation of one value, then a block. */
        virtual void automate (uint32_t id, double value) = 0;
        /** The host's value outside a block (VST3's controller, CLAP's
            params.flush, the LV2 UI's port event). */
        virtual void setOutside (uint32_t id, double value) = 0;
        /** The processor's state as the host keeps a session. */
        virtual std::string save() = 0;
        virtual bool restore (const std::string& session) = 0;
        /** The state document the processor writes now. */
        virtual std::string document() = 0;
        /** The value the host reads back for a parameter (none where the format has no such call). */
        virtual std::optional<double> readBack (uint32_t id) = 0;
    };

    class Vst3Door final : public Door
    {
    public:
        Vst3Door() : v (v3test::loadVst3 (rate, block)) { v->instance->prepareToPlay (rate, block); }

        std::vector<Listed> list() override
        {
            std::vector<Listed> listed;
            for (int32 i = 0; i < v->controller->getParameterCount(); ++i)
            {
                ParameterInfo info {};
                EXPECT_EQ (v->controller->getParameterInfo (i, info), kResultOk) << i;
                if ((info.flags & ParameterInfo::kIsProgramChange) == 0)
                    listed.push_back ({ info.id, toUtf8 (info.title), "", info.stepCount });
            }
            return listed;
        }

        std::optional<std::string> text (uint32_t id, double value) override
        {
            String128 text {};
            if (v->controller->getParamStringByValue (id, v->controller->plainParamToNormalized (id, value), text) != kResultOk)
                return std::nullopt;
            return toUtf8 (text);
        }

        std::optional<double> value (uint32_t id, const std::string& text) override
        {
            String128 wide {};
            const juce::String asString (text);   // holds the UTF-16 text read below
            const auto utf16 = asString.toUTF16();
            for (int i = 0; i < 127 && utf16[i] != 0; ++i)
                wide[i] = (TChar) utf16[i];
            ParamValue normalized = 0.0;
            if (v->controller->getParamValueByString (id, wide, normalized) != kResultOk)
                return std::nullopt;
            return v->controller->normalizedParamToPlain (id, normalized);
        }

        void automate (uint32_t id, double value) override
        {
            v3test::ParamChanges changes;
            const double normalized = id == (uint32_t) timeModeId ? value / 2.0 : value;
            changes.add (id, 0, normalized);
            EXPECT_EQ (v3test::processSilence (*v->processor, block, &changes), kResultOk);
        }

        void setOutside (uint32_t id, double value) override
        {
            v->controller->setParamNormalized (id, id == (uint32_t) timeModeId ? value / 2.0 : value);
        }

        std::string save() override
        {
            v3test::MemoryStream out;
            EXPECT_EQ (v->component->getState (&out), kResultOk);
            return out.text();
        }

        bool restore (const std::string& session) override
        {
            v3test::MemoryStream in (session);
            return v->component->setState (&in) == kResultOk;
        }

        std::string document() override { return save(); }

        std::optional<double> readBack (uint32_t id) override
        {
            return v->controller->normalizedParamToPlain (id, v->controller->getParamNormalized (id));
        }

        std::unique_ptr<v3test::LoadedVst3> v;
    };

    class ClapDoor final : public Door
    {
    public:
        ClapDoor() { EXPECT_TRUE (clap->activate (rate, block)); }

        std::vector<Listed> list() override
        {
            std::vector<Listed> listed;
            for (uint32_t i = 0; i < clap->parameterCount(); ++i)
            {
                const auto info = clap->parameterInfo (i);
                EXPECT_TRUE (info) << i;
                const bool stepped = (info->flags & clap::paramIsStepped) != 0;
                listed.push_back ({ info->id, info->name, "", stepped ? (int) (info->max_value - info->min_value) : 0 });
            }
            return listed;
        }

        std::optional<std::string> text (uint32_t id, double value) override { return clap->valueToText (id, value); }
        std::optional<double> value (uint32_t id, const std::string& text) override { return clap->textToValue (id, text); }

        void automate (uint32_t id, double value) override
        {
            std::vector<float> out (2 * block, 0.0f);
            float* outs[2] = { out.data(), out.data() + block };
            clap->process (outs, outs, block, { { 0, id, value } });
        }

        void setOutside (uint32_t id, double value) override { clap->flush ({ { 0, id, value } }); }

        std::string save() override
        {
            const auto bytes = clap->saveState();
            EXPECT_TRUE (bytes);
            return bytes ? std::string (bytes->begin(), bytes->end()) : std::string();
        }

        bool restore (const std::string& session) override
        {
            return clap->loadState (std::vector<uint8_t> (session.begin(), session.end()));
        }

        std::string document() override { return save(); }
        std::optional<double> readBack (uint32_t id) override { return clap->parameterValue (id); }

        std::unique_ptr<qvhost::ClapHostInstance> clap = claptest::makeClap();
    };

    class Lv2Door final : public Door
    {
    public:
        Lv2Door() { EXPECT_TRUE (instance.valid()); }

        std::vector<Listed> list() override
        {
            std::vector<Listed> listed;
            const auto* plugin = world.plugin;
            const auto* control = world.uri (LV2_CORE__ControlPort);
            for (uint32_t p = 0; p < lilv_plugin_get_num_ports (plugin); ++p)
            {
                const auto* port = lilv_plugin_get_port_by_index (plugin, p);
                if (! lilv_port_is_a (plugin, port, control))
                    continue;
                LilvNode* name = lilv_port_get_name (plugin, port);
                LilvScalePoints* points = lilv_port_get_scale_points (plugin, port);
                const bool toggle = lilv_port_has_property (plugin, port, world.uri (LV2_CORE__toggled));
                const int steps = toggle ? 1 : points != nullptr ? (int) lilv_scale_points_size (points) - 1 : 0;
                listed.push_back ({ p - 5, lilv_node_as_string (name), lilv_node_as_string (lilv_port_get_symbol (plugin, port)), steps });
                lilv_node_free (name);
                lilv_scale_points_free (points);
            }
            return listed;
        }

        /** The port's scale point labels: the texts an LV2 host shows. */
        std::optional<std::string> text (uint32_t id, double value) override
        {
            const auto* port = lilv_plugin_get_port_by_index (world.plugin, 5 + id);
            LilvScalePoints* points = lilv_port_get_scale_points (world.plugin, port);
            std::optional<std::string> found;
            LILV_FOREACH (scale_points, i, points)
            {
                const auto* point = lilv_scale_points_get (points, i);
                if (lilv_node_as_float (lilv_scale_point_get_value (point)) == (float) value)
                    found = lilv_node_as_string (lilv_scale_point_get_label (point));
            }
            lilv_scale_points_free (points);
            return found;
        }

        std::optional<double> value (uint32_t id, const std::string& text) override
        {
            const auto* port = lilv_plugin_get_port_by_index (world.plugin, 5 + id);
            LilvScalePoints* points = lilv_port_get_scale_points (world.plugin, port);
            std::optional<double> found;
            LILV_FOREACH (scale_points, i, points)
            {
                const auto* point = lilv_scale_points_get (points, i);
                if (text == lilv_node_as_string (lilv_scale_point_get_label (point)))
                    found = lilv_node_as_float (lilv_scale_point_get_value (point));
            }
            lilv_scale_points_free (points);
            return found;
        }

        void automate (uint32_t id, double value) override
        {
            instance.controls[id] = (float) value;
            std::vector<float> silence (block, 0.0f), outL (block), outR (block);
            instance.run (silence.data(), silence.data(), outL.data(), outR.data(), block);
        }

        void setOutside (uint32_t id, double value) override { access().applyParameterValue ((int) id, (float) value); }

        /** What the UI binary finds behind instance-access. */
        Lv2InstanceAccess& access() { return *static_cast<Lv2InstanceAccess*> (instance.handle()); }

        std::string save() override { return instance.saveLilvState(); }

        /** Restored, then a block as a running host gives one: it takes the
            ports the restore set as they are. */
        bool restore (const std::string& session) override
        {
            if (! instance.restoreLilvState (session))
                return false;
            std::vector<float> silence (block, 0.0f), outL (block), outR (block);
            instance.run (silence.data(), silence.data(), outL.data(), outR.data(), block);
            return true;
        }
        std::string document() override { return instance.programStateText(); }

        /** The port's value as the host holds it. */
        std::optional<double> readBack (uint32_t id) override { return instance.controls[id]; }

        qvlv2::Lv2World world;
        qvlv2::Lv2Instance instance { world, rate };
    };

    struct Format
    {
        const char* name;
        std::function<std::unique_ptr<Door>()> open;
    };

    const Format formats[] = {
        { "VST3", [] { return std::unique_ptr<Door> (new Vst3Door()); } },
        { "CLAP", [] { return std::unique_ptr<Door> (new ClapDoor()); } },
        { "LV2", [] { return std::unique_ptr<Door> (new Lv2Door()); } },
    };
}

TEST (HostParameterList, TheTableKeepsItsPlacesAndTheTimeModeComesAfterIt)
{
    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        auto door = format.open();
        const auto listed = door->list();
        ASSERT_EQ (listed.size(), (size_t) ParameterTable::numParameters + 1);

        for (int i = 0; i < ParameterTable::numParameters; ++i)
        {
            const auto& row = ParameterTable::rows[i];
            EXPECT_EQ (listed[(size_t) i].id, (uint32_t) i) << row.identifier;
            EXPECT_EQ (listed[(size_t) i].name, row.fullName);
            EXPECT_EQ (listed[(size_t) i].steps, row.kind == ParameterTable::Kind::toggle ? 1 : 0) << row.identifier;
            if (! listed[(size_t) i].symbol.empty())
                EXPECT_EQ (listed[(size_t) i].symbol, row.identifier);
        }

        const auto& mode = listed.back();
        EXPECT_EQ (mode.id, (uint32_t) timeModeId);
        EXPECT_EQ (mode.name, "Time mode");
        EXPECT_EQ (mode.steps, 2);
        if (! mode.symbol.empty())
            EXPECT_EQ (mode.symbol, "timeMode");

        for (int m = 0; m < TimeModeText::count; ++m)
        {
            EXPECT_EQ (door->text (mode.id, m), std::optional<std::string> (TimeModeText::display[m])) << m;
            EXPECT_EQ (door->value (mode.id, TimeModeText::display[m]), std::optional<double> (m)) << m;
        }
    }

    // The VST 2.4 module keeps its 36.
    qvhost::PluginInstance vst2 (qvhost::VstModule::load (claptest::vstPath()), rate, block);
    EXPECT_EQ (vst2.numParameters(), ParameterTable::numParameters);
}

TEST (HostParameterList, TheHostsTimeModeSetsTheProcessorsAndASessionKeepsIt)
{
    // The host's values in turn, and the mode each leaves: held to the range,
    // at the nearest mode; a value that is not finite changes nothing.
    struct Step
    {
        double value;
        int mode;
    };
    const Step steps[] = { { 1.0, 1 }, { 2.0, 2 }, { 0.0, 0 }, { 1.4, 1 }, { 7.0, 2 },
                           { std::numeric_limits<double>::quiet_NaN(), 2 }, { -3.0, 0 }, { 1.6, 2 } };

    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        auto door = format.open();
        const std::string jumpState = door->document();
        EXPECT_EQ (jumpState.find ("timeMode"), std::string::npos);

        for (const bool inBlock : { true, false })
            for (const auto& step : steps)
            {
                if (inBlock)
                    door->automate (timeModeId, step.value);
                else
                    door->setOutside (timeModeId, step.value);
                EXPECT_EQ (modeInState (door->document()), step.mode) << step.value << (inBlock ? " in a block" : " outside");
            }

        // A session saved in fade reopens in fade, and the host reads it back.
        door->automate (timeModeId, 1.0);
        const std::string session = door->save();
        auto reopened = format.open();
        ASSERT_TRUE (reopened->restore (session));
        EXPECT_EQ (modeInState (reopened->document()), 1);
        EXPECT_EQ (reopened->readBack (timeModeId), std::optional<double> (1.0));

        // Back to jump: the state is the one written before the mode existed, byte for byte.
        reopened->automate (timeModeId, 0.0);
        EXPECT_EQ (reopened->document(), jumpState);
    }
}

// The editor's menu choice reaches the LV2 host as the UI's port write of the
// time mode, bracketed as one gesture (the UI turns these into ui:touch and
// the port write); the processor holds the mode already.
TEST (HostParameterList, AChoiceFromTheEditorsMenuReachesTheLv2HostAsOneGesture)
{
    struct Sink final : Lv2GestureSink
    {
        std::vector<std::string> calls;
        void parameterChanged (int index, float value) override
        {
            calls.push_back ("value " + std::to_string (index) + "=" + std::to_string ((int) value));
        }
        void gestureBegin() override { calls.push_back ("begin"); }
        void gestureEnd() override { calls.push_back ("end"); }
    };

    Lv2Door door;
    Sink sink;
    door.access().setGestureSink (&sink);
    EditorLink& editorSide = door.access().processor();
    editorSide.chooseTimeMode (2);
    door.access().setGestureSink (nullptr);

    EXPECT_EQ (sink.calls, (std::vector<std::string> { "begin", "value 36=2", "end" }));
    EXPECT_EQ (modeInState (door.document()), 2);
}
