/*
 * Models one channel of an analog drive circuit, one sample at a time, at the rate the clipper
 * table bank gives. prepare binds the table bank and rate, loads the default component values,
 * resets the clippers and smoothers, and then hands the requested index to setCircuit. setCircuit
 * swaps in a variant's components, clipper tables, gain and trim, and retunes every section.
 * setKnobs maps dist, tone and level onto the amp gains, two cutoffs and the smoother targets.
 * processSample runs the chain: input gain and high-pass, clipping amp and clipper, dry/clipped
 * mix, tone stack, erf-saturated tone amp, level divider, output high-pass, then trim and fade-in.
 */
#include "engine/dsp/CircuitModel.h"

#include "engine/dsp/CircuitVariants.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tallowfen
{

namespace
{
    constexpr double twoPi = 2.0 * pi;

    // At 48000 Hz, startFade turns this into a 480-sample fade-in.
    constexpr double fadeMs = 10.0;

    // d = (81^dist - 1) / 80, so dist 0 gives 0, dist 0.5 gives 9 * 0.0125 - 0.0125 = 0.1, and
    // dist 1 gives 1.
    constexpr float distTaperBase = 81.0f;       // (81^dist - 1) / 80
    constexpr float distTaperScale = 0.0125f;
    // t = (2^(4 * tone) - 1) / 15, so tone 0.5 gives (4 - 1) / 15 = 0.2 and tone 1 gives about 1.
    constexpr float toneTaperExponent = 4.0f;    // (16^tone - 1) / 15
    constexpr float toneTaperScale = 0.06666667f;

    // setKnobs clamps the clipping feedback low-pass cutoff to this range.
    constexpr double feedbackLowPassMinHz = 20.0;
    constexpr double feedbackLowPassMaxHz = 19000.0;


    // RC corner f = 1 / (2 pi R C); for example, 10 kOhm and 1 uF give about 15.9 Hz.
    double cornerHz (double capacitance, double resistance) noexcept
    {
        return 1.0 / (twoPi * capacitance * resistance);
    }

    // The state is zeroed, so each smoother ramps up from 0 toward its target after prepare.
    void prepareSmoother (OnePoleSmoother& smoother, double rate) noexcept
    {
        smoother.setRate (rate);
        smoother.state = 0.0f;
    }
} // namespace

void CircuitModel::prepare (const CircuitTableBank& tables, int requestedCircuit) noexcept
{
    assert (! tables.isEmpty());

    tableBank = &tables;
    rate = tables.getRate();
    startFade();

    // Components are loaded before any section is tuned, so every value is defined even when
    // requestedCircuit is out of range.
    loadComponents (defaultCircuit);

    // Each section takes the table bank's rate before any cutoff is set.
    for (auto* section : { &inputHighPass, &bufferHighPass, &clipFeedbackLowPass, &clipShuntHighPass,
                           &toneLowPassA, &toneLowPassB, &outputHighPass, &toneSweepLowPass, &toneHighPass,
                           &clippingAmp.lowPass, &toneAmp.lowPass })
        section->rate = rate;

    // A valid variant sets the rails, bandwidths and section coefficients again below; work
    // them out here only when none follows (an HQ switch runs this on the audio thread).
    const bool variantFollows = requestedCircuit >= 0 && requestedCircuit < numCircuits;

    if (! variantFollows)
        clippingAmp.setRailAndBandwidth();
    // This is the gain with the drive pot at zero, Rf / Rs + 1, divided in float as setKnobs does.
    clippingAmp.gain = static_cast<double> (static_cast<float> (clipFeedbackResistor)
                                                / static_cast<float> (clipShuntResistor)
                                            + 1.0f);
    if (! variantFollows)
        toneAmp.setRailAndBandwidth();

    clipperSelect = 0;
    clipperA.prepare (rate);
    clipperB.prepare (rate);
    // Both clippers read the prepare table until setCircuit gives them a variant's tables.
    clipperB.setTable (&tables.getPrepareTable());
    clipperA.setTable (&tables.getPrepareTable());

    circuitGain = 1.0;

    prepareSmoother (trimSmoother, rate);
    // Trim stays at unity unless a valid variant sets its own target.
    trimSmoother.target = 1.0f;
    prepareSmoother (levelSmoother, rate);
    prepareSmoother (toneSmoother, rate);

    if (! variantFollows)
        updateCoefficients();
    startFade();
    // The index is stored even when setCircuit rejects it, and the default components then stay in
    // place.
    setCircuit (requestedCircuit);
}

void CircuitModel::setCircuit (int index) noexcept
{
    circuitIndex = index;

    // With no table bank, as before the first prepare, nothing but circuitIndex changes.
    if (index < 0 || index >= numCircuits || tableBank == nullptr)
        return;

    const auto& variant = circuitVariants[static_cast<size_t> (index)];
    loadComponents (index);
    clipperSelect = variant.clipperSelect;

    // Clipper B's table changes only for variants that load one; otherwise it keeps its earlier
    // table.
    if (variant.loadsClipperB())
        clipperB.setTable (tableBank->getClipperBTable (index));

    clippingAmp.setRailAndBandwidth();
    toneAmp.setRailAndBandwidth();
    clipperA.setTable (&tableBank->getClipperATable (index));

    // 10^exponent, so an exponent of 0.5 gives a gain of about 3.16.
    circuitGain = std::pow (10.0, variant.gainExponent);
    trimSmoother.target = std::pow (10.0f, variant.trimExponent);

    // setKnobs later overwrites the clipping feedback and tone sweep cutoffs tuned here.
    updateCoefficients();
}

void CircuitModel::loadComponents (int circuit) noexcept
{
    const auto& variant = circuitVariants[static_cast<size_t> (circuit)];
    namespace shared = sharedComponents;

    inputResistor = shared::inputResistor;
    inputCapacitor = variant.inputCapacitor;
    bufferCapacitor = shared::bufferCapacitor;
    clipShuntCapacitor = variant.clipShuntCapacitor;
    clipFeedbackCapacitor = shared::clipFeedbackCapacitor;
    toneCapacitor1 = variant.toneCapacitor1;
    toneCapacitor2 = shared::toneCapacitor2;
    outputCapacitor = shared::outputCapacitor;
    clipShuntResistor = variant.clipShuntResistor;
    bufferResistor = shared::bufferResistor;
    clipFeedbackResistor = variant.clipFeedbackResistor;
    toneResistor1 = shared::toneResistor1;
    toneResistor2 = shared::toneResistor2;
    toneAmpResistor = shared::toneAmpResistor;
    outputResistor = shared::outputResistor;
    levelResistor1 = shared::levelResistor1;
    levelResistor2 = shared::levelResistor2;
    drivePot = variant.drivePot;
}

void CircuitModel::updateCoefficients() noexcept
{
    inputHighPass.setCutoff (cornerHz (inputCapacitor, inputResistor));
    bufferHighPass.setCutoff (cornerHz (bufferCapacitor, bufferResistor));
    clipShuntHighPass.setCutoff (cornerHz (clipShuntCapacitor, clipShuntResistor));
    clipFeedbackLowPass.setCutoff (cornerHz (clipFeedbackCapacitor, clipFeedbackResistor));
    toneLowPassA.setCutoff (cornerHz (toneCapacitor1, toneResistor1));
    toneLowPassB.setCutoff (cornerHz (toneCapacitor2, toneResistor2));

    // Both tone sections start at the corner of the summed capacitors and resistors, which is the
    // sweep low-pass's setting at t = 0.
    const double toneHz = cornerHz (toneCapacitor1 + toneCapacitor2, toneResistor1 + toneResistor2);
    toneSweepLowPass.setCutoff (toneHz);
    toneHighPass.setCutoff (toneHz);

    // Output resistor in parallel with levelResistor2; for example, 10 kOhm and 10 kOhm give 5
    // kOhm.
    const double outputParallelResistance = outputResistor * levelResistor2 / (outputResistor + levelResistor2);
    outputHighPass.setCutoff (cornerHz (outputCapacitor, outputParallelResistance));
}

void CircuitModel::setKnobs (float dist, float tone, float level) noexcept
{
    const float d = std::pow (distTaperBase, dist) * distTaperScale - distTaperScale;
    const float t = std::exp2 (toneTaperExponent * tone) * toneTaperScale - toneTaperScale;

    // At dist 0.5, d = 0.1, so a tenth of the drive pot adds to the feedback resistor, raising the
    // amp gain and lowering the feedback corner.
    const double driveResistance = drivePot * static_cast<double> (d) + clipFeedbackResistor;
    clippingAmp.gain = static_cast<double> (static_cast<float> (driveResistance)
                                                / static_cast<float> (clipShuntResistor)
                                            + 1.0f);

    double feedbackHz = 1.0 / (driveResistance * twoPi * clipFeedbackCapacitor);
    feedbackHz = std::min (feedbackHz, feedbackLowPassMaxHz);
    if (feedbackHz < feedbackLowPassMinHz)
        feedbackHz = feedbackLowPassMinHz;
    clipFeedbackLowPass.setCutoff (feedbackHz);

    distTaper = static_cast<double> (d);
    toneTaper = static_cast<double> (t);
    toneSmoother.target = t;

    // At t = 0 the sweep uses C1 + C2 and R1 + R2; at t = 1 only C2 and R2 remain, so the corner
    // rises.
    const double sweep = 1.0 - toneTaper;
    toneSweepLowPass.setCutoff (1.0 / ((sweep * toneCapacitor1 + toneCapacitor2)
                                       * (sweep * toneResistor1 + toneResistor2) * twoPi));

    toneAmp.gain = static_cast<double> (static_cast<float> (toneResistor2 * toneTaper + toneAmpResistor)
                                            / static_cast<float> (toneResistor1)
                                        + 1.0f);

    // The level target is halved, so level 1 gives 0.5.
    levelSmoother.target = level * 0.5f;
}

void CircuitModel::startFade() noexcept
{
    // At 44100 Hz, this gives nearbyint(441.0) = 441 samples, each step 1/441.
    fadeLength = static_cast<int> (std::nearbyint (rate * fadeMs * 0.001));
    fadeIncrement = 1.0f / static_cast<float> (fadeLength);
    fadeActive = true;
    fadeCounter = 0;
}

// Filter, clipper and smoother states are zeroed while targets and coefficients are kept.
void CircuitModel::clearState() noexcept
{
    for (auto* section : { &inputHighPass, &bufferHighPass, &clipFeedbackLowPass, &clipShuntHighPass,
                           &toneLowPassA, &toneLowPassB, &outputHighPass, &toneSweepLowPass, &toneHighPass,
                           &clippingAmp.lowPass, &toneAmp.lowPass })
        section->state = 0.0f;

    clipperA.clearState();
    clipperB.clearState();

    for (auto* smoother : { &trimSmoother, &levelSmoother, &toneSmoother })
        smoother->state = 0.0f;

    startFade();
}

bool CircuitModel::hasFiniteState() const noexcept
{
    for (const auto* section : { &inputHighPass, &bufferHighPass, &clipFeedbackLowPass, &clipShuntHighPass,
                                 &toneLowPassA, &toneLowPassB, &outputHighPass, &toneSweepLowPass, &toneHighPass,
                                 &clippingAmp.lowPass, &toneAmp.lowPass })
        if (! std::isfinite (section->state))
            return false;

    for (const auto* smoother : { &trimSmoother, &levelSmoother, &toneSmoother })
        if (! std::isfinite (smoother->state))
            return false;

    return clipperA.hasFiniteState() && clipperB.hasFiniteState();
}

float CircuitModel::processSample (float in, float inputGain, float outputGain) noexcept
{
    float x = in * inputGain;
    x = static_cast<float> (static_cast<double> (x) * circuitGain);
    x = inputHighPass.processHighPass (x);

    const float pre = bufferHighPass.processHighPass (x);
    const float h = clipShuntHighPass.processHighPass (pre);
    float k = clippingAmp.lowPass.processLowPass (static_cast<float> (static_cast<double> (h) * clippingAmp.gain));

    // A negative clipperSelect leaves both clippers out of the path.
    if (clipperSelect == 0)
        k = clipperA.process (k);
    else if (clipperSelect > 0)
        k = clipperB.process (k);

    k = clipFeedbackLowPass.processLowPass (k);

    // Blends the pre-clip buffer signal with the filtered clipper output.
    const float m = static_cast<float> (static_cast<double> (pre) * static_cast<double> (preClipMix)
                                        + static_cast<double> (k) * static_cast<double> (clippedMix));

    const float l4 = toneLowPassA.processLowPass (m);
    const float l8 = toneSweepLowPass.processLowPass (l4);
    const float h9 = toneHighPass.processHighPass (m);

    // The smoothed tone value is mapped onto [toneFloor, 1], so t = 0 still passes toneFloor of
    // the high-pass path.
    const float tone = toneSmoother.next() * (1.0f - toneFloor) + toneFloor;
    const float s = (1.0f - tone) * l8 + tone * h9;
    // Half of the first tone low-pass output is added back beside the tone crossfade.
    float u = static_cast<float> (static_cast<double> (l4) * 0.5 + static_cast<double> (s));
    u = toneLowPassB.processLowPass (u);

    const double rail = toneAmp.positiveRail;
    // erf soft saturation is bounded by the rail; for small u its slope is about 1.128 times the
    // amp gain.
    float y = static_cast<float> (rail * std::erf (static_cast<double> (u) * (toneAmp.gain / rail)));
    y = toneAmp.lowPass.processLowPass (y);

    const float p = levelSmoother.next() * y;
    // A voltage divider scales by levelResistor2 / (levelResistor1 + levelResistor2).
    y = static_cast<float> (static_cast<double> (p) * levelResistor2 / (levelResistor2 + levelResistor1));
    y = outputHighPass.processHighPass (y);

    // While toAmp is set, the trim smoother is not advanced and keeps its state.
    const float trim = toAmp ? 1.0f : trimSmoother.next();

    float fade = 1.0f;

    if (fadeActive)
    {
        // The counter rises before the gain is taken, so a 480-sample fade gives 1/480 on its
        // first sample and 1 on its last.
        ++fadeCounter;

        if (fadeCounter >= fadeLength)
        {
            fadeActive = false;
            fadeLength = 0;
        }

        fade = static_cast<float> (fadeCounter) * fadeIncrement;
    }

    return (y * outputMakeUp) * trim * fade * outputGain;
}

} // namespace tallowfen
