#pragma once

#include "engine/dsp/CircuitNames.h"
#include "engine/dsp/CircuitTableBank.h"
#include "engine/dsp/DiodeClipper.h"
#include "engine/dsp/OnePole.h"
#include "engine/dsp/OpAmpStage.h"

namespace tallowfen
{

// One channel of the overdrive circuit at the circuit rate R (host rate, or 4x in HQ).
//
// Every method runs on the audio thread and is real-time safe: the clipper tables come
// prebuilt from a CircuitTableBank. processSample expects flush-to-zero and denormals-are-zero
// to be on, as the processor's circuit pass has them; without them decaying states linger as
// subnormals. State is kept in plain fields so that a block path can run the same chain.
struct CircuitModel
{
    // How much of the signal before the clipper joins the clipped one, the tone control's
    // floor, and the output's make-up gain (about +1 dB).
    static constexpr float preClipMix = 0.63f;
    static constexpr float clippedMix = 0.43f;
    static constexpr float toneFloor = 0.25f;
    static constexpr float outputMakeUp = 1.122018f;

    CircuitModel() = default;
    CircuitModel (const CircuitModel&) = delete;
    CircuitModel& operator= (const CircuitModel&) = delete;

    // Prepares at the bank's rate and loads `requestedCircuit`. Smoother states restart at 0
    // and the fade restarts, so the output rises from silence; filter and clipper states carry
    // over. The bank must outlive every later call.
    void prepare (const CircuitTableBank& tables, int requestedCircuit) noexcept;

    // Loads a variant at once (no cross-fade). An index outside 0..11, or any index before the
    // first prepare, only sets circuitIndex. The knobs are not re-applied and the fade is not
    // started: the caller does both.
    void setCircuit (int index) noexcept;

    // Normalised values 0..1 of DIST, TONE and LEVEL.
    void setKnobs (float dist, float tone, float level) noexcept;

    // Sets the nine sections from the component values; the two knob-dependent ones get
    // their values without the knobs.
    void updateCoefficients() noexcept;

    // Linear fade-in over 10 ms, restarting from the first step if one is running.
    void startFade() noexcept;

    // One sample at rate R; inputGain and outputGain are linear.
    float processSample (float in, float inputGain, float outputGain) noexcept;

    // Clears every filter and clipper state and restarts the smoothers and the fade as a
    // prepare does; rate, variant, knobs and tables stay.
    void clearState() noexcept;

    // Whether every filter, clipper and smoother state is a number.
    bool hasFiniteState() const noexcept;

    static constexpr const std::array<const char*, numCircuits>& circuitNames = tallowfen::circuitNames;

    double rate = 44100.0;
    double distTaper = 0.0;
    double toneTaper = 0.0;
    double circuitGain = 1.0;

    OnePoleSmoother trimSmoother;
    OnePoleSmoother levelSmoother;
    OnePoleSmoother toneSmoother;

    // Components: ohms and farads.
    double inputResistor = 0.0;
    double inputCapacitor = 0.0;
    double bufferCapacitor = 0.0;
    double clipShuntCapacitor = 0.0;
    double clipFeedbackCapacitor = 0.0;
    double toneCapacitor1 = 0.0;
    double toneCapacitor2 = 0.0;
    double outputCapacitor = 0.0;
    double clipShuntResistor = 0.0;
    double bufferResistor = 0.0;
    double clipFeedbackResistor = 0.0;
    double toneResistor1 = 0.0;
    double toneResistor2 = 0.0;
    double toneAmpResistor = 0.0;
    double outputResistor = 0.0;
    double levelResistor1 = 1.0;
    double levelResistor2 = 1.0;
    double drivePot = 0.0;

    int clipperSelect = 0; // 0: clipper A, >= 1: clipper B, < 0: no clipping
    int circuitIndex = 0;
    bool toAmp = false;    // leaves out the variant's output trim

    OnePoleSection inputHighPass;
    OnePoleSection bufferHighPass;
    OnePoleSection clipFeedbackLowPass;
    OnePoleSection clipShuntHighPass;
    OnePoleSection toneLowPassA;
    OnePoleSection toneLowPassB;
    OnePoleSection outputHighPass;
    OnePoleSection toneSweepLowPass;
    OnePoleSection toneHighPass;

    DiodeClipper clipperA;
    DiodeClipper clipperB;

    OpAmpStage clippingAmp { "Clipping Amp" };
    OpAmpStage toneAmp { "Tone Amp" };

    bool fadeActive = false;
    int fadeCounter = 0;
    int fadeLength = 0;
    float fadeIncrement = 0.0f;

    const CircuitTableBank* tableBank = nullptr;

private:
    void loadComponents (int circuit) noexcept;
};

} // namespace tallowfen
