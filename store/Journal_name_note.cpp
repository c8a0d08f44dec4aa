#include "Journal_name_note.h"

#include "Binary_file.h"

#include "platform/fs/File_system.h"
#include "platform/vb/VbError.h"
#include "shell/Module_Vantorel.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Journal_name_note {

namespace {

// The account's notes, one for each heat whose journals took fresh names.
std::string Folder() { return Module_Vantorel::AppData_Folder + "/Vantorel_journal_names"; }

std::string Note_Of(const std::string& heat) {
    char name[17];
    std::snprintf(name, sizeof name, "%016" PRIx64,
                  fs::Check_XXH3(std::span(reinterpret_cast<const uint8_t*>(heat.data()), heat.size())));
    return Folder() + "/" + name;
}

// An entry: the heat's number in 16 hexadecimal digits, a space and the journal's path, ended by a zero byte,
// which no path holds. An entry a power cut left without its end was never given.
struct Entry {
    uint64_t number = 0;
    std::string journal;
};
constexpr size_t Number_Digits = 16;

std::vector<Entry> Entries_In(const std::string& bytes) {
    std::vector<Entry> entries;
    for (size_t at = 0, end = 0; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1) {
        const std::string entry = bytes.substr(at, end - at);
        if (entry.size() > Number_Digits + 1 && entry[Number_Digits] == ' ')
            entries.push_back({std::strtoull(entry.substr(0, Number_Digits).c_str(), nullptr, 16), entry.substr(Number_Digits + 1)});
    }
    return entries;
}

// Opens the heat's note `note` (made where `make`) and holds it against the account's other programs, a few
// seconds at most. A note forgotten meanwhile is opened again under its name.
void Open_Held(Binary_file& file, const std::string& note, bool make) {
    for (;;) {
        file.Open(note, make ? Binary_file::Mode::read_write_new : Binary_file::Mode::read_write);
        if (const int error = file.Lock(0, 0, true))
            vb::Raise(vb::Err_Path_File_Access, note + (error == EAGAIN ? " is held by another program of the account"
                                                                        : " cannot be locked (" + std::string(std::strerror(error)) + ")"));
        if (file.Status().st_nlink > 0) return;
    }
}

}  // namespace

std::string Note(const std::string& heat, uint64_t number, const std::string& journal) {
    if (Module_Vantorel::AppData_Folder.empty()) return "the account has no data folder";
    if (const int error = fs::Create_Folders(Folder())) return Folder() + ": " + std::strerror(error);
    const std::string note = Note_Of(heat);
    try {
        Binary_file file;
        Open_Held(file, note, true);
        char number_text[Number_Digits + 2];
        std::snprintf(number_text, sizeof number_text, "%016" PRIx64 " ", number);
        const std::string entry = number_text + journal + '\0';
        const int64_t end = file.Size();
        file.Write_At(end, std::span(reinterpret_cast<const uint8_t*>(entry.data()), entry.size()));
        file.Sync();
        // A note made now lasts only once its folder knows it.
        if (end == 0) Binary_file::Sync_Folder_Of(note);
        return {};
    } catch (const VbError& e) {
        return e.Description();
    }
}

std::vector<std::string> Noted(const std::string& heat, uint64_t number) {
    std::vector<std::string> names;
    if (Module_Vantorel::AppData_Folder.empty()) return names;
    // Each entry is written whole in one write, so no lock is needed to read the note.
    const int fd = ::open(Note_Of(heat).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return names;
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    for (Entry& entry : Entries_In(bytes))
        if (entry.number == number) names.push_back(std::move(entry.journal));
    return names;
}

void Forget_Gone(const std::string& heat) {
    if (Module_Vantorel::AppData_Folder.empty()) return;
    const std::string note = Note_Of(heat);
    try {
        Binary_file file;
        Open_Held(file, note, false);
        std::string bytes(static_cast<size_t>(file.Size()), '\0');
        bytes.resize(static_cast<size_t>(file.Read_At(0, std::span(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()))));
        struct stat st {};
        for (const Entry& entry : Entries_In(bytes))
            if (::lstat(entry.journal.c_str(), &st) == 0) return;
        // Gone before the hold is given back, so a note made meanwhile is a new file.
        Binary_file::Remove_File(note);
    } catch (const VbError&) {
        // Kept: a later step forgets it.
    }
}

}  // namespace Journal_name_note
