/*
 * These tests pin the variant names to their menu positions. They also check that, for each rate,
 * the table bank holds exactly the clipper tables buildClipperTable produces from each variant's
 * diode sets. A variant's clipper A uses one set on both halves, while clipper B exists only for
 * some variants and may use different sets per half.
 */
#include "engine/dsp/CircuitTableBank.h"
#include "engine/dsp/CircuitVariants.h"

#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tallowfen
{

TEST (CircuitVariants, NamesInMenuOrder)
{
    std::string joined;
    for (const auto& variant : circuitVariants)
        joined += (joined.empty() ? "" : "|") + std::string (variant.name);

    // A name's position in this string is the circuit index the other tests use, for example Tube
    // 4, BSM 5, Flat 8 and Quibb OP 10.
    EXPECT_EQ (joined, "Default|Bronco|Brown|Stinky|Tube|BSM|316 Mod|Verrant|Flat|Quibb LED|Quibb OP|Quibb MR");
}

TEST (CircuitTableBank, HoldsEachVariantsClipperTables)
{
    using namespace diodeSets;

    // Clipper B halves by variant; the first set of a series pair leads the fit, and only
    // Verrant puts its pair in the negative half.
    struct Case
    {
        int circuit;
        DiodeParams clipperA;
        bool loadsB;
        DiodeParams positiveB;
        DiodeParams negativeB;
    };
    const Case cases[] = {
        { 0, D4, false, {}, {} },
        { 1, D2, false, {}, {} },
        { 2, D2, false, {}, {} },
        { 3, D4, false, {}, {} },
        { 4, D1, true, quadSeriesEquivalent (D1), D1 },
        { 5, D1, true, seriesEquivalent (D6, D6), D6 },
        { 6, D1, true, seriesEquivalent (D5, D2), D5 },
        { 7, D1, true, D6, seriesEquivalent (D5, D3) },
        { 8, D4, false, {}, {} },
        { 9, D5, false, {}, {} },
        { 10, D5, false, {}, {} },
        { 11, D5, true, seriesEquivalent (D1, D1), D1 },
    };

    for (const double rate : { 44100.0, 192000.0 })
    {
        const auto& bank = test::tableBankAt (rate);
        EXPECT_EQ (bank.getRate(), rate);
        // The prepare table is D4 on both halves.
        EXPECT_EQ (bank.getPrepareTable().values, buildClipperTable (D4, D4, rate).values);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, " + circuitVariants[static_cast<size_t> (c.circuit)].name);
            // Clipper A uses the same parameters for its positive and negative halves.
            EXPECT_EQ (bank.getClipperATable (c.circuit).values,
                       buildClipperTable (c.clipperA, c.clipperA, rate).values);

            const auto* tableB = bank.getClipperBTable (c.circuit);
            // ASSERT, so the B values are never read through a null pointer.
            ASSERT_EQ (tableB != nullptr, c.loadsB);
            if (c.loadsB)
            {
                // buildClipperTable takes the positive half first, then the negative.
                EXPECT_EQ (tableB->values, buildClipperTable (c.positiveB, c.negativeB, rate).values);
            }
        }
    }
}

} // namespace tallowfen
