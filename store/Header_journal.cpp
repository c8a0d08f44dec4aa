#include "Header_journal.h"

#include "Binary_file.h"

#include "platform/fs/File_system.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace Header_journal {

namespace {

constexpr std::string_view Magic = "KDJ4";
constexpr size_t Kept_Offset = 4;
constexpr size_t Written_Offset = Kept_Offset + kd3::Header_Length;
constexpr size_t Check_Offset = Written_Offset + kd3::Header_Length;
constexpr size_t Check_Length = 8;
constexpr size_t Journal_Length = Check_Offset + Check_Length;

// The journal of the build before: the rewrite's sequence, the check of what it writes, the heat's and the
// rewrite's numbers, the record, the heat's file name and a check (fs::Check_64) of all before it.
constexpr std::string_view Earlier_Magic = "KDJ3";
constexpr size_t Earlier_Record_Offset = 36;
// The one before that: no heat or rewrite number.
constexpr std::string_view Second_Magic = "KDJ2";
constexpr size_t Second_Record_Offset = 20;
// The first build's journal: the magic, the record, an FNV-1a check of it and of the name that follows.
constexpr std::string_view First_Magic = "KDRJ";
constexpr size_t First_Check_Offset = 4 + kd3::Header_Length;
constexpr size_t First_Name_Offset = First_Check_Offset + Check_Length;

// Nothing longer is any journal's: an earlier build's names a file of at most 255 bytes.
constexpr size_t Longest = std::max(Journal_Length, Earlier_Record_Offset + kd3::Header_Length + fs::Name_Max + Check_Length);
// Nor shorter: a journal of every version, later ones too, holds its magic and a whole header record.
constexpr off_t Shortest = 4 + kd3::Header_Length;

constexpr std::string_view Ending = "-journal";
// The letters of a fresh name: 13 of them hold 64 random bits.
constexpr std::string_view Letters = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t Tag_Length = 13;
// The longest ending a journal name may have, and so the shortest start of the heat's name it keeps.
constexpr size_t Longest_Tag = 32;
constexpr size_t Shortest_Kept = fs::Name_Max - (Ending.size() + 1 + Longest_Tag) - 17 - 3;

std::string Name_Of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::function<std::string()>& Tag_Hook() {
    static std::function<std::string()> hook;
    return hook;
}

std::string Tag_Of(uint64_t bits) {
    std::string tag(Tag_Length, '0');
    for (char& letter : tag) {
        letter = Letters[bits % Letters.size()];
        bits /= Letters.size();
    }
    return tag;
}

std::string Fresh_Tag(uint64_t bits) { return Tag_Hook() ? Tag_Hook()() : Tag_Of(bits); }

// The first name a rewrite of `written` tries: its letters come from the record's check, which holds the
// rewrite's own random number.
std::string First_Name(const std::string& heat, const kd3::Header_Bytes& written, bool hooked) {
    const uint64_t bits = fs::Get_LE64(written.data() + kd3::Record_Check_Offset);
    return fs::Fitting_Path(heat, std::string(Ending) + "-" + (hooked ? Fresh_Tag(bits) : Tag_Of(bits)));
}

// A later version's journal: "KDJ" and a later digit.
bool Later_Journal(const std::vector<uint8_t>& bytes, size_t got) {
    return got >= Magic.size() && kd3::Later_Magic(std::string_view(reinterpret_cast<const char*>(bytes.data()), Magic.size()), Magic);
}

// Whose rights were asked once in a listing: a folder of one account's files asks the system once.
class Writers {
public:
    explicit Writers(const struct stat& heat) : heat_(heat) {}
    bool May_Write(uint32_t owner) {
        auto [known, made] = known_.try_emplace(owner);
        if (made) known->second = Header_journal::May_Write(owner, heat_);
        return known->second;
    }
    const struct stat& Heat() const { return heat_; }

private:
    const struct stat& heat_;
    std::map<uint32_t, bool> known_;
};

std::string Untrusted_Why(const struct stat& journal, Writers& writers) {
    if (!writers.May_Write(journal.st_uid)) return std::string(Untrusted_Owner);
    // Nobody may change it who may not write the heat.
    const struct stat& heat = writers.Heat();
    const bool all_write_heat = (heat.st_mode & S_IWOTH) != 0;
    if ((journal.st_mode & S_IWOTH) && !all_write_heat) return "accounts that may not write the heat may change it";
    if ((journal.st_mode & S_IWGRP) && !all_write_heat && !(journal.st_gid == heat.st_gid && (heat.st_mode & S_IWGRP)))
        return "accounts that may not write the heat may change it";
    return {};
}

std::string What_It_Is(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    return {};
}

// A whole journal's content, or nothing for one cut short or of no journal's kind.
std::unique_ptr<Kept_Record> Parse(const std::vector<uint8_t>& bytes, size_t got) {
    auto whole = std::make_unique<Kept_Record>();
    Kept_Record& kept = *whole;
    const auto starts = [&](std::string_view magic) { return got >= 4 && std::equal(magic.begin(), magic.end(), bytes.begin()); };
    const auto record_at = [&](size_t at) { std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at), kd3::Header_Length, kept.record.begin()); };
    // An earlier build's journal: its check is of all before it, a name after the record.
    const auto earlier = [&](size_t record_at_offset) {
        const size_t name_at = record_at_offset + kd3::Header_Length;
        if (got < name_at + Check_Length || got > name_at + fs::Name_Max + Check_Length) return false;
        const size_t check_at = got - Check_Length;
        if (fs::Get_LE64(bytes.data() + check_at) != fs::Check_64(std::span(bytes.data(), check_at))) return false;
        record_at(record_at_offset);
        kept.writing = fs::Get_LE64(bytes.data() + 12);
        return true;
    };
    if (starts(Magic)) {
        if (got != Journal_Length || fs::Get_LE64(bytes.data() + Check_Offset) != fs::Check_XXH3(std::span(bytes.data(), Check_Offset)))
            return nullptr;
        kept.format = Format::current;
        record_at(Kept_Offset);
        kept.written = std::make_unique<kd3::Header_Bytes>();
        std::copy_n(bytes.begin() + Written_Offset, kd3::Header_Length, kept.written->begin());
    } else if (starts(Earlier_Magic)) {
        if (!earlier(Earlier_Record_Offset)) return nullptr;
        kept.format = Format::earlier;
        kept.stamp = {fs::Get_LE64(bytes.data() + 20), fs::Get_LE64(bytes.data() + 4), fs::Get_LE64(bytes.data() + 28)};
        kept.sequence = kept.stamp.sequence;
    } else if (starts(Second_Magic)) {
        if (!earlier(Second_Record_Offset)) return nullptr;
        kept.format = Format::second;
        kept.sequence = fs::Get_LE64(bytes.data() + 4);
    } else if (starts(First_Magic)) {
        if (got < First_Name_Offset || got > First_Name_Offset + fs::Name_Max) return nullptr;
        record_at(4);
        const std::string_view name(reinterpret_cast<const char*>(bytes.data()) + First_Name_Offset, got - First_Name_Offset);
        if (fs::Get_LE64(bytes.data() + First_Check_Offset) != fs::Fnv_1a(fs::Fnv_1a(fs::Fnv_Basis, kept.record), name))
            return nullptr;
        kept.format = Format::first;
    } else {
        return nullptr;
    }
    return whole;
}

// What the file at `path` beside the heat is, or nothing where it went meanwhile.
std::optional<Found> Look_At(const std::string& path, Writers& writers, bool read_untrusted) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    Found found;
    found.path = path;
    found.kind = Kind::not_a_journal;
    found.owner = st.st_uid;
    found.names = st.st_nlink;
    if (found.why = What_It_Is(st); !found.why.empty()) return found;
    found.why = Untrusted_Why(st, writers);
    const bool trusted = found.why.empty();
    if (!trusted && !read_untrusted) {
        found.kind = Kind::not_trusted;
        return found;
    }
    // Never opened: it cannot be any version's journal, whoever may read it.
    if (st.st_size < Shortest) {
        found.kind = trusted ? Kind::cut_short : Kind::not_trusted;
        if (trusted) found.why = "too short to be a header journal";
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
        if (e.Number() == vb::Err_File_Not_Found) return std::nullopt;  // gone meanwhile: nothing to tell
        if (!trusted) {
            found.kind = Kind::not_trusted;
            return found;
        }
        found.kind = Kind::unreadable;
        found.why = e.Description();
        return found;
    }
    if (Later_Journal(bytes, got)) {
        found.kind = Kind::later;
        found.why = "a later version of the program made it";
        return found;
    }
    found.kept = Parse(bytes, got);
    if (found.kept) found.kept->path = path;
    else if (trusted) found.why = st.st_nlink > 1 ? "a file with " + std::to_string(st.st_nlink) + " names that is no whole journal"
                                                  : "cut short while it was made";
    found.kind = !trusted ? Kind::not_trusted : found.kept ? Kind::journal : Kind::cut_short;
    return found;
}

// 0, with the names of the folder that have "-journal" in them, or the errno of a folder that cannot be
// listed.
int Journal_Names_In(const std::string& folder, std::vector<std::string>& names) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    alignas(dirent64) char entries[16384];
    for (;;) {
        const ssize_t got = ::getdents64(fd, entries, sizeof entries);
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            if (std::string_view(entry->d_name).find(Ending) != std::string_view::npos) names.emplace_back(entry->d_name);
            at += entry->d_reclen;
        }
    }
}

// A spent journal is removed later only while its name still names the file this program made.
struct Spent {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const Spent&) const = default;
};
std::mutex spent_guard;
std::map<std::string, std::set<Spent>> spent_journals;

}  // namespace

std::string Heat_Path(const std::string& heat) {
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::canonical(heat, ec);
    return ec ? heat : resolved.string();
}

bool Is_Journal_Name(const std::string& name) {
    const size_t at = name.rfind(Ending);
    if (at == std::string::npos || at == 0) return false;
    // "-journal", or "-journal-" and a fresh name's letters (an earlier build's: an account's user id).
    const std::string_view tag = std::string_view(name).substr(at + Ending.size());
    return tag.empty() || (tag.size() >= 2 && tag.size() <= Longest_Tag + 1 && tag[0] == '-' &&
                           tag.find_first_not_of(Letters, 1) == std::string_view::npos);
}

bool Names_Journal(const std::string& heat, const std::string& path) {
    const std::string name = Name_Of(path);
    if (!Is_Journal_Name(name)) return false;
    return fs::Fitting_Path(heat, name.substr(name.rfind(Ending))) == fs::Folder_Of(heat) + "/" + name;
}

std::string Owned_By(uint32_t owner) { return " (owned by " + fs::Account_Name(owner) + ")"; }

std::string Owned_By(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? Owned_By(st.st_uid) : std::string();
}

bool May_Write(uint32_t owner, const struct stat& heat_status) {
    return owner == 0 || owner == heat_status.st_uid || (heat_status.st_mode & S_IWOTH) ||
           ((heat_status.st_mode & S_IWGRP) && fs::In_Group(owner, heat_status.st_gid));
}

Listing Find(const std::string& heat, const struct stat& heat_status, bool any_heat, bool read_untrusted) {
    Listing listing;
    std::vector<std::string> names;
    const std::string name = Name_Of(heat), folder = fs::Folder_Of(heat);
    if (const int error = Journal_Names_In(folder, names)) {
        listing.error = error;
        return listing;
    }
    // Every journal name of the heat starts with this much of its name: the rest is passed over unread.
    const std::string_view start = std::string_view(name).substr(0, std::min(name.size(), Shortest_Kept));
    Writers writers(heat_status);
    for (const std::string& entry : names) {
        const std::string path = folder + "/" + entry;
        if (any_heat ? !Is_Journal_Name(entry) : !entry.starts_with(start) || !Names_Journal(heat, path)) continue;
        if (std::optional<Found> found = Look_At(path, writers, read_untrusted)) listing.found.push_back(std::move(*found));
    }
    return listing;
}

Listing Look(const std::vector<std::string>& paths, const struct stat& heat_status) {
    Listing listing;
    Writers writers(heat_status);
    for (const std::string& path : paths)
        if (std::optional<Found> found = Look_At(path, writers, false)) listing.found.push_back(std::move(*found));
    return listing;
}

std::vector<std::string> Earlier_Names(const std::string& heat, const struct stat& heat_status) {
    std::vector<std::string> names{fs::Fitting_Path(heat, std::string(Ending))};
    for (const uid_t account : {heat_status.st_uid, ::geteuid(), uid_t{0}}) {
        std::string name = fs::Fitting_Path(heat, std::string(Ending) + "-" + std::to_string(account));
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

std::string Journal_Of(const std::string& heat, const kd3::Header_Bytes& written) { return First_Name(heat, written, false); }

std::string Keep(const std::string& heat, const struct stat& heat_status, const kd3::Header_Bytes& kept,
                 const kd3::Header_Bytes& written, int folder) {
    thread_local std::vector<uint8_t> bytes(Journal_Length);
    std::copy(Magic.begin(), Magic.end(), bytes.begin());
    std::copy(kept.begin(), kept.end(), bytes.begin() + Kept_Offset);
    std::copy(written.begin(), written.end(), bytes.begin() + Written_Offset);
    fs::Put_LE64(bytes.data() + Check_Offset, fs::Check_XXH3(std::span(bytes.data(), Check_Offset)));
    // A name taken is another file's, whatever it is: never written, read or followed; another fresh name
    // is drawn.
    constexpr int Attempts = 8;
    std::string taken;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const std::string path = attempt == 0 ? First_Name(heat, written, true)
                                              : fs::Fitting_Path(heat, std::string(Ending) + "-" + Fresh_Tag(fs::Random_64()));
        Binary_file journal;
        // Until it has the heat's owner and group nobody but its maker may write it, and nobody may read it who
        // may not read the heat whatever group it is of: its group has what all accounts have on the heat, and
        // the rest of the heat's bits come below.
        const mode_t everyone = heat_status.st_mode & 04;
        if (!journal.Create_New(path, (heat_status.st_mode & 0600) | everyone | (everyone << 3))) {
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
            if ((made.st_mode & 07777) != mode) journal.Change_Mode(mode);
            journal.Write_At(0, bytes);
            journal.Sync();
            journal.Close();
            // The journal must outlast a power cut before the record is written over.
            Binary_file::Sync_Folder_Of(path, folder);
        } catch (...) {
            journal.Close();
            ::unlink(path.c_str());
            throw;
        }
        return path;
    }
    vb::Raise(vb::Err_Path_File_Access, "No fresh name is free for a header journal: " + taken + Owned_By(taken));
}

void Set_Tag_Hook(std::function<std::string()> tag) { Tag_Hook() = std::move(tag); }

void Remove(const std::string& path, bool durable) {
    Binary_file::Remove_File(path);
    if (durable) Binary_file::Sync_Folder_Of(path);
}

void Remember_Spent(const std::string& heat, const std::string& journal) {
    struct stat st {};
    if (::lstat(journal.c_str(), &st) != 0) return;
    std::lock_guard lock(spent_guard);
    spent_journals[heat].insert({journal, st.st_dev, st.st_ino});
}

void End_Remembered(const std::string& heat) {
    std::set<Spent> spent;
    {
        std::lock_guard lock(spent_guard);
        const auto found = spent_journals.find(heat);
        if (found == spent_journals.end()) return;
        spent.swap(found->second);
        spent_journals.erase(found);
    }
    for (const Spent& journal : spent) {
        struct stat st {};
        if (::lstat(journal.path.c_str(), &st) != 0 || st.st_dev != journal.device || st.st_ino != journal.inode) continue;
        try {
            Remove(journal.path);
        } catch (const VbError&) {
            std::lock_guard lock(spent_guard);
            spent_journals[heat].insert(journal);
        }
    }
}

}  // namespace Header_journal
