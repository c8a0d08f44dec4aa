// Frames, fields and overlays drawn by the store from DV files written here with libavcodec's DV
// encoder: pictures with distinct quadrants and fields, so every check is on pixels of the box.
#include "Dv_test_files.h"
#include "Older_test_files.h"

namespace {

using dv_test::Encode_Pictures;
using dv_test::Grey_Of;

// Fields: the upper field (rows 0, 2, ...) and the lower field (rows 1, 3, ...) of frame k, each a
// different grey in the top half and in the bottom half of the picture.
int Field_Luma(int32_t k, int32_t y, bool lower) { return 40 + 30 * k + (lower ? 60 : 0) + (y >= 288 ? 100 : 0); }

// Quadrants: top-left, top-right, bottom-left, bottom-right of frame k, the same in both fields.
int Quadrant_Luma(int32_t k, int32_t x, int32_t y) { return 40 + 20 * k + (x >= 360 ? 40 : 0) + (y >= 288 ? 100 : 0); }

class Older_drawing : public Older_kind_test {
protected:
    std::string Raw_DV(const std::string& name, const older_test::Frames& frames) {
        std::vector<uint8_t> bytes;
        for (const auto& f : frames) bytes.insert(bytes.end(), f.begin(), f.end());
        older_test::Write_Bytes(Path(name), bytes);
        return Path(name);
    }
    std::string Kd2(const std::string& name, const older_test::Frames& frames) {
        std::vector<older_test::Frames> per_frame;
        for (const auto& f : frames) per_frame.push_back({f});
        older_test::Make_KDR_File(Path(name), per_frame);
        return Path(name);
    }
};

// Grey of the box at (x, y) from its top.
int Shown(const Test_surface& box, int32_t x, int32_t y) { return Pixel_At(box.dib, x, y).g; }

TEST_F(Older_drawing, Fields_of_DV_frames_draw_the_right_way_up_in_their_order) {
    const older_test::Frames clip =
        Encode_Pictures(2, [](int32_t k, int32_t, int32_t y) { return Field_Luma(k, y, y % 2 == 1); });
    const std::string files[] = {Raw_DV("fields.dv", clip), Kd2("fields.kd2", clip)};
    // DV shows its lower field first: field 2k - 1 is frame k's lower field, field 2k its upper one.
    struct Row {
        int32_t field;
        int32_t frame;
        bool lower;
    } rows[] = {{1, 0, true}, {2, 0, false}, {3, 1, true}, {4, 1, false}, {4, 1, false}, {1, 0, true}};
    for (const std::string& file : files) {
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(file, 0));
        for (bool line_copies : {false, true}) {
            for (const Row& r : rows) {
                SCOPED_TRACE(file + (line_copies ? " by line copies, field " : " field ") + std::to_string(r.field));
                Test_surface box(720, 576);
                if (line_copies) store.Draw_Field(r.field, box, 0, 1);
                else store.Draw_field_3(r.field, box, 0, 1, 0);
                // Well inside each half, away from the rows a line copy leaves as they were.
                EXPECT_NEAR(Shown(box, 100, 100), Grey_Of(Field_Luma(r.frame, 0, r.lower)), 8);
                EXPECT_NEAR(Shown(box, 100, 101), Grey_Of(Field_Luma(r.frame, 0, r.lower)), 8);
                EXPECT_NEAR(Shown(box, 600, 470), Grey_Of(Field_Luma(r.frame, 300, r.lower)), 8);
                if (!line_copies) {
                    EXPECT_EQ(store.Effective_time(), (r.field - 1) * 20);
                }
            }
            store.Clear_in_Store();
        }
        // Reversed shows the other field of the frame.
        Test_surface box(720, 576);
        store.Draw_Field(3, box, -1, 1);
        EXPECT_NEAR(Shown(box, 100, 100), Grey_Of(Field_Luma(1, 0, false)), 8);
        // Turned, the top of the field lies on the right.
        Test_surface turned(576, 720);
        store.Draw_field_3(1, turned, 0, 1, 1);
        EXPECT_NEAR(Shown(turned, 500, 100), Grey_Of(Field_Luma(0, 0, true)), 8);
        EXPECT_NEAR(Shown(turned, 50, 100), Grey_Of(Field_Luma(0, 300, true)), 8);
    }
}

// An NTSC dv file opened on the object that held a PAL kd2 file decodes at its own 720 x 480: each field
// shows its own grey from the top of the picture to the bottom, never rows of the other field.
TEST_F(Older_drawing, An_ntsc_dv_file_after_a_pal_file_shows_each_field_whole_at_its_own_size) {
    const older_test::Frames pal =
        Encode_Pictures(1, [](int32_t k, int32_t, int32_t y) { return Field_Luma(k, y, y % 2 == 1); });
    std::vector<uint8_t> ntsc;
    for (const auto& frame : dv_test::Encode_Frames(2, true)) ntsc.insert(ntsc.end(), frame.begin(), frame.end());
    older_test::Write_Bytes(Path("ntsc.dv"), ntsc);
    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(Kd2("pal.kd2", pal), 0));
    Test_surface pal_box(720, 576);
    store.Draw_field_3(1, pal_box, 0, 1, 0);
    ASSERT_TRUE(store.Open_File(Path("ntsc.dv"), 0));
    ASSERT_EQ(store.Height(), 480);
    EXPECT_EQ(store.DV_Decode_Width(), 720);
    EXPECT_EQ(store.DV_Decode_Height(), 480);
    // DV shows its lower field first.
    for (const auto& [field, luma] : {std::pair{1, dv_test::Lower_Luma(0)}, std::pair{2, dv_test::Upper_Luma(0)},
                                      std::pair{3, dv_test::Lower_Luma(1)}}) {
        SCOPED_TRACE(field);
        Test_surface box(720, 480);
        store.Draw_field_3(field, box, 0, 1, 0);
        for (int32_t y = 20; y < 470; y += 15) EXPECT_NEAR(Shown(box, 360, y), Grey_Of(luma), 8) << y;
    }
}

// Line copies begin at row 1 for a frame's first field and at row 2 for its second: the rows above keep
// what the field picture held, black in a fresh store. A field number beyond 16 bits finds its frame too
// (the last, where the file ends before).
TEST_F(Older_drawing, A_field_by_line_copies_begins_below_the_top_rows_at_any_field_number) {
    const older_test::Frames clip =
        Encode_Pictures(2, [](int32_t k, int32_t, int32_t y) { return Field_Luma(k, y, y % 2 == 1); });
    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(Raw_DV("rows.dv", clip), 0));
    struct Row {
        int32_t field;
        int32_t frame_number;  // eff_frameno
        int32_t first_row;     // of the copies
        int32_t black_rows;    // rows from the top that no copy has written
        int32_t shown_frame;   // from 0
        bool lower;
    } rows[] = {{2, 1, 2, 2, 0, false}, {3, 2, 1, 1, 1, true}, {65535, 32768, 1, 1, 1, true}, {100000, 50000, 2, 1, 1, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        Test_surface box(720, 576);
        store.Draw_Field(r.field, box, 0, 1);
        EXPECT_EQ(store.eff_frameno(), r.frame_number);
        for (int32_t y = 0; y < r.black_rows; ++y) EXPECT_EQ(Shown(box, 100, y), 0) << y;
        for (int32_t y : {r.first_row, r.first_row + 1, 100, 101})
            EXPECT_NEAR(Shown(box, 100, y), Grey_Of(Field_Luma(r.shown_frame, 0, r.lower)), 8) << y;
    }
}

TEST_F(Older_drawing, Frames_draw_plain_turned_mirrored_and_as_overlays) {
    const older_test::Frames clip = Encode_Pictures(3, Quadrant_Luma);
    const std::string file = Raw_DV("quadrants.dv", clip);
    const auto quadrant = [](int32_t k, int32_t x, int32_t y) { return Grey_Of(Quadrant_Luma(k, x, y)); };
    {
        cls_VideoFile_handler store;
        Test_surface box(360, 288);
        int32_t frame = 1;
        store.Draw_Frame(frame, &box, 0, 1, nullptr, 0);  // no file: nothing drawn
        EXPECT_EQ(Shown(box, 10, 10), 0);
        ASSERT_TRUE(store.Open_File(file, 0));
        struct Row {
            const char* what;
            int32_t frame;
            int16_t mirror, rotate;
            int32_t box_w, box_h;
            int32_t x, y, src_x, src_y;  // a box pixel and the source pixel it shows
            int32_t time;
        } rows[] = {
            {"plain, frame 0 as frame 1", 0, 0, 0, 360, 288, 50, 50, 100, 100, 0},
            {"plain, scaled", 2, 0, 0, 360, 288, 300, 250, 600, 500, 40},
            {"mirrored", 2, -1, 0, 720, 576, 100, 100, 620, 100, 40},
            {"turned clockwise", 3, 0, -1, 576, 720, 100, 100, 100, 476, 40},
            {"a rotate of 1 does not turn", 3, 0, 1, 720, 576, 100, 500, 100, 500, 80},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            Test_surface shown(r.box_w, r.box_h);
            int32_t asked = r.frame;
            store.Draw_Frame(asked, &shown, r.mirror, 1, nullptr, r.rotate);
            EXPECT_EQ(asked, std::max(r.frame, 1));
            EXPECT_NEAR(Shown(shown, r.x, r.y), quadrant(std::max(r.frame, 1) - 1, r.src_x, r.src_y), 8);
            EXPECT_EQ(store.Effective_time(), r.time);  // turned and mirrored frames leave it as it was
        }
        // Into a device context at the video size, the box untouched.
        cDIBSection into;
        into.Create(720, 576);
        int32_t frame_2 = 2;
        store.Draw_Frame(frame_2, nullptr, 0, 1, into.hDC(), 0);
        EXPECT_NEAR(Pixel_At(into, 600, 500).g, quadrant(1, 600, 500), 8);
        // A box-sized window at 1:1 from a pan position.
        Test_surface window(200, 200);
        store.Draw_Panned_frame(1, window, 300, 200);
        EXPECT_NEAR(Shown(window, 10, 10), quadrant(0, 310, 210), 8);
        EXPECT_NEAR(Shown(window, 190, 190), quadrant(0, 490, 390), 8);
    }
    struct Overlay_Row {
        int16_t mode;
        int expected_after_frame_2;  // at the top-left quadrant, from the frames' greys
    };
    const int g0 = quadrant(0, 10, 10), g1 = quadrant(1, 10, 10);
    for (const Overlay_Row& r : {Overlay_Row{1, g0}, Overlay_Row{2, (g0 + g1) / 2}, Overlay_Row{3, std::max(g0, g1)},
                                 Overlay_Row{4, g0 + (g1 - g0) * 30 / 100}}) {
        SCOPED_TRACE(r.mode);
        cls_VideoFile_handler store;
        ASSERT_TRUE(store.Open_File(file, 0));
        store.Overlay(r.mode);
        store.Blend_faktor(30);
        Test_surface box(360, 288);
        for (int32_t f : {1, 2}) {
            int32_t frame = f;
            store.Draw_Frame(frame, &box, 0, 1, nullptr, 0);
        }
        EXPECT_NEAR(Shown(box, 20, 20), r.expected_after_frame_2, 8);
        EXPECT_TRUE(store.Overlay_Bitmaps_Sized());
        EXPECT_EQ(store.Overlay_Picture("target").Width(), 360);  // sized to the box by the first drawing
    }
}

TEST_F(Older_drawing, A_blend_mixes_the_current_frame_into_the_overlay_of_the_video_size_only) {
    const std::string file = Raw_DV("blend.dv", Encode_Pictures(2, Quadrant_Luma));
    const int g0 = Grey_Of(Quadrant_Luma(0, 10, 10)), g1 = Grey_Of(Quadrant_Luma(1, 10, 10));
    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(file, 0));
    int32_t second = 2;
    store.Store_frame(second, "source");   // the overlay pictures take the video's size
    store.Restore_target(1);               // frame 1 is the frame in memory and the overlay picture
    store.Blend_faktor(50);
    Test_surface box(720, 576);
    store.Refresh_frame(0, box);
    EXPECT_NEAR(Shown(box, 10, 10), g0, 8);
    store.A_Blend(box);
    // The overlay picture becomes the source picture moved halfway towards the current frame.
    EXPECT_NEAR(Shown(box, 10, 10), g1 + (g0 - g1) / 2, 8);
    int32_t nameless = 1;
    store.Store_frame(nameless, "Source");  // a name of no overlay picture draws into none
    EXPECT_EQ(store.Last_Draw_Result(), 0);

    cls_VideoFile_handler boxed;
    ASSERT_TRUE(boxed.Open_File(file, 0));
    Test_surface small(100, 80);
    int32_t frame = 1;
    boxed.Draw_Frame(frame, &small, 0, 1, nullptr, 0);  // overlay pictures sized to the box
    EXPECT_EQ(Error_Of([&] { boxed.A_Blend(small); }), vb::Err_Invalid_Call);
}

// The frame drawing of the older kinds draws nothing of a kd3 file, however it was opened: it sizes the
// overlay pictures first, which a file opened the review's way lacks (error 91 once, then nothing more).
// The field drawing draws a kd3 field.
TEST_F(Older_drawing, A_kd3_field_draws_through_the_older_members_and_its_frame_draws_nothing) {
    const std::string path = Path("heat.kd3");
    {
        cls_VideoFile_handler writer;
        Make_Heat_File(writer, path, 64, 48, 20000);
        Append_Segment(writer, path, 1, 3, 64, 48);
    }
    const Bgr untouched{1, 2, 3};
    const auto blank_box = [&] {
        auto box = std::make_unique<Test_surface>(64, 48);
        box->dib.Fill_with_RGB(untouched.r | untouched.g << 8 | untouched.b << 16);
        return box;
    };
    cls_VideoFile_handler store;
    ASSERT_TRUE(store.Open_File(path, 0));
    store.Read_RGB_sample(2, true);
    const int32_t time = store.Effective_time();
    auto box = blank_box();
    int32_t frame = 0;
    store.Draw_Frame(frame, box.get(), 0, 1, nullptr, 0);
    EXPECT_EQ(frame, 1);
    EXPECT_TRUE(Near(Pixel_At(box->dib, 5, 2), untouched, 0));
    EXPECT_TRUE(store.Overlay_Bitmaps_Sized());
    EXPECT_EQ(store.Effective_time(), time);
    EXPECT_EQ(store.Current_Frame(), 2);  // the frame the field display read is still the one held

    cls_VideoFile_handler review;
    review.File_name(path);
    review.Open_RGB_File();
    for (int32_t expected_error : {vb::Err_Object_Not_Set, 0}) {
        SCOPED_TRACE(expected_error);
        auto shown = blank_box();
        int32_t asked = 3;
        EXPECT_EQ(Error_Of([&] { review.Draw_Frame(asked, shown.get(), 0, 0, nullptr, 0); }), expected_error);
        EXPECT_TRUE(Near(Pixel_At(shown->dib, 5, 2), untouched, 0));
    }
    Test_surface field_box(64, 48);
    store.Draw_field_3(3, field_box, 0, 2, 0);  // stream 2's pictures, frame 2
    EXPECT_TRUE(Near(Pixel_At(field_box.dib, 5, 2), Band_Colour(0, 2)));
}

// Every open gives new overlay pictures, named and not yet sized (the first drawing sizes them), and
// the field drawing's frame and field pictures at the video's size; the close drops them all.
TEST_F(Older_drawing, An_open_makes_the_overlay_pictures_and_the_field_pictures_of_its_file) {
    const older_test::Frames clip = Encode_Pictures(1, Quadrant_Luma);
    const std::string kd3 = Path("heat.kd3");
    {
        cls_VideoFile_handler writer;
        Make_Heat_File(writer, kd3, 64, 48, 20000);
        Append_Segment(writer, kd3, 1, 2, 64, 48);
    }
    struct Row {
        std::string file;
        int32_t width, height;
    } rows[] = {{Raw_DV("open.dv", clip), 720, 576}, {Kd2("open.kd2", clip), 720, 576}, {kd3, 64, 48}};
    cls_VideoFile_handler store;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        ASSERT_TRUE(store.Open_File(r.file, 0));
        // The turned picture: 576 x 720, a kd3 file's at its own size turned.
        const bool kd3_file = r.file == kd3;
        EXPECT_EQ(store.Rotated_Image().Width(), kd3_file ? r.height : 576);
        EXPECT_EQ(store.Rotated_Image().Height(), kd3_file ? r.width : 720);
        EXPECT_FALSE(store.Overlay_Bitmaps_Sized());
        for (const char* name : {"source", "target", "first_frame"}) {
            EXPECT_EQ(store.Overlay_Picture(name).ID_string(), std::string("obj_DIB_OL_") + name);
            EXPECT_EQ(store.Overlay_Picture(name).Width(), 0);
        }
        ASSERT_NE(store.Frame_DC(), nullptr);
        EXPECT_EQ(store.Frame_DC()->Width(), r.width);
        EXPECT_EQ(store.Frame_DC()->Height(), r.height);
        EXPECT_EQ(store.Field_Bitmap()->Width(), r.width);
        EXPECT_EQ(store.Field_Bitmap()->Height(), r.height);
        // Sized by a drawing, then new again at the next open of the same store.
        store.Overlay(2);
        Test_surface box(40, 30);
        int32_t frame = 1;
        store.Draw_Frame(frame, &box, 0, 1, nullptr, 0);
        EXPECT_TRUE(store.Overlay_Bitmaps_Sized());
        EXPECT_EQ(store.Overlay_Picture("target").Width(), 40);
        store.Overlay(0);
        store.Close_File();
        EXPECT_EQ(store.Frame_DC(), nullptr);
        EXPECT_FALSE(store.Overlay_Bitmaps_Sized());
    }
}

// Every accepted suffix gets the open's pictures, opened or not: an AVI file and a suffix in capitals
// (never opened), and a kd3 file whose opening fails. Only a kd1 or kd2 file that names no stream ends
// the open before them.
TEST_F(Older_drawing, An_accepted_file_that_is_not_opened_gets_the_pictures_of_an_open_all_the_same) {
    const older_test::Frames clip = Encode_Pictures(1, Quadrant_Luma);
    const std::string kd3 = Path("heat.kd3");
    {
        cls_VideoFile_handler writer;
        Make_Heat_File(writer, kd3, 64, 48, 20000);
        Append_Segment(writer, kd3, 1, 2, 64, 48);
    }
    std::filesystem::copy_file(kd3, Path("HEAT.KD3"));
    const std::string avi = Path("clip.avi");
    dv_test::Mux(avi, "avi", clip);
    const std::string damaged = Path("damaged.kd3");
    older_test::Write_Bytes(damaged, std::vector<uint8_t>(200, 'x'));
    const std::string streamless = Kd2("none.kd2", clip);
    {
        cls_VideoFile_handler writer;
        ASSERT_TRUE(writer.Open_File(streamless, 0));
        writer.Header().Streams_no(0);
        writer.Write_XML_Header();
    }
    struct Row {
        std::string file;
        bool pictures;
        int32_t turned_width, turned_height;
    } rows[] = {{avi, true, 576, 720}, {Path("HEAT.KD3"), true, 576, 720}, {damaged, true, 0, 0}, {streamless, false, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        reports.clear();
        Test_dialogs::Instance().Reset();
        // The damaged heat is refused with its one plain message; nothing else says anything.
        if (r.file == damaged) Test_dialogs::Instance().Answer(ui::vbOK);
        cls_VideoFile_handler store;
        store.Read_to_Memory(true);  // nothing was opened to be copied: no error of the copy either
        EXPECT_FALSE(store.Open_File(r.file, 0));
        EXPECT_FALSE(store.File_open());
        EXPECT_FALSE(store.Memory_copy_held());
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), r.file == damaged ? std::vector<std::string>{"Not a valid vantOrel file!"}
                                             : std::vector<std::string>{});
        if (!r.pictures) {
            EXPECT_EQ(store.Frame_DC(), nullptr);
            continue;
        }
        for (const char* name : {"source", "target", "first_frame"})
            EXPECT_EQ(store.Overlay_Picture(name).ID_string(), std::string("obj_DIB_OL_") + name);
        // No video size: the frame and field pictures stay unmade.
        ASSERT_NE(store.Frame_DC(), nullptr);
        EXPECT_EQ(store.Frame_DC()->Width(), 0);
        EXPECT_EQ(store.Field_Bitmap()->Width(), 0);
        EXPECT_EQ(store.Rotated_Image().Width(), r.turned_width);
        EXPECT_EQ(store.Rotated_Image().Height(), r.turned_height);
    }
}

// The review opens a heat without `Open_File`, so the frame drawing's overlay pictures were never made:
// its first drawing fails there, is reported and draws nothing.
TEST_F(Older_drawing, A_heat_opened_for_review_has_no_overlay_pictures_and_its_frame_drawing_reports_so) {
    const std::string path = Path("review.kd3");
    {
        cls_VideoFile_handler writer;
        Make_Heat_File(writer, path, 64, 48, 20000);
        Append_Segment(writer, path, 1, 3, 64, 48);
    }
    Module_Vantorel::Is_Compiled = true;
    Test_dialogs::Instance().Reset();
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    ASSERT_TRUE(store.File_open());
    EXPECT_EQ(store.Frame_DC(), nullptr);
    Test_surface box(64, 48);
    int32_t frame = 2;
    store.Draw_Frame(frame, &box, 0, 1, nullptr, 0);
    EXPECT_EQ(Shown(box, 5, 2), 0);
    EXPECT_TRUE(store.Overlay_Bitmaps_Sized());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].location, "Draw_frame of Class Module cls_VideoFile_handler");
    EXPECT_EQ(reports[0].number, vb::Err_Object_Not_Set);
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
}

}  // namespace
