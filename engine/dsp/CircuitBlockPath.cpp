#include "engine/dsp/CircuitBlockPath.h"
#include "engine/dsp/TwoLanes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// Every step below is the same IEEE operation, in the same order and precision, as the
// per-sample chain in CircuitModel::processSample and OutputFilterBank::process; only the
// schedule differs. Keep it so: no reassociation, no hoisted products, no fused multiply-adds.

namespace tallowfen
{

namespace
{
using namespace lanes;

// The constants of the chain, from the stages that define them.
constexpr float preClipMix = CircuitModel::preClipMix;
constexpr float clippedMix = CircuitModel::clippedMix;
constexpr float toneFloor = CircuitModel::toneFloor;
constexpr float outputMakeUp = CircuitModel::outputMakeUp;
constexpr float clipperInputMin = static_cast<float> (inputMinVolts);
constexpr float clipperInputMax = static_cast<float> (inputMaxVolts);
constexpr double svfFlushOffset = SvfFilter::flushOffset;

// A OnePoleSection per lane.
struct Sections
{
    Sections (OnePoleSection& a, OnePoleSection& b) noexcept
        : first (a), second (b), g (pair (a.g, b.g)), G (pair (a.G, b.G)), state (pair (a.state, b.state))
    {
    }

    Floats lowPass (Floats x) noexcept
    {
        const Floats lp = (g * x + state) * G;
        state = both (2.0f) * lp - state;
        return lp;
    }

    Floats highPass (Floats x) noexcept { return x - lowPass (x); }

    void save (bool both) noexcept
    {
        first.state = lane0 (state);
        if (both)
            second.state = lane1 (state);
    }

    OnePoleSection& first;
    OnePoleSection& second;
    Floats g, G, state;
};

// An SvfFilter per lane.
struct StateVariables
{
    StateVariables (SvfFilter& a, SvfFilter& b) noexcept
        : first (a), second (b),
          a1 (pairD (a.a1, b.a1)), a2 (pairD (a.a2, b.a2)), a3 (pairD (a.a3, b.a3)),
          m0 (pairD (a.m0, b.m0)), m1 (pairD (a.m1, b.m1)), m2 (pairD (a.m2, b.m2)),
          ic1 (pairD (a.ic1eq, b.ic1eq)), ic2 (pairD (a.ic2eq, b.ic2eq)),
          band (pairD (a.lastBand, b.lastBand)), low (pairD (a.lastLow, b.lastLow))
    {
    }

    static Doubles flushTiny (Doubles x) noexcept { return (x + bothD (svfFlushOffset)) - bothD (svfFlushOffset); }

    // The pure low-pass mix (0, 0, 1) gives `low` itself for every finite signal: low is never
    // -0 after the flush, so adding the zero products changes no bit.
    bool isPureLowPass() const noexcept
    {
        return lane0 (m0) == 0.0 && lane1 (m0) == 0.0 && lane0 (m1) == 0.0 && lane1 (m1) == 0.0
               && lane0 (m2) == 1.0 && lane1 (m2) == 1.0;
    }

    template <bool pureLowPass>
    Doubles process (Doubles x) noexcept
    {
        const Doubles d = x - ic2;
        band = a1 * ic1 + a2 * d;
        low = ic2 + a2 * ic1 + a3 * d;
        const Doubles newIc1 = bothD (2.0) * band - ic1;
        const Doubles newIc2 = bothD (2.0) * low - ic2;
        band = flushTiny (band);
        low = flushTiny (low);
        ic1 = flushTiny (newIc1);
        ic2 = flushTiny (newIc2);
        if constexpr (pureLowPass)
            return low;
        else
            return low * m2 + (x * m0 + band * m1);
    }

    void save (bool both) noexcept
    {
        first.ic1eq = lane0 (ic1), first.ic2eq = lane0 (ic2), first.lastBand = lane0 (band), first.lastLow = lane0 (low);
        if (both)
            second.ic1eq = lane1 (ic1), second.ic2eq = lane1 (ic2), second.lastBand = lane1 (band), second.lastLow = lane1 (low);
    }

    SvfFilter& first;
    SvfFilter& second;
    Doubles a1, a2, a3, m0, m1, m2, ic1, ic2, band, low;
};

// One lane of the fade: either a value per sample written into every second float of an
// array, or one value throughout.
struct LaneControl
{
    bool constant;
    float value;
};

// Two smoothers advanced side by side, inside the pass that uses them. A held lane gives 1
// and keeps its state ("To Amp" holds the trim). Once every lane is settled or held, the pair
// is a constant.
struct SmootherLanes
{
    SmootherLanes (OnePoleSmoother& a, OnePoleSmoother& b, bool holdFirst = false, bool holdSecond = false) noexcept
        : first (a), second (b),
          held (lanesWhere (holdFirst, holdSecond)),
          target (pair (a.target, b.target)), coeffA (pair (a.a, b.a)), coeffB (pair (a.b, b.b)),
          state (pair (a.state, b.state))
    {
        isConstant = (holdFirst || a.isSettled()) && (holdSecond || b.isSettled());
        constant = pair (holdFirst ? 1.0f : a.state, holdSecond ? 1.0f : b.state);
    }

    Floats next() noexcept
    {
        if (isConstant)
            return constant;

        const Floats value = target * coeffB + state * coeffA;
        state = select (held, state, value);
        return select (held, both (1.0f), value);
    }

    void save (bool both) noexcept
    {
        first.state = lane0 (state);
        if (both)
            second.state = lane1 (state);
    }

    OnePoleSmoother& first;
    OnePoleSmoother& second;
    Mask held;
    Floats target, coeffA, coeffB, state, constant;
    bool isConstant;
};

// The circuit-switch fade, stepped as CircuitModel::processSample steps it: the counter rises
// by one a sample and the fade ends on the sample at which it reaches the length.
LaneControl runFade (const CircuitModel& model, bool& active, int& counter, int& length, float* out, int count) noexcept
{
    if (! active)
        return { true, 1.0f };

    const int rising = std::min (count, std::max (1, length - counter));
    for (int i = 0; i < rising; ++i)
        out[2 * i] = static_cast<float> (counter + 1 + i) * model.fadeIncrement;
    for (int i = rising; i < count; ++i)
        out[2 * i] = 1.0f;

    counter += rising;
    if (counter >= length)
    {
        active = false;
        length = 0;
    }
    return { false, 0.0f };
}

// Both lanes of the fade, read per sample: from the array, or from one pair when both lanes
// are constant.
struct Control
{
    Control (LaneControl first, LaneControl second, float* array, float* constantPair, int count) noexcept
    {
        if (first.constant && second.constant)
        {
            constantPair[0] = first.value;
            constantPair[1] = second.value;
            data = constantPair;
            step = 0;
            return;
        }

        const LaneControl lanes[2] { first, second };
        for (int lane = 0; lane < 2; ++lane)
            if (lanes[lane].constant)
                for (int i = 0; i < count; ++i)
                    array[2 * i + lane] = lanes[lane].value;
        data = array;
        step = 2;
    }

    Floats at (int i) const noexcept { return load (data + step * i); }

    const float* data;
    int step;
};

// Runs a chain of `depth` stages over n samples skewed in time: step (i, edges) runs stage k on
// sample i - k, last stage first, so that the stages of one step are independent of each other
// and the CPU runs them side by side. `edges` is true near the ends, where a stage is active
// only while 0 <= i - k < n.
template <int depth, typename Step>
inline void runSkewed (int n, Step&& step) noexcept
{
    int i = 0;
    for (; i < std::min (depth - 1, n); ++i)
        step (i, std::true_type {});
    for (; i < n; ++i)
        step (i, std::false_type {});
    for (; i < n + depth - 1; ++i)
        step (i, std::true_type {});
}

template <typename Edges>
inline bool stageActive (Edges edges, int i, int stage, int n) noexcept
{
    return ! edges || (i - stage >= 0 && i - stage < n);
}

// Whether a model runs its samples through a clipper, and which.
DiodeClipper* activeClipper (CircuitModel& model) noexcept
{
    if (model.clipperSelect == 0)
        return &model.clipperA;
    if (model.clipperSelect > 0)
        return &model.clipperB;
    return nullptr;
}

// The passes below run once per stretch, in the order processStretch lists them. They are forced
// inline so that the stretch compiles to one function, as when they were written out in place.

// One stretch of one or two channels as two lanes, and the scratch the passes hand on. A mono
// stretch runs lane 1 on a copy of lane 0's input, through lane 0's model and bank, and drops it.
// The passes take it by value: with a copy of their own, the pointers stay in registers (the
// lanes' stores could alias a shared one, and every sample would reload them).
struct Stretch
{
    Stretch (CircuitModel* models, OutputFilterBank* filters, float* const* channels, int numChannels, int length,
             float* spareLane, float* preClipLanes, float* clippedLanes, float* toneOutLanes,
             float* circuitOutLanes) noexcept
        : stereo (numChannels > 1),
          n (length),
          a (models[0]),
          b (stereo ? models[1] : models[0]),
          fa (filters[0]),
          fb (stereo ? filters[1] : filters[0]),
          in0 (channels[0]),
          in1 (stereo ? channels[1] : spareLane),
          preClip (preClipLanes),
          clipped (clippedLanes),
          toneOut (toneOutLanes),
          circuitOut (circuitOutLanes)
    {
        if (! stereo)
            std::copy (in0, in0 + n, in1);
    }

    const bool stereo;
    const int n;
    CircuitModel& a;
    CircuitModel& b;
    OutputFilterBank& fa;
    OutputFilterBank& fb;
    float* const in0;
    float* const in1;
    float* const preClip;    // the clean signal the mix takes, after the buffer
    float* const clipped;    // the clipper's input, then its output
    float* const toneOut;    // the tone stack's output, then the tone amp's
    float* const circuitOut; // the circuit's output, into the output filter bank
};

// The smoothers and the circuit-switch fade of both lanes over one stretch. A mono stretch must
// leave model 0's smoothers and fade as one lane would, so lane 1 runs on copies.
struct StretchControls
{
    StretchControls (Stretch& s, float* fadeArray, float* constantFadePair) noexcept
        : spareTone (s.a.toneSmoother),
          spareLevel (s.a.levelSmoother),
          spareTrim (s.a.trimSmoother),
          spareFadeActive (s.a.fadeActive),
          spareFadeCounter (s.a.fadeCounter),
          spareFadeLength (s.a.fadeLength),
          tone (s.a.toneSmoother, s.stereo ? s.b.toneSmoother : spareTone),
          level (s.a.levelSmoother, s.stereo ? s.b.levelSmoother : spareLevel),
          trim (s.a.trimSmoother, s.stereo ? s.b.trimSmoother : spareTrim, s.a.toAmp, s.b.toAmp),
          fade (runFade (s.a, s.a.fadeActive, s.a.fadeCounter, s.a.fadeLength, fadeArray, s.n),
                s.stereo ? runFade (s.b, s.b.fadeActive, s.b.fadeCounter, s.b.fadeLength, fadeArray + 1, s.n)
                         : runFade (s.a, spareFadeActive, spareFadeCounter, spareFadeLength, fadeArray + 1, s.n),
                fadeArray, constantFadePair, s.n)
    {
    }

    OnePoleSmoother spareTone, spareLevel, spareTrim;
    bool spareFadeActive;
    int spareFadeCounter, spareFadeLength;

    SmootherLanes tone, level, trim;
    const Control fade;
};

// Input gain, input high-pass, buffer, clip shunt and the clipping amp: the clean signal to
// preClip, the clipper's input to clipped.
[[gnu::always_inline]] inline void runInputAmp (Stretch s, float inputGain) noexcept
{
    const int n = s.n;
    Sections inputHighPass (s.a.inputHighPass, s.b.inputHighPass);
    Sections bufferHighPass (s.a.bufferHighPass, s.b.bufferHighPass);
    Sections clipShuntHighPass (s.a.clipShuntHighPass, s.b.clipShuntHighPass);
    Sections ampLowPass (s.a.clippingAmp.lowPass, s.b.clippingAmp.lowPass);
    const Floats gain = both (inputGain);
    const Doubles circuitGain = pairD (s.a.circuitGain, s.b.circuitGain);
    const Doubles ampGain = pairD (s.a.clippingAmp.gain, s.b.clippingAmp.gain);
    Floats x1 {}, pre {}, h {};

    runSkewed<4> (n, [&] (int i, auto edges)
    {
        if (stageActive (edges, i, 3, n))
            store (s.clipped + 2 * (i - 3), ampLowPass.lowPass (narrow (widen (h) * ampGain)));
        if (stageActive (edges, i, 2, n))
            h = clipShuntHighPass.highPass (pre);
        if (stageActive (edges, i, 1, n))
        {
            pre = bufferHighPass.highPass (x1);
            store (s.preClip + 2 * (i - 1), pre);
        }
        if (stageActive (edges, i, 0, n))
        {
            const Floats x = narrow (widen (gather (s.in0 + i, s.in1 + i) * gain) * circuitGain);
            x1 = inputHighPass.highPass (x);
        }
    });

    for (auto* section : { &inputHighPass, &bufferHighPass, &clipShuntHighPass, &ampLowPass })
        section->save (s.stereo);
}

// Feedback low-pass on the clipped signal, the mix of clean and clipped, and the tone stack
// under the tone smoother: into toneOut.
[[gnu::always_inline]] inline void runMixAndToneStack (Stretch s, SmootherLanes& tone) noexcept
{
    const int n = s.n;
    Sections feedbackLowPass (s.a.clipFeedbackLowPass, s.b.clipFeedbackLowPass);
    Sections toneLowPassA (s.a.toneLowPassA, s.b.toneLowPassA);
    Sections toneSweepLowPass (s.a.toneSweepLowPass, s.b.toneSweepLowPass);
    Sections toneHighPass (s.a.toneHighPass, s.b.toneHighPass);
    Sections toneLowPassB (s.a.toneLowPassB, s.b.toneLowPassB);
    const Doubles preWeight = bothD (static_cast<double> (preClipMix));
    const Doubles clippedWeight = bothD (static_cast<double> (clippedMix));
    Floats m {}, l4 {}, h9 {}, u {};

    runSkewed<4> (n, [&] (int i, auto edges)
    {
        if (stageActive (edges, i, 3, n))
            store (s.toneOut + 2 * (i - 3), toneLowPassB.lowPass (u));
        if (stageActive (edges, i, 2, n))
        {
            const Floats l8 = toneSweepLowPass.lowPass (l4);
            const Floats t = tone.next() * both (1.0f - toneFloor) + both (toneFloor);
            const Floats sweep = (both (1.0f) - t) * l8 + t * h9;
            u = narrow (widen (l4) * bothD (0.5) + widen (sweep));
        }
        if (stageActive (edges, i, 1, n))
        {
            l4 = toneLowPassA.lowPass (m);
            h9 = toneHighPass.highPass (m);
        }
        if (stageActive (edges, i, 0, n))
        {
            const Floats k = feedbackLowPass.lowPass (load (s.clipped + 2 * i));
            m = narrow (widen (load (s.preClip + 2 * i)) * preWeight + widen (k) * clippedWeight);
        }
    });

    for (auto* section : { &feedbackLowPass, &toneLowPassA, &toneSweepLowPass, &toneHighPass, &toneLowPassB })
        section->save (s.stereo);
    tone.save (s.stereo);
}

// The tone amp's rail-limited error function in place on toneOut, one lane at a time.
[[gnu::always_inline]] inline void runToneAmp (Stretch s) noexcept
{
    const double rail[2] { s.a.toneAmp.positiveRail, s.b.toneAmp.positiveRail };
    const double drive[2] { s.a.toneAmp.gain / rail[0], s.b.toneAmp.gain / rail[1] };

    for (int i = 0; i < 2 * s.n; i += 2)
    {
        s.toneOut[i] = static_cast<float> (rail[0] * std::erf (static_cast<double> (s.toneOut[i]) * drive[0]));
        s.toneOut[i + 1] = static_cast<float> (rail[1] * std::erf (static_cast<double> (s.toneOut[i + 1]) * drive[1]));
    }
}

// The tone amp's low-pass, the level divider, the output high-pass, make-up, trim, fade and
// output gain: into circuitOut.
[[gnu::always_inline]] inline void runLevelAndTrim (Stretch s, StretchControls& controls, float outputGain) noexcept
{
    const int n = s.n;
    Sections ampLowPass (s.a.toneAmp.lowPass, s.b.toneAmp.lowPass);
    Sections outputHighPass (s.a.outputHighPass, s.b.outputHighPass);
    const Doubles divider = pairD (s.a.levelResistor2, s.b.levelResistor2);
    const Doubles dividerTotal = pairD (s.a.levelResistor2 + s.a.levelResistor1, s.b.levelResistor2 + s.b.levelResistor1);
    const Floats gain = both (outputGain);
    auto& level = controls.level;
    auto& trim = controls.trim;
    const auto& fade = controls.fade;
    Floats y1 {};

    runSkewed<2> (n, [&] (int i, auto edges)
    {
        if (stageActive (edges, i, 1, n))
        {
            const int k = i - 1;
            const Floats y = outputHighPass.highPass (narrow (widen (level.next() * y1) * divider / dividerTotal));
            store (s.circuitOut + 2 * k, (y * both (outputMakeUp)) * trim.next() * fade.at (k) * gain);
        }
        if (stageActive (edges, i, 0, n))
            y1 = ampLowPass.lowPass (load (s.toneOut + 2 * i));
    });

    ampLowPass.save (s.stereo);
    outputHighPass.save (s.stereo);
    level.save (s.stereo);
    trim.save (s.stereo);
}

// The output filter bank from circuitOut back into the channels: four state-variable low-pass
// sections in double, then the DC blocker.
[[gnu::always_inline]] inline void runOutputFilterBank (Stretch s) noexcept
{
    const int n = s.n;
    StateVariables s0 (s.fa.sections[0], s.fb.sections[0]);
    StateVariables s1 (s.fa.sections[1], s.fb.sections[1]);
    StateVariables s2 (s.fa.sections[2], s.fb.sections[2]);
    StateVariables s3 (s.fa.sections[3], s.fb.sections[3]);
    Sections dcBlocker (s.fa.dcBlocker, s.fb.dcBlocker);

    const auto run = [&] (auto pureLowPass)
    {
        constexpr bool pure = decltype (pureLowPass)::value;
        Floats x1 {}, x2 {}, x3 {};

        runSkewed<4> (n, [&] (int i, auto edges)
        {
            if (stageActive (edges, i, 3, n))
            {
                const Floats y = dcBlocker.highPass (narrow (s3.process<pure> (widen (x3))));
                dcBlocker.state = flushed (dcBlocker.state);
                scatter (s.in0 + i - 3, s.in1 + i - 3, flushed (y));
            }
            if (stageActive (edges, i, 2, n))
                x3 = narrow (s2.process<pure> (widen (x2)));
            if (stageActive (edges, i, 1, n))
                x2 = narrow (s1.process<pure> (widen (x1)));
            if (stageActive (edges, i, 0, n))
                x1 = narrow (s0.process<pure> (widen (load (s.circuitOut + 2 * i))));
        });
    };

    if (s0.isPureLowPass() && s1.isPureLowPass() && s2.isPureLowPass() && s3.isPureLowPass())
        run (std::true_type {});
    else
        run (std::false_type {});

    for (auto* section : { &s0, &s1, &s2, &s3 })
        section->save (s.stereo);
    dcBlocker.save (s.stereo);
}
} // namespace

// The diode clipper in place on two interleaved lanes: table lookup with linear interpolation,
// then its DC blocker.
[[gnu::always_inline]] inline void CircuitBlockPath::runClipper (DiodeClipper& first, DiodeClipper& second, float* lanes,
                                                                 int n, bool stereo) noexcept
{
    Sections dcBlocker (first.dcBlocker, second.dcBlocker);
    const float* values[2] { first.values, second.values };
    const int count[2] { first.count, second.count };
    const Floats scale = pair (static_cast<float> (count[0] - 1) / (clipperInputMax - clipperInputMin),
                               static_cast<float> (count[1] - 1) / (clipperInputMax - clipperInputMin));
    static constexpr float outside = 0.0f;

    // The table entry at j, or 0 outside the table.
    const auto entry = [&] (int lane, int j) noexcept
    {
        return (j >= 0 && j < count[lane]) ? values[lane] + j : &outside;
    };

    for (int i = 0; i < n; ++i)
    {
        Floats v = lessOr (load (lanes + 2 * i), both (clipperInputMax));
        v = greaterOr (both (clipperInputMin), v);
        const Floats position = (v - both (clipperInputMin)) * scale;
        const Ints j = truncate (position);
        const int j0 = lane0 (j), j1 = lane1 (j);
        const Floats f = narrow (widen (position) - widen (j));
        const Floats y = gatherPair (entry (0, j0 + 1), entry (1, j1 + 1)) * f
                         + gatherPair (entry (0, j0), entry (1, j1)) * (both (1.0f) - f);
        store (lanes + 2 * i, dcBlocker.highPass (y));
    }

    dcBlocker.save (stereo);
}

void CircuitBlockPath::processReference (CircuitModel* models, OutputFilterBank* filters, float* const* channels,
                                         int numChannels, int numSamples, float inputGain, float outputGain) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& model = models[ch];
        auto& filter = filters[ch];
        float* samples = channels[ch];

        for (int i = 0; i < numSamples; ++i)
            samples[i] = filter.process (model.processSample (samples[i], inputGain, outputGain));
    }
}

void CircuitBlockPath::process (CircuitModel* models, OutputFilterBank* filters, float* const* channels,
                                int numChannels, int numSamples, float inputGain, float outputGain) noexcept
{
    // The lanes share one clipper schedule; channels that clip differently (never the case
    // while both get the same variant) run one after the other.
    if (numChannels == 2 && (activeClipper (models[0]) == nullptr) != (activeClipper (models[1]) == nullptr))
    {
        processReference (models, filters, channels, numChannels, numSamples, inputGain, outputGain);
        return;
    }

    for (int start = 0; start < numSamples; start += stretchLength)
    {
        float* stretch[2] { channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr };
        processStretch (models, filters, stretch, numChannels, std::min (stretchLength, numSamples - start),
                        inputGain, outputGain);
    }
}

void CircuitBlockPath::processStretch (CircuitModel* models, OutputFilterBank* filters, float* const* channels,
                                       int numChannels, int n, float inputGain, float outputGain) noexcept
{
    Stretch stretch { models, filters, channels, numChannels, n, spareLane.data(), preClip.data(), clipped.data(),
                      toneOut.data(), circuitOut.data() };
    StretchControls controls (stretch, fadeControl.data(), constantFade);

    runInputAmp (stretch, inputGain);
    if (auto* clipper = activeClipper (stretch.a))
        runClipper (*clipper, stretch.stereo ? *activeClipper (stretch.b) : *clipper, stretch.clipped, n, stretch.stereo);
    runMixAndToneStack (stretch, controls.tone);
    runToneAmp (stretch);
    runLevelAndTrim (stretch, controls, outputGain);
    runOutputFilterBank (stretch);
}

} // namespace tallowfen
