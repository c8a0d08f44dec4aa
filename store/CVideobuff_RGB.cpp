/*
 * The program-wide frames kept in memory, read by index elsewhere.
 */
#include "CVideobuff_RGB.h"

std::vector<CVideobuff_RGB> Frame_Buffers;
