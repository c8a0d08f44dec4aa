// Trace records kept in the DV frames of kd2 files written here: points edited in the frame held and
// written back with it, every frame's record read, and edits the file could not keep refused.
#include "Dv_test_files.h"
#include "Older_test_files.h"
#include "store/Dv_format.h"

namespace {

class Trace_records : public Older_kind_test {
protected:
    // A kd2 file of `count` frames of one stream.
    std::string Kd2(int32_t count, const std::string& name = "trace.kd2") {
        const older_test::Frames clip = dv_test::Encode_Frames(count);
        std::vector<older_test::Frames> frames;
        for (const auto& f : clip) frames.push_back({f});
        const std::string path = Path(name);
        older_test::Make_KDR_File(path, frames);
        return path;
    }
    // The trace record of frame `frame` (from 1) as it lies in the file.
    dv::Trace_Record In_File(const std::string& path, int32_t frame) {
        const std::vector<uint8_t> bytes = File_Bytes(path);
        dv::Trace_Record r;
        const size_t at = dv::KDR_Data_Offset + static_cast<size_t>(frame - 1) * dv::Frame_Size + dv::Trace_Record_Offset;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), dv::Trace_Record_Length, r.bytes.begin());
        return r;
    }
};

TEST_F(Trace_records, A_point_of_the_field_shown_is_written_into_its_frame_and_read_back_for_every_frame) {
    const std::string path = Kd2(3);
    {
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(path, 0));
        Test_surface box(72, 58);
        // Clearing before any point writes 88 zero bytes: no id, length 0.
        store.Draw_RGB_Field(1, box);
        store.Clear_Trace_Data();
        EXPECT_EQ(In_File(path, 1).bytes, dv::Trace_Record{}.bytes);
        // Field 4 is the second field of frame 2: channel 3's X and Y at offsets 18 and 58.
        store.Draw_RGB_Field(4, box);
        store.Update_Trace_Data(3, 100, 200);
        EXPECT_EQ(store.Trace_X(3), 100);
        EXPECT_EQ(store.Trace_Y(3), 200);
        const dv::Trace_Record written = In_File(path, 2);
        EXPECT_EQ(std::string(written.bytes.begin(), written.bytes.begin() + 4), "KDTD");
        EXPECT_EQ(written.Length(), 87);
        EXPECT_EQ(written.Int16(18), 100);
        EXPECT_EQ(written.Int16(58), 200);
        // Field 5 is the first field of frame 3.
        store.Draw_RGB_Field(5, box);
        store.Update_Trace_Data(10, -7, 9);
        EXPECT_EQ(Error_Of([&] { store.Update_Trace_Data(11, 1, 1); }), vb::Err_Subscript);
        store.Close_File();
    }
    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(path, 0));
    // The array is read over the first fifty frames: a shorter file stops at its end, its frames read.
    EXPECT_EQ(Error_Of([&] { store.Read_Trace_Array(); }), vb::Err_Subscript);
    struct Row {
        int16_t channel;
        int32_t field;
        int16_t x, y;
    } rows[] = {{3, 4, 100, 200}, {3, 3, 0, 0}, {10, 5, -7, 9}, {10, 6, 0, 0}, {1, 1, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        int16_t x = -1, y = -1;
        store.Trace_Array_Coords(r.channel, r.field, x, y);
        EXPECT_EQ(x, r.x);
        EXPECT_EQ(y, r.y);
    }
    int16_t x = 0, y = 0;
    EXPECT_EQ(Error_Of([&] { store.Trace_Array_Coords(1, 7, x, y); }), vb::Err_Subscript);  // frame 4 of 3
    // Reading a frame takes its record from the array read.
    store.Read_Frame(2, 1);
    EXPECT_EQ(store.Current_Trace_Record().Int16(18), 100);
    // The picture of the frames is untouched by their trace records.
    Test_surface box(72, 58);
    store.Draw_RGB_Field(4, box);
    EXPECT_TRUE(store.Frame_available());
    EXPECT_NEAR(Pixel_At(store.Field_Image(), 360, 288).g, dv_test::Grey_Of(dv_test::Upper_Luma(1)), 6);
    store.Close_File();

    // Frame 3 cut short cannot be read: its record is zero, never the record of the frame before.
    std::vector<uint8_t> bytes = File_Bytes(path);
    bytes.resize(bytes.size() - 50000);
    older_test::Write_Bytes(path, bytes);
    cls_VideoFile_handler cut;
    ASSERT_TRUE(cut.Open_File(path, 0));
    ASSERT_EQ(cut.Num_Frames(), 3);
    EXPECT_EQ(Error_Of([&] { cut.Read_Trace_Array(); }), vb::Err_Subscript);
    for (const Row& r : {Row{3, 4, 100, 200}, Row{3, 6, 0, 0}, Row{10, 5, 0, 0}}) {
        SCOPED_TRACE(r.field);
        int16_t cx = -1, cy = -1;
        cut.Trace_Array_Coords(r.channel, r.field, cx, cy);
        EXPECT_EQ(cx, r.x);
        EXPECT_EQ(cy, r.y);
    }
}

// An AVI frame's chunk holds its header before the DV frame: the point lands in the frame's own record,
// where the reading finds it, and nowhere else in the chunk.
TEST_F(Trace_records, A_point_in_an_avi_frame_is_written_where_its_record_is_read) {
    const older_test::Frames clip = dv_test::Encode_Frames(2);
    const std::string path = Path("trace.avi");
    dv_test::Mux(path, "avi", clip);
    const std::vector<uint8_t> before = File_Bytes(path);
    // Frame 2's data: after the second video chunk's header of the movie list.
    const size_t first = older_test::Find(before, "00dc", older_test::Find(before, "movi"));
    const size_t data = older_test::Find(before, "00dc", first + 8) + 8;
    ASSERT_LE(data + clip[1].size(), before.size());
    ASSERT_TRUE(std::equal(clip[1].begin(), clip[1].end(), before.begin() + static_cast<std::ptrdiff_t>(data)));
    {
        cls_VideoFile_handler store;
        ASSERT_TRUE(older_test::Open_Older(store, path));
        Test_surface box(72, 58);
        store.Draw_RGB_Field(4, box);
        ASSERT_TRUE(store.Frame_available());
        store.Update_Trace_Data(3, 100, 200);
        store.Close_File();
    }
    const std::vector<uint8_t> after = File_Bytes(path);
    ASSERT_EQ(after.size(), before.size());
    const size_t record = data + dv::Trace_Record_Offset;
    EXPECT_EQ(std::string(after.begin() + static_cast<std::ptrdiff_t>(record), after.begin() + static_cast<std::ptrdiff_t>(record + 4)),
              "KDTD");
    for (size_t at = 0; at < after.size(); ++at) {
        if (at < record || at >= record + dv::Trace_Record_Length) {
            ASSERT_EQ(after[at], before[at]) << at;
        }
    }
    cls_VideoFile_handler store;
    ASSERT_TRUE(older_test::Open_Older(store, path));
    store.Read_Frame(2, 1);
    store.Read_Trace_Data();
    EXPECT_EQ(store.Trace_Read_Record().Int16(18), 100);
    EXPECT_EQ(store.Trace_Read_Record().Int16(58), 200);
}

// Outside the built program a frame written back is checked for the DV header's first bytes.
TEST_F(Trace_records, A_frame_written_back_without_the_DV_header_bytes_is_noted) {
    const std::string kd2 = Kd2(2);
    std::vector<uint8_t> bytes = File_Bytes(kd2);
    bytes[dv::KDR_Data_Offset + 1] = 6;  // frame 1 begins 31, 6
    older_test::Write_Bytes(kd2, bytes);
    older_test::Frames clip = dv_test::Encode_Frames(2);
    clip[0][1] = 6;
    dv_test::Mux(Path("clip.avi"), "avi", clip);
    Test_surface box(72, 58);
    for (const std::string& path : {kd2, Path("clip.avi")})
        for (const auto& [frame, noted] : {std::pair{2, false}, std::pair{1, true}}) {
            SCOPED_TRACE(path + " frame " + std::to_string(frame));
            cls_VideoFile_handler store;
            ASSERT_TRUE(older_test::Open_Older(store, path));
            store.Draw_RGB_Field(2 * frame, box);
            ASSERT_TRUE(store.Frame_available());
            Module_Vantorel::Debug_Stop = false;
            store.Clear_Trace_Data();
            EXPECT_EQ(Module_Vantorel::Debug_Stop, noted);
            Module_Vantorel::Debug_Stop = false;
        }
}

TEST_F(Trace_records, Edits_that_the_file_would_not_keep_are_refused) {
    const std::string kd2 = Kd2(2);
    const older_test::Frames clip = dv_test::Encode_Frames(2);
    std::vector<uint8_t> raw = clip[0];
    raw.insert(raw.end(), clip[1].begin(), clip[1].end());
    older_test::Write_Bytes(Path("clip.dv"), raw);
    Test_surface box(72, 58);
    {
        SCOPED_TRACE("no frame held yet");
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(kd2, 0));
        EXPECT_EQ(Error_Of([&] { store.Update_Trace_Data(1, 5, 5); }), vb::Err_Invalid_Call);
    }
    {
        SCOPED_TRACE("a raw DV file, whose frames are never written back");
        const std::vector<uint8_t> before = File_Bytes(Path("clip.dv"));
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(Path("clip.dv"), 0));
        store.Draw_RGB_Field(1, box);
        EXPECT_EQ(Error_Of([&] { store.Update_Trace_Data(1, 5, 5); }), vb::Err_Invalid_Call);
        EXPECT_EQ(Error_Of([&] { store.Clear_Trace_Data(); }), vb::Err_Invalid_Call);
        store.Close_File();
        EXPECT_EQ(File_Bytes(Path("clip.dv")), before);
    }
    {
        // The field shown stays, but its frame's read failed: a point taken then would reach no file.
        SCOPED_TRACE("a frame that could not be read");
        const std::string cut = Kd2(3, "cut.kd2");
        std::vector<uint8_t> bytes = File_Bytes(cut);
        bytes.resize(bytes.size() - 50000);
        older_test::Write_Bytes(cut, bytes);
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(cut, 0));
        store.Draw_RGB_Field(4, box);
        store.Update_Trace_Data(1, 7, 8);
        store.Read_Frame(3, 1);
        ASSERT_FALSE(store.Frame_available());
        EXPECT_EQ(Error_Of([&] { store.Update_Trace_Data(1, 5, 5); }), vb::Err_Invalid_Call);
        EXPECT_EQ(store.Trace_X(1), 7);
        EXPECT_EQ(store.Trace_Y(1), 8);
        store.Close_File();
        const std::vector<uint8_t> after = File_Bytes(cut);
        EXPECT_EQ(In_File(cut, 2).Int16(10), 7);
        EXPECT_TRUE(std::equal(after.begin() + static_cast<std::ptrdiff_t>(dv::KDR_Data_Offset + 2 * dv::Frame_Size), after.end(),
                               bytes.begin() + static_cast<std::ptrdiff_t>(dv::KDR_Data_Offset + 2 * dv::Frame_Size)));
    }
    {
        SCOPED_TRACE("a field number that is no field of a frame leaves the record as it was");
        const dv::Trace_Record before = In_File(kd2, 1);
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(kd2, 0));
        store.Read_Frame(1, 1);
        EXPECT_EQ(Error_Of([&] { store.Update_Trace_Data(1, 5, 5); }), vb::Err_Subscript);
        store.Close_File();
        EXPECT_EQ(In_File(kd2, 1).bytes, before.bytes);
    }
}

}  // namespace
