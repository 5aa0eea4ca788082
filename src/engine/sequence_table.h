#pragma once

#include "engine/sequence_step.h"

namespace tarvik {

// The ten command sequences of the tool, by number.
extern const SequenceTable kSequenceTable;

}  // namespace tarvik
