// The metadata packs of DV frames written here (libavcodec's frames with the test's own packs in their
// subcode and VAUX blocks): dates, times, time codes and camera settings decoded and worded, fields out
// of range reported as unknown, nothing read past a frame, and the store's members that report them.
#include "Dv_test_files.h"
#include "Older_test_files.h"
#include "Trace_viewer_socket.h"
#include "store/DV_Timecode_module.h"

#include <cstring>
#include <initializer_list>

namespace {

namespace tc = DV_Timecode_module;

struct Pack {
    uint8_t type, pc1, pc2, pc3, pc4;
};

// The first frame of a clip with every VAUX and subcode pack emptied ("no information"), then the
// VAUX packs in the slots of blocks 3 to 5 in order from `vaux_first_slot` and the subcode packs in
// the sync blocks of blocks 1 and 2 in order.
std::vector<uint8_t> Frame_With(std::initializer_list<Pack> vaux, std::initializer_list<Pack> subcode = {},
                                int vaux_first_slot = 0) {
    static const std::vector<uint8_t> clean = dv_test::Encode_Frames(1).front();
    std::vector<uint8_t> frame = clean;
    for (int block = 3; block <= 5; ++block)
        for (int slot = 0; slot < 15; ++slot) std::fill_n(frame.begin() + block * 80 + 3 + 5 * slot, 5, uint8_t{0xFF});
    for (int block = 1; block <= 2; ++block)
        for (int sync = 0; sync < 6; ++sync) std::fill_n(frame.begin() + block * 80 + 3 + 8 * sync + 3, 5, uint8_t{0xFF});
    int slot = vaux_first_slot;
    for (const Pack& p : vaux) {
        uint8_t* at = frame.data() + (3 + slot / 15) * 80 + 3 + 5 * (slot % 15);
        at[0] = p.type, at[1] = p.pc1, at[2] = p.pc2, at[3] = p.pc3, at[4] = p.pc4;
        ++slot;
    }
    int sync = 0;
    for (const Pack& p : subcode) {
        uint8_t* at = frame.data() + (1 + sync / 6) * 80 + 3 + 8 * (sync % 6) + 3;
        at[0] = p.type, at[1] = p.pc1, at[2] = p.pc2, at[3] = p.pc3, at[4] = p.pc4;
        ++sync;
    }
    return frame;
}

constexpr Pack Source_50{0x60, 0, 0, 0x20, 0};
constexpr Pack Source_60{0x60, 0, 0, 0x00, 0};
constexpr Pack Date_2008_07_05{0x62, 0xFF, 0x05, 0x07, 0x08};
constexpr Pack Time_14_03_09{0x63, 0xFF, 0x09, 0x03, 0x14};
constexpr Pack Timecode_12_34_56_7{0x13, 0x07, 0x56, 0x34, 0x12};
constexpr int32_t Frame_12_34_56_7 = ((12 * 60 + 34) * 60 + 56) * 25 + 7;

TEST(Dv_metadata, Packs_decode_into_values_and_texts) {
    struct Row {
        const char* what;
        std::vector<uint8_t> frame;
        int16_t field_rate;
        bool wide;
        std::string date;
        std::string timecode;
        int32_t timecode_frame;
        std::string shutter, white_balance, iris, ae, agc, focal, zoom;
    };
    // A shutter pack in slot 2 of the first VAUX block puts its PC3 and PC4 on bytes 256 and 257.
    const Row rows[] = {
        {"a frame with every pack",
         Frame_With({Source_50, {0x61, 0, 0x01, 0, 0}, {0x7F, 0, 0, 60, 0}, Date_2008_07_05, Time_14_03_09,
                     {0x70, 40, 0x35, 0x24, 0}, {0x71, 0, 0, 50, 0x30}},
                    {Timecode_12_34_56_7}),
         50, true, "2008-07-05 14:03:09", "12:34:56 frame: 7", Frame_12_34_56_7, "1/250", "Wb mode = Hold ,Wb = Sunlight",
         "32", "Iris priority", "5", "50", "3"},
        {"no camera packs, 60 fields, a year before 2000, a later date pack overriding",
         Frame_With({Source_60, {0x62, 0, 0x31, 0x12, 0x07}, {0x62, 0, 0x01, 0x01, 0x99}}), 60, false,
         "1999-01-01 00:00:00", "00:00:00 frame: 0", 0, "1/0", "Wb mode =  ,Wb = ", "0", "", "0", "No info", "No info"},
        {"the year 2039, iris code 20, the first time code taken",
         Frame_With({{0x62, 0, 0x28, 0x02, 0x39}, {0x70, 20, 0x4F, 0xFF, 0}},
                    {{0x13, 0x01, 0x00, 0x00, 0x00}, Timecode_12_34_56_7}),
         0, false, "2039-02-28 00:00:00", "00:00:00 frame: 1", 1, "1/0",
         "Wb mode = No Information ,Wb = No information", "5.7", "Manual", "15", "No info", "No info"},
        {"values past their ranges are shown as they are decoded",
         Frame_With({Source_50, {0x62, 0, 0x05, 0x13, 0x08}, {0x63, 0, 0x09, 0x60, 0x14}, {0x70, 0x3F, 0x5A, 0xC9, 0}},
                    {{0x13, 0x25, 0x00, 0x00, 0x10}}),
         50, false, "2008-13-05 14:60:09", "10:00:00 frame: 25", 10 * 3600 * 25 + 25, "1/0",
         "Wb mode = Invalid ,Wb = No information", "234.8", "No information", "10", "No info", "No info"},
        {"a time code of 24 hours", Frame_With({}, {{0x13, 0, 0, 0, 0x24}}), 0, false, "0-00-00 00:00:00",
         "24:00:00 frame: 0", 24 * 3600 * 25, "1/0", "Wb mode =  ,Wb = ", "0", "", "0", "No info", "No info"},
        {"bytes that are no decimal digits", Frame_With({{0x63, 0, 0x0A, 0x00, 0x00}}, {{0x13, 0xFF, 0xFF, 0xFF, 0xFF}}),
         0, false, "0-00-00 00:00:10", "No information", 0, "1/0", "Wb mode =  ,Wb = ", "0", "", "0", "No info", "No info"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        tc::DV_Header_Parse(r.frame);
        EXPECT_EQ(tc::DV_Field_Rate(), r.field_rate);
        EXPECT_EQ(tc::DV_Wide_Screen(), r.wide);
        EXPECT_EQ(tc::DV_Rec_Date_Text(), r.date);
        EXPECT_EQ(tc::DV_Timecode_Text(), r.timecode);
        EXPECT_EQ(tc::DV_Timecode_Frame_Number(), r.timecode_frame);
        EXPECT_EQ(tc::DV_Shutter_Text(), r.shutter);
        EXPECT_EQ(tc::DV_White_Balance_Text(), r.white_balance);
        EXPECT_EQ(tc::DV_Iris_Text(), r.iris);
        EXPECT_EQ(tc::DV_AE_Mode_Text(), r.ae);
        EXPECT_EQ(tc::DV_AGC_Text(), r.agc);
        EXPECT_EQ(tc::DV_Focal_Length_Text(), r.focal);
        EXPECT_EQ(tc::DV_Zoom_Text(), r.zoom);
    }
    // The shutter speed is read at its two fixed bytes, whichever slot carried the pack's type.
    tc::DV_Header_Parse(Frame_With({{0x7F, 0, 0, 0x2C, 0x01}}, {}, 2));
    EXPECT_EQ(tc::DV_Shutter_Text(), "1/50");
    tc::DV_Header_Parse(Frame_With({{0x7F, 0, 0, 0xFF, 0x7F}}, {}, 2));
    EXPECT_EQ(tc::DV_Shutter_Text(), "1/0");
}

TEST(Dv_metadata, A_shutter_speed_of_0_is_a_division_by_zero_reported_in_the_built_program) {
    const std::vector<uint8_t> frame = Frame_With({Source_50, Date_2008_07_05, {0x7F, 0, 0, 0, 0}, Time_14_03_09});
    EXPECT_EQ(Error_Of([&] { tc::DV_Header_Parse(frame); }), vb::Err_Division_By_Zero);
    std::vector<std::string> locations;
    vb::Set_Error_Reporter([&](const std::string&, int32_t number, int32_t, const std::string& location, const std::string&) {
        EXPECT_EQ(number, vb::Err_Division_By_Zero);
        locations.push_back(location);
    });
    Module_Vantorel::Is_Compiled = true;
    tc::DV_Header_Parse(frame);
    Module_Vantorel::Is_Compiled = false;
    vb::Set_Error_Reporter(nullptr);
    EXPECT_EQ(locations, std::vector<std::string>{"DV_Header_Parse of Module DV_Timecode_module"});
    // The packs before it are kept, those after it are not read.
    EXPECT_EQ(tc::DV_Field_Rate(), 50);
    EXPECT_EQ(tc::DV_Rec_Date_Text(), "2008-07-05 00:00:00");
}

TEST(Dv_metadata, Nothing_is_read_past_a_frame_cut_short) {
    const std::vector<uint8_t> whole = Frame_With({Source_50, Date_2008_07_05, Time_14_03_09}, {Timecode_12_34_56_7});
    tc::DV_Header_Parse(whole);
    ASSERT_EQ(tc::DV_Rec_Hours(), 14);
    for (size_t length : {size_t{0}, size_t{1}, size_t{257}, size_t{479}}) {
        SCOPED_TRACE(length);
        // Heap copies of exactly that length: the sanitizer sees any read beyond them.
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        tc::DV_Header_Parse(cut);
        EXPECT_EQ(tc::DV_Field_Rate(), 0);
        EXPECT_EQ(tc::DV_Rec_Hours(), 0);
        EXPECT_EQ(tc::DV_Timecode_Frame_Number(), 0);
    }
    const std::vector<uint8_t> header_only(whole.begin(), whole.begin() + tc::Header_Blocks_Length);
    tc::DV_Header_Parse(header_only);
    EXPECT_EQ(tc::DV_Rec_Date_Text(), "2008-07-05 14:03:09");
    EXPECT_EQ(tc::DV_Timecode_Frame_Number(), Frame_12_34_56_7);
}

class Dv_metadata_store : public Store_test {};

TEST_F(Dv_metadata_store, The_store_reports_the_packs_of_the_frame_it_holds) {
    // Frame 1 says wide screen, frame 2 carries another date and time code.
    std::vector<uint8_t> bytes = Frame_With({Source_50, {0x61, 0, 0x05, 0, 0}, Date_2008_07_05, Time_14_03_09},
                                            {Timecode_12_34_56_7});
    const std::vector<uint8_t> second =
        Frame_With({Source_50, {0x62, 0, 0x24, 0x12, 0x99}, {0x63, 0, 0x00, 0x59, 0x23}}, {{0x13, 0x24, 0x59, 0x59, 0x23}});
    bytes.insert(bytes.end(), second.begin(), second.end());
    std::ofstream(Path("clip.dv"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(Path("clip.dv"), 0));
    EXPECT_TRUE(store.Wide_Screen());  // reads frame 1, none having been read
    EXPECT_EQ(store.Frame_in_store(), 1);
    EXPECT_EQ(store.DV_data_hours(), 14);
    EXPECT_EQ(store.DV_data_minutes(), 3);
    store.Read_Frame(2, 1);
    EXPECT_FALSE(store.Wide_Screen());
    EXPECT_EQ(store.Timecode_string(),
              "\r\nRec. date 1999-12-24 23:59:00\r\nTimecode: 23:59:59 frame: 24\r\nShutterspeed 1/0"
              "\r\nWb mode =  ,Wb = \r\nIris = 0\r\nAE mode = \r\nAGC = 0\r\nFocal length = No info\r\nZoom = No info");
    EXPECT_EQ(store.Timestamp_long(), 0);
    EXPECT_EQ(store.Timestamp_formatted(), "");
    store.Close_File();

    // A file kind without DV frames: no wide screen, and no frame to report.
    cls_VideoFile_handler kd3;
    Make_Heat_File(kd3, Path("heat.kd3"), 64, 48, 20000);
    ASSERT_TRUE(kd3.Open_File(Path("heat.kd3"), 0));
    EXPECT_FALSE(kd3.Wide_Screen());
    EXPECT_EQ(Error_Of([&] { kd3.Timecode_string(); }), vb::Err_Subscript);
}

TEST_F(Dv_metadata_store, Appended_frames_are_compared_by_the_time_code_parsed_last) {
    // Time codes 0:00:04 frames 0, 1 and 3: frame numbers 100, 101 and 103.
    std::vector<std::vector<uint8_t>> frames;
    for (uint8_t f : {0x00, 0x01, 0x03}) frames.push_back(Frame_With({Source_50}, {{0x13, f, 0x04, 0x00, 0x00}}));
    const auto skips_traced = [&](bool parse_each) {
        const std::string path = Path(parse_each ? "parsed.kd2" : "unparsed.kd2");
        older_test::Make_KDR_File(path, {{Frame_With({Source_50})}});
        test_trace::Viewer viewer;
        cls_VideoFile_handler store;
        store.File_name(path);
        tc::DV_Header_Parse(frames[0]);
        for (const auto& frame : frames) {
            if (parse_each) tc::DV_Header_Parse(frame);
            store.Append_DV_frame(frame.data());
        }
        store.Close_File();
        std::vector<std::string> skips;
        for (const std::string& line : viewer.Lines())
            if (line.find("Expected DV frame") != std::string::npos) skips.push_back(line);
        return skips;
    };
    // The frame a capture parses is the one it appends: one skip, as one text.
    std::vector<std::string> skips = skips_traced(true);
    ASSERT_EQ(skips.size(), 1u);
    EXPECT_TRUE(skips[0].ends_with(": Expected DV frame 102Received frame 103\t")) << skips[0];
    // Appending does not parse: frames appended after one parse all carry its time code.
    skips = skips_traced(false);
    EXPECT_EQ(skips.size(), 2u);
}

}  // namespace
