// A frame kept in memory by a capture that does not compress frames as they arrive, and the
// program-wide collection of them that the store's buffered append path reads by index.
#pragma once

#include "imaging/cDIBSection.h"

#include <cstdint>
#include <vector>

// The picture carries its capture tick and local time.
struct CVideobuff_RGB {
    cDIBSection* picture = nullptr;
    int32_t Capture_Delta = 0;
};

// Item i (from 1) is Frame_Buffers[i - 1].
extern std::vector<CVideobuff_RGB> Frame_Buffers;
