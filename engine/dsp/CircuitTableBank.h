#pragma once

#include "engine/dsp/CircuitNames.h"
#include "engine/dsp/DiodeClipper.h"

#include <array>
#include <vector>

namespace tallowfen
{

// Every clipper table the twelve variants need at one circuit rate, so that preparing a
// CircuitModel or switching its variant only swaps pointers.
//
// Building allocates and solves the diode tables (tens of milliseconds): do it off the audio
// thread, before the models are prepared with the bank. Afterwards the bank is read-only and
// may be shared by any number of models; it must outlive them, and a model must be prepared
// again before it runs after its bank has been replaced.
class CircuitTableBank
{
public:
    CircuitTableBank() = default; // empty: prepare no model with it
    explicit CircuitTableBank (double circuitRate);

    // A bank at each of `rates`: the very tables the constructor builds one after the other,
    // with each distinct diode model solved once (tables share them: a symmetric clipper uses
    // one model for both halves, and a model serves every table that uses its set) and the
    // models spread over up to `maxThreads` threads, this one among them.
    static std::vector<CircuitTableBank> buildTogether (const std::vector<double>& rates, int maxThreads);

    bool isEmpty() const noexcept { return tables.empty(); }
    double getRate() const noexcept { return rate; }

    // D4 in both halves: what a prepare loads into both clippers before the variant.
    const ClipperTable& getPrepareTable() const noexcept;

    const ClipperTable& getClipperATable (int circuit) const noexcept;

    // nullptr for a variant that leaves clipper B's table as it was.
    const ClipperTable* getClipperBTable (int circuit) const noexcept;

    // Distinct tables held; variants that share diode strings share a table.
    size_t getNumTables() const noexcept { return tables.size(); }

private:
    static constexpr int noTable = -1;

    struct Recipe
    {
        DiodeParams positive;
        DiodeParams negative;
    };

    // Sets the rate and the table indices and makes room for the tables; returns what each
    // table is built from.
    std::vector<Recipe> plan (double circuitRate);

    double rate = 0.0;
    std::vector<ClipperTable> tables;
    int prepareTable = noTable;
    std::array<int, numCircuits> clipperATables {};
    std::array<int, numCircuits> clipperBTables {};
};

} // namespace tallowfen
