/*
 * Loads the built module for each test, creates and opens one instance at 44100 Hz with 512-frame
 * blocks, and releases both afterwards. It also gives the tests a helper that reads a string
 * answer to an opcode.
 */
#pragma once
#include <gtest/gtest.h>
#include "host/PluginInstance.h"
#include "host/VstModule.h"
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace qvtest
{
inline std::string modulePath()
{
    const char* dir = std::getenv ("QV_BUILD_DIR");
    /* QV_BUILD_DIR overrides the build directory compiled in as QV_TEST_BUILD_DIR, and the module
       file name is appended to whichever is used. */
    return std::string (dir != nullptr ? dir : QV_TEST_BUILD_DIR) + "/QV-DelayTX.so";
}

/** One instance of the real module, opened like a host opens it. */
class ModuleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = qvhost::VstModule::load (modulePath());
        plugin = std::make_unique<qvhost::PluginInstance> (module, 44100.0, 512);
        plugin->open();
    }

    void TearDown() override
    {
        /* The instance goes first, so its effect is closed while the library is still loaded; the
           module's reset then drops the last owner. */
        plugin.reset();
        module.reset();
    }

    std::string text (int32_t opcode, int32_t index = 0)
    {
        char buffer[256];
        /* The non-zero fill means an empty result can only come from a terminator that the plug-in
           itself wrote. */
        std::memset (buffer, 0x55, sizeof (buffer));
        plugin->dispatch (opcode, index, 0, buffer);
        return std::string (buffer);
    }

    std::shared_ptr<qvhost::VstModule> module;
    std::unique_ptr<qvhost::PluginInstance> plugin;
};
}
