// A heat written in capture segments, closed, reopened and read back frame by frame.
#include "Store_test_support.h"
#include "store/Kd3_format.h"

namespace {

// Header counts of one heat as read back: frames, segments, record length, and the smallest and
// largest JPEG sizes recorded.
struct Counts {
    int32_t frames, segments, sample_size, smallest, largest;
};

// Opens the heat with a fresh reader, so it sees only what is on disk and nothing cached by the
// store under test, copies the header counts, and closes again.
Counts Counts_Of(const std::string& path) {
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    Cls_XML_header& h = reader.Header();
    Counts c{h.Frames_no(), h.Segments_no(), h.RGB_Sample_Size(), h.RGB_Compressed_min_Size(),
             h.RGB_Compressed_max_Size()};
    reader.Close_File();
    return c;
}

// The frame count of the header record as it lies on disk, before any opening recounts the records.
int32_t Frames_On_Disk(const std::string& path) {
    std::vector<uint8_t> bytes = File_Bytes(path);
    kd3::Header_Bytes record{};
    // A file shorter than one header record, or a header whose XML text does not parse, gives -1,
    // which no expected frame count matches.
    if (bytes.size() < record.size()) return -1;
    std::copy_n(bytes.begin(), kd3::Header_Length, record.begin());
    Cls_XML_header h;
    if (!h.XML_string(kd3::Get_File_Header(record).XML_Text)) return -1;
    return h.Frames_no();
}

}  // namespace

// The heat is written as three segments of 3, 1 and 2 frames, so that after each segment the
// header counts can be checked, and then all 6 frames are read back.
TEST_F(Store_test, a_heat_in_several_segments_reads_back_every_frame_with_its_times) {
    const int32_t W = 64, H = 48, N = 20000;
    std::string path = Path("heat.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, W, H, N);
    // Make_Heat_File sets the compressed buffer to N bytes, and each record's length follows from
    // it.
    EXPECT_EQ(store.RGB_Compressed_buffer_Size(), N);

    int32_t smallest = INT32_MAX, largest = 0, written = 0;
    // The expected size range is built from the same frames before each segment is appended, so it
    // covers every frame written so far. For example, after the first segment it spans frames 1 to
    // 3.
    for (int32_t segment_frames : {3, 1, 2}) {
        for (int32_t n = written + 1; n <= written + segment_frames; ++n) {
            auto size = static_cast<int32_t>(Band_JPEG(W, H, n).size());
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
        }
        // Frames are numbered from 1 across segments: the segments start at frames 1, 4 and 5.
        Append_Segment(store, path, written + 1, segment_frames, W, H);
        written += segment_frames;
        Counts c = Counts_Of(path);
        EXPECT_EQ(c.frames, written);
        // Each record takes N + 58 bytes whatever its JPEG size, here 20058.
        EXPECT_EQ(c.sample_size, N + 58);
        EXPECT_EQ(c.smallest, smallest);
        EXPECT_EQ(c.largest, largest);
        EXPECT_EQ(store.Current_Segments_num(), c.segments);
        // The file is a 32016-byte header followed by fixed-length records. After the last segment
        // that gives 32016 + 6 * 20058 = 152364 bytes.
        EXPECT_EQ(std::filesystem::file_size(path), 32016u + static_cast<uint64_t>(written) * (N + 58));
    }
    // Three appends give three segments in the header.
    EXPECT_EQ(Counts_Of(path).segments, 3);

    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_TRUE(reports.empty());
    // Six frames of two fields each give 12 fields, and 40 ms per frame gives 20 ms per field.
    EXPECT_EQ(reader.Num_Frames(), 6);
    EXPECT_EQ(reader.Num_fields(), 12);
    EXPECT_EQ(reader.mill_per_frame(), 40);
    EXPECT_EQ(reader.mill_per_field(), 20);
    EXPECT_EQ(reader.Width(), W);
    EXPECT_EQ(reader.Height(), H);
    EXPECT_EQ(reader.Header().JPG_Reduced_Qual_num(), 3);
    // 40 ms per frame is 1000 / 40 = 25 frames per second.
    EXPECT_EQ(reader.Measured_fps(), 25);
    EXPECT_EQ(reader.File_JPEG_Quality(), 85);
    // The probes leave the last record in the cache, undecoded.
    EXPECT_EQ(reader.Current_Frame(), 6);
    EXPECT_EQ(reader.KD3_Capture_mill(), Tick_Of(6));
    // Reading 1 to 6 and then 3 again checks that a read after the last frame can still go back to
    // an earlier record.
    for (int32_t n : {1, 2, 3, 4, 5, 6, 3}) {
        reader.Read_RGB_sample(n, true);
        EXPECT_TRUE(reader.Frame_available());
        EXPECT_EQ(reader.KD3_Capture_mill(), Tick_Of(n));
        EXPECT_EQ(reader.KD3_Capture_local(), Local_Of(n));
        EXPECT_EQ(reader.KD3_Capture_Delta(), 40);
        // The quality cycles with the frame number: frame 3 expects 83 and frame 6 expects 81.
        EXPECT_EQ(reader.KD3_Compression_Quality(), 80 + n % 5);
        EXPECT_EQ(reader.Capture_HDMI_events(), 500 + n);
        EXPECT_EQ(reader.KD3_JPEG_Size(), static_cast<int32_t>(Band_JPEG(W, H, n).size()));
        EXPECT_EQ(reader.Rounded_Capture_Time(), Tick_Of(n) - 10);
        cDIBSection& frame = reader.Frame_Image();
        ASSERT_EQ(frame.Width(), W);
        // Each frame is 8 horizontal colour bands. The pixel is sampled at the centre of each
        // band: with H = 48 a band is 6 rows, so band 2 is sampled at row 12 + 3 = 15.
        for (int32_t band = 0; band < 8; ++band)
            EXPECT_TRUE(Near(Pixel_At(frame, W / 2, band * H / 8 + H / 16), Band_Colour(band, n)))
                << "frame " << n << " band " << band;
    }
    reader.Close_File();
    // Closing clears the file number and the geometry and counts, but keeps the file name.
    EXPECT_EQ(reader.File_num(), 0);
    EXPECT_EQ(reader.Width(), 0);
    EXPECT_EQ(reader.Num_Frames(), 0);
    EXPECT_EQ(reader.mill_per_frame(), 0);
    EXPECT_EQ(reader.File_name(), path);
}

TEST_F(Store_test, close_scenarios) {
    const int32_t W = 32, H = 16, N = 8000;
    struct Row {
        const char* name;
        int32_t frames;         // appended in the segment
        bool give_sizes;        // JPG_Sizes called
        int32_t given_smallest; // when given
        int32_t given_largest;
        bool header_unchanged;  // byte for byte
    };
    // Every row first gets a segment of one record with sizes 900 to 1300. The rows then differ in
    // what a second segment appends and reports.
    const Row rows[] = {
        {"no record appended", 0, true, 1, 2, true},
        {"one record, sizes given", 1, true, 1000, 1100, false},
        {"two records, sizes never given", 2, false, 0, 0, false},
        {"sizes inside the range", 2, true, 1200, 1250, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = Path(std::string(row.name) + ".kd3");
        cls_VideoFile_handler store;
        Make_Heat_File(store, path, W, H, N);
        // A first segment widens the range to [900, 1300].
        store.File_name(path);
        store.Open_RGB_File();
        std::vector<uint8_t> jpeg = Band_JPEG(W, H, 0);
        auto size = static_cast<int32_t>(jpeg.size());
        store.Append_Compressed_RGB_Frame(1, 2, 3, 4, size, jpeg.data(), 5);
        store.JPG_Sizes(900, 1300);
        store.Close_File();
        // These bytes are the state before the second segment, for the row that expects the file
        // left byte for byte as it was.
        std::vector<uint8_t> before = File_Bytes(path);

        store.File_name(path);
        store.Open_RGB_File();
        // Records of the second segment go after the existing record and do not overwrite it.
        store.Position_at_End();
        for (int32_t n = 0; n < row.frames; ++n)
            store.Append_Compressed_RGB_Frame(n, n, 40, 80, size, jpeg.data(), n);
        // With no records appended, sizes handed to JPG_Sizes still leave the header untouched, as
        // the first row expects.
        if (row.give_sizes) store.JPG_Sizes(row.given_smallest, row.given_largest);
        store.Close_File();
        EXPECT_EQ(store.File_num(), 0);
        std::vector<uint8_t> after = File_Bytes(path);
        // A header that was not rewritten has no changed counts to check.
        if (row.header_unchanged) {
            EXPECT_EQ(after, before);
            continue;
        }
        Counts c = Counts_Of(path);
        EXPECT_EQ(c.frames, 1 + row.frames);
        EXPECT_EQ(c.segments, 2);
        EXPECT_EQ(c.sample_size, N + 58);
        EXPECT_EQ(after.size(), 32016u + static_cast<size_t>(c.frames) * (N + 58));
        // Without JPG_Sizes, the range is expected to come from the size of the appended records
        // themselves.
        int32_t smallest = row.give_sizes ? row.given_smallest : size;
        int32_t largest = row.give_sizes ? row.given_largest : size;
        // The header range only widens. Given 1000 to 1100 it stays 900 to 1300, because min(900,
        // 1000) = 900 and max(1300, 1100) = 1300.
        EXPECT_EQ(c.smallest, std::min(900, smallest));
        EXPECT_EQ(c.largest, std::max(1300, largest));
    }
}

// One store records two heats of different record lengths: the length measured in the first heat is not
// written into the second, whose one-record segment measures none.
TEST_F(Store_test, a_record_length_measured_in_one_heat_is_not_written_into_the_next) {
    const int32_t W = 32, H = 16;
    std::vector<uint8_t> jpeg = Band_JPEG(W, H, 0);
    const auto size = static_cast<int32_t>(jpeg.size());
    cls_VideoFile_handler store;
    // The second heat's buffer is half the first's, so its records are 4058 bytes against 8058.
    struct Row { const char* name; int32_t buffer; int32_t frames; } rows[] = {{"long.kd3", 8000, 2}, {"short.kd3", 4000, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Make_Heat_File(store, Path(r.name), W, H, r.buffer);
        store.File_name(Path(r.name));
        store.Open_RGB_File();
        store.Position_at_End();
        for (int32_t n = 0; n < r.frames; ++n) store.Append_Compressed_RGB_Frame(n, n, 40, 80, size, jpeg.data(), n);
        // Sizes are given in both heats, so only the record length differs between what each heat
        // should store.
        store.JPG_Sizes(size, size);
        store.Close_File();
        Counts c = Counts_Of(Path(r.name));
        EXPECT_EQ(c.frames, r.frames);
        // For short.kd3 this is 4000 + 58 = 4058, not the 8058 measured in long.kd3.
        EXPECT_EQ(c.sample_size, r.buffer + 58);
    }
}

// A file whose name ends in ".KD3" is closed without header work (its suffix is not "kd3"); the records
// appended to it belong to it alone and are never counted into the header of the next heat the store closes.
TEST_F(Store_test, records_appended_to_a_file_closed_without_header_work_are_not_counted_into_the_next_heat) {
    const int32_t W = 32, H = 16, N = 4000;
    std::vector<uint8_t> jpeg = Band_JPEG(W, H, 0);
    const auto size = static_cast<int32_t>(jpeg.size());
    cls_VideoFile_handler store;
    const std::string upper = Path("upper.KD3"), next = Path("next.kd3");
    Make_Heat_File(store, upper, W, H, N);
    Make_Heat_File(store, next, W, H, N);
    // upper.KD3 gets 3 records and next.kd3 gets 1, through the same store, in that order.
    for (const auto& [path, frames] : {std::pair{upper, 3}, std::pair{next, 1}}) {
        SCOPED_TRACE(path);
        store.File_name(path);
        store.Open_RGB_File();
        store.Position_at_End();
        for (int32_t n = 0; n < frames; ++n) store.Append_Compressed_RGB_Frame(n, n, 40, 80, size, jpeg.data(), n);
        store.JPG_Sizes(size, size);
        store.Close_File();
    }
    // The raw header must count only next.kd3's own record. A count of 4 would mean upper.KD3's 3
    // records had been carried over.
    EXPECT_EQ(Frames_On_Disk(next), 1);
    // The count after opening must agree with the one on disk.
    EXPECT_EQ(Counts_Of(next).frames, 1);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Store_test, a_close_without_a_file_does_nothing_and_a_new_object_holds_none) {
    cls_VideoFile_handler store;
    EXPECT_EQ(store.File_num(), 0);
    EXPECT_EQ(store.File_name(), "");
    EXPECT_FALSE(store.Has_XML_header());
    EXPECT_EQ(store.Width(), 0);
    EXPECT_FALSE(store.File_Initiated());
    store.Close_File();
    EXPECT_EQ(store.File_num(), 0);
    // Only a lowercase "kd" suffix gives a header: "a.kd2" does, while "a.KD3", a name without an
    // extension and "a.avi" do not.
    for (auto [name, has] : {std::pair{"a.kd3", true}, {"a.KD3", false}, {"noext", false}, {"a.kd2", true}, {"a.avi", false}}) {
        store.File_name(name);
        EXPECT_EQ(store.Has_XML_header(), has) << name;
    }
}

TEST_F(Store_test, reading_frame_0_reads_frame_1_and_logs_it_and_an_open_of_few_frames_probes_nothing) {
    std::string path = Path("one.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, 32, 16, 8000);
    Append_Segment(store, path, 1, 1, 32, 16);
    store.File_name(path);
    store.Open_RGB_File();
    // After opening a one-record heat, no record has been read, unlike the six-frame heat, where
    // the opening leaves frame 6 current.
    EXPECT_EQ(store.Current_Frame(), 0);
    // Frame 0 is not a record: the read moves to frame 1 and writes a line to the event log.
    store.Read_RGB_sample(0, false);
    EXPECT_EQ(store.Current_Frame(), 1);
    EXPECT_EQ(store.KD3_Capture_mill(), Tick_Of(1));
    std::string log = [&] {
        std::vector<uint8_t> b = File_Bytes(Test_folder() + "/Vantorel_eventlog.txt");
        return std::string(b.begin(), b.end());
    }();
    // The log line names the requested and the actual frame number together with the file's path.
    EXPECT_NE(log.find("!!! FNum 0->1 File: " + path), std::string::npos) << log;
}

// The review and the capture console hold one heat with stores of their own, each with its copy of the
// header: the review's result must not be undone by the segment's end, nor the segment's counts by the result.
TEST_F(Store_test, a_heat_held_by_two_stores_keeps_the_results_of_one_and_the_counts_of_the_other) {
    const int32_t W = 32, H = 16, N = 8000;
    // This switch is global and must be turned off again at the end, or later tests would write
    // result records too.
    Module_Vantorel::Vantorel_Mode = true;  // headers with result records
    struct Row { const char* name; bool review_first; } rows[] = {{"review opened before the segment", true},
                                                                 {"review opened during the segment", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = Path(r.review_first ? "before.kd3" : "during.kd3");
        cls_VideoFile_handler capture, review;
        Make_Heat_File(capture, path, W, H, N);
        // The heat starts with one closed segment of frames 1 and 2. The capture store then
        // appends frame 3 as a second segment.
        Append_Segment(capture, path, 1, 2, W, H);
        const auto open_review = [&] {
            review.File_name(path);
            review.Open_RGB_File();
        };
        if (r.review_first) open_review();
        capture.File_name(path);
        capture.Open_RGB_File();
        capture.Position_at_End();
        const std::vector<uint8_t> jpeg = Band_JPEG(W, H, 3);
        capture.Append_Compressed_RGB_Frame(Local_Of(3), Tick_Of(3), 40, 80, static_cast<int32_t>(jpeg.size()),
                                            jpeg.data(), 503);
        if (!r.review_first) open_review();

        // Refused while the segment records, where it would be written only to be undone at its end.
        review.Heat_result(1, 2, 65000);
        EXPECT_THROW(review.Write_KD3_header(), VbError);
        // The segment is counted before the close, so the header written at the close holds 2
        // segments and 3 frames.
        capture.Add_Segment_num();
        capture.Close_File();
        // The review's copy lacks the segment now: refused until the heat is opened again.
        EXPECT_THROW(review.Write_KD3_header(), VbError);
        open_review();
        review.Heat_result(1, 2, 65000);
        review.Write_KD3_header();
        review.Close_File();

        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        // Frames and segments come from the capture store, and the result from the review store.
        // Each write kept what the other had written.
        EXPECT_EQ(reader.Header().Frames_no(), 3);
        EXPECT_EQ(reader.Header().Segments_no(), 2);
        EXPECT_EQ(reader.Heat_result(1, 2), 65000);
        reader.Close_File();
    }
    // Reset after both rows, so the mode is on for the whole of each row.
    Module_Vantorel::Vantorel_Mode = false;
}

TEST_F(Store_test, the_read_cache_outlives_a_close_and_the_next_opening_empties_it) {
    const std::string a = Path("a.kd3"), b = Path("b.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, a, 32, 16, 8000);
    Append_Segment(store, a, 1, 1, 32, 16);
    Make_Heat_File(store, b, 32, 16, 8000);
    Append_Segment(store, b, 7, 1, 32, 16);

    store.File_name(a);
    store.Open_RGB_File();
    store.Read_RGB_sample(1, true);
    EXPECT_EQ(store.KD3_Capture_mill(), Tick_Of(1));
    store.Close_File();
    // Closed, the record held still answers without a read.
    store.Read_RGB_sample(1, false);
    // The cached record belongs to heat a, frame 1.
    EXPECT_EQ(store.KD3_Capture_mill(), Tick_Of(1));

    store.File_name(b);
    store.Open_RGB_File();
    store.Read_RGB_sample(1, true);
    // Heat b's only record was written as frame 7. Reading Tick_Of(1) here would mean a's cached
    // record had been kept across the opening.
    EXPECT_EQ(store.KD3_Capture_mill(), Tick_Of(7));
    store.Close_File();
}

TEST_F(Store_test, opening_another_heat_over_an_open_segment_completes_that_segment_first) {
    // Reopening without a close would leave the first heat's segment uncounted in its header, with none
    // of its JPEG sizes, and count its frames in the second heat's.
    const std::string a = Path("a.kd3"), b = Path("b.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, a, 32, 16, 8000);
    Make_Heat_File(store, b, 32, 16, 8000);
    store.File_name(a);
    store.Open_RGB_File();
    store.Position_at_End();
    int32_t smallest = INT32_MAX, largest = 0;
    for (int32_t n = 1; n <= 3; ++n) {
        std::vector<uint8_t> jpeg = Band_JPEG(32, 16, n);
        const auto size = static_cast<int32_t>(jpeg.size());
        smallest = std::min(smallest, size);
        largest = std::max(largest, size);
        store.Append_Compressed_RGB_Frame(Local_Of(n), Tick_Of(n), 40, 80, size, jpeg.data(), n);
    }
    store.File_name(b);
    // Opening b while a's three appended records are still in an unclosed segment must first write
    // a's header with its frame count, segment and sizes.
    store.Open_RGB_File();
    store.Close_File();

    struct Row {
        std::string path;
        int32_t frames, segments, smallest, largest;
    } rows[] = {{a, 3, 1, smallest, largest}, {b, 0, 0, 99999999, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        cls_VideoFile_handler reader;
        reader.File_name(r.path);
        reader.Open_RGB_File();
        EXPECT_EQ(reader.KD3_Num_Frames(), r.frames);
        EXPECT_EQ(reader.Segments_Num(), r.segments);
        EXPECT_EQ(reader.Smallest_JPG(), r.smallest);
        EXPECT_EQ(reader.Largest_JPG(), r.largest);
        reader.Close_File();
    }
}

TEST_F(Store_test, frames_appended_right_after_the_opening_follow_the_records_already_there) {
    // A heat of one record: the opening reads no record, and an append must still not land on the header
    // or on that record.
    const std::string path = Path("one.kd3");
    cls_VideoFile_handler store;
    Make_Heat_File(store, path, 32, 16, 8000);
    // Before the new append, the heat holds a header and one record.
    Append_Segment(store, path, 1, 1, 32, 16);
    const std::vector<uint8_t> before = File_Bytes(path);
    store.File_name(path);
    store.Open_RGB_File();
    std::vector<uint8_t> jpeg = Band_JPEG(32, 16, 2);
    // The store appends with no Position_at_End first, straight after the opening.
    store.Append_Compressed_RGB_Frame(Local_Of(2), Tick_Of(2), 40, 80, static_cast<int32_t>(jpeg.size()), jpeg.data(), 2);
    store.Close_File();
    const std::vector<uint8_t> after = File_Bytes(path);
    // One more record of the same length doubles the data after the header. With N = 8000 the file
    // grows from 32016 + 8058 = 40074 bytes to 48132.
    ASSERT_EQ(after.size(), 2 * (before.size() - 32016) + 32016);
    // The first record must be unchanged, byte for byte.
    EXPECT_TRUE(std::equal(before.begin() + 32016, before.end(), after.begin() + 32016));
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    ASSERT_EQ(reader.KD3_Num_Frames(), 2);
    for (int32_t n = 1; n <= 2; ++n) {
        reader.Read_RGB_sample(n, false);
        EXPECT_EQ(reader.KD3_Capture_mill(), Tick_Of(n)) << n;
    }
    reader.Close_File();
}

TEST_F(Store_test, the_count_of_reduced_quality_frames_stops_at_the_largest_the_header_holds) {
    cls_VideoFile_handler store;
    // The header is created as an RGB header before its reduced-quality count is set.
    store.Header().rgb(true);
    store.Header().Create_Header();
    store.Header().JPG_Reduced_Qual_num(32760);
    store.Add_Reduced_Quality_num(5);
    EXPECT_EQ(store.Header().JPG_Reduced_Qual_num(), 32765);
    store.Add_Reduced_Quality_num(100);
    // The count stops at 32767 instead of reaching 32765 + 100 = 32865.
    EXPECT_EQ(store.Header().JPG_Reduced_Qual_num(), 32767);
}
