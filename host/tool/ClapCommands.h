#pragma once
#include "host/tool/ParameterSettings.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace qvhost
{

/** What `qvhost render` was asked, for a CLAP module (MODULE named *.clap). */
struct ClapRenderRequest
{
    std::string modulePath, inputPath, outputPath;
    int outputMajor = 0;
    std::optional<int> sampleBits;
    int32_t blockSize = 512;
    std::vector<ParameterSetting> parameters;
    std::optional<std::string> statePath;
    double tempo = 120.0;
    int32_t timeSigNumerator = 4, timeSigDenominator = 4;
    bool playing = false;
    double tailSeconds = 0.0;
    std::optional<int> timeMode;     // set in the state after the parameters
};

/** Renders IN through the CLAP module's plug-in as `qvhost render` does through a VST
    module: the state first (a program chunk file or the plug-in's own state), then the
    parameters, through params.flush; the transport of the options with every process call. */
int renderThroughClap (const ClapRenderRequest& request);

/** `qvhost info` for a CLAP module: the descriptor, the extensions, ports, latency and every
    parameter with its range, default, flags, value and value text. */
void printClapInfo (const std::string& modulePath, std::ostream& out);

} // namespace qvhost
