#pragma once

#include "engine/dsp/CircuitTableBank.h"

#include <memory>
#include <vector>

namespace tallowfen
{

// The clipper table banks of the process, one per circuit rate, shared read-only by every
// instance. A bank is built when the first instance asks for its rate and freed when the last
// holder lets it go. Call from prepare, never from the audio thread: it locks, and a rate no one
// holds costs a build.
class CircuitTableCache
{
public:
    using Bank = std::shared_ptr<const CircuitTableBank>;

    // The bank at each of `rates`, in order. The banks that no one holds are built together,
    // their tables spread over the machine's cores; a bank that another thread is building is
    // waited for, not built twice.
    static std::vector<Bank> acquire (const std::vector<double>& rates);

    // Whether some holder keeps the bank at `rate` alive.
    static bool holds (double rate);
};

} // namespace tallowfen
