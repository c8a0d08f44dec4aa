/*
 * Checks what Open_File does with each kind of file. A kd3 heat file opens and reports its frames.
 * A short kd3, a missing file, an avi, an old kd2 and a txt file are each refused; the file stays
 * closed, and a box is shown only where a row gives its message. A failed open writes the error's
 * description and number to the trace viewer, and the box ends with that same number and
 * description.
 */
#include "Store_test_support.h"
#include "Trace_viewer_socket.h"

namespace {

class Open_by_kind : public Store_test {};

TEST_F(Open_by_kind, A_kd3_file_opens_and_files_that_are_no_capture_file_are_refused_with_their_message) {
    const std::string heat = Test_folder() + "/heat.kd3";
    cls_VideoFile_handler store;
    Make_Heat_File(store, heat, 64, 32, 20000);
    Append_Segment(store, heat, 1, 3, 64, 32);
    EXPECT_TRUE(store.Open_File(heat, 0));
    EXPECT_EQ(store.Num_Frames(), 3);
    EXPECT_EQ(store.mill_per_frame(), 40);
    store.Close_File();

    std::ofstream(Test_folder() + "/short.kd3") << "tiny";
    std::ofstream(Test_folder() + "/clip.avi") << std::string(200, 'x');
    std::ofstream(Test_folder() + "/old.kd2") << std::string(200, 'x');
    std::ofstream(Test_folder() + "/notes.txt") << std::string(200, 'x');
    // An empty message means no box may be shown. Any other message must begin the one box shown.
    struct Row { std::string name; bool compiled; std::string message; } rows[] = {
        {"missing.kd3", true, ""},
        {"short.kd3", true, "Corrupt file, (Invalid file length)"},
        {"clip.avi", true, ""},  // accepted, never opened
        {"old.kd2", true, "File: " + Test_folder() + "/old.kd2 Open error! "},
        {"notes.txt", true, "cls_AVI_handler can't open this file type! "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Module_Vantorel::Is_Compiled = r.compiled;
        Test_dialogs::Instance().Reset();
        // An answer is queued only where a box is expected, so each row starts with no answers
        // left from the one before.
        if (!r.message.empty()) Test_dialogs::Instance().Answer(ui::vbOK);
        EXPECT_FALSE(store.Open_File(Test_folder() + "/" + r.name, 0));
        EXPECT_FALSE(store.File_open());
        const auto& shown = Test_dialogs::Instance().Shown_Dialogs();
        if (!r.message.empty()) {
            ASSERT_EQ(shown.size(), 1u);
            // rfind at position 0 returning 0 means the prompt starts with the message.
            EXPECT_EQ(shown[0].prompt.rfind(r.message, 0), 0u);
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST_F(Open_by_kind, An_open_that_fails_traces_the_errors_description_and_number) {
    std::ofstream(Test_folder() + "/old.kd2") << std::string(200, 'x');
    Module_Vantorel::Is_Compiled = true;
    test_trace::Viewer viewer;
    Test_dialogs::Instance().Answer(ui::vbOK);
    cls_VideoFile_handler store;
    EXPECT_FALSE(store.Open_File(Test_folder() + "/old.kd2", 0));
    ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
    const std::string box = Test_dialogs::Instance().Shown_Dialogs()[0].prompt;
    std::vector<std::string> told;
    for (const std::string& line : viewer.Lines())
        if (line.find("*OF Err.") != std::string::npos) told.push_back(line);
    // The description line is expected first and the number line second.
    ASSERT_EQ(told.size(), 2u);
    // The box ends with the same number and description.
    const std::string number = told[1].substr(told[1].find("*OF Err.Number = \t") + 18);
    const std::string description = told[0].substr(told[0].find("*OF Err.Description = \t") + 23);
    // Each traced value drops its last character before it is compared with the box's tail.
    EXPECT_TRUE(box.ends_with("\r\n" + number.substr(0, number.size() - 1) + " " +
                              description.substr(0, description.size() - 1)))
        << box << " / " << told[0] << " / " << told[1];
}

}  // namespace
