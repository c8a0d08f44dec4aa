#include "Header_journal.h"

#include "Binary_file.h"

#include "platform/fs/File_system.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Header_journal {

namespace {

constexpr std::string_view Magic = "KDJ2";
constexpr size_t Sequence_Offset = 4;
constexpr size_t Writing_Offset = 12;
constexpr size_t Record_Offset = 20;
constexpr size_t Name_Offset = Record_Offset + kd3::Header_Length;
constexpr size_t Check_Length = 8;

// An earlier build's journal: the magic, the record, an FNV-1a check of it and of the name that follows.
constexpr std::string_view Earlier_Magic = "KDRJ";
constexpr size_t Earlier_Check_Offset = 4 + kd3::Header_Length;
constexpr size_t Earlier_Name_Offset = Earlier_Check_Offset + Check_Length;

// A file name is at most 255 bytes; a journal naming a longer one is none of ours.
constexpr size_t Longest = Name_Offset + fs::Name_Max + Check_Length;

std::string Name_Of(const std::string& heat) { return std::filesystem::path(heat).filename().string(); }

std::string User_Suffix() { return "-journal-" + std::to_string(::geteuid()); }

std::optional<Kept_Record> Read(const std::string& path) {
    Binary_file journal;
    try {
        journal.Open(path, Binary_file::Mode::read_only);
    } catch (...) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(Longest + 1);
    const auto got = static_cast<size_t>(journal.Read_At(0, bytes));
    Kept_Record kept;
    kept.path = path;
    if (std::equal(Magic.begin(), Magic.end(), bytes.begin())) {
        if (got < Name_Offset + Check_Length || got > Longest) return std::nullopt;
        const size_t check_at = got - Check_Length;
        if (fs::Get_LE64(bytes.data() + check_at) != fs::Check_64(std::span(bytes.data(), check_at))) return std::nullopt;
        kept.sequence = fs::Get_LE64(bytes.data() + Sequence_Offset);
        kept.writing = fs::Get_LE64(bytes.data() + Writing_Offset);
        std::copy_n(bytes.begin() + Record_Offset, kd3::Header_Length, kept.record.begin());
        kept.heat_name.assign(bytes.begin() + Name_Offset, bytes.begin() + static_cast<ptrdiff_t>(check_at));
        return kept;
    }
    if (!std::equal(Earlier_Magic.begin(), Earlier_Magic.end(), bytes.begin())) return std::nullopt;
    if (got < Earlier_Name_Offset || got > Earlier_Name_Offset + fs::Name_Max) return std::nullopt;
    std::copy_n(bytes.begin() + 4, kd3::Header_Length, kept.record.begin());
    kept.heat_name.assign(bytes.begin() + Earlier_Name_Offset, bytes.begin() + static_cast<ptrdiff_t>(got));
    if (fs::Get_LE64(bytes.data() + Earlier_Check_Offset) != fs::Fnv_1a(fs::Fnv_1a(fs::Fnv_Basis, kept.record), kept.heat_name))
        return std::nullopt;
    return kept;
}

}  // namespace

std::string Path_Of(const std::string& heat) { return fs::Fitting_Path(heat, "-journal"); }

std::string Own_Path_Of(const std::string& heat) { return fs::Fitting_Path(heat, User_Suffix()); }

std::string Temporary_Path_Of(const std::string& heat) {
    return fs::Fitting_Path(heat, User_Suffix() + "-" + std::to_string(::getpid()) + ".new");
}

uint64_t Check_Of(const kd3::Header_Bytes& record) { return fs::Check_64(record); }

std::vector<Found> Find(const std::string& heat) {
    std::vector<Found> found;
    if (!Exists(heat)) return found;
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(fs::Folder_Of(heat).c_str()), ::closedir);
    if (!folder) {
        // A folder that may be entered but not listed: the journals this program can name.
        for (const std::string& path : {Path_Of(heat), Own_Path_Of(heat)}) {
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0) found.push_back({path, Read(path)});
        }
        return found;
    }
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        const size_t at = name.rfind("-journal");
        if (at == std::string_view::npos) continue;
        // "-journal", or an account's "-journal-<user id>".
        const std::string_view user = name.substr(at + 8);
        if (!user.empty() && (user.size() < 2 || user[0] != '-' || user.find_first_not_of("0123456789", 1) != std::string_view::npos))
            continue;
        // The heat's own name start: another heat's journal never matches.
        const std::string path = fs::Fitting_Path(heat, name.substr(at));
        if (path.size() < name.size() || std::string_view(path).substr(path.size() - name.size()) != name ||
            (path.size() > name.size() && path[path.size() - name.size() - 1] != '/'))
            continue;
        found.push_back({path, Read(path)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return (a.kept ? a.kept->sequence : 0) < (b.kept ? b.kept->sequence : 0);
    });
    return found;
}

std::string Keep(const std::string& heat, uint64_t sequence, const kd3::Header_Bytes& record, uint64_t writing,
                 bool first) {
    const std::string name = Name_Of(heat);
    std::vector<uint8_t> bytes(Name_Offset + name.size() + Check_Length);
    std::copy(Magic.begin(), Magic.end(), bytes.begin());
    fs::Put_LE64(bytes.data() + Sequence_Offset, sequence);
    fs::Put_LE64(bytes.data() + Writing_Offset, writing);
    std::copy(record.begin(), record.end(), bytes.begin() + Record_Offset);
    std::copy(name.begin(), name.end(), bytes.begin() + Name_Offset);
    const size_t check_at = bytes.size() - Check_Length;
    fs::Put_LE64(bytes.data() + check_at, fs::Check_64(std::span(bytes.data(), check_at)));
    std::string path = Path_Of(heat);
    if (first) {
        // Made in place: cut short there, it is the heat's only journal, not whole, and dropped.
        Binary_file journal;
        bool made = false;
        try {
            made = journal.Create_New(path);
            if (made) {
                journal.Write_At(0, bytes);
                journal.Sync();
                journal.Close();
                Binary_file::Sync_Folder_Of(path);
                return path;
            }
        } catch (...) {
            journal.Close();
            if (made) ::unlink(path.c_str());
            throw;
        }
    }
    const std::string temporary = Temporary_Path_Of(heat);
    try {
        Binary_file journal;
        journal.Open(temporary, Binary_file::Mode::read_write_empty);
        journal.Write_At(0, bytes);
        journal.Sync();
        journal.Close();
        try {
            Binary_file::Rename(temporary, path);
        } catch (const VbError& e) {
            // Another account's journal under the heat's name, in a folder where only a file's owner may
            // replace it: this account's own takes the rewrite.
            if (e.Number() != vb::Err_Permission_Denied) throw;
            path = Own_Path_Of(heat);
            Binary_file::Rename(temporary, path);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // A journal in place is whole: where its folder cannot be synced it stays, and says its rewrite never began.
    Binary_file::Sync_Folder_Of(path);
    return path;
}

void Remove_All(const std::string& heat) {
    const std::string own = Path_Of(heat);
    for (const Found& found : Find(heat))
        if (found.path != own) Remove(found.path);
    Remove(own);
}

void Move(const std::string& from, const std::string& to) {
    Binary_file::Rename(from, to);
    Binary_file::Sync_Folder_Of(to);
}

void Remove(const std::string& path, bool durable) {
    Binary_file::Remove_File(path);
    if (durable) Binary_file::Sync_Folder_Of(path);
}

bool Exists(const std::string& heat) {
    struct stat st {};
    return ::lstat(Path_Of(heat).c_str(), &st) == 0;
}

std::string Set_Aside(const std::string& path) {
    for (int n = 1;; ++n) {
        const std::string aside =
            fs::Fitting_Path(path, "-set-aside" + (n > 1 ? "-" + std::to_string(n) : std::string()));
        // Never over another file: a journal set aside before is kept too.
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        Move(path, aside);
        return aside;
    }
}

}  // namespace Header_journal
