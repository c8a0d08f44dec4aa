// The live preview and the review window shown together, as an operator has them between heats: each
// draws its own course, and a press in the review window lands on what it shows.
#include "Header_marks.h"
#include "Test_dialogs.h"
#include "app/Form_Vantorel_Full_Startup.h"
#include "app/Module_Vantorel_windows.h"
#include "capture/Form_capture_multi_file.h"
#include "capture/Frm_fullscreen.h"
#include "platform/gdi/Gdi_draw.h"
#include "platform/ui/Picture_box.h"
#include "review/Frm_kanot_2.h"
#include "review/Module_Vantorel_results.h"
#include "shell/Module_Vantorel.h"
#include "store/cls_VideoFile_handler.h"
#include "tools/Sample_heat.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace Module_Vantorel;

// The fill of a lane mark without a result, 8 video pixels left of its centre (clear of its number).
bool Mark_Fill_At(ui::Picture_box& box, float scale_x, float scale_y, int32_t x, int32_t y) {
    const int px = static_cast<int>((static_cast<float>(x) - 8) * scale_x);
    const int py = static_cast<int>(static_cast<float>(y) * scale_y);
    return gdi::GetPixel(box.hDC(), px, py) == 0xC8C8C8u;
}

// A right press on the review's picture with "Set time" picked in the menu it opens.
void Set_Time_At(Frm_kanot_2& review, QPointF at) {
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions())
            if (action->text() == "Set time") menu->setActiveAction(action);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(review.Picture_large, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(review.Picture_large, &release);
}

// The preview opened from the console, a heat of three lanes opened for review, then the preview's
// lane count and first lane changed: the review window, stepped on, draws its heat's marks and none of
// the preview's, and a press on its mark of lane 2 gives lane 2 its time; the preview shows its own six.
TEST(Preview_and_review, The_heat_in_review_is_drawn_and_pressed_with_its_own_course_whatever_the_preview_sets_up) {
    const std::string folder = Test_folder() + "/data/vantorel";
    std::filesystem::create_directories(folder);
    // The preview's course: sixteen marks down the right of the picture, three shown, lanes from 1.
    std::string lanes;
    for (int i = 0; i < 16; ++i) {
        char mark[9];
        std::snprintf(mark, sizeof mark, "%04d%04d", 300, 100 + 60 * i);
        lanes += mark;
    }
    std::ofstream(folder + "/Vantorel_HDMI.ini")
        << "[Canoe]\ncapture_type=1\nLanes=" << lanes << "\nLane_num=3\nLane_Zero=False\nGoalline=200,20,200,1060\n";
    const std::string heat = Test_folder() + "/heat.kd3";
    const Sample_heat::Layout layout;
    Sample_heat::Write(heat, layout);
    const std::vector<std::array<int32_t, 3>> own = Header_Marks(heat);
    ASSERT_EQ(own.size(), 3u);
    ASSERT_EQ(own[1][0], 2);

    Install_Program_commands();
    m_saved_Video_prop_num = "-1";  // no camera: the preview shows the course over an empty picture
    Display_Width = static_cast<int16_t>(layout.width);
    Display_Height = static_cast<int16_t>(layout.height);
    Form_Vantorel_Full_Startup::Instance();
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    console.Show();
    console.item_preview->trigger();  // Ctrl+V
    Frm_fullscreen& preview = Frm_fullscreen::Instance();
    ASSERT_TRUE(preview.isVisible());

    Frm_kanot_2& review = Frm_kanot_2::Instance();
    review.Show();
    review.Handle_Open_File(heat);
    ASSERT_TRUE(review.Replay_File.File_open());

    preview.UpDown_Lanes->setValue(6);
    const QPointF on(2, 2);
    QMouseEvent release(QEvent::MouseButtonRelease, on, preview.UpDown_Lanes->mapToGlobal(on), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(preview.UpDown_Lanes, &release);
    preview.Option_first_lane[0]->click();  // "Lane 0"

    const int32_t field = review.Slider_play->value();
    QKeyEvent step(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(review.Slider_play, &step);
    ASSERT_EQ(review.Slider_play->value(), field + 1);
    const float sx = review.View_Scale * review.X_Stretch, sy = review.View_Scale;
    for (const auto& [lane, x, y] : own) EXPECT_TRUE(Mark_Fill_At(*review.Picture_large, sx, sy, x, y)) << lane;
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Mark_Fill_At(*review.Picture_large, sx, sy, 300, 100 + 60 * i)) << i;

    Set_Time_At(review, QPointF(static_cast<float>(own[1][1]) * sx, static_cast<float>(own[1][2]) * sy));
    {
        cls_VideoFile_handler reader;
        reader.File_name(heat);
        reader.Open_RGB_File();
        EXPECT_NE(reader.Heat_time(1, 2), No_Result);
        EXPECT_EQ(reader.Heat_time(1, 1), No_Result);
        EXPECT_EQ(reader.Heat_time(1, 3), No_Result);
    }

    // The preview, drawn again, shows its six marks and none of the heat's.
    preview.Preview_Graphics();
    const float ps = preview.Display_Scale();
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Mark_Fill_At(*preview.Picture_preview, ps, ps, 300, 100 + 60 * i)) << i;
    EXPECT_FALSE(Mark_Fill_At(*preview.Picture_preview, ps, ps, own[1][1], own[1][2]));
}

}  // namespace
