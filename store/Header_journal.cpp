#include "Header_journal.h"

#include "Binary_file.h"

#include "platform/fs/File_system.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace Header_journal {

namespace {

constexpr std::string_view Magic = "KDJ3";
constexpr size_t Sequence_Offset = 4;
constexpr size_t Writing_Offset = 12;
constexpr size_t Heat_Offset = 20;
constexpr size_t Rewrite_Offset = 28;
constexpr size_t Record_Offset = 36;
constexpr size_t Name_Offset = Record_Offset + kd3::Header_Length;
constexpr size_t Check_Length = 8;

// The journal of the build before: no heat or rewrite number.
constexpr std::string_view Earlier_Magic = "KDJ2";
constexpr size_t Earlier_Record_Offset = 20;
constexpr size_t Earlier_Name_Offset = Earlier_Record_Offset + kd3::Header_Length;

// The first build's journal: the magic, the record, an FNV-1a check of it and of the name that follows.
constexpr std::string_view First_Magic = "KDRJ";
constexpr size_t First_Check_Offset = 4 + kd3::Header_Length;
constexpr size_t First_Name_Offset = First_Check_Offset + Check_Length;

// A file name is at most 255 bytes; a journal naming a longer one is none of ours.
constexpr size_t Longest = Name_Offset + fs::Name_Max + Check_Length;

constexpr std::string_view Ending = "-journal";
// The letters of a fresh name: 13 of them hold 64 random bits.
constexpr std::string_view Letters = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t Tag_Length = 13;
// The longest ending a journal name may have, and so the shortest start of the heat's name it keeps.
constexpr size_t Longest_Tag = 32;
constexpr size_t Shortest_Kept = fs::Name_Max - (Ending.size() + 1 + Longest_Tag) - 17 - 3;

std::string Name_Of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string Fresh_Tag() {
    uint64_t bits = fs::Random_64();
    std::string tag(Tag_Length, '0');
    for (char& letter : tag) {
        letter = Letters[bits % Letters.size()];
        bits /= Letters.size();
    }
    return tag;
}

bool Trusted(const struct stat& journal, const struct stat& heat) {
    if (!May_Write(journal.st_uid, heat)) return false;
    // Nobody may change it who may not write the heat.
    const bool all_write_heat = (heat.st_mode & S_IWOTH) != 0;
    if ((journal.st_mode & S_IWOTH) && !all_write_heat) return false;
    if ((journal.st_mode & S_IWGRP) && !all_write_heat && !(journal.st_gid == heat.st_gid && (heat.st_mode & S_IWGRP)))
        return false;
    return true;
}

std::string What_It_Is(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (st.st_nlink != 1) return "a file with " + std::to_string(st.st_nlink) + " names";
    return {};
}

// A whole journal's content, or nothing for one cut short.
std::unique_ptr<Kept_Record> Parse(const std::vector<uint8_t>& bytes, size_t got) {
    auto whole = std::make_unique<Kept_Record>();
    Kept_Record& kept = *whole;
    const auto starts = [&](std::string_view magic) { return got >= 4 && std::equal(magic.begin(), magic.end(), bytes.begin()); };
    const auto checked = [&](size_t name_at) {
        if (got < name_at + Check_Length || got > name_at + fs::Name_Max + Check_Length) return false;
        const size_t check_at = got - Check_Length;
        if (fs::Get_LE64(bytes.data() + check_at) != fs::Check_64(std::span(bytes.data(), check_at))) return false;
        kept.heat_name.assign(bytes.begin() + static_cast<ptrdiff_t>(name_at), bytes.begin() + static_cast<ptrdiff_t>(check_at));
        return true;
    };
    if (starts(Magic)) {
        if (!checked(Name_Offset)) return nullptr;
        kept.heat = fs::Get_LE64(bytes.data() + Heat_Offset);
        kept.rewrite = fs::Get_LE64(bytes.data() + Rewrite_Offset);
        std::copy_n(bytes.begin() + Record_Offset, kd3::Header_Length, kept.record.begin());
    } else if (starts(Earlier_Magic)) {
        if (!checked(Earlier_Name_Offset)) return nullptr;
        std::copy_n(bytes.begin() + Earlier_Record_Offset, kd3::Header_Length, kept.record.begin());
    } else if (starts(First_Magic)) {
        if (got < First_Name_Offset || got > First_Name_Offset + fs::Name_Max) return nullptr;
        std::copy_n(bytes.begin() + 4, kd3::Header_Length, kept.record.begin());
        kept.heat_name.assign(bytes.begin() + First_Name_Offset, bytes.begin() + static_cast<ptrdiff_t>(got));
        if (fs::Get_LE64(bytes.data() + First_Check_Offset) != fs::Fnv_1a(fs::Fnv_1a(fs::Fnv_Basis, kept.record), kept.heat_name))
            return nullptr;
        return whole;
    } else {
        return nullptr;
    }
    kept.sequence = fs::Get_LE64(bytes.data() + Sequence_Offset);
    kept.writing = fs::Get_LE64(bytes.data() + Writing_Offset);
    return whole;
}

// Whether the file of status `st` was last written before the heat file at `heat` was made, where the
// file system keeps the heat's birth time.
bool Older_Than(const struct stat& st, const std::string& heat) {
    struct statx birth {};
    if (::statx(AT_FDCWD, heat.c_str(), 0, STATX_BTIME, &birth) != 0 || !(birth.stx_mask & STATX_BTIME)) return false;
    return st.st_mtim.tv_sec < birth.stx_btime.tv_sec ||
           (st.st_mtim.tv_sec == birth.stx_btime.tv_sec && st.st_mtim.tv_nsec < static_cast<long>(birth.stx_btime.tv_nsec));
}

// What the file at `path` beside the heat at `heat_path` is, or nothing where it went meanwhile.
std::optional<Found> Look_At(const std::string& path, const std::string& heat_path, const struct stat& heat) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    Found found;
    found.path = path;
    found.kind = Kind::not_a_journal;
    found.owner = st.st_uid;
    if (found.why = What_It_Is(st); !found.why.empty()) return found;
    if (!Trusted(st, heat)) {
        found.kind = Kind::not_trusted;
        return found;
    }
    Binary_file journal;
    std::vector<uint8_t> bytes(Longest + 1);
    size_t got = 0;
    try {
        journal.Open(path, Binary_file::Mode::read_regular);
        // Still the file looked at: a link or a FIFO put in its place meanwhile is not read.
        const struct stat opened = journal.Status();
        if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
            found.why = "replaced while it was read";
            return found;
        }
        got = static_cast<size_t>(journal.Read_At(0, bytes));
    } catch (const VbError& e) {
        found.kind = Kind::unreadable;
        found.why = e.Description();
        found.older_than_heat = Older_Than(st, heat_path);
        return found;
    }
    found.kept = Parse(bytes, got);
    found.kind = found.kept ? Kind::journal : Kind::cut_short;
    if (found.kept) found.kept->path = path;
    return found;
}

// The names with "-journal" in them of a folder, as it was when it was last listed where nothing has been
// made, renamed or removed in it since: a heat folder full of other heats is listed again only once it
// changed. A local file system sets a folder's change times at each such step from the clock; a listing
// is kept only where the folder had been still for longer than those times' grain, so that no later step
// can leave them as they were. Other file systems (network shares) are listed every time.
struct Still_folder {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {}, changed {};
    std::vector<std::string> names;
};
std::mutex still_guard;
std::map<std::string, Still_folder> still_folders;

bool Same_Time(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// 0, with the names, or the errno of a folder that cannot be listed.
int Journal_Names_In(const std::string& folder, std::vector<std::string>& names) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    {
        std::lock_guard lock(still_guard);
        const auto kept = still_folders.find(folder);
        if (kept != still_folders.end() && kept->second.device == st.st_dev && kept->second.inode == st.st_ino &&
            Same_Time(kept->second.modified, st.st_mtim) && Same_Time(kept->second.changed, st.st_ctim)) {
            names = kept->second.names;
            return 0;
        }
    }
    struct timespec listed {};
    ::clock_gettime(CLOCK_REALTIME, &listed);
    alignas(dirent64) char entries[16384];
    for (;;) {
        const ssize_t got = ::getdents64(fd, entries, sizeof entries);
        if (got < 0) return errno;
        if (got == 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            if (std::string_view(entry->d_name).find(Ending) != std::string_view::npos) names.emplace_back(entry->d_name);
            at += entry->d_reclen;
        }
    }
    constexpr long Grain = 2;  // seconds: some file systems keep whole seconds
    if (st.st_mtim.tv_sec + Grain >= listed.tv_sec || st.st_ctim.tv_sec + Grain >= listed.tv_sec) return 0;
    struct statfs kind {};
    if (::fstatfs(fd, &kind) != 0 || (kind.f_type != EXT4_SUPER_MAGIC && kind.f_type != XFS_SUPER_MAGIC &&
                                      kind.f_type != BTRFS_SUPER_MAGIC && kind.f_type != TMPFS_MAGIC))
        return 0;
    std::lock_guard lock(still_guard);
    still_folders[folder] = {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, names};
    return 0;
}

}  // namespace

std::string Heat_Path(const std::string& heat) {
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::canonical(heat, ec);
    return ec ? heat : resolved.string();
}

bool Names_Journal(const std::string& heat, const std::string& path) {
    const std::string name = Name_Of(path);
    const size_t at = name.rfind(Ending);
    if (at == std::string::npos) return false;
    // "-journal", or "-journal-" and a fresh name's letters (an earlier build's: an account's user id).
    const std::string_view tag = std::string_view(name).substr(at + Ending.size());
    if (!tag.empty() && (tag.size() < 2 || tag.size() > Longest_Tag + 1 || tag[0] != '-' ||
                         tag.find_first_not_of(Letters, 1) != std::string_view::npos))
        return false;
    return fs::Fitting_Path(heat, name.substr(at)) == fs::Folder_Of(heat) + "/" + name;
}

uint64_t Check_Of(const kd3::Header_Bytes& record) { return fs::Check_64(record); }

std::string Owned_By(uint32_t owner) { return " (owned by " + fs::Account_Name(owner) + ")"; }

std::string Owned_By(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? Owned_By(st.st_uid) : std::string();
}

bool May_Write(uint32_t owner, const struct stat& heat_status) {
    return owner == 0 || owner == heat_status.st_uid || (heat_status.st_mode & S_IWOTH) ||
           ((heat_status.st_mode & S_IWGRP) && fs::In_Group(owner, heat_status.st_gid));
}

Listing Find(const std::string& heat, const struct stat& heat_status) {
    Listing listing;
    std::vector<std::string> names;
    if (const int error = Journal_Names_In(fs::Folder_Of(heat), names)) {
        listing.error = error;
        return listing;
    }
    // Every journal name starts with this much of the heat's: the rest is passed over unread.
    const std::string name = Name_Of(heat), folder = fs::Folder_Of(heat);
    const std::string_view start = std::string_view(name).substr(0, std::min(name.size(), Shortest_Kept));
    for (const std::string& entry : names) {
        if (!entry.starts_with(start)) continue;
        const std::string path = folder + "/" + entry;
        if (!Names_Journal(heat, path)) continue;
        if (std::optional<Found> found = Look_At(path, heat, heat_status)) listing.found.push_back(std::move(*found));
    }
    std::stable_sort(listing.found.begin(), listing.found.end(), [](const Found& a, const Found& b) {
        const auto order = [](const Found& f) { return f.kept ? std::optional<uint64_t>(f.kept->sequence) : std::nullopt; };
        return order(a) < order(b);
    });
    return listing;
}

std::string Keep(const std::string& heat, const struct stat& heat_status, const Kept_Record& kept) {
    const std::string name = Name_Of(heat);
    std::vector<uint8_t> bytes(Name_Offset + name.size() + Check_Length);
    std::copy(Magic.begin(), Magic.end(), bytes.begin());
    fs::Put_LE64(bytes.data() + Sequence_Offset, kept.sequence);
    fs::Put_LE64(bytes.data() + Writing_Offset, kept.writing.value_or(0));
    fs::Put_LE64(bytes.data() + Heat_Offset, kept.heat.value_or(0));
    fs::Put_LE64(bytes.data() + Rewrite_Offset, kept.rewrite);
    std::copy(kept.record.begin(), kept.record.end(), bytes.begin() + Record_Offset);
    std::copy(name.begin(), name.end(), bytes.begin() + Name_Offset);
    const size_t check_at = bytes.size() - Check_Length;
    fs::Put_LE64(bytes.data() + check_at, fs::Check_64(std::span(bytes.data(), check_at)));
    // A name taken is another file's, whatever it is: never written, read or followed; another fresh name
    // is drawn.
    constexpr int Attempts = 8;
    std::string taken;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const std::string path = fs::Fitting_Path(heat, std::string(Ending) + "-" + Fresh_Tag());
        Binary_file journal;
        if (!journal.Create_New(path, 0600)) {
            taken = path;
            continue;
        }
        try {
            // Read and written by whoever may read and write the heat, and by nobody else: the heat's owner
            // and group where the program may give them, and the heat's permission bits.
            struct stat made = journal.Status();
            const uid_t owner = ::geteuid() == 0 ? heat_status.st_uid : made.st_uid;
            if (made.st_uid != owner || made.st_gid != heat_status.st_gid) {
                journal.Change_Owner(owner, heat_status.st_gid);
                made = journal.Status();
            }
            mode_t mode = heat_status.st_mode & 0666;
            if (made.st_gid != heat_status.st_gid) mode = (mode & ~mode_t{070}) | ((mode & 06) << 3);
            journal.Change_Mode(mode);
            journal.Write_At(0, bytes);
            journal.Sync();
            journal.Close();
            // The journal must outlast a power cut before the record is written over.
            Binary_file::Sync_Folder_Of(path);
        } catch (...) {
            journal.Close();
            ::unlink(path.c_str());
            throw;
        }
        return path;
    }
    vb::Raise(vb::Err_Path_File_Access, "No fresh name is free for a header journal: " + taken + Owned_By(taken));
}

void Remove(const std::string& path, bool durable) {
    Binary_file::Remove_File(path);
    if (durable) Binary_file::Sync_Folder_Of(path);
}

std::string Set_Aside(const std::string& path) {
    constexpr int Attempts = 1000;
    for (int n = 1; n <= Attempts; ++n) {
        const std::string aside =
            fs::Fitting_Path(path, "-set-aside" + (n > 1 ? "-" + std::to_string(n) : std::string()));
        // Never over another file: a journal set aside before is kept too.
        if (!Binary_file::Rename_New(path, aside)) continue;
        Binary_file::Sync_Folder_Of(aside);
        return aside;
    }
    vb::Raise(vb::Err_Path_File_Access, "Every name to set the header journal aside under is taken: " + path);
}

}  // namespace Header_journal
