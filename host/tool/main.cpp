// qvhost: the project's own VST 2.4 host on the command line.
#include "host/tool/CommandLine.h"
#include "host/tool/Commands.h"
#include "host/HostError.h"
#include "core/PluginIdentity.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

using namespace qvhost;

namespace
{
    // New subcommands go here; each brings its own synopsis, help and run function.
    const Command* const commands[] = { &infoCommand, &chunkCommand, &presetCommand, &renderCommand, &editorCommand };

    // Looks for an exact, case-sensitive match against the table's names and returns nullptr when
    // none matches, which the callers turn into a UsageError.
    const Command* findCommand (const std::string& name)
    {
        for (const Command* command : commands)
            if (name == command->name)
                return command;
        return nullptr;
    }

    // With no arguments the overview goes to stderr and the exit status is the usage status. An
    // explicit help request sends it to stdout with status 0.
    void printOverview (std::ostream& out)
    {
        out << "usage: qvhost COMMAND [ARGUMENTS]\n"
               "\n"
               "Loads a VST 2.4 module (a LinuxVST .so file) and works with it.\n"
               "\n"
               "commands:\n";
        for (const Command* command : commands)
            out << "  " << command->synopsis << "\n";
        out << "  help [COMMAND]                       this text, or the options of COMMAND\n"
               "  --version                            the release this qvhost belongs to\n"
               "\n"
               "'qvhost COMMAND --help' shows the options of COMMAND.\n"
               "exit status: 0 done, 1 failed, 2 bad command line, 3 a --verify found a difference (chunk set, preset load)\n";
    }
}

int main (int argc, char** argv)
{
    // Skips argv[0], so arguments.front() is the command name.
    std::vector<std::string> arguments (argv + 1, argv + argc);

    // Past a file-size limit a write should fail (and the half-written output be removed)
    // rather than the process being killed with the temporary file left behind.
    std::signal (SIGXFSZ, SIG_IGN);

    try
    {
        if (arguments.empty())
        {
            printOverview (std::cerr);
            return exitUsage;
        }

        const std::string& name = arguments.front();
        if (name == "--version" || name == "version")
        {
            // The check on extra arguments is inside the try block, so the UsageError becomes exit
            // status exitUsage.
            if (arguments.size() > 1)
                throw UsageError ("--version takes no arguments");
            std::cout << "qvhost " << PluginIdentity::versionMajor << "." << PluginIdentity::versionMinor << "."
                      << PluginIdentity::versionPatch << " (" << PluginIdentity::name << " by " << PluginIdentity::vendor
                      << ")\n";
            return exitOk;
        }
        if (name == "help" || name == "--help" || name == "-h")
        {
            if (arguments.size() > 1)
            {
                // With a command name, "help X" prints that command's help text. An unknown name
                // is a usage error, not an empty page.
                const Command* command = findCommand (arguments[1]);
                if (command == nullptr)
                    throw UsageError ("unknown command '" + arguments[1] + "'");
                std::cout << command->help;
            }
            else
            {
                printOverview (std::cout);
            }
            return exitOk;
        }

        const Command* command = findCommand (name);
        if (command == nullptr)
            throw UsageError ("unknown command '" + name + "' (try 'qvhost help')");

        // The command gets only the arguments after its name, and its return value becomes the
        // process exit status, including the --verify status.
        return command->run (std::vector<std::string> (arguments.begin() + 1, arguments.end()));
    }
    catch (const UsageError& e)
    {
        // UsageError is caught before HostError and std::exception, so a bad command line exits
        // with exitUsage even if it derives from one of those types.
        std::cerr << "qvhost: " << e.what() << "\n";
        return exitUsage;
    }
    catch (const HostError& e)
    {
        std::cerr << "qvhost: " << e.what() << "\n";
        return exitFailure;
    }
    catch (const std::exception& e)
    {
        // Any other standard exception, such as std::bad_alloc, is printed with the same prefix
        // and counts as a failure instead of ending the process uncaught.
        std::cerr << "qvhost: " << e.what() << "\n";
        return exitFailure;
    }
}
