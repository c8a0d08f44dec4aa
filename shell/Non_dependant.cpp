/*
 * Gathers helpers that need no window: ini reads and writes, clocks and time texts, waits that
 * pump Qt events, path and text helpers, character-based searches over UTF-8, single-byte
 * conversions, small number helpers, an RGB-to-HSL conversion with tables built once, key state,
 * the taskbar and rotated fonts. Many bodies run in vb::Trap_With or vb::Trap, whose handlers show
 * a message box and return an empty or zero result. Write_Ini reports each failing path through
 * Failure_notices until a write reaches the file. Read_Ini may run
 * Program_commands::Vantorel_Initialization first. The shared state is development_run together
 * with Module_Vantorel's Is_Compiled and Taskbar_Hidden.
 */
#include "Non_dependant.h"

#include "Failure_notices.h"
#include "Module_Vantorel.h"
#include "Program_commands.h"
#include "platform/fs/File_system.h"
#include "platform/ini/Private_profile.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace Non_dependant {

using Module_Vantorel::Is_Compiled;

std::string Read_Ini(const std::string& section, const std::string& key, const std::string& path,
                     const std::string& default_value) {
    std::string result;
    vb::Trap_With(
        true,
        [&] {
            if (path.empty()) Program_commands::Vantorel_Initialization();
            // The test repeats because `path` may refer to the global that the initialisation
            // fills; the reference then sees the new value.
            if (path.empty()) {
                ui::MsgBox("Ini_file_path is empty!");
                return;
            }
            std::string value;
            // The empty default makes a missing key and an empty value read alike. The value is
            // limited by the 512-character buffer.
            int32_t n = ini::Get_Private_Profile_String(section, key, "", 512, value, path);
            result = n > 0 ? value : std::string();
            // For example, a missing key read with default "0,0" gives "0,0", and with default ""
            // gives "N/A".
            if (result.empty()) result = default_value.empty() ? "N/A" : default_value;
        },
        [](const VbError&) {});
    return result;
}

int16_t Write_Ini(const std::string& section, const std::string& key, const std::string& value,
                  const std::string& path) {
    int16_t result = 0;
    vb::Trap_With(
        true,
        [&] {
            int32_t written = ini::Write_Private_Profile_String(section, key, value, path);
            // A full or read-only folder would otherwise show a box for every setting the next command writes.
            // Only a write that reached the file ends the silence: a value the file already holds is no
            // sign that the folder takes writes again.
            if (written == 1) {
                if (ini::Last_Write_Reached_File()) Failure_notices::Succeeded(path);
            } else {
                int32_t err = ini::Last_Error();
                if (Failure_notices::First(path, err)) {
                    // No error is raised here, so the current error's description is empty.
                    ui::MsgBox("Writing to INI file failed! Path = " + path + "\r\n Error = " + std::to_string(err) + " ",
                               ui::vbCritical, " KDR Error");
                }
            }
            // The count from the write is passed back as is, so any value other than 1 counts as a
            // failure above.
            result = static_cast<int16_t>(written);
        },
        [&](const VbError&) { result = 0; });
    return result;
}

void Delete_Ini_Key(const std::string& section, const std::string& key, const std::string& path) {
    // The result is ignored, so a failed removal shows nothing.
    ini::Write_Private_Profile_String(section, key, std::nullopt, path);
}

int32_t Get_Mill_Time() { return sys::timeGetTime(); }

int32_t Get_Local_Mill_Time() { return sys::Local_Mill_Time(); }

std::string Display_Mill_Time(int32_t mill, bool trim) {
    std::string text;
    vb::Trap_With(
        Is_Compiled,
        [&] {
            if (mill == INT32_MIN) vb::Raise(vb::Err_Overflow);  // the one value without a positive twin
            bool negative = mill < 0;
            // The modulo wraps the count at one day. For example, 90061234 ms becomes 3661234 ms,
            // shown as 1:01:01,23.
            int32_t t = (negative ? -mill : mill) % 86400000;
            int32_t h = t / 10;  // hundredths, an exact half going to the even neighbour
            int32_t rest = t % 10;
            // Halves go to even. For example, t = 1234565 keeps h = 123456 and gives "20:34,56",
            // while 1234575 goes up to 123458 and gives "20:34,58".
            if (rest > 5 || (rest == 5 && h % 2 == 1)) ++h;
            // The round-up carries through: t = 59995 gives h = 6000, which shows as "01:00,00".
            int32_t hours = h / 360000, minutes = (h / 6000) % 60, seconds = (h / 100) % 60, hundredths = h % 100;
            char buf[32];
            if (hours > 0) std::snprintf(buf, sizeof buf, "%d:%02d:%02d,%02d", hours, minutes, seconds, hundredths);
            else std::snprintf(buf, sizeof buf, "%02d:%02d,%02d", minutes, seconds, hundredths);
            text = buf;
            if (!trim) {
                // A space in place of "-" keeps positive and negative texts the same width.
                text.insert(text.begin(), negative ? '-' : ' ');
                return;
            }
            size_t drop = 0;
            while (text.size() - drop >= 5 && (text[drop] == '0' || text[drop] == ':')) ++drop;
            text.erase(0, drop);
            if (negative) text.insert(text.begin(), '-');
        },
        [&](const VbError& e) {
            text.clear();
            ui::MsgBox("Display_Mill_Time error " + std::to_string(e.Line()));
        });
    return text;
}

std::string Now_Text() { return sys::Date_Time_Text(sys::Get_Local_Time()); }

// The first ten characters of the date-time text are its date.
std::string Date_Text() { return sys::Date_Time_Text(sys::Get_Local_Time()).substr(0, 10); }

std::string FileDate() {
    std::string text;
    vb::Trap(Is_Compiled, "FileDate of Module Non_dependant", [&] {
        int64_t secs = fs::Last_Modified(fs::Executable_Path());
        text = Is_Compiled ? sys::Date_Time_Text(sys::Local_Time_Of(secs)) : "Not compiled";
    });
    return text;
}

}  // namespace Non_dependant

// ---- Waits, paths, texts, byte arrays, truth values, numbers and colours ----

#include "platform/vb/Code_page.h"
#include "platform/vb/Vb_text.h"

#include <QChar>
#include <QCoreApplication>
#include <dlfcn.h>
#include <gnu/libc-version.h>

namespace Non_dependant {

void Do_Sleep(int32_t milliseconds, bool pump) {
    vb::Trap_With(
        true,
        [&] {
            int32_t start = sys::timeGetTime();
            // The wait is measured from the tick at entry. Pumping uses shorter sleeps so that
            // queued events run more often.
            while (sys::Tick_Diff(sys::timeGetTime(), start) < milliseconds) {
                if (pump) {
                    QCoreApplication::processEvents();
                    sys::Sleep(3);
                } else {
                    sys::Sleep(10);
                }
            }
        },
        [](const VbError&) { ui::MsgBox("Do_Sleep error"); });
}

void Flush_DV_events() {
    vb::Trap_With(
        true,
        [] {
            // Events are processed after each sleep, so any posted during the last 100 ms still
            // run before return.
            for (int i = 0; i < 10; ++i) {
                sys::Sleep(100);
                QCoreApplication::processEvents();
            }
        },
        [](const VbError& e) { ui::MsgBox("Flush_DV_events error " + std::to_string(e.Line())); });
}

std::string ParsePath(const std::string& path, int16_t part, bool no_slash) {
    std::string result;
    vb::Trap_With(
        true,
        [&] {
            // An empty path returns "" without a message.
            if (path.empty()) return;
            size_t slash = path.rfind('/');
            if (slash == std::string::npos) vb::Raise(vb::Err_Invalid_Call);  // the scan ran past the first character
            // For example, "/data/run/a.avi" gives "/data/run/" for part 16, "/data/run" with
            // no_slash, and "a.avi" for part 0.
            if (part == 16) result = path.substr(0, no_slash ? slash : slash + 1);
            else if (part == 0) result = path.substr(slash + 1);
            else result = path;
        },
        [&](const VbError& e) {
            result.clear();
            ui::MsgBox(std::to_string(e.Number()) + " " + std::to_string(e.Number()) + " *Error in ParsePath");
        });
    return result;
}

std::string File_Suffix(const std::string& path) {
    std::string suffix;
    vb::Trap_With(
        true,
        [&] {
            // A limit of -1 searches the whole text. For example, "clip.v2.avi" finds the dot at 8
            // and gives "avi".
            int32_t dot = InStr_Rev(path, ".", -1, vbBinaryCompare);
            suffix = dot > 0 ? vb::Mid(path, dot + 1) : std::string();
        },
        [&](const VbError&) {
            suffix.clear();
            ui::MsgBox("File suffix error!");
        });
    return suffix;
}

std::string File_Safe_Text(std::string& text) {
    // Starting after the first two characters keeps a prefix such as "C:"; a text of two
    // characters or fewer stays unchanged.
    size_t from = vb::Left(text, 2).size();
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] == ':' || text[i] == '-' || text[i] == ',') text[i] = '_';
    return text;
}

// The empty path is tested first, so no lookup runs for it.
int64_t Get_File_Size(const std::string& path) { return path.empty() ? 0 : fs::File_Size(path); }

std::string Get_System_Directory() {
    Dl_info info{};
    // dladdr on a C library function yields the file it was loaded from, and weakly_canonical
    // resolves links in its path. If either step fails, "/usr/lib" is returned.
    if (dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info) && info.dli_fname && *info.dli_fname) {
        std::error_code ec;
        std::filesystem::path lib = std::filesystem::weakly_canonical(info.dli_fname, ec);
        if (!ec && lib.has_parent_path()) return lib.parent_path().string();
    }
    return "/usr/lib";
}

std::string Get_Computer_Name() {
    char name[256] = {};
    // Passing 255 keeps the last byte zero, so a truncated name still ends.
    if (gethostname(name, 255) != 0) return "";
    return std::string(name);  // up to the first zero character
}

namespace {

// The characters of a UTF-8 text, case-folded for a text comparison, so that positions count characters.
std::u32string Chars_Of(const std::string& text, int32_t compare) {
    std::u32string out;
    QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Decoding to UCS-4 makes every position count whole characters rather than bytes.
    for (char32_t c : q.toUcs4()) out += compare == vbTextCompare ? QChar::toCaseFolded(c) : c;
    return out;
}

// InStr on characters: 1-based, 0 when absent, `start` beyond the text gives 0, an empty find `start`.
int32_t Find_From(const std::u32string& text, const std::u32string& find, int32_t start) {
    if (start > static_cast<int32_t>(text.size())) return 0;
    if (find.empty()) return start;
    // `start` is 1-based, so one is subtracted for the index.
    size_t pos = text.find(find, static_cast<size_t>(start - 1));
    return pos == std::u32string::npos ? 0 : static_cast<int32_t>(pos) + 1;
}

}  // namespace

int32_t InStr_Rev(const std::string& text, const std::string& find, int32_t limit, int32_t compare) {
    std::u32string t = Chars_Of(text, compare), f = Chars_Of(find, compare);
    auto n = static_cast<int32_t>(t.size());
    // A limit of 0 or less means the end of the text.
    if (limit <= 0) limit = n;
    if (f.empty()) return limit <= n ? limit : 0;
    int32_t end = std::min(limit, n);
    auto m = static_cast<int32_t>(f.size());
    if (end < m) return 0;
    // A match may begin at end - m at the latest, so it ends by the limit. For example, text
    // "a.b.c" with "." and limit 4 gives 4; with limit 3 it gives 2.
    size_t pos = t.rfind(f, static_cast<size_t>(end - m));
    return pos == std::u32string::npos ? 0 : static_cast<int32_t>(pos) + 1;
}

int32_t InStr_Last(int32_t start, const std::string& text, const std::string& find, int32_t compare) {
    if (start < 1) vb::Raise(vb::Err_Invalid_Call);
    std::u32string t = Chars_Of(text, compare), f = Chars_Of(find, compare);
    int32_t last = 0;
    // Each search resumes one past the last hit, so overlapping matches count. For example, "aaa"
    // with "aa" from 1 gives 2.
    for (int32_t at = Find_From(t, f, start); at > 0; at = Find_From(t, f, at + 1)) last = at;
    return last;
}

std::string FourCC_To_String(int32_t code) {
    auto u = static_cast<uint32_t>(code);
    // The top byte becomes the fourth character, and only values below 128 are accepted.
    if ((u >> 24) >= 128) vb::Raise(vb::Err_Invalid_Call);
    const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                              static_cast<uint8_t>(u >> 24)};
    return vb::Ansi_To_Utf8(bytes);
}

std::string Long_To_Text(int32_t value) {
    auto u = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                              static_cast<uint8_t>(u >> 24)};
    return vb::Ansi_To_Utf8(bytes);
}

void String_To_Byte_Array(const std::string& text, std::span<uint8_t> bytes) {
    if (text.empty()) return;
    std::fill(bytes.begin(), bytes.end(), uint8_t{0});
    std::string single = vb::Utf8_To_Ansi(text);
    // A converted text longer than `bytes` leaves them all zero.
    if (single.size() <= bytes.size()) std::copy(single.begin(), single.end(), bytes.begin());
}

std::string Byte_Array_To_String(std::span<const uint8_t> bytes) {
    auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    // Without a zero byte, the whole span is converted.
    return vb::Ansi_To_Utf8(bytes.first(static_cast<size_t>(zero - bytes.begin())));
}

int32_t Find_Byte_Array(std::span<const uint8_t> bytes, const std::string& pattern) {
    std::string single = vb::Utf8_To_Ansi(pattern);
    auto n = static_cast<int64_t>(bytes.size());
    int32_t found = 0;
    vb::Trap_With(
        true,
        [&] {
            // The scan starts at index 1. An empty pattern matches there at once, giving 1 when
            // there are two or more bytes.
            for (int64_t b = 1; b <= n - 1; ++b) {
                bool match = true;
                for (size_t i = 0; i < single.size() && match; ++i) {
                    const int64_t index = b + static_cast<int64_t>(i);
                    // A partial match that reaches the end raises, so the handler reports it and
                    // gives 0 instead of reading past the span.
                    if (index >= n) vb::Raise(vb::Err_Subscript);
                    match = bytes[static_cast<size_t>(index)] == static_cast<uint8_t>(single[i]);
                }
                if (match) {
                    found = static_cast<int32_t>(b);
                    return;
                }
            }
        },
        [&](const VbError& e) {
            ui::MsgBox("Find_Byte_Array error " + std::to_string(e.Line()));
            found = 0;
        });
    return found;
}

std::string Bool_To_Text(bool value) { return value ? "True" : "False"; }

bool Text_To_Bool(const std::string& text) { return text == "True"; }

int16_t Checked_To_Int(const std::string& text) { return text == "Checked" ? 1 : 0; }

int16_t Bool_To_Int(bool value) { return value ? 1 : 0; }

bool Is_Odd(int32_t n) { return n % 2 != 0; }

int32_t Min_Long(int32_t a, int32_t b) { return a < b ? a : b; }

int32_t Max_Of(double a, double b) { return vb::CLng(a >= b ? a : b); }

// Adding 0.4 lifts an odd field's x.5 to x.9 and leaves an even field's x.0 at x.4, so no half
// reaches CLng. For example, 3 gives 1.9 and thus 2, and 4 gives 2.4 and thus 2.
int32_t Field_To_Frame(int32_t field) { return vb::CLng(field / 2.0 + 0.4); }

int16_t Field_In_Frame(int32_t field) { return Is_Odd(field) ? 1 : 2; }

int32_t Round_To_Multiple(int32_t n, int16_t step) {
    if (step == 0) vb::Raise(n == 0 ? vb::Err_Overflow : vb::Err_Division_By_Zero);
    // For example, 25 with step 10 gives 2.5, which rounds to 2 and yields 20; 35 gives 40.
    return vb::CLng(vb::Round(static_cast<double>(n) / step) * step);
}

namespace {
// The process's command line: no program start resets it.
std::optional<bool> development_run;
}  // namespace

// A declared kind overrides Is_Compiled; without one, In_IDE follows it.
bool In_IDE() { return development_run ? *development_run : !Module_Vantorel::Is_Compiled; }

void Set_Development_Run(std::optional<bool> development) { development_run = development; }

void Do_Nothing() {}

namespace {

struct HSL_Tables {
    int32_t HSL_Table_Value[256];  // i * 100 / 255, to the nearest whole number
    float HSL_Table_Hue[256];      // 60 / i; entry 0 unused
};

const HSL_Tables& Tables() {
    // The static local is built once, on the first call, and shared after that.
    static const HSL_Tables tables = [] {
        HSL_Tables t{};
        for (int i = 0; i < 256; ++i) t.HSL_Table_Value[i] = vb::CLng(i * 100.0 / 255);
        for (int i = 1; i < 256; ++i) t.HSL_Table_Hue[i] = static_cast<float>(60.0 / i);
        return t;
    }();
    return tables;
}

}  // namespace

HSL_Color RGB_To_HSL(int32_t color) {
    const HSL_Tables& t = Tables();
    auto u = static_cast<uint32_t>(color);
    int r = u & 0xFF, g = (u >> 8) & 0xFF, b = (u >> 16) & 0xFF;
    // If b lies above max, it cannot lie below min, so one else covers both cases.
    int max = r > g ? r : g, min = r > g ? g : r;
    if (b > max) max = b;
    else if (b < min) min = b;
    HSL_Color hsl;
    // For example, a largest channel of 128 gives 128 * 100 / 255 = 50.2, stored as 50.
    hsl.Lum = t.HSL_Table_Value[max];
    int d = max - min;
    // Grey keeps hue and saturation 0.
    if (d == 0) return hsl;
    // Halves to even, in whole numbers: d * 100 / max, exact.
    const int sat = d * 100 / max, twice_rest = 2 * (d * 100 % max);
    // For example, d = 3 and max = 200 give 1 with twice the remainder equal to max; the odd 1
    // goes up to 2. With d = 1 the result stays at the even 0.
    hsl.Sat = sat + (twice_rest > max || (twice_rest == max && (sat & 1)) ? 1 : 0);
    float f = t.HSL_Table_Hue[d];
    float hue;
    if (r == max) {
        hue = f * static_cast<float>(g - b);
        // For example, r = 255, g = 0, b = 128 gives 60 / 255 * -128 = -30.1, plus 360 = 329.9,
        // which becomes 330.
        if (g < b) hue += 360.0f;
    } else if (g == max) {
        hue = f * static_cast<float>(b - r) + 120.0f;
    } else {
        hue = f * static_cast<float>(r - g) + 240.0f;
    }
    // The hue lies within 0 to 360: rounded in the default mode, halves to even.
    hsl.Hue = static_cast<int32_t>(std::nearbyint(static_cast<double>(hue)));
    return hsl;
}

}  // namespace Non_dependant

// ---- Key state, the screen and the taskbar ----

#include "platform/ui/Key_state.h"
#include "platform/ui/Screen.h"

namespace Non_dependant {

bool Key_Down(int16_t virtual_key) { return ui::Key_Held(virtual_key); }
bool Esc_Down() { return ui::Key_Held(27); }
bool Ctrl_Down() { return ui::Key_Held(17); }
bool Alt_Down() { return ui::Key_Held(18); }
bool F_Key_Down() { return ui::Key_Held(70); }

int16_t First_Key_Down() {
    // The lowest code wins when several keys are held, so the mouse buttons 1, 2 and 4 come before
    // keyboard keys.
    for (int16_t key = 1; key <= 128; ++key)
        if (ui::Key_Held(key)) return key;
    return 0;
}

void Press_Shift() { ui::Keep_Screen_Awake(); }

void Print_Screen() {
    ui::Copy_Active_Window_Image();
    // The pumping wait lets the events caused by the copy run before return.
    Do_Sleep(500, true);
}

std::string Taskbar_State_Text(int32_t state) {
    switch (state) {
    case 0: return "TaskBar not in auto-hide or always-on-top mode";
    case 1: return "TaskBar is in auto-hide mode";
    case 2: return "TaskBar always-on-top mode";
    case 3: return "TaskBar is always-on-top and auto-hide modes";
    default: return "Unknown";
    }
}

std::string Taskbar_State() { return Taskbar_State_Text(ui::Panel_State()); }

void Taskbar_Visible(bool show) {
    vb::Trap(Is_Compiled, "Taskbar_Visible of Module Non_dependant", [&] {
        ui::Cover_Panels(!show);
        // Only hiding sets the flag; showing leaves it as it was.
        if (!show) Module_Vantorel::Taskbar_Hidden = true;
    });
}

}  // namespace Non_dependant

// ---- Fonts ----

namespace Non_dependant {

gdi::Font* Create_Rotated_Font(int16_t points, int32_t angle, bool italic, const std::string& face_name, int32_t weight) {
    // 1440 twips make an inch, so 15 twips per pixel gives 96.
    const int32_t dots_per_inch = 1440 / ui::Twips_Per_Pixel_Y();
    // points × dpi / 72 rounded half away from zero, as the system's MulDiv does
    const int32_t product = points * dots_per_inch;
    // For example, 10 points at 96 dpi give 960 + 36 = 996, / 72 = 13, so -13. The negative value
    // asks GDI for the character height.
    const int32_t height = -((product >= 0 ? product + 36 : product - 36) / 72);
    // The escapement is in tenths of a degree.
    const int32_t escapement = vb::To_Int32(static_cast<int64_t>(angle) * 10);
    return gdi::CreateFontA(height, 0, escapement, 0, weight, italic, false, false, 0, 0, 0, 0, 0, face_name);
}

}  // namespace Non_dependant
