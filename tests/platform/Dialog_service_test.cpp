/*
 * The ui calls here are answered by the scripted double, which hands out queued answers, records
 * each dialog and fails the test for a dialog with no answer or an answer left unused. The last
 * test drives the real Qt service instead, inspecting each modal box from a zero-delay timer and
 * closing it so the blocking call returns.
 */
#include "Test_dialogs.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Qt_dialog_service.h"

#include <QApplication>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// MsgBox is given no title, so the recorded title is the program's own; InputBox's title is
// recorded as passed.
TEST(Dialog_service, a_scripted_dialog_answers_and_is_recorded_with_the_program_title) {
    Test_dialogs::Instance().Answer(ui::vbCancel);
    Test_dialogs::Instance().Answer_Input("Heat 4");
    EXPECT_EQ(ui::MsgBox("Exit program?", ui::vbOKCancel + ui::vbQuestion), ui::vbCancel);
    EXPECT_EQ(ui::InputBox("Heat name", "Rename"), "Heat 4");
    const auto& shown = Test_dialogs::Instance().Shown_Dialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].prompt, "Exit program?");
    EXPECT_EQ(shown[0].title, "Vantorel_HDMI");
    EXPECT_EQ(shown[0].buttons, ui::vbOKCancel + ui::vbQuestion);
    EXPECT_EQ(shown[1].title, "Rename");
}

TEST(Dialog_service, an_unexpected_dialog_fails_the_test) {
    // The second call shows that a queued message-box answer does not satisfy an input box: kinds
    // must match in order.
    EXPECT_NONFATAL_FAILURE(ui::MsgBox("Surprise"), "unexpected message box: \"Surprise\"");
    Test_dialogs::Instance().Answer(ui::vbOK);
    EXPECT_NONFATAL_FAILURE(ui::InputBox("Name?"), "expected a message box, got a input box");
}

TEST(Dialog_service, an_answer_for_a_dialog_that_never_appeared_fails_the_test) {
    Test_dialogs::Instance().Answer(ui::vbOK);
    Test_dialogs::Instance().Answer_Input("Anna");
    ui::MsgBox("Expected");
    EXPECT_NONFATAL_FAILURE(Test_dialogs::Instance().Expect_All_Answers_Used(),
                            "1 answer(s) queued for dialogs that never appeared, the first a input box");
    EXPECT_EQ(Test_dialogs::Instance().Unused_Answers(), 0u);
    Test_dialogs::Instance().Expect_All_Answers_Used();  // all used: nothing to report
}

// The boxes the operator sees name files and heats as they are written, markup or not. A label shows its
// text as written when it looks the same as told outright that its text is plain.
TEST(Dialog_service, message_and_input_boxes_show_their_prompt_as_written) {
    const QString prompt = "Can't open <B>heat <A>.kd3";
    struct Seen {
        bool found = false, as_written = false;
    };
    auto look = [&](Seen& seen) {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text() == prompt) {
                seen.found = true;
                // Grabs the label as drawn, forces plain text and grabs again; equal images mean
                // the angle brackets were already shown literally, not parsed as markup.
                const QImage shown = label->grab().toImage();
                label->setTextFormat(Qt::PlainText);
                seen.as_written = shown == label->grab().toImage();
            }
        box->close();
    };
    ui::Qt_dialog_service dialogs;
    Seen message, input;
    // Queued before the call because Message_Box blocks in its own event loop; the zero-delay
    // timer fires inside that loop once the box is active.
    QTimer::singleShot(0, [&] { look(message); });
    dialogs.Message_Box(prompt.toStdString(), ui::vbOKOnly, "Vantorel_HDMI");
    QTimer::singleShot(0, [&] { look(input); });
    dialogs.Input_Box(prompt.toStdString(), "Rename", "");
    for (const Seen& seen : {message, input}) {
        EXPECT_TRUE(seen.found);
        EXPECT_TRUE(seen.as_written);
    }
}

}  // namespace
