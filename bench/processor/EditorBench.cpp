// Opening and closing the editor on the message thread (the host holds its callback lock for part
// of it), with the pictures already decoded and with a cold image cache, and one tick of the
// window's periodic update.

#include "editor/BrasswickAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct EditorBenchFolder
{
    EditorBenchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("tallowfen-editor-bench-", {}, false))
    {
        folder.createDirectory();
        ProcessorEnvironment environment;
        environment.baseFolder = folder;
        environment.newsEnabled = false;
        processor = std::make_unique<BrasswickAudioProcessor> (environment);
    }

    ~EditorBenchFolder()
    {
        processor.reset();
        folder.deleteRecursively();
    }

    juce::File folder;
    std::unique_ptr<BrasswickAudioProcessor> processor;
};

void BM_EditorOpenAndClose (benchmark::State& state)
{
    EditorBenchFolder bench;
    const bool coldImages = state.range (0) != 0;

    for (auto _ : state)
    {
        if (coldImages)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();
        }
        auto editor = std::make_unique<BrasswickAudioProcessorEditor> (*bench.processor);
        benchmark::DoNotOptimize (editor.get());
        editor.reset();
    }
}
BENCHMARK (BM_EditorOpenAndClose)->ArgName ("coldImages")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

void BM_EditorUpdateTick (benchmark::State& state)
{
    EditorBenchFolder bench;
    BrasswickAudioProcessorEditor editor (*bench.processor);

    for (auto _ : state)
        editor.timerCallback();
}
BENCHMARK (BM_EditorUpdateTick)->Unit (benchmark::kMicrosecond);
} // namespace
