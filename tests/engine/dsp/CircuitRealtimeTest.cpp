#include "engine/dsp/CircuitModel.h"

#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

namespace
{
    std::atomic<long> allocations { 0 };
    void* volatile probe = nullptr;
} // namespace

// The sanitizers bring their own allocator, which a replacement here would fight.
#if defined(__GNUC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// Counts every allocation of the test program. Weak, so that another test file may bring its
// own; the test below then finds the counter still and skips.
__attribute__ ((weak)) void* operator new (std::size_t size)
{
    allocations.fetch_add (1, std::memory_order_relaxed);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
#endif

namespace tallowfen
{

TEST (CircuitRealtime, PrepareSwitchKnobsAndSamplesDoNotAllocate)
{
    const long beforeProbe = allocations.load();
    probe = ::operator new (16);
    ::operator delete (probe);
    if (allocations.load() == beforeProbe)
        GTEST_SKIP() << "operator new is not counted in this test program";

    const auto& baseTables = test::tableBankAt (44100.0);
    const auto& hqTables = test::tableBankAt (176400.0);
    CircuitModel model;

    const long before = allocations.load();

    for (const auto* tables : { &baseTables, &hqTables })
    {
        model.prepare (*tables, 4);

        for (int circuit = -1; circuit <= numCircuits; ++circuit)
        {
            model.setCircuit (circuit);
            model.setKnobs (0.3f, 0.6f, 0.9f);
            model.startFade();

            for (int n = 0; n < 256; ++n)
                model.processSample (test::guitarSample (n, model.rate), 1.0f, 1.0f);
        }
    }

    EXPECT_EQ (allocations.load() - before, 0);
}

// Every variant at the host rates and their 4x HQ rates: a guitar-like signal gives finite,
// bounded, audible output without subnormals, and silence afterwards decays to silence.
TEST (CircuitRealtime, EveryVariantAtEveryRateStaysClean)
{
    const ScopedFlushToZero flush;

    // The Tone Amp's 7.65 V rail, its low-pass overshoot (x1.5 at most), LEVEL 1 (x0.5), the
    // output high-pass (x2), make-up and the largest trim (x1.12 each) keep |y| below 14.5.
    constexpr float outputBound = 14.5f;
    constexpr float audibleRms = 0.01f;   // -40 dBFS
    // The clippers' table reads a small offset at 0 V; the DC blockers leave a constant residue
    // of it, far below audibility.
    constexpr float silenceBound = 1.0e-6f; // -120 dBFS

    for (const double rate : { 44100.0, 48000.0, 96000.0, 176400.0, 192000.0, 384000.0 })
    {
        const auto& tables = test::tableBankAt (rate);

        for (int circuit = 0; circuit < numCircuits; ++circuit)
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, " + CircuitModel::circuitNames[static_cast<size_t> (circuit)]);
            CircuitModel model;
            model.prepare (tables, circuit);
            model.setKnobs (1.0f, 0.5f, 1.0f);

            const int playing = static_cast<int> (rate * 0.5);
            const int settling = static_cast<int> (rate * 2.0);
            const int silent = static_cast<int> (rate * 0.5);
            double sumOfSquares = 0.0;
            float peak = 0.0f;
            float residue = 0.0f;
            int faults = 0;

            for (int n = 0; n < playing + settling + silent; ++n)
            {
                const float y = model.processSample (n < playing ? test::guitarSample (n, rate) : 0.0f, 1.0f, 1.0f);
                const bool clean = std::isfinite (y) && std::fpclassify (y) != FP_SUBNORMAL;
                faults += clean ? 0 : 1;

                if (n < playing)
                {
                    sumOfSquares += static_cast<double> (y) * y;
                    peak = std::max (peak, std::abs (y));
                }
                else if (n >= playing + settling)
                {
                    residue = std::max (residue, std::abs (y));
                }
            }

            EXPECT_EQ (faults, 0);
            EXPECT_LT (peak, outputBound);
            EXPECT_GT (std::sqrt (sumOfSquares / playing), audibleRms);
            EXPECT_LT (residue, silenceBound);
        }
    }
}

} // namespace tallowfen
