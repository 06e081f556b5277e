/*
 * Checks DiodeModel's 1100-entry voltage table against solutions computed here, independently of
 * the model. The model is fed a ramp of inputs from -5 V to 5 V, and a state carried from entry to
 * entry decides each entry's equation, so the tests rebuild that same walk in order. Along the
 * walk they compare the model with a plain Newton solve and with an extended-precision bisection.
 * They also check the last entry against the settled voltage at 5 V, pin a few exact entries for
 * two rates, and require rebuilds to give the identical table.
 */
#include "engine/dsp/DiodeModel.h"

#include "DiodeTestSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tallowfen
{
namespace
{
    // Must equal the model's table length; the first test asserts this before walking the grid.
    constexpr int tableSize = 1100;
    constexpr double tolerance = 9.999999747378752e-06;

    double gridPoint (int i)
    {
        // Computed in float and then widened, so each point carries single-precision rounding. For
        // example, i = 0 gives -5, i = 549 gives about -0.00455, i = 550 about +0.00455, and i =
        // 1099 gives 5 up to float rounding.
        return static_cast<double> (-5.0f + ((5.0f - -5.0f) / 1099.0f) * static_cast<float> (i));
    }

    struct StageEquation
    {
        // Coefficients of the residual f(v) = k sinh(v / n Vt) + p - v. kPrime is chosen so that
        // kPrime cosh(v / n Vt) - 1 is its derivative.
        double k, kPrime, n, Vt;

        explicit StageEquation (const DiodeModel& model)
        {
            const auto d = model.getParams();
            k = -2.0 * model.getGp() * d.R * d.Is;
            kPrime = k / d.n / d.Vt;
            n = d.n;
            Vt = d.Vt;
        }
    };

    struct PlainNewton
    {
        double v;
        bool converged;
    };

    // The reference rule: Newton from 0 V, at most 101 steps, the last step's value either way.
    PlainNewton solvePlain (const StageEquation& e, double p)
    {
        double v = 0.0;
        int iteration = 0;

        for (;;)
        {
            const double f = e.k * std::sinh (v / e.n / e.Vt) + p - v;
            const double df = e.kPrime * std::cosh (v / e.n / e.Vt) - 1.0;
            const double next = v - f / df;

            // Convergence is judged on the size of the step, not on the residual, and the returned
            // value is the one after that step.
            if (std::abs (next - v) < tolerance)
                return { next, true };

            // The post-increment compares the count taken before this step. A non-converged solve
            // therefore returns the newest Newton value, not the one it started the step from.
            if (! (iteration++ < DiodeModel::maxIterations))
                return { next, false };

            v = next;
        }
    }

    // Root of the same equation by plain bisection in extended precision: the residual falls
    // strictly in v and changes sign between 0 and p.
    double solveByBisection (const StageEquation& e, double p)
    {
        // The bracket runs from 0 to p in either order. Eighty halvings shrink a 5 V bracket to
        // about 5 / 2^80 V, far below the tolerance.
        long double low = std::fmin (0.0, p);
        long double high = std::fmax (0.0, p);
        const long double nVt = static_cast<long double> (e.n) * e.Vt;

        for (int step = 0; step < 80; ++step)
        {
            const long double mid = 0.5L * (low + high);
            // The residual is positive where mid is still below the root, because it falls in v;
            // the lower bound then moves up.
            const long double f = e.k * std::sinh (mid / nVt) + p - mid;
            (f > 0.0L ? low : high) = mid;
        }

        return static_cast<double> (0.5L * (low + high));
    }

    // Voltage across the diodes once a constant 5 V input has settled: (5 - v) Gp = 2 Gp R Is
    // sinh(v / n Vt), independent of the rate.
    double settledVoltageAtFiveVolts (const DiodeParams& d)
    {
        // At 0 the left side (5 V) exceeds the right (0); at 5 V the left is zero. The bracket
        // therefore holds the crossing.
        double low = 0.0, high = 5.0;

        for (int step = 0; step < 80; ++step)
        {
            const double mid = 0.5 * (low + high);
            (5.0 - mid > 2.0 * d.R * d.Is * std::sinh (mid / (d.n * d.Vt)) ? low : high) = mid;
        }

        return 0.5 * (low + high);
    }
} // namespace

// Walks the ramp alongside the model: wherever the reference rule settles, the model's value is
// the reference's to the bit; everywhere, the value is the root to the tolerance.
TEST (DiodeModel, EveryEntryConvergesAndPlainNewtonEntriesAreUnchanged)
{
    // Summed over every set and every rate, because the existing comment expects it to be nonzero
    // only for some of them.
    int fallbackEntries = 0;

    for (const auto& set : test::clipperDiodeSets())
    {
        for (const double rate : test::circuitRatesHz)
        {
            SCOPED_TRACE (testing::Message() << set.name << " at " << rate << " Hz");

            DiodeModel model;
            model.setRate (rate);
            model.load (set.params);
            ASSERT_EQ (model.getTable().size(), static_cast<size_t> (tableSize));

            const StageEquation equation (model);
            const double Gp = model.getGp();
            double state = 0.0;
            std::vector<float> walked;
            int changedFromPlain = 0, offRoot = 0;

            for (int i = 0; i < tableSize; ++i)
            {
                // Each entry's input mixes the grid point with the carried state through Gp, so p
                // depends on the whole history of the walk.
                const double p = (gridPoint (i) - state) * Gp + state;
                const double v = model.solveVoltage (p);
                const auto plain = solvePlain (equation, p);

                // Where the reference did not settle, the entry is only counted. The bit-for-bit
                // check applies only to entries where plain Newton converged.
                if (! plain.converged)
                    ++fallbackEntries;
                else if (v != plain.v)
                    ++changedFromPlain;

                // Every entry, fallback or not, must lie within the tolerance of the
                // extended-precision root of its own equation.
                if (std::abs (v - solveByBisection (equation, p)) > tolerance)
                    ++offRoot;

                // The state becomes 2v minus the old state, using this entry's solved voltage.
                // Skipping or reordering entries would change every later p.
                state = (v - state) + v;
                walked.push_back (static_cast<float> (v));
            }

            EXPECT_EQ (changedFromPlain, 0);
            EXPECT_EQ (offRoot, 0);
            // Compared as floats for exact equality, so the walked voltages must round to exactly
            // the stored entries.
            EXPECT_EQ (walked, model.getTable());
        }
    }

    // D2 below 48 kHz is where plain Newton stalls; the walk must have gone through it.
    EXPECT_GT (fallbackEntries, 0);
}

TEST (DiodeModel, EndValueIsTheSettledVoltageAtEveryRate)
{
    for (const auto& set : test::clipperDiodeSets())
    {
        // Computed once per set, since the settled voltage does not depend on the rate.
        const double settled = settledVoltageAtFiveVolts (set.params);

        for (const double rate : test::circuitRatesHz)
        {
            DiodeModel model;
            model.setRate (rate);
            model.load (set.params);
            // The last entry belongs to the 5 V end of the ramp and must lie within 2 mV of the
            // settled solution.
            EXPECT_NEAR (model.getTable().back(), settled, 2.0e-3) << set.name << " at " << rate << " Hz";
        }
    }
}

TEST (DiodeModel, PinnedEntries)
{
    struct Case
    {
        const char* name;
        double rate;
        float entries[4]; // 0, 549, 550, 1099
    };

    // Cross-checked by the two tests above: each entry solves its equation, the ends settle.
    const Case cases[] = {
        { "D1", 44100, { -0.541111588f, -0.00554012554f, 0.00353986211f, 0.542390585f } },
        { "D2", 44100, { -0.509632945f, -0.00555311935f, 0.00354489707f, 0.510519505f } },
        { "D3", 44100, { -0.248053223f, -0.00389121566f, 0.00280426396f, 0.248489439f } },
        { "D4", 44100, { -0.630510628f, -0.00554996962f, 0.00354367727f, 0.632121205f } },
        { "D5", 44100, { -1.67641854f, -0.00555394869f, 0.00354521791f, 1.68789172f } },
        { "D6", 44100, { -1.1280055f, -0.00555396918f, 0.00354522583f, 1.13148832f } },
        { "D1+D1", 44100, { -1.08370411f, -0.00555396965f, 0.00354522606f, 1.08666861f } },
        { "4xD1", 44100, { -2.21552873f, -0.00555396965f, 0.00354522606f, 2.22456908f } },
        { "D6+D6", 44100, { -1.54951465f, -0.00555396965f, 0.00354522606f, 1.55497575f } },
        { "D5+D2", 44100, { -1.93298292f, -0.00555396965f, 0.00354522606f, 1.94301581f } },
        { "D5+D3", 44100, { -1.80837083f, -0.00555396965f, 0.00354522606f, 1.81752098f } },
        { "D1", 96000, { -0.533796132f, -0.0108611677f, -0.00178196654f, 0.542389989f } },
        { "D2", 96000, { -0.504567146f, -0.0108962553f, -0.00179828575f, 0.510519207f } },
        { "D3", 96000, { -0.24567239f, -0.00674693054f, -8.61358421e-05f, 0.248489112f } },
        { "D4", 96000, { -0.6211465f, -0.0108878212f, -0.00179434184f, 0.63212049f } },
        { "D5", 96000, { -1.58624983f, -0.0108985584f, -0.00179934222f, 1.68788719f } },
        { "D6", 96000, { -1.10507572f, -0.0108986115f, -0.00179936737f, 1.13148737f } },
        { "D1+D1", 96000, { -1.064381f, -0.0108986124f, -0.00179936795f, 1.0866679f } },
        { "4xD1", 96000, { -2.0546248f, -0.0108986134f, -0.00179936807f, 2.22456741f } },
        { "D6+D6", 96000, { -1.50678551f, -0.0108986134f, -0.00179936807f, 1.55497456f } },
        { "D5+D2", 96000, { -1.83265066f, -0.0108986134f, -0.00179936807f, 1.94301331f } },
        { "D5+D3", 96000, { -1.72632289f, -0.0108986134f, -0.00179936807f, 1.81751847f } },
    };

    for (const auto& c : cases)
    {
        const auto& sets = test::clipperDiodeSets();
        const auto set = std::find_if (sets.begin(), sets.end(),
                                       [&] (const auto& s) { return std::string (s.name) == c.name; });
        // Stops this test if a case names a set that clipperDiodeSets does not contain.
        ASSERT_NE (set, sets.end());

        DiodeModel model;
        model.setRate (c.rate);
        model.load (set->params);
        const auto& t = model.getTable();
        // Entries 549 and 550 straddle zero input (grid points near -0.00455 V and +0.00455 V),
        // alongside both ends of the table.
        const float actual[] = { t[0], t[549], t[550], t[1099] };

        for (int e = 0; e < 4; ++e)
            EXPECT_EQ (actual[e], c.entries[e]) << c.name << " at " << c.rate << " Hz, entry " << e;
    }
}

TEST (DiodeModel, RebuildsAreIdentical)
{
    DiodeModel model;
    model.setRate (48000.0);
    model.load (diodeSets::D2);
    const auto first = model.getTable();

    // Building with a different set in between must leave no trace. The second D2 table has to
    // match the first bit for bit, and so must a direct rebuild.
    model.load (diodeSets::D5);
    model.load (diodeSets::D2);
    EXPECT_EQ (model.getTable(), first);

    model.buildTable();
    EXPECT_EQ (model.getTable(), first);
}

} // namespace tallowfen
