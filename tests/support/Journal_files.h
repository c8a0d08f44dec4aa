#pragma once
// Where a header rewrite of `heat` makes its journal, for a test that makes the disk refuse it: in place
// under the heat's journal name when the heat has none, else under this program's temporary name.
#include "store/Header_journal.h"

#include <string>

inline bool Journal_Being_Made(const std::string& file, const std::string& heat) {
    return file == Header_journal::Path_Of(heat) || file == Header_journal::Temporary_Path_Of(heat);
}
