#include "engine/dsp/OnePole.h"
