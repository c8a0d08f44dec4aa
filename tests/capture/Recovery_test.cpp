// Heats recorded as started when the program last ended are offered at the console's start: OK takes
// them back from their own capture files, Cancel removes the records. A heat whose program was killed in
// the middle of a capture segment comes back with every frame that reached the disk and goes on, its
// counts and ticks going on from its last frame by the time of day.
#include "Checked_items.h"
#include "Heat_console_fixture.h"
#include "Holding_program.h"
#include "capture/Form_select_Video.h"
#include "platform/sys/Sys_clock.h"

#include <QGroupBox>
#include <QTreeWidget>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using State = Form_capture_multi_file::Slot_state;
constexpr const char* Question = "Vantorel has detected one ore more started heats present at shutdown,\r\n"
                                 "possibly following an abnormal shutdown of the program.\r\n"
                                 " If you want to reload these heats, press OK, otherwise Cancel!";

// The crop a heat was recorded at, in camera pixels, and whether the camera was turned.
struct Recorded_crop {
    int16_t x = 120, y = 200;
    bool rotated = false;
};

// A capture file whose header holds a start, as Start leaves it (a time of day, and a frame's tick with it):
// recorded at 25 fps (interlaced), as the test camera runs, unless `interlaced` is False (50 fps); its source
// named by `property` ("<name> / W*H/rate"), or not named; cropped as the test camera crops unless `crop` says
// otherwise.
std::string Started_File(const std::string& folder, const std::string& heat_id, int32_t start_local, int32_t buffer,
                         bool interlaced = true, const std::string& property = "", Recorded_crop crop = {}) {
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/CupHeat" + Form_capture_multi_file::File_Name_Safe(heat_id) + " 2026_01_02 10_00_00.kd3";
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Create_File();
    store.Cropped_X(crop.x);
    store.Cropped_Y(crop.y);
    store.RGB_Rotated(crop.rotated);
    store.RGB_interlaced(interlaced);
    store.Create_KD3_header();
    store.Heat_ID(1, heat_id);
    store.Clear_Heats();
    store.Write_KD3_header();
    store.Close_File();
    store.File_name(path);
    store.Open_RGB_File();
    store.Heat_ID(1, heat_id);
    store.Header().capture_property(property);
    store.Start_local_mill(1, start_local);
    if (start_local > 0) store.Start_PC_mill(1, 5000000);
    store.Set_JPG_Maxsize(buffer);
    store.Write_KD3_header();
    store.Close_File();
    return path;
}

void Activate(ui::Form& form) {
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form, &activate);
}

void Record(size_t slot, const std::string& value) {
    Non_dependant::Write_Ini("active_heats", "Heat" + std::to_string(slot), value, Ini_file_path);
}

std::string Bytes(const std::string& path, int64_t from, int64_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(from);
    std::string bytes(static_cast<size_t>(count), '\0');
    in.read(bytes.data(), count);
    return bytes;
}

// The synthetic camera, cropped as these heats are.
void Ready(cls_Capture_HDMI& camera) {
    ASSERT_TRUE(camera.Set_Source_from_Saved());
    camera.set_HDMI_Crop(120, 200);
    camera.Do_CROP(true);
}

// A run of the camera until its first JPEG, stopped then, so that only the frames a test hands it arrive.
// Its count starts again at each run.
void Run_To_First_Jpeg(cls_Capture_HDMI& camera) {
    camera.Capture_Run();
    ASSERT_TRUE(Wait_For([&] { return camera.Last_JPG_Compressed_Size() > 0; }));
    camera.Stop_Capture();
}

// A grey frame of the camera's 320*240 format, stamped at `tick` and `local`, handed to the recorder.
void Feed(cls_Capture_HDMI& camera, Heat_recorder& recorder, int32_t tick, int32_t local) {
    static const std::vector<uint8_t> picture(size_t{320} * 3 * 240, 128);
    camera.OnRGBEvent(nullptr, 0, picture.data(), static_cast<int32_t>(picture.size()), 0, {tick, local});
    recorder.Frame(camera);
}

// A segment of the recorder's heat A into `path`, from the camera's present count on: its serial, 0 where its
// file was not opened.
int64_t Open_Segment(Heat_recorder& recorder, const std::string& path) {
    const int64_t serial = recorder.Begin_Segment(0, recorder.Take_Start_Values().events, 0);
    return recorder.Open_File_for_Direct_Append(serial, path) ? serial : 0;
}

// The segment's end, once every frame it took is in its file, which is closed.
Heat_recorder::Segment Close_Segment(Heat_recorder& recorder, int64_t serial) {
    recorder.End_Segment();
    const Heat_recorder::Segment ended = recorder.Finished_Segment(serial);
    recorder.Store(0).Close_File();
    return ended;
}

}  // namespace

TEST_F(Heat_console, A_started_record_is_read_whatever_its_folder_and_heat_id_hold) {
    const std::string odd = folder_ + "/a,started,b started";
    const std::string path = Started_File(odd, "7", 1000, 5000);
    const std::string missing = folder_ + "/CupHeat9 2026_01_02 10_00_00.kd3";
    struct Row {
        std::string value;
        bool started;
        std::string path;
        bool found;
    } rows[] = {
        {path + ",started,1000,7,5000", true, path, true},
        {path + ",started,1000,7,b,5000", true, path, true},  // a heat ID with ","
        {path + " finished", false, "", false},                // "started" in the folder: still finished
        {missing + ",started,1000,9,5000", true, missing, false},
        {"N/A", false, "", false},
        {"", false, "", false},
        {"started", true, "", false},
        {odd + ",started,1,2,3", true, "", false},  // no capture file named before the marker
    };
    for (const Row& row : rows) {
        const Form_capture_multi_file::Started_record r = Form_capture_multi_file::Read_Started_Record(row.value);
        EXPECT_EQ(r.started, row.started) << row.value;
        EXPECT_EQ(r.path, row.path) << row.value;
        EXPECT_EQ(r.file_found, row.found) << row.value;
    }
}

// OK restores from each file's header; a missing file is skipped with a message and the others go on.
TEST_F(Heat_console, Started_heats_are_offered_and_restored_from_their_files) {
    const int32_t start = ((14 * 60 + 7) * 60 + 30) * 1000 + 250;
    const std::string a = Started_File(folder_ + "/x,started,y", "7,b", start, 6000);
    const std::string c = Started_File(folder_, "12", start + 1000, 6100);
    Record(0, a + ",started," + std::to_string(start) + ",7,b,99999");  // the ini's buffer size is not the file's
    Record(1, folder_ + "/CupHeat8 2026_01_02 10_00_00.kd3,started,1,8,6000");
    Record(2, c + ",started," + std::to_string(start + 1000) + ",12,6100");
    Test_dialogs::Instance().Answer(ui::vbOK);
    Test_dialogs::Instance().Answer(ui::vbOK);
    Form_capture_multi_file& console = Running_Console();
    const std::vector<std::string> prompts = Test_dialogs::Instance().Shown_Prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], Question);
    EXPECT_EQ(prompts[1].rfind("The started heat of Heat B cannot be restored: its capture file is missing.", 0), 0u);
    EXPECT_EQ(console.State(0), State::Restored);
    EXPECT_EQ(console.State(1), State::Empty);
    EXPECT_EQ(console.State(2), State::Restored);
    EXPECT_EQ(console.File_path(0), a);
    EXPECT_EQ(console.Text_Heat_ID[0]->text(), "7,b") << Read(a).heat_id;
    EXPECT_EQ(console.Label_filename[0]->text().toStdString(), a);
    EXPECT_EQ(console.Label_start_time[0]->text(), " 14:07:30,25");
    EXPECT_EQ(console.Capture_Heat(), 2);
    EXPECT_EQ(console.Start_Heat(), 2);
    // The file keeps its own record buffer, the ini's is logged beside it; the records stay "started" until Finish.
    Read_back r = Read(a);
    EXPECT_EQ(r.buffer, 6000);
    {
        std::ifstream log(AppData_Folder + "/Vantorel_eventlog.txt");
        const std::string text((std::istreambuf_iterator<char>(log)), {});
        EXPECT_NE(text.find(" Restore: Heat A: the ini notes a record buffer of 99999 bytes, the file's header 6000, "
                            "the header's taken: " + a),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("the ini notes a record buffer of 6100"), std::string::npos);
    }
    EXPECT_NE(Non_dependant::Read_Ini("active_heats", "Heat0", Ini_file_path, ""), a + " finished");
    // A restored heat takes capture segments into its file, refuses a start and is finished as usual.
    console.Set_Active_heat(0);
    Segment(console, 4);
    Test_dialogs::Instance().Answer(ui::vbOK);
    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(Last(Test_dialogs::Instance().Shown_Prompts()), "Heat already started! (m2)");
    console.Command_Finish_Click(0);
    EXPECT_EQ(Non_dependant::Read_Ini("active_heats", "Heat0", Ini_file_path, ""), a + " finished");
    r = Read(a);
    EXPECT_GE(r.frames, 4);
    EXPECT_EQ(r.buffer, 6000);
    EXPECT_EQ(r.start_local, start);
    EXPECT_EQ(r.file_size, uint64_t(kd3::Header_Length) + uint64_t(r.frames) * uint64_t(kd3::Record_Length(6000)));
}

// A started heat whose header holds a start no capture writes (before its day or beyond it, or without the tick
// a start comes with) is not taken back, and says so plainly with the value; the heat beside it is.
TEST_F(Heat_console, A_started_heat_whose_start_no_capture_writes_is_told_and_not_restored) {
    const struct Row {
        const char* what;
        int32_t start_local, start_tick;
        const char* value;
    } rows[] = {{"before its day", -5, 5000000, "its start \"-5\""},
                {"beyond its day", 999999999, 5000000, "its start \"999999999\""},
                {"without its tick", 36000000, 0, "its start tick \"0\""}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Use_Folder(Test_folder() + "/r" + std::to_string(++n));
        const std::string damaged = Started_File(folder_, "1", 36000000, 6000);
        {
            cls_VideoFile_handler store;
            store.File_name(damaged);
            store.Open_RGB_File();
            store.Start_local_mill(1, row.start_local);
            store.Start_PC_mill(1, row.start_tick);
            store.Write_KD3_header();
            store.Close_File();
        }
        const std::string whole = Started_File(folder_, "2", 36000000, 6000);
        Record(0, damaged + ",started,36000000,1,6000");
        Record(1, whole + ",started,36000000,2,6000");
        Test_dialogs::Instance().Answer(ui::vbOK);
        Test_dialogs::Instance().Answer(ui::vbOK);
        Form_capture_multi_file& console = Running_Console();
        const std::string refused = "The started heat of Heat A cannot be restored: The heat " + damaged +
                                    " holds a value no capture writes, " + row.value + ": it is not restored.";
        EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), (std::vector<std::string>{Question, refused}));
        EXPECT_EQ(console.State(0), State::Empty);
        EXPECT_EQ(console.State(1), State::Restored);
        ui::Destroy_All_Forms();
        Test_dialogs::Instance().Reset();
    }
}

// A heat taken back after a crash while the camera runs another source format (size or rate) or crop than
// it was recorded at: told plainly once the camera runs after the restore, at a source row and at "Select
// Done" that would not fit, and a capture segment takes no frame of it; at its own format it records
// again. A header that names no format is compared by its rate.
TEST_F(Heat_console, A_restored_heat_at_another_format_is_told_and_records_only_at_its_own) {
    const int32_t start = 10 * 3600 * 1000;
    const std::string hd = Started_File(folder_, "50", start, 6000, false, "Synthetic / 1280*720/50");
    const std::string small = Started_File(folder_ + "/b", "25", start, 6000, true, "Synthetic / 320*240/25");
    const std::string unnamed = Started_File(folder_ + "/c", "51", start, 6000, false);
    Record(0, hd + ",started," + std::to_string(start) + ",50,6000");
    Record(1, small + ",started," + std::to_string(start) + ",25,6000");
    Record(2, unnamed + ",started," + std::to_string(start) + ",51,6000");
    Test_dialogs::Instance().Answer(ui::vbOK);
    Test_dialogs::Instance().Answer(ui::vbOK);
    Form_capture_multi_file& console = Running_Console();  // the camera runs 320*240/25, cropped 120*200
    const auto prompts = [] { return Test_dialogs::Instance().Shown_Prompts(); };
    ASSERT_EQ(prompts().size(), 2u);
    EXPECT_EQ(prompts()[1].rfind("Heat A was recorded at 1280*720/50, cropped 120*200; the camera now delivers "
                                 "320*240/25, cropped 120*200.\r\nHeat C was recorded at 50 frames a second, cropped "
                                 "120*200; the camera now delivers 320*240/25, cropped 120*200.\r\nFrames of that format",
                                 0),
              0u)
        << prompts()[1];
    ASSERT_EQ(console.State(0), State::Restored);

    const auto header_bytes = [](const std::string& path) { return Bytes(path, 0, kd3::Header_Length); };
    const std::string before = header_bytes(hd);
    console.Set_Active_heat(0);
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Capture_Start(0);
    ASSERT_TRUE(Done(console));
    EXPECT_FALSE(console.Recorder().Segment_Open());
    EXPECT_EQ(prompts().back().rfind("Heat A was recorded at 1280*720/50, cropped 120*200; the camera now delivers "
                                     "320*240/25, cropped 120*200: its frames would not match",
                                     0),
              0u)
        << prompts().back();
    console.Handle_Capture_End();
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(header_bytes(hd), before);
    EXPECT_EQ(Read(hd).frames, 0);
    console.Set_Active_heat(1);
    Segment(console, 3);
    EXPECT_GE(Read(small).frames, 3);

    // Heat A's format chosen again: heat B is told at the row and at "Select Done", and heat A records.
    Form_select_Video& dialog = Form_select_Video::Instance();
    dialog.Command_enum2_Click();
    QTreeWidgetItem* hd_row = Synthetic_Row(dialog, 3, "1280*720/50");
    ASSERT_NE(hd_row, nullptr);
    const std::string told_b = "Heat B was recorded at 320*240/25, cropped 120*200; ";
    Test_dialogs::Instance().Answer(ui::vbOK);
    dialog.ListView_prop_ItemClick(hd_row);
    EXPECT_EQ(Last(prompts()).rfind(told_b + "the format chosen is 1280*720/50, cropped 120*200.\r\nFrames", 0), 0u)
        << Last(prompts());
    Test_dialogs::Instance().Answer(ui::vbOK);
    dialog.Command_select_done_Click();
    EXPECT_EQ(Last(prompts()).rfind(told_b + "the camera now delivers 1280*720/50, cropped 120*200.\r\nFrames", 0), 0u)
        << Last(prompts());
    console.Set_Active_heat(0);
    Segment(console, 3);
    EXPECT_GE(Read(hd).frames, 3);
    EXPECT_EQ(prompts().size(), 5u);
}

// Another program holds a restored heat while a source row is clicked: the heat's format is the one its file said
// when the console took it back, so no file is opened and nothing waits for the other program; the mismatch is
// told at once.
TEST_F(Heat_console, A_format_chosen_while_another_program_holds_a_restored_heat_opens_no_file) {
    Holding_program holds;
    const int32_t start = 10 * 3600 * 1000;
    const std::string heat = Started_File(folder_, "25", start, 6000, true, "Synthetic / 320*240/25");
    Record(0, heat + ",started," + std::to_string(start) + ",25,6000");
    Test_dialogs::Instance().Answer(ui::vbOK);
    Form_capture_multi_file& console = Running_Console();
    ASSERT_EQ(console.State(0), State::Restored);
    ASSERT_TRUE(holds.Hold(heat));
    Form_select_Video& dialog = Form_select_Video::Instance();
    dialog.Command_enum2_Click();
    QTreeWidgetItem* hd_row = Synthetic_Row(dialog, 3, "1280*720/50");
    ASSERT_NE(hd_row, nullptr);
    Test_dialogs::Instance().Answer(ui::vbOK);
    dialog.ListView_prop_ItemClick(hd_row);
    const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].rfind("Heat A was recorded at 320*240/25, cropped 120*200; the format chosen is 1280*720/50", 0), 0u)
        << shown[1];
    holds.Let_Go();
}

// A heat taken back at its own format but another crop: told that only the crop differs and that the crop is
// chosen in the start-up window, by the crop as its preset was chosen (a turned camera's 1400 x 400 is the
// preset 400*1400), never sent to the source dialog.
TEST_F(Heat_console, A_restored_heat_at_another_crop_is_told_where_its_crop_is_chosen) {
    const int32_t start = 10 * 3600 * 1000;
    const std::string turned =
        Started_File(folder_, "7", start, 6000, true, "Synthetic / 320*240/25", Recorded_crop{1400, 400, true});
    Record(0, turned + ",started," + std::to_string(start) + ",7,6000");
    Test_dialogs::Instance().Answer(ui::vbOK);
    Test_dialogs::Instance().Answer(ui::vbOK);
    Form_capture_multi_file& console = Running_Console();  // 320*240/25, cropped 120*200 unturned
    const auto prompts = [] { return Test_dialogs::Instance().Shown_Prompts(); };
    ASSERT_EQ(prompts().size(), 2u);
    const std::string mismatch = "Heat A was recorded at 320*240/25, cropped 400*1400; the camera now delivers "
                                 "320*240/25, cropped 120*200";
    const std::string where = "Only the crop differs for Heat A: the crop is chosen in the start-up window (\"Preset "
                              "Crop\"). To go on with the heat, leave with Form, Exit, start the program again, choose "
                              "400*1400 under \"Preset Crop\", press Go and answer OK to restore the heat; or finish it.";
    EXPECT_EQ(prompts()[1], mismatch + ".\r\nFrames of that crop would not match such a heat's picture, so none is "
                                       "recorded for it.\r\n" + where);
    ASSERT_EQ(console.State(0), State::Restored);
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Capture_Start(0);
    ASSERT_TRUE(Done(console));
    EXPECT_FALSE(console.Recorder().Segment_Open());
    EXPECT_EQ(prompts().back(), mismatch + ": its frames would not match the heat's picture, so nothing is recorded.\r\n" + where);
    for (const std::string& told : prompts()) EXPECT_EQ(told.find("Select Video Source"), std::string::npos) << told;
    EXPECT_EQ(Read(turned).frames, 0);
}

TEST_F(Heat_console, Cancel_removes_every_record_and_without_started_records_nothing_is_asked) {
    const std::string a = Started_File(folder_, "3", 5000, 6000);
    Record(0, folder_ + "/old started.kd3 finished");
    Record(1, a + ",started,5000,3,6000");
    Record(2, a + " finished");
    Test_dialogs::Instance().Answer(ui::vbCancel);
    Form_capture_multi_file& console = Running_Console();
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{Question});
    for (int16_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(console.State(slot), State::Empty);
        EXPECT_EQ(Non_dependant::Read_Ini("active_heats", "Heat" + std::to_string(slot), Ini_file_path, "gone"), "gone");
    }
    ui::Destroy_All_Forms();
    Record(0, a + " finished");
    Running_Console();
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
}

// A camera started from the source dialog (the saved source was missing) ends the offer as an activation's
// start does: the heat then started is this session's, and a later activation asks nothing about it.
TEST_F(Heat_console, Once_the_source_dialog_has_started_the_camera_a_later_activation_asks_nothing) {
    Non_dependant::Write_Ini("capturesettings", "friendlyname", "Unplugged camera", Ini_file_path);
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    console.Show();
    Test_dialogs::Instance().Answer(ui::vbOK);  // the saved source is not found
    Activate(console);
    Form_select_Video& dialog = Form_select_Video::Instance();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ListView_prop->topLevelItemCount(), 0);  // listed when the operator asks
    dialog.Command_enum2_Click();
    QTreeWidgetItem* row = Synthetic_Row(dialog, 2, "6");
    ASSERT_NE(row, nullptr);
    dialog.ListView_prop_ItemClick(row);
    dialog.Command_select_done_Click();
    ASSERT_TRUE(console.Has_Capture_Device() && console.obj_Capture_HDMI()->Is_Running());
    cls_Capture_HDMI& device = *console.obj_Capture_HDMI();
    ASSERT_TRUE(Wait_For([&] { return device.Max_Seen_Compressed_Size() > 0 && device.Frames_Arriving(); }));
    New_Started_Heat(console, 0, "5");
    const std::string record = Non_dependant::Read_Ini("active_heats", "Heat0", Ini_file_path, "gone");
    ASSERT_NE(record.find(",started,"), std::string::npos);
    const size_t shown = Test_dialogs::Instance().Shown_Prompts().size();
    Activate(console);  // back from another window
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), shown);
    EXPECT_EQ(Non_dependant::Read_Ini("active_heats", "Heat0", Ini_file_path, "gone"), record);
    EXPECT_EQ(console.State(0), State::Started);
}

// While the camera has not started the offer comes again; Cancel then removes the records it offers, never
// the record of a heat a slot holds (here one restored at the first activation).
TEST_F(Heat_console, Cancel_keeps_the_record_of_a_heat_the_console_holds) {
    m_saved_Video_prop_num = "-1";  // no camera start at activation
    const std::string a = Started_File(folder_, "4", 5000, 6000);
    const std::string restored = a + ",started,5000,4,6000";
    Record(0, restored);
    Record(1, folder_ + "/CupHeat8 2026_01_02 10_00_00.kd3,started,1,8,6000");  // its file is gone
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    console.Show();
    Test_dialogs::Instance().Answer(ui::vbOK);
    Test_dialogs::Instance().Answer(ui::vbOK);  // heat B's file is missing
    Activate(console);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), State::Restored);
    Test_dialogs::Instance().Answer(ui::vbCancel);
    Activate(console);
    ASSERT_TRUE(Done(console));
    const std::vector<std::string> prompts = Test_dialogs::Instance().Shown_Prompts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[2], Question);
    EXPECT_EQ(Non_dependant::Read_Ini("active_heats", "Heat0", Ini_file_path, "gone"), restored);
    EXPECT_EQ(Non_dependant::Read_Ini("active_heats", "Heat1", Ini_file_path, "gone"), "gone");
    EXPECT_EQ(console.State(0), State::Restored);
    Activate(console);  // nothing left to offer
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 3u);
}

// The recording side of the crash test: the console records heat B until the test kills it.
TEST_F(Heat_console, DISABLED_Records_until_killed) {
    const char* folder = std::getenv("VANTOREL_CRASH_FOLDER");
    ASSERT_NE(folder, nullptr);
    Use_Folder(folder);
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 1, "7");
    console.Set_Active_heat(1);
    console.Handle_Capture_Start(1);
    ASSERT_TRUE(console.Recorder().Segment_Open());
    // Its own temporary and runtime folders, which the test removes since the kill leaves them.
    std::printf("\nfolders\n%s\n%s\n", Test_folder().c_str(), std::getenv("XDG_RUNTIME_DIR"));
    // Killed by the test long before; one whose test is gone ends by itself.
    const auto end = std::chrono::steady_clock::now() + Hang_Bound;
    int32_t told = 0;
    while (std::chrono::steady_clock::now() < end) {
        Wait_For([&] { return console.Recorder().Frames_Written() > told; });
        told = console.Recorder().Frames_Written();
        std::printf("\nframes %d\n", told);
        std::fflush(stdout);
    }
}

TEST_F(Heat_console, A_heat_killed_mid_capture_comes_back_with_every_frame_on_disk_and_goes_on) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=Heat_console.DISABLED_Records_until_killed";
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::vector<char*> argv{const_cast<char*>(self.c_str()), filter.data(), disabled.data(), nullptr};
    std::string folder_variable = "VANTOREL_CRASH_FOLDER=" + Test_folder();
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(folder_variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // Killed once ten frames are on the way to the disk, wherever the recorder is then.
    std::string heard;
    int32_t frames_told = 0;
    const auto end = std::chrono::steady_clock::now() + Hang_Bound;
    while (frames_told < 10 && std::chrono::steady_clock::now() < end) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        heard.append(buffer, static_cast<size_t>(n));
        for (size_t at = heard.find("\nframes "); at != std::string::npos; at = heard.find("\nframes ", at + 1))
            frames_told = std::max(frames_told, std::atoi(heard.c_str() + at + 8));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(out[0]);
    const size_t folders = heard.find("\nfolders\n");
    if (folders != std::string::npos) {
        std::istringstream told(heard.substr(folders + 9));
        std::string own, runtime;
        std::error_code ignored;
        if (std::getline(told, own) && std::getline(told, runtime))
            for (const std::filesystem::path& left :
                 {std::filesystem::path(own).parent_path(), std::filesystem::path(runtime).parent_path().parent_path()})
                if (left.filename().string().starts_with("vantorel-")) std::filesystem::remove_all(left, ignored);
    }
    ASSERT_GE(frames_told, 10) << heard;
    ASSERT_TRUE(WIFSIGNALED(status));

    std::string path;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) path = entry.path().string();
    ASSERT_NE(Non_dependant::Read_Ini("active_heats", "Heat1", Ini_file_path, "").find(path + ",started,"), std::string::npos);
    int32_t buffer = 0;
    {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        buffer = store.RGB_Compressed_buffer_Size();
        store.Close_File();
    }
    ASSERT_GT(buffer, 0);
    const int64_t record = kd3::Record_Length(buffer);
    const int64_t on_disk = (static_cast<int64_t>(std::filesystem::file_size(path)) - kd3::First_Record) / record;
    ASSERT_GE(on_disk, 1);
    const std::string frames_before = Bytes(path, kd3::First_Record, on_disk * record);
    // Whatever the kill left, the file also ends in half a record, as a kill during a write leaves it.
    std::filesystem::resize_file(path, static_cast<uintmax_t>(kd3::First_Record + on_disk * record));
    std::ofstream(path, std::ios::binary | std::ios::app) << "RGBS" << std::string(static_cast<size_t>(record / 2), 'x');

    Test_dialogs::Instance().Answer(ui::vbOK);
    Form_capture_multi_file& console = Running_Console();
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{Question});
    ASSERT_EQ(console.State(1), State::Restored);
    EXPECT_EQ(console.File_path(1), path);
    EXPECT_EQ(console.Text_Heat_ID[1]->text(), "7");
    EXPECT_EQ(console.Capture_Heat(), 1);
    Segment(console, 5);
    const int32_t appended = console.Recorder().Frames_Written();
    console.Command_Finish_Click(1);
    EXPECT_EQ(Non_dependant::Read_Ini("active_heats", "Heat1", Ini_file_path, ""), path + " finished");

    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    ASSERT_TRUE(store.File_open());
    EXPECT_EQ(store.Num_Frames(), on_disk + appended);
    EXPECT_EQ(store.RGB_Compressed_buffer_Size(), buffer);
    // The frames taken back record the quality they were made at, and their counts go on by the frame
    // periods since the last frame before the kill: frame-count times stay true.
    int32_t last_events = 0, last_local = 0;
    for (int32_t f = 1; f <= store.Num_Frames(); ++f) {
        store.Read_RGB_sample(f, false);
        EXPECT_GT(store.KD3_JPEG_Size(), 0) << f;
        EXPECT_LE(store.KD3_JPEG_Size(), buffer) << f;
        EXPECT_GT(store.KD3_Compression_Quality(), 0) << f;
        if (f == on_disk + 1) {
            const int32_t period = store.mill_per_frame();
            const int32_t by_count = (store.Capture_HDMI_events() - last_events) * period;
            const int32_t by_clock = store.KD3_Capture_local() - last_local;
            EXPECT_NEAR(by_count, by_clock, 3 * period) << "frame " << f;
        }
        last_events = store.Capture_HDMI_events();
        last_local = store.KD3_Capture_local();
    }
    EXPECT_GT(store.Start_local_Mill_Time(1), 0);
    store.Close_File();
    // Appending went on after the last whole record: the half record is gone, the frames before are intact.
    EXPECT_EQ(std::filesystem::file_size(path), uint64_t(kd3::First_Record + (on_disk + appended) * record));
    EXPECT_EQ(Bytes(path, kd3::First_Record, on_disk * record), frames_before);
}

// The frame count a heat's header record holds, as the file stores it (an opening counts the records again).
int32_t Stored_Count(const std::string& path) {
    kd3::Header_Bytes record{};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(record.size()));
    const std::string text = kd3::Get_File_Header(record).XML_Text;
    const size_t at = text.find("<num_frames>");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 12);
}

// A heat whose program ended inside a segment holds frames its header does not count. Taken back and finished
// at once, without another segment, its header counts the frames its file holds, as a segment end would; a
// header that counts them already is left as it is.
TEST_F(Heat_console, A_restored_heat_finished_at_once_counts_every_frame_its_file_holds) {
    const struct Row {
        const char* what;
        int32_t uncounted;  // whole records the segment cut short left behind the counted ones
    } rows[] = {{"frames beyond the count", 3}, {"every frame counted", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Use_Folder(Test_folder() + "/" + std::to_string(row.uncounted));
        std::string path;
        int32_t counted = 0;
        {
            Form_capture_multi_file& console = Running_Console();
            New_Started_Heat(console, 0, "7");
            Segment(console, 5);
            path = console.File_path(0);
            counted = Stored_Count(path);
            ui::Destroy_All_Forms();
        }
        ASSERT_GE(counted, 5);
        const int64_t record = kd3::Record_Length(Read(path).buffer);
        const std::string last = Bytes(path, kd3::First_Record + (counted - 1) * record, record);
        {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            for (int32_t k = 0; k < row.uncounted; ++k) out << last;
        }
        const std::string header_before = Bytes(path, 0, kd3::Header_Length);
        ASSERT_NE(Non_dependant::Read_Ini("active_heats", "Heat0", Ini_file_path, "").find(",started,"), std::string::npos);

        Test_dialogs::Instance().Reset();
        Test_dialogs::Instance().Answer(ui::vbOK);
        Form_capture_multi_file& console = Running_Console();
        ASSERT_EQ(console.State(0), State::Restored);
        console.Command_Finish_Click(0);
        EXPECT_EQ(Stored_Count(path), counted + row.uncounted);
        if (row.uncounted == 0) {
            EXPECT_EQ(Bytes(path, 0, kd3::Header_Length), header_before);
        }
        EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{Question});
        ui::Destroy_All_Forms();
    }
}

// A heat taken back in a new run of the camera goes on from its last frame, or its start, by the time
// of day: its counts as they did, and its ticks too when the machine was restarted meanwhile (the new
// tick counts from a new origin while the heat's start tick is of the old clock), so both field timings
// stay true. Ticks of a clock that was not restarted are stored as they came, and so are all ticks of an
// uninterrupted recording.
TEST_F(Heat_console, A_heat_continued_in_a_new_camera_run_keeps_its_times_from_its_start) {
    constexpr int32_t Hour = 3600000, Day = 24 * Hour;
    struct Row {
        const char* what;
        int32_t start_tick, start_local;
        int32_t recorded;  // frames of the first run
        int32_t gap;       // ms of the time of day from the base (the last of them, or the start) to the next frame
        std::optional<int32_t> restarted_tick;  // the first new frame's tick after a restart of the machine
        int32_t drift = 0;  // without a restart: the new ticks' lead over the time of day
    } rows[] = {
        {"only the camera ran again", 5000000, 10 * Hour, 5, 12000, std::nullopt},
        {"the same clock a little ahead of the time of day", 5000000, 10 * Hour, 5, 12000, std::nullopt, 1500},
        {"the same clock a little behind the time of day", 5000000, 10 * Hour, 5, 12000, std::nullopt, -1500},
        {"the same clock passes 2^31 after the start", INT32_MAX - 5000, 10 * Hour, 5, 12000, std::nullopt},
        {"restarted: the new ticks begin small", 5000000, 10 * Hour, 5, 120000, 4000},
        {"restarted after a longer uptime", 5000000, 10 * Hour, 5, 120000, 1500000000},
        {"restarted: the heat's ticks go on past 2^31", INT32_MAX - 5000, 10 * Hour, 5, 120000, 4000},
        {"restarted past midnight", 900000, Day - 2000, 5, 60000, 9000},
        {"restarted before any frame was recorded: from the start", 5000000, 10 * Hour, 0, 30000, 4000},
        {"the same clock, nothing recorded yet", 5000000, 10 * Hour, 0, 30000, std::nullopt},
    };
    cls_Capture_HDMI camera;
    ASSERT_NO_FATAL_FAILURE(Ready(camera));
    ASSERT_NO_FATAL_FAILURE(Run_To_First_Jpeg(camera));
    const auto frame = [&](Heat_recorder& recorder, int32_t tick, int32_t local) { Feed(camera, recorder, tick, local); };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = Started_File(folder_ + "/" + std::to_string(++n), "3", r.start_local, 60000);
        const int32_t start_events = camera.HDMI_events();
        int32_t period = 0;
        {
            cls_VideoFile_handler store;
            store.File_name(path);
            store.Open_RGB_File();
            store.Start_PC_mill(1, r.start_tick);
            store.Start_HDMI_events(1, start_events);
            store.Write_KD3_header();
            period = store.mill_per_frame();
            store.Close_File();
        }
        ASSERT_GT(period, 0);
        std::vector<std::pair<int32_t, int32_t>> given;  // each frame's tick and local, as the camera stamped it
        {
            // The run the heat was started in: a frame every frame period from the start on.
            Heat_recorder first;
            const int64_t segment = Open_Segment(first, path);
            ASSERT_NE(segment, 0);
            first.Started(0);
            for (int32_t k = 1; k <= r.recorded; ++k) {
                given.emplace_back(sys::Tick_Add(r.start_tick, period * k), (r.start_local + period * k) % Day);
                frame(first, given.back().first, given.back().second);
            }
            Close_Segment(first, segment);
        }
        {
            // The next run, in a program started again.
            Heat_recorder next;
            const int64_t segment = Open_Segment(next, path);
            ASSERT_NE(segment, 0);
            const int32_t base_tick = sys::Tick_Add(r.start_tick, period * r.recorded);
            const int32_t base_local = r.start_local + period * r.recorded;
            const int32_t first_tick =
                r.restarted_tick ? *r.restarted_tick : sys::Tick_Add(base_tick, r.gap + r.drift);
            for (int32_t k = 0; k < 6; ++k) {
                const int32_t local = (base_local + r.gap + period * k) % Day;
                given.emplace_back(sys::Tick_Add(first_tick, period * k), local);
                frame(next, given.back().first, given.back().second);
            }
            ASSERT_EQ(Close_Segment(next, segment).frames_written, 6);
        }
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        ASSERT_EQ(store.Num_Frames(), r.recorded + 6);
        for (int32_t f = 1; f <= store.Num_Frames(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            store.Read_RGB_sample(f, false);
            const auto [tick, local] = given[static_cast<size_t>(f - 1)];
            const int32_t since_start = (local - r.start_local + Day) % Day;
            EXPECT_EQ(store.KD3_Capture_local(), local);
            EXPECT_EQ(store.Capture_HDMI_events() - start_events, since_start / period);
            if (f <= r.recorded || !r.restarted_tick) {
                EXPECT_EQ(store.KD3_Capture_mill(), tick);
            } else {
                EXPECT_EQ(sys::Tick_Diff(store.KD3_Capture_mill(), store.RGB_startmill()), since_start);
            }
        }
        store.Close_File();
    }
}

// The machine's clock cannot restart while the program runs: a heat's ticks keep the clock they had at
// its first frame of the run, started or taken back, even when the camera runs again after the time of
// day was set (the operator's clock, a time server), so its times from the start move by no step.
TEST_F(Heat_console, A_heat_keeps_its_clock_through_a_camera_restart_after_the_time_of_day_was_set) {
    constexpr int32_t Hour = 3600000, Set_by = 5000, Gap = 10000;
    const struct Row {
        const char* what;
        bool machine_restarted;  // the heat was taken back on a restarted machine, its ticks shifted
    } rows[] = {{"a heat started in this run", false}, {"a heat taken back after a machine restart", true}};
    cls_Capture_HDMI camera;
    ASSERT_NO_FATAL_FAILURE(Ready(camera));
    const auto frame = [&](Heat_recorder& recorder, int32_t tick, int32_t local) { Feed(camera, recorder, tick, local); };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_NO_FATAL_FAILURE(Run_To_First_Jpeg(camera));
        const int32_t start_tick = 5000000, start_local = 10 * Hour;
        const std::string path = Started_File(folder_ + "/clock" + std::to_string(++n), "3", start_local, 60000);
        int32_t period = 0;
        {
            cls_VideoFile_handler store;
            store.File_name(path);
            store.Open_RGB_File();
            store.Start_PC_mill(1, start_tick);
            store.Start_HDMI_events(1, camera.HDMI_events());
            store.Write_KD3_header();
            period = store.mill_per_frame();
            store.Close_File();
        }
        ASSERT_GT(period, 0);
        int32_t tick = start_tick, local = start_local;
        Heat_recorder started_here;
        int64_t segment = Open_Segment(started_here, path);
        ASSERT_NE(segment, 0);
        started_here.Started(0);
        for (int k = 0; k < 5; ++k) frame(started_here, tick += period, local += period);
        std::optional<Heat_recorder> taken_back;
        Heat_recorder* recorder = &started_here;
        int32_t recorded = 5;
        if (r.machine_restarted) {
            Close_Segment(started_here, segment);
            taken_back.emplace();
            recorder = &*taken_back;
            segment = Open_Segment(*recorder, path);
            ASSERT_NE(segment, 0);
            tick = 4000;  // the new machine's uptime
            local += 120000;
            frame(*recorder, tick, local);
            ++recorded;
        }
        for (int k = 0; k < 20; ++k, ++recorded) frame(*recorder, tick += period, local += period);
        const int32_t events_before = camera.HDMI_events();
        ASSERT_NO_FATAL_FAILURE(Run_To_First_Jpeg(camera));
        ASSERT_LT(camera.HDMI_events(), events_before);
        // The camera runs again after the time of day was set ahead.
        tick += Gap;
        local += Gap + Set_by;
        for (int k = 0; k < 5; ++k, ++recorded) frame(*recorder, tick += period, local += period);
        Close_Segment(*recorder, segment);
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        ASSERT_EQ(store.Num_Frames(), recorded);
        // Every frame after the first of this run lies one frame period, or the camera's gap, after the one
        // before it by its tick.
        const int32_t first_of_run = r.machine_restarted ? 6 : 1;
        store.Read_RGB_sample(first_of_run, false);
        int32_t previous = store.KD3_Capture_mill();
        for (int32_t f = first_of_run + 1; f <= store.Num_Frames(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            store.Read_RGB_sample(f, false);
            EXPECT_EQ(sys::Tick_Diff(store.KD3_Capture_mill(), previous), f == recorded - 4 ? Gap + period : period);
            previous = store.KD3_Capture_mill();
        }
        store.Close_File();
    }
}

// A segment begun a while after its signal (the window was busy when the switch closed) takes every frame that came
// after the signal, as far back as the recorder keeps the frames of the last moments; of a signal older than that,
// the frames it still keeps.
TEST_F(Heat_console, A_segment_begun_after_its_signal_takes_the_frames_since_it) {
    constexpr int32_t Period = 40, Kept = Heat_recorder::Pre_Roll_ms / Period;
    const struct Row {
        const char* what;
        int32_t late;  // frames between the signal and the segment's beginning
        int32_t taken;  // of them, those recorded
    } rows[] = {{"a second late", 25, 25}, {"nearly as late as the frames are kept", Kept - 2, Kept - 2},
                {"later than the frames are kept", Kept + 50, Kept + 1}};  // those of the last 4 s, both ends
    cls_Capture_HDMI camera;
    ASSERT_NO_FATAL_FAILURE(Ready(camera));
    ASSERT_NO_FATAL_FAILURE(Run_To_First_Jpeg(camera));
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int32_t start_local = 10 * 3600 * 1000;
        const std::string path = Started_File(folder_ + "/late" + std::to_string(++n), "3", start_local, 60000);
        Heat_recorder recorder;
        int32_t tick = 5000000, local = start_local;
        for (int k = 0; k < 10; ++k) Feed(camera, recorder, tick += Period, local += Period);
        const int32_t signal = camera.HDMI_events();
        for (int k = 0; k < r.late; ++k) Feed(camera, recorder, tick += Period, local += Period);
        const int64_t serial = recorder.Begin_Segment(0, signal, 0);
        ASSERT_TRUE(recorder.Open_File_for_Direct_Append(serial, path));
        for (int k = 0; k < 5; ++k) Feed(camera, recorder, tick += Period, local += Period);
        const Heat_recorder::Segment ended = Close_Segment(recorder, serial);
        EXPECT_EQ(ended.frames_written, r.taken + 5);
        EXPECT_EQ(ended.not_recorded, 0);
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        ASSERT_EQ(store.Num_Frames(), r.taken + 5);
        store.Read_RGB_sample(1, false);
        EXPECT_EQ(store.KD3_Capture_local(), start_local + Period * (10 + r.late - r.taken + 1));
        store.Read_RGB_sample(store.Num_Frames(), false);
        EXPECT_EQ(store.KD3_Capture_local(), local);
        store.Close_File();
    }
}
