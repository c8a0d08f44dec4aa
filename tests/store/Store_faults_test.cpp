// What the store does with bad appends, bad files, failed closes and crashes.
#include "Checked_items.h"
#include "Store_test_support.h"
#include "platform/vb/Code_page.h"

#include <cerrno>
#include <limits>
#include <sys/stat.h>

// One object makes three heats with buffers of 8000, 12000 and 9000 bytes, then appends to them in
// the order 1, 0, 2, twice. Each file must keep the record length its own header was made with,
// not the last one set. Two rounds of two frames give four records, so heat 1's file is 32016 + 4
// × (12000 + 58) = 80248 bytes.
TEST_F(Store_test, one_store_serving_three_heats_writes_each_file_with_its_own_buffer_length) {
    const int32_t buffers[] = {8000, 12000, 9000};
    cls_VideoFile_handler console;
    for (int heat = 0; heat < 3; ++heat) Make_Heat_File(console, Path("heat" + std::to_string(heat) + ".kd3"), 32, 16, buffers[heat]);
    // The heats' segments interleave; the last Set_JPG_Maxsize was 9000.
    for (int round = 0; round < 2; ++round)
        for (int heat : {1, 0, 2}) Append_Segment(console, Path("heat" + std::to_string(heat) + ".kd3"), round * 2 + 1, 2, 32, 16);
    for (int heat = 0; heat < 3; ++heat) {
        std::string path = Path("heat" + std::to_string(heat) + ".kd3");
        EXPECT_EQ(std::filesystem::file_size(path), 32016u + 4u * (buffers[heat] + 58)) << heat;
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        // RGB_Sample_Size is the buffer plus the 58 bytes a record holds around it.
        EXPECT_EQ(reader.Header().RGB_Sample_Size(), buffers[heat] + 58);
        // Each record must read as available, with the tick of its frame number, so the
        // interleaved appends landed in order in each file.
        for (int32_t n = 1; n <= 4; ++n) {
            reader.Read_RGB_sample(n, true);
            EXPECT_TRUE(reader.Frame_available());
            EXPECT_EQ(reader.KD3_Capture_mill(), Tick_Of(n));
        }
    }
    EXPECT_TRUE(reports.empty());
}

// Once a file holds frames its record length is fixed. Setting the same 8000 again is allowed,
// 9000 raises Err_Invalid_Call, and the buffer stays 8000.
TEST_F(Store_test, the_record_length_of_a_file_with_frames_cannot_change) {
    std::string path = Path("heat.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, 32, 16, 8000);
    Append_Segment(store, path, 1, 2, 32, 16);
    store.File_name(path);
    store.Open_RGB_File();
    store.Set_JPG_Maxsize(8000);  // a restart sets the same length again: fine
    EXPECT_EQ(Error_Of([&] { store.Set_JPG_Maxsize(9000); }), vb::Err_Invalid_Call);
    EXPECT_EQ(store.RGB_Compressed_buffer_Size(), 8000);
    store.Close_File();
}

// Every record is read whole at the length the buffer gives: a buffer no frame of the file's size can
// need (an ini value gone wrong) is refused before anything is sized by it, with or without a file open.
TEST_F(Store_test, a_JPEG_buffer_beyond_what_the_frame_size_can_need_is_refused) {
    std::string path = Path("heat.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, 32, 16, 8000);
    // Refused before any file is open as well; INT32_MAX is beyond what a 32x16 frame can need.
    EXPECT_EQ(Error_Of([&] { store.Set_JPG_Maxsize(std::numeric_limits<int32_t>::max()); }), vb::Err_Invalid_Call);
    store.File_name(path);
    store.Open_RGB_File();
    // Max_Buffer_Size is the largest buffer the open file's frame size can need. One byte more is
    // refused and leaves 8000; the largest itself is taken.
    const auto largest = static_cast<int32_t>(store.Max_Buffer_Size());
    EXPECT_EQ(Error_Of([&] { store.Set_JPG_Maxsize(largest + 1); }), vb::Err_Invalid_Call);
    EXPECT_EQ(store.RGB_Compressed_buffer_Size(), 8000);
    store.Set_JPG_Maxsize(largest);
    EXPECT_EQ(store.RGB_Compressed_buffer_Size(), largest);
    store.Close_File();
}

// Of four appends, the second (8001 bytes, one past the 8000 buffer) and the third (size -1) are
// refused and counted. Only the first and last reach the file, which becomes 32016 + 2 × 8058
// bytes.
TEST_F(Store_test, a_JPEG_larger_than_the_buffer_is_refused_and_counted) {
    std::string path = Path("heat.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, 32, 16, 8000);
    std::vector<uint8_t> big(9000, 0xAB), small = Band_JPEG(32, 16, 1);
    store.File_name(path);
    store.Open_RGB_File();
    store.Position_at_End();
    store.Append_Compressed_RGB_Frame(1, Tick_Of(1), 40, 80, static_cast<int32_t>(small.size()), small.data(), 1);
    store.Append_Compressed_RGB_Frame(2, Tick_Of(2), 40, 80, 8001, big.data(), 2);
    store.Append_Compressed_RGB_Frame(2, Tick_Of(2), 40, 80, -1, big.data(), 2);
    store.Append_Compressed_RGB_Frame(3, Tick_Of(3), 40, 80, static_cast<int32_t>(small.size()), small.data(), 3);
    EXPECT_EQ(store.Refused_Frames(), 2);
    store.Close_File();
    EXPECT_EQ(std::filesystem::file_size(path), 32016u + 2u * 8058u);
    std::vector<uint8_t> b = File_Bytes(path);
    // Each record ends in "RGBF" after its 54 leading bytes and the 8000 of the buffer. So the
    // marks sit at 32016 + 8054 and 32016 + 8058 + 8054, which shows the refused frames left no
    // gap.
    for (size_t end : {32016u + 54u + 8000u, 32016u + 8058u + 54u + 8000u})
        EXPECT_EQ(std::string(b.begin() + end, b.begin() + end + 4), "RGBF");
    store.Open_RGB_File();
    EXPECT_EQ(store.Num_Frames(), 2);
    // Record 2 holds the frame appended last, with Tick_Of(3), because the refused frames took no
    // record.
    store.Read_RGB_sample(2, false);
    EXPECT_EQ(store.KD3_Capture_mill(), Tick_Of(3));
}

TEST_F(Store_test, a_segment_that_cannot_be_written_is_refused_once_not_once_per_frame) {
    std::vector<uint8_t> jpeg = Band_JPEG(32, 16, 1);
    auto size = static_cast<int32_t>(jpeg.size());
    {   // no file open: the message once, then the frames only counted
        cls_VideoFile_handler store;
        Test_dialogs::Instance().Answer(ui::vbOK);
        for (int n = 0; n < 5; ++n) store.Append_Compressed_RGB_Frame(n, n, 40, 80, size, jpeg.data(), n);
        ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
        EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt,
                  "*m_File_Num = 0,Append_Compressed_RGB_Frame , please notify developer!");
        EXPECT_EQ(store.Refused_Frames(), 5);
    }
    {   // no buffer length yet: one error reported in the built program
        // Without Set_JPG_Maxsize the fresh file has no buffer length. In the built program the
        // five appends make a single error report, and the file stays at its 32016 header bytes.
        Module_Vantorel::Is_Compiled = true;
        std::string path = Path("fresh.kd3");
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Create_File();
        store.Cropped_X(32);
        store.Cropped_Y(16);
        store.Create_KD3_header();
        store.Open_RGB_File();
        store.Position_at_End();
        for (int n = 0; n < 5; ++n) store.Append_Compressed_RGB_Frame(n, n, 40, 80, size, jpeg.data(), n);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].location, "Append_Compressed_RGB_Frame of Class Module cls_VideoFile_handler");
        store.Close_File();
        EXPECT_EQ(std::filesystem::file_size(path), 32016u);
        // The next segment, with a buffer length, is written.
        store.Open_RGB_File();
        store.Set_JPG_Maxsize(8000);
        store.Append_Compressed_RGB_Frame(1, 1, 40, 80, size, jpeg.data(), 1);
        store.Close_File();
        EXPECT_EQ(std::filesystem::file_size(path), 32016u + 8058u);
        EXPECT_EQ(reports.size(), 1u);
    }
}

// A text the record cannot hold with the stamp that proves it whole (past 31964 characters, or past the
// 32000 of the record itself) is refused in one plain message, and the file keeps its header; a text that
// just fits is stored.
TEST_F(Store_test, a_header_text_too_long_for_the_record_is_refused_and_the_file_keeps_its_header) {
    std::string path = Path("heat.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, 32, 16, 8000);
    store.File_name(path);
    store.Open_RGB_File();
    // The text's length but for the comment's characters.
    store.Header().File_comment1("x");
    // bare is the header text's length in ANSI bytes with a one-character comment, less that
    // character. A comment of length - bare characters then makes the whole text exactly length
    // long.
    const size_t bare = vb::Utf8_To_Ansi(store.Header().XML_string()).size() - 1;
    Module_Vantorel::Is_Compiled = true;
    // The three lengths are one past Stamped_Text_Capacity (31964, as the message says), 32021
    // (past the record's own 32000 characters) and 33000. Each must make Write_XML_Header return
    // false and leave the file as it was.
    for (const size_t length : {kd3::Stamped_Text_Capacity + size_t{1}, size_t{32021}, size_t{33000}}) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> before = File_Bytes(path);
        store.Header().File_comment1(std::string(length - bare, 'x'));
        Test_dialogs::Instance().Answer(ui::vbOK);
        EXPECT_FALSE(store.Write_XML_Header());
        ASSERT_FALSE(Test_dialogs::Instance().Shown_Prompts().empty());
        // In figures the operator can act on: how much too long, and what can give the room.
        const std::string told = Test_dialogs::Instance().Shown_Prompts().back();
        // over is how far the text runs past the capacity, e.g. 1 for the first length. The
        // message names the length, that excess and the room the comments take: the comment plus 4
        // characters for each of comments 2 to 5.
        const size_t over = length - kd3::Stamped_Text_Capacity;
        EXPECT_EQ(told.rfind("The header of the heat " + path + " would take " + std::to_string(length) +
                                 " characters with this change, " + std::to_string(over) +
                                 " more than its record holds (31964); nothing is stored in it.",
                             0),
                  0u)
            << told;
        // The comment, and comments 2 to 5 as a fresh header holds them ("0000" each).
        const std::string tail = " Its comments take " + std::to_string(length - bare + 4 * 4) +
                                 " characters: the heat takes results again once its header is at least " +
                                 std::to_string(over) + " characters shorter.";
        EXPECT_TRUE(told.ends_with(tail)) << told;
        EXPECT_EQ(File_Bytes(path), before);
    }
    EXPECT_TRUE(reports.empty());
    // A comment exactly Stamped_Text_Capacity - bare long fills the capacity. It is stored, and a
    // reader gets the whole comment back.
    store.Header().File_comment1(std::string(kd3::Stamped_Text_Capacity - bare, 'x'));
    EXPECT_TRUE(store.Write_XML_Header());
    Module_Vantorel::Is_Compiled = false;
    store.Close_File();
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Header().File_comment1().size(), kd3::Stamped_Text_Capacity - bare);
    reader.Close_File();

    // A document without any text: a header record with no text would make the file unreadable.
    Module_Vantorel::Is_Compiled = false;
    // A freshly created file has an empty header text. Write_KD3_header refuses it with
    // Err_Invalid_Call rather than write a header record with no text, and the file stays at 0
    // bytes.
    cls_VideoFile_handler fresh;
    fresh.File_name(Path("fresh.kd3"));
    fresh.Create_File();
    ASSERT_TRUE(fresh.File_open());
    ASSERT_EQ(fresh.XML_Header_string(), "");
    EXPECT_EQ(Error_Of([&] { fresh.Write_KD3_header(); }), vb::Err_Invalid_Call);
    fresh.Close_File();
    EXPECT_EQ(std::filesystem::file_size(Path("fresh.kd3")), 0u);
}

// Make_Heat_File on a path already holding three frames truncates it to the bare 32016-byte
// header. The reopened file counts no frames and nothing is logged.
TEST_F(Store_test, create_file_on_an_existing_path_starts_an_empty_file) {
    std::string path = Path("heat.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, 32, 16, 8000);
    Append_Segment(store, path, 1, 3, 32, 16);
    Make_Heat_File(store, path, 32, 16, 8000);
    EXPECT_EQ(std::filesystem::file_size(path), 32016u);
    store.File_name(path);
    store.Open_RGB_File();
    EXPECT_EQ(store.Num_Frames(), 0);
    EXPECT_EQ(Log_Text(), "");
}

// The folder does not exist, so Create_File shows one dialog starting with the capture-folder
// message and an error number. It also sets Debug_Stop and leaves File_num at 0. Debug_Stop is
// cleared at the end so later tests start without it.
TEST_F(Store_test, create_file_that_cannot_open_shows_the_message_and_holds_no_file) {
    cls_VideoFile_handler store;
    store.File_name(Path("no such folder/heat.kd3"));
    Test_dialogs::Instance().Answer(ui::vbOK);
    store.Create_File();
    EXPECT_EQ(store.File_num(), 0);
    EXPECT_TRUE(Module_Vantorel::Debug_Stop);
    ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt.rfind("File error! Check capture folder! \r\n53 ", 0), 0u);
    Module_Vantorel::Debug_Stop = false;
}

TEST_F(Store_test, a_failed_close_still_closes_resets_and_reports_and_nothing_leaks_into_the_next_file) {
    std::vector<uint8_t> jpeg = Band_JPEG(32, 16, 1);
    auto size = static_cast<int32_t>(jpeg.size());
    std::string full = Path("full.kd3"), other = Path("other.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, other, 32, 16, 8000);
    Make_Heat_File(store, full, 32, 16, 8000);
    // The disk fails the header rewrite of the close.
    bool fail_next_header = false;
    // The hook fails only a write at offset 0 of the full file, the header rewrite of the close,
    // and only once each time fail_next_header is armed. Every other operation gets an empty Fault
    // and goes ahead.
    Binary_file::Set_Fault_Hook([&](Binary_file::Operation operation, const std::string& file, int64_t offset, int64_t) {
        if (operation != Binary_file::Operation::write || file != full || offset != 0 || !fail_next_header) return Binary_file::Fault{};
        fail_next_header = false;
        return Binary_file::Fault{0, EIO};
    });

    // Both ways of reporting are tried. In the built program the failure becomes one report at
    // Close_file and no error reaches the caller; in development Err_Path_File_Access is raised.
    // Either way the object ends closed, with its width reset to 0.
    for (bool compiled : {true, false}) {
        SCOPED_TRACE(compiled);
        Module_Vantorel::Is_Compiled = compiled;
        reports.clear();
        store.File_name(full);
        store.Open_RGB_File();
        store.Position_at_End();
        store.Append_Compressed_RGB_Frame(1, 1, 40, 80, size, jpeg.data(), 1);
        // Sizes given to the failing segment; the other heat below must never see them.
        store.JPG_Sizes(5, 6);
        fail_next_header = true;
        int32_t error = Error_Of([&] { store.Close_File(); });
        EXPECT_EQ(error, compiled ? 0 : vb::Err_Path_File_Access);
        EXPECT_EQ(reports.size(), compiled ? 1u : 0u);
        if (compiled) {
            EXPECT_EQ(First(reports).location, "Close_file of Class Module cls_VideoFile_handler");
        }
        EXPECT_EQ(store.File_num(), 0);
        EXPECT_EQ(store.Width(), 0);
    }
    Binary_file::Set_Fault_Hook(nullptr);
    Module_Vantorel::Is_Compiled = false;
    // The other heat: its close sees neither the count nor the sizes of the failed segment.
    std::vector<uint8_t> before = File_Bytes(other);
    store.File_name(other);
    store.Open_RGB_File();
    store.Close_File();
    EXPECT_EQ(File_Bytes(other), before);
    store.Open_RGB_File();
    store.Append_Compressed_RGB_Frame(1, 1, 40, 80, size, jpeg.data(), 1);
    store.Close_File();
    cls_VideoFile_handler reader;
    reader.File_name(other);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Num_Frames(), 1);
    EXPECT_EQ(reader.Smallest_JPG(), size);
    EXPECT_EQ(reader.Largest_JPG(), size);
}

TEST_F(Store_test, a_missing_or_cut_record_reads_as_unavailable_and_affects_that_read_only) {
    const int32_t W = 64, H = 64;
    std::string path = Path("heat.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, W, H, 8000);
    Append_Segment(store, path, 1, 3, W, H);
    // 32016 + 2 × 8058 + 100 keeps records 1 and 2 whole and only the first 100 bytes of record 3.
    std::filesystem::resize_file(path, 32016 + 2 * 8058 + 100);  // record 3 cut short

    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Num_Frames(), 2);  // only whole records count
    EXPECT_EQ(reader.Missing_Frames(), 1);
    // The order 2, 3, 4, 1 checks that after an unavailable record the next whole one reads
    // normally again. An unavailable read still sets the current frame number but gives zero
    // times.
    for (int32_t n : {2, 3, 4, 1}) {
        reader.Read_RGB_sample(n, true);
        bool there = n <= 2;
        EXPECT_EQ(reader.Frame_available(), there) << n;
        EXPECT_EQ(reader.Current_Frame(), n);
        EXPECT_EQ(reader.KD3_Capture_mill(), there ? Tick_Of(n) : 0) << n;
        // An available frame's rounded time is its tick less 10.
        EXPECT_EQ(reader.Rounded_Capture_Time(), there ? Tick_Of(n) - 10 : 0);
        Bgr top = Pixel_At(reader.Frame_Image(), 4, 3);
        // The grey "Frame unavailable" picture, never the previous frame's.
        EXPECT_TRUE(Near(top, there ? Band_Colour(0, n) : Bgr{128, 128, 128}, there ? 24 : 0)) << n;
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(Store_test, the_cache_knows_whether_its_record_was_decoded) {
    const int32_t W = 64, H = 64;
    std::string path = Path("heat.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, W, H, 8000);
    Append_Segment(store, path, 1, 4, W, H);
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    reader.Read_RGB_sample(1, true);
    reader.Read_RGB_sample(4, true);  // the probes held record 4 undecoded
    EXPECT_TRUE(Near(Pixel_At(reader.Frame_Image(), 4, 3), Band_Colour(0, 4)));
    // A read with false leaves record 2 in the cache undecoded. The read with true that follows
    // must decode it, not show the picture left from record 4.
    reader.Read_RGB_sample(2, false);
    reader.Read_RGB_sample(2, true);
    EXPECT_TRUE(Near(Pixel_At(reader.Frame_Image(), 4, 3), Band_Colour(0, 2)));
}

// A long heat's records lie past 2 GiB (here a sparse file: the records between are holes). The last
// record is read and the next one appended where they lie, not refused for their position.
TEST_F(Store_test, records_past_two_gigabytes_are_read_and_appended_where_they_lie) {
    const int32_t W = 64, H = 64;
    const std::string path = Path("long.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, W, H, 8000);
    Append_Segment(store, path, 1, 2, W, H);
    const std::vector<uint8_t> bytes = File_Bytes(path);
    const int64_t length = kd3::Record_Length(8000);
    const std::vector<uint8_t> second(bytes.begin() + kd3::First_Record + length, bytes.end());
    ASSERT_EQ(static_cast<int64_t>(second.size()), length);
    // With First_Record 32016 and length 8058, (2147483647 - 32016) / 8058 = 266499, plus 2 gives
    // last = 266501. That record starts at 32016 + 266500 × 8058 = 2147489016, past INT32_MAX.
    const auto last = static_cast<int32_t>((int64_t{INT32_MAX} - kd3::First_Record) / length + 2);
    ASSERT_GT(kd3::Record_Offset(last, length), int64_t{INT32_MAX});
    {
        // The second record's bytes are copied to that offset. The records between stay holes of a
        // sparse file, so the file counts last records.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(kd3::Record_Offset(last, length));
        file.write(reinterpret_cast<const char*>(second.data()), static_cast<std::streamsize>(second.size()));
    }
    store.File_name(path);
    store.Open_RGB_File();
    ASSERT_EQ(store.Num_Frames(), last);
    store.Read_RGB_sample(last, true);
    EXPECT_TRUE(store.Frame_available());
    EXPECT_EQ(store.KD3_Capture_mill(), Tick_Of(2));
    EXPECT_TRUE(Near(Pixel_At(store.Frame_Image(), 4, 3), Band_Colour(0, 2)));
    store.Position_at_End();
    const std::vector<uint8_t> jpeg = Band_JPEG(W, H, 3);
    store.Append_Compressed_RGB_Frame(Local_Of(3), Tick_Of(3), 40, 80, static_cast<int32_t>(jpeg.size()), jpeg.data(), 3);
    store.Close_File();
    // The appended record goes right after record last, so the file ends where record last + 2
    // would begin.
    EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(path)), kd3::Record_Offset(last + 2, length));
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    ASSERT_EQ(reader.Num_Frames(), last + 1);
    reader.Read_RGB_sample(last + 1, true);
    EXPECT_TRUE(reader.Frame_available());
    EXPECT_EQ(reader.KD3_Capture_mill(), Tick_Of(3));
    EXPECT_TRUE(Near(Pixel_At(reader.Frame_Image(), 4, 3), Band_Colour(0, 3)));
    EXPECT_TRUE(reports.empty());
}

TEST_F(Store_test, a_frame_of_a_file_with_its_record_length_is_read_in_one_read) {
    const int32_t W = 64, H = 64;
    std::string path = Path("heat.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, W, H, 8000);
    Append_Segment(store, path, 1, 6, W, H);
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    std::vector<std::pair<int64_t, int64_t>> reads;
    Binary_file::Set_Fault_Hook([&](Binary_file::Operation operation, const std::string& file, int64_t offset, int64_t size) {
        if (operation == Binary_file::Operation::read && file == path) reads.emplace_back(offset, size);
        return Binary_file::Fault{};
    });
    // Each read, taken out of order, must be one read of exactly 8058 bytes at its record's
    // offset; record 5, for example, starts at 32016 + 4 × 8058 = 64248.
    for (int32_t n : {5, 2, 3}) {
        SCOPED_TRACE(n);
        reads.clear();
        reader.Read_RGB_sample(n, true);
        EXPECT_TRUE(Near(Pixel_At(reader.Frame_Image(), 4, 3), Band_Colour(0, n)));
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].first, 32016 + (n - 1) * 8058);
        EXPECT_EQ(reads[0].second, 8058);
    }
    Binary_file::Set_Fault_Hook(nullptr);
}

TEST_F(Store_test, a_corrupted_JPEG_shows_the_blue_picture_with_its_record_values) {
    std::string path = Path("heat.kd3");
    cls_VideoFile_handler store;
    const std::vector<uint8_t> junk(500, 0x11);
    // A heat whose one frame holds no JPEG, opened again and its frame read.
    const auto read_junk_frame = [&](int32_t width, int32_t height) {
        Make_Heat_File(store, path, width, height, 8000);
        store.File_name(path);
        store.Open_RGB_File();
        store.Append_Compressed_RGB_Frame(7, 4000, 40, 80, 500, junk.data(), 9);
        store.Close_File();
        store.Open_RGB_File();
        store.Read_RGB_sample(1, true);
    };
    // The junk record still gives its stored size of 500 and capture time 4000, shows the blue
    // picture ({255, 0, 0} in Bgr order) and opens no dialog.
    read_junk_frame(32, 16);
    EXPECT_TRUE(store.Frame_available());
    EXPECT_EQ(store.KD3_JPEG_Size(), 500);
    EXPECT_EQ(store.KD3_Capture_mill(), 4000);
    EXPECT_TRUE(Near(Pixel_At(store.Frame_Image(), 1, 1), {255, 0, 0}, 0));
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
    store.Close_File();

    // On a picture large enough for the words: they stand on the picture's own text background, white.
    read_junk_frame(640, 240);
    int32_t white = 0;
    for (int32_t y = 100; y < 164; ++y)
        for (int32_t x = 10; x < 500; ++x) white += Near(Pixel_At(store.Frame_Image(), x, y), {255, 255, 255}, 0);
    EXPECT_GT(white, 1000);
    EXPECT_TRUE(Near(Pixel_At(store.Frame_Image(), 1, 1), {255, 0, 0}, 0));
}

TEST_F(Store_test, a_read_only_file_opens_for_reading_and_refuses_edits) {
    std::string path = Path("heat.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, 32, 16, 8000);
    Append_Segment(store, path, 1, 2, 32, 16);
    ::chmod(path.c_str(), 0444);
    std::vector<uint8_t> before = File_Bytes(path);

    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_TRUE(reports.empty());
    EXPECT_NE(reader.File_num(), 0);
    EXPECT_TRUE(reader.Read_only());
    reader.Read_RGB_sample(2, true);
    EXPECT_EQ(reader.KD3_Capture_mill(), Tick_Of(2));
    reader.Header().File_comment1("changed");
    // The header rewrite and the first append raise Err_Permission_Denied. A second append is
    // refused without an error, and the file's bytes never change.
    EXPECT_EQ(Error_Of([&] { reader.Write_KD3_header(); }), vb::Err_Permission_Denied);
    std::vector<uint8_t> jpeg = Band_JPEG(32, 16, 1);
    EXPECT_EQ(Error_Of([&] { reader.Append_Compressed_RGB_Frame(1, 1, 1, 80, static_cast<int32_t>(jpeg.size()), jpeg.data(), 1); }),
              vb::Err_Permission_Denied);
    reader.Append_Compressed_RGB_Frame(1, 1, 1, 80, static_cast<int32_t>(jpeg.size()), jpeg.data(), 1);  // refused quietly
    reader.Close_File();
    EXPECT_EQ(File_Bytes(path), before);
}

TEST_F(Store_test, frames_written_before_a_crash_are_counted_again_on_opening) {
    const int32_t W = 32, H = 16, S = 8058;
    std::string path = Path("heat.kd3"), crashed = Path("crashed.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, W, H, 8000);
    Append_Segment(store, path, 1, 2, W, H);
    // The second segment's records are on disk, its close never happened; half a record follows.
    store.File_name(path);
    store.Open_RGB_File();
    store.Position_at_End();
    for (int32_t n = 3; n <= 5; ++n) {
        std::vector<uint8_t> jpeg = Band_JPEG(W, H, n);
        store.Append_Compressed_RGB_Frame(Local_Of(n), Tick_Of(n), 40, 80, static_cast<int32_t>(jpeg.size()), jpeg.data(), n);
    }
    std::filesystem::copy_file(path, crashed);
    {
        std::ofstream tail(crashed, std::ios::binary | std::ios::app);
        tail << std::string(S / 2, 'R');
    }
    store.Close_File();

    cls_VideoFile_handler reader;
    reader.File_name(crashed);
    reader.Open_RGB_File();
    // All five whole records are taken, at two fields each. The log names the header's count, the
    // file's count and the path.
    EXPECT_EQ(reader.Num_Frames(), 5);
    EXPECT_EQ(reader.Num_fields(), 10);
    EXPECT_NE(Log_Text().find("the header counts 2 frames, the file holds 5, all taken: " + crashed), std::string::npos)
        << Log_Text();
    // The next segment goes where the cut record began.
    reader.Position_at_End();
    std::vector<uint8_t> jpeg = Band_JPEG(W, H, 6);
    reader.Append_Compressed_RGB_Frame(Local_Of(6), Tick_Of(6), 40, 80, static_cast<int32_t>(jpeg.size()), jpeg.data(), 6);
    reader.Close_File();
    EXPECT_EQ(std::filesystem::file_size(crashed), 32016u + 6u * S);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Num_Frames(), 6);
    for (int32_t n = 1; n <= 6; ++n) {
        reader.Read_RGB_sample(n, false);
        EXPECT_EQ(reader.KD3_Capture_mill(), Tick_Of(n)) << n;
    }
}

namespace {

// What an opening tells of a heat whose header record fails the check it was written with, and that no
// journal beside it puts back.
std::string Fails_Its_Check(const std::string& heat) {
    // Built from the path, so the dialog and log checks compare against the exact wording for
    // their own file.
    return "The header of the heat " + heat + " fails its check: a write of it was cut short, or the file was changed "
           "by hand, and no header journal beside it puts it back. Only a copy of the heat file made before that write "
           "holds its header. The heat is not opened.";
}

}  // namespace

// A header record without its text: its first sector torn away as it was written, or a text length below 1.
TEST_F(Store_test, a_header_record_without_its_text_is_refused_with_one_plain_message_and_never_overwritten) {
    std::string path = Path("heat.kd3"), other = Path("other.kd3");
    cls_VideoFile_handler maker;
    Make_Heat_File(maker, other, 32, 16, 8000);
    Make_Heat_File(maker, path, 32, 16, 8000);
    Append_Segment(maker, path, 1, 2, 32, 16);
    const std::vector<uint8_t> whole = File_Bytes(path);
    // Two damages laid over a copy of a whole heat: 512 zero bytes at its start, or four 0xff
    // bytes at offset 8, which the case calls a negative text length.
    struct Case {
        const char* what;
        int64_t at;
        std::string bytes;
    } cases[] = {{"a zero first sector", 0, std::string(512, '\0')},
                 {"a negative text length", 8, std::string("\xff\xff\xff\xff", 4)}};
    for (const Case& c : cases) {
        // The built program and development must behave alike: one dialog, one log line and no
        // error report.
        for (const bool compiled : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (compiled ? ", built program" : ", development"));
            {
                // The file is rewritten from the whole copy on each pass, so every case starts
                // from the same bytes before its damage goes on.
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(whole.size()));
                out.seekp(c.at);
                out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
            }
            const std::vector<uint8_t> before = File_Bytes(path);
            Test_dialogs::Instance().Reset();
            reports.clear();
            // The object still holds the other heat's document when it meets the damaged record.
            cls_VideoFile_handler store;
            // Opening and closing the other heat first leaves its document in the object. The
            // later Write_KD3_header must not put that document onto the damaged file.
            store.File_name(other);
            store.Open_RGB_File();
            store.Close_File();
            Module_Vantorel::Is_Compiled = compiled;
            store.File_name(path);
            Test_dialogs::Instance().Answer(ui::vbOK);
            store.Open_RGB_File();
            Module_Vantorel::Is_Compiled = false;
            // The record fails the check it was written with: torn or changed by hand, never shown.
            ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
            EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt, Fails_Its_Check(path));
            EXPECT_NE(Log_Text().find("Open_RGB_File: " + Fails_Its_Check(path)), std::string::npos);
            EXPECT_TRUE(reports.empty());
            EXPECT_FALSE(store.File_open());
            // After the refused open, Write_KD3_header must leave the file's bytes exactly as
            // before.
            store.Write_KD3_header();
            EXPECT_EQ(File_Bytes(path), before);
        }
    }
}

TEST_F(Store_test, a_header_that_does_not_parse_is_never_overwritten) {
    std::string path = Path("heat.kd3"), other = Path("other.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, other, 32, 16, 8000);
    Make_Heat_File(store, path, 32, 16, 8000);
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Text written from offset 12 lands inside the header text. The opening must then give the
        // same check-failure message as a torn record.
        f.seekp(12);
        f << "<<garbage";
    }
    std::vector<uint8_t> before = File_Bytes(path);
    // The object still holds the other file's document when it meets the damaged header.
    store.File_name(other);
    store.Open_RGB_File();
    store.Close_File();
    Module_Vantorel::Is_Compiled = true;
    store.File_name(path);
    Test_dialogs::Instance().Answer(ui::vbOK);
    store.Open_RGB_File();
    Module_Vantorel::Is_Compiled = false;
    // Refused with one plain message, not with an error report; the event log names the file and the reason.
    ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt, Fails_Its_Check(path));
    EXPECT_NE(Log_Text().find("Open_RGB_File: " + Fails_Its_Check(path)), std::string::npos);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(store.File_open());
    store.Write_KD3_header();
    EXPECT_EQ(File_Bytes(path), before);
    store.Close_File();
}
