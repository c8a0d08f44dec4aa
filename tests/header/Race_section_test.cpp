/*
 * Tests the race section and the RGB section of Cls_XML_header. Each test either builds a header
 * with Create_Header or loads text. It then checks the getters, the setters, the exact text
 * XML_string returns, and the error number a failing call raises. Fresh_Race_Section and
 * Fresh_RGB_Section spell out, byte for byte, the text a fresh header is expected to carry, so any
 * layout change must be mirrored in them. The fixture switches Module_Vantorel::Vantorel_Mode on
 * before every test, and the frame test shows the race section left out when that switch is off.
 */
#include "Header_test_support.h"
#include "platform/vb/Error_trap.h"
#include "shell/Module_Vantorel.h"

#include <functional>

namespace {

// Vantorel_Mode is a static shared by every header. It is set again before each test because the
// frame test changes it row by row, and the last row's value would otherwise carry into later
// tests.
struct Fixture : ::testing::Test {
    void SetUp() override { Module_Vantorel::Vantorel_Mode = true; }
};

using Race_section = Fixture;
using RGB_section = Fixture;
using Header_frame = Fixture;

// Builds the fresh record of one lane inside a heat: three zero fields, with each line closed by
// CRLF. For lane 3 the record opens with <lane_record id="3">.
std::string Lane_Record(int lane) {
    return "<lane_record id=\"" + std::to_string(lane) +
           "\">\r\n<heat_time_mill>000</heat_time_mill><click_time_mill>000</click_time_mill>\r\n"
           "<goal_field>000</goal_field>\r\n</lane_record>\r\n";
}

// Rebuilds the fresh race section: the is-Vantorel marker, four goal line ends, and x and y marks
// for lanes 0 to 15 (32 elements). These are followed by the course options and one heat record
// holding sixteen lane records. Lane 16 has no elements here, which a later test checks directly.
std::string Fresh_Race_Section() {
    std::string s = "<vantorel>\r\n<is-Vantorel>y</is-Vantorel>\r\n";
    for (const char* e : {"goal_x_1", "goal_y_1", "goal_x_2", "goal_y_2"})
        s += std::string("<") + e + ">000</" + e + ">\r\n";
    for (int lane = 0; lane <= 15; ++lane)
        for (const char* axis : {"x", "y"}) {
            std::string e = std::string("lane_") + axis + "_" + std::to_string(lane);
            s += "<" + e + ">000</" + e + ">\r\n";
        }
    // The options use t and f, which the course getters below do not read as true. The heat record
    // holds two heat_comment elements, a self-closing one near its start and one holding nnn after
    // the correction time.
    s += "<event_name>nnn</event_name>\r\n<b_lanes_visible>t</b_lanes_visible>\r\n<b_lanes_flipped>f</b_lanes_flipped>\r\n"
         "<b_lanes_locked>f</b_lanes_locked>\r\n<b_lanes_reversed>f</b_lanes_reversed>\r\n<num_lanes>0</num_lanes>\r\n"
         "<b_show_goalline>f</b_show_goalline>\r\n<num_heats>1</num_heats>\r\n<start_lane>1</start_lane>\r\n"
         "<heat_record id=\"1\">\r\n<heat_ID/>\r\n<heat_comment/>\r\n<start_local_mill>000</start_local_mill>\r\n"
         "<start_pc_mill>000</start_pc_mill>\r\n<start_hdmi_events>000000</start_hdmi_events>\r\n"
         "<heat_correction_mill>000</heat_correction_mill>\r\n<heat_comment>nnn</heat_comment>\r\n";
    for (int lane = 0; lane <= 15; ++lane) s += Lane_Record(lane);
    return s + "</heat_record>\r\n</vantorel>";
}

// The RGB block as Create_Header writes it. Every number is zero-padded text except
// RGB_compressed_min_size, which starts at 99999999, and the three flags start as Y.
const std::string Fresh_RGB_Section =
    "<RGB_data>\r\n<RGB_X>000</RGB_X><RGB_Y>000</RGB_Y><RGB_image_size>0000000</RGB_image_size>"
    "<RGB_max_seen_size>0000000</RGB_max_seen_size><RGB_comp_threshold>0000000</RGB_comp_threshold>"
    "<RGB_compressed_max_size>0000000</RGB_compressed_max_size>"
    "<RGB_compressed_buffer_size>0000000</RGB_compressed_buffer_size>"
    "<RGB_compressed_min_size>99999999</RGB_compressed_min_size><RGB_sample_size>0000000</RGB_sample_size>\r\n"
    "<RGB_interlaced>Y</RGB_interlaced><RGB_rotated>Y</RGB_rotated><RGB_preview_on>Y</RGB_preview_on>"
    "<RGB_fourcc>none</RGB_fourcc><RGB_JPEG_Codec>none</RGB_JPEG_Codec><RGB_fps>000</RGB_fps>"
    "<RGB_JPEG_Quality>0000</RGB_JPEG_Quality><RGB_JPEG_Quality_num_reduced>0000</RGB_JPEG_Quality_num_reduced>\r\n"
    "</RGB_data>";

// Each row sets the program switch and the two per-header switches, then compares everything after
// </file_data>. Traced from the rows: the race section appears only with both the Vantorel flag
// and the program switch on, and then follows a blank line. With the program switch off, the RGB
// block is followed by a single CRLF and the closing tag.
TEST_F(Header_frame, Sections_follow_file_data_in_order_with_the_switches) {
    struct Row {
        bool rgb, vantorel, program_switch;
        std::string after_file_data;
    } rows[] = {
        {true, true, true, Fresh_RGB_Section + "\r\n\r\n" + Fresh_Race_Section() + "\r\n</KDR_header>\r\n"},
        {false, true, true, "\r\n" + Fresh_Race_Section() + "\r\n</KDR_header>\r\n"},
        {true, false, true, Fresh_RGB_Section + "\r\n\r\n</KDR_header>\r\n"},
        {true, true, false, Fresh_RGB_Section + "\r\n</KDR_header>\r\n"},
    };
    for (const auto& r : rows) {
        Module_Vantorel::Vantorel_Mode = r.program_switch;
        Cls_XML_header h;
        h.rgb(r.rgb);
        h.Vantorel(r.vantorel);
        h.Create_Header();
        std::string text = h.XML_string();
        // rfind starting at position 0 can only match at 0, so this asserts that the text starts
        // with the XML declaration, the comment and the opening tags.
        ASSERT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<!--XML file containing KDR KD3 header-->\r\n"
                             "<KDR_header>\r\n<file_data>\r\n", 0), 0u);
        // 12 is the length of </file_data>, so end is the first character after that tag.
        size_t end = text.find("</file_data>") + 12;
        EXPECT_EQ(text.substr(end), r.after_file_data) << r.rgb << r.vantorel << r.program_switch;
    }
}

// Vantorel is never called here, yet the race section is present. The parsed copy prints identical
// text and reports is_Vantorel from the is-Vantorel marker.
TEST_F(Header_frame, A_full_fresh_header_survives_its_own_text) {
    Cls_XML_header h;
    h.rgb(true);
    h.Create_Header();
    std::string text = h.XML_string();
    Cls_XML_header back;
    ASSERT_TRUE(back.XML_string(text));
    EXPECT_EQ(back.XML_string(), text);
    EXPECT_TRUE(back.is_Vantorel());
}

// Two kinds of boolean coexist. Interlaced and preview_on read true only from True and are written
// as True or False. Rotated reads the fresh Y as true and is written as t or f.
TEST_F(RGB_section, Fresh_values_and_the_two_kinds_of_truth) {
    Cls_XML_header h;
    h.rgb(true);
    h.Create_Header();
    EXPECT_FALSE(h.RGB_interlaced());  // "Y" is not "True"
    EXPECT_FALSE(h.RGB_preview_on());
    EXPECT_TRUE(h.RGB_Rotated());      // but is a "t"/"f" truth
    EXPECT_EQ(h.RGB_Compressed_min_Size(), 99999999);
    using Size_get = int32_t (Cls_XML_header::*)() const;
    // The four size getters share the signature int32_t() const, so member pointers let one loop
    // apply the same zero check.
    for (Size_get get : {Size_get{&Cls_XML_header::RGB_Image_Size}, Size_get{&Cls_XML_header::RGB_Compressed_max_Size},
                         Size_get{&Cls_XML_header::RGB_Compressed_buffer_Size}, Size_get{&Cls_XML_header::RGB_Sample_Size}})
        EXPECT_EQ((h.*get)(), 0);
    EXPECT_EQ(h.RGB_X(), 0);
    EXPECT_EQ(h.RGB_Y(), 0);
    EXPECT_EQ(h.JPG_Reduced_Qual_num(), 0);
    // The max-seen size and the compression threshold come back as raw text with their leading
    // zeros, not as numbers.
    EXPECT_EQ(h.RGB_Max_Seen_size(), "0000000");
    EXPECT_EQ(h.RGB_Comp_Threshold(), "0000000");
    EXPECT_EQ(h.RGB_fourcc(), "none");
    EXPECT_EQ(h.RGB_JPEG_Codec(), "none");
    EXPECT_EQ(h.RGB_fps(), "000");
    EXPECT_EQ(h.RGB_JPEG_Quality(), "0000");

    h.RGB_Rotated(false);
    h.RGB_interlaced(true);
    h.RGB_preview_on(false);
    std::string text = h.XML_string();
    // After the three sets, the elements sit side by side in the text as True, f and False, each
    // in its own spelling.
    EXPECT_NE(text.find("<RGB_interlaced>True</RGB_interlaced><RGB_rotated>f</RGB_rotated><RGB_preview_on>False</RGB_preview_on>"),
              std::string::npos);
    EXPECT_TRUE(h.RGB_interlaced());
    EXPECT_FALSE(h.RGB_Rotated());
    h.RGB_Rotated(true);
    EXPECT_NE(h.XML_string().find("<RGB_rotated>t</RGB_rotated>"), std::string::npos);
}

// The integer fields round-trip exact values, and the reduced-quality count accepts a negative.
// The string fields store any text, as the max-seen value "not a number" shows.
TEST_F(RGB_section, Values_written_read_back) {
    Cls_XML_header h;
    h.rgb(true);
    h.Create_Header();
    h.RGB_X(440);
    h.RGB_Y(1080);
    h.RGB_Image_Size(1425600);
    h.RGB_Compressed_max_Size(61234);
    h.RGB_Compressed_min_Size(40111);
    h.RGB_Compressed_buffer_Size(73480);
    h.RGB_Sample_Size(73500);
    h.RGB_Max_Seen_size("not a number");
    h.RGB_Comp_Threshold("73480");
    h.RGB_fourcc("IJL");
    h.RGB_JPEG_Codec("Intel");
    h.RGB_fps("50.02");
    h.RGB_JPEG_Quality("80");
    h.JPG_Reduced_Qual_num(-3);
    EXPECT_EQ(h.RGB_X(), 440);
    EXPECT_EQ(h.RGB_Y(), 1080);
    EXPECT_EQ(h.RGB_Image_Size(), 1425600);
    EXPECT_EQ(h.RGB_Compressed_max_Size(), 61234);
    EXPECT_EQ(h.RGB_Compressed_min_Size(), 40111);
    EXPECT_EQ(h.RGB_Compressed_buffer_Size(), 73480);
    EXPECT_EQ(h.RGB_Sample_Size(), 73500);
    EXPECT_EQ(h.RGB_Max_Seen_size(), "not a number");
    EXPECT_EQ(h.RGB_Comp_Threshold(), "73480");
    EXPECT_EQ(h.RGB_fourcc(), "IJL");
    EXPECT_EQ(h.RGB_JPEG_Codec(), "Intel");
    EXPECT_EQ(h.RGB_fps(), "50.02");
    EXPECT_EQ(h.RGB_JPEG_Quality(), "80");
    EXPECT_EQ(h.JPG_Reduced_Qual_num(), -3);
}

// With rgb never switched on there is no RGB block. Only the two codec and quality getters still
// answer, with unknown and 0000. Their setters, and every other RGB get or set listed below, raise
// 91.
TEST_F(RGB_section, Without_the_section_only_two_gets_answer) {
    Cls_XML_header h;
    h.Create_Header();  // rgb not set
    EXPECT_EQ(h.RGB_JPEG_Codec(), "unknown");
    EXPECT_EQ(h.RGB_JPEG_Quality(), "0000");
    std::vector<std::function<void()>> calls = {
        [&] { h.RGB_X(); }, [&] { h.RGB_Y(1); }, [&] { h.RGB_Image_Size(); }, [&] { h.RGB_Max_Seen_size(); },
        [&] { h.RGB_Comp_Threshold("1"); }, [&] { h.RGB_Compressed_max_Size(); }, [&] { h.RGB_Compressed_buffer_Size(); },
        [&] { h.RGB_Compressed_min_Size(); }, [&] { h.RGB_Sample_Size(); }, [&] { h.RGB_interlaced(); },
        [&] { h.RGB_Rotated(); }, [&] { h.RGB_preview_on(true); }, [&] { h.RGB_fourcc(); }, [&] { h.RGB_fps(); },
        [&] { h.JPG_Reduced_Qual_num(); }, [&] { h.RGB_JPEG_Codec("x"); }, [&] { h.RGB_JPEG_Quality("x"); },
    };
    // The index is streamed with each failure because the lambdas have no name to tell them apart.
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(Error_Of(calls[i]), 91) << i;
    // A picture width beyond 16 bits in the text overflows.
    Cls_XML_header g;
    // 40000 is above 32767, the largest int16, so reading RGB_X from this text raises 6.
    std::string wide = "40000";
    Load(g, With_Element(Fresh_Header_Text(), "RGB_X", &wide));
    EXPECT_EQ(Error_Of([&] { g.RGB_X(); }), 6);
}

// Seventeen rows cover lanes 0 to 16 with extreme values: int32 minimum and maximum, negative
// results, and goal fields of 32767 and 65536. Lane 16 is written even though a fresh heat holds
// records for lanes 0 to 15 only.
TEST_F(Race_section, Every_lane_result_of_a_heat_is_written_and_read_back) {
    Cls_XML_header h;
    h.rgb(true);
    h.Create_Header();
    struct Row {
        int16_t lane;
        int32_t result, click, field;
    } rows[] = {
        {0, 61234, 1000001, 3061}, {1, 100000001, 1000002, 0}, {2, 100000002, -5, 0},   {3, 100000003, 7, 0},
        {4, 999999999, 0, 0},      {5, -1250, 2147483647, 12}, {6, 0, 0, 0},            {7, 59999, 1999999, 32767},
        {8, 60001, 2000001, 3001}, {9, 1, -2147483647 - 1, 1}, {10, 2147483647, 1, 2},  {11, 70000, 3, 65536},
        {12, 71000, 4, 3555},      {13, 72000, 5, 3600},       {14, 73000, 6, 3650},    {15, 74000, 7, 3700},
        {16, 75000, 8, 3750},
    };
    for (const auto& r : rows) {
        h.Heat_result(1, r.lane, r.result);
        h.Heat_Click_time(1, r.lane, r.click);
        h.Heat_Goal_Field(1, r.lane, r.field);
    }
    // The goal line is set before the text is taken, so it makes the same round trip through text
    // as the lane values.
    h.Set_Goalline(10, 200, 700, 210);
    // What the store writes is the text; read everything back from it.
    Cls_XML_header back;
    // Loading into a separate header proves the values survive as text, not only in the first
    // object's memory.
    Load(back, h.XML_string());
    for (const auto& r : rows) {
        EXPECT_EQ(back.Heat_result(1, r.lane), r.result) << r.lane;
        EXPECT_EQ(back.Heat_Click_time(1, r.lane), r.click) << r.lane;
        EXPECT_EQ(back.Heat_Goal_Field(1, r.lane), r.field) << r.lane;
    }
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    back.Get_Goalline(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int16_t>{x1, y1, x2, y2}), (std::vector<int16_t>{10, 200, 700, 210}));
    std::string text = back.XML_string();
    // Results replace the fresh 000 in plain decimal, with a minus sign where needed and no zero
    // padding.
    EXPECT_NE(text.find("<heat_time_mill>-1250</heat_time_mill>"), std::string::npos);
    EXPECT_NE(text.find("<heat_time_mill>100000002</heat_time_mill>"), std::string::npos);
}

// A fresh header reads zero for every heat value and every lane mark. That includes lane 16, which
// has no element in the fresh layout.
TEST_F(Race_section, A_fresh_heat_and_course) {
    Cls_XML_header h;
    h.Create_Header();
    for (int16_t lane = 0; lane <= 16; ++lane) {
        EXPECT_EQ(h.Heat_result(1, lane), 0) << lane;
        EXPECT_EQ(h.Heat_Click_time(1, lane), 0) << lane;
        EXPECT_EQ(h.Heat_Goal_Field(1, lane), 0) << lane;
        EXPECT_EQ(h.Lane_pos_X(lane), 0) << lane;
        EXPECT_EQ(h.Lane_pos_Y(lane), 0) << lane;
    }
    int16_t x1 = 9, y1 = 9, x2 = 9, y2 = 9;
    h.Get_Goalline(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int16_t>{x1, y1, x2, y2}), (std::vector<int16_t>{0, 0, 0, 0}));
    EXPECT_EQ(h.heats_num(), 1);
    EXPECT_EQ(h.Start_lane(), 1);
    EXPECT_EQ(h.Num_Lanes(), 0);
    EXPECT_EQ(h.Event_name(), "nnn");
    // The ID and the comment read empty from the self-closing <heat_ID/> and <heat_comment/>
    // elements.
    EXPECT_EQ(h.Heat_ID(1), "");
    EXPECT_EQ(h.Heat_comment(1), "");
    EXPECT_EQ(h.Start_local_mill(1), 0);
    EXPECT_EQ(h.Start_PC_mill(1), 0);
    EXPECT_EQ(h.Start_HDMI_events(1), 0);
    EXPECT_EQ(h.Heat_Correction_mill(1), 0);
    EXPECT_FALSE(h.Lanes_Visible());  // "t" is not "True"
    EXPECT_FALSE(h.Lanes_flipped());
    EXPECT_FALSE(h.Lanes_locked());
    EXPECT_FALSE(h.Lanes_reversed());
    EXPECT_FALSE(h.Show_goalline());
    EXPECT_EQ(h.XML_string().find("lane_x_16"), std::string::npos);  // the fresh layout is unchanged
}

TEST_F(Race_section, Course_values_written_read_back) {
    Cls_XML_header h;
    h.Create_Header();
    // One call sets both axes of a lane. The surrounding lanes stay at 0.
    h.Lane_pos(3, 120, -40);
    EXPECT_EQ(h.Lane_pos_X(3), 120);
    EXPECT_EQ(h.Lane_pos_Y(3), -40);
    for (int16_t lane : {0, 2, 4, 15}) EXPECT_EQ(h.Lane_pos_X(lane), 0);
    // The x and y marks of a lane are adjacent elements separated by CRLF, written in plain
    // decimal.
    EXPECT_NE(h.XML_string().find("<lane_x_3>120</lane_x_3>\r\n<lane_y_3>-40</lane_y_3>"), std::string::npos);

    using Flag_get = bool (Cls_XML_header::*)() const;
    using Flag_let = void (Cls_XML_header::*)(bool);
    struct Flag {
        const char* element;
        Flag_get get;
        Flag_let let;
    } flags[] = {
        {"b_lanes_visible", &Cls_XML_header::Lanes_Visible, &Cls_XML_header::Lanes_Visible},
        {"b_lanes_flipped", &Cls_XML_header::Lanes_flipped, &Cls_XML_header::Lanes_flipped},
        {"b_lanes_locked", &Cls_XML_header::Lanes_locked, &Cls_XML_header::Lanes_locked},
        {"b_lanes_reversed", &Cls_XML_header::Lanes_reversed, &Cls_XML_header::Lanes_reversed},
        {"b_show_goalline", &Cls_XML_header::Show_goalline, &Cls_XML_header::Show_goalline},
    };
    // Each option is set true and then false, and its text must then read True or False, replacing
    // the fresh t or f.
    for (const auto& f : flags) {
        for (bool v : {true, false}) {
            (h.*f.let)(v);
            EXPECT_EQ((h.*f.get)(), v) << f.element;
            std::string e = f.element;
            EXPECT_NE(h.XML_string().find("<" + e + ">" + (v ? "True" : "False") + "</" + e + ">"), std::string::npos);
        }
    }
    h.Num_Lanes(9);
    h.Start_lane(0);
    h.heats_num(1);
    // The name holds UTF-8 bytes, an ampersand and angle brackets, and the getter returns it
    // unchanged.
    h.Event_name("Sm\xC3\xA5land Cup & <Final>");
    h.Heat_ID(1, "A-12");
    h.Heat_comment(1, "wind");
    h.Start_local_mill(1, 36000123);
    h.Start_PC_mill(1, -2000000000);
    h.Start_HDMI_events(1, 4711);
    h.Heat_Correction_mill(1, -40);
    EXPECT_EQ(h.Num_Lanes(), 9);
    EXPECT_EQ(h.Start_lane(), 0);
    EXPECT_EQ(h.Event_name(), "Sm\xC3\xA5land Cup & <Final>");
    EXPECT_EQ(h.Heat_ID(1), "A-12");
    EXPECT_EQ(h.Heat_comment(1), "wind");
    EXPECT_NE(h.XML_string().find("<heat_comment>wind</heat_comment>"), std::string::npos);
    // The setter changed the first heat_comment, the self-closing one, and left the later element
    // holding nnn as it was.
    EXPECT_NE(h.XML_string().find("<heat_comment>nnn</heat_comment>"), std::string::npos);  // the second one
    EXPECT_EQ(h.Start_local_mill(1), 36000123);
    EXPECT_EQ(h.Start_PC_mill(1), -2000000000);
    EXPECT_EQ(h.Start_HDMI_events(1), 4711);
    EXPECT_EQ(h.Heat_Correction_mill(1), -40);

    std::string snapshot = h.XML_string();
    // Lane_result with these arguments leaves the text byte for byte as it was.
    h.Lane_result(1, 3, 5, 6, 7);
    EXPECT_EQ(h.XML_string(), snapshot);
}

// Heats other than 1 (0, -1 and 2 among them) and lanes outside 0 to 16 raise 91 for both reads
// and writes. A fresh header has no marathonclass element, and both class calls on class 1 raise
// 91.
TEST_F(Race_section, Heats_and_lanes_out_of_range_raise_91) {
    Cls_XML_header h;
    h.Create_Header();
    struct Call {
        const char* what;
        std::function<void()> call;
    } calls[] = {
        {"result heat 2", [&] { h.Heat_result(2, 0); }},
        {"result lane 17", [&] { h.Heat_result(1, 17); }},
        {"result lane -1", [&] { h.Heat_result(1, -1, 5); }},
        {"click heat 0", [&] { h.Heat_Click_time(0, 3, 5); }},
        {"click lane 17", [&] { h.Heat_Click_time(1, 17); }},
        {"field heat 2", [&] { h.Heat_Goal_Field(2, 3); }},
        {"field heat 2 lane 16", [&] { h.Heat_Goal_Field(2, 16, 1); }},
        {"heat id", [&] { h.Heat_ID(2); }},
        {"heat id let", [&] { h.Heat_ID(2, "x"); }},
        {"comment", [&] { h.Heat_comment(-1); }},
        {"local", [&] { h.Start_local_mill(2); }},
        {"pc", [&] { h.Start_PC_mill(2, 1); }},
        {"events let", [&] { h.Start_HDMI_events(2, 1); }},
        {"correction", [&] { h.Heat_Correction_mill(2); }},
        {"mark 17", [&] { h.Lane_pos(17, 1, 1); }},
        {"mark -1", [&] { h.Lane_pos_X(-1); }},
        {"mark y 17", [&] { h.Lane_pos_Y(17); }},
        {"class", [&] { h.Vantorel_Marathon_Class_Name(1); }},
        {"class let", [&] { h.Vantorel_Marathon_Class_Start(1, "10:00"); }},
    };
    for (const auto& c : calls) EXPECT_EQ(Error_Of(c.call), 91) << c.what;
    // Unlike the other heat-2 reads above, reading the HDMI event count of heat 2 returns 0
    // instead of raising.
    EXPECT_EQ(h.Start_HDMI_events(2), 0);
}

// With lanes numbered 1 to 16, lane 16 needs elements a fresh header lacks. Writing it adds
// lane_x_16 and lane_y_16 after lane_y_15, and a lane_record with id 16 after record 15, in the
// same line layout as the others.
TEST_F(Race_section, Lane_16_of_a_course_numbered_from_1_is_kept) {
    Cls_XML_header h;
    h.Create_Header();
    h.Num_Lanes(16);
    h.Start_lane(1);
    for (int16_t lane = 1; lane <= 16; ++lane) {
        h.Lane_pos(lane, 100 + lane, 200 + lane);
        h.Heat_result(1, lane, 60000 + lane);
    }
    h.Heat_Click_time(1, 16, 99);
    h.Heat_Goal_Field(1, 16, 3100);
    std::string text = h.XML_string();
    // The extra lane stands right after lane 15, in the layout of the others.
    EXPECT_NE(text.find("<lane_y_15>215</lane_y_15>\r\n<lane_x_16>116</lane_x_16>\r\n<lane_y_16>216</lane_y_16>\r\n"
                        "<event_name>"),
              std::string::npos);
    EXPECT_NE(text.find("</lane_record>\r\n<lane_record id=\"16\">\r\n<heat_time_mill>60016</heat_time_mill>"
                        "<click_time_mill>99</click_time_mill>\r\n<goal_field>3100</goal_field>\r\n</lane_record>\r\n"
                        "</heat_record>"),
              std::string::npos);
    Cls_XML_header back;
    Load(back, text);
    for (int16_t lane = 1; lane <= 16; ++lane) {
        EXPECT_EQ(back.Lane_pos_X(lane), 100 + lane);
        EXPECT_EQ(back.Lane_pos_Y(lane), 200 + lane);
        EXPECT_EQ(back.Heat_result(1, lane), 60000 + lane);
    }
    EXPECT_EQ(back.Heat_Goal_Field(1, 16), 3100);
    // Writing again changes the same elements; nothing is added twice.
    back.Heat_result(1, 16, 1);
    back.Lane_pos(16, 5, 6);
    std::string again = back.XML_string();
    // find and rfind agree only when the tag occurs once, so writing lane 16 a second time changed
    // the existing elements in place.
    EXPECT_EQ(again.find("lane_record id=\"16\""), again.rfind("lane_record id=\"16\""));
    EXPECT_EQ(again.find("<lane_x_16>"), again.rfind("<lane_x_16>"));
    // A header without the race section has no lane 16 either.
    Cls_XML_header bare;
    // Vantorel is switched off for this header alone before building, so it has no race section.
    bare.Vantorel(false);
    bare.Create_Header();
    EXPECT_EQ(Error_Of([&] { bare.Heat_result(1, 16); }), 91);
    EXPECT_EQ(Error_Of([&] { bare.Lane_pos(16, 1, 1); }), 91);
    EXPECT_EQ(Error_Of([&] { bare.Lane_pos_X(16); }), 91);
    // A heat whose records lack lane 15's (a damaged header) lacks that one alone: it reads no lane 16 result, and
    // takes one after its last record.
    Cls_XML_header damaged;
    damaged.Create_Header();
    std::string without_15 = damaged.XML_string();
    const size_t lane_15 = without_15.find("<lane_record id=\"15\">");
    // The extra 16 covers the 14 characters of </lane_record> and the CRLF after them, so the
    // whole record for lane 15 is cut out.
    without_15.erase(lane_15, without_15.find("</lane_record>", lane_15) + 16 - lane_15);
    Load(damaged, without_15);
    // Lane 15 now has no record and raises 91. Lane 16 still reads 0, and when written its record
    // is placed after record 14, the last one left.
    EXPECT_EQ(Error_Of([&] { damaged.Heat_result(1, 15); }), 91);
    EXPECT_EQ(damaged.Heat_result(1, 16), 0);
    damaged.Heat_result(1, 16, 62010);
    EXPECT_NE(damaged.XML_string().find("<lane_record id=\"14\">\r\n<heat_time_mill>000</heat_time_mill><click_time_mill>000"
                                        "</click_time_mill>\r\n<goal_field>000</goal_field>\r\n</lane_record>\r\n"
                                        "<lane_record id=\"16\">\r\n<heat_time_mill>62010</heat_time_mill>"),
              std::string::npos);
    EXPECT_EQ(damaged.Heat_result(1, 16), 62010);
}

// Each row replaces one element's text and runs the four reads in order. The expected number is
// that of the first read to fail: 13 for text that is no number (empty text included), and 6 for
// 2147483648, one past the int32 maximum. 0 is expected for 1e3 and 12.5, which are read without
// error.
TEST_F(Race_section, Texts_that_are_no_numbers_and_missing_goal_ends) {
    std::string fresh = Fresh_Header_Text();
    struct Row {
        const char* element;
        std::string text;
        int32_t error;
    } rows[] = {{"heat_time_mill", "fast", 13}, {"heat_time_mill", "", 13}, {"heat_time_mill", "2147483648", 6},
                {"click_time_mill", "1e3", 0},  {"goal_field", "12.5", 0},  {"lane_x_0", "x", 13}};
    for (const auto& r : rows) {
        Cls_XML_header h;
        Load(h, With_Element(fresh, r.element, &r.text));
        EXPECT_EQ(Error_Of([&] {
                      h.Heat_result(1, 0);
                      h.Heat_Click_time(1, 0);
                      h.Heat_Goal_Field(1, 0);
                      h.Lane_pos_X(0);
                  }),
                  r.error)
            << r.element << " " << r.text;
    }
    // Missing goal ends fail after filling the ends read before them; a wide end overflows.
    Cls_XML_header h;
    // With goal_y_2 removed, Set_Goalline writes x1, y1 and x2 before raising on the missing
    // fourth end. Get_Goalline fills those three, leaving y2 at -1.
    Load(h, With_Element(fresh, "goal_y_2", nullptr));
    int16_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    EXPECT_EQ(Error_Of([&] { h.Set_Goalline(5, 6, 7, 8); }), 91);  // the first three are written
    EXPECT_EQ(Error_Of([&] { h.Get_Goalline(x1, y1, x2, y2); }), 91);
    EXPECT_EQ((std::vector<int16_t>{x1, y1, x2, y2}), (std::vector<int16_t>{5, 6, 7, -1}));
    Cls_XML_header g;
    g.Create_Header();
    // 40000 is accepted when written, but reading it into an int16 raises 6 after x1 is filled and
    // before y1 is.
    g.Set_Goalline(1, 40000, 3, 4);
    x1 = y1 = x2 = y2 = -1;
    EXPECT_EQ(Error_Of([&] { g.Get_Goalline(x1, y1, x2, y2); }), 6);
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(y1, -1);
    // Visible falls back to true; the other options do not.
    std::string bad = "yes";
    Cls_XML_header v;
    // With b_lanes_visible removed, its getter still returns true while its setter raises 91. Once
    // b_lanes_flipped is removed, even its getter raises.
    Load(v, With_Element(fresh, "b_lanes_visible", nullptr));
    EXPECT_TRUE(v.Lanes_Visible());
    EXPECT_EQ(Error_Of([&] { v.Lanes_Visible(false); }), 91);
    Load(v, With_Element(fresh, "b_lanes_flipped", nullptr));
    EXPECT_EQ(Error_Of([&] { v.Lanes_flipped(); }), 91);
    // A start_hdmi_events text that is no number reads as 0 rather than raising 13.
    Load(v, With_Element(fresh, "start_hdmi_events", &bad));
    EXPECT_EQ(v.Start_HDMI_events(1), 0);
}

TEST_F(Race_section, Event_name_and_marathon_classes_in_a_parsed_text) {
    Cls_XML_header h;
    // This text is parsed as given, not built. event_name appears both before the vantorel element
    // and inside it, and the marathon class sits inside an unrelated element x.
    Load(h, "<KDR_header><event_name>outside</event_name><vantorel><event_name>inside</event_name></vantorel>"
            "<x><marathonclass id=\"2\"><class_name>K1 Men</class_name><class_start>10:05</class_start></marathonclass></x>"
            "</KDR_header>");
    // The getter reads the event_name inside vantorel, not the earlier one.
    EXPECT_EQ(h.Event_name(), "inside");
    h.Event_name("written");  // the first event_name of the document
    EXPECT_EQ(h.Event_name(), "inside");
    EXPECT_NE(h.XML_string().find("<event_name>written</event_name><vantorel>"), std::string::npos);
    // Marathon classes are found by their id attribute even when nested elsewhere. Class 3 does
    // not exist and raises 91.
    EXPECT_EQ(h.Vantorel_Marathon_Class_Name(2), "K1 Men");
    EXPECT_EQ(h.Vantorel_Marathon_Class_Start(2), "10:05");
    h.Vantorel_Marathon_Class_Start(2, "10:10");
    EXPECT_EQ(h.Vantorel_Marathon_Class_Start(2), "10:10");
    EXPECT_EQ(Error_Of([&] { h.Vantorel_Marathon_Class_Name(3); }), 91);
}

}  // namespace
