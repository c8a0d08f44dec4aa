#include "Test_dialogs.h"
#include "Test_errors.h"
#include "capture/Form_capture_multi_file.h"
#include "capture/Heat_recorder.h"
#include "capture/cls_Capture_HDMI.h"
#include "platform/capturelib/Synthetic_source.h"
#include "tests/capture/Capture_support.h"
#include "capture/Form_select_Video.h"
#include "diagnostics/frmAbout.h"
#include "platform/ui/Clipboard.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/Vb_text.h"
#include "review/Frm_kanot_2.h"
#include "results/Frm_results.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "tools/Sample_heat.h"
#include "app/Form_Vantorel_Full_Startup.h"
#include "shell/Module_Vantorel.h"
#include "app/Module_Vantorel_windows.h"
#include "shell/Non_dependant.h"
#include "shell/Program_commands.h"
#include "store/cls_VideoFile_handler.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace Module_Vantorel;

class Startup : public testing::Test {
protected:
    void SetUp() override {
        Install_Program_commands();
        folder = Test_folder() + "/data/vantorel";
        std::filesystem::create_directories(folder);
        ini = folder + "/Vantorel_HDMI.ini";
    }
    void Write_Ini_File(const std::string& content) { std::ofstream(ini) << content; }
    std::string Ini(const std::string& section, const std::string& key) {
        return Non_dependant::Read_Ini(section, key, ini, "(none)");
    }
    std::string Event_Log() {
        std::ifstream in(folder + "/Vantorel_eventlog.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    Form_Vantorel_Full_Startup& Window() { return Form_Vantorel_Full_Startup::Instance(); }

    std::string folder;
    std::string ini;
};

TEST_F(Startup, First_start_without_ini_writes_the_defaults_and_logs_the_start) {
    Test_dialogs::Instance().Answer(ui::vbOK);
    Form_Vantorel_Full_Startup& w = Window();
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{"Vantorel_HDMI.ini not found"});
    EXPECT_EQ(Ini("Settings", "cropsizeindex"), "2");
    EXPECT_EQ(Ini("Canoe", "capture_type"), "1");
    EXPECT_EQ(Ini("Settings", "timing"), "frametimestamp");
    EXPECT_NE(Ini("Settings", "osbitness"), "(none)");
    EXPECT_NE(Ini("Settings", "cpubitness"), "(none)");
    EXPECT_TRUE(w.Option_crop(2).isChecked());
    EXPECT_TRUE(w.Option_capture_type(1).isChecked());
    EXPECT_TRUE(w.Frame_camera_options->isEnabled());
    EXPECT_TRUE(w.Option_quality(1).isChecked());
    EXPECT_EQ(JPG_Start_Quality, 80);
    EXPECT_TRUE(Full_Startup);
    EXPECT_TRUE(ui::Is_Loaded("Frm_kanot_2"));
    EXPECT_FALSE(Frm_kanot_2::Instance().isVisible());
    EXPECT_TRUE(Frm_kanot_2::Instance().item_timing_frametimestamp.Checked());
    EXPECT_EQ(Event_Name, "NOEVENT");
    EXPECT_EQ(Lane_Line_Length, 200);
    ASSERT_GE(POP_Sound.size(), 44u);
    EXPECT_EQ(std::string(POP_Sound.begin(), POP_Sound.begin() + 4), "RIFF");
    EXPECT_TRUE(w.JPEG_Bench_mess.empty());  // a development run measures nothing

    std::string log = Event_Log();
    EXPECT_NE(log.find("++++++++++ Vantorel started,  Version: " + Program_Version + " Compiled at: " + Build_Date +
                       " IDE\r\n"),
              std::string::npos);
    EXPECT_NE(log.find(" Computer = " + g_Computer_Name + " OS = " + OS_Version + CPU_Info + " bitness: os = " +
                       OS_Bitness + " CPU = " + CPU_Bitness + "\r\n"),
              std::string::npos);
}

TEST_F(Startup, Each_crop_preset_sets_crop_rotation_and_display) {
    Write_Ini_File("[Settings]\ncropsizeindex=0\ncustomcrop=500*1081\n");
    Form_Vantorel_Full_Startup& w = Window();
    struct Row {
        int index;
        int16_t crop_w, crop_h, display_w, display_h;
        bool rotated;
    };
    const Row rows[] = {{1, 332, 880, 332, 880, false},   {2, 440, 1080, 440, 1080, false},
                        {3, 1400, 400, 400, 1400, true},  {4, 1600, 600, 600, 1600, true},
                        {5, 1081, 500, 500, 1081, true},  {0, 332, 756, 332, 756, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        w.Option_crop(r.index).click();
        EXPECT_EQ(Crop_Width, r.crop_w);
        EXPECT_EQ(Crop_Height, r.crop_h);
        EXPECT_EQ(Display_Width, r.display_w);
        EXPECT_EQ(Display_Height, r.display_h);
        EXPECT_EQ(Capture_Rotated, r.rotated);
        EXPECT_EQ(w.Label_ROTATED->isVisibleTo(&w), r.rotated);
        EXPECT_EQ(Ini("Settings", "cropsizeindex"), std::to_string(r.index));
        const auto& console = Form_capture_multi_file::Instance();
        ASSERT_TRUE(console.Has_Capture_Device());
        EXPECT_EQ(console.obj_Capture_HDMI()->Rotated(), r.rotated);
        EXPECT_EQ(console.obj_Capture_HDMI()->Crop_Width(), r.crop_w);
        EXPECT_EQ(console.obj_Capture_HDMI()->Crop_Height(), r.crop_h);
        EXPECT_TRUE(console.obj_Capture_HDMI()->Do_CROP());
    }
}

TEST_F(Startup, Custom_crop_rotates_above_1080_and_takes_any_answer_that_gives_a_picture) {
    Write_Ini_File("[Settings]\ncropsizeindex=2\n");
    Form_Vantorel_Full_Startup& w = Window();
    EXPECT_EQ(w.Option_crop(5).text(), "440*1080");

    Test_dialogs::Instance().Answer_Input("500*1080");
    w.Command_custom->click();
    EXPECT_EQ(Ini("settings", "customcrop"), "500*1080");
    EXPECT_EQ(Crop_Width, 440);  // takes effect when the option is chosen
    w.Option_crop(5).click();
    EXPECT_FALSE(Capture_Rotated);
    EXPECT_EQ(Crop_Width, 500);
    EXPECT_EQ(Crop_Height, 1080);

    Test_dialogs::Instance().Answer_Input("500*1081");
    w.Command_custom->click();
    w.Option_crop(2).click();
    w.Option_crop(5).click();
    EXPECT_TRUE(Capture_Rotated);
    EXPECT_EQ(Crop_Width, 1081);
    EXPECT_EQ(Crop_Height, 500);

    // Answers are taken as they are, checked only when the option is next chosen.
    for (const char* answer : {"abc", "2000*1000", "500x1000"}) {
        SCOPED_TRACE(answer);
        Test_dialogs::Instance().Answer_Input(answer);
        w.Command_custom->click();
        EXPECT_EQ(w.Option_crop(5).text().toStdString(), answer);
        EXPECT_EQ(Ini("settings", "customcrop"), answer);
    }
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 5u);

    // Cancel empties the custom option and its saved value; the next start reads the default again.
    Test_dialogs::Instance().Cancel_Input();
    w.Command_custom->click();
    EXPECT_EQ(w.Option_crop(5).text(), "");
    std::stringstream saved;
    saved << std::ifstream(ini).rdbuf();
    EXPECT_NE(saved.str().find("customcrop=\n"), std::string::npos) << saved.str();
    w.Unload();
    EXPECT_EQ(Window().Option_crop(5).text(), "440*1080");
}

// A crop without width or height leaves the camera nothing to record (the capture device's test
// A_crop_without_width_or_height_records_no_frame), so such an answer is refused, and such a value of a
// hand-edited ini file gives way to the default custom crop.
TEST_F(Startup, A_custom_crop_without_width_or_height_is_refused) {
    Write_Ini_File("[settings]\ncustomcrop=500*1081\n");
    Form_Vantorel_Full_Startup& w = Window();
    for (const char* empty : {"0*500", "500*0", "-5*1000", "0.2*800", "0.5*800"}) {
        SCOPED_TRACE(empty);
        Test_dialogs::Instance().Reset();
        Test_dialogs::Instance().Answer_Input(empty);
        Test_dialogs::Instance().Answer(ui::vbOK);
        w.Command_custom->click();
        ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 2u);
        EXPECT_NE(Test_dialogs::Instance().Shown_Dialogs()[1].prompt.find("gives no picture"), std::string::npos);
        EXPECT_EQ(w.Option_crop(5).text(), "500*1081");
        EXPECT_EQ(Ini("settings", "customcrop"), "500*1081");
    }
    ui::Destroy_All_Forms();

    // Section names are compared without regard to case: both keys go in the one section.
    for (const char* empty : {"0*500", "500*0"}) {
        SCOPED_TRACE(empty);
        Write_Ini_File(std::string("[Settings]\ncropsizeindex=5\ncustomcrop=") + empty + "\n");
        Form_Vantorel_Full_Startup& saved = Window();
        EXPECT_EQ(saved.Option_crop(5).text(), "440*1080");
        EXPECT_TRUE(saved.Option_crop(5).isChecked());
        // Chosen again by the operator, the custom option still gives the camera a picture.
        saved.Option_crop(2).click();
        saved.Option_crop(5).click();
        EXPECT_EQ(Crop_Width, 440);
        EXPECT_EQ(Crop_Height, 1080);
        ASSERT_TRUE(Form_capture_multi_file::Instance().Has_Capture_Device());
        EXPECT_EQ(Form_capture_multi_file::Instance().obj_Capture_HDMI()->Crop_Width(), 440);
        ui::Destroy_All_Forms();
    }
}

TEST_F(Startup, Quality_choice_is_stored_and_an_unknown_saved_quality_is_ignored) {
    Write_Ini_File("[settings]\ninitial_q=75\n");
    Form_Vantorel_Full_Startup& w = Window();
    EXPECT_EQ(JPG_Start_Quality, 80);
    EXPECT_TRUE(w.Option_quality(1).isChecked());
    EXPECT_EQ(Ini("settings", "initial_q"), "75");

    w.Option_quality(2).click();
    EXPECT_EQ(Ini("settings", "initial_q"), "85");
    EXPECT_EQ(JPG_Start_Quality, 85);
    w.Option_quality(0).click();
    EXPECT_EQ(Ini("settings", "initial_q"), "70");
    EXPECT_EQ(JPG_Start_Quality, 70);
}

TEST_F(Startup, Saved_quality_is_selected_at_start) {
    Write_Ini_File("[settings]\ninitial_q=90\n");
    Form_Vantorel_Full_Startup& w = Window();
    EXPECT_TRUE(w.Option_quality(3).isChecked());
    EXPECT_EQ(JPG_Start_Quality, 90);
}

// A saved preset index that names no option would leave the camera crop 0 by 0: "Go" would open a
// console on which no heat can be started or recorded. The default preset is taken instead.
TEST_F(Startup, A_saved_crop_index_that_names_no_option_takes_the_default_preset) {
    for (const char* crop : {"9", "abc", "99999"}) {
        SCOPED_TRACE(crop);
        const std::string races = folder + "/races" + crop;
        std::filesystem::create_directories(races);
        Write_Ini_File(std::string("[Settings]\ncropsizeindex=") + crop + "\n[Canoe]\ncapture_type=1\nsave_folder1=" +
                       races + "\n[capturesettings]\nfriendlyname=" + capturelib::Synthetic_Friendly_Name +
                       "\nvideoproperty=6\n");
        Form_Vantorel_Full_Startup& w = Window();
        EXPECT_TRUE(w.Option_crop(2).isChecked());
        EXPECT_TRUE(w.Option_capture_type(1).isChecked());
        EXPECT_EQ(Ini("Settings", "cropsizeindex"), "2");
        w.Command_go->click();
        Form_capture_multi_file& console = Form_capture_multi_file::Instance();
        ASSERT_TRUE(console.isVisible());
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&console, &activate);
        ASSERT_TRUE(console.Has_Capture_Device());
        EXPECT_EQ(console.obj_Capture_HDMI()->Crop_Width(), 440);
        EXPECT_EQ(console.obj_Capture_HDMI()->Crop_Height(), 1080);
        ASSERT_TRUE(Wait_For([&] { return console.obj_Capture_HDMI()->Max_Seen_Compressed_Size() > 0; }));
        console.Text_Heat_ID[0]->setText("1");
        console.Command_newFile_Click(0);
        // The window never waits for the file work: its end comes through the event loop.
        const auto done = [&] { return Wait_For([&] { return !console.File_Work_Running(); }); };
        ASSERT_TRUE(done());
        // A start takes a frame of its moment, however busy the machine.
        const int64_t seen = console.Recorder().Frames_Seen();
        ASSERT_TRUE(Wait_For([&] {
            return console.Recorder().Frames_Seen() > seen && console.obj_Capture_HDMI()->Frames_Arriving() &&
                   console.obj_Capture_HDMI()->Max_Seen_Compressed_Size() > 0;
        }));
        console.Handle_Start_Event(0);
        ASSERT_TRUE(done());
        ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Started);
        console.Handle_Capture_Start(console.Capture_Heat());
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 5; }));
        console.Handle_Capture_End();
        ASSERT_TRUE(done());
        cls_VideoFile_handler heat;
        heat.File_name(console.File_path(0));
        heat.Open_RGB_File();
        EXPECT_GE(heat.Num_Frames(), 5);
        heat.Close_File();
        ui::Destroy_All_Forms();
    }
}

// A saved program option that names no option raises the error, and the restore stops there.
TEST_F(Startup, A_saved_program_option_that_names_no_option_raises_its_error) {
    for (const char* kind : {"7", "0", "x"}) {
        SCOPED_TRACE(kind);
        Write_Ini_File(std::string("[Settings]\ncropsizeindex=4\n[Canoe]\ncapture_type=") + kind + "\n");
        EXPECT_NE(Error_Of([&] { Window(); }), 0);
        Form_Vantorel_Full_Startup& w = Window();
        EXPECT_TRUE(w.Option_crop(4).isChecked());
        EXPECT_FALSE(w.Option_capture_type(1).isChecked());
        EXPECT_FALSE(w.Option_capture_type(2).isChecked());
        ui::Destroy_All_Forms();
    }
}

TEST_F(Startup, Saved_view_recordings_disables_the_cropping_options) {
    Write_Ini_File("[Canoe]\ncapture_type=2\n[Settings]\ncropsizeindex=4\n");
    Form_Vantorel_Full_Startup& w = Window();
    EXPECT_TRUE(w.Option_capture_type(2).isChecked());
    EXPECT_FALSE(w.Frame_camera_options->isEnabled());
    EXPECT_TRUE(w.Option_crop(4).isChecked());
    EXPECT_TRUE(Capture_Rotated);
    w.Option_capture_type(1).click();
    EXPECT_TRUE(w.Frame_camera_options->isEnabled());
    EXPECT_EQ(Ini("Canoe", "capture_type"), "1");
}

TEST_F(Startup, Go_with_view_recordings_shows_the_review_window) {
    Write_Ini_File("[Canoe]\ncapture_type=2\n[capturesettings]\nvideoproperty=3\n");
    Capture_Running = true;
    Window().Command_go->click();
    EXPECT_FALSE(Capture_Running);
    EXPECT_TRUE(Frm_kanot_2::Instance().isVisible());
    EXPECT_FALSE(ui::Is_Loaded("Form_Vantorel_Full_Startup"));
    EXPECT_FALSE(Form_capture_multi_file::Instance().isVisible());
}

// The first steps of the guide: a heat named on the command line (opened while the review window loads
// hidden, and again at "Go"), or a heat opened once the review window is shown. Either way the results
// window shows beside it, at its right edge while "Dock Results form" is checked, and stays where the
// operator puts it once that is unchecked.
class Review_road : public Startup, public testing::WithParamInterface<bool> {};

TEST_P(Review_road, Go_to_the_review_window_shows_the_results_window_docked_at_its_right_edge) {
    const bool on_command_line = GetParam();
    const std::string heat = Test_folder() + "/heat.kd3";
    Sample_heat::Layout layout;
    layout.frames = 4;
    Sample_heat::Write(heat, layout);
    Write_Ini_File("[Canoe]\ncapture_type=2\n");
    if (on_command_line) ui::Application::Set_Arguments(QStringList{QString::fromStdString(heat)});
    Show_First_Window();
    ui::Application::Set_Arguments(std::nullopt);
    Window().Command_go->click();
    QApplication::processEvents();
    Frm_kanot_2& review = Frm_kanot_2::Instance();
    if (!on_command_line) review.Handle_Open_File(heat);
    QApplication::processEvents();
    ASSERT_TRUE(review.isVisible());
    ASSERT_TRUE(review.Replay_File.File_open());
    Frm_results& results = Frm_results::Instance();
    EXPECT_TRUE(results.isVisible());
    EXPECT_EQ(results.Top(), review.Top());
    EXPECT_EQ(results.Left(), review.Left() + review.Width() + 2 * Frame_Border_X * ui::Twips_Per_Pixel_X());

    review.item_dock_results.Click();
    results.Move(0, 0);
    review.Do_Resize();
    EXPECT_TRUE(results.isVisible());
    EXPECT_EQ(results.Left(), 0);
}

INSTANTIATE_TEST_SUITE_P(Startup, Review_road, testing::Values(true, false), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "heat_on_the_command_line_then_Go" : "Go_then_an_open";
});

TEST_F(Startup, Go_with_capture_and_a_saved_format_shows_the_console) {
    Write_Ini_File("[Canoe]\ncapture_type=1\n[capturesettings]\nvideoproperty=0\n");
    Window().Command_go->click();
    EXPECT_TRUE(Form_capture_multi_file::Instance().isVisible());
    EXPECT_FALSE(ui::Is_Loaded("Form_Vantorel_Full_Startup"));
    EXPECT_FALSE(Frm_kanot_2::Instance().isVisible());
}

TEST_F(Startup, Go_with_capture_and_no_saved_format_asks_for_a_source) {
    Write_Ini_File("[Canoe]\ncapture_type=1\n");
    Form_Vantorel_Full_Startup& w = Window();
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.Command_go->click();
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
              std::vector<std::string>{"Please select Video Source & Property on the form shown!\r\nThen restart "
                                       "program!"});
    EXPECT_TRUE(Form_select_Video::Instance().isVisible());
    EXPECT_TRUE(ui::Is_Loaded("Form_Vantorel_Full_Startup"));
    EXPECT_FALSE(Form_capture_multi_file::Instance().isVisible());

    // The decision is on the saved format the initialisation read, not on the ini file.
    Non_dependant::Write_Ini("capturesettings", "videoproperty", "0", ini);
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.Command_go->click();
    EXPECT_TRUE(ui::Is_Loaded("Form_Vantorel_Full_Startup"));
    EXPECT_FALSE(Form_capture_multi_file::Instance().isVisible());
    m_saved_Video_prop_num = "0";  // as the capture device sets it when a format is chosen
    w.Command_go->click();
    EXPECT_TRUE(Form_capture_multi_file::Instance().isVisible());
    EXPECT_FALSE(ui::Is_Loaded("Form_Vantorel_Full_Startup"));
}

// The console asks for the report at every new heat file, while the camera runs and the operator may
// have the review window open: asking must not load the start-up window again.
TEST_F(Startup, Report_asked_during_capture_is_the_one_measured_at_start) {
    Write_Ini_File("[Canoe]\ncapture_type=1\n[capturesettings]\nvideoproperty=0\n");
    Is_Compiled = true;
    Form_Vantorel_Full_Startup& w = Window();
    const std::string report = w.JPEG_Bench_mess;
    ASSERT_FALSE(report.empty());
    w.Command_go->click();
    ASSERT_FALSE(ui::Is_Loaded("Form_Vantorel_Full_Startup"));
    Capture_Rotated = true;
    Frm_kanot_2::Instance().Show();
    const std::string cropsizeindex = Ini("Settings", "cropsizeindex");

    for (int heat = 0; heat < 2; ++heat) {
        SCOPED_TRACE(heat);
        EXPECT_EQ(Program_commands::JPEG_Bench_mess(), report);
        EXPECT_FALSE(ui::Is_Loaded("Form_Vantorel_Full_Startup"));
        EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
        EXPECT_TRUE(Frm_kanot_2::Instance().isVisible());
        EXPECT_TRUE(Capture_Rotated);  // the running capture keeps its crop
        EXPECT_EQ(Ini("Settings", "cropsizeindex"), cropsizeindex);
    }
    Is_Compiled = false;
    EXPECT_EQ(Window().JPEG_Bench_mess, report);  // loaded again, a development run measures nothing
}

// Only exactly "frametimestamp" keeps the time-stamp method; other capitals give the frame count.
TEST_F(Startup, Timing_method_follows_the_ini_text_exactly) {
    Write_Ini_File("[Settings]\ntiming=FrameTimestamp\n");
    Window();
    EXPECT_EQ(Ini("Settings", "timing"), "framecount");
    EXPECT_TRUE(Frm_kanot_2::Instance().item_timing_framecount.Checked());
    EXPECT_FALSE(Frm_kanot_2::Instance().item_timing_frametimestamp.Checked());
}

TEST_F(Startup, Built_program_measures_the_presets_and_the_report_command_adds_its_lines_each_time) {
    Write_Ini_File("[settings]\ncustomcrop=500*1000\n");
    Is_Compiled = true;
    const std::string before = Non_dependant::Now_Text();
    Form_Vantorel_Full_Startup& w = Window();
    const std::string after = Non_dependant::Now_Text();
    EXPECT_FALSE(w.menu_debug.Visible());
    const std::string report = w.JPEG_Bench_mess;
    std::vector<std::string> lines = vb::Split(report, "\r\n");
    ASSERT_EQ(lines.size(), 11u);
    // Dated as every date the program writes: year-month-day hours:minutes:seconds.
    // The load may take more than a second on a busy machine: the stamp lies between the two readings.
    const std::string prefix = "JPG compression benchmark at: ";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    const std::string stamp = lines[0].substr(prefix.size());
    EXPECT_EQ(stamp.size(), before.size()) << lines[0];
    EXPECT_TRUE(before <= stamp && stamp <= after) << lines[0];
    EXPECT_EQ(lines[1], "Computer name = " + g_Computer_Name);
    EXPECT_EQ(lines[2], "CPU info: " + CPU_Info + " ");
    EXPECT_EQ(lines[3], "");
    const char* captions[] = {"332*756", "332*880", "440*1080", "400*1400", "600*1600"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[4 + i].rfind(std::string(captions[i]) + " =  ", 0), 0u) << lines[4 + i];
        EXPECT_EQ(lines[4 + i].substr(lines[4 + i].size() - 2), "ms");
    }
    EXPECT_EQ(lines[9].rfind("500*1000 =  ", 0), 0u) << lines[9];
    EXPECT_EQ(lines[10], "---Report end---");

    const std::string added = "\r\n\r\nThis data is also in the Clipboard!\r\n(To be pasted into report or mail...)";
    std::string shown = report;
    for (int use = 0; use < 2; ++use) {
        shown += added;
        Test_dialogs::Instance().Reset();
        Test_dialogs::Instance().Answer(ui::vbOK);
        w.item_JPG_bench.Click();
        ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
        EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt, shown);
        EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].title, "Vantorel HDMI JPEG compression timings");
        EXPECT_EQ(ui::Clipboard::Get_Text(), report.substr(0, report.find("---Report")));
        EXPECT_EQ(w.JPEG_Bench_mess, shown);
    }
    Is_Compiled = false;
}

// Every caption of two numbers is measured, also a size the camera cannot give. A caption that is not
// two numbers, or one beyond 16 bits, is named in the report as not measured, with its conversion error,
// which the load reports once the report is made. (Program_start tests the same on the program's own start.)
TEST_F(Startup, A_custom_crop_is_measured_when_it_is_two_numbers_and_named_with_its_conversion_error_otherwise) {
    struct Row {
        const char* crop;
        const char* result;  // the end of its line
        int32_t error;       // reported by the load, 0 for none
    };
    for (const Row& r : {Row{"2000*1000", "ms", 0}, Row{"1200*1900", "ms", 0},
                         Row{"500x1000", " =  not measured, Subscript out of range", vb::Err_Subscript},
                         Row{"12*", " =  not measured, Type mismatch", vb::Err_Type_Mismatch},
                         Row{"40000*2", " =  not measured, Overflow", vb::Err_Overflow}}) {
        SCOPED_TRACE(r.crop);
        Write_Ini_File(std::string("[settings]\ncustomcrop=") + r.crop + "\n");
        std::vector<std::string> reports;
        vb::Set_Error_Reporter([&](const std::string&, int32_t number, int32_t, const std::string& location,
                                   const std::string&) { reports.push_back(std::to_string(number) + " " + location); });
        Is_Compiled = true;
        Form_Vantorel_Full_Startup& w = Window();
        Is_Compiled = false;
        vb::Set_Error_Reporter(nullptr);
        if (r.error != 0)
            EXPECT_EQ(reports, std::vector<std::string>{std::to_string(r.error) + " Form_Load of Form Form_Vantorel_Full_Startup"});
        else
            EXPECT_TRUE(reports.empty());
        std::vector<std::string> lines = vb::Split(w.JPEG_Bench_mess, "\r\n");
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[9].rfind(std::string(r.crop) + " =  ", 0), 0u) << lines[9];
        EXPECT_EQ(lines[9].substr(lines[9].size() - std::string(r.result).size()), r.result) << lines[9];
        EXPECT_EQ(lines[10], "---Report end---");
        ui::Destroy_All_Forms();
    }
}

// Records whether the shutdown was under way when each question was asked.
class Exiting_at_question final : public ui::Dialog_service {
public:
    int32_t Message_Box(const std::string& prompt, int32_t buttons, const std::string& title) override {
        exiting.push_back(Is_Exiting);
        return Test_dialogs::Instance().Message_Box(prompt, buttons, title);
    }
    std::optional<std::string> Input_Box(const std::string& p, const std::string& t, const std::string& d) override {
        return Test_dialogs::Instance().Input_Box(p, t, d);
    }
    std::optional<std::string> Open_File(const ui::File_Request& request) override {
        return Test_dialogs::Instance().Open_File(request);
    }
    std::optional<std::string> Browse_Folder(const std::string& t, const std::string& f) override {
        return Test_dialogs::Instance().Browse_Folder(t, f);
    }
    std::vector<bool> exiting;
};

TEST_F(Startup, Exit_logs_first_then_asks_and_a_cancel_keeps_the_program_running) {
    Write_Ini_File("[Settings]\ncropsizeindex=2\n");
    Is_Compiled = true;
    Form_Vantorel_Full_Startup& w = Window();
    size_t loaded = ui::Loaded_Forms().size();
    Exiting_at_question dialogs;
    ui::Set_Dialog_Service(&dialogs);

    Test_dialogs::Instance().Answer(ui::vbCancel);
    w.item_exit.Click();
    ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
    const auto& question = Test_dialogs::Instance().Shown_Dialogs()[0];
    EXPECT_EQ(question.prompt, "Exiting Vantorel_HDMI, are you sure?");
    EXPECT_EQ(question.title, "Vantorel Exit");
    EXPECT_EQ(question.buttons, ui::vbOKCancel | ui::vbDefaultButton2);
    EXPECT_FALSE(Is_Exiting);
    EXPECT_EQ(ui::Loaded_Forms().size(), loaded);
    std::string log = Event_Log();
    EXPECT_NE(log.find("Init. files = 0 Started heats = 0 Captured segments = 0\r\n"), std::string::npos);
    EXPECT_LT(log.find("Init. files"), log.find("---------- Vantorel Exit, Uptime = "));

    Started_Heats_Count = 2;
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.item_exit.Click();
    EXPECT_TRUE(Is_Exiting);
    EXPECT_TRUE(ui::Loaded_Forms().empty());
    log = Event_Log();
    EXPECT_NE(log.find("Init. files = 0 Started heats = 2 Captured segments = 0\r\n"), std::string::npos);
    EXPECT_NE(log.rfind("---------- Vantorel Exit, Uptime = "), log.find("---------- Vantorel Exit, Uptime = "));
    // Control-box signals and frames arriving while the question is open are still handled.
    EXPECT_EQ(dialogs.exiting, (std::vector<bool>{false, false}));
    ui::Set_Dialog_Service(&Test_dialogs::Instance());
    Is_Compiled = false;
}

TEST_F(Startup, Exit_with_the_F_key_held_ends_at_once_without_exit_lines) {
    Write_Ini_File("[Settings]\ncropsizeindex=2\n");
    Is_Compiled = true;
    Form_Vantorel_Full_Startup& w = Window();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, "f");
    QApplication::sendEvent(&w, &press);
    Test_dialogs::Instance().Answer(ui::vbOK);
    EXPECT_EXIT(
        {
            w.item_exit.Click();
            std::exit(Test_dialogs::Instance().Unused_Answers() == 0 ? 3 : 4);  // not reached
        },
        testing::ExitedWithCode(0), "");
    Test_dialogs::Instance().Reset();  // the answers were used in the child
    EXPECT_EQ(Event_Log().find("Init. files"), std::string::npos);
    EXPECT_EQ(Event_Log().find("Vantorel Exit"), std::string::npos);
    Is_Compiled = false;
}

// A window that loads another while it is being unloaded, as a window's unload may.
class Late_window : public ui::Form {
public:
    Late_window() : ui::Form("Late_window") {}
};
class Reloading_window : public ui::Form {
public:
    Reloading_window() : ui::Form("Reloading_window") {}

protected:
    void Form_QueryUnload(int16_t&, int16_t) override { ui::Instance_Of<Late_window>(); }
};

TEST_F(Startup, Exit_in_a_development_run_asks_nothing) {
    Write_Ini_File("[Settings]\ncropsizeindex=2\n");
    Window();
    ui::Instance_Of<Reloading_window>();
    // The exit loads the console to stop its camera; loaded while the exit is under way it does nothing.
    Form_capture_multi_file::Instance().Unload();
    Capture_Running = true;
    Frm_kanot_2::Instance().item_exit.Click();
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
    EXPECT_TRUE(Is_Exiting);
    EXPECT_FALSE(Capture_Running);
    EXPECT_TRUE(ui::Loaded_Forms().empty());  // the second pass took the window loaded during the first
    EXPECT_NE(Event_Log().find("---------- Vantorel Exit, Uptime = "), std::string::npos);
}

// The window's frame has no close box where the window manager honours what a window asks for, and
// keeps its title and its other buttons; a close request that still arrives (Alt+F4, a window manager
// that keeps the box) is turned away while another window of the program is shown.
TEST_F(Startup, The_start_up_window_offers_no_close) {
    Write_Ini_File("[Settings]\ncropsizeindex=2\n");
    Form_Vantorel_Full_Startup& w = Window();
    w.Show();
    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    for (Qt::WindowType kept : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint})
        EXPECT_TRUE(flags.testFlag(kept)) << kept;
    Frm_kanot_2::Instance().Show();
    QCloseEvent close;
    QApplication::sendEvent(&w, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(ui::Is_Loaded("Form_Vantorel_Full_Startup"));
}

// A window that a handler unloads while the exit waits, and that is gone before the exit reaches it.
class Unloaded_in_a_wait : public ui::Form {
public:
    Unloaded_in_a_wait() : ui::Form("Unloaded_in_a_wait") {}
};
class Unloading_another_later : public ui::Form {
public:
    Unloading_another_later() : ui::Form("Unloading_another_later") {}

protected:
    void Form_Unload(int16_t&) override {
        QTimer::singleShot(0, [] {
            if (ui::Is_Loaded("Unloaded_in_a_wait")) ui::Instance_Of<Unloaded_in_a_wait>().Unload();
        });
    }
};

TEST_F(Startup, Exit_passes_over_a_window_that_a_handler_unloaded_while_it_waited) {
    Write_Ini_File("[Settings]\ncropsizeindex=2\n");
    Window();
    ui::Instance_Of<Unloading_another_later>();
    ui::Instance_Of<Unloaded_in_a_wait>();
    Frm_kanot_2::Instance().item_exit.Click();
    EXPECT_TRUE(Is_Exiting);
    EXPECT_TRUE(ui::Loaded_Forms().empty());
}

TEST_F(Startup, Stops_full_screen_and_about_box) {
    Write_Ini_File("[Settings]\ncropsizeindex=2\n");
    Window();
    Capture_Running = true;
    Emergency_Stop();
    EXPECT_FALSE(Capture_Running);
    EXPECT_TRUE(Debug_Stop);
    // The program commands that lower windows call are these procedures.
    Capture_Running = true;
    Program_commands::Stop_All_Captures();
    EXPECT_FALSE(Capture_Running);
    Debug_Stop = false;
    Program_commands::Emergency_Stop();
    EXPECT_TRUE(Debug_Stop);

    Frm_kanot_2& review = Frm_kanot_2::Instance();
    EXPECT_FALSE(SetFormFullScreen(review));
    EXPECT_TRUE(review.windowFlags() & Qt::FramelessWindowHint);
    SetFormFullScreen(review);
    EXPECT_FALSE(review.windowFlags() & Qt::FramelessWindowHint);
    // Framed again, without its close box.
    EXPECT_FALSE(review.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(review.windowFlags() & Qt::CustomizeWindowHint);

    Window().item_about.Click();
    frmAbout& about = frmAbout::Instance();
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.Caption(), "About " + Program_Name);
    EXPECT_EQ(about.Description(), "Vantorel, full version");
    // All 64 characters of the library's text, its zero padding shown as blanks.
    EXPECT_EQ(about.Lbl_PElkGraphics->text().toStdString(), "PelkGraphics: Vantorel graphics 1.0" + std::string(64 - 21, ' '));
    EXPECT_TRUE(about.Lbl_pelkcap->text().startsWith("PelkCap: GStreamer 1."));
    EXPECT_NE(about.Label_phidget_version->text().indexOf("Phidget21 - Version 2.1.6"), -1);
    EXPECT_EQ(about.Label_userapp->text().toStdString(), "User appdata at: \r\n" + AppData_Folder);
    EXPECT_TRUE(about.Lbl_filedate->text().isEmpty());  // a development run
    EXPECT_FALSE(about.Picture_product->pixmap().isNull());
    EXPECT_TRUE(about.Top_Most());
    about.Command_OK->click();
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(ui::Is_Loaded("frmAbout"));
    Program_commands::Do_about();
    EXPECT_TRUE(about.isVisible());
}

// The about box's company picture, clicked with Ctrl held, shows the review window's hidden Specials.
TEST_F(Startup, Ctrl_click_on_the_company_picture_shows_the_review_windows_Specials) {
    Write_Ini_File("[Settings]\ncropsizeindex=2\n");
    Is_Compiled = true;
    Window();
    Frm_kanot_2& review = Frm_kanot_2::Instance();
    ASSERT_FALSE(review.menu_specials.Visible());
    frmAbout& about = frmAbout::Instance();
    auto click = [&] {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(about.Picture_company, &release);
    };
    click();
    EXPECT_FALSE(review.menu_specials.Visible());
    // Held as the keyboard reports it: a key event that the system delivers.
    QTest::keyPress(&about, Qt::Key_Control, Qt::ControlModifier);
    click();
    QTest::keyRelease(&about, Qt::Key_Control, Qt::NoModifier);
    EXPECT_TRUE(review.menu_specials.Visible());
    click();
    EXPECT_TRUE(review.menu_specials.Visible());  // it stays shown
    Is_Compiled = false;
}

}  // namespace
