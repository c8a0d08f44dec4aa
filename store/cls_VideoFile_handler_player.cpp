// The older display members: software field extraction, a bitmap of every frame, and the playback
// conversions between times, shares and field numbers.
#include "cls_VideoFile_handler.h"

#include "platform/vb/Error_trap.h"
#include "platform/vb/VbError.h"
#include "platform/vb/Vb_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Runs the row doubling inside vb::Trap, using the older class name as its label.
void cls_VideoFile_handler::Deinterlace_DIBS(cDIBSection& target, const cDIBSection& source, int16_t field) {
    vb::Trap(true, "Deinterlace_DIBS of Class Module cls_AVI_handler", [&] { Double_Field_Rows(target, source, field); });
}

// Copies the whole source, then overwrites every other row with the row below it. For a height of
// 6 and field 1, row 2 goes to 3 and row 4 to 5. For any other field, row 1 goes to 2 and row 3 to
// 4. Rows not written to keep their source bytes.
void cls_VideoFile_handler::Double_Field_Rows(cDIBSection& target, const cDIBSection& source, int16_t field) {
    // The whole source is copied onto the target: a target of another size is refused, not overrun.
    if (target.Width() != source.Width() || target.Height() != source.Height() || source.Width() <= 0)
        vb::Raise(vb::Err_Invalid_Call,
                  "Deinterlace_DIBS: a picture of " + std::to_string(source.Width()) + " x " +
                      std::to_string(source.Height()) + " cannot fill one of " + std::to_string(target.Width()) +
                      " x " + std::to_string(target.Height()),
                  "cls_VideoFile_handler");
    const int32_t stride = source.BytesPerScanLine();
    const int32_t height = source.Height();
    const uint8_t* from = source.DIBSectionBitsPtr();
    uint8_t* to = target.DIBSectionBitsPtr();
    std::memcpy(to, from, static_cast<size_t>(stride) * static_cast<size_t>(height));
    // Rows from the bottom of the bottom-up picture; each row kept is doubled into the row above it.
    const int32_t start = field == 1 ? 2 : 1;
    for (int32_t row = start; row <= height - 2; row += 2)
        std::memcpy(to + static_cast<size_t>(row + 1) * stride, from + static_cast<size_t>(row) * stride,
                    static_cast<size_t>(stride));
}

void cls_VideoFile_handler::Clear_Bitmap_Collection() {
    bitmaps_.clear();
    bitmaps_read_in_ = false;
}

void cls_VideoFile_handler::Read_In_Bitmaps() {
    Clear_Bitmap_Collection();
    // Bytes in a 24-bit row padded to a multiple of 4: a width of 101 gives 303, rounded up to
    // 304. The total for all frames is checked before any bitmap is made.
    const int64_t row = (int64_t{width_} * 3 + 3) / 4 * 4;
    Check_Whole_File_Bound(row * height_ * frame_count_);
    for (int32_t frame = 1; frame <= frame_count_; ++frame) {
        auto bitmap = std::make_unique<cDIBSection>();
        if (!bitmap->Create(width_, height_))
            vb::Raise(vb::Err_Out_Of_Memory, "No memory for the bitmap of frame " + std::to_string(frame), "cls_VideoFile_handler");
        int32_t frame_no = frame;
        // The frame number is passed through a local copy, so nothing Draw_Frame does to it can
        // move the loop counter.
        Draw_Frame(frame_no, nullptr, 0, 1, bitmap->hDC(), 0);
        bitmaps_.push_back(std::move(bitmap));
    }
    // Set only after every frame is drawn. A raise partway through leaves the flag false, with the
    // bitmaps made so far still kept.
    bitmaps_read_in_ = true;
}

void cls_VideoFile_handler::calculate_luminance() {
    const auto& v = luminance_sources_;
    // Weights of 81, 18 and 1 per hundred, plus 1, rounded. Source values of 100, 100 and 100 give
    // 8100+1800+100, divided by 100, plus 1, which is 101.
    luminance_1_ = static_cast<int32_t>(vb::Round((81.0 * v[0] + 18.0 * v[1] + v[2]) / 100 + 1));
    luminance_2_ = static_cast<int32_t>(vb::Round((81.0 * v[3] + 18.0 * v[4] + v[5]) / 100 + 1));
}

// Always assumes 25 frames a second, whatever the standard: 1000 frames give 40.
int16_t cls_VideoFile_handler::Seconds() { return vb::To_Int16(static_cast<int64_t>(vb::Round(Header().Frames_no() / 25.0))); }

bool cls_VideoFile_handler::has_Base_Time() {
    bool result = false;
    // Stays false when the trap catches an error or no older state exists.
    vb::Trap(true, "has_Base_Time of Class Module cls_AVI_handler", [&] { result = older_ && older_->base_time > 0; });
    return result;
}

// Turns milliseconds into a field number, with NTSC fields 1001/60 ms long. With 20 ms fields, a
// time of 100 gives 100/20+1 = 6. A mill_per_field_ that is not positive returns 0 and leaves
// eff_frameno_ unchanged, even for NTSC.
int16_t cls_VideoFile_handler::Synch_time(float time) {
    int16_t result = 0;
    vb::Trap(true, "Synch_time of Class Module cls_AVI_handler", [&] {
        if (mill_per_field_ <= 0) return;
        const double field_length = older_ && older_->ntsc ? 1001.0 / 60.0 : mill_per_field_;
        eff_frameno_ = vb::To_Int16(static_cast<int64_t>(vb::Round(time / field_length + 1)));
        result = eff_frameno_;
    });
    return result;
}

int32_t cls_VideoFile_handler::Synch_percentage(int16_t percent) {
    int32_t result = 0;
    vb::Trap(true, "Synch_percentage of Class Module cls_AVI_handler", [&] {
        // A percentage of the field count: 50 percent of 300 fields gives field 150.
        eff_frameno_ = vb::To_Int16(static_cast<int64_t>(vb::Round(static_cast<double>(percent) * field_count_ / 100)));
        result = eff_frameno_;
    });
    return result;
}

int16_t cls_VideoFile_handler::Synch_model(int16_t model_frame) {
    // The model frame plus the video offset, kept within 1 to the frame count, or exactly 1 when
    // there are no frames. An offset of 10 with model frame 5 gives 15.
    const int64_t frame = std::clamp<int64_t>(int64_t{video_offset_} + model_frame, 1, std::max(frame_count_, 1));
    return vb::To_Int16(frame);
}

// 1 is the field image, and 2 and 3 are spare images 0 and 1. Any other number raises error 9.
cDIBSection& cls_VideoFile_handler::Deint_target(int16_t n) {
    if (n < 1 || n > 3) vb::Raise(vb::Err_Subscript);
    return n == 1 ? Field_Image() : spare_field_images_[static_cast<size_t>(n - 2)];
}

cDIBSection& cls_VideoFile_handler::Deint_source(int16_t n) {
    if (n < 1 || n > 3) vb::Raise(vb::Err_Subscript);
    if (n == 1) Settle_Shown();  // its caller decodes into it
    return n == 1 ? frame_image_ : spare_frame_images_[static_cast<size_t>(n - 2)];
}
