// Loads the built VST3 bundle the way a DAW does, runs audio through it, opens its editor in a
// window on the current display and closes everything again. Exits 0 when all went as expected,
// else 1 with a one-line reason; a watchdog ends a run that hangs.
// Usage: tallowfen_plugin_check BUNDLE.vst3 [SCREENSHOT_PNG]

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// Each processNoise call runs this many blocks: 8 × 256 = 2048 samples, about 43 ms at 48 kHz.
constexpr int blocksPerStage = 8;
// One-shot delay before timerCallback inspects the editor, so the message loop has run with the
// window visible first.
constexpr int editorShowMilliseconds = 1500;
constexpr auto watchdogTimeout = std::chrono::seconds (30);
// timerCallback fails unless the editor is exactly this size.
constexpr int expectedEditorWidth = 700;
constexpr int expectedEditorHeight = 540;

void printFailure (const juce::String& reason)
{
    std::cerr << "tallowfen_plugin_check: " << reason << std::endl;
}

// Ends the process when the check has not finished in time, whatever the message thread does.
class Watchdog
{
public:
    // The thread waits until the destructor sets finished or the timeout passes; the predicate
    // returns at once if finished is already set and ignores spurious wakeups. On timeout
    // std::_Exit ends the process with code 3, apart from fail()'s 1, running no destructors or
    // atexit handlers, so a hung message thread cannot hold it up.
    Watchdog()
        : thread ([this] {
              std::unique_lock<std::mutex> lock (mutex);
              if (! condition.wait_for (lock, watchdogTimeout, [this] { return finished; }))
              {
                  printFailure ("gave up: the check did not finish in time");
                  std::_Exit (3);
              }
          })
    {
    }

    // finished is set under the mutex so the waiting thread cannot miss it between its check and
    // its wait; join then blocks until that thread has returned.
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        condition.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool finished = false;
    // Declared last: members are built in declaration order, so mutex, condition and finished
    // exist before the thread starts reading them.
    std::thread thread;
};

class EditorWindow final : public juce::DocumentWindow
{
public:
    // The window takes ownership of the editor and resizes to fit it; the 0 gives it no title-bar
    // buttons.
    explicit EditorWindow (juce::AudioProcessorEditor* editor)
        : DocumentWindow ("Tallowfen", juce::Colours::black, 0)
    {
        setContentOwned (editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    // Left empty so the window cannot end the run; only timerCallback or fail() quit.
    void closeButtonPressed() override {}
};

juce::String processNoise (juce::AudioPluginInstance& instance, juce::Random& random)
{
    // One buffer serves as both input and output of processBlock, so it needs the larger of the
    // two channel counts.
    const auto channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < blocksPerStage; ++block)
    {
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);

        instance.processBlock (buffer, midi);

        // Only output channels are checked; the first NaN or infinity ends the stage with a
        // reason, while an empty string means success.
        for (int channel = 0; channel < instance.getTotalNumOutputChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return "output sample is not finite";
    }
    return {};
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

class PluginCheckApplication final : public juce::JUCEApplication,
                                     private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "tallowfen_plugin_check"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // Started first so that a hang while loading or processing is caught too.
        watchdog = std::make_unique<Watchdog>();
        const auto arguments = getCommandLineParameterArray();
        if (arguments.isEmpty())
            return fail ("usage: tallowfen_plugin_check BUNDLE.vst3 [SCREENSHOT_PNG]");

        bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]);
        if (arguments.size() > 1)
            screenshot = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1]);

        if (const auto reason = loadAndProcess(); reason.isNotEmpty())
            return fail (reason);

        auto* editor = instance->createEditorIfNeeded();
        if (editor == nullptr)
            return fail ("the plug-in made no editor");
        window = std::make_unique<EditorWindow> (editor);
        // The editor check waits for the timer; until then the message loop keeps the window
        // alive.
        startTimer (editorShowMilliseconds);
    }

    void shutdown() override
    {
        // Stopping the timer first keeps timerCallback from running on a reset instance; the
        // watchdog goes last so its timeout still covers the plug-in's teardown.
        stopTimer();
        window.reset(); // the editor goes before its processor
        instance.reset();
        watchdog.reset();
    }

    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    // Returns an empty string when every step passed, else the first failure's reason; instance
    // may stay set after a later failure and is released in shutdown().
    juce::String loadAndProcess()
    {
        if (! bundle.exists())
            return "no bundle at " + bundle.getFullPathName();

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());
        // A bundle with no plug-in type or with several is rejected.
        if (types.size() != 1)
            return "expected one plug-in in the bundle, found " + juce::String (types.size());

        juce::String error;
        instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        if (instance == nullptr)
            return "could not create the plug-in: " + error;

        if (instance->getName() != "Tallowfen")
            return "unexpected plug-in name \"" + instance->getName() + "\"";
        // A plug-in with a single program shows no program list to a VST3 host.
        if (instance->getNumPrograms() > 0 && instance->getProgramName (instance->getCurrentProgram()).isEmpty())
            return "the current program has no name";

        // Prepared before the channel check and any processBlock call, with the rate and block
        // size the instance was created with.
        instance->prepareToPlay (sampleRate, blockSize);
        if (instance->getTotalNumOutputChannels() < 1)
            return "the plug-in has no output channel";

        // Fixed seed so every run feeds the same noise; the same Random continues into the second
        // stage.
        juce::Random random (13);
        if (const auto reason = processNoise (*instance, random); reason.isNotEmpty())
            return reason;

        auto* hq = findParameter (*instance, "HQ");
        if (hq == nullptr)
            return "the plug-in has no HQ parameter";
        // The change is bracketed in a gesture, as a host recording automation would send it.
        hq->beginChangeGesture();
        hq->setValueNotifyingHost (1.0f);
        hq->endChangeGesture();

        if (const auto reason = processNoise (*instance, random); reason.isNotEmpty())
            return "after the HQ switch: " + reason;
        // getValue is normalised 0..1, so below 0.5 the switch is read as off.
        if (hq->getValue() < 0.5f)
            return "the HQ switch did not hold";
        return {};
    }

    void timerCallback() override
    {
        stopTimer();
        auto* editor = instance->getActiveEditor();
        if (editor == nullptr || ! editor->isShowing())
            return fail ("the editor is not showing");
        if (editor->getWidth() != expectedEditorWidth || editor->getHeight() != expectedEditorHeight)
            return fail ("the editor is " + juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight()));

        // A default File means no screenshot argument was given.
        if (screenshot != juce::File())
            if (const auto reason = takeScreenshot(); reason.isNotEmpty())
                return fail (reason);

        std::cout << "the VST3 loaded, processed audio and showed its " << editor->getWidth() << "x"
                  << editor->getHeight() << " editor" << std::endl;
        quit();
    }

    // The plug-in draws into a native window of its own embedded in ours, which a component
    // snapshot cannot see: the display server's copy of the window is grabbed instead.
    juce::String takeScreenshot()
    {
        auto* peer = window->getPeer();
        if (peer == nullptr)
            return "the editor window has no peer";

        screenshot.getParentDirectory().createDirectory();
        // The peer's native handle, printed as hex, is passed as the window id to the import
        // command.
        const auto windowId = "0x" + juce::String::toHexString ((juce::pointer_sized_int) peer->getNativeHandle());
        juce::ChildProcess grab;
        // Fails if the command cannot start, takes longer than 10 s or exits non-zero.
        if (! grab.start (juce::StringArray { "import", "-window", windowId, screenshot.getFullPathName() })
            || ! grab.waitForProcessToFinish (10000) || grab.getExitCode() != 0)
            return "could not grab the editor window";
        return {};
    }

    // Sets exit code 1 and asks the message loop to quit, after which shutdown() tears down in its
    // usual order; being void, it lets callers write return fail (...).
    void fail (const juce::String& reason)
    {
        printFailure (reason);
        setApplicationReturnValue (1);
        quit();
    }

    juce::File bundle;
    juce::File screenshot;
    std::unique_ptr<Watchdog> watchdog;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<EditorWindow> window;
};
} // namespace

START_JUCE_APPLICATION (PluginCheckApplication)
