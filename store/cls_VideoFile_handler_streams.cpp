// Multi-stream files: the stream table filled from the header, the combined picture size of the
// streams shown side by side, and the stream that films from a camera position.
#include "cls_VideoFile_handler.h"

#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/mTrace.h"

#include <algorithm>

// Copies each stream's settings from the header into stream_table_. Width is right minus left and
// height is bottom minus top, so left 0 and right 720 give 720. Set_Multi_Stream_Size reads this
// table.
void cls_VideoFile_handler::Read_Stream_Info() {
    mTrace::Trace("*Read_Stream_Info");
    vb::Trap(Module_Vantorel::Is_Compiled, "Read_Stream_Info of Class Module cls_VideoFile_handler", [&] {
        // A file without header text (dv, sdv, an AVI file without its chunk) has no stream records: the
        // field count of a trimmed sdv file would fail on them, or take another file's.
        if (Older_Open() && !Has_XML_header()) return;
        Cls_XML_header& h = Header();
        for (int16_t s = 1; s <= Num_Video_streams(); ++s) {
            // A header that counts more streams than the table holds raises error 9.
            if (s > static_cast<int16_t>(stream_table_.size())) vb::Raise(vb::Err_Subscript);
            Stream_Info& entry = stream_table_[static_cast<size_t>(s - 1)];
            entry.active = h.Stream_Active(s);
            entry.rotated = h.Stream_rotated(s);
            entry.camera_pos = h.Stream_CameraPos(s);
            entry.bottom = h.Selection_Rectangle(s, "b");
            entry.top = h.Selection_Rectangle(s, "t");
            entry.left = h.Selection_Rectangle(s, "l");
            entry.right = h.Selection_Rectangle(s, "r");
            entry.width = vb::To_Int16(int64_t{entry.right} - entry.left);
            entry.height = vb::To_Int16(int64_t{entry.bottom} - entry.top);
        }
    });
}

// Keeps the count and sets it in the header. The header is not written to the file here.
void cls_VideoFile_handler::Num_write_streams(int16_t value) {
    write_streams_ = value;
    Header().Streams_no(value);
}

// Bounds are taken from o.streams, not from the header. Positions above 3 count as present at
// position 1, and active streams must sit at positions 1 to 6. The size starts at 720 x 576. One
// active stream at position 1 or 2 gives that stream's size only when it sits at position 1. Two
// active streams sit side by side, using table entries 0 and 1: 720 x 576 and 640 x 480 give 1360
// x 576.
void cls_VideoFile_handler::Set_Multi_Stream_Size() {
    vb::Trap(Module_Vantorel::Is_Compiled, "Set_Multi_Stream_Size of Class Module cls_VideoFile_handler", [&] {
        if (!older_) older_ = std::make_unique<Older_kind_state>();
        Older_kind_state& o = *older_;
        o.active_at_1_and_2 = 0;
        o.active_at_3 = false;
        o.camera_present.fill(false);
        o.camera_active.fill(false);
        for (int16_t s = 1; s <= o.streams; ++s) {
            const Stream_Info& entry = stream_table_.at(static_cast<size_t>(s - 1));
            const int16_t p = entry.camera_pos > 3 ? 1 : entry.camera_pos;
            if (p < 1) vb::Raise(vb::Err_Subscript);
            o.camera_present[static_cast<size_t>(p - 1)] = true;
            if (entry.active) {
                if (entry.camera_pos < 1 || entry.camera_pos > 6) vb::Raise(vb::Err_Subscript);
                o.camera_active[static_cast<size_t>(entry.camera_pos - 1)] = true;
                if (entry.camera_pos == 1 || entry.camera_pos == 2) ++o.active_at_1_and_2;
                if (entry.camera_pos == 3) o.active_at_3 = true;
            }
        }
        width_ = 720;
        height_ = 576;
        if (o.active_at_1_and_2 == 1) {
            if (o.camera_active[0]) {
                const int16_t s = stream_from_pos(1);
                if (s > 0) {
                    width_ = stream_table_[static_cast<size_t>(s - 1)].width;
                    height_ = stream_table_[static_cast<size_t>(s - 1)].height;
                }
            }
        } else if (o.active_at_1_and_2 == 2) {
            width_ = vb::To_Int16(int32_t{stream_table_[0].width} + stream_table_[1].width);
            height_ = static_cast<int16_t>(std::max(stream_table_[0].height, stream_table_[1].height));
        }
        // A stream table with no rectangle would give 0, so the defaults are put back.
        if (width_ == 0) width_ = 720;
        if (height_ == 0) height_ = 576;
    });
}

// Returns the last stream found at the position, or 0 when there is none or no older state exists.
// A stream count above dv::Max_Streams raises error 9.
int16_t cls_VideoFile_handler::stream_from_pos(int16_t pos) const {
    if (!older_) return 0;
    if (older_->streams > dv::Max_Streams) vb::Raise(vb::Err_Subscript);
    int16_t found = 0;
    for (int16_t s = 1; s <= older_->streams; ++s)
        if (stream_table_[static_cast<size_t>(s - 1)].camera_pos == pos) found = s;
    return found;
}
