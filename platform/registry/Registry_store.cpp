/*
 * Keeps a registry of keys and values in one text file and answers registry calls from it. Every
 * call loads the whole file into a Model, looks up or changes keys there, and a changing call
 * saves the whole model back with an atomic write; nothing is kept between calls. A few keys under
 * the hardware description and the dynamic data root are computed from the system's processor
 * figures and never stored; those keys cannot be written. Keys and value names are matched without
 * regard to case, and paths are normalised before any lookup.
 */
#include "Registry_store.h"

#include "platform/vb/Vb_text.h"

#include "platform/fs/File_system.h"
#include "platform/sys/Sys_clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

// The store file, UTF-8 text with LF line ends:
//
//   Vantorel registry store 1
//   K <TAB> root <TAB> key path
//   V <TAB> type <TAB> value name <TAB> data
//
// The first line names the format. A "K" line opens a key (root as 8 hexadecimal digits, for example
// 80000001; the path below the root with "\" between its parts); the "V" lines after it are that key's
// values (type as a decimal number, the empty name for the default value, data as lower-case
// hexadecimal bytes, exactly as written, so texts carry their terminating zero). In paths and names
// "%", tab, CR, LF and other control characters are written as "%" and two hexadecimal digits. A file
// that breaks these rules is left as it is and every call answers Store_Damaged; one that cannot be
// read to its end is left as it is and every call answers Access_Denied.

namespace registry {

namespace {

// One value as stored: the type number exactly as the caller gave it and the raw data bytes, not
// checked against that type.
struct Value {
    std::string name;
    int32_t type = REG_NONE;
    std::vector<uint8_t> data;
};

// A stored key: path is the normalised path below root, "" for the root itself.
struct Key {
    Root root = 0;
    std::string path;
    std::vector<Value> values;
};

// Load accepts only a file whose first line equals this text exactly; any other first line reads
// as Store_Damaged.
constexpr const char* Format_Line = "Vantorel registry store 1";

// "a\\b\" and "a\b" address the same key; the root itself is "".
std::string Normal_Path(const std::string& path) {
    std::string out, part;
    // The loop runs one step past the end so the last part is flushed; empty parts from doubled,
    // leading or trailing backslashes are dropped, so "\a\\b\" becomes "a\b".
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\') {
            if (!part.empty()) out += (out.empty() ? "" : "\\") + part;
            part.clear();
        } else {
            part += path[i];
        }
    }
    return out;
}

// "a\b\c" gives "a\b"; a path without a backslash gives "", the root.
std::string Parent_Of(const std::string& path) {
    size_t cut = path.rfind('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool Is_Known_Root(Root root) {
    return root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE ||
           root == HKEY_USERS || root == HKEY_DYN_DATA;
}

// ---- the computed keys ----

struct Computed_Key {
    Root root;
    const char* path;
    const char* value;  // its one value, or nullptr
};

constexpr const char* Processor_Key = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr const char* Usage_Key = "PerfStats\\StatData";

// Every ancestor of the two keys that carry a value is listed, so opening and listing subkeys can
// walk down to them.
const Computed_Key Computed[] = {
    {HKEY_LOCAL_MACHINE, "HARDWARE", nullptr},
    {HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION", nullptr},
    {HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System", nullptr},
    {HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor", nullptr},
    {HKEY_LOCAL_MACHINE, Processor_Key, "~MHz"},
    {HKEY_DYN_DATA, "PerfStats", nullptr},
    {HKEY_DYN_DATA, Usage_Key, "KERNEL\\CPUUsage"},
};

// Expects a normalised path; the first entry equal to it, case ignored, is returned.
const Computed_Key* Find_Computed(Root root, const std::string& path) {
    for (const Computed_Key& k : Computed)
        if (k.root == root && vb::Same_Text(k.path, path)) return &k;
    return nullptr;
}

// Keys the program may not write: all of the dynamic data, and the hardware description.
bool Is_Read_Only(Root root, const std::string& path) {
    if (root == HKEY_DYN_DATA) return true;
    std::string lower = vb::LCase(path);
    // The backslash in the prefix makes "hardware\x" read-only but leaves "hardwarex" writable.
    return root == HKEY_LOCAL_MACHINE && (lower == "hardware" || lower.rfind("hardware\\", 0) == 0);
}

// Rounds the first "cpu MHz" line of /proc/cpuinfo; without a usable one it falls back to the
// maximum frequency in kHz, so 2400000 gives 2400.
std::optional<int32_t> Processor_MHz() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("cpu MHz", 0) != 0) continue;
        size_t colon = line.find(':');
        // A "cpu MHz" line without a colon or with no positive number ends the search and goes on
        // to the fallback.
        if (colon == std::string::npos) break;
        double mhz = std::strtod(line.c_str() + colon + 1, nullptr);
        if (mhz > 0) return static_cast<int32_t>(std::lround(mhz));
        break;
    }
    std::ifstream max_freq("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    long khz = 0;
    if (max_freq >> khz && khz > 0) return static_cast<int32_t>((khz + 500) / 1000);
    return std::nullopt;
}

struct Cpu_Sample {
    uint64_t busy = 0, total = 0;
    int32_t tick = 0;
};

// Reads the aggregate "cpu" line: its first eight counters make the total, idle and iowait count
// as idle, and the rest is busy; the tick stamps when the sample was taken.
std::optional<Cpu_Sample> Read_Cpu_Sample() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    if (!(stat >> cpu) || cpu != "cpu") return std::nullopt;
    Cpu_Sample s;
    uint64_t field = 0, idle = 0;
    for (int i = 0; i < 8 && stat >> field; ++i) {  // user nice system idle iowait irq softirq steal
        s.total += field;
        if (i == 3 || i == 4) idle += field;
    }
    if (s.total == 0) return std::nullopt;
    s.busy = s.total - idle;
    s.tick = sys::timeGetTime();
    return s;
}

// Percent busy since the previous call: the previous sample is a function-level static shared by
// every store. A first call, or one within 100 ms of the last, sleeps out the rest of those 100 ms
// so there is an interval to measure. For example, 30 busy out of 120 total gives (3000 + 60) /
// 120 = 25.
std::optional<int32_t> Processor_Usage() {
    static std::optional<Cpu_Sample> previous;
    constexpr int32_t Min_Interval = 100;
    if (!previous || sys::Tick_Diff(sys::timeGetTime(), previous->tick) < Min_Interval) {
        if (!previous) previous = Read_Cpu_Sample();
        if (!previous) return std::nullopt;
        int32_t waited = sys::Tick_Diff(sys::timeGetTime(), previous->tick);
        sys::Sleep(Min_Interval - std::max(0, waited));
    }
    std::optional<Cpu_Sample> now = Read_Cpu_Sample();
    if (!now) return std::nullopt;
    uint64_t total = now->total - previous->total, busy = now->busy - previous->busy;
    // Replaced before the checks below, so the next call measures from this sample even when this
    // one answers 0.
    previous = now;
    if (total == 0 || busy > total) return 0;
    return static_cast<int32_t>((busy * 100 + total / 2) / total);
}

// ---- the file ----

std::string Escape(const std::string& s) {
    // A tab becomes "%09" and "%" becomes "%25"; bytes of 0x80 and above pass unchanged, so UTF-8
    // text stays readable.
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F || c == '%') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int Hex_Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A "%" needs two more characters after it; one at the end, or followed by a single
        // character, marks the line as damaged.
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = Hex_Digit(s[i + 1]), lo = Hex_Digit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Two digits per byte, either case; an odd length is damaged, and an empty field gives empty data.
std::optional<std::vector<uint8_t>> From_Hex(const std::string& s) {
    if (s.size() % 2) return std::nullopt;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = Hex_Digit(s[i]), lo = Hex_Digit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

// Exactly 8 hexadecimal digits.
std::optional<Root> Root_Of(const std::string& s) {
    // "80000001" gives 0x80000001, one digit shifted in per step.
    if (s.size() != 8) return std::nullopt;
    Root root = 0;
    for (char c : s) {
        int d = Hex_Digit(c);
        if (d < 0) return std::nullopt;
        root = root << 4 | static_cast<Root>(d);
    }
    return root;
}

// A decimal number that fits 32 bits, as Save writes it: digits with an optional "-" before them.
std::optional<int32_t> Type_Of(const std::string& s) {
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    // Ten digits at most keep v inside int64 before the range check; a lone "-" or an empty field
    // is rejected, which also makes the s[0] read below always valid.
    if (i == s.size() || s.size() - i > 10) return std::nullopt;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    if (s[0] == '-') v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

// Splits at every tab and always returns at least one field, so f[0] can be read without a check;
// "a\t\tb" gives three fields, the middle one empty.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        size_t tab = line.find('\t', from);
        out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) return out;
        from = tab + 1;
    }
}

// The whole file in memory; Find returns the first key with that root and path, case ignored.
struct Model {
    std::vector<Key> keys;

    Key* Find(Root root, const std::string& path) {
        for (Key& k : keys)
            if (k.root == root && vb::Same_Text(k.path, path)) return &k;
        return nullptr;
    }
};

// Ok with the model, Ok with an empty model for a missing file, or the reason it cannot be used.
int32_t Load(const std::string& file, Model& model) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened is treated as a missing store only when it surely does not
    // exist; if it exists, or its existence cannot be checked, the call answers Access_Denied.
    if (!in) {
        std::error_code ec;
        bool exists = std::filesystem::exists(file, ec);
        return exists || ec ? Access_Denied : Ok;
    }
    std::string line;
    if (!std::getline(in, line) || line != Format_Line) return Store_Damaged;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> f = Fields(line);
        if (f[0] == "K" && f.size() == 3) {
            auto path = Unescape(f[2]);
            auto root = Root_Of(f[1]);
            if (!path || !root) return Store_Damaged;
            model.keys.push_back({*root, *path, {}});
            current = &model.keys.back();
        } else if (f[0] == "V" && f.size() == 4 && current) {
            auto name = Unescape(f[2]);
            auto data = From_Hex(f[3]);
            auto type = Type_Of(f[1]);
            if (!name || !data || !type) return Store_Damaged;
            current->values.push_back({*name, *type, std::move(*data)});
        } else {
            return Store_Damaged;
        }
    }
    // A read that failed part way leaves a model that lacks the rest of the file: it is not used, so a
    // write can never replace the file with that part.
    return in.bad() ? Access_Denied : Ok;
}

// Builds the whole text in memory before touching the disk, so a failure while writing leaves the
// previous file in place.
int32_t Save(const std::string& file, const Model& model) {
    std::ostringstream out;
    out << Format_Line << '\n';
    for (const Key& k : model.keys) {
        char root[16];
        // Eight upper-case hexadecimal digits, the form Root_Of reads back.
        std::snprintf(root, sizeof root, "%08X", k.root);
        out << "K\t" << root << '\t' << Escape(k.path) << '\n';
        for (const Value& v : k.values) {
            out << "V\t" << v.type << '\t' << Escape(v.name) << '\t';
            for (uint8_t b : v.data) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02x", b);
                out << hex;
            }
            out << '\n';
        }
    }
    const std::string parent = std::filesystem::path(file).parent_path().string();
    // Creates the folder chain on the first save; any failure of the write itself answers
    // Write_Failed.
    if (!parent.empty()) fs::Create_Folders(parent);
    return fs::Write_File_Atomic(file, out.str()) == 0 ? Ok : Write_Failed;
}

}  // namespace

std::string Result_Text(int32_t code) {
    switch (code) {
    case Ok: return "The operation completed.";
    case Not_Found: return "The key or value does not exist.";
    case Access_Denied: return "Access to the key or to the registry store is refused.";
    case Invalid_Data: return "The value's data does not suit its type.";
    case Bad_Net_Path: return "Another computer's registry cannot be reached.";
    case Invalid_Parameter: return "The root key or an argument is not valid.";
    case More_Data: return "More data is available.";
    case No_More_Items: return "No more items are available.";
    case Store_Damaged: return "The registry store is damaged.";
    case Write_Failed: return "The registry store could not be written.";
    default: return "";
    }
}

// Little-endian: 0x01020304 gives the bytes 04 03 02 01.
std::vector<uint8_t> Dword_Bytes(int32_t value) {
    auto u = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

// Missing high bytes read as zero and bytes past the fourth are ignored: {0x10} gives 16.
int32_t Dword_Of(const std::vector<uint8_t>& data) {
    uint32_t u = 0;
    for (size_t i = 0; i < 4 && i < data.size(); ++i) u |= static_cast<uint32_t>(data[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

Registry_store::Registry_store(std::string file) : file_(std::move(file)) {}

// Only the local machine, named by "", can be reached.
int32_t Registry_store::Connect(const std::string& machine) const { return machine.empty() ? Ok : Bad_Net_Path; }

// The root itself and the computed keys open without reading the file; any other dynamic-data key
// answers Not_Found, also without reading it.
int32_t Registry_store::Open_Key(Root root, const std::string& path) const {
    if (!Is_Known_Root(root)) return Invalid_Parameter;
    std::string p = Normal_Path(path);
    if (p.empty() || Find_Computed(root, p)) return Ok;
    if (root == HKEY_DYN_DATA) return Not_Found;
    Model model;
    if (int32_t r = Load(file_, model)) return r;
    return model.Find(root, p) ? Ok : Not_Found;
}

int32_t Registry_store::Create_Key(Root root, const std::string& path) {
    if (!Is_Known_Root(root)) return Invalid_Parameter;
    std::string p = Normal_Path(path);
    if (p.empty() || Find_Computed(root, p)) return Ok;
    if (Is_Read_Only(root, p)) return Access_Denied;
    Model model;
    if (int32_t r = Load(file_, model)) return r;
    if (model.Find(root, p)) return Ok;
    std::vector<std::string> missing;
    // Walks up from the new key, collecting each missing ancestor until one exists or the root is
    // reached; they are added root-first, so creating "a\b\c" when only "a" exists adds "a\b" and
    // then "a\b\c".
    for (std::string k = p; !k.empty() && !model.Find(root, k); k = Parent_Of(k)) missing.push_back(k);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) model.keys.push_back({root, *it, {}});
    return Save(file_, model);
}

int32_t Registry_store::Delete_Key(Root root, const std::string& path) {
    if (!Is_Known_Root(root)) return Invalid_Parameter;
    std::string p = Normal_Path(path);
    // The root itself can never be deleted.
    if (p.empty() || Is_Read_Only(root, p)) return Access_Denied;
    Model model;
    if (int32_t r = Load(file_, model)) return r;
    Key* key = model.Find(root, p);
    if (!key) return Not_Found;
    // A key that still has stored subkeys is refused with Access_Denied; the lower-cased prefix
    // with its backslash matches only true descendants.
    std::string prefix = vb::LCase(p) + "\\";
    for (const Key& k : model.keys)
        if (k.root == root && vb::LCase(k.path).rfind(prefix, 0) == 0) return Access_Denied;
    // Erased by index because key points into the vector.
    model.keys.erase(model.keys.begin() + (key - model.keys.data()));
    return Save(file_, model);
}

int32_t Registry_store::Query_Value(Root root, const std::string& path, const std::string& name, int32_t& type,
                                    std::vector<uint8_t>& data) const {
    if (!Is_Known_Root(root)) return Invalid_Parameter;
    std::string p = Normal_Path(path);
    // A computed key answers only its one value name, as a REG_DWORD; any other name, or a reading
    // that fails, answers Not_Found.
    if (const Computed_Key* k = Find_Computed(root, p)) {
        std::optional<int32_t> answer;
        if (k->value && vb::Same_Text(k->value, name))
            answer = vb::Same_Text(p, Processor_Key) ? Processor_MHz() : Processor_Usage();
        if (!answer) return Not_Found;
        type = REG_DWORD;
        data = Dword_Bytes(*answer);
        return Ok;
    }
    if (root == HKEY_DYN_DATA) return Not_Found;
    Model model;
    if (int32_t r = Load(file_, model)) return r;
    Key* key = model.Find(root, p);
    if (!key) return Not_Found;
    for (const Value& v : key->values)
        if (vb::Same_Text(v.name, name)) {
            type = v.type;
            data = v.data;
            return Ok;
        }
    return Not_Found;
}

int32_t Registry_store::Set_Value(Root root, const std::string& path, const std::string& name, int32_t type,
                                  const std::vector<uint8_t>& data) {
    if (!Is_Known_Root(root)) return Invalid_Parameter;
    std::string p = Normal_Path(path);
    if (Is_Read_Only(root, p)) return Access_Denied;
    Model model;
    if (int32_t r = Load(file_, model)) return r;
    Key* key = model.Find(root, p);
    // The root itself can hold values: its stored entry, with an empty path, is made on the first
    // write, while any other key must already exist.
    if (!key && p.empty()) {
        model.keys.push_back({root, "", {}});
        key = &model.keys.back();
    }
    if (!key) return Not_Found;
    auto v = std::find_if(key->values.begin(), key->values.end(),
                          [&](const Value& x) { return vb::Same_Text(x.name, name); });
    // A new name is appended; an existing one keeps its spelling and takes the new type and data.
    if (v == key->values.end()) key->values.push_back({name, type, data});
    else {
        v->type = type;
        v->data = data;
    }
    return Save(file_, model);
}

int32_t Registry_store::Delete_Value(Root root, const std::string& path, const std::string& name) {
    if (!Is_Known_Root(root)) return Invalid_Parameter;
    std::string p = Normal_Path(path);
    if (Is_Read_Only(root, p)) return Access_Denied;
    Model model;
    if (int32_t r = Load(file_, model)) return r;
    Key* key = model.Find(root, p);
    if (!key) return Not_Found;
    auto v = std::find_if(key->values.begin(), key->values.end(),
                          [&](const Value& x) { return vb::Same_Text(x.name, name); });
    if (v == key->values.end()) return Not_Found;
    key->values.erase(v);
    return Save(file_, model);
}

int32_t Registry_store::Value_Names(Root root, const std::string& path, std::vector<std::string>& names) const {
    // Cleared first, so a failing call leaves the list empty.
    names.clear();
    if (!Is_Known_Root(root)) return Invalid_Parameter;
    std::string p = Normal_Path(path);
    if (const Computed_Key* k = Find_Computed(root, p)) {
        if (k->value) names.push_back(k->value);
        return Ok;
    }
    if (root == HKEY_DYN_DATA) return Not_Found;
    Model model;
    if (int32_t r = Load(file_, model)) return r;
    Key* key = model.Find(root, p);
    // The root with no stored entry has no values, which is not an error.
    if (!key) return p.empty() ? Ok : Not_Found;
    for (const Value& v : key->values) names.push_back(v.name);
    return Ok;
}

int32_t Registry_store::Subkey_Names(Root root, const std::string& path, std::vector<std::string>& names) const {
    names.clear();
    if (!Is_Known_Root(root)) return Invalid_Parameter;
    std::string p = Normal_Path(path);
    // The root always exists; any other key counts as found only once a computed or stored key
    // matches it.
    bool found = p.empty();
    auto add_child = [&](const std::string& key_path) {
        // Takes only direct children of p; the empty-path entry for the root's own values is
        // skipped so it is never listed as a child named "".
        if (!vb::Same_Text(Parent_Of(key_path), p) || key_path.empty()) return;
        // The child's name is what follows p and its backslash: below "a", the key "a\b" gives
        // "b".
        std::string child = key_path.substr(p.empty() ? 0 : p.size() + 1);
        for (const std::string& n : names)
            if (vb::Same_Text(n, child)) return;
        names.push_back(child);
    };
    for (const Computed_Key& k : Computed) {
        if (k.root != root) continue;
        if (vb::Same_Text(k.path, p)) found = true;
        add_child(k.path);
    }
    if (root != HKEY_DYN_DATA) {
        Model model;
        if (int32_t r = Load(file_, model)) return r;
        for (const Key& k : model.keys) {
            if (k.root != root) continue;
            if (vb::Same_Text(k.path, p)) found = true;
            add_child(k.path);
        }
    }
    if (!found) return Not_Found;
    // Sorted by their lower-case form, so the order ignores case.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return vb::LCase(a) < vb::LCase(b); });
    return Ok;
}

}  // namespace registry
