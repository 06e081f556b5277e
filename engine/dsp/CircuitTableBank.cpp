#include "engine/dsp/CircuitTableBank.h"

#include "engine/dsp/CircuitVariants.h"

#include <cassert>

namespace tallowfen
{

namespace
{
    struct TableKey
    {
        DiodeParams positive;
        DiodeParams negative;
    };

    // A table depends on the sets' four values and the rate only, not on extendedSolve.
    bool sameTable (const DiodeParams& a, const DiodeParams& b) noexcept
    {
        return a.Is == b.Is && a.n == b.n && a.Vt == b.Vt && a.R == b.R;
    }
} // namespace

CircuitTableBank::CircuitTableBank (double circuitRate)
    : rate (circuitRate)
{
    std::vector<TableKey> keys;

    const auto tableFor = [&] (const DiodeParams& positive, const DiodeParams& negative)
    {
        for (size_t i = 0; i < keys.size(); ++i)
            if (sameTable (keys[i].positive, positive) && sameTable (keys[i].negative, negative))
                return static_cast<int> (i);

        keys.push_back ({ positive, negative });
        tables.push_back (buildClipperTable (positive, negative, rate));
        return static_cast<int> (tables.size() - 1);
    };

    prepareTable = tableFor (diodeSets::D4, diodeSets::D4);

    for (size_t i = 0; i < circuitVariants.size(); ++i)
    {
        const auto& variant = circuitVariants[i];
        const auto& setA = getDiodeParams (variant.clipperASet);
        clipperATables[i] = tableFor (setA, setA);
        clipperBTables[i] = variant.loadsClipperB()
                                ? tableFor (variant.clipperBPositive.resolve(), variant.clipperBNegative.resolve())
                                : noTable;
    }
}

const ClipperTable& CircuitTableBank::getPrepareTable() const noexcept
{
    assert (! isEmpty());
    return tables[static_cast<size_t> (prepareTable)];
}

const ClipperTable& CircuitTableBank::getClipperATable (int circuit) const noexcept
{
    assert (! isEmpty() && circuit >= 0 && circuit < numCircuits);
    return tables[static_cast<size_t> (clipperATables[static_cast<size_t> (circuit)])];
}

const ClipperTable* CircuitTableBank::getClipperBTable (int circuit) const noexcept
{
    assert (! isEmpty() && circuit >= 0 && circuit < numCircuits);
    const int index = clipperBTables[static_cast<size_t> (circuit)];
    return index == noTable ? nullptr : &tables[static_cast<size_t> (index)];
}

} // namespace tallowfen
