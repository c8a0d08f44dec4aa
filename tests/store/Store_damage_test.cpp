// Heats that survive damage and disk faults: torn header rewrites, heats that cannot be written,
// damaged size fields, sizes from the file beyond any picture, a full disk, long heats, ticks at the wrap.
#include "Checked_items.h"
#include "Journal_files.h"
#include "Store_test_support.h"
#include "Test_limits.h"
#include "store/Header_journal.h"
#include "platform/fs/File_system.h"
#include "platform/vb/Vb_convert.h"
#include "store/Kd3_format.h"

#include <cerrno>
#include <csignal>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int32_t W = 32, H = 16, N = 8000, S = N + 58;


using Op = Binary_file::Operation;
using Fault = Binary_file::Fault;

// Every frame of a heat of `frames` frames reads back with its own tick.
void Expect_Every_Frame(const std::string& path, int32_t frames) {
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    ASSERT_TRUE(reader.File_open());
    EXPECT_FALSE(reader.Header().XML_string().empty());
    EXPECT_EQ(reader.Num_Frames(), frames);
    for (int32_t n = 1; n <= frames; ++n) {
        reader.Read_RGB_sample(n, true);
        EXPECT_TRUE(reader.Frame_available()) << n;
        EXPECT_EQ(reader.KD3_Capture_mill(), Tick_Of(n)) << n;
    }
}

class Store_damage : public Store_test {
protected:
    void SetUp() override {
        Store_test::SetUp();
        path = Path("heat.kd3");
        Make_Heat_File(store, path, W, H, N);
        Append_Segment(store, path, 1, 10, W, H);
    }
    // Rewrites the header record with `edit` applied to the document.
    template <class Edit>
    void Edit_Header(Edit&& edit) {
        cls_VideoFile_handler editor;
        editor.File_name(path);
        editor.Open_RGB_File();
        edit(editor.Header());
        editor.Write_KD3_header();
        editor.Close_File();
    }
    cls_VideoFile_handler store;
    std::string path;
};

}  // namespace

TEST_F(Store_damage, a_header_rewrite_cut_short_loses_no_frame) {
    struct Case {
        const char* name;
        int64_t bytes;        // written of the new header before the fault
        int error;
        bool disk_stays_bad;  // the old record cannot be put back before the heat is closed
    } cases[] = {
        {"I/O error half way, put back at once", 16000, EIO, false},
        {"I/O error half way, restored at the next opening", 16000, EIO, true},
        {"full disk at the first byte", 0, ENOSPC, true},
        {"sync fails", -1, EIO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> before = File_Bytes(path);
        bool armed = false, failed = false;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            if (!armed || file != path) return Fault{};
            if (c.bytes < 0 ? op != Op::sync : op != Op::write || offset != 0) return Fault{};
            if (failed && !c.disk_stays_bad) return Fault{};
            failed = true;
            return Fault{c.bytes, c.error};
        });
        cls_VideoFile_handler review;
        review.File_name(path);
        review.Open_RGB_File();
        review.Header().File_comment1(std::string(20000, 'r'));  // the tear falls inside it
        armed = true;
        EXPECT_NE(Error_Of([&] { review.Write_KD3_header(); }), 0);
        review.Close_File();
        armed = false;
        Binary_file::Set_Fault_Hook(nullptr);
        EXPECT_EQ(Journal_Left(path), c.disk_stays_bad);
        Expect_Every_Frame(path, 10);
        EXPECT_FALSE(Journal_Left(path));
        // The header as it was before the rewrite: what the failed write left was put back as far as the disk
        // let it, and the journal it had to leave ended at the next opening, which found the header whole.
        EXPECT_EQ(File_Bytes(path), before);
    }
    EXPECT_TRUE(reports.empty());
}

// A rewrite that fails and cannot put the old record back leaves the journal; the file may hold a torn
// record. Every later rewrite of that opening rolls back to the journal's record, never to the file's.
TEST_F(Store_damage, a_second_header_rewrite_after_one_that_could_not_put_back_keeps_the_last_whole_header) {
    const Fault ok{}, torn{16000, EIO}, fails{0, EIO};
    struct Case {
        const char* name;
        std::vector<Fault> script;  // one fault for each header write and each sync of the heat, in turn
        bool same_header;           // the second rewrite asks for the record the first one failed to make
        bool second_fails;
    } cases[] = {
        {"torn twice, put back the second time", {torn, fails, torn}, false, true},
        {"torn, then the second rewrite's sync fails", {torn, fails, ok, fails}, false, true},
        {"torn, then the second rewrite succeeds", {torn, fails}, false, false},
        {"sync fails, then the same header again", {ok, fails, fails}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = File_Bytes(path);
        size_t step = 0;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            const bool header_write = op == Op::write && offset == 0;
            if (file != path || !(header_write || op == Op::sync) || step >= c.script.size()) return Fault{};
            return c.script[step++];
        });
        cls_VideoFile_handler review;
        review.File_name(path);
        review.Open_RGB_File();
        review.Header().File_comment1(std::string(20000, 'r'));  // the tear falls inside it
        EXPECT_NE(Error_Of([&] { review.Write_KD3_header(); }), 0);
        ASSERT_TRUE(Journal_Left(path));
        const std::string second(20000, c.same_header ? 'r' : 's');
        review.Header().File_comment1(second);
        EXPECT_EQ(Error_Of([&] { review.Write_KD3_header(); }) != 0, c.second_fails);
        review.Close_File();
        Binary_file::Set_Fault_Hook(nullptr);
        EXPECT_EQ(step, c.script.size());
        EXPECT_FALSE(Journal_Left(path));
        Expect_Every_Frame(path, 10);
        if (c.second_fails) {
            EXPECT_EQ(File_Bytes(path), before);
        } else {
            cls_VideoFile_handler reader;
            reader.File_name(path);
            reader.Open_RGB_File();
            EXPECT_EQ(reader.Header().File_comment1(), second);
        }
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(Store_damage, a_writer_killed_in_the_middle_of_a_header_rewrite_leaves_a_heat_that_reopens_whole) {
    std::vector<uint8_t> before = File_Bytes(path);
    pid_t child = fork();
    if (child == 0) {
        // The first 4096 bytes of the record reach the file, then the process is killed.
        Binary_file::Set_Fault_Hook(Cut_Header_Write(path, 4096));
        cls_VideoFile_handler review;
        review.File_name(path);
        review.Open_RGB_File();
        review.Header().File_comment1(std::string(6000, 'r'));  // the tear falls inside it
        review.Write_KD3_header();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    std::vector<uint8_t> torn = File_Bytes(path);
    ASSERT_NE(torn, before);
    Cls_XML_header h;
    Test_dialogs::Instance().Answer(ui::vbOK);  // the parse failure's message
    kd3::Header_Bytes record;
    std::copy_n(torn.begin(), kd3::Header_Length, record.begin());
    EXPECT_FALSE(h.XML_string(kd3::Get_File_Header(record).XML_Text));  // torn: the text does not parse
    ASSERT_TRUE(Journal_Left(path));

    Expect_Every_Frame(path, 10);
    EXPECT_EQ(File_Bytes(path), before);
    EXPECT_FALSE(Journal_Left(path));
    EXPECT_NE(Log_Text().find("Header rewrite was interrupted; the header is restored from the journal: " + path),
              std::string::npos);
}

// A journal cut short while it was made (its rewrite never began) changes nothing and is dropped, beside a
// header that proves itself whole as beside a torn one. A whole journal beside a file that a new heat replaces
// belongs to the old heat, which may have been renamed: the new heat, whose records prove themselves, never
// takes it and leaves it where it is.
TEST_F(Store_damage, a_journal_cut_short_is_ignored_and_a_new_heat_leaves_an_old_heats_journal) {
    const std::vector<uint8_t> before = File_Bytes(path);
    const kd3::Header_Bytes record = Record_Of(path);
    const kd3::Header_Bytes other = Rewritten(record, Text_Of(record) + " ");
    std::filesystem::resize_file(Leave_Journal(path, record, other), kd3::Header_Length / 2);
    Expect_Every_Frame(path, 10);
    EXPECT_EQ(File_Bytes(path), before);
    EXPECT_FALSE(Journal_Left(path));
    // Torn by the rewrite that journal was made for: its whole journal puts it back, and the cut journal goes.
    const std::string whole_journal = Tear(path, other, kd3::Header_Length - 40);
    std::filesystem::resize_file(Leave_Journal(path, record, other), kd3::Header_Length / 2);
    Expect_Every_Frame(path, 10);
    EXPECT_EQ(File_Bytes(path), before);
    EXPECT_FALSE(Journal_Left(path));
    EXPECT_FALSE(std::filesystem::exists(whole_journal));

    const std::string old_journal = Leave_Journal(path, record, other);
    const std::vector<uint8_t> old_bytes = File_Bytes(old_journal);
    Make_Heat_File(store, path, W, H, N);
    store.File_name(path);
    store.Open_RGB_File();
    EXPECT_EQ(store.Num_Frames(), 0);
    store.Header().File_comment1("the new heat's");
    EXPECT_TRUE(store.Write_XML_Header());
    store.Close_File();
    EXPECT_EQ(File_Bytes(old_journal), old_bytes);
}

TEST_F(Store_damage, a_heat_that_can_be_read_but_not_written_opens_for_reading) {
    for (int error : {EACCES, EROFS}) {
        SCOPED_TRACE(error);
        // A notice is shown once in a run for as long as it says the same: the second round tears a later rewrite.
        if (error == EROFS) Put_Record(path, Rewritten(Record_Of(path), Text_Of(Record_Of(path))));
        std::vector<uint8_t> before = File_Bytes(path);
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            return op == Op::open_for_writing && file == path ? Fault{0, error} : Fault{};
        });
        cls_VideoFile_handler review;
        review.File_name(path);
        review.Open_RGB_File();
        EXPECT_TRUE(reports.empty());
        ASSERT_TRUE(review.File_open());
        EXPECT_TRUE(review.Read_only());
        EXPECT_FALSE(review.Header().XML_string().empty());
        EXPECT_EQ(review.Num_Frames(), 10);
        review.Read_RGB_sample(7, true);
        EXPECT_EQ(review.KD3_Capture_mill(), Tick_Of(7));
        review.Header().File_comment1("changed");
        EXPECT_EQ(Error_Of([&] { review.Write_KD3_header(); }), vb::Err_Permission_Denied);
        review.Close_File();
        // Torn by a rewrite whose journal is beside it, the header is read from the journal, which must stay, and
        // the operator is told so; the file stays as it is.
        const kd3::Header_Bytes good = Record_Of(path);
        const std::string journal = Tear(path, Rewritten(good, Text_Of(good) + "  "), kd3::Header_Length - 40);
        const std::vector<uint8_t> torn = File_Bytes(path);
        Test_dialogs::Instance().Reset();
        Test_dialogs::Instance().Answer(ui::vbOK);
        review.Open_RGB_File();
        EXPECT_FALSE(review.Header().XML_string().empty());
        EXPECT_EQ(review.Num_Frames(), 10);
        review.Close_File();
        EXPECT_EQ(File_Bytes(path), torn);
        EXPECT_TRUE(std::filesystem::exists(journal));
        ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
        const std::string told = Test_dialogs::Instance().Shown_Prompts()[0];
        EXPECT_NE(told.find("is read from its journal " + journal), std::string::npos) << told;
        EXPECT_NE(told.find("which must stay"), std::string::npos) << told;
        Binary_file::Set_Fault_Hook(nullptr);
        Expect_Every_Frame(path, 10);  // writable again: restored
        EXPECT_EQ(File_Bytes(path), before);
    }
}

TEST_F(Store_damage, damaged_size_fields_take_the_record_length_from_the_records) {
    struct Case {
        const char* sample_size;
        const char* buffer_size;
    } cases[] = {{"0", "0"}, {"1", "8000"}, {"8058", "0"}, {"0", "8000"}, {"2147483589", "2147483589"},
                 {"9058", "9000"}, {"-5", "-5"}, {"58", "0"}};
    int32_t frames = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sample_size) + " / " + c.buffer_size);
        Edit_Header([&](Cls_XML_header& h) {
            h.RGB_Sample_Size(vb::CLng(c.sample_size));
            h.RGB_Compressed_buffer_Size(vb::CLng(c.buffer_size));
        });
        Expect_Every_Frame(path, frames);
        // A segment appended after it writes records of the file's own length.
        Append_Segment(store, path, frames + 1, 1, W, H);
        ++frames;
        EXPECT_EQ(std::filesystem::file_size(path), 32016u + static_cast<uint64_t>(frames) * S);
    }
    // A damaged descriptor in record 1: the header's length stands, record 1 alone is unavailable.
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(kd3::First_Record + 46);
        f.put('\x7F');
    }
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Num_Frames(), frames);
    reader.Read_RGB_sample(1, false);
    EXPECT_FALSE(reader.Frame_available());
    reader.Read_RGB_sample(2, false);
    EXPECT_EQ(reader.KD3_Capture_mill(), Tick_Of(2));
    EXPECT_TRUE(reports.empty());
}

TEST_F(Store_damage, a_heat_cut_short_offers_only_its_whole_records_and_says_how_many_are_missing) {
    struct Case {
        const char* name;
        int64_t length;
        int32_t header_frames;
        int32_t whole, missing;
    } cases[] = {
        {"cut inside record 6", 32016 + 5 * S + 100, 10, 5, 5},
        {"a header counting 1000 frames with none behind it", 32016, 1000, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cut = Path("cut.kd3");
        std::filesystem::copy_file(path, cut, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(cut, static_cast<uintmax_t>(c.length));
        cls_VideoFile_handler reader;
        reader.File_name(cut);
        reader.Open_RGB_File();
        if (c.header_frames != 10) {
            reader.Header().Frames_no(c.header_frames);
            reader.Write_KD3_header();
            reader.Open_RGB_File();
        }
        EXPECT_EQ(reader.Num_Frames(), c.whole);
        EXPECT_EQ(reader.Num_fields(), 2 * c.whole);
        EXPECT_EQ(reader.KD3_Num_fields(), 2 * c.whole);
        EXPECT_EQ(reader.Missing_Frames(), c.missing);
        EXPECT_NE(Log_Text().find("the header counts " + std::to_string(c.header_frames) + " frames, the file holds " +
                                  std::to_string(c.whole) + ", " + std::to_string(c.missing) + " missing: " + cut),
                  std::string::npos);
        reader.Close_File();
        std::filesystem::remove(cut);
    }
}

// A header that parses but holds a value the frames are read by that no capture writes (no number, one
// beyond its width, a frame size no capture gives, a negative frame count) is a damaged file: one plain
// message naming the heat and the value, the same in the event log, no error report, the file untouched.
TEST_F(Store_damage, a_header_value_no_capture_writes_refuses_the_heat_plainly) {
    struct Case {
        const char* element;
        const char* text;
        std::string value;  // as the message names it
    } cases[] = {
        {"RGB_X", "0", "its frame size \"0 x 16\""},
        {"RGB_Y", "-16", "its frame size \"32 x -16\""},
        {"RGB_X", "4097", "its frame size \"4097 x 16\""},
        {"RGB_Y", "30000", "its frame size \"32 x 30000\""},
        {"RGB_X", "abc", "its frame width \"abc\""},
        {"RGB_X", "", "its frame width \"\""},
        {"RGB_X", "40000", "its frame width \"40000\""},
        {"RGB_Y", "abc", "its frame height \"abc\""},
        {"RGB_Y", "70000", "its frame height \"70000\""},
        {"num_frames", "-1", "its frame count \"-1\""},
        {"num_frames", "abc", "its frame count \"abc\""},
        {"num_frames", "", "its frame count \"\""},
        {"num_frames", "99999999999", "its frame count \"99999999999\""},
        {"RGB_compressed_buffer_size", "abc", "its JPEG buffer length \"abc\""},
        {"RGB_compressed_buffer_size", "99999999999", "its JPEG buffer length \"99999999999\""},
        {"RGB_JPEG_Quality", "99999", "its JPEG quality \"99999\""},
        {"RGB_JPEG_Quality", "-40000", "its JPEG quality \"-40000\""},
        {"RGB_sample_size", "e9", "its frame record length \"e9\""},
        {"RGB_sample_size", "", "its frame record length \"\""},
    };
    const std::vector<uint8_t> sound = File_Bytes(path);
    const std::string record(sound.begin(), sound.begin() + kd3::Header_Length);
    const std::string text = record.substr(12, record.find('\0', 12) - 12);
    const std::string damaged = Path("damaged.kd3");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " \"" + c.text + "\"");
        std::string header = text;
        const std::string open = "<" + std::string(c.element) + ">";
        const size_t from = header.find(open);
        ASSERT_NE(from, std::string::npos);
        const size_t value = from + open.size();
        header.replace(value, header.find('<', value) - value, c.text);
        std::vector<uint8_t> bytes = sound;
        kd3::Header_Bytes edited;
        kd3::Put_File_Header(edited, header);
        std::copy(edited.begin(), edited.end(), bytes.begin());
        {
            std::ofstream out(damaged, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        Test_dialogs::Instance().Reset();
        reports.clear();
        Module_Vantorel::Is_Compiled = true;
        cls_VideoFile_handler reader;
        reader.File_name(damaged);
        Test_dialogs::Instance().Answer(ui::vbOK);
        reader.Open_RGB_File();
        Module_Vantorel::Is_Compiled = false;
        EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports[0].description);
        EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
                  std::vector<std::string>{"The heat " + damaged + " holds a value no capture writes, " + c.value +
                                           ": the heat is not opened."});
        EXPECT_NE(Log_Text().find(damaged + ": " + c.value), std::string::npos) << Log_Text();
        EXPECT_FALSE(reader.File_open());
        reader.Write_KD3_header();
        EXPECT_EQ(File_Bytes(damaged), bytes);
    }
}

TEST_F(Store_damage, sizes_from_the_file_beyond_the_frame_size_are_refused_not_allocated) {
    Module_Vantorel::Is_Compiled = true;
    cls_VideoFile_handler reader;
    // A JPEG whose frame header claims 30000 x 20000 in a 32 x 16 heat: not decoded, the blue picture.
    std::vector<uint8_t> jpeg = Band_JPEG(W, H, 1);
    size_t sof = 0;
    while (sof + 8 < jpeg.size() && !(jpeg[sof] == 0xFF && (jpeg[sof + 1] == 0xC0 || jpeg[sof + 1] == 0xC2))) ++sof;
    ASSERT_LT(sof + 8, jpeg.size());
    jpeg[sof + 5] = 20000 >> 8, jpeg[sof + 6] = 20000 & 0xFF, jpeg[sof + 7] = 30000 >> 8, jpeg[sof + 8] = 30000 & 0xFF;
    reader.File_name(path);
    reader.Open_RGB_File();
    reader.Position_at_End();
    reader.Append_Compressed_RGB_Frame(1, Tick_Of(11), 40, 80, static_cast<int32_t>(jpeg.size()), jpeg.data(), 11);
    reader.Close_File();
    reader.Open_RGB_File();
    reader.Read_RGB_sample(11, true);
    EXPECT_TRUE(reader.Frame_available());
    EXPECT_EQ(reader.KD3_Capture_mill(), Tick_Of(11));
    EXPECT_EQ(reader.Frame_Image().Width(), W);
    EXPECT_EQ(reader.Frame_Image().Height(), H);
    EXPECT_TRUE(Near(Pixel_At(reader.Frame_Image(), 1, 1), {255, 0, 0}, 0));

    // A record whose buffer is longer than any picture of the frame size reads as unavailable.
    reader.Close_File();
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(kd3::First_Record + 46);
        const char huge_count[4] = {'\x00', '\x00', '\x00', '\x70'};
        f.write(huge_count, 4);
    }
    Edit_Header([](Cls_XML_header& h) {
        h.RGB_Sample_Size(0);
        h.RGB_Compressed_buffer_Size(0);
    });
    reader.Open_RGB_File();
    reader.Read_RGB_sample(1, true);
    EXPECT_FALSE(reader.Frame_available());
    EXPECT_TRUE(reports.empty());
}

TEST_F(Store_damage, a_full_disk_in_a_segment_reports_once_cuts_the_half_record_and_counts_what_is_on_disk) {
    Module_Vantorel::Is_Compiled = true;
    // The disk has room for four and a half more records; a new file (the journal) gets none.
    const int64_t room = 32016 + 14 * int64_t{S} + S / 2;
    Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t size) {
        if (op != Op::write) return Fault{};
        if (file != path) return Fault{0, ENOSPC};
        return offset + size > room ? Fault{std::max<int64_t>(0, room - offset), ENOSPC} : Fault{};
    });
    Test_dialogs::Instance().Answer(ui::vbOK);  // the header rewritten without its journal, told once
    Append_Segment(store, path, 11, 10, W, H);
    Binary_file::Set_Fault_Hook(nullptr);
    ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts()[0].rfind("The header journal cannot be made in the folder " + Test_folder() + " (Disk full)", 0), 0u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].number, vb::Err_Disk_Full);
    EXPECT_EQ(reports[0].location, "Append_Compressed_RGB_Frame of Class Module cls_VideoFile_handler");
    EXPECT_EQ(store.Refused_Frames(), 6);
    EXPECT_EQ(std::filesystem::file_size(path), 32016u + 14u * S);
    EXPECT_NE(Log_Text().find("No room for the header journal; the header is rewritten without it: " + path),
              std::string::npos);
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Header().Frames_no(), 14);
    EXPECT_EQ(reader.Segments_Num(), 2);
    EXPECT_EQ(Log_Text().find("the header counts"), std::string::npos);  // nothing left to recount
    reader.Close_File();
    Expect_Every_Frame(path, 14);
}

TEST_F(Store_damage, a_file_size_limit_ends_the_segment_with_an_error_not_the_program) {
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(32016 + 12 * S + 100);
        setrlimit(RLIMIT_FSIZE, &limit);
        Module_Vantorel::Is_Compiled = true;
        cls_VideoFile_handler writer;
        Append_Segment(writer, path, 11, 5, W, H);
        _exit(writer.Refused_Frames() == 3 && reports.size() == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Expect_Every_Frame(path, 12);
}

TEST_F(Store_damage, a_heat_goes_past_32767_frames) {
    // Frames 11 to 32767 stand as a hole in the file: only the counts are asked of them.
    Edit_Header([](Cls_XML_header& h) { h.Frames_no(32767); });
    std::filesystem::resize_file(path, 32016u + 32767u * S);
    Append_Segment(store, path, 32768, 2, W, H);
    EXPECT_TRUE(reports.empty());
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Header().Frames_no(), 32769);
    EXPECT_EQ(reader.Num_Frames(), 32769);
    EXPECT_EQ(reader.Num_fields(), 65538);
    EXPECT_EQ(reader.KD3_Num_fields(), 65538);
    reader.Read_RGB_sample(32769, false);
    EXPECT_EQ(reader.KD3_Capture_mill(), Tick_Of(32769));
    Test_surface box(W, H);
    reader.Draw_RGB_Field(65537, box);
    EXPECT_EQ(reader.KD3_Displayed_Frame(), 32769);
}

TEST_F(Store_damage, capture_ticks_round_across_the_wrap) {
    struct Case {
        int32_t tick, rounded;
    } cases[] = {
        {INT32_MIN, 2147483646},               // -2147483640 - 10, wrapped
        {INT32_MIN + 27, 2147483646},
        {INT32_MIN + 28, -2147483610},         // halves to even
        {INT32_MAX, 2147483630},
        {-1, -10},
        {0, -10},
        {60, 70},
    };
    std::string wrap = Path("wrap.kd3");
    Make_Heat_File(store, wrap, W, H, N);
    std::vector<uint8_t> jpeg = Band_JPEG(W, H, 1);
    store.File_name(wrap);
    store.Open_RGB_File();
    for (const Case& c : cases)
        store.Append_Compressed_RGB_Frame(0, c.tick, 40, 80, static_cast<int32_t>(jpeg.size()), jpeg.data(), 1);
    store.Close_File();
    cls_VideoFile_handler reader;
    reader.File_name(wrap);
    reader.Open_RGB_File();
    int32_t n = 0;
    for (const Case& c : cases) {
        reader.Read_RGB_sample(++n, false);
        EXPECT_EQ(reader.KD3_Capture_mill(), c.tick);
        EXPECT_EQ(reader.Rounded_Capture_Time(), c.rounded) << c.tick;
    }
}

// A heat whose name leaves no room for a journal's ending keeps journals of its own all the same, named
// after it and no other heat: each header rewrite is protected by one, and one left by a crash is found
// at the next opening.
TEST_F(Store_damage, a_heat_named_near_the_longest_name_keeps_its_journal) {
    std::string letters;
    for (int i = 0; i < 24; ++i) letters += "\u00c5";  // two bytes each
    const struct Case {
        std::string name;
        bool cut;
    } cases[] = {
        {std::string(229, 'h') + ".kd3", false},  // "-journal-" and a fresh name just fit
        {std::string(230, 'h') + ".kd3", true},
        {std::string(246, 'h') + "1.kd3", true},
        {std::string(246, 'h') + "2.kd3", true},  // the same start as the one above
        {std::string(201, 'h') + letters + ".kd3", true},  // the cut falls inside a character
        {std::string(251, 'h') + ".kd3", true},  // the longest name there is
    };
    std::vector<std::string> heats;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        const std::string heat = Path(c.name);
        heats.push_back(heat);
        cls_VideoFile_handler maker;
        Make_Heat_File(maker, heat, W, H, N);
        Append_Segment(maker, heat, 1, 10, W, H);

        std::vector<std::string> made;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            if (op == Op::open_for_writing && file != heat) made.push_back(file);
            return Fault{};
        });
        cls_VideoFile_handler review;
        review.File_name(heat);
        review.Open_RGB_File();
        review.Header().File_comment1("rewritten");
        review.Write_KD3_header();
        review.Close_File();
        Binary_file::Set_Fault_Hook(nullptr);
        ASSERT_EQ(made.size(), 1u);
        const std::string journal = made[0];
        const std::string name = std::filesystem::path(journal).filename().string();
        EXPECT_LE(name.size(), 255u);
        EXPECT_EQ(std::filesystem::path(journal).parent_path(), Test_folder());
        EXPECT_EQ(name.rfind("-journal-"), name.size() - 22) << name;
        if (!c.cut) {
            EXPECT_EQ(journal.substr(0, heat.size() + 9), heat + "-journal-");
        } else {
            // A cut name keeps the heat name's start up to a whole character.
            const size_t kept = name.rfind('~');
            ASSERT_NE(kept, std::string::npos);
            EXPECT_EQ(c.name.compare(0, kept, name, 0, kept), 0);
            EXPECT_NE(static_cast<uint8_t>(c.name[kept]) & 0xC0, 0x80);
        }
        // Its own heat's journal, no other's.
        for (const std::string& other : heats)
            EXPECT_EQ(Header_journal::Names_Journal(other, journal), other == heat) << other;
        EXPECT_FALSE(Journal_Left(heat));
        EXPECT_EQ(Log_Text().find("The header journal cannot be made"), std::string::npos);

        // A crash during the next rewrite: the journal holds the header, the file a torn one.
        const std::vector<uint8_t> before = File_Bytes(heat);
        const kd3::Header_Bytes good = Record_Of(heat);
        const std::string left = Tear(heat, Rewritten(good, Text_Of(good) + " "), kd3::Header_Length - 40);
        Expect_Every_Frame(heat, 10);
        EXPECT_EQ(File_Bytes(heat), before);
        EXPECT_FALSE(std::filesystem::exists(left));
        EXPECT_NE(Log_Text().find("the header is restored from the journal: " + heat), std::string::npos);
        EXPECT_FALSE(Journal_Left(heat));
    }
    EXPECT_TRUE(reports.empty());
}

// A journal whose rewrite did not tear the heat's header never puts anything back, under whatever name it
// lies: another heat's copied beside it, one of an earlier rewrite of the heat, one that keeps a record that
// is no header. Beside a header torn with no journal of its own, the opening refuses plainly and shows none
// of it; beside its own journal too, the heat's own is put back.
TEST_F(Store_damage, a_journal_whose_rewrite_did_not_tear_the_header_puts_nothing_back) {
    cls_VideoFile_handler maker;
    const std::string other = Path("other.kd3");
    Make_Heat_File(maker, other, W, H, N);
    Append_Segment(maker, other, 1, 3, W, H);
    const kd3::Header_Bytes earlier = Record_Of(path);
    Edit_Header([](Cls_XML_header& h) { h.File_comment1("the heat's last whole header"); });
    const kd3::Header_Bytes whole = Record_Of(path);
    const kd3::Header_Bytes written = Rewritten(whole, Text_Of(whole) + " ");
    // The header torn by a rewrite to `written`, as a page boundary leaves it.
    kd3::Header_Bytes torn = whole;
    std::copy_n(written.begin(), 4096 * 7, torn.begin());
    struct Case {
        const char* what;
        std::function<std::string()> leave_journal;  // answers where it is
        bool stays;  // under a name the program never gives: never removed
    } cases[] = {
        {"another heat's journal copied beside it under the heat's journal name",
         [&] {
             const kd3::Header_Bytes its = Record_Of(other);
             const std::string copied = path + "-journal-copied";
             std::filesystem::rename(Leave_Journal(other, its, Rewritten(its, Text_Of(its) + " ")), copied);
             return copied;
         },
         true},
        {"a journal of an earlier rewrite of the heat", [&] { return Leave_Journal(path, earlier, whole); }, false},
        {"a journal that keeps a record that is no header, over the bytes of the torn one",
         [&] {
             kd3::Header_Bytes no_header = torn;
             std::copy_n("XXXX", 4, no_header.begin());
             return Leave_Journal(path, no_header, written);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put_Record(path, torn);
        const std::string journal = c.leave_journal();
        const std::vector<uint8_t> before = File_Bytes(path);
        const size_t log_before = Log_Text().size();
        Test_dialogs::Instance().Reset();
        Test_dialogs::Instance().Answer(ui::vbOK);
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        EXPECT_FALSE(reader.File_open());
        ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
        // Only where no journal beside it keeps a whole header of the heat is a copy made before the only one.
        const bool kept = std::string(c.what) == "a journal of an earlier rewrite of the heat";
        EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts()[0],
                  "The header of the heat " + path + " fails its check: a write of it was cut short, or the file was "
                  "changed by hand, and no header journal beside it puts it back." +
                      (kept ? std::string(" The header journals beside it keep headers of the heat from its earlier "
                                          "rewrites, but none is of the write that damaged it; a copy of the heat file "
                                          "made before that write holds its last header.")
                            : std::string(" Only a copy of the heat file made before that write holds its header.")) +
                      " The heat is not opened.");
        EXPECT_EQ(File_Bytes(path), before);
        EXPECT_TRUE(std::filesystem::exists(journal));
        // The refusal is kept in the event log once.
        const std::string told = Test_dialogs::Instance().Shown_Prompts()[0], log = Log_Text().substr(log_before);
        ASSERT_NE(log.find(told), std::string::npos);
        EXPECT_EQ(log.find(told, log.find(told) + 1), std::string::npos);
        // The heat's own journal beside it: its header goes back, and the spent journals beside it end, but a file
        // under a name the program never gives.
        Put_Record(path, whole);
        const std::string own = Tear(path, written, 4096 * 7);
        Expect_Every_Frame(path, 10);
        EXPECT_EQ(Record_Of(path), whole);
        EXPECT_FALSE(std::filesystem::exists(own));
        EXPECT_EQ(std::filesystem::exists(journal), c.stays);
        std::filesystem::remove(journal);
        EXPECT_FALSE(Journal_Left(path));
    }
    EXPECT_TRUE(reports.empty());
}

// An opening that fails half way (the journal it finds cannot be put back, a header it cannot take)
// leaves the store holding no file and a header nothing may save: a later save through it writes nothing
// into the heat, least of all the header of the heat the store held before, and a journal not put back
// stays as it is.
TEST_F(Store_damage, an_opening_that_fails_half_way_leaves_nothing_a_later_save_could_write) {
    cls_VideoFile_handler maker;
    const std::string other = Path("other.kd3");
    Make_Heat_File(maker, other, W, H, N);
    Append_Segment(maker, other, 1, 3, W, H);
    maker.File_name(other);
    maker.Open_RGB_File();
    maker.Subject_name("OTHER HEAT");
    maker.Write_KD3_header();
    maker.Close_File();
    Edit_Header([](Cls_XML_header& h) { h.Subject_name("OWN HEAT"); });
    const std::vector<uint8_t> whole = File_Bytes(path);
    std::string journal;
    // A rewrite cut short: the journal keeps the heat's record, the file holds a torn one.
    const auto keep_journal = [&] {
        const kd3::Header_Bytes record = Record_Of(path);
        journal = Tear(path, Rewritten(record, Text_Of(record) + " "), kd3::Header_Length - 40);
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
        Op op;  // the operation on `file` that fails while the heat is opened
        std::string file;
        int32_t error;  // reported by the opening
        bool own_header_read = false;  // the failure came after the heat's own header was read
    } cases[] = {
        {"the journal's record cannot be written back", keep_journal, Op::write, path, vb::Err_Path_File_Access},
        {"the journal's record cannot be made durable", keep_journal, Op::sync, path, vb::Err_Path_File_Access},
        {"the first frame record cannot be read", [] {}, Op::read, path, vb::Err_Path_File_Access, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(whole.size()));
        }
        reports.clear();
        journal.clear();
        c.damage();
        const std::vector<uint8_t> before = File_Bytes(path), journal_before = journal.empty() ? std::vector<uint8_t>() : File_Bytes(journal);
        cls_VideoFile_handler review;
        ASSERT_TRUE(review.Open_File(other, 0));
        // A read fails only past the header record: the heat's own header is read first.
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            const bool failing = op == c.op && file == c.file && (op != Op::read || offset >= kd3::Header_Length);
            return failing ? Fault{0, EIO} : Fault{};
        });
        EXPECT_FALSE(review.Open_File(path, 0));
        EXPECT_FALSE(review.File_open());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].number, c.error);
        if (!c.own_header_read) {
            EXPECT_FALSE(review.is_Vantorel());
        }
        if (!journal.empty()) {
            EXPECT_EQ(File_Bytes(journal), journal_before);
        }
        // A result saved through the same store once the disk is well again.
        Binary_file::Set_Fault_Hook(nullptr);
        Error_Of([&] { review.Write_KD3_header(); });
        Error_Of([&] { review.Write_XML_Header(); });
        review.Close_File();
        if (c.own_header_read) {
            // Its own header may be saved back, never the other heat's.
            cls_VideoFile_handler reader;
            reader.File_name(path);
            reader.Open_RGB_File();
            EXPECT_EQ(reader.Subject_name(), "OWN HEAT");
            continue;
        }
        // Nothing of the other heat: the saves wrote nothing, and the opening one of them made with the disk
        // well again put the journal's record back.
        EXPECT_EQ(File_Bytes(path), journal_before.empty() ? before : whole);
        if (journal_before.empty()) continue;
        // The heat is whole, with its own header.
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        ASSERT_TRUE(reader.File_open());
        EXPECT_EQ(reader.Subject_name(), "OWN HEAT");
        EXPECT_EQ(reader.Num_Frames(), 10);
        EXPECT_FALSE(Journal_Left(path));
        reader.Close_File();
    }
}

// A folder where no file can be made (the journal's: no right to, or a full disk) still takes every
// result: the header is rewritten in place without the journal, the log says so, and the operator is
// told once, with the reason.
TEST_F(Store_damage, a_folder_that_refuses_the_journal_still_takes_every_header_rewrite) {
    struct Case {
        const char* what;
        Op refused;
        int error;
        std::string logged;
        const char* told;
    } cases[] = {{"no right to make a file", Op::open_for_writing, EACCES, "The header journal cannot be made (",
                  "Permission denied"},
                 {"a full disk", Op::write, ENOSPC, "No room for the header journal; ", "Disk full"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Test_folder() + "/Vantorel_eventlog.txt");
        Test_dialogs::Instance().Reset();
        // The last journal's removal need not have reached the disk: a rewrite without a journal makes it
        // durable first, or a power cut would bring that journal back over the new record.
        bool folder_synced = false;
        std::vector<bool> synced_before_write;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            if (op == Op::sync && file == Test_folder()) folder_synced = true;
            if (op == Op::write && file == path && offset == 0) synced_before_write.push_back(std::exchange(folder_synced, false));
            return op == c.refused && Journal_Being_Made(file, path) ? Fault{0, c.error} : Fault{};
        });
        Test_dialogs::Instance().Answer(ui::vbOK);
        for (const std::string result : {"first result", "second result", "third result"}) {
            SCOPED_TRACE(result);
            const std::string comment = std::string(c.what) + ", " + result;
            EXPECT_EQ(Error_Of([&] { Edit_Header([&](Cls_XML_header& h) { h.File_comment1(comment); }); }), 0);
            cls_VideoFile_handler reader;
            reader.File_name(path);
            reader.Open_RGB_File();
            EXPECT_EQ(reader.Header().File_comment1(), comment);
            EXPECT_FALSE(Journal_Left(path));
        }
        ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
        EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts()[0],
                  "The header journal cannot be made in the folder " + Test_folder() + " (" + c.told +
                      "), so a header rewrite there is not protected: a power loss while a heat's header is written (a "
                      "start, the end of a segment, a result) could damage it. Headers are still written there.");
        EXPECT_NE(Log_Text().find(c.logged), std::string::npos) << Log_Text();
        EXPECT_NE(Log_Text().find("the header is rewritten without it: " + path), std::string::npos);
        Binary_file::Set_Fault_Hook(nullptr);
        EXPECT_EQ(synced_before_write, std::vector<bool>(3, true));
        Expect_Every_Frame(path, 10);
    }
}
