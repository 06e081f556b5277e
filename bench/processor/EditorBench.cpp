// Opening and closing the editor on the message thread (the host holds its callback lock for part
// of it), with the pictures already decoded and with a cold image cache, and one tick of the
// window's periodic update.

#include "editor/BrasswickAudioProcessorEditor.h"
#include "support/TestEnvironment.h"
#include "support/gui/RepaintSpy.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <unistd.h>

namespace
{
// Resident memory of the process in bytes.
double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE);
}

// Registered first, so it runs before any other editor of this process has decoded the art.
void BM_EditorFirstInProcess (benchmark::State& state)
{
    IsolatedProcessor bench;
    for (auto _ : state)
    {
        auto editor = std::make_unique<BrasswickAudioProcessorEditor> (*bench);
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorFirstInProcess)->Iterations (1)->Unit (benchmark::kMillisecond);

// A second window while the first stays open; the counter is the memory it adds.
void BM_EditorSecond (benchmark::State& state)
{
    IsolatedProcessor bench;
    BrasswickAudioProcessorEditor first (*bench);
    const auto before = residentBytes();
    double added = 0.0;
    for (auto _ : state)
    {
        auto editor = std::make_unique<BrasswickAudioProcessorEditor> (*bench);
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        added = residentBytes() - before;
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["addedMB"] = added / (1024.0 * 1024.0);
}
BENCHMARK (BM_EditorSecond)->Unit (benchmark::kMillisecond);

void BM_EditorOpenAndClose (benchmark::State& state)
{
    IsolatedProcessor bench;
    const bool coldImages = state.range (0) != 0;

    for (auto _ : state)
    {
        if (coldImages)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();
        }
        auto editor = std::make_unique<BrasswickAudioProcessorEditor> (*bench);
        benchmark::DoNotOptimize (editor.get());
        editor.reset();
    }
}
BENCHMARK (BM_EditorOpenAndClose)->ArgName ("coldImages")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

void BM_EditorUpdateTick (benchmark::State& state)
{
    IsolatedProcessor bench;
    BrasswickAudioProcessorEditor editor (*bench);

    editor.setVisible (true);
    editor.timerCallback();
    auto& spy = RepaintSpy::installOn (editor);

    for (auto _ : state)
        editor.timerCallback();
    state.counters["repaintedPixels"] = spy.pixels;
}
BENCHMARK (BM_EditorUpdateTick)->Unit (benchmark::kMicrosecond);

// Includes the host's setValueNotifyingHost; alternates the drive value so every tick has a change.
void BM_EditorUpdateTickAfterHostChange (benchmark::State& state)
{
    IsolatedProcessor bench;
    BrasswickAudioProcessorEditor editor (*bench);
    editor.setVisible (true);
    editor.timerCallback();
    auto& spy = RepaintSpy::installOn (editor);

    bool high = false;
    for (auto _ : state)
    {
        high = ! high;
        bench->distParameter->setValueNotifyingHost (high ? 0.75f : 0.25f);
        editor.timerCallback();
    }
    state.counters["repaintedPixelsPerTick"] = spy.pixels / (double) state.iterations();
    state.counters["editorPixels"] = (double) editor.getWidth() * (double) editor.getHeight();
}
BENCHMARK (BM_EditorUpdateTickAfterHostChange)->Unit (benchmark::kMicrosecond);

void BM_EditorFullPaint (benchmark::State& state)
{
    IsolatedProcessor bench;
    BrasswickAudioProcessorEditor editor (*bench);
    const auto width = (int) state.range (0), height = (int) state.range (1);
    editor.setSize (width, height);
    editor.timerCallback();
    juce::Image image (juce::Image::ARGB, width, height, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_EditorFullPaint)->Args ({ 700, 540 })->Args ({ 1050, 810 })->Unit (benchmark::kMillisecond);
} // namespace
