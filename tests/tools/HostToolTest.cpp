#include "engine/AudioPath.h"
#include "support/HostileDocuments.h"
#include "support/TestEnvironment.h"
#include "tools/signal/TestPhrase.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <sys/stat.h>

namespace
{
constexpr int hostTimeoutMs = 120000;

struct HostRun
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

// Reaches the framework's XML-to-binary reader to look inside a saved state.
struct StateChunkFormat : juce::AudioProcessor
{
    using juce::AudioProcessor::getXmlFromBinary;
};

void writeWav (const juce::File& file, int numChannels, double sampleRate, int bits, int numSamples,
               const std::function<float (int, int)>& signal)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, signal (ch, i));

    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, numSamples));
}

// A WAV header of our own making, for formats the framework's writer does not produce.
void writeRawWav (const juce::File& file, int formatTag, int numChannels, int sampleRate, int bits, int dataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) formatTag);
    out.writeShort ((short) numChannels);
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * numChannels * ((bits + 7) / 8));
    out.writeShort ((short) (numChannels * ((bits + 7) / 8)));
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    out.writeRepeatedByte (0, (size_t) dataBytes);
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    auto reader = openWav (file);
    juce::AudioBuffer<float> buffer;
    if (reader != nullptr)
    {
        buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    }
    return buffer;
}

// Hidden files included: the host's temporary files are hidden.
juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (entry.getFileName());
    names.sort (false);
    return names;
}

class HostTool : public testing::Test
{
protected:
    // With a file size limit (in 512-byte blocks) every write beyond it fails, as on a full disk.
    HostRun runHost (juce::StringArray arguments, int fileSizeLimitBlocks = 0) const
    {
        arguments.insert (0, TALLOWFEN_HOST_BINARY);
        arguments.addArray ({ "--base-folder", base.getFullPathName(), "--no-news" });

        if (fileSizeLimitBlocks > 0)
        {
            const auto script = "trap '' XFSZ; ulimit -f " + juce::String (fileSizeLimitBlocks) + "; exec \"$0\" \"$@\"";
            juce::StringArray wrapped { "/bin/sh", "-c", script };
            wrapped.addArray (arguments);
            arguments = wrapped;
        }

        HostRun run;
        juce::ChildProcess process;
        if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return run;

        run.output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (hostTimeoutMs))
            run.exitCode = (int) process.getExitCode();
        return run;
    }

    // For inputs that could make the host wait for ever: a host still running after the limit is
    // ended, and the run counts as not finished (exit code 124).
    HostRun runHostWithin (int seconds, const juce::StringArray& arguments) const
    {
        juce::StringArray wrapped { "timeout", "-s", "KILL", juce::String (seconds), TALLOWFEN_HOST_BINARY };
        wrapped.addArray (arguments);
        wrapped.addArray ({ "--base-folder", base.getFullPathName(), "--no-news" });

        HostRun run;
        juce::ChildProcess process;
        if (! process.start (wrapped, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return run;

        run.output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (hostTimeoutMs))
            run.exitCode = (int) process.getExitCode();
        return run;
    }

    juce::File file (const juce::String& name) const { return temp.folder.getChildFile (name); }
    static juce::String path (const juce::File& f) { return f.getFullPathName(); }

    TemporaryFolder temp;
    juce::File base = temp.folder.getChildFile ("base");
};
} // namespace

TEST_F (HostTool, BadInputFailsWithOneLineAndLeavesTheOutputAlone)
{
    constexpr double rate = 44100.0;
    const auto sine = [] (int, int i) { return 0.25f * std::sin (0.05f * (float) i); };

    writeWav (file ("stereo.wav"), 2, rate, 16, 4410, sine);
    writeWav (file ("three.wav"), 3, rate, 16, 4410, sine);
    writeRawWav (file ("twelve-bit.wav"), 1, 1, 44100, 12, 3000);
    writeRawWav (file ("double.wav"), 3, 1, 44100, 64, 8000);
    writeRawWav (file ("alaw.wav"), 6, 1, 44100, 8, 1000);
    writeRawWav (file ("empty.wav"), 1, 2, 44100, 16, 0);
    ASSERT_TRUE (file ("garbage.wav").replaceWithText ("this is not audio at all, just text that goes on"));
    ASSERT_TRUE (file ("garbage.cvp").replaceWithText ("<not-a-preset"));
    ASSERT_TRUE (file ("foreign.cvp").replaceWithText ("<Other_Preset presetName=\"x\"/>"));
    ASSERT_TRUE (file ("garbage.state").replaceWithText ("VC2!garbage garbage garbage"));

    {
        juce::MemoryBlock truncated;
        file ("stereo.wav").loadFileAsData (truncated);
        truncated.setSize (truncated.getSize() / 2);
        ASSERT_TRUE (file ("truncated.wav").replaceWithData (truncated.getData(), truncated.getSize()));
    }

    const auto outFolder = file ("out");
    ASSERT_TRUE (outFolder.createDirectory().wasOk());
    const auto existing = outFolder.getChildFile ("existing.wav");
    const juce::String existingContent = "an earlier good render";
    ASSERT_TRUE (existing.replaceWithText (existingContent));

    const struct
    {
        const char* name;
        juce::StringArray arguments;
        const char* expectedMessage;
    } cases[] = {
        { "missing input", { "-i", path (file ("nowhere.wav")) }, "input file not found" },
        { "garbage input", { "-i", path (file ("garbage.wav")) }, "not a WAV file" },
        { "three channels", { "-i", path (file ("three.wav")) }, "3 channels" },
        { "12-bit PCM", { "-i", path (file ("twelve-bit.wav")) }, "unsupported WAV sample format (12-bit)" },
        { "64-bit float", { "-i", path (file ("double.wav")) }, "unsupported or damaged WAV format" },
        { "A-law", { "-i", path (file ("alaw.wav")) }, "unsupported or damaged WAV format" },
        { "no samples", { "-i", path (file ("empty.wav")) }, "holds no audio" },
        { "truncated input", { "-i", path (file ("truncated.wav")) }, "truncated" },
        { "rate differs from input", { "-i", path (file ("stereo.wav")), "--rate", "48000" }, "differs from the input file's rate" },
        { "channels with input", { "-i", path (file ("stereo.wav")), "--channels", "1" }, "--channels is for the test phrase" },
        { "unknown parameter", { "--set", "DIST=0.5", "--set", "FUZZ=0.5" }, "unknown parameter ID 'FUZZ'" },
        { "parameter ID in lower case", { "--set", "dist=0.5" }, "unknown parameter ID 'dist'" },
        { "value above range", { "--set", "DIST=1.5" }, "out of range 0..1" },
        { "value below range", { "--set", "LEVEL=-0.01" }, "out of range 0..1" },
        { "value not a number", { "--set", "DIST=loud" }, "not a number" },
        { "value NaN", { "--set", "DIST=nan" }, "not a number" },
        { "value infinite", { "--set", "DIST=inf" }, "not a number" },
        { "value with trailing text", { "--set", "DIST=0.5x" }, "not a number" },
        { "no value", { "--set", "DIST" }, "ID=VALUE" },
        { "missing preset", { "--preset", path (file ("nowhere.cvp")) }, "preset file not found" },
        { "garbage preset", { "--preset", path (file ("garbage.cvp")) }, "does not hold a Tallowfen preset" },
        { "foreign preset", { "--preset", path (file ("foreign.cvp")) }, "does not hold a Tallowfen preset" },
        { "missing state", { "--state-in", path (file ("nowhere.state")) }, "state file not found" },
        { "garbage state", { "--state-in", path (file ("garbage.state")) }, "does not hold Tallowfen state" },
        { "unknown option", { "--loud" }, "unknown option '--loud'" },
        { "block size zero", { "--block", "0" }, "--block needs a whole number" },
        { "oversize not larger", { "--block", "512", "--oversize", "256" }, "must be larger than the block size" },
        { "phrase channels", { "--channels", "3" }, "--channels needs a whole number from 1 to 2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto arguments = c.arguments;
        arguments.addArray ({ "-o", path (existing) });

        const auto run = runHost (arguments);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains (c.expectedMessage)) << run.output;
        EXPECT_FALSE (run.output.trimEnd().containsChar ('\n')) << "one line: " << run.output;

        EXPECT_EQ (existing.loadFileAsString(), existingContent);
        EXPECT_EQ (fileNamesIn (outFolder), juce::StringArray ("existing.wav")) << "no temporary file left behind";
    }
}

TEST_F (HostTool, OutputThatCannotBeWrittenFails)
{
    const auto run = runHost ({ "-o", path (file ("no/such/folder/out.wav")) });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("cannot write output file")) << run.output;

    // Failing half-way through the render leaves the earlier file as it was.
    const auto outFolder = file ("out");
    ASSERT_TRUE (outFolder.createDirectory().wasOk());
    const auto existing = outFolder.getChildFile ("existing.wav");
    ASSERT_TRUE (existing.replaceWithText ("an earlier good render"));

    constexpr int limitBlocks = 200; // 100 kB of the phrase's 1.5 MB
    const auto limited = runHost ({ "-o", path (existing) }, limitBlocks);
    EXPECT_NE (limited.exitCode, 0);
    EXPECT_TRUE (limited.output.contains ("cannot write output file")) << limited.output;
    EXPECT_EQ (existing.loadFileAsString(), "an earlier good render");
    EXPECT_EQ (fileNamesIn (outFolder), juce::StringArray ("existing.wav"));
}

TEST_F (HostTool, RendersTheTestPhraseToAValidWav)
{
    const struct
    {
        double rate;
        int channels;
        bool pcm24;
    } cases[] = { { 44100.0, 2, false }, { 96000.0, 1, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channels");
        const auto output = file ("phrase.wav");
        ASSERT_TRUE (output.replaceWithText ("replaced by a good render"));

        juce::StringArray arguments { "-o", path (output), "--rate", juce::String (c.rate), "--channels", juce::String (c.channels), "--editor" };
        if (c.pcm24)
            arguments.add ("--pcm24");

        const auto run = runHost (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        auto reader = openWav (output);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((int) reader->numChannels, c.channels);
        EXPECT_EQ (reader->sampleRate, c.rate);
        EXPECT_EQ ((int) reader->bitsPerSample, c.pcm24 ? 24 : 32);
        EXPECT_EQ (reader->usesFloatingPointData, ! c.pcm24);
        EXPECT_EQ (reader->lengthInSamples, tallowfen::TestPhrase::lengthInSamples (c.rate));

        const auto audio = readWav (output);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const auto* samples = audio.getReadPointer (ch);
            EXPECT_TRUE (std::all_of (samples, samples + audio.getNumSamples(), [] (float s) { return std::isfinite (s); }));
            EXPECT_GT (audio.getRMSLevel (ch, 0, audio.getNumSamples()), 1.0e-3f) << "channel " << ch << " is silent";
        }
    }
}

// Bypassed blocks pass the input unchanged, so any sample lost, repeated or misplaced by the
// block schedule shows in the output.
TEST_F (HostTool, BypassedBlocksOfEveryScheduleGiveTheInputBack)
{
    constexpr double rate = 44100.0;
    constexpr int length = 10007;
    const auto input = file ("input.wav");
    writeWav (input, 2, rate, 16, length, [] (int ch, int i) { return (float) ((i * 7 + ch * 3) % 2001 - 1000) / 4096.0f; });
    const auto expected = readWav (input);

    const juce::StringArray schedules[] = {
        { "--block", "64" },
        { "--block", "1" },
        { "--block", "4096" },
        { "--block", "256", "--oversize", "1000", "--oversize-mode", "reprepare" },
        { "--block", "256", "--oversize", "1000", "--oversize-mode", "direct" },
    };

    for (const auto& schedule : schedules)
    {
        SCOPED_TRACE (schedule.joinIntoString (" "));
        const auto output = file ("bypassed.wav");
        auto arguments = schedule;
        arguments.addArray ({ "--bypass", "-i", path (input), "-o", path (output) });

        const auto run = runHost (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readWav (output);
        ASSERT_EQ (rendered.getNumChannels(), 2);
        ASSERT_EQ (rendered.getNumSamples(), length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (rendered.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }
}

// A host compensates the latency the plug-in reported; bypassed, the plug-in must delay its
// input by just that. HQ set on the command line is in place when the host prepares, as a
// restored state's HQ is, so both report and delay alike.
TEST_F (HostTool, BypassedRenderIsDelayedByTheLatencyOfItsHq)
{
    constexpr double rate = 44100.0;
    constexpr int length = 4001;
    const auto input = file ("input.wav");
    writeWav (input, 2, rate, 16, length,
              [] (int ch, int i) { return (float) ((i * 7919 + ch * 3) % 2003 - 1001) / 4096.0f; });
    const auto expected = readWav (input);

    const auto hqState = file ("hq.state");
    ASSERT_EQ (runHost ({ "--set", "HQ=1", "--state-out", path (hqState) }).exitCode, 0);

    const int hqLatency = AudioPath().latencySamplesFor (true);
    ASSERT_GT (hqLatency, 0) << "HQ brings no latency: the cases below would prove nothing";

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        int latency;
    };
    const Case cases[] = {
        { "HQ off", {}, 0 },
        { "HQ on from --set", { "--set", "HQ=1" }, hqLatency },
        { "HQ on from a saved state", { "--state-in", path (hqState) }, hqLatency },
        { "HQ on from a saved state, off from --set", { "--state-in", path (hqState), "--set", "HQ=0" }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto output = file ("bypassed.wav");
        auto arguments = c.arguments;
        arguments.addArray ({ "--bypass", "--block", "64", "-i", path (input), "-o", path (output) });
        const auto run = runHost (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        // The samples are copied, not computed: exactly the input, moved.
        const auto rendered = readWav (output);
        ASSERT_EQ (rendered.getNumSamples(), length);
        int mismatches = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                const float want = i >= c.latency ? expected.getSample (ch, i - c.latency) : 0.0f;
                if (rendered.getSample (ch, i) != want && mismatches++ == 0)
                    ADD_FAILURE() << "channel " << ch << ", sample " << i << ": " << rendered.getSample (ch, i)
                                  << " where the input delayed by " << c.latency << " is " << want;
            }
        EXPECT_EQ (mismatches, 0);
    }
}

TEST_F (HostTool, OversizeBlocksWithAndWithoutPrepareRenderFully)
{
    for (const char* mode : { "reprepare", "direct" })
    {
        SCOPED_TRACE (mode);
        const auto output = file ("oversize.wav");
        const auto run = runHost ({ "--block", "128", "--oversize", "2048", "--oversize-mode", mode, "--set", "HQ=1",
                                    "-o", path (output) });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto audio = readWav (output);
        ASSERT_EQ (audio.getNumSamples(), tallowfen::TestPhrase::lengthInSamples (48000.0));
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const auto* samples = audio.getReadPointer (ch);
            EXPECT_TRUE (std::all_of (samples, samples + audio.getNumSamples(), [] (float s) { return std::isfinite (s); }));
        }
    }
}

TEST_F (HostTool, ParametersPresetAndStateReachTheProcessor)
{
    const auto distOf = [] (const juce::File& stateFile)
    {
        juce::MemoryBlock state;
        stateFile.loadFileAsData (state);
        const auto xml = StateChunkFormat::getXmlFromBinary (state.getData(), (int) state.getSize());
        return xml != nullptr ? xml->getDoubleAttribute ("Dist", -1.0) : -1.0;
    };

    const auto fromSet = file ("set.state");
    ASSERT_EQ (runHost ({ "--set", "DIST=0.8", "--state-out", path (fromSet) }).exitCode, 0);
    EXPECT_NEAR (distOf (fromSet), 0.8, 1.0e-6);

    const auto preset = file ("dist.cvp");
    ASSERT_TRUE (preset.replaceWithText ("<Tallowfen_Preset presetName=\"dist\" Dist=\"0.3\"/>"));
    const auto fromPreset = file ("preset.state");
    ASSERT_EQ (runHost ({ "--preset", path (preset), "--state-out", path (fromPreset) }).exitCode, 0);
    EXPECT_NEAR (distOf (fromPreset), 0.3, 1.0e-6);

    const auto restored = file ("restored.state");
    ASSERT_EQ (runHost ({ "--state-in", path (fromSet), "--state-out", path (restored) }).exitCode, 0);
    EXPECT_NEAR (distOf (restored), 0.8, 1.0e-6);
}

TEST_F (HostTool, DescribesIdentityAndParametersInListOrder)
{
    const auto run = runHost ({ "--describe" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    EXPECT_TRUE (run.output.contains ("name: Tallowfen\n"));
    EXPECT_TRUE (run.output.contains ("version: 1.2.1\n"));
    EXPECT_TRUE (run.output.contains ("layouts: mono, stereo\n"));

    int position = 0;
    for (const char* paramID : { "HQ", "POWER", "LEVEL", "TONELO", "DIST", "IGAIN", "OGAIN", "MIX", "COMP", "MODS", "OUTAMP" })
    {
        const auto found = run.output.indexOf (position, juce::String (" ") + paramID + " ");
        ASSERT_GE (found, 0) << paramID << " missing or out of order";
        position = found;
    }

}

TEST_F (HostTool, HostileDocumentsAndRatesAreRefusedWithoutReadingAnythingElse)
{
    // Opening a pipe that nobody writes to waits for ever, so a host that followed the reference
    // to it would not finish.
    const auto pipe = file ("pipe");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const auto writeText = [this] (const char* name, const std::string& text)
    {
        const auto f = file (name);
        EXPECT_TRUE (f.replaceWithData (text.data(), text.size()));
        return path (f);
    };

    const auto wrapAsState = [] (const std::string& text)
    {
        std::string chunk ("VC2!", 4);
        for (int shift = 0; shift < 32; shift += 8)
            chunk += (char) ((text.size() >> shift) & 0xff);
        return chunk + text + '\0';
    };

    const auto systemDtd = "<!DOCTYPE Tallowfen_Preset SYSTEM \"" + pipe.getFullPathName().toStdString()
                         + "\"><Tallowfen_Preset presetName=\"x\"/>";
    const auto systemEntity = "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + pipe.getFullPathName().toStdString()
                            + "\">]><Tallowfen_Preset presetName=\"&e;\"/>";
    const auto deep = HostileDocuments::deepNesting ("Tallowfen_Preset", 100000);
    const auto unquoted = HostileDocuments::unquotedAttributeThenDeepNesting ("Tallowfen_Preset", "Dist=\"0.9\"");

    writeRawWav (file ("one-hertz.wav"), 1, 1, 1, 16, 2000);
    writeRawWav (file ("too-fast.wav"), 1, 1, 768001, 16, 2000);
    writeRawWav (file ("slow.wav"), 1, 1, 7999, 16, 2000);

    const struct
    {
        const char* name;
        juce::StringArray arguments;
        const char* expectedMessage;
    } cases[] = {
        { "preset with an external DTD", { "--preset", writeText ("dtd.cvp", systemDtd) }, "does not hold a Tallowfen preset" },
        { "preset with an external entity", { "--preset", writeText ("entity.cvp", systemEntity) }, "does not hold a Tallowfen preset" },
        { "state with an external DTD", { "--state-in", writeText ("dtd.state", wrapAsState (systemDtd)) }, "does not hold Tallowfen state" },
        { "state with an external entity", { "--state-in", writeText ("entity.state", wrapAsState (systemEntity)) }, "does not hold Tallowfen state" },
        { "deeply nested preset", { "--preset", writeText ("deep.cvp", deep) }, "does not hold a Tallowfen preset" },
        { "unquoted attribute preset", { "--preset", writeText ("unquoted.cvp", unquoted) }, "does not hold a Tallowfen preset" },
        { "deeply nested state", { "--state-in", writeText ("deep.state", wrapAsState (deep)) }, "does not hold Tallowfen state" },
        { "endless preset", { "--preset", "/dev/zero" }, "preset file is not a regular file" },
        { "endless state", { "--state-in", "/dev/zero" }, "state file is not a regular file" },
        { "preset that is a FIFO", { "--preset", path (pipe) }, "preset file is not a regular file" },
        { "state that is a FIFO", { "--state-in", path (pipe) }, "state file is not a regular file" },
        { "input that is a FIFO", { "-i", path (pipe) }, "input file is not a regular file" },
        { "input that is a device", { "-i", "/dev/zero" }, "input file is not a regular file" },
        { "input at 1 Hz", { "-i", path (file ("one-hertz.wav")) }, "outside 8000 to 768000 Hz" },
        { "input at 768001 Hz", { "-i", path (file ("too-fast.wav")) }, "outside 8000 to 768000 Hz" },
        { "input at 7999 Hz", { "-i", path (file ("slow.wav")) }, "outside 8000 to 768000 Hz" },
    };

    const auto output = file ("out.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto arguments = c.arguments;
        arguments.addArray ({ "-o", path (output) });
        const auto run = runHostWithin (60, arguments);
        EXPECT_NE (run.exitCode, 124) << "did not finish";
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains (c.expectedMessage)) << run.output;
        EXPECT_FALSE (output.exists());
    }

    // The lowest rate is accepted.
    writeWav (file ("lowest.wav"), 1, 8000.0, 16, 800, [] (int, int) { return 0.0f; });
    EXPECT_EQ (runHostWithin (60, { "-i", path (file ("lowest.wav")), "-o", path (output) }).exitCode, 0);
}
