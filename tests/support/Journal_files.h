#pragma once
// A heat's header journals as a test sees them: where a rewrite makes one (for a test that makes the disk
// refuse it), which files lie beside the heat under a journal's name, and one left as a rewrite cut short
// before its new record reached the file would leave it.
#include "store/Header_journal.h"
#include "store/Kd3_format.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

// Whether `file` is under a journal name of `heat`: one being made, or one left beside it.
inline bool Journal_Being_Made(const std::string& file, const std::string& heat) {
    return Header_journal::Names_Journal(Header_journal::Heat_Path(heat), file);
}

// The files beside the heat under a journal name of it, whole journals last, oldest first.
inline std::vector<Header_journal::Found> Journals_Beside(const std::string& heat) {
    struct stat st {};
    ::stat(heat.c_str(), &st);
    return Header_journal::Find(Header_journal::Heat_Path(heat), st).found;
}

inline bool Journal_Left(const std::string& heat) { return !Journals_Beside(heat).empty(); }

// The journal a rewrite of the heat's `record` leaves when it is cut short before its new record reached
// the file: the rewrite after the one that stamped `record`, of the heat the heat file's stamp names (or
// `heat_number`), and the check of what it was writing names a record nobody wrote. Answers its path.
inline std::string Leave_Journal(const std::string& heat, const kd3::Header_Bytes& record,
                                 std::optional<uint64_t> heat_number = std::nullopt) {
    struct stat st {};
    ::stat(heat.c_str(), &st);
    kd3::Header_Bytes file{};
    if (std::ifstream in(heat, std::ios::binary); in) in.read(reinterpret_cast<char*>(file.data()), kd3::Header_Length);
    const std::optional<kd3::Rewrite_Stamp> file_stamp = kd3::Get_Stamp(file), stamp = kd3::Get_Stamp(record);
    Header_journal::Kept_Record kept;
    kept.sequence = stamp ? stamp->sequence + 1 : 1;
    kept.heat = heat_number ? *heat_number : file_stamp ? file_stamp->heat : stamp ? stamp->heat : 1;
    kept.rewrite = 7;
    kept.record = record;
    kept.writing = 0;
    return Header_journal::Keep(Header_journal::Heat_Path(heat), st, kept);
}
