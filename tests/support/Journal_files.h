#pragma once
// A heat's header journals as a test sees them: where a rewrite makes one (for a test that makes the disk
// refuse it), which files lie beside the heat under a journal's name, and a rewrite cut short as a power
// cut leaves it: its journal beside the heat and the record torn after any number of its bytes.
#include "platform/fs/File_system.h"
#include "store/Header_journal.h"
#include "store/Kd3_format.h"

#include <fstream>
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>

// Whether `file` is under a journal name of `heat`: one being made, or one left beside it.
inline bool Journal_Being_Made(const std::string& file, const std::string& heat) {
    return Header_journal::Names_Journal(Header_journal::Heat_Path(heat), file);
}

// The files beside the heat under a journal name of it.
inline std::vector<Header_journal::Found> Journals_Beside(const std::string& heat) {
    struct stat st {};
    ::stat(heat.c_str(), &st);
    return Header_journal::Find(Header_journal::Heat_Path(heat), st).found;
}

inline bool Journal_Left(const std::string& heat) { return !Journals_Beside(heat).empty(); }

// The header record the heat file holds.
inline kd3::Header_Bytes Record_Of(const std::string& heat) {
    kd3::Header_Bytes record{};
    if (std::ifstream in(heat, std::ios::binary); in) in.read(reinterpret_cast<char*>(record.data()), kd3::Header_Length);
    return record;
}

// The record's bytes put back in the heat file as they are.
inline void Put_Record(const std::string& heat, const kd3::Header_Bytes& record) {
    std::fstream out(heat, std::ios::binary | std::ios::in | std::ios::out);
    out.write(reinterpret_cast<const char*>(record.data()), kd3::Header_Length);
}

// A header record the test changed in place, as a program that writes the whole record with its check leaves
// it: its check made again, so that it proves itself whole with the change.
inline void Check_Again(const std::string& heat) {
    kd3::Header_Bytes record = Record_Of(heat);
    const uint8_t* at = record.data() + kd3::Stamp_Offset;
    kd3::Put_Stamp(record, {fs::Get_LE64(at + 4), fs::Get_LE64(at + 12), fs::Get_LE64(at + 20)});
    Put_Record(heat, record);
}

// The record a rewrite of the heat's record `kept` writes with the header text `text`: stamped as the next
// rewrite of that heat, with a rewrite number of its own.
inline kd3::Header_Bytes Rewritten(const kd3::Header_Bytes& kept, const std::string& text) {
    kd3::Header_Bytes record;
    kd3::Put_File_Header(record, text);
    kd3::Put_Stamp(record, kd3::Next_Stamp(kept, kd3::Get_Stamp(kept), fs::Random_64()));
    return record;
}

// The names a step of the heat looks at for what its rewrites left: those the program gives the journals of
// the heat its record is of now.
inline std::vector<std::string> Names_Beside(const std::string& heat) {
    const kd3::Header_Bytes record = Record_Of(heat);
    return Header_journal::Own_Names(Header_journal::Heat_Path(heat), kd3::Next_Stamp(record, kd3::Get_Stamp(record), 0).heat);
}

// The header text of a record, as the file holds it.
inline std::string Text_Of(const kd3::Header_Bytes& record) { return kd3::Get_File_Header(record).XML_Text; }

// The journal a rewrite of the heat from `kept` to `written` makes, as the store makes it. Answers its path.
inline std::string Leave_Journal(const std::string& heat, const kd3::Header_Bytes& kept, const kd3::Header_Bytes& written) {
    struct stat st {};
    ::stat(heat.c_str(), &st);
    return Header_journal::Keep(Header_journal::Heat_Path(heat), st, kept, written);
}

// A rewrite of the heat's record to `written` cut short once its first `bytes` reached the file, as a power
// cut or a kill leaves it: its journal beside the heat, and the record torn there. Answers the journal's path.
inline std::string Tear(const std::string& heat, const kd3::Header_Bytes& written, int64_t bytes) {
    const kd3::Header_Bytes kept = Record_Of(heat);
    const std::string journal = Leave_Journal(heat, kept, written);
    kd3::Header_Bytes torn = kept;
    std::copy_n(written.begin(), bytes, torn.begin());
    Put_Record(heat, torn);
    return journal;
}
