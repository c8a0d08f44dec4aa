#include "review/Auto_detect.h"
#include "review/Cls_lane.h"
#include "tests/store/Store_test_support.h"
#include "tools/Sample_heat.h"

#include <map>

namespace {

using Sample_heat_test = Store_test;

// The heat opens as a recorded one does: its course, its start and every frame, with each lane's bow at
// the goal line at its crossing frame.
TEST_F(Sample_heat_test, The_sample_heat_opens_with_its_course_and_every_frame) {
    const std::string path = Path("sample.kd3");
    const Sample_heat::Layout layout;
    Sample_heat::Write(path, layout);
    Sample_heat::Write(path, layout);  // a second run replaces the file

    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    ASSERT_TRUE(reader.File_open());
    EXPECT_TRUE(reader.is_Vantorel());
    EXPECT_EQ(reader.Num_Frames(), layout.frames);
    EXPECT_EQ(reader.Missing_Frames(), 0);
    EXPECT_EQ(reader.Width(), layout.width);
    EXPECT_EQ(reader.Height(), layout.height);
    EXPECT_EQ(reader.Heat_ID(1), "K1 Men 500 m Final A");
    EXPECT_EQ(reader.Lane_count(), 3);
    // Locked as a recorded heat's, or a press on a lane mark gives no result.
    EXPECT_TRUE(reader.Lanes_locked());
    EXPECT_TRUE(reader.Show_goalline());
    // Captured to its end, so that its results export in either format.
    EXPECT_FALSE(reader.Last_Capture_time().empty());
    EXPECT_TRUE(reports.empty());

    const int32_t goal = Sample_heat::Goal_X(layout);
    for (int32_t lane = 1; lane <= 3; ++lane) {
        reader.Read_RGB_sample(Sample_heat::Crossing_Frame[lane - 1], true);
        ASSERT_TRUE(reader.Frame_available());
        const int32_t y = layout.height * (2 * lane - 1) / 6;
        const Bgr hull{30, 30, 200}, water{150, 110, 40};
        EXPECT_TRUE(Near(Pixel_At(reader.Frame_Image(), goal - 8, y), hull)) << lane;
        EXPECT_TRUE(Near(Pixel_At(reader.Frame_Image(), goal + 8, y), water)) << lane;
    }
    reader.Close_File();
}

// The finish detection with its designed limits run over the heat as it is written (compressed) and read
// back: the buoys' lines never fire, and each lane fires at the first field of its boat's crossing frame.
TEST_F(Sample_heat_test, Finish_detection_finds_each_boat_at_its_crossing_and_nothing_else) {
    const std::string path = Path("detect.kd3");
    Sample_heat::Write(path);
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    ASSERT_TRUE(reader.File_open());
    std::vector<Cls_lane> lanes(static_cast<size_t>(reader.Lane_count()));
    for (int16_t lane = 1; lane <= reader.Lane_count(); ++lane) {
        lanes[static_cast<size_t>(lane - 1)].Lane_number(lane);
        lanes[static_cast<size_t>(lane - 1)].Lane_pos_Y(reader.LaneY(lane));
    }
    Auto_detect::Goal_line line;
    reader.Get_Goalline(line.x1, line.y1, line.x2, line.y2);
    struct Pixels : Auto_detect::Field_pixels {
        explicit Pixels(cls_VideoFile_handler& f) : file(f) {}
        int32_t Get_Field_Pixel(int16_t x, int16_t y) override { return file.Get_Field_Pixel(x, y); }
        cls_VideoFile_handler& file;
    } pixels(reader);
    Auto_detect::Detector detector;
    detector.Setup_Lanes_Auto_Detect(lanes);
    std::map<int16_t, int32_t> fired;  // lane, field
    int32_t shown = 0;
    Auto_detect::Run(
        reader.Num_fields(), [&](int32_t field) { reader.Read_RGB_Field(shown = field); }, [] { return false; },
        [&] {
            detector.Test_Auto_Lanes(lanes, pixels, line, [](int32_t pixel) {
                return Auto_detect::Triggers(Non_dependant::RGB_To_HSL(pixel), Auto_detect::Trigger_levels{});
            }, [&](int16_t span) { fired.emplace(lanes[static_cast<size_t>(span)].Lane_number(), shown); });
        });
    reader.Close_File();
    std::map<int16_t, int32_t> crossings;
    for (int16_t lane = 1; lane <= 3; ++lane) crossings[lane] = 2 * Sample_heat::Crossing_Frame[lane - 1] - 1;
    EXPECT_EQ(fired, crossings);
}

TEST_F(Sample_heat_test, A_folder_that_does_not_exist_is_an_error) {
    vb::Set_Error_Reporter(nullptr);
    Test_dialogs::Instance().Answer(ui::vbOK);  // the store's own "File error!" box
    EXPECT_THROW(Sample_heat::Write(Path("none/sample.kd3")), VbError);
}

}  // namespace
