/*
 * Keeps one table for the whole process, behind one mutex, of each store's file, the generation
 * its header copy was taken at and whether it records, beside a count of header rewrites per file.
 * Header_Read and Header_Written set a store's generation; Header_Written first raises the file's
 * count. Refusal and Written_Since_Read compare the two. Files are keyed by device and inode, so
 * two paths to one file meet. A path that cannot be looked up is neither recorded nor refused.
 */
#include "Heat_writers.h"

#include <map>
#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace {

// A file by its identity, whatever path names it.
using File_key = std::pair<dev_t, ino_t>;

// A store holds one file at a time, so naming another file replaces its entry.
struct Held {
    File_key file;
    uint64_t seen = 0;  // the file's header generation the store's copy holds
    bool recording = false;
};

std::mutex guard;
std::map<const void*, Held> held;
std::map<File_key, uint64_t> generation;  // header rewrites of each file held, in this program

// A status the caller passes is used as it stands, so no second lookup can reach a different file
// than the caller just touched.
bool Key_Of(const std::string& path, File_key& key, const struct stat* known = nullptr) {
    struct stat info {};
    if (known) info = *known;
    else if (::stat(path.c_str(), &info) != 0) return false;
    key = {info.st_dev, info.st_ino};
    return true;
}

// The store's entry for `file`, made anew when it held another.
Held& Entry(const void* store, const File_key& file) {
    Held& entry = held[store];
    // A store that switches files starts at that file's current count and not recording: with F at
    // 3, the new entry sees 3 and is up to date until someone writes F again.
    if (entry.file != file) entry = Held{file, generation[file], false};
    return entry;
}

// Whether `store` took its copy of `file`'s header before another store's rewrite; under the guard.
bool Copy_Out_Of_Date(const void* store, const File_key& file) {
    const auto own = held.find(store);
    // Example: A reads F at 0, then B writes F, which raises it to 1 and sees 1. A's 0 differs, so
    // A is out of date and B is not. A store that holds another file is never out of date for this
    // one.
    return own != held.end() && own->second.file == file && own->second.seen != generation[file];
}

// A count lasts only while some store holds its file, so a file every store forgot starts again at
// 0.
void Drop_Unheld_Generations() {
    for (auto at = generation.begin(); at != generation.end();) {
        bool still_held = false;
        for (const auto& [store, entry] : held) still_held = still_held || entry.file == at->first;
        at = still_held ? std::next(at) : generation.erase(at);
    }
}

}  // namespace

void Heat_writers::Header_Read(const void* store, const std::string& path) {
    File_key file;
    std::lock_guard lock(guard);
    if (!Key_Of(path, file)) return;
    Held& entry = Entry(store, file);
    entry.seen = generation[file];
}

void Heat_writers::Header_Written(const void* store, const std::string& path, const struct stat* status) {
    File_key file;
    std::lock_guard lock(guard);
    if (!Key_Of(path, file, status)) return;
    Held& entry = Entry(store, file);
    entry.seen = ++generation[file];
}

void Heat_writers::Recording(const void* store, const std::string& path) {
    File_key file;
    std::lock_guard lock(guard);
    if (!Key_Of(path, file)) return;
    Entry(store, file).recording = true;
}

void Heat_writers::Forget(const void* store) {
    std::lock_guard lock(guard);
    if (held.erase(store) > 0) Drop_Unheld_Generations();
}

std::string Heat_writers::Refusal(const void* store, const std::string& path, const struct stat* status) {
    File_key file;
    std::lock_guard lock(guard);
    if (!Key_Of(path, file, status)) return {};
    const auto own = held.find(store);
    const bool recorder = own != held.end() && own->second.file == file && own->second.recording;
    // The recorder itself is never refused, however old its copy.
    if (recorder) return {};
    // Another store's recording is checked before the copy's age, so it is the reason given when
    // both apply.
    for (const auto& [other, entry] : held)
        if (other != store && entry.file == file && entry.recording)
            return "The heat " + path + " is being recorded: its header is written by the recording alone until the "
                   "segment ends. Open the heat again then to change it.";
    if (Copy_Out_Of_Date(store, file))
        return "The heat " + path + " was written by another window since it was opened here. Open it again to "
               "change it.";
    return {};
}

bool Heat_writers::Written_Since_Read(const void* store, const std::string& path, const struct stat* status) {
    File_key file;
    std::lock_guard lock(guard);
    return Key_Of(path, file, status) && Copy_Out_Of_Date(store, file);
}
