/*
 * Turns the command-line arguments into `HostOptions`. `parse` resets the options and walks the
 * arguments with `ArgumentReader`, and each value is checked as it is read. The first error ends
 * parsing and is returned. Only after every argument has been read does `checkConsistency` check
 * the options against each other, so the order of options does not matter. `getUsage` holds the
 * help text.
 */
#include "tools/host/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
bool parseNumber (const juce::String& text, double& result)
{
    // Surrounding whitespace is accepted. An empty or blank string is not a number.
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return false;

    char* end = nullptr;
    errno = 0;
    const double value = std::strtod (utf8.c_str(), &end);
    // Rejects range errors, trailing text such as "48k", and "inf" or "nan", which strtod accepts
    // as text but which are not finite.
    if (errno != 0 || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return false;

    result = value;
    return true;
}

bool parseWholeNumber (const juce::String& text, int minimum, int maximum, int& result)
{
    double value = 0.0;
    // "2.0" counts as 2 and "2.5" is rejected. Both bounds are inclusive, so the cast below cannot
    // overflow.
    if (! parseNumber (text, value) || value != std::floor (value) || value < minimum || value > maximum)
        return false;

    result = (int) value;
    return true;
}

juce::File fileFromArgument (const juce::String& path)
{
    // A relative path is resolved against the working directory at the time of parsing.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Walks the arguments; each option takes its value from the next argument.
class ArgumentReader
{
public:
    // Keeps a reference, so the array must outlive the reader.
    explicit ArgumentReader (const juce::StringArray& argumentsToRead) : arguments (argumentsToRead) {}

    bool hasMore() const { return index < arguments.size(); }
    juce::String next() { return arguments[index++]; }

    // The next argument is always taken as the value, even when it looks like an option, e.g. "-o
    // --bypass" names a file "--bypass".
    juce::Result value (const juce::String& option, juce::String& result)
    {
        if (! hasMore())
            return juce::Result::fail ("option " + option + " needs a value");

        result = next();
        if (result.isEmpty())
            return juce::Result::fail ("option " + option + " has an empty value");

        return juce::Result::ok();
    }

    juce::Result file (const juce::String& option, juce::File& result)
    {
        juce::String path;
        auto outcome = value (option, path);
        // The file is assigned only on success, so a failed option leaves the field at its
        // default.
        if (outcome.wasOk())
            result = fileFromArgument (path);
        return outcome;
    }

    juce::Result wholeNumber (const juce::String& option, int minimum, int maximum, int& result)
    {
        juce::String text;
        auto outcome = value (option, text);
        if (outcome.failed())
            return outcome;

        if (! parseWholeNumber (text, minimum, maximum, result))
            return juce::Result::fail ("option " + option + " needs a whole number from " + juce::String (minimum)
                                       + " to " + juce::String (maximum) + ", not '" + text + "'");
        return juce::Result::ok();
    }

private:
    const juce::StringArray& arguments;
    int index = 0;
};

// Splits at the first '='. The ID is trimmed, and `parseNumber` trims the value, so "mix = 0.5"
// gives ID "mix" and 0.5. A value containing another '=' fails as not a number.
juce::Result parseParameterValue (const juce::String& assignment, HostOptions::ParameterValue& result)
{
    if (! assignment.contains ("="))
        return juce::Result::fail ("--set needs ID=VALUE, not '" + assignment + "'");

    const auto paramID = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false);
    if (paramID.isEmpty())
        return juce::Result::fail ("--set needs a parameter ID before '=' in '" + assignment + "'");

    double value = 0.0;
    if (! parseNumber (valueText, value))
        return juce::Result::fail ("value of parameter " + paramID + " is not a number: '" + valueText + "'");

    // The range is inclusive, so 0 and 1 themselves are accepted.
    if (value < 0.0 || value > 1.0)
        return juce::Result::fail ("value of parameter " + paramID + " is out of range 0..1: " + valueText.trim());

    result = { paramID, (float) value };
    return juce::Result::ok();
}

juce::Result checkConsistency (const HostOptions& options)
{
    // `--help` skips every other check, so it works on its own.
    if (options.showHelp)
        return juce::Result::ok();

    if (! options.runsRealInstance() && ! options.describe)
        return juce::Result::fail ("nothing to do: give -o FILE, --state-out FILE or --describe");

    // An input file counts as given when it differs from a default-constructed `File`.
    if (options.phraseChannelsGiven && options.inputFile != juce::File())
        return juce::Result::fail ("--channels is for the test phrase; an input file brings its own channels");

    // Zero means no oversize blocks, so e.g. --block 512 with --oversize 512 is rejected.
    if (options.oversizeBlockSize != 0 && options.oversizeBlockSize <= options.blockSize)
        return juce::Result::fail ("--oversize " + juce::String (options.oversizeBlockSize)
                                   + " must be larger than the block size " + juce::String (options.blockSize));

    // The first test keeps two unset files from counting as the same file.
    if (options.outputFile != juce::File() && options.outputFile == options.stateOutFile)
        return juce::Result::fail ("-o and --state-out name the same file: " + options.outputFile.getFullPathName());

    return juce::Result::ok();
}
} // namespace

juce::Result HostOptions::parse (const juce::StringArray& arguments, HostOptions& options)
{
    // Reset first, so every option not given keeps its default, whatever the caller passed in.
    options = HostOptions();
    ArgumentReader reader (arguments);

    while (reader.hasMore())
    {
        const auto option = reader.next();
        auto outcome = juce::Result::ok();

        if (option == "-i" || option == "--input")
            outcome = reader.file (option, options.inputFile);
        else if (option == "-o" || option == "--output")
            outcome = reader.file (option, options.outputFile);
        else if (option == "--pcm24")
            options.pcm24 = true;
        else if (option == "--rate")
        {
            juce::String text;
            outcome = reader.value (option, text);
            // The value goes into `sampleRate` before the range check, but an out-of-range value
            // makes `parse` return the failure at once.
            if (outcome.wasOk() && ! (parseNumber (text, options.sampleRate) && options.sampleRate >= HostOptions::minSampleRate
                                      && options.sampleRate <= HostOptions::maxSampleRate))
                outcome = juce::Result::fail ("option --rate needs a sample rate from 8000 to 768000 Hz, not '" + text + "'");
            // Set even when the value was bad. Parsing then stops anyway.
            options.sampleRateGiven = true;
        }
        else if (option == "--channels")
        {
            outcome = reader.wholeNumber (option, 1, 2, options.phraseChannels);
            options.phraseChannelsGiven = true;
        }
        else if (option == "--block")
            outcome = reader.wholeNumber (option, 1, maxBlockSize, options.blockSize);
        else if (option == "--oversize")
            outcome = reader.wholeNumber (option, 2, maxOversizeBlockSize, options.oversizeBlockSize);
        else if (option == "--oversize-mode")
        {
            juce::String mode;
            outcome = reader.value (option, mode);
            // With no value the mode is empty and matches neither name, and the earlier "needs a
            // value" failure is kept.
            if (mode == "reprepare")
                options.oversizeMode = OversizeMode::reprepare;
            else if (mode == "direct")
                options.oversizeMode = OversizeMode::direct;
            else if (outcome.wasOk())
                outcome = juce::Result::fail ("option --oversize-mode needs 'reprepare' or 'direct', not '" + mode + "'");
        }
        else if (option == "--bypass")
            options.bypass = true;
        else if (option == "--set")
        {
            juce::String assignment;
            ParameterValue parameterValue;
            outcome = reader.value (option, assignment);
            if (outcome.wasOk())
                outcome = parseParameterValue (assignment, parameterValue);
            // Each --set is appended in order, and a repeated ID is kept twice.
            if (outcome.wasOk())
                options.parameterValues.add (parameterValue);
        }
        else if (option == "--preset")
            outcome = reader.file (option, options.presetFile);
        else if (option == "--state-in")
            outcome = reader.file (option, options.stateInFile);
        else if (option == "--state-out")
            outcome = reader.file (option, options.stateOutFile);
        else if (option == "--editor")
            options.openEditor = true;
        else if (option == "--base-folder")
            outcome = reader.file (option, options.baseFolder);
        else if (option == "--no-news")
            options.noNews = true;
        else if (option == "--describe")
            options.describe = true;
        else if (option == "-h" || option == "--help")
            options.showHelp = true;
        else
            outcome = juce::Result::fail ("unknown option '" + option + "' (see --help)");

        // Stops at the first failing option, so later arguments are never read.
        if (outcome.failed())
            return outcome;
    }

    return checkConsistency (options);
}

juce::String HostOptions::getUsage()
{
    return "Usage: tallowfen_host [options]\n"
           "Renders audio through the Tallowfen processor the way a plug-in host drives it.\n"
           "\n"
           "  -i, --input FILE      WAV to process (1 or 2 channels); without it, the built-in test phrase\n"
           "  -o, --output FILE     WAV to write, 32-bit float (replaced only when the render succeeds)\n"
           "      --pcm24           write 24-bit PCM instead\n"
           "      --rate HZ         sample rate of the test phrase (default 48000); must match an input file\n"
           "      --channels N      channels of the test phrase, 1 or 2 (default 2); not with -i\n"
           "      --block N         block size the host prepares (default 512)\n"
           "      --oversize N      every second block has N samples, more than prepared\n"
           "      --oversize-mode M 'reprepare' (prepareToPlay first, default) or 'direct'\n"
           "      --bypass          every block goes through processBlockBypassed\n"
           "      --set ID=VALUE    parameter by ID, normalised 0..1 (repeatable)\n"
           "      --preset FILE     load a preset file before processing\n"
           "      --state-in FILE   restore host state before processing\n"
           "      --state-out FILE  save host state after processing\n"
           "      --editor          create and destroy the editor while processing\n"
           "      --base-folder DIR folder that holds the maker's settings and presets\n"
           "      --no-news         make no news request\n"
           "      --describe        print the plug-in's identity and parameters\n"
           "  -h, --help            this text\n";
}
