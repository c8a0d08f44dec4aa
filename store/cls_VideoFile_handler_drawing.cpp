// Drawing frames, fields and overlays of every kind into a picture box or a device context. The frame
// in memory is decoded once into a picture (the older kinds by their DV or AVI decoder, a kd3 record
// from its JPEG) and painted scaled from any source rectangle through the store's DrawDib handle.
#include "cls_VideoFile_handler.h"

#include "platform/gdi/Gdi_blit.h"
#include "platform/graphics/Graphics.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/VbError.h"
#include "platform/vb/Vb_convert.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant.h"
#include "shell/mTrace.h"

#include <algorithm>

namespace {

const char* const Source = "cls_VideoFile_handler";

std::string Location(const std::string& member) { return member + " of Class Module cls_VideoFile_handler"; }

int32_t Box_Width(const gdi::Picture_surface& box) { return vb::CLng(box.ScaleWidth()); }
int32_t Box_Height(const gdi::Picture_surface& box) { return vb::CLng(box.ScaleHeight()); }

bool Same_Size(const cDIBSection& a, const cDIBSection& b) { return a.Width() == b.Width() && a.Height() == b.Height(); }

}  // namespace

// Creates the drawing state on first use, so every caller gets one even before any file is opened.
// Make_Overlay_Pictures replaces it with a fresh one for each file.
Older_drawing_state& cls_VideoFile_handler::Drawing() {
    if (!drawing_) drawing_ = std::make_unique<Older_drawing_state>();
    return *drawing_;
}

// Maps the three overlay names to their pictures. Any other name raises Err_Invalid_Call. It
// creates the drawing state if there is none yet.
cDIBSection& cls_VideoFile_handler::Overlay_Picture(const std::string& name) {
    Older_drawing_state& d = Drawing();
    if (name == "source") return d.ol_source;
    if (name == "target") return d.ol_target;
    if (name == "first_frame") return d.ol_first_frame;
    vb::Raise(vb::Err_Invalid_Call, "There is no overlay picture \"" + name + "\"", Source);
}

// Streams number 1 to 3 and index the array at stream - 1. With no drawing state it reports 0,
// meaning no frame has been decoded for that stream.
int32_t cls_VideoFile_handler::Decoded_Frame_Of_Stream(int16_t stream) const {
    if (stream < 1 || stream > 3) vb::Raise(vb::Err_Subscript, "There is no stream " + std::to_string(stream), Source);
    return drawing_ ? drawing_->decoded_frame_of_stream[static_cast<size_t>(stream - 1)] : 0;
}

// Zeroing all three markers makes Draw_field_3 decode again on its next call, because a marker of
// 0 never equals the frame number it computes for a field of 1 or more.
void cls_VideoFile_handler::Force_Reread_Frame() {
    if (drawing_) drawing_->decoded_frame_of_stream = {};
}

// An older-kind file reports the frame its store holds; a capture file reports the frame last made
// current.
int32_t cls_VideoFile_handler::Frame_In_Memory() const { return older_ ? older_->frame_in_store : current_frame_; }

// overlay_pictures is set here, and Size_Overlay raises unless it is. This replaces any earlier
// state, along with its per-stream decoded-frame markers and last drawn field.
void cls_VideoFile_handler::Make_Overlay_Pictures() {
    // New for every file: named but unsized, the first drawing sizes them.
    drawing_ = std::make_unique<Older_drawing_state>();
    drawing_->overlay_pictures = true;
    drawing_->ol_source.ID_string("obj_DIB_OL_source");
    drawing_->ol_target.ID_string("obj_DIB_OL_target");
    drawing_->ol_first_frame.ID_string("obj_DIB_OL_first_frame");
}

void cls_VideoFile_handler::Make_Field_Pictures() {
    // At the video's size; a file that gave none leaves them unmade.
    Older_drawing_state& d = Drawing();
    if (width_ <= 0 || height_ <= 0) return;
    d.frame_dc.Create(width_, height_);
    d.field_dc.Create(width_, height_);
}

// Called by Draw_Frame, Store_OL_Source, Restore_target and Store_frame whenever overlay_sized is
// still false, at the box's scale size or the video's size.
void cls_VideoFile_handler::Size_Overlay(int32_t width, int32_t height, bool name_them) {
    Older_drawing_state& d = Drawing();
    // Sized together, so that every blend of the three finds them of one size.
    d.overlay_sized = true;
    if (!d.overlay_pictures) vb::Raise(vb::Err_Object_Not_Set);
    d.ol_source.Create(width, height);
    d.ol_target.Create(width, height);
    d.ol_first_frame.Create(width, height);
    if (name_them) {
        d.ol_source.ID_string("obj_DIB_OL_source");
        d.ol_target.ID_string("obj_DIB_OL_target");
        d.ol_first_frame.ID_string("obj_DIB_OL_first_frame");
    }
}

// A capture file reads an RGB sample instead. An older kind reads its frame and then marks the
// decoded picture stale, so that Frame_Picture decodes the new data rather than returning the
// previous frame.
void cls_VideoFile_handler::Read_Any_Frame(int32_t frame, int16_t stream) {
    if (!Older_Open()) return Read_RGB_sample(frame, true);
    Read_Frame(frame, stream);
    Drawing().decoded_valid = false;
    // The review's read cache may no longer take the frame buffer for the frame it names.
    Empty_Read_Cache();
}

// A capture file's picture is frame_image_ once a frame is current. For an older kind, the decoded
// picture is reused until Read_Any_Frame marks it stale. An AVI frame passes chunk_length to the
// decoder and the other kinds pass frame_data_size. Any failure returns nullptr and leaves
// decoded_valid false, so the next call tries again.
const cDIBSection* cls_VideoFile_handler::Frame_Picture() {
    if (!Older_Open()) return current_frame_ > 0 ? &frame_image_ : nullptr;
    Older_drawing_state& d = Drawing();
    if (d.decoded_valid) return &d.decoded;
    const uint8_t* data = Frame_Data_Address();
    const int32_t size = older_->kind == Older_kind_state::Kind::avi ? older_->chunk_length : older_->frame_data_size;
    video::Video_decoder& decoder = older_->decoder;
    if (!frame_available_ || !data || !decoder.Decode(data, static_cast<size_t>(size)) || !Decoded_Frame_Fits())
        return nullptr;
    // The picture is made again only when the decoder's size differs from it; a failed Create
    // returns nullptr.
    if ((d.decoded.Width() != decoder.Width() || d.decoded.Height() != decoder.Height()) &&
        !d.decoded.Create(decoder.Width(), decoder.Height()))
        return nullptr;
    if (!decoder.To_BGR(d.decoded.DIBSectionBitsPtr(), d.decoded.BytesPerScanLine(), d.decoded.Width(), d.decoded.Height()))
        return nullptr;
    d.decoded_valid = true;
    return &d.decoded;
}

// Paints the source rectangle x, y, w, h of the frame picture, scaled, into 0, 0, width, height of
// dc. A negative w or h takes the picture's full width or height. The result, 1 or 0, is both
// stored in last_draw_result_ and returned.
int32_t cls_VideoFile_handler::Decode_Step(gdi::Device_context* dc, int32_t width, int32_t height, int32_t x, int32_t y,
                                           int32_t w, int32_t h) {
    const cDIBSection* picture = Frame_Picture();
    if (!picture || !dc) return last_draw_result_ = 0;
    if (w < 0) w = picture->Width();
    if (h < 0) h = picture->Height();
    // A kd3 frame is decoded into the picture that stream 1's drawing decodes into: already there.
    if (dc == picture->hDC() && width == picture->Width() && height == picture->Height()) return last_draw_result_ = 1;
    // The DrawDib handle is opened on the first paint and kept in draw_dib_ for every later one.
    if (!draw_dib_) draw_dib_ = gdi::DrawDibOpen();
    const bool done = gdi::DrawDibDraw(draw_dib_, dc, 0, 0, width, height, &picture->pBitmapInfo()->header,
                                       picture->DIBSectionBitsPtr(), x, y, w, h, 0);
    return last_draw_result_ = done ? 1 : 0;
}

// Paints the whole picture from its top left into the box over the box's scale width and height.
void cls_VideoFile_handler::Paint_Into(cDIBSection& picture, gdi::Picture_surface& box) {
    picture.DIB_PaintPicture(box.hDC(), 0, 0, Box_Width(box), Box_Height(box), 0, 0, gdi::SRCCOPY);
}

// ---- frames ----

void cls_VideoFile_handler::Draw_Frame(int32_t& Frameno, gdi::Picture_surface* p_box, int16_t mirror, int16_t Stream_Number,
                                       gdi::Device_context* To_DC, int16_t Rotate) {
    mTrace::Trace("*Draw_frame1, Frameno = ", Frameno);
    vb::Trap(Module_Vantorel::Is_Compiled, Location("Draw_frame"), [&] {
        // Frames already held as bitmaps number from 1. Only the box is painted, and nothing is
        // read from the file.
        if (bitmaps_read_in_) {
            if (Frameno < 1 || Frameno > static_cast<int32_t>(bitmaps_.size()))
                vb::Raise(vb::Err_Subscript, "There is no stored frame " + std::to_string(Frameno), Source);
            if (p_box) Paint_Into(*bitmaps_[static_cast<size_t>(Frameno - 1)], *p_box);
            return;
        }
        if (!File_open()) return;
        Older_drawing_state& d = Drawing();
        // The overlay pictures take the box's scale size on the first drawing, or the video's size
        // when there is no box.
        if (!d.overlay_sized) {
            if (p_box) Size_Overlay(Box_Width(*p_box), Box_Height(*p_box), false);
            else Size_Overlay(width_, height_, false);
        }
        // Frame 0 is taken as frame 1, and the caller sees the change through the reference.
        if (Frameno == 0) Frameno = 1;
        // A capture file's frames are drawn by the field display alone: nothing of it is drawn here, and
        // its read state stays as that display left it.
        if (!Older_Open()) return;
        Read_Any_Frame(Frameno, Stream_Number);
        current_frame_ = Frameno;
        // Rotation decodes at rotation_source_'s own size. rotated_image_ is sized before Rotate90
        // because that call writes a height by width picture.
        if (Rotate == -1) {
            Decode_Step(rotation_source_.hDC(), rotation_source_.Width(), rotation_source_.Height());
            Size_Rotated_Image(rotation_source_);
            graphics::Rotate90(rotation_source_.DIBSectionBitsPtr(), rotated_image_.DIBSectionBitsPtr(),
                               rotation_source_.Width(), rotation_source_.Height(), 0);
            if (p_box) Paint_Into(rotated_image_, *p_box);
            return;
        }
        // Either flag flips the frame, using the whole video as the source rectangle and ol_target
        // as the picture flipped in place.
        if (flip_ == -1 || mirror == -1) {
            Decode_Step(d.ol_target.hDC(), d.ol_target.Width(), d.ol_target.Height(), 0, 0, width_, height_);
            graphics::FlipImageRGB24(d.ol_target.DIBSectionBitsPtr(), vb::To_Int16(d.ol_target.Width()),
                                     vb::To_Int16(d.ol_target.Height()));
            if (p_box) Paint_Into(d.ol_target, *p_box);
            return;
        }
        // With a selection rectangle, only that part of the frame is painted, scaled to fill the
        // box.
        if (has_selrect()) {
            if (p_box)
                Decode_Step(p_box->hDC(), Box_Width(*p_box), Box_Height(*p_box), SelRect_left(), SelRect_top(), SelRect_width(),
                            Selrect_Height());
        } else if (overlay_ == 0) {
            // A device context given by the caller is preferred, and it gets the frame at the
            // video's size.
            if (To_DC) Decode_Step(To_DC, width_, height_);
            else if (p_box) Decode_Step(p_box->hDC(), Box_Width(*p_box), Box_Height(*p_box));
        } else if (overlay_ > 0) {
            // Frame 1 becomes the target and is also read again into ol_first_frame for the blend
            // of mode 4.
            if (Frameno == 1) {
                Decode_Step(d.ol_target.hDC(), d.ol_target.Width(), d.ol_target.Height());
                Read_ff();
            } else {
                Decode_Step(d.ol_source.hDC(), d.ol_source.Width(), d.ol_source.Height());
                const auto w = vb::To_Int16(d.ol_source.Width()), h = vb::To_Int16(d.ol_source.Height());
                // Modes 2 and 3 pass modes 1 and 2 to LBlend. Mode 4 blends against the first
                // frame by blend_faktor_. Mode 1 decodes the source but paints ol_target as it
                // was.
                if (overlay_ == 2 || overlay_ == 3)
                    graphics::LBlend(d.ol_source.DIBSectionBitsPtr(), d.ol_target.DIBSectionBitsPtr(), w, h,
                                     static_cast<int16_t>(overlay_ - 1));
                else if (overlay_ == 4)
                    graphics::ABlend(d.ol_source.DIBSectionBitsPtr(), d.ol_target.DIBSectionBitsPtr(),
                                     d.ol_first_frame.DIBSectionBitsPtr(), w, h, blend_faktor_);
            }
            if (p_box) Paint_Into(d.ol_target, *p_box);
        }
        // Timed from frame 1: frame 1 gives the span of 0 frames, frame 3 the span of 2.
        field_time_ = Frames_Span(int64_t{Frame_In_Memory()} - 1);
    });
}

void cls_VideoFile_handler::Read_ff() {
    Older_drawing_state& d = Drawing();
    // Skipped while the first-frame picture has no device context, which it only gets when
    // Size_Overlay makes it.
    if (!d.ol_first_frame.hDC()) return;
    Read_Any_Frame(1, 1);
    Decode_Step(d.ol_first_frame.hDC(), d.ol_first_frame.Width(), d.ol_first_frame.Height());
}

// Paints the frame without changing last_draw_result_, so the result of the caller's own drawing
// stays readable.
void cls_VideoFile_handler::Blit_Frame(gdi::Device_context* dc, int32_t width, int32_t height) {
    const int32_t kept = last_draw_result_;
    Decode_Step(dc, width, height);
    last_draw_result_ = kept;
}

// The pan shifts the source origin while the source stays the box's size, so the frame is painted
// unscaled and only a box-sized window of it is seen.
void cls_VideoFile_handler::Draw_Panned_frame(int32_t Frameno, gdi::Picture_surface& p_box, int16_t PanX, int16_t PanY) {
    Read_Any_Frame(Frameno, 1);
    const int16_t w = vb::To_Int16(Box_Width(p_box)), h = vb::To_Int16(Box_Height(p_box));
    const int32_t kept = last_draw_result_;
    Decode_Step(p_box.hDC(), w, h, PanX, PanY, w, h);
    last_draw_result_ = kept;
}

void cls_VideoFile_handler::Refresh_frame(int32_t, gdi::Picture_surface& p_box) {
    vb::Trap(true, Location("Refresh_frame"), [&] {
        // With an overlay, the blended target is repainted without decoding anything.
        if (overlay_ >= 1) return Paint_Into(Drawing().ol_target, p_box);
        if (Frame_In_Memory() == 0) return;
        Decode_Step(p_box.hDC(), Box_Width(p_box), Box_Height(p_box));
    });
}

void cls_VideoFile_handler::Refresh_field(gdi::Picture_surface& p_box, int16_t Rotate) {
    // A rotated field is shown as the last turned picture, and a DV field as stream 1's extracted
    // field; other kinds paint the frame.
    if (Rotate == -1) return Paint_Into(Rotated_Image(), p_box);
    if (is_DV()) return Paint_Into(Deint_target(1), p_box);
    Blit_Frame(p_box.hDC(), Box_Width(p_box), Box_Height(p_box));
}

// ---- the overlay pictures ----

void cls_VideoFile_handler::Store_OL_Source() {
    Older_drawing_state& d = Drawing();
    if (!d.overlay_sized) {
        mTrace::Trace("Store_OL_source create DIB:s");
        Size_Overlay(width_, height_, true);
    }
    mTrace::Trace("Store_OL_source deinterlaceFrame2");
    // For DV, the reference is a field of frame_image_, extracted in the current deinterlace mode.
    // Other kinds remake the reference at the video's size and paint the frame into it.
    if (is_DV()) {
        // The field extraction trusts the sizes it is given.
        if (!Same_Size(frame_image_, d.ol_first_frame))
            vb::Raise(vb::Err_Invalid_Call, "The reference picture is not of the decoded frame's size", Source);
        graphics::deinterlaceFrame2(frame_image_.DIBSectionBitsPtr(), d.ol_first_frame.DIBSectionBitsPtr(),
                                    vb::To_Int16(d.ol_first_frame.Width()), vb::To_Int16(d.ol_first_frame.Height()),
                                    Deinterlace_Mode());
    } else {
        d.ol_first_frame.Create(width_, height_);
        Blit_Frame(d.ol_first_frame.hDC(), width_, height_);
    }
}

void cls_VideoFile_handler::Restore_target(int32_t frame) {
    Older_drawing_state& d = Drawing();
    if (!d.overlay_sized) Size_Overlay(width_, height_, false);
    // Reads the frame and decodes it into ol_target at the video's size, ready for the next blend.
    Read_Any_Frame(frame, 1);
    Decode_Step(d.ol_target.hDC(), width_, height_);
}

void cls_VideoFile_handler::Store_frame(int32_t& frame, const std::string& name) {
    Older_drawing_state& d = Drawing();
    if (!d.overlay_sized) Size_Overlay(width_, height_, false);
    // Any name other than source or target leaves dc null. The frame is still read, but
    // Decode_Step returns 0 and draws nothing.
    gdi::Device_context* dc = name == "source" ? d.ol_source.hDC() : name == "target" ? d.ol_target.hDC() : nullptr;
    if (!File_open()) return;
    // Frame 0 is taken as frame 1, and the caller sees the change through the reference.
    if (frame == 0) frame = 1;
    Read_Any_Frame(frame, 1);
    Decode_Step(dc, width_, height_);
}

void cls_VideoFile_handler::Reset_Overlay(gdi::Picture_surface& p_box) {
    if (overlay_ == 0) return;
    Older_drawing_state& d = Drawing();
    // Mode 4 refreshes its first-frame picture and the other modes refresh the target; the target
    // is painted either way.
    cDIBSection& into = overlay_ == 4 ? d.ol_first_frame : d.ol_target;
    Decode_Step(into.hDC(), into.Width(), into.Height());
    Paint_Into(d.ol_target, p_box);
}

void cls_VideoFile_handler::A_Blend(gdi::Picture_surface& box) {
    Older_drawing_state& d = Drawing();
    cDIBSection& field = field_image_;
    // For other kinds, field_image_ is remade at the video's size from the frame. For DV it is
    // used as the field extraction left it.
    if (!is_DV()) {
        field.Create(width_, height_);
        Blit_Frame(field.hDC(), width_, height_);
        field_pending_ = false;
    }
    // The blend trusts the sizes it is given: the three pictures must be of one size.
    if (!d.overlay_sized || !Same_Size(field, d.ol_target) || !Same_Size(field, d.ol_source))
        vb::Raise(vb::Err_Invalid_Call, "The overlay pictures are not of the field's size", Source);
    graphics::ABlend(field.DIBSectionBitsPtr(), d.ol_target.DIBSectionBitsPtr(), d.ol_source.DIBSectionBitsPtr(),
                     vb::To_Int16(d.ol_target.Width()), vb::To_Int16(d.ol_target.Height()), blend_faktor_);
    Paint_Into(d.ol_target, box);
}

// ---- fields ----

void cls_VideoFile_handler::Draw_field_3(int32_t FieldNo, gdi::Picture_surface& p_box, int16_t, int16_t Stream_Number, int16_t Rotate) {
    vb::Trap(Module_Vantorel::Is_Compiled, Location("Draw_field_3"), [&] {
        if (!File_open()) return;
        current_field_ = FieldNo;
        if (FieldNo == 0) return;
        if (Stream_Number < 1 || Stream_Number > 3) vb::Raise(vb::Err_Subscript, "There is no stream " + std::to_string(Stream_Number), Source);
        Older_drawing_state& d = Drawing();
        cDIBSection& source = Deint_source(Stream_Number);
        cDIBSection& target = Deint_target(Stream_Number);
        const auto show_target = [&] {
            if (m_file_suffix == "sdv") target.DIB_DrawDib2(p_box, 0, 0, 720, 576);
            else Paint_Into(target, p_box);
        };
        // The same field of the same stream, unrotated, is shown again without reading or decoding
        // anything.
        if (FieldNo == d.last_drawn_field && Stream_Number == d.last_drawn_stream && Rotate == 0) return show_target();
        if (m_File_Name.empty()) return;
        // Two fields make a frame: field 5 gives frame 3 and field 1 of it (odd), while field 6
        // gives frame 3 and field 2.
        eff_frameno_ = static_cast<int32_t>((int64_t{FieldNo} + 1) / 2);
        field_to_show_ = FieldNo % 2 == 1 ? 1 : 2;
        auto& decoded_frame = d.decoded_frame_of_stream[static_cast<size_t>(Stream_Number - 1)];
        // The Stream_Number's pictures take the video's size, NTSC or PAL, before anything is decoded into them.
        const int32_t w = width_ > 0 ? width_ : 720, h = height_ > 0 ? height_ : (NTSC() ? 480 : 576);
        if (target.Width() != w || target.Height() != h || source.Width() != w || source.Height() != h) {
            target.Create(w, h);
            source.Create(w, h);
            // Remade pictures hold no frame, so the marker is cleared to force the decode below.
            decoded_frame = 0;
        }
        Read_Any_Frame(eff_frameno_, Stream_Number);
        // An older kind decodes only when this stream's picture holds a different frame. A capture
        // file decodes every time. The DV header is checked on the frame data before decoding.
        if (decoded_frame != eff_frameno_ || !Older_Open()) {
            if (Older_Open() && Frame_Data_Address()) Module_dependant::Check_DV_Header({Frame_Data_Address(), static_cast<size_t>(older_->frame_data_size)});
            Decode_Step(source.hDC(), dv_decode_width_, dv_decode_height_);
            decoded_frame = eff_frameno_;
        }
        graphics::deinterlaceFrame2(source.DIBSectionBitsPtr(), target.DIBSectionBitsPtr(), vb::To_Int16(w),
                                    vb::To_Int16(h), Deinterlace_Mode());
        // Only stream 1's field settles field_pending_.
        if (Stream_Number == 1) field_pending_ = false;
        if (Rotate != 0) {
            Size_Rotated_Image(target);
            graphics::Rotate90(target.DIBSectionBitsPtr(), rotated_image_.DIBSectionBitsPtr(), w, h, 0);
            int32_t x = Box_Width(p_box);
            // Two streams shown together split the box into halves, with stream 2 in the right
            // half. Showing a single stream puts it at the left over the full width.
            if (Num_Video_streams() == 2 && !show_single_stream_) x = vb::CLng(p_box.ScaleWidth() / 2);
            int32_t left = Stream_Number == 2 ? x : 0;
            if (show_single_stream_) left = 0;
            rotated_image_.DIB_PaintPicture(p_box.hDC(), left, 0, x, Box_Height(p_box), 0, 0, gdi::SRCCOPY);
        } else {
            show_target();
        }
        // Timed from the first used field when one is set, otherwise from field 1. Field 10 with a
        // first used field of 4 gives the span of 6 fields.
        const int32_t start = older_ && older_->first_used_field != 0 ? older_->first_used_field : 1;
        field_time_ = Fields_Span(int64_t{current_field_} - start);
        d.last_drawn_field = FieldNo;
        d.last_drawn_stream = Stream_Number;
    });
}

// The plain GDI path. Every step's result lands in last_draw_result_, and any exception ends the
// drawing silently.
void cls_VideoFile_handler::Draw_Field(int32_t FieldNo, gdi::Picture_surface& p_box, int16_t Reversed, int16_t Stream_Number) {
    try {
        last_draw_result_ = gdi::SetStretchBltMode(p_box.hDC(), gdi::HALFTONE);
        if (FieldNo == 0) return;
        Older_drawing_state& d = Drawing();
        // The field kept from the last call is copied unscaled at the video's size.
        if (FieldNo == d.last_drawn_field && Stream_Number == d.last_drawn_stream && d.field_dc.hDC()) {
            last_draw_result_ = gdi::BitBlt(p_box.hDC(), 0, 0, width_, height_, d.field_dc.hDC(), 0, 0, gdi::SRCCOPY);
            return;
        }
        if (m_File_Name.empty() || width_ <= 0 || height_ <= 0) return;
        eff_frameno_ = static_cast<int32_t>((int64_t{FieldNo} + 1) / 2);
        field_to_show_ = FieldNo % 2 == 1 ? 1 : 2;
        Read_Any_Frame(eff_frameno_, Stream_Number);
        if (d.frame_dc.Width() != width_ || d.frame_dc.Height() != height_) d.frame_dc.Create(width_, height_);
        last_draw_result_ = Decode_Step(d.frame_dc.hDC(), width_, height_);
        // A reversed file swaps the fields: field 1 becomes 2 and 2 becomes 1.
        if (Reversed == -1) field_to_show_ = 3 - field_to_show_;
        // Each row of the field (rows from 0 at the top) copied onto itself and the row below.
        if (d.field_dc.Width() != width_ || d.field_dc.Height() != height_) d.field_dc.Create(width_, height_);
        // Field 1 takes rows 1, 3, 5 and so on, and field 2 takes rows 2, 4 and so on. For a
        // height of 576, field 1 ends at row 575, whose copy onto row 576 is skipped because that
        // row lies past the bottom.
        for (int32_t row = field_to_show_ == 1 ? 1 : 2; row <= height_ - 1; row += 2) {
            last_draw_result_ = gdi::BitBlt(d.field_dc.hDC(), 0, row, width_, 1, d.frame_dc.hDC(), 0, row, gdi::SRCCOPY);
            if (row + 1 < height_)
                last_draw_result_ =
                    gdi::BitBlt(d.field_dc.hDC(), 0, row + 1, width_, 1, d.frame_dc.hDC(), 0, row, gdi::SRCCOPY);
        }
        // The doubled field is stretched into the box in halftone mode, which was set at the
        // start.
        last_draw_result_ = gdi::StretchBlt(p_box.hDC(), 0, 0, Box_Width(p_box), Box_Height(p_box), d.field_dc.hDC(), 0, 0,
                                            width_, height_, gdi::SRCCOPY);
        d.last_drawn_field = FieldNo;
        d.last_drawn_stream = Stream_Number;
    } catch (...) {
    }
}

void cls_VideoFile_handler::Fill_PBox(gdi::Picture_surface& box) {
    gdi::Device_context* dc = box.hDC();
    // A black solid brush and the stock pen fill the box's whole scale area.
    gdi::Brush* black = gdi::CreateSolidBrush(0);
    gdi::Gdi_object* brush = gdi::SelectObject(dc, black);
    gdi::Gdi_object* pen = gdi::SelectObject(dc, gdi::Stock_Pen());  // black, one pixel
    gdi::Rectangle(dc, 0, 0, Box_Width(box), Box_Height(box));
    // The earlier pen and brush are selected back before the brush is deleted, because a GDI
    // object should not be deleted while a device context still has it selected.
    gdi::SelectObject(dc, pen);
    gdi::SelectObject(dc, brush);
    gdi::DeleteObject(black);
    box.Refresh();
}
