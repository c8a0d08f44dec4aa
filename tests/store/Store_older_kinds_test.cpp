// The older capture file kinds written here with libavcodec's DV encoder and libavformat's muxers (dv,
// avi) or laid out around its frames (kd1, kd2, sdv): opened by suffix, every frame read with its
// time, fields drawn, and damaged or lying files refused or read as "frame unavailable".
#include "Dv_test_files.h"
#include "Older_test_files.h"
#include "Store_test_support.h"
#include "store/Dv_format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

using dv_test::Grey_Of;
using dv_test::Lower_Luma;
using dv_test::Upper_Luma;
using older_test::Find;
using older_test::Frames;
using older_test::Get32;
using older_test::Make_KDR_File;
using older_test::Put32;
using older_test::Write_Bytes;

// Capture times of the recorded kinds: frame k (from 1) 40 ms apart, 7 ms after the grid.
int32_t Recorded_Time(int32_t k) { return 5000000 + 40 * (k - 1) + 7; }

// DV frames with their extra data: frame k + 1 of stream s + 1 shows clip frame k + 3 * s.
std::vector<Frames> Recorded_Frames(int32_t count, int32_t streams) {
    const Frames clip = dv_test::Encode_Frames(count + 3 * (streams - 1));
    std::vector<Frames> out(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k)
        for (int32_t s = 0; s < streams; ++s) {
            std::vector<uint8_t> frame = clip[static_cast<size_t>(k + 3 * s)];
            dv_test::Put_Extra_Data(frame, Recorded_Time(k + 1), 4999000, "frame " + std::to_string(k + 1));
            out[static_cast<size_t>(k)].push_back(std::move(frame));
        }
    return out;
}

// An sdv file: the DV file header record, then the frames of its one stream.
void Make_SDV_File(const std::string& path, const std::vector<Frames>& frames, int32_t claimed_frames = -1) {
    dv::DV_File_Header record;
    record.Magic("PKDV");
    record.Data_Offset(dv::DV_File_Header_Length);
    record.Streams(1);
    record.Frames(claimed_frames >= 0 ? claimed_frames : static_cast<int32_t>(frames.size()));
    record.Selection_Start(3);
    std::vector<uint8_t> bytes(record.Bytes().begin(), record.Bytes().end());
    for (const Frames& f : frames) bytes.insert(bytes.end(), f[0].begin(), f[0].end());
    Write_Bytes(path, bytes);
}

class Older_kinds : public Older_kind_test {};

// Every kind, every frame: the count, the geometry, the frame's time and both of its fields.
TEST_F(Older_kinds, Every_kind_opens_by_suffix_and_reads_each_frame_with_its_time_and_fields) {
    constexpr int32_t count = 4;
    const Frames clip = dv_test::Encode_Frames(count);
    const Frames ntsc_clip = dv_test::Encode_Frames(count, true);
    dv_test::Mux(Path("clip.dv"), "dv", clip);
    dv_test::Mux(Path("ntsc.dv"), "dv", ntsc_clip, true);
    dv_test::Mux(Path("clip.avi"), "avi", clip);
    const std::vector<Frames> recorded = Recorded_Frames(count, 1);
    Make_KDR_File(Path("heat.kd2"), recorded);
    Make_KDR_File(Path("heat.kd1"), recorded);
    Make_SDV_File(Path("heat.sdv"), recorded);

    struct Row {
        std::string name;
        int16_t height;
        int16_t mill_per_frame;
        bool recorded_times;
        int16_t step;  // mill_per_frame: the kinds shown field by field give a field's time
    } rows[] = {
        {"clip.dv", 576, 40, false, 40}, {"ntsc.dv", 480, 33, false, 33}, {"clip.avi", 576, 40, false, 20},
        {"heat.kd2", 576, 40, true, 20}, {"heat.kd1", 576, 40, true, 20},  {"heat.sdv", 576, 40, true, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        cls_VideoFile_handler store;
        ASSERT_TRUE(older_test::Open_Older(store, Path(r.name)));
        EXPECT_EQ(store.Num_Frames(), count);
        EXPECT_EQ(store.KD3_Num_fields(), 2 * count);
        EXPECT_EQ(store.Width(), 720);
        EXPECT_EQ(store.Height(), r.height);
        EXPECT_EQ(store.mill_per_frame(), r.step);
        // NTSC's 33 ms a frame stands for 30000/1001 frames a second: frame times follow the exact rate.
        const auto span = [&](int32_t frames) {
            return r.mill_per_frame == 33 ? static_cast<int32_t>(std::lround(frames * 1001.0 / 30)) : frames * r.mill_per_frame;
        };
        // The clip length is what Open_File makes of the frame length; an AVI file it does not open.
        EXPECT_EQ(store.Clip_length(), r.name == "clip.avi" ? 0 : count * r.mill_per_frame);
        EXPECT_EQ(store.Frame_Rate(), r.name == "clip.avi" ? 0 : r.mill_per_frame == 33 ? 30 : 25);
        EXPECT_EQ(store.num_Fields_Gross(), r.name.find(".kd") != std::string::npos ? 2 * count : 0);
        // Only the kinds that carry header text have a header of this program; the others have none.
        EXPECT_EQ(store.is_Vantorel(), r.name.find(".kd") != std::string::npos);
        Test_surface box(720, r.height);
        for (int32_t k = 1; k <= count; ++k) {
            SCOPED_TRACE(k);
            // Field 2k - 1 is the lower field, the first in time in DV; field 2k the upper one.
            store.Draw_RGB_Field(2 * k - 1, box);
            ASSERT_TRUE(store.Frame_available());
            const auto grey = [](int32_t luma) {
                const auto g = static_cast<uint8_t>(Grey_Of(luma));
                return Bgr{g, g, g};
            };
            EXPECT_TRUE(Near(Pixel_At(store.Field_Image(), 360, 201), grey(Lower_Luma(k - 1)), 12));
            EXPECT_TRUE(Near(Pixel_At(store.Field_Image(), 360, 100), grey(Lower_Luma(k - 1)), 12));
            store.Draw_RGB_Field(2 * k, box);
            EXPECT_TRUE(Near(Pixel_At(store.Field_Image(), 360, 100), grey(Upper_Luma(k - 1)), 12));
            EXPECT_EQ(store.KD3_Capture_mill(), r.recorded_times ? Recorded_Time(k) : span(k - 1));
            EXPECT_EQ(store.Capture_HDMI_events(), k - 1);
            if (r.recorded_times) {
                EXPECT_EQ(store.Rounded_Capture_Time(), Recorded_Time(k) - 7 - 10);
            }
        }
        store.Close_File();
        EXPECT_FALSE(store.File_open());
        EXPECT_EQ(store.Num_Frames(), 0);
    }
}

// DV frames hold two fields a field-time apart: the DV kinds open with the interlace flag False, and
// still the second field of a frame is shown at its own time and not at the time of its frame.
TEST_F(Older_kinds, Each_field_of_a_DV_kind_is_shown_at_its_own_time) {
    const Frames clip = dv_test::Encode_Frames(2);
    dv_test::Mux(Path("fields.dv"), "dv", clip);
    dv_test::Mux(Path("fields_ntsc.dv"), "dv", dv_test::Encode_Frames(2, true), true);
    const std::vector<Frames> recorded = Recorded_Frames(2, 1);
    Make_KDR_File(Path("fields.kd2"), recorded);
    Make_SDV_File(Path("fields.sdv"), recorded);
    struct Row {
        std::string name;
        int16_t height;
        float field_times[3];  // fields 1, 2 and 3
    } rows[] = {
        {"fields.dv", 576, {0, 20, 40}},
        {"fields_ntsc.dv", 480, {0, 17, 33}},  // 1001/60 ms a field
        {"fields.kd2", 576, {0, 20, 40}},
        {"fields.sdv", 576, {0, 20, 40}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(Path(r.name), 0));
        EXPECT_FALSE(store.Interlaced());
        Test_surface box(720, r.height);
        for (int32_t field = 1; field <= 3; ++field) {
            store.Draw_RGB_Field(field, box);
            EXPECT_EQ(store.Player_Effective_Time(), r.field_times[field - 1]) << "field " << field;
        }
    }
}

TEST_F(Older_kinds, Frames_of_a_multi_stream_file_lie_interleaved_by_stream) {
    const std::vector<Frames> recorded = Recorded_Frames(3, 2);
    Make_KDR_File(Path("two.kd2"), recorded);
    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(Path("two.kd2"), 0));
    EXPECT_EQ(store.Num_Video_streams(), 2);
    EXPECT_EQ(store.Num_Frames(), 3);
    EXPECT_EQ(store.num_Calculated_frames(), 6);
    store.Read_Frame(3, 2);
    ASSERT_TRUE(store.Frame_available());
    EXPECT_EQ(std::memcmp(store.Frame_address(), recorded[2][1].data(), dv::Frame_Size), 0);
    EXPECT_EQ(store.Capture_mill_time(), Recorded_Time(3));
    EXPECT_EQ(store.Read_Comment(), "frame 3");
    // A wanted frame past the last reads the last.
    store.Read_Frame(1000, 1);
    EXPECT_EQ(store.Frame_in_store(), 3);
    EXPECT_EQ(std::memcmp(store.Frame_address(), recorded[2][0].data(), dv::Frame_Size), 0);

    // Both streams side by side: 360 x 576 and 360 x 480 give 720 x 576.
    store.Header().Selection_Rectangle(1, "r", 360);
    store.Header().Selection_Rectangle(1, "b", 576);
    store.Header().Selection_Rectangle(2, "r", 360);
    store.Header().Selection_Rectangle(2, "b", 480);
    store.Read_Stream_Info();
    store.Set_Multi_Stream_Size();
    EXPECT_EQ(store.Width(), 720);
    EXPECT_EQ(store.Height(), 576);
    EXPECT_EQ(store.stream_from_pos(2), 2);
    EXPECT_EQ(store.stream_from_pos(4), 0);
}

// A read finds its frame by arithmetic alone: a stream number past the file's streams reads the frame that
// lies there, and a frame number below 1 lies before the first frame. In the built program a failed read
// ends silently; elsewhere its error reaches the caller.
TEST_F(Older_kinds, A_frame_read_goes_where_its_numbers_point_and_fails_before_the_first_frame) {
    const std::vector<Frames> recorded = Recorded_Frames(2, 2);
    Make_KDR_File(Path("two.kd2"), recorded);
    cls_VideoFile_handler store;
    EXPECT_EQ(Error_Of([&] { store.Read_Frame(1, 1); }), 52);
    ASSERT_TRUE(store.Open_File(Path("two.kd2"), 0));
    // Stream 3 of frame 1 is where stream 1 of frame 2 lies.
    store.Read_Frame(1, 3);
    ASSERT_TRUE(store.Frame_available());
    EXPECT_EQ(std::memcmp(store.Frame_address(), recorded[1][0].data(), dv::Frame_Size), 0);
    EXPECT_EQ(store.Frame_in_store(), 1);
    EXPECT_EQ(store.Last_Drawn_Stream(), 3);
    EXPECT_EQ(store.Capture_mill_time(), Recorded_Time(2));
    store.Read_Frame(2, 2);
    EXPECT_EQ(store.Last_Drawn_Stream(), 2);
    for (int32_t before_first : {0, -1}) {
        SCOPED_TRACE(before_first);
        EXPECT_EQ(Error_Of([&] { store.Read_Frame(before_first, 1); }), 63);
        EXPECT_FALSE(store.Frame_available());
        store.Read_Frame(2, 1);
        Module_Vantorel::Is_Compiled = true;
        store.Read_Frame(before_first, 1);
        EXPECT_FALSE(store.Frame_available());
        Module_Vantorel::Is_Compiled = false;
    }
    store.Close_File();
    Module_Vantorel::Is_Compiled = true;
    store.Read_Frame(1, 1);
    Module_Vantorel::Is_Compiled = false;
    EXPECT_TRUE(reports.empty());
}

// Only kd1 and kd2 frames give their extra data to a frame read: an sdv frame's stays unread.
TEST_F(Older_kinds, A_frame_read_takes_the_extra_data_of_kd_frames_only) {
    const std::vector<Frames> recorded = Recorded_Frames(2, 1);
    Make_KDR_File(Path("heat.kd2"), recorded);
    Make_SDV_File(Path("heat.sdv"), recorded);
    for (const auto& [name, time] : {std::pair{"heat.kd2", Recorded_Time(2)}, std::pair{"heat.sdv", 0}}) {
        SCOPED_TRACE(name);
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(Path(name), 0));
        store.Read_Frame(2, 1);
        ASSERT_TRUE(store.Frame_available());
        EXPECT_EQ(store.Capture_mill_time(), time);
    }
}

// An index entry of length 0 (a frame the recorder dropped) ends the read: the frame held stays.
TEST_F(Older_kinds, An_avi_frame_whose_chunk_is_empty_leaves_the_frame_held) {
    const Frames clip = dv_test::Encode_Frames(3);
    dv_test::Mux(Path("clip.avi"), "avi", clip);
    std::vector<uint8_t> avi = File_Bytes(Path("clip.avi"));
    const size_t idx1 = Find(avi, "idx1");
    ASSERT_LT(idx1, avi.size());
    size_t entry = idx1 + 8;
    for (int32_t video = 0; entry < avi.size(); entry += 16)
        if (std::string(avi.begin() + static_cast<std::ptrdiff_t>(entry), avi.begin() + static_cast<std::ptrdiff_t>(entry + 4)) == "00dc" &&
            ++video == 2)
            break;
    ASSERT_LT(entry, avi.size());
    Put32(avi, entry + 12, 0);
    Write_Bytes(Path("dropped.avi"), avi);
    cls_VideoFile_handler store;
    ASSERT_TRUE(older_test::Open_Older(store, Path("dropped.avi")));
    store.Read_Frame(1, 1);
    ASSERT_TRUE(store.Frame_available());
    store.Read_Frame(2, 1);
    EXPECT_EQ(store.Frame_in_store(), 1);
    EXPECT_FLOAT_EQ(store.Player_Time(), 0);
    EXPECT_EQ(std::memcmp(store.Frame_address(), clip[0].data(), dv::Frame_Size), 0);
    store.Read_Frame(3, 1);
    ASSERT_TRUE(store.Frame_available());
    EXPECT_EQ(store.Frame_in_store(), 3);
    EXPECT_EQ(std::memcmp(store.Frame_address(), clip[2].data(), dv::Frame_Size), 0);
}

TEST_F(Older_kinds, Appended_frames_are_counted_in_the_header_and_a_comment_is_written_into_its_frame) {
    std::vector<Frames> recorded = Recorded_Frames(3, 1);
    Make_KDR_File(Path("heat.kd2"), {recorded[0], recorded[1]});
    {
        cls_VideoFile_handler store;
        store.File_name(Path("heat.kd2"));
        store.Append_DV_frame(recorded[2][0].data());
        store.Close_File();
    }
    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(Path("heat.kd2"), 0));
    EXPECT_EQ(store.Header().Frames_no(), 3);
    EXPECT_EQ(store.Num_Frames(), 3);
    store.Read_Frame(2, 1);
    store.Write_comment(std::string(100, 'c'));
    store.Close_File();
    ASSERT_TRUE(store.Open_File(Path("heat.kd2"), 0));
    store.Read_Frame(2, 1);
    EXPECT_EQ(store.Read_Comment(), std::string(80, 'c'));
    EXPECT_EQ(store.Capture_mill_time(), Recorded_Time(2));
    store.Read_Frame(3, 1);
    EXPECT_EQ(store.Read_Comment(), "frame 3");
}

TEST_F(Older_kinds, The_extra_data_of_the_frame_read_last_outlives_its_file_and_the_next_file_is_searched_anew) {
    std::vector<Frames> recorded = Recorded_Frames(2, 1);
    const auto put16 = [](std::vector<uint8_t>& frame, size_t at, int16_t value) {
        frame[at] = static_cast<uint8_t>(value & 0xFF);
        frame[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    };
    const size_t record = 12083;  // where Recorded_Frames puts it
    put16(recorded[1][0], record + 164, -1);  // from the linear buffer
    put16(recorded[1][0], record + 166, 7);   // lap count
    put16(recorded[1][0], record + 170, 2);   // camera
    Make_KDR_File(Path("heat.kd2"), recorded);
    // Another heat whose first marker lies elsewhere.
    std::vector<Frames> other = Recorded_Frames(1, 1);
    dv_test::Put_Extra_Data(other[0][0], 5000, 0, "other heat", 2000);
    Make_KDR_File(Path("other.kd2"), other);

    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(Path("heat.kd2"), 0));
    store.Read_Frame(2, 1);
    store.Close_File();
    EXPECT_EQ(store.DV_Extra_Data().Marker(), "SSCD");
    EXPECT_EQ(store.Read_Comment(), "frame 2");
    EXPECT_EQ(store.Lap_Count(), 7);
    EXPECT_EQ(store.Zelv_Camera(), 2);
    EXPECT_TRUE(store.Linear_buffer());

    ASSERT_TRUE(store.Open_File(Path("other.kd2"), 0));
    EXPECT_EQ(store.Read_Comment(), "frame 2");  // nothing read from this file yet
    store.Read_Frame(1, 1);
    EXPECT_EQ(store.Read_Comment(), "other heat");
    EXPECT_EQ(store.Lap_Count(), 0);
    EXPECT_FALSE(store.Linear_buffer());
}

TEST_F(Older_kinds, A_header_rewrite_keeps_the_frames_and_a_text_too_long_for_the_header_area_is_refused) {
    Make_KDR_File(Path("heat.kd2"), Recorded_Frames(2, 1));
    const std::vector<uint8_t> before = File_Bytes(Path("heat.kd2"));
    const std::vector<uint8_t> frames_before(before.begin() + dv::KDR_End_Mark_Offset, before.end());
    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(Path("heat.kd2"), 0));
    store.Event_name("Regatta");
    store.File_comment1(std::string(120000, 'x'));
    EXPECT_EQ(Error_Of([&] { store.Write_XML_Header(); }), vb::Err_Invalid_Call);
    store.Close_File();
    const std::vector<uint8_t> after = File_Bytes(Path("heat.kd2"));
    EXPECT_TRUE(std::equal(frames_before.begin(), frames_before.end(), after.begin() + dv::KDR_End_Mark_Offset));
    ASSERT_TRUE(store.Open_File(Path("heat.kd2"), 0));
    EXPECT_EQ(store.Event_name(), "Regatta");
}

// A frame that cannot be read whole shows the "frame unavailable" picture with no time, never the
// frame drawn before it.
TEST_F(Older_kinds, A_damaged_frame_reads_as_unavailable_and_never_as_the_frame_before) {
    const Frames clip = dv_test::Encode_Frames(3);
    dv_test::Mux(Path("clip.avi"), "avi", clip);
    std::vector<uint8_t> avi = File_Bytes(Path("clip.avi"));
    // The index's second entry points past the end of the file; the third names a chunk of another id.
    const size_t idx1 = Find(avi, "idx1");
    Put32(avi, idx1 + 8 + 16 + 8, 0x7FFFFFF0);
    const size_t first_chunk = Find(avi, "00dc", Find(avi, "movi"));
    const size_t third_chunk = first_chunk + 2 * (8 + dv::Frame_Size);
    std::memcpy(&avi[third_chunk], "01wb", 4);
    Write_Bytes(Path("broken.avi"), avi);

    std::vector<uint8_t> dv;
    for (const auto& f : clip) dv.insert(dv.end(), f.begin(), f.end());
    std::fill(dv.begin() + dv::Frame_Size, dv.begin() + dv::Frame_Size + 1000, uint8_t{0});  // frame 2 lost its header
    dv.resize(dv.size() - 50000);                                                               // frame 3 cut short
    Write_Bytes(Path("broken.dv"), dv);

    // A kd2 file damaged the same way: frame 3 ends before its extra data, where frame 2's still lies in
    // the buffer the read fills.
    Make_KDR_File(Path("broken.kd2"), Recorded_Frames(3, 1));
    std::vector<uint8_t> kd2 = File_Bytes(Path("broken.kd2"));
    const size_t frames_at = Get32(kd2, 4);
    std::fill_n(kd2.begin() + static_cast<std::ptrdiff_t>(frames_at + dv::Frame_Size), 1000, uint8_t{0});
    kd2.resize(frames_at + 2 * dv::Frame_Size + 10000);
    Write_Bytes(Path("broken.kd2"), kd2);

    for (const char* name : {"broken.avi", "broken.dv", "broken.kd2"}) {
        SCOPED_TRACE(name);
        cls_VideoFile_handler store;
        ASSERT_TRUE(older_test::Open_Older(store, Path(name)));
        ASSERT_EQ(store.Num_Frames(), 3);
        Test_surface box(720, 576);
        store.Draw_RGB_Field(1, box);
        ASSERT_TRUE(store.Frame_available());
        for (int32_t field : {3, 5}) {
            store.Draw_RGB_Field(field, box);
            EXPECT_FALSE(store.Frame_available());
            EXPECT_EQ(store.KD3_Capture_mill(), 0);
            EXPECT_EQ(store.Capture_mill_time(), 0);
            // The grey of the unavailable picture, not frame 1's lower field.
            EXPECT_TRUE(Near(Pixel_At(store.Frame_Image(), 5, 5), {0x80, 0x80, 0x80}, 0));
        }
    }
}

// An AVI file whose index names no video chunk is not opened, and says so.
TEST_F(Older_kinds, An_avi_file_without_video_index_entries_is_not_opened) {
    const Frames clip = dv_test::Encode_Frames(2);
    dv_test::Mux(Path("clip.avi"), "avi", clip);
    std::vector<uint8_t> avi = File_Bytes(Path("clip.avi"));
    const size_t idx1 = Find(avi, "idx1");
    Put32(avi, idx1 + 4, 0);  // an index of no entries
    Write_Bytes(Path("noindex.avi"), avi);
    cls_VideoFile_handler store;
    Test_dialogs::Instance().Answer(ui::vbOK);
    EXPECT_FALSE(older_test::Open_Older(store, Path("noindex.avi")));
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
              std::vector<std::string>{"File: " + Path("noindex.avi") + Module_Vantorel::Program_Name +
                                       "  found no AVI index! "});
    EXPECT_FALSE(store.File_open());
}

// Sizes an older file gives are held to what a capture file may have: an AVI header that claims a huge
// picture is refused before anything is made at that size, and a JPEG frame whose SOF gives another size
// than the file's is no frame of it.
TEST_F(Older_kinds, Sizes_an_older_file_gives_are_bounded_like_a_capture_files) {
    const std::vector<uint8_t> good = Band_JPEG(64, 48, 1);
    std::vector<uint8_t> tall = Band_JPEG(64, 48, 2);
    size_t at = 0;  // the SOF0 marker: length, precision, height, width
    while (at + 1 < tall.size() && !(tall[at] == 0xFF && tall[at + 1] == 0xC0)) ++at;
    ASSERT_LT(at + 9, tall.size());
    tall[at + 5] = 0xFF;  // height 65535
    tall[at + 6] = 0xFF;
    tall[at + 7] = 0;  // width 8
    tall[at + 8] = 8;
    dv_test::Mux_Jpeg_Avi(Path("clip.avi"), {good, tall, good}, 64, 48);
    dv_test::Mux_Jpeg_Avi(Path("huge.avi"), {good}, 20000, 20000);

    Test_dialogs::Instance().Answer(ui::vbOK);
    {
        cls_VideoFile_handler store;
        EXPECT_FALSE(older_test::Open_Older(store, Path("huge.avi")));
        EXPECT_FALSE(store.File_open());
    }
    ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt,
              "File: " + Path("huge.avi") + " gives a frame size of 20000 x 20000 pixels; a capture file's frames are "
              "1 to 4096 pixels a side");

    cls_VideoFile_handler store;
    ASSERT_TRUE(older_test::Open_Older(store, Path("clip.avi")));
    ASSERT_EQ(store.Num_Frames(), 3);
    Module_Vantorel::Is_Compiled = true;
    for (int32_t frame : {1, 2, 3}) {
        SCOPED_TRACE(frame);
        store.Read_RGB_sample(frame, true);
        EXPECT_EQ(store.Frame_available(), frame != 2);
        EXPECT_EQ(store.Frame_Image().Width(), 64);
        EXPECT_EQ(store.Frame_Image().Height(), 48);
        Test_surface box(64, 48);
        store.Draw_RGB_Field(2 * frame - 1, box);
        EXPECT_EQ(store.Frame_available(), frame != 2);
    }
    EXPECT_TRUE(reports.empty());
}

// Lengths, counts and offsets the file gives are checked before they are used.
TEST_F(Older_kinds, Headers_that_claim_more_than_the_file_holds_are_refused_or_cut_to_the_file) {
    const std::vector<Frames> recorded = Recorded_Frames(2, 1);
    Make_KDR_File(Path("good.kd2"), recorded);
    const std::vector<uint8_t> good = File_Bytes(Path("good.kd2"));

    std::vector<uint8_t> long_text = good;
    Put32(long_text, 12, 0x7FFFFFFF);
    Write_Bytes(Path("long_text.kd2"), long_text);
    std::vector<uint8_t> bad_text = good;
    std::fill_n(bad_text.begin() + dv::KDR_XML_Offset, 8, uint8_t{'<'});
    Write_Bytes(Path("bad_text.kd2"), bad_text);
    std::vector<uint8_t> far_frames = good;
    Put32(far_frames, 4, 0x40000000);
    Write_Bytes(Path("far_frames.kd2"), far_frames);
    Make_SDV_File(Path("many.sdv"), recorded, 1000000);
    std::vector<uint8_t> streams = File_Bytes(Path("many.sdv"));
    Put32(streams, 28, 40000);
    Write_Bytes(Path("streams.sdv"), streams);
    Write_Bytes(Path("zeros.dv"), std::vector<uint8_t>(5000, 0));
    // kd1 and kd2 header texts whose frame count the frame area cannot hold (the last frame of "cut.kd1",
    // two streams a frame number, ends 1000 bytes short: it still begins in the file).
    Make_KDR_File(Path("many.kd2"), recorded);
    Make_KDR_File(Path("negative.kd2"), recorded);
    Make_KDR_File(Path("cut.kd1"), Recorded_Frames(3, 2));
    for (const auto& [name, claimed] : {std::pair{"many.kd2", 1000}, std::pair{"negative.kd2", -4}, std::pair{"cut.kd1", 7}}) {
        cls_VideoFile_handler writer;
        ASSERT_TRUE(writer.Open_File(Path(name), 0));
        writer.Header().Frames_no(claimed);
        writer.Write_XML_Header();
    }
    std::filesystem::resize_file(Path("cut.kd1"), std::filesystem::file_size(Path("cut.kd1")) - 1000);

    Module_Vantorel::Is_Compiled = true;
    struct Row {
        std::string name;
        bool opens;
        int32_t frames;
    } rows[] = {
        {"long_text.kd2", false, 0}, {"bad_text.kd2", false, 0}, {"far_frames.kd2", false, 0}, {"many.sdv", true, 2},
        {"streams.sdv", false, 0},   {"zeros.dv", false, 0},       {"many.kd2", true, 2},         {"negative.kd2", true, 0},
        {"cut.kd1", true, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Test_dialogs::Instance().Reset();
        if (!r.opens) Test_dialogs::Instance().Answer(ui::vbOK);
        cls_VideoFile_handler store;
        EXPECT_EQ(store.Open_File(Path(r.name), 0), r.opens);
        EXPECT_EQ(store.File_open(), r.opens);
        EXPECT_EQ(store.Num_Frames(), r.frames);
        if (r.opens) EXPECT_EQ(store.Num_fields(), 2 * r.frames);
        if (!r.opens) {
            ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
            EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt.rfind("File: " + Path(r.name) + " Open error!", 0), 0u);
        }
    }
    // A header text that does not parse leaves an empty document, which has no stream count to give.
    Test_dialogs::Instance().Reset();
    Test_dialogs::Instance().Answer(ui::vbOK);
    cls_VideoFile_handler store;
    EXPECT_FALSE(store.Open_File(Path("bad_text.kd2"), 0));
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
              std::vector<std::string>{"File: " + Path("bad_text.kd2") +
                                       " Open error! \r\n91 Object variable or With block variable not set"});
    // Besides the boxes, the header read reports the text length it refused; the open then finds no
    // header record to go on from.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].location, "Get_KDR_header of Class Module cls_VideoFile_handler");
    EXPECT_EQ(reports[0].number, vb::Err_Subscript);
}

TEST_F(Older_kinds, A_kd2_file_whose_header_names_no_stream_is_not_opened) {
    Make_KDR_File(Path("heat.kd2"), Recorded_Frames(1, 1));
    {
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(Path("heat.kd2"), 0));
        store.Header().Streams_no(0);
        store.Write_XML_Header();
    }
    cls_VideoFile_handler store;
    EXPECT_FALSE(store.Open_File(Path("heat.kd2"), 0));
    EXPECT_FALSE(store.File_open());
}

TEST_F(Older_kinds, Property_reports_describe_each_older_kind) {
    dv_test::Mux(Path("clip.dv"), "dv", dv_test::Encode_Frames(4));
    dv_test::Mux(Path("clip.avi"), "avi", dv_test::Encode_Frames(2));
    Make_KDR_File(Path("heat.kd2"), Recorded_Frames(3, 2));
    Make_SDV_File(Path("heat.sdv"), Recorded_Frames(2, 1));
    {
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(Path("heat.kd2"), 0));
        store.Header().comment(2, "second");
        store.Header().Subject_name("K1 Men");
        store.Write_XML_Header();
        store.Close_File();
    }
    const auto kbytes = [&](const std::string& name, int frames) {
        return std::to_string(static_cast<int>(std::nearbyint(static_cast<double>(File_Bytes(Path(name)).size()) / frames / 1024)));
    };
    struct Row {
        std::string name;
        std::string lines;  // after the two lines of name and size
    } rows[] = {
        {"clip.dv", "Num frames = 4\r\nDimensions w*h = 720 * 576\r\nNTSC: False\r\nClip length = 0.2 sec\r\n"},
        {"clip.avi", "Num frames = 2\r\nDimensions w*h = 720 * 576\r\nNTSC: False\r\nFourcc = dvsd\r\nFps = 25\r\n"
                     "kByte/frame =   " + kbytes("clip.avi", 2) + "\r\nHas XML chunk = False\r\n"},
        {"heat.kd2", "Num frames = 3*2\r\nNum streams = 2\r\nClip length = 0.1 sec\r\nDimensions w*h = 720 * 576\r\n"
                     "NTSC: False\r\nWide-screen = False\r\nRotated = False\r\nFourcc = \r\nFps = 25\r\nComment1= 0000\r\n"
                     "Comment2= second\r\nComment3= 0000\r\nSubject name = K1 Men\r\n"
                     "Selection start/end = 0/0\r\nSpecial application =  None\r\nStream 2 offset =  0\r\n"},
        {"heat.sdv", ""},  // the report has no lines of this kind
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        cls_VideoFile_handler store;
        ASSERT_TRUE(older_test::Open_Older(store, Path(r.name)));
        const std::string report = store.Property_String();
        const std::string head = "File name : " + Path(r.name) + "\r\nFile size= ";
        ASSERT_EQ(report.rfind(head, 0), 0u) << report;
        const size_t lines = report.find("\r\n", head.size()) + 2;
        EXPECT_EQ(report.substr(lines), r.lines);
        // The kd3 rotation flag is read from the header whatever the kind: "Y" in the kd2 file's default
        // header; a file without header text has none, and the missing element is error 91.
        if (r.name == "heat.kd2") {
            EXPECT_TRUE(store.RGB_Rotated());
        } else {
            EXPECT_EQ(Error_Of([&] { store.RGB_Rotated(); }), vb::Err_Object_Not_Set);
        }
    }
    // A kd2 file turned by its first stream still reads the header's kd3 flag; its listing says it is turned.
    {
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(Path("heat.kd2"), 0));
        store.Header().RGB_Rotated(false);
        store.Stream_rotated(1, true);
        store.Close_File();
    }
    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(Path("heat.kd2"), 0));
    EXPECT_FALSE(store.RGB_Rotated());
    const std::string report = store.Property_String();
    EXPECT_NE(report.find("Dimensions w*h = 720 * 576 Rotated dimensions = 576 * 720\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nRotated = True\r\n"), std::string::npos) << report;
}

// The dormant road of writing a kd1 or kd2 file frame by frame at its write position.
TEST_F(Older_kinds, Frames_written_at_the_write_position_never_land_in_the_header_area) {
    const std::vector<Frames> recorded = Recorded_Frames(3, 1);
    const std::string path = Path("written.kd1");
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Create_File();
    EXPECT_THROW(store.Write_frame(recorded[0][0].data()), VbError);  // not yet a kd1 file
    Cls_XML_header& h = store.Header();
    h.rgb(true);
    h.Create_Header();
    h.Streams_no(1);
    h.Stream_Active(1, true);
    h.Stream_CameraPos(1, 1);
    h.Frames_no(2);
    store.Write_KDR_header();
    store.Write_XML_Header();
    // Frames straight behind the header text: the record names that offset as the data offset.
    store.Position_after_XML_header();
    store.Write_KDR_header_len();
    store.Write_frame(recorded[0][0].data());
    store.Write_frame(recorded[1][0].data());
    // The header text can no longer grow: it would run into the first frame.
    h.Event_name("A longer event name than before");
    EXPECT_THROW(store.Write_XML_Header(), VbError);
    store.Close_File();
    {
        const std::vector<uint8_t> bytes = File_Bytes(path);
        // Two frames right after the header text and its padding.
        const size_t first = bytes.size() - 2 * 144000u;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end() - 144000),
                  recorded[0][0]);
        EXPECT_EQ(bytes[first - dv::KDR_XML_Padding - 3], '>');  // the header text ends with its line end
        EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(first - dv::KDR_XML_Padding),
                                bytes.begin() + static_cast<std::ptrdiff_t>(first), [](uint8_t b) { return b == 0; }));
    }
    cls_VideoFile_handler reader;
    ASSERT_TRUE(reader.Open_File(path, 0));
    EXPECT_EQ(reader.Num_Frames(), 2);
    for (int32_t k = 1; k <= 2; ++k) {
        reader.Read_Frame(k, 1);
        ASSERT_TRUE(reader.Frame_available());
        EXPECT_EQ(reader.Capture_mill_time(), Recorded_Time(k));
    }
    reader.Close_File();

    // After the header area is padded out, a write position inside it moves behind the end mark.
    const std::string padded = Path("padded.kd1");
    cls_VideoFile_handler second;
    second.File_name(padded);
    second.Create_File();
    second.Header().rgb(true);
    second.Header().Create_Header();
    second.Header().Streams_no(1);
    second.Write_KDR_header();
    second.Write_XML_Header();
    second.Add_Header_padding();
    second.Position_after_XML_header();
    second.Write_frame(recorded[2][0].data());
    second.Close_File();
    const std::vector<uint8_t> bytes = File_Bytes(padded);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(dv::KDR_Data_Offset) + 144000u);
    EXPECT_EQ(std::string(bytes.begin() + dv::KDR_End_Mark_Offset, bytes.begin() + dv::KDR_Data_Offset), "hdrend");
}

// A kd1 file cut inside its header area (its end mark and frames gone) takes appended frames where its
// header record puts the frames, not at its end inside the header area.
TEST_F(Older_kinds, Frames_appended_to_a_file_cut_inside_its_header_area_go_where_its_frames_begin) {
    const std::vector<Frames> recorded = Recorded_Frames(3, 1);
    const std::string path = Path("cut.kd1");
    Make_KDR_File(path, {recorded[0]});
    std::filesystem::resize_file(path, 60000);
    {
        cls_VideoFile_handler store;
        store.File_name(path);
        for (int32_t k = 1; k <= 2; ++k) store.Append_DV_frame(recorded[static_cast<size_t>(k)][0].data());
        EXPECT_EQ(store.DV_frames_appended(), 2);
        store.Close_File();
    }
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(dv::KDR_Data_Offset) + 2 * 144000u);
    cls_VideoFile_handler reader;
    ASSERT_TRUE(reader.Open_File(path, 0));
    ASSERT_EQ(reader.Num_Frames(), 2);
    for (int32_t k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        reader.Read_Frame(k, 1);
        ASSERT_TRUE(reader.Frame_available());
        EXPECT_EQ(reader.Capture_mill_time(), Recorded_Time(k + 1));
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(Older_kinds, An_avi_file_takes_a_header_chunk_and_a_DV_header_chunk_and_reads_them_back) {
    dv_test::Mux(Path("clip.avi"), "avi", dv_test::Encode_Frames(2));
    {
        cls_VideoFile_handler store;
        ASSERT_TRUE(older_test::Open_Older(store, Path("clip.avi")));
        EXPECT_FALSE(store.Has_XML_header());
        EXPECT_FALSE(store.Has_DV_Header());
        EXPECT_TRUE(store.is_DV());
        store.Read_Headers();
        store.Append_XML_header();
        EXPECT_TRUE(store.Has_XML_header());
        // The fresh header is the default one: no frame data section unless asked for.
        EXPECT_EQ(store.XML_Header_string().find("RGB_data"), std::string::npos);
        store.Append_DV_header();
        // The chunks are not walked again: the new one is found at the next opening.
        EXPECT_FALSE(store.Has_DV_Header());
        store.Event_name("Avi heat");
        // The header record kept from before the appends is not what is written back: the RIFF size
        // stays the file's, so the appended chunks stay inside the RIFF data.
        store.Force_Framerate(50);
        store.Close_File();
    }
    const std::vector<uint8_t> bytes = File_Bytes(Path("clip.avi"));
    EXPECT_EQ(Get32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(Get32(bytes, 32), 20000u);
    cls_VideoFile_handler store;
    ASSERT_TRUE(older_test::Open_Older(store, Path("clip.avi")));
    EXPECT_TRUE(store.Has_XML_header());
    EXPECT_TRUE(store.Has_DV_Header());
    EXPECT_EQ(store.Event_name(), "Avi heat");
    EXPECT_EQ(store.Num_Frames(), 2);
    store.Read_Frame(2, 1);
    EXPECT_TRUE(store.Frame_available());
}

// The header chunk is looked for in files whose suffix is written "avi" or "AVI"; a file named ".Avi"
// opens as an AVI file all the same but has no header.
TEST_F(Older_kinds, Only_a_suffix_written_avi_or_AVI_has_its_header_chunk_looked_for) {
    dv_test::Mux(Path("clip.avi"), "avi", dv_test::Encode_Frames(2));
    {
        cls_VideoFile_handler store;
        ASSERT_TRUE(older_test::Open_Older(store, Path("clip.avi")));
        store.Read_Headers();
        store.Append_XML_header();
        store.Close_File();
    }
    for (const auto& [name, has] : {std::pair{"clip.avi", true}, std::pair{"clip.AVI", true}, std::pair{"clip.Avi", false}}) {
        SCOPED_TRACE(name);
        if (std::string(name) != "clip.avi") std::filesystem::copy_file(Path("clip.avi"), Path(name));
        cls_VideoFile_handler store;
        ASSERT_TRUE(Store_file_seam::Open_AVI(store, Path(name)));
        EXPECT_EQ(store.Num_Frames(), 2);
        EXPECT_EQ(store.Has_XML_header(), has);
    }
}

// The header chunk goes where the RIFF size says the RIFF data ends, also when that lies beyond the
// file's end; the RIFF size then takes in the whole file.
TEST_F(Older_kinds, The_header_chunk_is_appended_where_the_riff_data_ends) {
    dv_test::Mux(Path("clip.avi"), "avi", dv_test::Encode_Frames(2));
    std::vector<uint8_t> bytes = File_Bytes(Path("clip.avi"));
    const size_t riff_end = bytes.size() + 1000;
    Put32(bytes, 4, static_cast<uint32_t>(riff_end - 8));
    Write_Bytes(Path("long_riff.avi"), bytes);
    {
        cls_VideoFile_handler store;
        ASSERT_TRUE(older_test::Open_Older(store, Path("long_riff.avi")));
        store.Read_Headers();
        store.Append_XML_header();
        store.Close_File();
    }
    bytes = File_Bytes(Path("long_riff.avi"));
    ASSERT_EQ(bytes.size(), riff_end + 8 + 30000);
    EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(riff_end), bytes.begin() + static_cast<std::ptrdiff_t>(riff_end) + 4), "KDXM");
    EXPECT_EQ(Get32(bytes, riff_end + 4), 30000u);
    EXPECT_EQ(Get32(bytes, 4), bytes.size() - 8);
}

TEST_F(Older_kinds, The_extra_data_marker_found_beyond_15000_is_copied_from_the_next_read_on) {
    std::vector<Frames> recorded = Recorded_Frames(3, 1);
    for (int32_t k = 0; k < 3; ++k) {
        std::vector<uint8_t>& f = recorded[static_cast<size_t>(k)][0];
        std::memset(&f[12083], 0xFF, 4);  // no marker at the usual place
        dv_test::Put_Extra_Data(f, Recorded_Time(k + 1), 0, {}, 20000);
    }
    Make_KDR_File(Path("far.kd1"), recorded);
    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(Path("far.kd1"), 0));
    store.Read_Frame(1, 1);
    EXPECT_EQ(store.Capture_mill_time(), 0);
    store.Read_Frame(2, 1);
    EXPECT_EQ(store.Capture_mill_time(), Recorded_Time(2));
}

TEST_F(Older_kinds, A_raw_DV_file_counts_its_frames_by_length_rounded_to_the_nearest) {
    const Frames clip = dv_test::Encode_Frames(1);
    for (const auto& [length, frames, last_whole] : {std::tuple{2500000, 17, true}, std::tuple{2530000, 18, false}}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> bytes;
        while (bytes.size() < static_cast<size_t>(length)) bytes.insert(bytes.end(), clip[0].begin(), clip[0].end());
        bytes.resize(static_cast<size_t>(length));
        Write_Bytes(Path("long.dv"), bytes);
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(Path("long.dv"), 0));
        EXPECT_EQ(store.Num_Frames(), frames);
        store.Read_Frame(frames, 1);
        EXPECT_EQ(store.Frame_available(), last_whole);
    }
}

// The frame held is written whole into the dump file, replacing an older, longer dump; nothing held is an error.
TEST_F(Older_kinds, The_DV_frame_held_is_dumped_whole_and_a_store_without_one_refuses) {
    const Frames ntsc_clip = dv_test::Encode_Frames(2, true);
    dv_test::Mux(Path("ntsc.dv"), "dv", ntsc_clip, true);
    const char* const previous = std::getenv("TMPDIR");
    const std::string kept = previous ? previous : "";
    ::setenv("TMPDIR", Test_folder().c_str(), 1);  // the temporary folder of this test alone
    const std::string dump = cls_VideoFile_handler::DV_frame_dump_path();
    EXPECT_EQ(dump, Test_folder() + "/dv_frame.dv");
    Write_Bytes(dump, std::vector<uint8_t>(200000, 0x55));

    cls_VideoFile_handler store;
    EXPECT_THROW(store.xWrite_DV_frame(), VbError);  // no file
    ASSERT_TRUE(store.Open_File(Path("ntsc.dv"), 0));
    EXPECT_THROW(store.xWrite_DV_frame(), VbError);  // no frame read yet
    store.Read_Frame(2, 1);
    ASSERT_TRUE(store.Frame_available());
    store.xWrite_DV_frame();
    const std::vector<uint8_t> file = File_Bytes(Path("ntsc.dv"));
    ASSERT_GE(file.size(), 240000u);
    EXPECT_EQ(File_Bytes(dump), std::vector<uint8_t>(file.begin() + 120000, file.begin() + 240000));  // frame 2, NTSC size
    if (previous) ::setenv("TMPDIR", kept.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

}  // namespace
