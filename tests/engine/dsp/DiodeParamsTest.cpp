#include "engine/dsp/DiodeParams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tallowfen
{
namespace
{
    double voltageAtOneMilliamp (const DiodeParams& d)
    {
        return std::log (0.001 / d.Is) * (d.n * d.Vt);
    }

    bool isSinglePrecision (double x)
    {
        return static_cast<double> (static_cast<float> (x)) == x;
    }
} // namespace

TEST (DiodeSets, ConstantsKeepTheirPrecision)
{
    using namespace diodeSets;
    const DiodeParams* sets[] = { &D1, &D2, &D3, &D4, &D5, &D6 };

    for (const auto* d : sets)
    {
        EXPECT_TRUE (isSinglePrecision (d->n));
        EXPECT_TRUE (isSinglePrecision (d->Vt));
        EXPECT_EQ (isSinglePrecision (d->Is), d == &D3) << d->Is;
        EXPECT_EQ (d->extendedSolve, d == &D1 || d == &D5 || d == &D6);
    }

    EXPECT_EQ (D1.n, 1.9509999752044678);
    EXPECT_EQ (D3.Is, 2.0000000233721948e-07);
}

// The fit walks down from far above and stops at the first step below target + 0.05 V; its
// steps there are about 0.2 V, so a pair may land up to one step below the target.
TEST (DiodeSeries, PairsReachTheirTargetVoltage)
{
    using namespace diodeSets;

    struct Case
    {
        const char* name;
        DiodeParams p, q;
        double Is;
    };

    const Case cases[] = {
        { "D1+D1", D1, D1, 2.566637776925435e-14 },
        { "D6+D6", D6, D6, 4.5275480376053142e-12 },
        { "D5+D2", D5, D2, 2.1746249783667216e-17 },
        { "D5+D3", D5, D3, 4.6889299442806358e-16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto pair = seriesEquivalent (c.p, c.q);
        const double target = voltageAtOneMilliamp (c.p) + voltageAtOneMilliamp (c.q);

        EXPECT_DOUBLE_EQ (pair.Is, c.Is);
        EXPECT_EQ (pair.n, (c.p.n + c.q.n) * 0.5);
        EXPECT_EQ (pair.Vt, (c.p.Vt + c.q.Vt) * 0.5);
        EXPECT_EQ (pair.R, c.p.R + c.q.R);
        EXPECT_LT (voltageAtOneMilliamp (pair), target + 0.05);
        EXPECT_GT (voltageAtOneMilliamp (pair), target - 0.1);
    }
}

// Without the extended budget the fit takes its one step and stays far above the target.
TEST (DiodeSeries, FirstSetWithoutExtendedSolveTakesOneStep)
{
    using namespace diodeSets;
    const auto pair = seriesEquivalent (D2, D5);
    const double target = voltageAtOneMilliamp (D2) + voltageAtOneMilliamp (D5);
    EXPECT_GT (voltageAtOneMilliamp (pair), target + 1.0);
}

TEST (DiodeSeries, QuadIsThePairJoinedWithItself)
{
    using namespace diodeSets;
    const auto pair = seriesEquivalent (D1, D1);
    const auto quad = quadSeriesEquivalent (D1);

    EXPECT_DOUBLE_EQ (quad.Is, 3.7849717617667343e-25);
    EXPECT_EQ (quad.n, D1.n);
    EXPECT_EQ (quad.Vt, D1.Vt);
    EXPECT_EQ (quad.R, 4.0 * D1.R);
    EXPECT_NEAR (voltageAtOneMilliamp (quad), 2.0 * voltageAtOneMilliamp (pair), 0.05);
    EXPECT_NEAR (voltageAtOneMilliamp (quad), 4.0 * voltageAtOneMilliamp (D1), 0.05);
}

} // namespace tallowfen
