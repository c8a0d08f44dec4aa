/*
 * Drives one video source through a capture-library object and receives its frames through the
 * sink callback OnRGBEvent. On each frame it updates timing and rate counters, copies the centre
 * of the picture into crop_dib_, optionally rotates it into rotated_dib_, and JPEG-encodes the
 * crop into jpeg_buffer_. When a limit is set, it lowers the quality until the frame fits.
 * frame_mutex_ guards per-frame state and the handler; bitmaps_mutex_ guards the bitmaps shared
 * with drawing and Fit_JPG_Under. set_HDMI_Crop must run before cropping has bitmaps to fill.
 * Faults found on the frame path are shown on the window thread through queued calls on
 * ui_thread_.
 */
#include "cls_Capture_HDMI.h"

#include "Module_HDMI_Support.h"
#include "platform/gdi/Gdi_blit.h"
#include "platform/gdi/Gdi_draw.h"
#include "platform/graphics/Graphics.h"
#include "platform/jpeg/Jpeg_codec.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/Program_commands.h"
#include "shell/mTrace.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Module_Vantorel;

namespace {
constexpr const char* CrLf = "\r\n";
constexpr int32_t Err_JPEG_Encode = 26001;
// The console runs a stopped camera again whenever it becomes the active window, closing this message over
// it included; choosing the source anew is refused while a heat is started.
constexpr const char* Restart_Text =
    "A started heat stays started: the camera starts again, and the heat records on, as soon as the capture "
    "console is the active window again (this message closed over it, a click on it from another window, or "
    "\"Resume Capture\" in the review window).";
}  // namespace

// Delegates to the second constructor with a library object of its own.
cls_Capture_HDMI::cls_Capture_HDMI() : cls_Capture_HDMI(std::make_unique<capturelib::Capture_Library_Object>()) {}

cls_Capture_HDMI::cls_Capture_HDMI(std::unique_ptr<capturelib::Capture_Library_Object> library)
    : library_(std::move(library)) {
    mTrace::Trace("*Cls_Capture_HDMI Initialize ");
    // A cookie of 0 means not advised; Advise, UnAdvise and the destructor all check it, so
    // repeated calls do nothing.
    cookie_ = library_->Advise_Sink(this);
}

cls_Capture_HDMI::~cls_Capture_HDMI() {
    mTrace::Trace("*cls_Capture_HDMI Class_Terminate begin, index = ", index_, " ID_string = ", id_string_);
    // The stream is stopped before the sink is withdrawn and the library released.
    Stop_Capture();
    mTrace::Trace("*cls_Capture,oCapture Unadvise");
    if (cookie_ != 0) {
        library_->Unadvise_Sink(cookie_);
        cookie_ = 0;
    }
    library_.reset();
    --Cls_Capture_Counter;
    mTrace::Trace("*cls_Capture_HDMI Class_Terminate End Cls_Capture_Counter = ", Cls_Capture_Counter);
}

void cls_Capture_HDMI::Advise() {
    if (cookie_ != 0) return;
    cookie_ = library_->Advise_Sink(this);
    last_error_ = library_->Get_Last_Error();
}

void cls_Capture_HDMI::UnAdvise() {
    mTrace::Trace("*cls_Capture UnAdvise begin, index = ", index_, " ID_string = ", id_string_);
    if (cookie_ == 0) return;
    mTrace::Trace("*cls_Capture_HDMI UnAdvise");
    library_->Unadvise_Sink(cookie_);
    cookie_ = 0;
}

void cls_Capture_HDMI::HDMIreceived(std::function<void()> handler) {
    // Taken under frame_mutex_, so the handler is never swapped while OnRGBEvent is calling it.
    std::lock_guard frame(frame_mutex_);
    hdmi_received_ = std::move(handler);
}

void cls_Capture_HDMI::set_HDMI_Crop(int16_t cr_X, int16_t cr_Y) {
    mTrace::Trace("*HDMI_Crop X,Y = ", cr_X, ",", cr_Y);
    // scoped_lock takes both locks without deadlock, keeping frames and drawing out while the
    // bitmaps are rebuilt.
    std::scoped_lock lock(frame_mutex_, bitmaps_mutex_);
    Take_Settings();
    // The rotation goes with the bitmaps made for it.
    rotated_ = capture_rotate_rgb_;
    crop_width_ = cr_X;
    crop_height_ = cr_Y;
    crop_dib_.Create(cr_X, cr_Y);
    // The rotated bitmap swaps its sides: a 640*480 crop gets a 480*640 rotated bitmap.
    if (rotated_) rotated_dib_.Create(cr_Y, cr_X);
    // Room for the longest JPEG of the crop, so no quality can overrun it.
    int64_t capacity = std::max<int64_t>(crop_dib_.SizeImage(), jpeg::Max_Stream_Size(cr_X, cr_Y));
    // At least one byte, so data() points at storage even for an empty crop.
    jpeg_buffer_.assign(static_cast<size_t>(std::max<int64_t>(capacity, 1)), 0);
    // A JPEG of the old crop must not pass as one of the new size.
    last_jpg_size_ = 0;
    // The old limit_ and size range belong to the previous crop, so they start over and a new lock
    // is needed.
    Reset_Compression_Counters();
}

void cls_Capture_HDMI::Take_Settings() {
    // A start quality of 0 counts as unset; 80 is written back into the shared setting.
    if (JPG_Start_Quality == 0) JPG_Start_Quality = 80;
    quality_ = JPG_Start_Quality;
    compress_ = Full_Startup;
    crop_trapped_ = Is_Compiled;
}

void cls_Capture_HDMI::Reset_Compression_Counters() {
    compressions_ = 0;
    reductions_ = 0;
    largest_ = 0;
    total_bytes_ = 0;
    limit_ = 0;
    smallest_ = 999999;
}

void cls_Capture_HDMI::Lock_Max_Direct_Compressed_size() {
    if (largest_ == 0) {
        // A largest_ of 0 means no frame was compressed before the lock, so no threshold can be
        // derived.
        Program_commands::Emergency_Stop();
        ui::MsgBox("Program error! m_Max_Seen_Direct_Compressed_size = 0, Please notify developer!", ui::vbOKOnly);
    }
    // The threshold is 1.2 times the largest JPEG seen so far, for example 50000 giving 60000.
    // Until this runs, limit_ is 0 and Compress_RGB only records sizes.
    limit_ = vb::CLng(largest_ * 1.2);
    mTrace::Trace("**Lock_Max_Direct_Compressed_size, threshold =  ", limit_.load());
}

void cls_Capture_HDMI::Post_linear(bool value) {
    vb::Trap(Is_Compiled, "Post_Linear of Class Module cls_Capture", [&] {
        post_linear_ = value;
        mTrace::Trace("Post_linear ", post_linear_);
    });
}

void cls_Capture_HDMI::MaxFrames(int32_t n) {
    vb::Trap_With(
        Is_Compiled,
        [&] {
            mTrace::Trace("*cls_Capture MaxFrames, index = ", index_, " ID_string = ", id_string_, " Maxframes = ", n);
            max_frames_ = n;
            // Sized as a Long: error 6 beyond it. The live frame path never fills it.
            const int32_t last = vb::To_Int32(int64_t{crop_width_} * crop_height_ * 3 * n);
            frame_store_.assign(static_cast<size_t>(std::max(last, 0)) + 1, 0);
        },
        [](const VbError& e) {
            // On failure, Debug_Stop is set before the error is reported.
            Debug_Stop = true;
            vb::Report_Error(e, "maxframes of Class Module cls_Capture");
        });
}

int32_t cls_Capture_HDMI::last_Capture_delta() const {
    int32_t delta = tick_delta_;
    // A delta outside 0..10000 ms, such as the first frame measured against a zero previous tick,
    // reads as 0.
    return delta < 0 || delta > 10000 ? 0 : delta;
}

int32_t cls_Capture_HDMI::HDMI_events() const { return vb::To_Int32(m_HDMI_events); }

float cls_Capture_HDMI::Measured_fps() const {
    float fps = 0;
    vb::Trap(Is_Compiled, "Measured_fps of Class Module cls_Capture_HDMI", [&] {
        // tick_131_ stays 0 until the 131st frame. The rate covers the 100 frames from the 31st to
        // the 131st: a span of 4000 ms gives 100/4 = 25.
        if (tick_131_ == 0) return;
        int32_t span = sys::Tick_Diff(tick_131_, tick_31_);
        // A zero span raises inside the trap, so fps stays 0.
        if (span == 0) vb::Raise(vb::Err_Division_By_Zero);
        fps = static_cast<float>(vb::Round(100 / (span / 1000.0)));
    });
    return fps;
}

int16_t cls_Capture_HDMI::Running_Fps() const { return vb::CInt(running_fps_.load()); }

int32_t cls_Capture_HDMI::Compression_fps(int32_t compressions, int32_t tick_21, int32_t now) {
    const int32_t interval = sys::Tick_Diff(now, tick_21);
    if (interval <= 0) return 0;
    // Counts the compressions after the 21st frame, whose tick starts the interval: 271
    // compressions over 10000 ms give 250*1000/10000 = 25. An interval of 0 or less, before frame
    // 21 or across a tick jump, gives 0.
    return vb::CLng((static_cast<double>(compressions) - 21) * 1000.0 / interval);
}

int32_t cls_Capture_HDMI::Compression_fps() const {
    return Compression_fps(compressions_, tick_21_, sys::timeGetTime());
}

float cls_Capture_HDMI::Camera_fps() const {
    const float measured = Rate_Measured() ? Measured_fps() : 0.0f;
    // The measured rate wins when it is positive; otherwise the rate the format states is used.
    return measured > 0 ? measured : format_fps_.load();
}

bool cls_Capture_HDMI::Frames_Arriving() const {
    if (!m_is_Running || paused_ || m_HDMI_events == 0) return false;
    const int32_t age = sys::Tick_Diff(sys::timeGetTime(), last_tick_);
    // A negative age, with the last tick ahead of now, counts as not arriving, just like an age
    // past the window.
    return age >= 0 && age <= Arrival_Window_ms;
}

namespace {
float Rate_Of(const capturelib::VIDEOINFOHEADER* info) {
    // The frame time is in 100 ns units, so 1e7 divided by it is frames per second: 400000 gives
    // 25. A missing header or a zero time gives 0.
    return info && info->AvgTimePerFrame > 0 ? static_cast<float>(1e7 / static_cast<double>(info->AvgTimePerFrame)) : 0.0f;
}
}  // namespace

std::string cls_Capture_HDMI::HDMI_Sample_Dimensions() const {
    return std::to_string(source_width_) + "*" + std::to_string(source_height_);
}

bool cls_Capture_HDMI::Set_Source_from_Saved() {
    mTrace::Trace("*Set_Source_from_Saved, begin");
    // When the keys are absent, the defaults are "noname" and "-1", and a real source name is not
    // expected to match "noname".
    m_saved_Friendly_name = Non_dependant::Read_Ini("capturesettings", "friendlyname", Ini_file_path, "noname");
    m_saved_Video_prop_num = Non_dependant::Read_Ini("capturesettings", "videoproperty", Ini_file_path, "-1");
    mTrace::Trace("*Set_Source_from_Saved: m_saved_Friendly_name = " + m_saved_Friendly_name +
                  "m_saved_Video_prop_num= " + m_saved_Video_prop_num);
    bool found = false;
    // Tries sources video:1 to video:10 and stops at the first that cannot be selected or the
    // first whose name matches.
    for (int n = 1; n <= 10; ++n) {
        int32_t selected = library_->Select_Source("video:" + std::to_string(n));
        library_->Get_Last_Error();
        if (selected == 0) break;
        std::string name = library_->Get_Property("sourceFriendlyName");
        if (name != m_saved_Friendly_name) continue;
        current_friendly_name_ = name;
        found = true;
        // For a source whose name contains that text, the saved format is not set; pending window
        // messages are run instead.
        if (name.find("XI100DUSB") != std::string::npos) QCoreApplication::processEvents();
        else library_->Set_Property("SetFormat", m_saved_Video_prop_num);
        const capturelib::AM_MEDIA_TYPE* media = library_->Media_Type_At(library_->Get_Property("GetProp"));
        current_property_string_ = Module_HDMI_Support::Process_AMT(media);
        format_fps_ = Rate_Of(media ? media->pbFormat : nullptr);
        // Every source choice bumps format_choice_. Capture_Run copies it into run_format_, and
        // frames 31 and 131 record it, so a measured rate can be tied to the format it was
        // measured under.
        ++format_choice_;
        mTrace::Trace("*Sourcenum = " + std::to_string(n) + " Property = " + current_property_string_);
        source_prop_found_ = true;
        break;
    }
    mTrace::Trace("*Found_Friendly = ", found);
    if (!found) {
        ui::MsgBox("Could not find the saved Video source! Please re-select Video source!", ui::vbOKOnly);
        source_prop_found_ = false;
    }
    return found;
}

void cls_Capture_HDMI::Capture_Run() {
    // step records how far the run got; the error message quotes it.
    int step = 0;
    vb::Trap_With(
        true,
        [&] {
            mTrace::Trace("Capture_run begin Post-hit_frames = 0Max_frames = " + vb::CStr(max_frames_));
            // No window messages are let run here: frames come on the capture worker anyway, and the
            // console's activation, which calls this, would run again inside itself.
            m_HDMI_events = 0;
            arm_counter_ = 0;
            // A new run may report a crop fault once again.
            crop_fault_told_ = false;
            run_format_ = format_choice_.load();
            Take_Settings();
            // Set before Run, so a frame that arrives during Run already sees the capture as
            // running.
            m_is_Running = true;
            step = 3190;
            Advise();
            step = 3200;
            try {
                // The stream's first frames can arrive before Run returns: they are copied at the size of
                // the format being run, so that size is known before the stream starts.
                Get_VideoHeader();
                library_->Run();
            } catch (...) {
                m_is_Running = false;  // nothing runs, so a later stop has nothing to stop
                throw;
            }
            // Read again once Run has returned, so the size held is the one the running stream
            // reports.
            Get_VideoHeader();
            step = 3210;
            last_error_ = library_->Get_Last_Error();
            mTrace::Trace("*Capture_Run end ");
        },
        [&](const VbError& e) {
            ui::MsgBox("Capture_run error at " + std::to_string(step) + " description = " + e.Description());
        });
}

// Read at every run, so a format chosen since the device was made is described as it is.
void cls_Capture_HDMI::Get_VideoHeader() {
    const capturelib::VIDEOINFOHEADER* info = library_->Video_Info_At(library_->Get_Property("VIDEOINFOHEADER"));
    // Without a header the size is 0, which Crop_Fault reports as an unknown picture size.
    source_width_ = info ? info->biWidth : 0;
    source_height_ = info ? info->biHeight : 0;
    // Only a positive rate replaces format_fps_; otherwise the earlier rate is kept.
    if (Rate_Of(info) > 0) format_fps_ = Rate_Of(info);
}

void cls_Capture_HDMI::Stop_Capture() {
    if (m_is_Running) {
        mTrace::Trace(" *cls_capture Stop, object =  ", index_, " source = ", 0);
        library_->Stop();
        m_is_Running = false;
    } else {
        mTrace::Trace(" *cls_capture m_is_Running = False  ID = ", id_string_);
    }
}

void cls_Capture_HDMI::Pause_Capture() {
    mTrace::Trace("*Pause_Capture, index = ", index_);
    if (!m_is_Running) return;
    // Pausing stops the library but leaves m_is_Running true, so UnPause_Capture can run it again
    // and Stop_Capture still stops it.
    library_->Stop();
    paused_ = true;
}

void cls_Capture_HDMI::UnPause_Capture() {
    if (!paused_) return;
    library_->Run();
    paused_ = false;
}

void cls_Capture_HDMI::Draw_Cropped_DIB(gdi::Picture_surface& Box) {
    std::lock_guard lock(bitmaps_mutex_);
    // Whichever bitmap is shown is stretched to the box's scale size.
    cDIBSection& shown = rotated_ ? rotated_dib_ : crop_dib_;
    shown.DIB_PaintPicture(Box.hDC(), 0, 0, vb::CLng(Box.ScaleWidth()), vb::CLng(Box.ScaleHeight()), 0, 0,
                           gdi::SRCCOPY);
}

void cls_Capture_HDMI::Draw_Running_Arm_2(gdi::Picture_surface& Box, int32_t Arm_Color) {
    vb::Trap(Is_Compiled, "Draw_running_arm_2 of CLS_CAPTURE", [&] {
        Box.Cls();
        // arm_counter_ from 1 to 100 makes one full turn starting at the top: 0 points up, 25
        // points right.
        double angle = (arm_counter_ / 100.0 * 2) * 3.14159 - 1.570795;
        int32_t cx = vb::CLng(Box.ScaleWidth()) / 2;
        int32_t cy = vb::CLng(Box.ScaleHeight()) / 2;
        // The pen is an eighth of the box width, but never more than 4 pixels.
        int32_t draw_width = std::min<int32_t>(vb::CInt(Box.ScaleWidth() / 8), 4);
        gdi::Device_context* dc = Box.hDC();
        gdi::Pen* pen = gdi::CreatePen(gdi::PS_SOLID, draw_width, static_cast<gdi::COLORREF>(Arm_Color));
        gdi::Gdi_object* old = gdi::SelectObject(dc, pen);
        gdi::MoveToEx(dc, vb::CLng(cx + cx * std::cos(angle)), vb::CLng(cy + cy * std::sin(angle)));
        gdi::LineTo(dc, cx, cy);
        // The old object is selected back before the pen is deleted, so the pen is not deleted
        // while selected.
        gdi::SelectObject(dc, old);
        gdi::DeleteObject(pen);
        Box.Refresh();
    });
}

void cls_Capture_HDMI::OnRGBEvent(capturelib::Capture_Library_Object*, double, const uint8_t* pBuffer,
                                  int32_t lBufferSize, int32_t, const capturelib::Frame_arrival& arrival) {
    std::lock_guard frame(frame_mutex_);
    int32_t tick = arrival.tick;
    last_tick_ = tick;
    last_local_ = arrival.local_mill;
    tick_delta_ = sys::Tick_Diff(tick, previous_tick_);
    previous_tick_ = tick;
    int64_t events = ++m_HDMI_events;
    // Every 50 frames the rate is 50000/d: 50 frames in 2000 ms give 25. When d is 0 or less,
    // counting simply goes on.
    if (++frames_since_mark_ >= 50) {
        int32_t d = sys::Tick_Diff(tick, previous_mark_);
        if (d > 0) {
            running_fps_ = static_cast<float>(vb::Round(50000.0 / d));
            previous_mark_ = tick;
            frames_since_mark_ = 0;
        }
    }
    // Frame 21 starts the compression-rate interval, and frames 31 and 131 bracket the measured
    // rate.
    if (events == 21) tick_21_ = tick;
    if (events == 31) {
        tick_31_ = tick;
        ten_frames_format_ = run_format_.load();
    }
    if (events == 131) {
        tick_131_ = tick;
        rate_format_ = run_format_.load();
    }
    float arm = arm_counter_ + 1;
    // The arm wraps from 100 back to 1.
    arm_counter_ = arm > 100 ? 1 : arm;
    if (do_crop_) {
        std::lock_guard lock(bitmaps_mutex_);
        Crop_RGB_picture(pBuffer, lBufferSize);
        if (rotated_) {
            if (crop_dib_.SizeImage() != rotated_dib_.SizeImage()) {
                // Nothing sound can be shown or recorded; said once, on the window thread.
                QMetaObject::invokeMethod(&ui_thread_, [] {
                    Program_commands::Emergency_Stop();
                    ui::MsgBox("OnRGBEvent Rotate90 size mismatch!", ui::vbOKOnly);
                }, Qt::QueuedConnection);
                // Returns before the handler is called, so no listener sees this frame.
                return;
            }
            graphics::Rotate90(crop_dib_.DIBSectionBitsPtr(), rotated_dib_.DIBSectionBitsPtr(), crop_dib_.Width(),
                               crop_dib_.Height(), 0);
        }
    }
    // The handler runs only while Event_to_Send is 1, still under frame_mutex_.
    if (Event_to_Send == 1 && hdmi_received_) hdmi_received_();
}

std::string cls_Capture_HDMI::Crop_Fault(const uint8_t* pBuffer, int32_t lBufferSize) {
    const int32_t sw = source_width_, sh = source_height_;
    if (!pBuffer) return "the frame came without a picture";
    if (sw <= 0 || sh <= 0) return "the size of the camera's picture is not known";
    // Rows are padded to four bytes: a width of 641 gives 1923 bytes, padded to 1924, per row.
    const int64_t needed = (int64_t{sw} * 3 + 3) / 4 * 4 * sh;
    if (lBufferSize < needed)
        return "the frame holds " + std::to_string(lBufferSize) + " bytes, less than the " + std::to_string(needed) +
               " bytes of a " + std::to_string(sw) + "*" + std::to_string(sh) + " picture";
    return {};
}

void cls_Capture_HDMI::Crop_Failed(const std::string& reason) {
    // exchange lets only the first fault of a run queue a message; Capture_Run clears the flag.
    if (crop_fault_told_.exchange(true)) return;
    QMetaObject::invokeMethod(&ui_thread_, [reason] {
        const std::string what = "Recording stopped: a frame from the camera could not be copied: " + reason + ".";
        mTrace::Trace("*" + what);
        Write_Event_Log(" " + what);
        Program_commands::Emergency_Stop();
        ui::MsgBox(what + CrLf + "The camera is stopped and nothing of that frame is recorded; frames recorded before "
                              "are kept. " + Restart_Text,
                   ui::vbExclamation);
    }, Qt::QueuedConnection);
}

// The centre of the source picture, unscaled; a crop larger than the source keeps black borders.
void cls_Capture_HDMI::Crop_RGB_picture(const uint8_t* pBuffer, int32_t lBufferSize) {
    vb::Trap(crop_trapped_, "Crop_RGB_picture of Class Module cls_Capture_HDMI", [&] {
        // A crop without width or height has nothing to copy or record.
        const std::string fault = crop_dib_.DIBSectionBitsPtr() ? Crop_Fault(pBuffer, lBufferSize) : std::string();
        if (!crop_dib_.DIBSectionBitsPtr() || !fault.empty()) {
            // No picture for this frame: never the earlier frame's JPEG under this frame's time.
            last_jpg_size_ = 0;
            if (!fault.empty()) Crop_Failed(fault);
            return;
        }
        const int32_t sw = source_width_, sh = source_height_;
        const int32_t cw = crop_dib_.Width(), ch = crop_dib_.Height();
        uint8_t* crop = crop_dib_.DIBSectionBitsPtr();
        const int64_t source_stride = (int64_t{sw} * 3 + 3) / 4 * 4;
        const int32_t crop_stride = crop_dib_.BytesPerScanLine();
        // Centres the crop: a 1920*1080 source with an 800*600 crop gives offsets 560 and 240. A
        // source 640 wide with a crop 800 wide gives -80, so only columns 0..640 are copied,
        // placed 80 pixels into the crop.
        const int32_t x_offset = vb::CInt(sw / 2.0 - cw / 2.0);
        const int32_t y_offset = vb::CInt(sh / 2.0 - ch / 2.0);
        const int32_t x0 = std::max(0, x_offset), x1 = std::min(sw, x_offset + cw);
        const int32_t y0 = std::max(0, y_offset), y1 = std::min(sh, y_offset + ch);
        // Only rows and columns inside both pictures are copied; the rest of the crop keeps what
        // it held.
        for (int32_t y = y0; y < y1; ++y)
            std::memcpy(crop + int64_t{y - y_offset} * crop_stride + int64_t{x0 - x_offset} * 3,
                        pBuffer + y * source_stride + int64_t{x0} * 3, static_cast<size_t>(std::max(0, x1 - x0)) * 3);
        // Encoding runs while bitmaps_mutex_ is still held, so it sees exactly this frame.
        Compress_RGB();
    });
}

void cls_Capture_HDMI::Compress_RGB() {
    // Whether to compress comes from Full_Startup, taken in Take_Settings.
    if (!compress_) return;
    const int32_t limit = limit_;
    int16_t used = 0;
    int32_t reductions = 0;
    const int32_t failed_before = failed_;
    const bool ok = Encode_Crop(quality_, limit, used, reductions);
    reductions_ += reductions;
    last_frame_reductions_ = reductions;
    if (!ok) {
        // The frame has no JPEG: the buffer's earlier one would be recorded with this frame's time.
        if (failed_ != failed_before) vb::Raise(Err_JPEG_Encode, "Failed to save to JPG " + jpeg::Last_Error_Text());
        return;
    }
    last_frame_quality_ = used;
    const int32_t size = last_jpg_size_;
    // With no limit yet, sizes feed the range that Lock_Max_Direct_Compressed_size uses. Once
    // locked, the quality used is kept as the next starting point for Fit_JPG_Under.
    if (limit < 1) {
        largest_ = std::max<int32_t>(largest_, size);
        smallest_ = std::min<int32_t>(smallest_, size);
    } else {
        last_used_quality_ = used;
    }
    ++compressions_;
    total_bytes_ = total_bytes_ + static_cast<float>(size);
}

bool cls_Capture_HDMI::Fit_JPG_Under(int32_t limit) {
    // A JPEG already in the buffer that fits is used without encoding again.
    if (last_jpg_size_ > 0 && last_jpg_size_ <= limit) return true;
    // Taken because the encode reads crop_dib_, which frames overwrite under this lock.
    std::lock_guard lock(bitmaps_mutex_);
    int16_t used = 0;
    int32_t reductions = 0;
    // Starts from the last quality that fitted, so repeated calls do not begin again at the top
    // quality.
    const bool ok = Encode_Crop(last_used_quality_ > 0 ? last_used_quality_.load() : quality_.load(), limit, used,
                                reductions);
    reductions_ += reductions;
    if (ok) {
        last_used_quality_ = used;
        last_frame_quality_ = used;
    }
    return ok;
}

bool cls_Capture_HDMI::Encode_Crop(int16_t quality, int32_t limit, int16_t& used, int32_t& reductions) {
    int16_t q = quality;
    for (;;) {
        // Passed in as the buffer's capacity; Encode writes back the bytes it used.
        uint64_t size = jpeg_buffer_.size();
        if (jpeg::Encode(crop_dib_.DIBSectionBitsPtr(), crop_dib_.Width(), crop_dib_.BytesPerScanLine(),
                         crop_dib_.Height(), q, jpeg_buffer_.data(), size) != 0) {
            mTrace::Trace("*Compress_RGB failed: ", jpeg::Last_Error_Text());
            last_jpg_size_ = 0;
            ++failed_;
            return false;
        }
        if (limit < 1 || static_cast<int64_t>(size) <= limit) {
            last_jpg_size_ = static_cast<int32_t>(size);
            used = q;
            return true;
        }
        // Each step keeps 80 percent: 80, 64, 51, 41 and so on. At 2, CInt(1.6) rounds back to 2,
        // so the loop ends there.
        const int16_t lower = vb::CInt(q * 0.8);
        if (lower >= q) {
            // Even the lowest quality is larger than the limit: the frame has no JPEG.
            last_jpg_size_ = 0;
            ++oversize_;
            return false;
        }
        q = lower;
        ++reductions;
    }
}

void cls_Capture_HDMI::OnStreamStopped(capturelib::Capture_Library_Object*, const std::string& reason) {
    // Queued to the window thread, because Source_Stopped opens a message box.
    QMetaObject::invokeMethod(&ui_thread_, [this, reason] { Source_Stopped(reason); }, Qt::QueuedConnection);
}

// The camera went away or failed: nothing more arrives. What was recorded stays as it is.
void cls_Capture_HDMI::Source_Stopped(const std::string& reason) {
    // Clears running and paused, so a later Stop_Capture or UnPause_Capture does not call the
    // library.
    m_is_Running = false;
    paused_ = false;
    Capture_Running = false;
    mTrace::Trace("*Video source stopped: " + reason);
    Write_Event_Log(" Video source " + current_friendly_name_ + " stopped: " + reason);
    ui::MsgBox("The video source \"" + current_friendly_name_ + "\" stopped: " + reason + "." + CrLf +
                   "Frames recorded so far are kept. " + Restart_Text + " Close this message once the source is back.",
               ui::vbExclamation);
}
