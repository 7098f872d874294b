// Writes the bundle's Contents/Resources/moduleinfo.json: what the factory
// tells a host once loaded (factory info, the one class), plus the list of
// older classes this one stands in for, so hosts can list the plug-in and
// offer it for projects holding the VST 2.4 module without loading it.
// The text is plain JSON (a subset of the JSON5 the format allows), written
// from the same identity the factory answers with.
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/vsttypes.h"

#include "core/PluginIdentity.h"
#include "vst3/Vst3Identity.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
    std::string quoted (const std::string& text)
    {
        std::string out = "\"";
        for (char c : text)
        {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }

    std::string subCategoryList (const std::string& categories)
    {
        std::string out = "[";
        size_t start = 0;
        for (;;)
        {
            const size_t bar = categories.find ('|', start);
            out += (start > 0 ? ", " : "") + quoted (categories.substr (start, bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        return out + "]";
    }

    std::string moduleInfo()
    {
        const std::string version = std::to_string (PluginIdentity::versionMajor) + "." + std::to_string (PluginIdentity::versionMinor)
                                    + "." + std::to_string (PluginIdentity::versionPatch);
        const std::string cid = Vst3Identity::processorClassIdText;
        std::ostringstream json;
        json << "{\n"
             << "  \"Name\": \"QV-DelayTX\",\n"
             << "  \"Version\": " << quoted (version) << ",\n"
             << "  \"Factory Info\": {\n"
             << "    \"Vendor\": " << quoted (PluginIdentity::vendor) << ",\n"
             << "    \"URL\": " << quoted (Vst3Identity::vendorUrl) << ",\n"
             << "    \"E-Mail\": \"\",\n"
             << "    \"Flags\": {\n"
             << "      \"Unicode\": false,\n"
             << "      \"Classes Discardable\": false,\n"
             << "      \"Component Non Discardable\": false\n"
             << "    }\n"
             << "  },\n"
             // The processor's class ID is the one derived from the VST 2.4
             // module's unique ID and name: the class replaces that module.
             << "  \"Compatibility\": [\n"
             << "    {\n"
             << "      \"New\": " << quoted (cid) << ",\n"
             << "      \"Old\": [" << quoted (cid) << "]\n"
             << "    }\n"
             << "  ],\n"
             << "  \"Classes\": [\n"
             << "    {\n"
             << "      \"CID\": " << quoted (cid) << ",\n"
             << "      \"Category\": " << quoted (kVstAudioEffectClass) << ",\n"
             << "      \"Name\": " << quoted (PluginIdentity::name) << ",\n"
             << "      \"Vendor\": " << quoted (PluginIdentity::vendor) << ",\n"
             << "      \"Version\": " << quoted (version) << ",\n"
             << "      \"SDKVersion\": " << quoted (kVstVersionString) << ",\n"
             << "      \"Sub Categories\": " << subCategoryList (Vst3Identity::category) << ",\n"
             << "      \"Class Flags\": 0,\n"
             << "      \"Cardinality\": " << (int) Steinberg::PClassInfo::kManyInstances << ",\n"
             << "      \"Snapshots\": []\n"
             << "    }\n"
             << "  ]\n"
             << "}\n";
        return json.str();
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: qv-vst3-moduleinfo OUTPUT.json\n");
        return 2;
    }

    const std::string text = moduleInfo();
    {
        // Left alone when it already says this, so the bundle's time stays.
        std::ifstream existing (argv[1], std::ios::binary);
        std::stringstream old;
        old << existing.rdbuf();
        if (existing && old.str() == text)
            return 0;
    }
    std::ofstream out (argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (! out)
    {
        std::fprintf (stderr, "qv-vst3-moduleinfo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
