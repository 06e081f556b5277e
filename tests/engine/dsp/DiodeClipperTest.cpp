/*
 * These tests cover clipper tables and the DiodeClipper. buildClipperTable spreads 1100 entries
 * over −5 to 5 V and fills each half by interpolating the 1100-entry table of that half's
 * DiodeModel. DiodeClipper maps an input to a read position, clamps it to the table, interpolates,
 * then passes the value through a 5 Hz DC-blocking high-pass. The tests predict its output by
 * running a fresh OnePoleSection on the expected looked-up value.
 */
#include "engine/dsp/DiodeClipper.h"
#include "engine/dsp/DiodeModel.h"

#include "DiodeTestSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tallowfen
{
namespace
{
    // Both the clipper tables and the model tables have 1100 entries, so the last index is 1099.
    constexpr int tableSize = 1100;

    DiodeModel builtModel (const DiodeParams& d, double rate)
    {
        DiodeModel model;
        model.setRate (rate);
        model.load (d);
        return model;
    }

    // The 5 Hz blocker the clipper ends with, to predict its output from the looked-up value.
    OnePoleSection dcBlockerAt (double rate)
    {
        OnePoleSection section;
        section.rate = rate;
        section.setCutoffWithoutFloor (5.0);
        return section;
    }

    // Entry i holds i, so the looked-up value equals the read position itself.
    ClipperTable rampTable (int size)
    {
        ClipperTable table;
        for (int i = 0; i < size; ++i)
            table.values.push_back (static_cast<float> (i));
        return table;
    }
} // namespace

TEST (DiodeClipperTable, EachHalfComesFromItsModel)
{
    using namespace diodeSets;

    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto d1d2 = buildClipperTable (D1, D2, rate);
        const auto d1d5 = buildClipperTable (D1, D5, rate);
        const auto d4d2 = buildClipperTable (D4, D2, rate);
        ASSERT_EQ (d1d2.values.size(), static_cast<size_t> (tableSize));

        for (int j = 0; j < tableSize; ++j)
        {
            // Entry 550 is input 0. From there upward only the positive set matters, and below it
            // only the negative set, so D1/D2 must match D1/D5 above and D4/D2 below.
            const auto& sameHalf = j >= 550 ? d1d5 : d4d2;
            ASSERT_EQ (d1d2.values[static_cast<size_t> (j)], sameHalf.values[static_cast<size_t> (j)]) << j;
        }

        // Entry 550 is input 0: the positive model at position 549.5. Entry 549 is -10/1100 V:
        // the negative model at position 548.5009.
        const auto positive = builtModel (D1, rate).getTable();
        const auto negative = builtModel (D2, rate).getTable();
        // Entry 549 is x = −5 + 10 × 549/1100 = −0.00909 V. Position (x + 5) × 109.9 = 548.5009,
        // so the fraction past entry 548 is 0.5009.
        const double f549 = (5.0 - 10.0 / 1100.0) * 109.9 - 548.0;
        EXPECT_FLOAT_EQ (d1d2.values[550], 0.5f * (positive[549] + positive[550]));
        EXPECT_NEAR (d1d2.values[549], negative[548] + f549 * (negative[549] - negative[548]), 1.0e-7);
    }
}

// Every entry lies on the straight line between the two model entries around its input.
TEST (DiodeClipperTable, InterpolatesTheModelTables)
{
    const auto model = builtModel (diodeSets::D4, 48000.0);
    const auto& t = model.getTable();
    const auto table = buildClipperTable (diodeSets::D4, diodeSets::D4, 48000.0);

    for (int j = 0; j < tableSize; ++j)
    {
        // Entries are 1/110 V apart. A position is (x + 5) × 109.9, so entry 0 reads model entry 0
        // and entry 1099 reads position 1098.9.
        const double x = -5.0 + 10.0 * j / tableSize;
        const double pos = (x + 5.0) * 1099.0 / 10.0;
        const auto i0 = static_cast<size_t> (pos);
        const double f = pos - static_cast<double> (i0);
        const double expected = t[i0] + f * (t[std::min<size_t> (i0 + 1, 1099)] - t[i0]);
        ASSERT_NEAR (table.values[static_cast<size_t> (j)], expected, 1.0e-6) << j;
    }
}

TEST (DiodeClipperTable, RepeatedBuildsAreIdentical)
{
    // Two builds from the same inputs must be bit-identical.
    const auto pair = seriesEquivalent (diodeSets::D5, diodeSets::D2);
    EXPECT_EQ (buildClipperTable (pair, diodeSets::D5, 44100.0).values,
               buildClipperTable (pair, diodeSets::D5, 44100.0).values);
}

// A ramp table (entry i holds i) shows the read position directly.
TEST (DiodeClipper, LookupClampsAndInterpolates)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const auto table = rampTable (tableSize);

    struct Case
    {
        float input;
        float position;
    };

    // Position (x + 5) × 109.9, for example (2.5 + 5) × 109.9 = 824.25. Inputs beyond ±5 V,
    // including ±inf, clamp to the ends, −0.0 reads like 0.0, and NaN reads the top entry.
    const Case cases[] = {
        { 0.0f, 549.5f },   { -0.0f, 549.5f },  { 2.5f, 824.25f }, { -2.5f, 274.75f },
        { 5.0f, 1099.0f },  { 7.0f, 1099.0f },  { inf, 1099.0f },  { 1.0e30f, 1099.0f },
        { -5.0f, 0.0f },    { -9.0f, 0.0f },    { -inf, 0.0f },    { std::nanf (""), 1099.0f },
    };

    for (const auto& c : cases)
    {
        DiodeClipper clipper;
        clipper.prepare (48000.0);
        clipper.setTable (&table);
        auto reference = dcBlockerAt (48000.0);

        // Three samples check that the blocker's state also evolves like the reference, not just
        // its first output.
        for (int n = 0; n < 3; ++n)
            EXPECT_NEAR (clipper.process (c.input), reference.processHighPass (c.position), 1.0e-3f)
                << "input " << c.input << ", sample " << n;
    }
}

// Reads past either end of a table would land outside these tiny tables (or on a null pointer).
TEST (DiodeClipper, ReadsStayInsideTinyTables)
{
    const std::vector<float> inputs { 0.0f, 5.0f, -5.0f, 1.0e9f, -1.0e9f, std::nanf ("") };

    ClipperTable one { { 0.25f } };
    ClipperTable two { { -1.0f, 1.0f } };

    struct Case
    {
        const ClipperTable* table;
        std::vector<float> expected; // looked-up value per input
    };

    // With no table the lookup gives 0, and a one-entry table gives its value for any input. A
    // two-entry table maps 0 to the midpoint 0, clamps the extremes, and sends NaN to the top
    // entry.
    const Case cases[] = {
        { nullptr, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { &one, { 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f } },
        { &two, { 0.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        for (size_t k = 0; k < inputs.size(); ++k)
        {
            DiodeClipper clipper;
            clipper.prepare (44100.0);
            clipper.setTable (c.table);
            auto reference = dcBlockerAt (44100.0);
            // Each input goes to a fresh clipper, so the output is the blocker's first response to
            // the looked-up value.
            EXPECT_FLOAT_EQ (clipper.process (inputs[k]), reference.processHighPass (c.expected[k]))
                << "table size " << (c.table != nullptr ? c.table->values.size() : 0) << ", input " << inputs[k];
        }
    }
}

// Every clipper the variants load, driven hard and then left silent, without flush-to-zero: no
// NaN, Inf or subnormal, and the table's offset at 0 V is blocked.
TEST (DiodeClipper, SilenceAfterLoudSignalIsClean)
{
    using namespace diodeSets;
    const auto& sets = test::clipperDiodeSets();
    // Looks up a combined set by name among the test's clipper diode sets.
    const auto named = [&] (const char* name) {
        return std::find_if (sets.begin(), sets.end(), [&] (const auto& s) { return std::string (s.name) == name; })->params;
    };

    // These are the A and B pairs that CircuitVariantsTest expects the variants to load.
    const std::pair<DiodeParams, DiodeParams> clippers[] = {
        { D4, D4 }, { D2, D2 }, { D1, D1 }, { D5, D5 },
        { named ("4xD1"), D1 }, { named ("D6+D6"), D6 }, { named ("D5+D2"), D5 },
        { D6, named ("D5+D3") }, { named ("D1+D1"), D1 },
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0, 176400.0 })
    {
        for (const auto& [positive, negative] : clippers)
        {
            const auto table = buildClipperTable (positive, negative, rate);
            DiodeClipper clipper;
            clipper.prepare (rate);
            clipper.setTable (&table);

            // Half a second of an 8 V, 110 Hz sine, which drives the lookup past both ends of the
            // ±5 V range.
            const auto loudSamples = static_cast<int> (rate / 2);
            for (int i = 0; i < loudSamples; ++i)
                clipper.process (8.0f * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 110.0 * i / rate)));

            int bad = 0;
            float y = 0.0f;
            // Five seconds of zero input, counting every NaN, infinite or subnormal output.
            for (int i = 0; i < static_cast<int> (rate * 5); ++i)
            {
                y = clipper.process (0.0f);
                const int kind = std::fpclassify (y);
                bad += (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL) ? 1 : 0;
            }

            EXPECT_EQ (bad, 0) << rate << " Hz, R " << positive.R << " / " << negative.R;
            // The table's value at 0 V is constant, so after five seconds the 5 Hz blocker must
            // have brought the output below 1e-4.
            EXPECT_LT (std::abs (y), 1.0e-4f) << rate << " Hz, R " << positive.R << " / " << negative.R;
        }
    }
}

// The table is set before prepare. Preparing at a different rate must keep the pointer and take
// the new rate, and input 0 then reads halfway between entries 549 and 550.
TEST (DiodeClipper, PrepareKeepsTheTableAndZeroReadsMidway)
{
    const auto table = buildClipperTable (diodeSets::D1, diodeSets::D1, 48000.0);
    DiodeClipper clipper;
    clipper.setTable (&table);
    clipper.prepare (96000.0);
    EXPECT_EQ (clipper.getTable(), &table);
    EXPECT_EQ (clipper.getRate(), 96000.0);

    auto reference = dcBlockerAt (96000.0);
    EXPECT_FLOAT_EQ (clipper.process (0.0f), reference.processHighPass (0.5f * (table.values[549] + table.values[550])));
}

} // namespace tallowfen
