/*
 * Command-line entry of the host tool: the arguments after the program name are parsed into
 * HostOptions, help is printed on request, and otherwise runHost does the work with JUCE
 * initialised. Errors go to stderr; exits 2 for bad arguments, 1 when the run fails, else 0.
 */
#include "tools/host/HostOptions.h"
#include "tools/host/HostRun.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

void printError (const juce::String& message)
{
    std::cerr << "tallowfen_host: " << message << std::endl;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    HostOptions options;
    if (const auto parsed = HostOptions::parse (arguments, options); parsed.failed())
    {
        printError (parsed.getErrorMessage());
        return exitUsage;
    }

    if (options.showHelp)
    {
        std::cout << HostOptions::getUsage();
        return 0;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    if (const auto outcome = runHost (options, std::cout); outcome.failed())
    {
        printError (outcome.getErrorMessage());
        return exitFailure;
    }

    return 0;
}
