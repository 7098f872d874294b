#pragma once
#include "host/ClapHost.h"
#include "host/PluginInstance.h"
#include "host/VstModule.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The CLAP module and the VST 2.4 module as they were built, each loaded
// through its real entry point by the project's host library.
namespace claptest
{
    inline std::string buildDir()
    {
        const char* dir = std::getenv ("QV_BUILD_DIR");
        return dir != nullptr ? dir : QV_TEST_BUILD_DIR;
    }

    inline std::string clapPath() { return buildDir() + "/QV-DelayTX.clap"; }
    inline std::string vstPath() { return buildDir() + "/QV-DelayTX.so"; }

    inline std::unique_ptr<qvhost::ClapHostInstance> makeClap()
    {
        return std::make_unique<qvhost::ClapHostInstance> (qvhost::ClapModule::load (clapPath()));
    }

    inline std::unique_ptr<qvhost::PluginInstance> makeVst (double rate, int32_t block)
    {
        auto vst = std::make_unique<qvhost::PluginInstance> (qvhost::VstModule::load (vstPath()), rate, block);
        vst->open();
        return vst;
    }

    /** Two channels of plucks: decaying noise bursts with silence between, the same every run. */
    inline std::vector<std::vector<float>> plucks (int frames, int period = 9000)
    {
        std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) frames));
        uint32_t state = 12345;
        for (int i = 0; i < frames; ++i)
        {
            const int inBurst = i % period;
            const float envelope = inBurst < 2000 ? 1.0f - (float) inBurst / 2000.0f : 0.0f;
            for (auto& channel : channels)
            {
                state = state * 1664525u + 1013904223u;
                channel[(size_t) i] = envelope * ((float) (state >> 8) / 8388608.0f - 1.0f) * 0.5f;
            }
        }
        return channels;
    }

    /** A parameter by its identifier in the table. */
    struct Setting
    {
        int index;
        float value;
    };
}
