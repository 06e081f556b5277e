// Opening and closing the editor on the message thread (the host holds its callback lock for part
// of it): the first of a process, with the pictures already decoded and with none decoded, one tick
// of the window's periodic update, and painting the window whole, at one size and across a resize.

#include "controls/DecodedImages.h"
#include "editor/BrasswickAudioProcessorEditor.h"
#include "support/TestEnvironment.h"
#include "support/gui/RepaintSpy.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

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

// Heap bytes in use, small blocks and mapped ones.
double heapBytes()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd);
}

// Without a message loop, the messages every editor posts (async updates of its controls) would pile
// up and count as memory of the next one.
void dispatchPendingMessages()
{
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void paintWhole (juce::Component& editor, juce::Image& image)
{
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
}

// Takes every decoded picture out of the process, as before its first editor.
void forgetDecodedPictures()
{
    corvane::DecodedImages::releaseUnused();
}

// The first editor of the process, built and painted whole, every picture in place: what the
// host's interface waits for. Registered first, so that it runs before any other editor of the
// process; only one run of the binary measures it (--benchmark_filter=EditorFirstInProcess, one
// invocation per figure). Wall time; the CPU column counts every thread of the process.
void BM_EditorFirstInProcess (benchmark::State& state)
{
    IsolatedProcessor bench;
    for (auto _ : state)
    {
        auto editor = std::make_unique<BrasswickAudioProcessorEditor> (*bench);
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        paintWhole (*editor, image);
        benchmark::DoNotOptimize (image);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorFirstInProcess)->Iterations (1)->UseRealTime()->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond);

// The same with the pictures taken out of the process before each editor: the decoding again, but
// the framework's other first-time work (fonts, look and feel) already done.
void BM_EditorFirstOpenAndPaint (benchmark::State& state)
{
    IsolatedProcessor bench;
    for (auto _ : state)
    {
        state.PauseTiming();
        dispatchPendingMessages();
        forgetDecodedPictures();
        state.ResumeTiming();
        auto editor = std::make_unique<BrasswickAudioProcessorEditor> (*bench);
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        paintWhole (*editor, image);
        benchmark::DoNotOptimize (image);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorFirstOpenAndPaint)->UseRealTime()->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond);

// A second window while the first stays open, both painted at the same size; the counters are the
// memory the second adds with its first paint (resident, and heap in use).
void BM_EditorSecond (benchmark::State& state)
{
    IsolatedProcessor bench;
    BrasswickAudioProcessorEditor first (*bench);
    juce::Image image (juce::Image::ARGB, first.getWidth(), first.getHeight(), true);
    paintWhole (first, image);
    dispatchPendingMessages();
    const auto residentBefore = residentBytes();
    const auto heapBefore = heapBytes();
    double added = 0.0, addedHeap = 0.0;
    for (auto _ : state)
    {
        auto editor = std::make_unique<BrasswickAudioProcessorEditor> (*bench);
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        paintWhole (*editor, image);
        added = residentBytes() - residentBefore;
        addedHeap = heapBytes() - heapBefore;
        editor.reset();
        dispatchPendingMessages();
        state.ResumeTiming();
    }
    state.counters["addedMB"] = added / (1024.0 * 1024.0);
    state.counters["addedHeapMB"] = addedHeap / (1024.0 * 1024.0);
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
            dispatchPendingMessages();
            forgetDecodedPictures();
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
        paintWhole (editor, image);
}
BENCHMARK (BM_EditorFullPaint)->Args ({ 700, 540 })->Args ({ 1050, 810 })->Unit (benchmark::kMillisecond);

// A resize between the two sizes and the full paint after it, which resamples the pictures for the
// new size; per resize.
void BM_EditorResizeAndPaint (benchmark::State& state)
{
    IsolatedProcessor bench;
    BrasswickAudioProcessorEditor editor (*bench);
    editor.timerCallback();
    juce::Image image (juce::Image::ARGB, 1050, 810, true);

    bool big = false;
    for (auto _ : state)
    {
        big = ! big;
        editor.setSize (big ? 1050 : 700, big ? 810 : 540);
        paintWhole (editor, image);
    }
}
BENCHMARK (BM_EditorResizeAndPaint)->Unit (benchmark::kMillisecond);
} // namespace
