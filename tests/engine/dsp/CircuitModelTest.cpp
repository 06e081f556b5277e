/*
 * These tests check CircuitModel. Prepare derives each one-pole section's prewarped gain from
 * component values. setKnobs turns the three knob positions into tapers, amp gains, corners and
 * smoother targets. setCircuit sets the variant gain, the trim and the clipper tables taken from
 * the shared bank. processSample applies the fade, the trim and the level. Each model is built
 * through preparedModel and then driven with the shared guitar signal. Results are checked either
 * against corners worked out by hand or against a twin model that is fed the same samples in
 * lockstep.
 */
#include "engine/dsp/CircuitModel.h"
#include "engine/dsp/CircuitVariants.h"

#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tallowfen
{
namespace
{
    using test::cornerHzOf;
    using test::guitarSample;
    using test::tableBankAt;

    // Index of Quibb OP in the menu order that CircuitVariantsTest pins down.
    constexpr int quibbOp = 10;

    // The circuit index is passed to prepare as given, so callers can hand in out-of-range values
    // such as -1 or 12. The bank comes from the shared table bank for that rate.
    std::unique_ptr<CircuitModel> preparedModel (double rate, int circuit)
    {
        auto model = std::make_unique<CircuitModel>();
        model->prepare (tableBankAt (rate), circuit);
        return model;
    }

    // Feeds guitarSample at indices firstSample onward and throws the output away. A later loop
    // that continues from the same index keeps the signal unbroken.
    void run (CircuitModel& model, int numSamples, int firstSample = 0)
    {
        for (int n = firstSample; n < firstSample + numSamples; ++n)
            model.processSample (guitarSample (n, model.rate), 1.0f, 1.0f);
    }

    // Expected prewarped gain g = tan(pi f / fs), the inverse of cornerHzOf. For example, 17.8425
    // Hz at 44100 Hz gives tan(0.0012711), which is about 0.0012711.
    double tanGain (double cornerHz, double rate) { return std::tan (3.141592653589793 * cornerHz / rate); }
} // namespace

// The corners must come out the same for the valid variant 0 and for the out-of-range indices -1
// and 12, at both the base rate and four times that rate.
TEST (CircuitModel, PrepareSetsCornersFromDefaultComponents)
{
    // 1 / (2 pi R C) worked out by hand from the default components.
    struct Case
    {
        const char* section;
        // A pointer-to-member, so one table can name each section. It is applied to the model with
        // .* below.
        OnePoleSection CircuitModel::*member;
        // Worked as 1/(2 pi R C). For example, 446k and 20n give 1/(2 pi × 446000 × 20e-9) =
        // 17.8425 Hz.
        double hz;
    };
    const Case cases[] = {
        { "input high-pass", &CircuitModel::inputHighPass, 17.8425 },       // 446k, 20n
        { "buffer high-pass", &CircuitModel::bufferHighPass, 15.9155 },     // 10k, 1u
        { "clip shunt high-pass", &CircuitModel::clipShuntHighPass, 720.49 }, // 4k7, 47n
        { "tone low-pass A", &CircuitModel::toneLowPassA, 723.43 },         // 1k, 220n
        { "tone low-pass B", &CircuitModel::toneLowPassB, 3288.3 },         // 220, 220n
        { "tone sweep low-pass", &CircuitModel::toneSweepLowPass, 296.49 }, // 1k22, 440n
        { "tone high-pass", &CircuitModel::toneHighPass, 296.49 },
        { "output high-pass", &CircuitModel::outputHighPass, 3.1831 },      // 10k || 10k, 10u
        { "clip feedback low-pass", &CircuitModel::clipFeedbackLowPass, 19000.0 }, // 61.2 kHz, capped
    };

    for (const double rate : { 44100.0, 176400.0 })
    {
        // Only indices 0 to 11 name a variant, so -1 and 12 test that prepare still sets every
        // default corner.
        for (const int requested : { 0, -1, 12 })
        {
            const auto model = preparedModel (rate, requested);

            for (const auto& c : cases)
            {
                SCOPED_TRACE (std::string (c.section) + " at " + std::to_string (rate) + ", circuit "
                              + std::to_string (requested));
                const auto& section = (*model).*(c.member);
                EXPECT_EQ (section.rate, rate);
                // The tolerance is relative, 1e-4 of the expected gain, so tiny gains at the
                // higher rate are held as tightly as large ones.
                EXPECT_NEAR (section.g, tanGain (c.hz, rate), tanGain (c.hz, rate) * 1.0e-4);
            }

            for (const auto* stage : { &model->clippingAmp, &model->toneAmp })
            {
                // Both op-amp stages sit at 17683.883 Hz. This is below 0.43 × 44100 = 18963 Hz,
                // so no cap applies at either rate here.
                EXPECT_NEAR (cornerHzOf (stage->lowPass.g, rate), 17683.883, 0.01);
                EXPECT_EQ (stage->positiveRail, 7.650000214576721);
            }

            // Non-inverting gain 1 + 51k/4k7 = 11.851. This matches the zero-knob drive case of
            // the next test.
            EXPECT_NEAR (model->clippingAmp.gain, 1.0 + 51000.0 / 4700.0, 1.0e-5);
            EXPECT_EQ (model->circuitGain, 1.0);
            EXPECT_EQ (model->clipperSelect, 0);
            // The index is stored as requested even when it is out of range, while circuitGain and
            // clipperSelect stay at variant 0's values.
            EXPECT_EQ (model->circuitIndex, requested);
        }
    }
}

TEST (CircuitModel, KnobTapersGainsAndCorners)
{
    struct Case
    {
        float knob;
        // The expected values fit Rd = 51k + distTaper × 500k. At knob 0.5: (81^0.5 − 1)/80 = 0.1,
        // so Rd = 101k. The gain is then 1 + 101k/4k7 = 22.489, and 1/(2 pi × 101k × 51p) = 30.9
        // kHz, which the cap cuts to 19 kHz.
        double distTaper, clippingAmpGain, feedbackHz; // (81^d - 1)/80, 1 + Rd/4k7, 1/(2 pi Rd 51p)
        // At knob 0.5: (16^0.5 − 1)/15 = 0.2, and the tone amp gain is 1 + (44 + 1000)/1000 =
        // 2.044.
        double toneTaper, toneAmpGain, sweepHz;        // (16^t - 1)/15, 1 + (220 t + 1k)/1k
    };
    const Case cases[] = {
        { 0.0f, 0.0, 11.8511, 19000.0, 0.0, 2.0, 296.49 },     // feedback 61.2 kHz, capped
        { 0.5f, 0.1, 22.4894, 19000.0, 0.2, 2.044, 394.03 },   // feedback 30.9 kHz, capped
        { 1.0f, 1.0, 118.234, 5663.7, 1.0, 2.22, 3288.3 },
    };
    constexpr double rate = 44100.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        // A fresh model for each case, so no case inherits the knob state of the one before.
        const auto model = preparedModel (rate, 0);
        model->setKnobs (c.knob, c.knob, c.knob);

        EXPECT_NEAR (model->distTaper, c.distTaper, 1.0e-6);
        EXPECT_NEAR (model->clippingAmp.gain, c.clippingAmpGain, 1.0e-4);
        EXPECT_NEAR (cornerHzOf (model->clipFeedbackLowPass.g, rate), c.feedbackHz, 0.1);
        EXPECT_NEAR (model->toneTaper, c.toneTaper, 1.0e-6);
        // The tone smoother's target is the taper narrowed to float, compared exactly.
        EXPECT_EQ (model->toneSmoother.target, static_cast<float> (model->toneTaper));
        EXPECT_NEAR (model->toneAmp.gain, c.toneAmpGain, 1.0e-6);
        EXPECT_NEAR (cornerHzOf (model->toneSweepLowPass.g, rate), c.sweepHz, 0.05);
        // The level target is half the knob, so LEVEL 1 gives 0.5.
        EXPECT_EQ (model->levelSmoother.target, c.knob * 0.5f);
    }
}

// Below 44100 Hz the upper limit is 0.43 × rate, for example 13760 Hz at 32 kHz. At 44100 Hz and
// above the expected cap is 19000 Hz, even though 0.43 × 44100 is only 18963 Hz.
TEST (CircuitModel, FeedbackLowPassStaysBetween20HzAndTheCap)
{
    struct Case
    {
        double rate;
        double drivePot;
        double expectedHz;
    };
    const Case cases[] = {
        { 44100.0, 1.0e12, 20.0 },      // 3 mHz asked for
        { 44100.0, 0.0, 19000.0 },      // 61.2 kHz asked for
        { 176400.0, 0.0, 19000.0 },
        { 32000.0, 0.0, 13760.0 },      // 0.43 x 32 kHz
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        const auto model = preparedModel (c.rate, 0);
        // drivePot is written directly, and setKnobs then derives the feedback corner from it.
        // With 1e12 and drive 1, the corner would be about 3 mHz, so the 20 Hz floor takes over.
        model->drivePot = c.drivePot;
        model->setKnobs (1.0f, 0.5f, 0.5f);
        EXPECT_NEAR (cornerHzOf (model->clipFeedbackLowPass.g, c.rate), c.expectedHz, c.expectedHz * 1.0e-5);
    }
}

TEST (CircuitModel, NoSectionExceedsTheCapBelow44100Hz)
{
    for (const double rate : { 22050.0, 32000.0, 44099.0 })
    {
        // The cap is formed as a float product and widened to double. The comparison allows a
        // relative slack of 1e-6 on top.
        const double capHz = static_cast<double> (static_cast<float> (rate) * 0.43f);

        for (int circuit = 0; circuit < numCircuits; ++circuit)
        {
            const auto model = preparedModel (rate, circuit);

            for (const float knob : { 0.0f, 1.0f })
            {
                SCOPED_TRACE (std::to_string (rate) + " Hz, " + circuitNames[static_cast<size_t> (circuit)]);
                // Drive and tone go to both extremes because they move the feedback, sweep and amp
                // corners. Level stays at 1.
                model->setKnobs (knob, knob, 1.0f);

                for (const auto* section :
                     { &model->inputHighPass, &model->bufferHighPass, &model->clipFeedbackLowPass,
                       &model->clipShuntHighPass, &model->toneLowPassA, &model->toneLowPassB,
                       &model->outputHighPass, &model->toneSweepLowPass, &model->toneHighPass,
                       &model->clippingAmp.lowPass, &model->toneAmp.lowPass })
                    EXPECT_LE (cornerHzOf (section->g, rate), capHz * (1.0 + 1.0e-6));
            }

            // The stage corner is pulled down to the cap where the cap is lower. At 22050 Hz the
            // cap is 9481.5 Hz, while at 44099 Hz it stays 17683.883 Hz.
            const double stageHz = std::min (capHz, 17683.883);
            EXPECT_NEAR (cornerHzOf (model->toneAmp.lowPass.g, rate), stageHz, stageHz * 1.0e-6);
        }
    }
}

TEST (CircuitModel, VariantGainAndTrim)
{
    struct Case
    {
        int circuit;
        double circuitGain;
        float trimTarget;
    };
    // The expected variant gain 1.99526… equals 10^0.3, about +6 dB. Only variants 4, 10 and 11
    // among these cases use it.
    const Case cases[] = {
        { 0, 1.0, 1.0f },
        { 1, 1.0, 1.1220185f },                      // 10^0.05
        { 4, 1.9952623149688797, 0.22387209f },      // 10^-0.65
        { 10, 1.9952623149688797, 0.074989421f },    // 10^-1.125: -22.5 dB
        { 11, 1.9952623149688797, 0.42169650f },     // 10^-0.375
    };

    // One model is switched through the cases in order, so each case also shows that setCircuit
    // overwrites the previous variant's gain and trim.
    const auto model = preparedModel (44100.0, 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (circuitNames[static_cast<size_t> (c.circuit)]);
        model->setCircuit (c.circuit);
        EXPECT_EQ (model->circuitIndex, c.circuit);
        EXPECT_EQ (model->circuitGain, c.circuitGain);
        // The trim target is a float power of ten, so a 4-ULP comparison is used rather than exact
        // equality.
        EXPECT_FLOAT_EQ (model->trimSmoother.target, c.trimTarget);
    }
}

TEST (CircuitModel, OutOfRangeIndexChangesOnlyTheIndex)
{
    for (const int index : { 12, -1 })
    {
        SCOPED_TRACE (index);
        // Two identically prepared and driven models stay bit-identical. Any divergence after
        // setCircuit would therefore come from the switch alone.
        const auto switched = preparedModel (44100.0, 5);
        const auto reference = preparedModel (44100.0, 5);

        for (auto* model : { switched.get(), reference.get() })
        {
            model->setKnobs (0.7f, 0.3f, 0.8f);
            run (*model, 2000);
        }

        switched->setCircuit (index);
        EXPECT_EQ (switched->circuitIndex, index);
        EXPECT_EQ (switched->clipShuntResistor, reference->clipShuntResistor);
        // Compares table pointers, so clipper B must still point at the very same table.
        EXPECT_EQ (switched->clipperB.getTable(), reference->clipperB.getTable());

        for (int n = 2000; n < 6000; ++n)
        {
            const float x = guitarSample (n, 44100.0);
            // 4000 further samples must match bit for bit. ASSERT stops at the first mismatch and
            // reports n.
            ASSERT_EQ (switched->processSample (x, 1.0f, 1.0f), reference->processSample (x, 1.0f, 1.0f)) << n;
        }
    }
}

TEST (CircuitModel, ClipperTablesComeFromTheBank)
{
    constexpr double rate = 48000.0;
    const auto& bank = tableBankAt (rate);
    // Positions in the menu order: Tube 4, BSM 5, Flat 8.
    constexpr int tube = 4, bsm = 5, flat = 8;

    // A prepare loads D4 into both clippers; an out-of-range request leaves it there.
    const auto model = preparedModel (rate, 12);
    EXPECT_EQ (model->clipperA.getTable(), &bank.getPrepareTable());
    EXPECT_EQ (model->clipperB.getTable(), &bank.getPrepareTable());

    model->setCircuit (tube);
    EXPECT_EQ (model->clipperA.getTable(), &bank.getClipperATable (tube));
    // getClipperATable returns a reference, so its address is taken. getClipperBTable already
    // returns a pointer.
    EXPECT_EQ (model->clipperB.getTable(), bank.getClipperBTable (tube));

    // Variants without clipper B keep the last one loaded.
    for (const int circuit : { 0, flat, quibbOp })
    {
        model->setCircuit (circuit);
        EXPECT_EQ (model->clipperA.getTable(), &bank.getClipperATable (circuit));
        // Clipper A follows every switch, but clipper B still holds Tube's table after variants 0,
        // Flat and Quibb OP.
        EXPECT_EQ (model->clipperB.getTable(), bank.getClipperBTable (tube));
    }

    model->setCircuit (bsm);
    EXPECT_EQ (model->clipperB.getTable(), bank.getClipperBTable (bsm));

    // A prepare with a variant that uses clipper B loads it over D4.
    model->prepare (bank, bsm);
    EXPECT_EQ (model->clipperB.getTable(), bank.getClipperBTable (bsm));
    model->prepare (bank, flat);
    // Prepare reloads clipper B. It uses the variant's own table when it has one; otherwise it
    // puts back the D4 prepare table, replacing the BSM table left from the previous prepare.
    EXPECT_EQ (model->clipperB.getTable(), &bank.getPrepareTable());
}

// Re-preparing at a new rate must leave the filter memories as they are. It must zero the smoother
// states but keep their targets, and restart the fade with a length of rate/100.
TEST (CircuitModel, PrepareRestartsSmoothersAndFadeButKeepsFilterStates)
{
    const auto model = preparedModel (44100.0, 3);
    model->setKnobs (0.6f, 0.4f, 0.9f);
    run (*model, 20000);

    // Collects the state of all eleven sections in a fixed order, so the two vectors compare
    // element by element.
    const auto sectionStates = [&]
    {
        std::vector<float> states;
        for (const auto* section :
             { &model->inputHighPass, &model->bufferHighPass, &model->clipFeedbackLowPass,
               &model->clipShuntHighPass, &model->toneLowPassA, &model->toneLowPassB,
               &model->outputHighPass, &model->toneSweepLowPass, &model->toneHighPass,
               &model->clippingAmp.lowPass, &model->toneAmp.lowPass })
            states.push_back (section->state);
        return states;
    };
    const auto before = sectionStates();

    // As on an HQ switch: the same variant at four times the rate.
    model->prepare (tableBankAt (176400.0), 3);

    // Compared exactly: prepare may change gains but must not touch any section state.
    EXPECT_EQ (sectionStates(), before);
    EXPECT_EQ (model->rate, 176400.0);
    EXPECT_EQ (model->trimSmoother.state, 0.0f);
    EXPECT_EQ (model->levelSmoother.state, 0.0f);
    EXPECT_EQ (model->toneSmoother.state, 0.0f);
    // 0.45 = LEVEL 0.9 × 0.5.
    EXPECT_EQ (model->levelSmoother.target, 0.45f); // targets survive
    EXPECT_TRUE (model->fadeActive);
    EXPECT_EQ (model->fadeCounter, 0);
    // 176400 / 100 = 1764, that is 10 ms.
    EXPECT_EQ (model->fadeLength, 1764);

    // The output rises from silence: the fade's first step (1/1764) times a trim one smoother
    // step from 0 (0.4 %), on an output high-pass whose state still holds the old signal.
    const float first = model->processSample (guitarSample (20000, 44100.0), 1.0f, 1.0f);
    // 1/1764 × 0.004 is about 2.3e-6, so the 1e-5 bound tolerates a pre-fade output of a few
    // units.
    EXPECT_LT (std::abs (first), 1.0e-5f);
}

// While the fade runs, each output equals the unfaded twin's output times step × fadeIncrement,
// compared exactly. Calling startFade mid-ramp drops back to the first step instead of continuing
// from the current gain.
TEST (CircuitModel, FadeRampsLinearlyAndRestarts)
{
    struct Case
    {
        double rate;
        int fadeLength;
    };

    // Each fade lasts rate/100 samples, for example 441 at 44100 Hz.
    for (const auto& c : { Case { 44100.0, 441 }, Case { 48000.0, 480 }, Case { 176400.0, 1764 } })
    {
        SCOPED_TRACE (c.rate);
        const auto faded = preparedModel (c.rate, 0);
        const auto steady = preparedModel (c.rate, 0);
        EXPECT_EQ (faded->fadeLength, c.fadeLength);
        EXPECT_EQ (faded->fadeIncrement, 1.0f / static_cast<float> (c.fadeLength));

        // 0.2 s of signal, for example 8820 samples at 44100 Hz, before the switch.
        const int settle = static_cast<int> (c.rate * 0.2);

        for (auto* model : { faded.get(), steady.get() })
        {
            model->setKnobs (0.5f, 0.5f, 0.7f);
            run (*model, settle);
        }

        int n = settle;

        for (auto* model : { faded.get(), steady.get() })
        {
            // Both models get the same switch and knobs, so the only difference between them is
            // faded's fade.
            model->setCircuit (3);
            model->setKnobs (0.5f, 0.5f, 0.7f);
        }

        faded->startFade();
        // The restart comes a third of the way in, for example after 147 samples at 44100 Hz.
        const int restartAt = c.fadeLength / 3;
        int step = 0;

        // The run covers the interrupted ramp, a full ramp, and ten samples at unity gain.
        for (int j = 1; j <= restartAt + c.fadeLength + 10; ++j, ++n)
        {
            // Sample restartAt + 1 is step 1 again, so the gain falls from restartAt/fadeLength
            // back to 1/fadeLength.
            if (j == restartAt + 1)
            {
                faded->startFade();
                step = 0;
            }

            ++step;
            const float x = guitarSample (n, c.rate);
            const float y = faded->processSample (x, 1.0f, 1.0f);
            const float reference = steady->processSample (x, 1.0f, 1.0f);
            // The expected gain is step × fadeIncrement in float. The exact comparison on the next
            // line holds only if the model forms and applies its fade gain with the same rounding.
            const float gain = step <= c.fadeLength ? static_cast<float> (step) * faded->fadeIncrement : 1.0f;
            ASSERT_EQ (y, reference * gain) << "sample " << j;
        }

        // After fadeLength steps the fade switches itself off.
        EXPECT_FALSE (faded->fadeActive);
    }
}

// With toAmp on, the output skips the trim multiply and the trim smoother does not advance.
// Turning it off resumes the smoother from where it was held.
TEST (CircuitModel, ToAmpLeavesOutTheTrimAndHoldsItsSmoother)
{
    const auto toAmp = preparedModel (44100.0, quibbOp);
    const auto trimmed = preparedModel (44100.0, quibbOp);

    for (auto* model : { toAmp.get(), trimmed.get() })
        model->setKnobs (0.5f, 0.5f, 1.0f);

    // Straight after prepare the trim smoother sits at 0 and stays there while To Amp is on.
    toAmp->toAmp = true;
    run (*toAmp, 4410);
    // A tenth of a second with toAmp on leaves the smoother exactly at the 0 that prepare set.
    EXPECT_EQ (toAmp->trimSmoother.state, 0.0f);

    toAmp->toAmp = false;
    toAmp->processSample (0.0f, 1.0f, 1.0f);
    // One sample with toAmp off advances the smoother a single step from 0, giving target × b.
    // This shows it resumes from 0 rather than jumping to the target.
    EXPECT_EQ (toAmp->trimSmoother.state, toAmp->trimSmoother.target * toAmp->trimSmoother.b);

    // Settled, the only difference between on and off is the trim, 10^-1.125.
    const auto settledToAmp = preparedModel (44100.0, quibbOp);
    for (auto* model : { settledToAmp.get(), trimmed.get() })
    {
        model->setKnobs (0.5f, 0.5f, 1.0f);
        run (*model, 44100);
    }

    // toAmp is turned on only after settling, so trimmed and settledToAmp differ in the trim
    // alone.
    settledToAmp->toAmp = true;
    int compared = 0;

    for (int n = 44100; n < 48000; ++n)
    {
        const float x = guitarSample (n, 44100.0);
        const float open = settledToAmp->processSample (x, 1.0f, 1.0f);
        const float withTrim = trimmed->processSample (x, 1.0f, 1.0f);
        // Exact equality holds only if the trim is the last multiply, applied to the smoother's
        // current state.
        ASSERT_EQ (withTrim, open * trimmed->trimSmoother.state) << n;
        // Counts non-zero samples so the comparison cannot pass on silence. More than 3000 of the
        // 3900 samples must carry signal.
        compared += open != 0.0f ? 1 : 0;
    }

    // The smoother settles within rounding of its single-precision recursion.
    EXPECT_NEAR (trimmed->trimSmoother.state, 0.074989421f, 0.074989421f * 1.0e-5f);
    EXPECT_GT (compared, 3000);
}

// With LEVEL at 0, the output must reach exact zero and stay there.
TEST (CircuitModel, LevelZeroFallsSilent)
{
    // Flush-to-zero lets the decaying smoother and high-pass states reach exact 0 instead of
    // lingering as subnormals. The exact-zero check below depends on this.
    const ScopedFlushToZero flush;
    constexpr double rate = 44100.0;
    const auto model = preparedModel (rate, 0);
    model->setKnobs (0.5f, 0.5f, 1.0f);
    run (*model, 8820);

    model->setKnobs (0.5f, 0.5f, 0.0f);
    // Level smoother and the 3.2 Hz output high-pass reach zero within five seconds.
    const int silentFrom = static_cast<int> (5.0 * rate);
    float loudestLate = 0.0f;

    // Five seconds to decay, then half a second (22050 samples) in which the loudest output must
    // be 0.
    for (int n = 0; n < silentFrom + 22050; ++n)
    {
        // The input continues from sample 8820, so the signal is not interrupted at the knob
        // change.
        const float y = model->processSample (guitarSample (8820 + n, rate), 1.0f, 1.0f);
        if (n >= silentFrom)
            loudestLate = std::max (loudestLate, std::abs (y));
    }

    EXPECT_EQ (loudestLate, 0.0f);
}

} // namespace tallowfen
