#include "engine/dsp/CircuitBlockPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define TALLOWFEN_SSE2 1
#endif

// Every step below is the same IEEE operation, in the same order and precision, as the
// per-sample chain in CircuitModel::processSample and OutputFilterBank::process; only the
// schedule differs. Keep it so: no reassociation, no hoisted products, no fused multiply-adds.

namespace tallowfen
{

namespace
{
#if TALLOWFEN_SSE2
// Two channels in the low lanes of one register.
struct Floats
{
    __m128 v;
};

struct Doubles
{
    __m128d v;
};

inline Floats pair (float a, float b) noexcept { return { _mm_setr_ps (a, b, 0.0f, 0.0f) }; }
inline Floats both (float a) noexcept { return pair (a, a); }
inline float lane0 (Floats x) noexcept { return _mm_cvtss_f32 (x.v); }
inline float lane1 (Floats x) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (x.v, x.v, 1)); }
inline Floats load (const float* p) noexcept { return { _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))) }; }
inline void store (float* p, Floats x) noexcept { _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (x.v)); }
inline Floats gather (const float* a, const float* b) noexcept { return { _mm_unpacklo_ps (_mm_load_ss (a), _mm_load_ss (b)) }; }
inline void scatter (float* a, float* b, Floats x) noexcept
{
    _mm_store_ss (a, x.v);
    _mm_store_ss (b, _mm_shuffle_ps (x.v, x.v, 1));
}
inline Floats operator+ (Floats a, Floats b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline Floats operator- (Floats a, Floats b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline Floats operator* (Floats a, Floats b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
// a < b ? a : b, and (a > b) ? a : b, as the scalar code's conditionals.
inline Floats lessOr (Floats a, Floats b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
inline Floats greaterOr (Floats a, Floats b) noexcept { return { _mm_max_ps (a.v, b.v) }; }
// flushToZero(): |x| below the smallest normal becomes +0.
inline Floats flushed (Floats x) noexcept
{
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x.v);
    const __m128 tiny = _mm_cmplt_ps (magnitude, _mm_set1_ps (std::numeric_limits<float>::min()));
    return { _mm_andnot_ps (tiny, x.v) };
}

inline Doubles pairD (double a, double b) noexcept { return { _mm_setr_pd (a, b) }; }
inline double lane0 (Doubles x) noexcept { return _mm_cvtsd_f64 (x.v); }
inline double lane1 (Doubles x) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (x.v, x.v)); }
inline Doubles widen (Floats x) noexcept { return { _mm_cvtps_pd (x.v) }; }
inline Floats narrow (Doubles x) noexcept { return { _mm_cvtpd_ps (x.v) }; }
inline Doubles operator+ (Doubles a, Doubles b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Doubles operator- (Doubles a, Doubles b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Doubles operator* (Doubles a, Doubles b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
inline Doubles operator/ (Doubles a, Doubles b) noexcept { return { _mm_div_pd (a.v, b.v) }; }
#else
struct Floats
{
    float v[2];
};

struct Doubles
{
    double v[2];
};

inline Floats pair (float a, float b) noexcept { return { { a, b } }; }
inline Floats both (float a) noexcept { return pair (a, a); }
inline float lane0 (Floats x) noexcept { return x.v[0]; }
inline float lane1 (Floats x) noexcept { return x.v[1]; }
inline Floats load (const float* p) noexcept { return { { p[0], p[1] } }; }
inline void store (float* p, Floats x) noexcept { p[0] = x.v[0], p[1] = x.v[1]; }
inline Floats gather (const float* a, const float* b) noexcept { return { { *a, *b } }; }
inline void scatter (float* a, float* b, Floats x) noexcept { *a = x.v[0], *b = x.v[1]; }
inline Floats operator+ (Floats a, Floats b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
inline Floats operator- (Floats a, Floats b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
inline Floats operator* (Floats a, Floats b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
inline Floats lessOr (Floats a, Floats b) noexcept { return { { a.v[0] < b.v[0] ? a.v[0] : b.v[0], a.v[1] < b.v[1] ? a.v[1] : b.v[1] } }; }
inline Floats greaterOr (Floats a, Floats b) noexcept { return { { a.v[0] > b.v[0] ? a.v[0] : b.v[0], a.v[1] > b.v[1] ? a.v[1] : b.v[1] } }; }
inline Floats flushed (Floats x) noexcept
{
    const auto flush = [] (float y) { return std::fabs (y) < std::numeric_limits<float>::min() ? 0.0f : y; };
    return { { flush (x.v[0]), flush (x.v[1]) } };
}

inline Doubles pairD (double a, double b) noexcept { return { { a, b } }; }
inline double lane0 (Doubles x) noexcept { return x.v[0]; }
inline double lane1 (Doubles x) noexcept { return x.v[1]; }
inline Doubles widen (Floats x) noexcept { return { { (double) x.v[0], (double) x.v[1] } }; }
inline Floats narrow (Doubles x) noexcept { return { { (float) x.v[0], (float) x.v[1] } }; }
inline Doubles operator+ (Doubles a, Doubles b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
inline Doubles operator- (Doubles a, Doubles b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
inline Doubles operator* (Doubles a, Doubles b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
inline Doubles operator/ (Doubles a, Doubles b) noexcept { return { { a.v[0] / b.v[0], a.v[1] / b.v[1] } }; }
#endif

inline Doubles bothD (double a) noexcept { return pairD (a, a); }

// The constants of the chain, as CircuitModel spells them.
constexpr float preClipMix = 0.63f;
constexpr float clippedMix = 0.43f;
constexpr float toneFloor = 0.25f;
constexpr float outputMakeUp = 1.122018f;
constexpr float clipperInputMin = -5.0f;
constexpr float clipperInputMax = 5.0f;
constexpr double svfFlushOffset = 0.10000000149011612;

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

// Writes `count` values of a smoother into every second float of `out`, or, once it has
// settled (its next value is its state, so every later one is too), returns that constant
// and writes nothing. Returns true when it wrote values.
bool runSmoother (OnePoleSmoother& smoother, float* out, int count, float& constant) noexcept
{
    if (smoother.target * smoother.b + smoother.state * smoother.a == smoother.state)
    {
        constant = smoother.state;
        return false;
    }

    for (int i = 0; i < count; ++i)
        out[2 * i] = smoother.next();
    return true;
}

// Fills one lane of a control with the smoother's values, or its settled value throughout.
void fillLane (OnePoleSmoother& smoother, float* out, int count) noexcept
{
    float constant = 0.0f;
    if (! runSmoother (smoother, out, count, constant))
        for (int i = 0; i < count; ++i)
            out[2 * i] = constant;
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
} // namespace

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
    const bool stereo = numChannels > 1;
    auto& a = models[0];
    auto& b = stereo ? models[1] : models[0];
    auto& fa = filters[0];
    auto& fb = stereo ? filters[1] : filters[0];

    // A mono stretch runs lane 1 on a copy of lane 0's state and input, and drops it.
    float* in0 = channels[0];
    float* in1 = stereo ? channels[1] : spareLane.data();
    if (! stereo)
        std::copy (in0, in0 + n, in1);

    // Controls: the smoothers and the fade, per lane, sample by sample. A mono stretch must
    // leave model 0's smoothers as one lane would, so lane 1 runs on copies.
    {
        CircuitModel* lanes[2] { &a, &b };
        OnePoleSmoother spareTone = a.toneSmoother, spareLevel = a.levelSmoother, spareTrim = a.trimSmoother;
        bool spareFadeActive = a.fadeActive;
        int spareFadeCounter = a.fadeCounter, spareFadeLength = a.fadeLength;

        for (int lane = 0; lane < 2; ++lane)
        {
            auto& model = *lanes[lane];
            const bool spare = lane == 1 && ! stereo;
            auto& tone = spare ? spareTone : model.toneSmoother;
            auto& level = spare ? spareLevel : model.levelSmoother;
            auto& trim = spare ? spareTrim : model.trimSmoother;
            bool& fadeActive = spare ? spareFadeActive : model.fadeActive;
            int& fadeCounter = spare ? spareFadeCounter : model.fadeCounter;
            int& fadeLength = spare ? spareFadeLength : model.fadeLength;

            fillLane (tone, toneControl.data() + lane, n);
            fillLane (level, levelControl.data() + lane, n);

            float* trimOut = trimControl.data() + lane;
            if (model.toAmp)
                for (int i = 0; i < n; ++i)
                    trimOut[2 * i] = 1.0f;
            else
                fillLane (trim, trimOut, n);

            float* fadeOut = fadeControl.data() + lane;
            for (int i = 0; i < n; ++i)
            {
                float fade = 1.0f;
                if (fadeActive)
                {
                    ++fadeCounter;
                    if (fadeCounter >= fadeLength)
                    {
                        fadeActive = false;
                        fadeLength = 0;
                    }
                    fade = static_cast<float> (fadeCounter) * model.fadeIncrement;
                }
                fadeOut[2 * i] = fade;
            }
        }
    }

    // Input to the clipping amp.
    {
        Sections inputHighPass (a.inputHighPass, b.inputHighPass);
        Sections bufferHighPass (a.bufferHighPass, b.bufferHighPass);
        Sections clipShuntHighPass (a.clipShuntHighPass, b.clipShuntHighPass);
        Sections ampLowPass (a.clippingAmp.lowPass, b.clippingAmp.lowPass);
        const Floats gain = both (inputGain);
        const Doubles circuitGain = pairD (a.circuitGain, b.circuitGain);
        const Doubles ampGain = pairD (a.clippingAmp.gain, b.clippingAmp.gain);

        for (int i = 0; i < n; ++i)
        {
            Floats x = gather (in0 + i, in1 + i) * gain;
            x = narrow (widen (x) * circuitGain);
            x = inputHighPass.highPass (x);
            const Floats pre = bufferHighPass.highPass (x);
            const Floats h = clipShuntHighPass.highPass (pre);
            store (preClip.data() + 2 * i, pre);
            store (clipped.data() + 2 * i, ampLowPass.lowPass (narrow (widen (h) * ampGain)));
        }

        for (auto* s : { &inputHighPass, &bufferHighPass, &clipShuntHighPass, &ampLowPass })
            s->save (stereo);
    }

    // Clipper: table lookup with linear interpolation, then its DC blocker.
    if (auto* clipperA = activeClipper (a))
    {
        auto* clipperB = stereo ? activeClipper (b) : clipperA;
        Sections dcBlocker (clipperA->dcBlocker, clipperB->dcBlocker);
        const float* values[2] { clipperA->values, clipperB->values };
        const int count[2] { clipperA->count, clipperB->count };
        const Floats scale = pair (static_cast<float> (count[0] - 1) / (clipperInputMax - clipperInputMin),
                                   static_cast<float> (count[1] - 1) / (clipperInputMax - clipperInputMin));

        for (int i = 0; i < n; ++i)
        {
            Floats v = lessOr (load (clipped.data() + 2 * i), both (clipperInputMax));
            v = greaterOr (both (clipperInputMin), v);
            const Floats position = (v - both (clipperInputMin)) * scale;
            const float positions[2] { lane0 (position), lane1 (position) };

            float low[2], high[2], index[2];
            for (int lane = 0; lane < 2; ++lane)
            {
                const int j = static_cast<int> (positions[lane]);
                low[lane] = (j >= 0 && j < count[lane]) ? values[lane][j] : 0.0f;
                high[lane] = (j + 1 >= 0 && j + 1 < count[lane]) ? values[lane][j + 1] : 0.0f;
                index[lane] = static_cast<float> (static_cast<double> (positions[lane]) - static_cast<double> (j));
            }

            const Floats f = pair (index[0], index[1]);
            const Floats y = pair (high[0], high[1]) * f + pair (low[0], low[1]) * (both (1.0f) - f);
            store (clipped.data() + 2 * i, dcBlocker.highPass (y));
        }

        dcBlocker.save (stereo);
    }

    // Feedback low-pass, mix of clean and clipped, tone stack.
    {
        Sections feedbackLowPass (a.clipFeedbackLowPass, b.clipFeedbackLowPass);
        Sections toneLowPassA (a.toneLowPassA, b.toneLowPassA);
        Sections toneSweepLowPass (a.toneSweepLowPass, b.toneSweepLowPass);
        Sections toneHighPass (a.toneHighPass, b.toneHighPass);
        Sections toneLowPassB (a.toneLowPassB, b.toneLowPassB);
        const Doubles preWeight = bothD (static_cast<double> (preClipMix));
        const Doubles clippedWeight = bothD (static_cast<double> (clippedMix));

        for (int i = 0; i < n; ++i)
        {
            const Floats k = feedbackLowPass.lowPass (load (clipped.data() + 2 * i));
            const Floats m = narrow (widen (load (preClip.data() + 2 * i)) * preWeight + widen (k) * clippedWeight);
            const Floats l4 = toneLowPassA.lowPass (m);
            const Floats l8 = toneSweepLowPass.lowPass (l4);
            const Floats h9 = toneHighPass.highPass (m);
            const Floats tone = load (toneControl.data() + 2 * i) * both (1.0f - toneFloor) + both (toneFloor);
            const Floats s = (both (1.0f) - tone) * l8 + tone * h9;
            const Floats u = narrow (widen (l4) * bothD (0.5) + widen (s));
            store (toneOut.data() + 2 * i, toneLowPassB.lowPass (u));
        }

        for (auto* s : { &feedbackLowPass, &toneLowPassA, &toneSweepLowPass, &toneHighPass, &toneLowPassB })
            s->save (stereo);
    }

    // Tone amp: the rail-limited error function, one lane at a time.
    {
        const double rail[2] { a.toneAmp.positiveRail, b.toneAmp.positiveRail };
        const double drive[2] { a.toneAmp.gain / rail[0], b.toneAmp.gain / rail[1] };

        for (int i = 0; i < 2 * n; i += 2)
        {
            toneOut[(size_t) i] = static_cast<float> (rail[0] * std::erf (static_cast<double> (toneOut[(size_t) i]) * drive[0]));
            toneOut[(size_t) i + 1] = static_cast<float> (rail[1] * std::erf (static_cast<double> (toneOut[(size_t) i + 1]) * drive[1]));
        }
    }

    // Amp low-pass, level, output high-pass, trim, fade and gains.
    {
        Sections ampLowPass (a.toneAmp.lowPass, b.toneAmp.lowPass);
        Sections outputHighPass (a.outputHighPass, b.outputHighPass);
        const Doubles divider = pairD (a.levelResistor2, b.levelResistor2);
        const Doubles dividerTotal = pairD (a.levelResistor2 + a.levelResistor1, b.levelResistor2 + b.levelResistor1);
        const Floats gain = both (outputGain);

        for (int i = 0; i < n; ++i)
        {
            Floats y = ampLowPass.lowPass (load (toneOut.data() + 2 * i));
            const Floats p = load (levelControl.data() + 2 * i) * y;
            y = narrow (widen (p) * divider / dividerTotal);
            y = outputHighPass.highPass (y);
            y = (y * both (outputMakeUp)) * load (trimControl.data() + 2 * i) * load (fadeControl.data() + 2 * i) * gain;
            store (circuitOut.data() + 2 * i, y);
        }

        ampLowPass.save (stereo);
        outputHighPass.save (stereo);
    }

    // Output filter bank: four state-variable low-pass sections in double, then the DC blocker.
    {
        StateVariables s0 (fa.sections[0], fb.sections[0]);
        StateVariables s1 (fa.sections[1], fb.sections[1]);
        StateVariables s2 (fa.sections[2], fb.sections[2]);
        StateVariables s3 (fa.sections[3], fb.sections[3]);
        Sections dcBlocker (fa.dcBlocker, fb.dcBlocker);

        for (int i = 0; i < n; ++i)
        {
            Floats x = load (circuitOut.data() + 2 * i);
            x = narrow (s0.process (widen (x)));
            x = narrow (s1.process (widen (x)));
            x = narrow (s2.process (widen (x)));
            x = narrow (s3.process (widen (x)));
            const Floats y = dcBlocker.highPass (x);
            dcBlocker.state = flushed (dcBlocker.state);
            scatter (in0 + i, in1 + i, flushed (y));
        }

        for (auto* s : { &s0, &s1, &s2, &s3 })
            s->save (stereo);
        dcBlocker.save (stereo);
    }
}

} // namespace tallowfen
