#include "Header_journal.h"

#include "Binary_file.h"
#include "Journal_name_note.h"

#include "platform/fs/File_system.h"
#include "platform/vb/VbError.h"
#include "shell/Module_Vantorel.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <functional>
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
static_assert(Journal_Length == Journal_Size);
// No journal of any version is shorter: every one holds its magic and a whole header record.
constexpr size_t Shortest = 4 + kd3::Header_Length;

constexpr std::string_view Ending = "-journal-";
// The letters of a name: 13 of them hold 64 bits.
constexpr std::string_view Letters = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t Tag_Length = 13;
// The names the heat gives its journals: a name another file holds is passed over for the next.
constexpr uint64_t Names_Per_Heat = Given_Names / 2;
// What a name of the heat is for: a journal's, or one it is made under before it is whole.
constexpr uint64_t Journal_Names = 1, Making_Names = 2;
// Then this many fresh names, drawn at random.
constexpr int Fresh_Names = 4;
// A file under "<heat>-journal-" and up to this many letters or digits may be a journal's copy, made by hand
// under another name than the program gave it: read beside a torn record, never removed.
constexpr size_t Longest_Tag = 32;
// The shortest start of the heat's name a journal name keeps.
constexpr size_t Shortest_Kept = fs::Name_Max - (Ending.size() + Longest_Tag) - 17;

std::string Name_Of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string Tag_Of(uint64_t bits) {
    std::string tag(Tag_Length, '0');
    for (char& letter : tag) {
        letter = Letters[bits % Letters.size()];
        bits /= Letters.size();
    }
    return tag;
}

std::string Journal_Path(const std::string& heat, uint64_t bits) {
    return fs::Fitting_Path(heat, std::string(Ending) + Tag_Of(bits));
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
    if (!writers.May_Write(journal.st_uid)) return "its owner may not write the heat";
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

// What the file at `path` beside the heat is, or nothing where it went meanwhile.
std::optional<Found> Look_At(const std::string& path, Writers& writers) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    Found found;
    found.path = path;
    found.kind = Kind::not_a_journal;
    found.owner = st.st_uid;
    found.names = st.st_nlink;
    found.size = st.st_size;
    if (found.why = What_It_Is(st); !found.why.empty()) return found;
    // Another account's file is never opened: what it holds decides nothing here.
    if (found.why = Untrusted_Why(st, writers); !found.why.empty()) {
        found.kind = Kind::not_trusted;
        return found;
    }
    Binary_file journal;
    std::vector<uint8_t> bytes(Journal_Length + 1);
    size_t got = 0;
    try {
        journal.Open(path, Binary_file::Mode::read_regular);
        // Still the file looked at: a link or a FIFO put in its place meanwhile is not read.
        const struct stat opened = journal.Status();
        if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
            found.kind = Kind::unknown;
            found.why = "replaced while it was read";
            return found;
        }
        got = static_cast<size_t>(journal.Read_At(0, bytes));
    } catch (const VbError& e) {
        if (e.Number() == vb::Err_File_Not_Found) return std::nullopt;  // gone meanwhile: nothing to tell
        found.kind = Kind::unreadable;
        found.why = e.Description();
        return found;
    }
    // Every journal of every version holds its magic and a whole header record.
    if (Later_Journal(bytes, got) && got >= Shortest) {
        found.kind = Kind::later;
        found.why = "a later version of the program made it";
        return found;
    }
    // Made and never filled, or filled in part: the program's own by its name, not by its content.
    if (got < Magic.size() && std::equal(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(got), Magic.begin())) {
        found.kind = Kind::cut_short;
        found.why = "made and never filled";
        return found;
    }
    if (got < Magic.size() || !std::equal(Magic.begin(), Magic.end(), bytes.begin())) {
        found.kind = Kind::unknown;
        found.why = "not a header journal of this program";
        return found;
    }
    if (got != Journal_Length || fs::Get_LE64(bytes.data() + Check_Offset) != fs::Check_XXH3(std::span(bytes.data(), Check_Offset))) {
        found.kind = Kind::cut_short;
        found.why = "cut short while it was made";
        return found;
    }
    found.kind = Kind::journal;
    found.why.clear();
    found.kept = std::make_unique<Kept_Record>();
    found.kept->path = path;
    std::copy_n(bytes.begin() + Kept_Offset, kd3::Header_Length, found.kept->record.begin());
    std::copy_n(bytes.begin() + Written_Offset, kd3::Header_Length, found.kept->written.begin());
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
    const std::string_view tag = std::string_view(name).substr(at + Ending.size());
    return !tag.empty() && tag.size() <= Longest_Tag && tag.find_first_not_of(Letters) == std::string_view::npos;
}

bool Names_Journal(const std::string& heat, const std::string& path) {
    const std::string name = Name_Of(path);
    if (!Is_Journal_Name(name)) return false;
    return fs::Fitting_Path(heat, name.substr(name.rfind(Ending))) == fs::Folder_Of(heat) + "/" + name;
}

namespace {

std::vector<std::string> Heat_Names(const std::string& heat, uint64_t number, uint64_t kind) {
    std::vector<std::string> names;
    names.reserve(Names_Per_Heat);
    std::array<uint8_t, 24> of{};
    fs::Put_LE64(of.data(), number);
    fs::Put_LE64(of.data() + 8, kind);
    for (uint64_t n = 0; n < Names_Per_Heat; ++n) {
        fs::Put_LE64(of.data() + 16, n);
        names.push_back(Journal_Path(heat, fs::Check_XXH3(of)));
    }
    return names;
}

}  // namespace

std::vector<std::string> Names_Of(const std::string& heat, uint64_t number) { return Heat_Names(heat, number, Journal_Names); }

std::vector<std::string> Making_Names_Of(const std::string& heat, uint64_t number) {
    return Heat_Names(heat, number, Making_Names);
}

std::vector<std::string> Own_Names(const std::string& heat, uint64_t number) {
    std::vector<std::string> names = Names_Of(heat, number);
    for (std::vector<std::string> more : {Making_Names_Of(heat, number), Journal_name_note::Noted(heat, number)})
        names.insert(names.end(), more.begin(), more.end());
    return names;
}

uint64_t Number_Of(const Kept_Record& journal) {
    const std::optional<kd3::Rewrite_Stamp> stamp = kd3::Claimed_Stamp(journal.written);
    return stamp ? stamp->heat : 0;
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

Listing Find(const std::string& heat, const struct stat& heat_status, bool any_heat) {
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
        if (std::optional<Found> found = Look_At(path, writers)) listing.found.push_back(std::move(*found));
    }
    return listing;
}

Listing Look(const std::vector<std::string>& paths, const struct stat& heat_status) {
    Listing listing;
    Writers writers(heat_status);
    for (const std::string& path : paths)
        if (std::optional<Found> found = Look_At(path, writers)) listing.found.push_back(std::move(*found));
    return listing;
}

namespace {

// Gives the journal being made the heat's owner and group where the program may, and the heat's permission
// bits; its group has only what all accounts have on the heat where it keeps another group.
void Take_Heat_Rights(Binary_file& journal, const struct stat& heat_status) {
    struct stat made = journal.Status();
    const uid_t owner = ::geteuid() == 0 ? heat_status.st_uid : made.st_uid;
    if (made.st_uid != owner || made.st_gid != heat_status.st_gid) {
        journal.Change_Owner(owner, heat_status.st_gid);
        made = journal.Status();
    }
    mode_t mode = heat_status.st_mode & 0666;
    if (made.st_gid != heat_status.st_gid) mode = (mode & ~mode_t{070}) | ((mode & 06) << 3);
    if ((made.st_mode & 07777) != mode) journal.Change_Mode(mode);
}

}  // namespace

namespace {

// The first of `names` that `give` gives the journal (false: a file has it), else a fresh name nobody can
// foresee, noted first so that the account's steps find it.
std::string Give_Name(const std::string& heat, uint64_t number, const std::vector<std::string>& names,
                      const std::function<bool(const std::string&)>& give) {
    for (const std::string& path : names)
        if (give(path)) return path;
    std::string path;
    for (int fresh = 0; fresh < Fresh_Names; ++fresh) {
        path = Journal_Path(heat, fs::Random_64());
        // Unnoted, it still keeps the header; only a leftover of it would wait for a step that lists the folder.
        if (const std::string why = Journal_name_note::Note(heat, number, path); !why.empty())
            Module_Vantorel::Write_Event_Log("Every name of the header journals of " + heat + " is taken, and the fresh name " +
                                             path + " cannot be noted (" + why + ")");
        if (give(path)) return path;
    }
    vb::Raise(vb::Err_Path_File_Access, "No free name is left for a header journal: " + path + Owned_By(path));
}

}  // namespace

std::string Keep(const std::string& heat, const struct stat& heat_status, const kd3::Header_Bytes& kept,
                 const kd3::Header_Bytes& written, int folder) {
    thread_local std::vector<uint8_t> bytes(Journal_Length);
    std::copy(Magic.begin(), Magic.end(), bytes.begin());
    std::copy(kept.begin(), kept.end(), bytes.begin() + Kept_Offset);
    std::copy(written.begin(), written.end(), bytes.begin() + Written_Offset);
    fs::Put_LE64(bytes.data() + Check_Offset, fs::Check_XXH3(std::span(bytes.data(), Check_Offset)));
    const uint64_t number = kd3::Claimed_Stamp(written).value_or(kd3::Rewrite_Stamp{}).heat;
    const std::vector<std::string> names = Names_Of(heat, number);
    // Until it has the heat's owner and group nobody but its maker may write it, and nobody may read it who
    // may not read the heat whatever group it is of: its group has what all accounts have on the heat.
    const mode_t everyone = heat_status.st_mode & 04;
    const mode_t first_mode = (heat_status.st_mode & 0600) | everyone | (everyone << 3);
    Binary_file journal;
    // Whole and durable before it has a name: a named journal is always whole, and a program killed while it
    // makes one leaves nothing under a name the heat's journals take.
    const auto fill = [&] {
        Take_Heat_Rights(journal, heat_status);
        journal.Write_At(0, bytes);
        journal.Sync();
    };
    std::string path;
    if (journal.Create_Unnamed(fs::Folder_Of(heat), names.front(), first_mode)) {
        try {
            fill();
            // Never over a file of the name, through a link or into one.
            path = Give_Name(heat, number, names, [&](const std::string& name) { return journal.Link_New(name); });
        } catch (...) {
            journal.Close();
            throw;
        }
        journal.Close();
    } else {
        // Made under a name of the heat's that no journal takes, where nobody else makes files: one a program
        // killed meanwhile left is ended by the heat's next step as a journal cut short is.
        const std::string making = Give_Name(heat, number, Making_Names_Of(heat, number), [&](const std::string& name) {
            return journal.Create_New(name, first_mode);
        });
        try {
            fill();
            journal.Close();
            path = Give_Name(heat, number, names, [&](const std::string& name) { return Binary_file::Rename_New(making, name); });
        } catch (...) {
            journal.Close();
            ::unlink(making.c_str());
            throw;
        }
    }
    // The journal must outlast a power cut before the record is written over.
    try {
        Binary_file::Sync_Folder_Of(path, folder);
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
    return path;
}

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

std::vector<std::string> End_Remembered(const std::string& heat) {
    std::vector<std::string> removed;
    std::set<Spent> spent;
    {
        std::lock_guard lock(spent_guard);
        const auto found = spent_journals.find(heat);
        if (found == spent_journals.end()) return removed;
        spent.swap(found->second);
        spent_journals.erase(found);
    }
    for (const Spent& journal : spent) {
        struct stat st {};
        if (::lstat(journal.path.c_str(), &st) != 0 || st.st_dev != journal.device || st.st_ino != journal.inode) continue;
        try {
            Remove(journal.path);
            removed.push_back(journal.path);
        } catch (const VbError&) {
            std::lock_guard lock(spent_guard);
            spent_journals[heat].insert(journal);
        }
    }
    return removed;
}

}  // namespace Header_journal
