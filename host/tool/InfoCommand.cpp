/*
 * Runs `qvhost info`. The module path alone decides the route: a CLAP module goes to
 * printClapInfo. Otherwise one effect is opened and its identity, parameters and programs are
 * printed in that order, then it is closed. infoCommand registers the name, summary, help and
 * runner.
 */
#include "host/tool/ClapCommands.h"
#include "host/tool/CommandLine.h"
#include "host/tool/Commands.h"
#include "host/tool/ModuleReport.h"
#include "host/ClapHost.h"
#include "host/PluginInstance.h"

#include <iostream>

namespace qvhost
{

static int runInfo (const std::vector<std::string>& arguments)
{
    // The command has no options; only --help and the single MODULE positional are accepted.
    CommandLine line (arguments, {});
    if (line.wantsHelp())
    {
        std::cout << infoCommand.help;
        return exitOk;
    }
    line.expectPositionals ({ "MODULE" });

    // Chosen by the path (a *.clap name per the help), before anything is loaded.
    if (isClapModulePath (line.positionals()[0]))
    {
        printClapInfo (line.positionals()[0], std::cout);
        return exitOk;
    }

    auto instance = openModule (line.positionals()[0]);
    printIdentity (*instance, std::cout);
    printParameters (*instance, std::cout);
    printPrograms (*instance, std::cout);
    // Closed explicitly before returning, after all output is written.
    instance->close();
    return exitOk;
}

const Command infoCommand {
    "info",
    "info MODULE                          identity, flags, channels, parameters and programs",
    "usage: qvhost info MODULE\n"
    "\n"
    "Loads MODULE, makes one effect and prints its identity (effect name, vendor, product,\n"
    "vendor version, unique id as four characters and as a number, version, VST version,\n"
    "category), its flags decoded, its input and output counts, every parameter (index,\n"
    "name, display text, label, value) and every program name.\n"
    "A MODULE named *.clap is loaded as a CLAP module: its plug-in's description, extensions,\n"
    "ports, latency and parameters (range, default, steps, value and value text).\n",
    runInfo,
};

} // namespace qvhost
