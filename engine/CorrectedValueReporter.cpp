#include "engine/CorrectedValueReporter.h"

CorrectedValueReporter::CorrectedValueReporter (const Parameters& parametersToWatch)
    : parameters (parametersToWatch)
{
    startTimer (periodMs);
}

CorrectedValueReporter::~CorrectedValueReporter()
{
    stopTimer();
}

void CorrectedValueReporter::timerCallback()
{
    for (auto* parameter : parameters)
        if (parameter != nullptr && parameter->correctionPending.exchange (false, std::memory_order_acquire))
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
