/*
 * Checks the INI reader and writer: lookups that ignore case in sections and keys and fall back to
 * a default, values cut to a buffer size, writes that change the file in place and keep its other
 * bytes, refusals of text that would break its lines, and failures that leave the old file whole.
 * Every test works on one file, t.ini under the test folder, and checks it with Get or byte for
 * byte with Read_File. The last test watches the file with inotify to show that many reads open it
 * once and that writing an unchanged value keeps the same file.
 */
#include "Test_dialogs.h"
#include "Test_limits.h"
#include "platform/ini/Private_profile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Path() { return Test_folder() + "/t.ini"; }

// Binary mode keeps "\r\n" and any other bytes as given, so the expected contents can be compared
// byte for byte.
void Write_File(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string Read_File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Drops the count that the read returns and keeps only the text.
std::string Get(const std::string& section, const std::string& key, const std::string& def = "",
                int32_t size = 512) {
    std::string out;
    ini::Get_Private_Profile_String(section, key, def, size, out, Path());
    return out;
}

TEST(Private_profile, Reads_sections_and_keys_without_regard_to_case) {
    // The value " framecount " is read back without its spaces, and the name Settings appears
    // twice, with settings2 between the two.
    Write_File(Path(), "[Settings]\r\ntiming = framecount \r\n[settings2]\r\nx=1\r\n[SETTINGS]\r\ntiming=late\r\n");
    struct Row { const char* section; const char* key; const char* expected; } rows[] = {
        {"Settings", "timing", "framecount"},
        {"settings", "TIMING", "framecount"},  // the first section of that name wins
        {"Settings2", "X", "1"},
        {"Settings", "missing", "dflt"},
        {"nosection", "timing", "dflt"},
    };
    // Each lookup passes "dflt", so the last two rows show the default for a missing key and for a
    // missing section.
    for (const Row& r : rows) EXPECT_EQ(Get(r.section, r.key, "dflt"), r.expected) << r.section << "/" << r.key;
}

TEST(Private_profile, A_file_marked_as_UTF_8_keeps_its_first_section) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Row { const char* eol; } rows[] = {{"\r\n"}, {"\n"}};
    for (const Row& r : rows) {
        const std::string eol = r.eol;
        // The file begins with a three-byte mark before its first section, and is tried with both
        // line endings.
        Write_File(Path(), bom + "[Settings]" + eol + "fps=25" + eol + "[Canoe]" + eol + "x=1" + eol);
        EXPECT_EQ(Get("Settings", "fps", "none"), "25");
        // Written in place: no second section of that name, whose keys alone would be read from then on.
        ASSERT_EQ(ini::Write_Private_Profile_String("Settings", "fps", "30", Path()), 1);
        // A new key, asked for under another case of the section name, goes to the end of the
        // existing section, in the file's own line ending, before [Canoe].
        ASSERT_EQ(ini::Write_Private_Profile_String("settings", "lanes", "6", Path()), 1);
        EXPECT_EQ(Read_File(Path()), bom + "[Settings]" + eol + "fps=30" + eol + "lanes=6" + eol + "[Canoe]" + eol + "x=1" + eol);
    }
}

TEST(Private_profile, Junk_lines_and_a_missing_file_give_the_default) {
    std::string junk = "garbage without equals\n\x01\x02\xff\xfe[\n";
    // A length of 4 is given because a plain string literal would stop at its first NUL byte.
    junk += std::string("\0\0=\0", 4);
    junk += "\n[a]\nno equals here\nk=v\n";
    Write_File(Path(), junk);
    EXPECT_EQ(Get("a", "k"), "v");
    // A line without '=' is no key, even when its whole text is asked for.
    EXPECT_EQ(Get("a", "no equals here", "d"), "d");
    std::filesystem::remove(Path());
    EXPECT_EQ(Get("a", "k", "d"), "d");
    // A folder standing at the path also gives the default.
    std::filesystem::create_directory(Path());  // a folder where the file should be
    EXPECT_EQ(Get("a", "k", "d"), "d");
}

TEST(Private_profile, Values_are_cut_to_the_buffer_without_splitting_a_character) {
    Write_File(Path(), "[s]\nk=" + std::string(600, 'x') + "\nu=ÅÄÖ\n");
    std::string out;
    // With size 512 the 600 x's are cut to 511: one place is kept back, as the count returned
    // shows.
    EXPECT_EQ(ini::Get_Private_Profile_String("s", "k", "", 512, out, Path()), 511);
    EXPECT_EQ(out, std::string(511, 'x'));
    // Size 3 keeps two of the three characters, each several bytes long, so the cut falls between
    // characters.
    EXPECT_EQ(ini::Get_Private_Profile_String("s", "u", "", 3, out, Path()), 2);
    EXPECT_EQ(out, "ÅÄ");
}

TEST(Private_profile, Writes_in_place_and_keeps_every_other_byte) {
    const std::string before = "; comment\r\n[Canoe]\r\nevent_name=Cup\r\nsave_folder1=/data\r\n\r\n[windowpos]\r\nA=1,2\r\n";
    Write_File(Path(), before);
    // The key keeps its place but takes the spelling given in the write, while the section header
    // keeps its own.
    ASSERT_EQ(ini::Write_Private_Profile_String("canoe", "EVENT_NAME", "Final", Path()), 1);
    EXPECT_EQ(Read_File(Path()),
              "; comment\r\n[Canoe]\r\nEVENT_NAME=Final\r\nsave_folder1=/data\r\n\r\n[windowpos]\r\nA=1,2\r\n");
    // A new key goes after the last key of its section, before the blank line, not at the end of
    // the file.
    ASSERT_EQ(ini::Write_Private_Profile_String("Canoe", "capture_type", "1", Path()), 1);
    EXPECT_EQ(Read_File(Path()), "; comment\r\n[Canoe]\r\nEVENT_NAME=Final\r\nsave_folder1=/data\r\ncapture_type=1\r\n\r\n"
                                 "[windowpos]\r\nA=1,2\r\n");
    ASSERT_EQ(ini::Write_Private_Profile_String("new", "k", "v", Path()), 1);
    EXPECT_EQ(Get("new", "k"), "v");
    // A value of std::nullopt removes the key, and the write still counts as done.
    ASSERT_EQ(ini::Write_Private_Profile_String("Canoe", "save_folder1", std::nullopt, Path()), 1);
    EXPECT_EQ(Get("Canoe", "save_folder1", "gone"), "gone");
    EXPECT_EQ(Get("windowpos", "a"), "1,2");
}

TEST(Private_profile, A_first_write_creates_the_file_and_a_failed_write_loses_nothing) {
    // A write to a missing file makes it, with "\n" line endings.
    ASSERT_EQ(ini::Write_Private_Profile_String("s", "k", "v", Path()), 1);
    EXPECT_EQ(Read_File(Path()), "[s]\nk=v\n");
    // A missing folder makes the write return 0 and leaves a nonzero code in Last_Error.
    EXPECT_EQ(ini::Write_Private_Profile_String("s", "k", "v", Test_folder() + "/no/such/folder/x.ini"), 0);
    EXPECT_NE(ini::Last_Error(), 0);

    std::filesystem::permissions(Test_folder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    bool can_write_anyway = ini::Write_Private_Profile_String("s", "k2", "v2", Path()) == 1;  // root ignores modes
    // The folder's rights are given back before the content is checked, so later tests find it
    // writable.
    std::filesystem::permissions(Test_folder(), std::filesystem::perms::owner_all);
    if (!can_write_anyway) {
        EXPECT_EQ(Read_File(Path()), "[s]\nk=v\n");
    }
}

TEST(Private_profile, Names_and_values_that_would_break_the_lines_are_refused) {
    const std::string before = "[s]\r\nk=v\r\n[t]\r\nx=1\r\n";
    Write_File(Path(), before);
    // Each row tries to slip a line break into a name or value, an '=' into a key or a ']' into a
    // section name.
    struct Row { const char* section; const char* key; const char* value; } rows[] = {
        {"s", "k", "a\r\n[t]\r\nx=2"}, {"s", "k", "a\nb"}, {"s", "k", "a\rb"}, {"s\n[t]", "x", "2"},
        {"s", "x\ny", "2"},             {"s", "k=x", "2"},   {"s]t", "k", "2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.section) + "/" + r.key + "/" + r.value);
        // Each refusal returns 0 with EINVAL and leaves the file byte for byte as it was.
        EXPECT_EQ(ini::Write_Private_Profile_String(r.section, r.key, r.value, Path()), 0);
        EXPECT_EQ(ini::Last_Error(), EINVAL);
        EXPECT_EQ(Read_File(Path()), before);
    }
    EXPECT_EQ(Get("t", "x"), "1");
}

TEST(Private_profile, A_write_that_fails_part_way_keeps_the_old_file) {
    const std::string before = "[s]\nk=v\n";
    Write_File(Path(), before);
    // Lists every name in the test folder, so a temporary file left beside t.ini would show.
    const auto files = [] {
        std::set<std::filesystem::path> names;
        for (const auto& entry : std::filesystem::directory_iterator(Test_folder())) names.insert(entry.path());
        return names;
    };
    const std::set<std::filesystem::path> kept = files();
    int32_t written = 1;
    // A 500-character value cannot fit under a file size limit of 100, so the write must fail part
    // way with EFBIG.
    With_File_Size_Limit(100, [&] {
        written = ini::Write_Private_Profile_String("s", "long", std::string(500, 'x'), Path());
    });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(ini::Last_Error(), EFBIG);
    EXPECT_EQ(Read_File(Path()), before);
    EXPECT_EQ(files(), kept);  // no temporary file
}

TEST(Private_profile, Removing_a_missing_key_changes_nothing) {
    // Removing a key from a missing file counts as done and makes no file.
    EXPECT_EQ(ini::Write_Private_Profile_String("s", "k", std::nullopt, Path()), 1);
    EXPECT_FALSE(std::filesystem::exists(Path()));
    // This file has no line break after its last line.
    Write_File(Path(), "[s]\nk=v");
    EXPECT_EQ(ini::Write_Private_Profile_String("s", "other", std::nullopt, Path()), 1);
    EXPECT_EQ(Read_File(Path()), "[s]\nk=v");
    EXPECT_EQ(ini::Write_Private_Profile_String("s", "j", "w", Path()), 1);
    // A key added after a last line that has no line break first ends that line with "\n".
    EXPECT_EQ(Read_File(Path()), "[s]\nk=v\nj=w\n");
}

// Start-up asks for dozens of keys and writes back values that are already there: the file is read once,
// an unchanged value leaves it alone, and a change made by another program is seen.
TEST(Private_profile, The_file_is_read_once_and_written_only_when_a_value_changes) {
    Write_File(Path(), "[Settings]\r\ntiming=framecount\r\ncorrection=12\r\n");
    // IN_NONBLOCK lets the read loop below end once no event is waiting.
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, Path().c_str(), IN_OPEN), 0);
    // Forty reads in all, against one expected open.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Get("Settings", "timing"), "framecount");
        EXPECT_EQ(Get("settings", "CORRECTION"), "12");
    }
    int opened = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(sizeof(inotify_event)) + reinterpret_cast<inotify_event*>(events + at)->len)
            opened += (reinterpret_cast<inotify_event*>(events + at)->mask & IN_OPEN) != 0;
    close(watch);
    EXPECT_EQ(opened, 1);

    struct stat before {}, after {};
    ASSERT_EQ(stat(Path().c_str(), &before), 0);
    // The same value, asked for with other case in section and key, counts as unchanged.
    EXPECT_EQ(ini::Write_Private_Profile_String("SETTINGS", "Timing", "framecount", Path()), 1);
    ASSERT_EQ(stat(Path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced

    // A real change is seen at once by the next Get and lands in place, keeping the other line and
    // the "\r\n" endings.
    EXPECT_EQ(ini::Write_Private_Profile_String("Settings", "timing", "late", Path()), 1);
    EXPECT_EQ(Get("Settings", "timing"), "late");
    EXPECT_EQ(Read_File(Path()), "[Settings]\r\ntiming=late\r\ncorrection=12\r\n");
    // Rewritten from outside without the correction key: the key is then missing, so the whole
    // file is read again, not merged with what was read before.
    Write_File(Path(), "[Settings]\r\ntiming=from another program\r\n");
    EXPECT_EQ(Get("Settings", "timing"), "from another program");
    EXPECT_EQ(Get("Settings", "correction", "none"), "none");
}

}  // namespace
