#pragma once
// The built program's error traps armed for a test's scope, each report they make kept here instead of
// shown. The scope's end disarms them and takes the reporter and any file fault hook away again.
#include <string>
#include <vector>

class Trapped_reports {
public:
    Trapped_reports();
    ~Trapped_reports();
    Trapped_reports(const Trapped_reports&) = delete;
    Trapped_reports& operator=(const Trapped_reports&) = delete;

    // Each report as "location: number description", in the order made.
    std::vector<std::string> list;
};
