// Members of the store that no window of this program calls: the file's dates, the older header and
// record checks, the older property report and the model values. Developer commands and tools reach them.
#include "cls_VideoFile_handler.h"

#include "platform/fs/File_system.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Code_page.h"
#include "platform/vb/VbError.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/Vb_text.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant.h"
#include "shell/mTrace.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Passed as the error source by every vb::Raise in this file.
const char* const Source = "cls_VideoFile_handler";

// Turns a count of seconds, as the fs date calls return it, into local date and time text.
std::string Date_Of(int64_t seconds) { return sys::Date_Time_Text(sys::Local_Time_Of(seconds)); }

// VB-style truth text for the property report, where a plain bool would print as 1 or 0.
std::string Truth(bool value) { return value ? "True" : "False"; }

}  // namespace

// Asks the file system on each call, so the date follows the file named by m_File_Name at that
// moment.
std::string cls_VideoFile_handler::DateCreated() const { return Date_Of(fs::Created(m_File_Name)); }

std::string cls_VideoFile_handler::DateLastModified() const { return Date_Of(fs::Last_Modified(m_File_Name)); }

// Returns -999 when the file does not exist, and -1 when it cannot be opened or another holder
// keeps a flock lock. Otherwise it returns 0. LOCK_NB makes the test fail at once instead of
// waiting. Closing the descriptor drops the probe's own lock. flock locks are advisory, so a
// process that merely has the file open does not count as using it.
int16_t cls_VideoFile_handler::IsFileInUse(const std::string& path) {
    if (!Module_dependant::FileExists(path)) return -999;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // No sharing: another holder of a lock on the file keeps it in use.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked ? -1 : 0;
}

// The error_code overload keeps a missing temp folder from throwing; /tmp is used in its place.
std::string cls_VideoFile_handler::DV_frame_dump_path() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return ((error ? std::filesystem::path("/tmp") : folder) / "dv_frame.dv").string();
}

// Writes exactly frame_data_size bytes from offset 0 of the dump. The held buffer may be longer
// than the frame.
void cls_VideoFile_handler::xWrite_DV_frame() {
    // Only a frame that was read whole is written: a short or failed read holds no frame to dump.
    if (!older_ || older_->kind == Older_kind_state::Kind::avi || older_->frame_in_store == 0 || !frame_available_ ||
        older_->frame_buffer.size() < static_cast<size_t>(older_->frame_data_size) || older_->frame_data_size <= 0)
        vb::Raise(vb::Err_Object_Not_Set, "No DV frame is held to write", Source);
    Binary_file dump;
    dump.Open(DV_frame_dump_path(), Binary_file::Mode::read_write_empty);
    dump.Write_At(0, {older_->frame_buffer.data(), static_cast<size_t>(older_->frame_data_size)});
    dump.Close();
}

// The name argument is not used. The write-side sizes and record are reset before a new header is
// built.
void cls_VideoFile_handler::Initiate_KD3_File(const std::string&) {
    mTrace::Trace("*Initiate_KD3_File");
    last_jpeg_size_ = 0;
    rounded_compressed_size_ = 0;
    buffer_size_ = 0;
    write_record_.bytes.clear();
    Create_KD3_header();
}

// Same resets as Initiate_KD3_File, but the header is built first.
void cls_VideoFile_handler::Initiate_KDR_File() {
    Create_KD3_header();
    last_jpeg_size_ = 0;
    rounded_compressed_size_ = 0;
    buffer_size_ = 0;
    write_record_.bytes.clear();
}

// Takes a copy of the picture and count settings, rebuilds the header, puts the copies back, and
// only then writes the header to the file.
void cls_VideoFile_handler::ReCreate_XML_header() {
    Cls_XML_header& h = Header();
    // A header that has them keeps what reading the frames needs: a default picture size of 0 x 0 and
    // no record length would leave every frame of the file unreadable.
    std::function<void()> restore = [] {};
    // If any getter raises VbError, restore is never assigned and stays empty. The rebuilt header
    // then keeps all its defaults.
    try {
        restore = [&h, x = h.RGB_X(), y = h.RGB_Y(), interlaced = h.RGB_interlaced(), rotated = h.RGB_Rotated(),
                   fourcc = h.RGB_fourcc(), codec = h.RGB_JPEG_Codec(), quality = h.RGB_JPEG_Quality(),
                   sample = h.RGB_Sample_Size(), buffer = h.RGB_Compressed_buffer_Size(), frames = h.Frames_no(),
                   segments = h.Segments_no()] {
            h.RGB_X(x);
            h.RGB_Y(y);
            h.RGB_interlaced(interlaced);
            h.RGB_Rotated(rotated);
            h.RGB_fourcc(fourcc);
            h.RGB_JPEG_Codec(codec);
            h.RGB_JPEG_Quality(quality);
            h.RGB_Sample_Size(sample);
            h.RGB_Compressed_buffer_Size(buffer);
            h.Frames_no(frames);
            h.Segments_no(segments);
        };
    } catch (const VbError&) {
    }
    // Must run after the values are captured and before restore, or the rebuilt defaults would
    // overwrite the captured values.
    h.Create_Header();
    restore();
    // The header reaches the file only here, after restore has run.
    Write_XML_Header();
}

// Writes the text, converted to the ANSI code page, as dumpxml.xml beside the executable. When the
// executable's path is unknown, it uses the current folder.
void cls_VideoFile_handler::Dump_XML_String(const std::string& text) {
    const std::string exe = fs::Executable_Path();
    const std::string folder = exe.empty() ? "." : std::filesystem::path(exe).parent_path().string();
    const std::string bytes = vb::Utf8_To_Ansi(text);
    Binary_file dump;
    dump.Open(folder + "/dumpxml.xml", Binary_file::Mode::read_write_new);
    dump.Write_At(0, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    dump.Close();
}

// Compares the file's own RGB_Sample_Size with the distance between the first two "RGBS" markers
// in its first 400000 bytes. For example, markers at offsets 8192 and 8192+S agree with a header
// that gives S. A file too short for its header record raises error 62.
void cls_VideoFile_handler::Analyze_Sample_Length(const std::string& file_name) {
    mTrace::Trace("*Analyze_Sample_Length ", file_name);
    Binary_file file;
    file.Open(file_name, Binary_file::Mode::read_only);
    kd3::Header_Bytes record{};
    if (file.Read_At(0, record) < kd3::Header_Length)
        vb::Raise(62, "Input past end of file: " + file_name + " is shorter than its header record", Source);
    const kd3::KD3_File_Header parsed = kd3::Get_File_Header(record);
    // The file's own header, not the document of the file this store may have open.
    Cls_XML_header header;
    if (parsed.XML_Length <= 0 ||
        !header.XML_string(vb::Ansi_To_Utf8({reinterpret_cast<const uint8_t*>(parsed.XML_Text.data()), parsed.XML_Text.size()})))
        vb::Raise(vb::Err_Object_Not_Set, "The header record of " + file_name + " holds no readable header", Source);
    const int32_t sample_size = header.RGB_Sample_Size();
    std::vector<uint8_t> start(400000);
    // Shrinks the buffer to the bytes actually read, so a short file is not searched through zero
    // fill.
    start.resize(static_cast<size_t>(file.Read_At(0, start)));
    file.Close();
    const std::string_view bytes(reinterpret_cast<const char*>(start.data()), start.size());
    const size_t first = bytes.find("RGBS");
    // The second search starts past the first marker's four bytes. A missing first marker carries
    // npos forward, so a single test covers both cases.
    const size_t second = first == std::string_view::npos ? first : bytes.find("RGBS", first + 4);
    if (second == std::string_view::npos)
        vb::Raise(vb::Err_Invalid_Call, "Fewer than two frame records start in the first 400000 bytes of " + file_name, Source);
    mTrace::Trace("*Analyze_Sample_Length, distance = ", static_cast<int64_t>(second - first), " header = ", sample_size);
    // A mismatch is only shown to the user. The method raises nothing for it and returns normally.
    if (static_cast<int64_t>(second - first) != sample_size) ui::MsgBox("sample size missmatch!", ui::vbOKOnly);
}

// Re-reads the open file's header record into Header(). Error 52 means no file is open, error 62
// means the record is short, and error 9 means the text length is outside 1 to XML_Capacity. A
// parse failure is recorded in header_readable_ rather than raised.
void cls_VideoFile_handler::Read_RGB_Headers() {
    if (!File_open()) vb::Raise(52, "Bad file name or number: no capture file is open", Source);
    kd3::Header_Bytes record{};
    if (file_.Read_At(0, record) < kd3::Header_Length)
        vb::Raise(62, "Input past end of file: " + m_File_Name + " is shorter than its header record", Source);
    const kd3::KD3_File_Header parsed = kd3::Get_File_Header(record);
    if (parsed.XML_Length <= 0 || parsed.XML_Length > kd3::XML_Capacity)
        vb::Raise(vb::Err_Subscript,
                  "The header record of " + m_File_Name + " gives a text length of " + std::to_string(parsed.XML_Length) +
                      ", outside 1 to " + std::to_string(kd3::XML_Capacity),
                  Source);
    header_readable_ = Header().XML_string(
        vb::Ansi_To_Utf8({reinterpret_cast<const uint8_t*>(parsed.XML_Text.data()), parsed.XML_Text.size()}));
}

// Milliseconds from the header's start time of stream 1 to the rounded capture time, plus 20 for
// the second field. For example, a capture at 10040 with a start at 10000 gives 40, or 60 when
// field 2 is shown.
int32_t cls_VideoFile_handler::RGB_TimeStamp() {
    return sys::Tick_Add(sys::Tick_Diff(Rounded_Capture_Time(), Header().Start_PC_mill(1)), field_to_show_ == 2 ? 20 : 0);
}

// The stream argument is not used.
int32_t cls_VideoFile_handler::Multi_TimeStamp(int16_t) const {
    // The older heat start and offset are never set: both are 0.
    return sys::Tick_Add(Rounded_Capture_Time(), field_to_show_ == 2 ? 20 : 0);
}

// Changes only the header in memory. Unlike the trace setters, it does not write the header to the
// file.
void cls_VideoFile_handler::RGB_Sample_Size(int32_t value) { Header().RGB_Sample_Size(value); }

bool cls_VideoFile_handler::Has_weight_data() { return Header().Has_weight_data(); }
// The model values are always those of index 1 of the header.
float cls_VideoFile_handler::model_size_factor() { return Header().model_size_factor(1); }
int16_t cls_VideoFile_handler::model_X_offset() { return Header().model_X_offset(1); }
int16_t cls_VideoFile_handler::model_Y_offset() { return Header().model_Y_offset(1); }

void cls_VideoFile_handler::Venue(const std::string& value) { Header().Venue(value); }
std::string cls_VideoFile_handler::Venue() { return Header().Venue(); }

// Returns 0 with no older state, for AVI, and for kind none. Otherwise it returns a whole 30 for
// NTSC and 25 for everything else.
int16_t cls_VideoFile_handler::Frame_Rate() const {
    if (!older_ || older_->kind == Older_kind_state::Kind::avi || older_->kind == Older_kind_state::Kind::none) return 0;
    return older_->ntsc ? 30 : 25;
}


// Two fields per frame, for the kdr kind only, capped at INT16_MAX. For example, 20000 frames give
// 40000, which is reported as 32767.
int16_t cls_VideoFile_handler::num_Fields_Gross() const {
    if (!older_ || older_->kind != Older_kind_state::Kind::kdr) return 0;
    return static_cast<int16_t>(std::min<int64_t>(int64_t{2} * frame_count_, INT16_MAX));
}

// Builds CRLF-separated text for each file kind, then adds the header's selection and application
// lines. Sizes are in megabytes of 1048576 bytes, rounded to one decimal: 5242880 bytes prints
// 5.0.
std::string cls_VideoFile_handler::Property_String() {
    const std::string end = "\r\n";
    const double megabytes = vb::Round(static_cast<double>(fs::File_Size(m_File_Name)) / 1048576, 1);
    std::string text = "File name : " + m_File_Name + end + "File size= " + vb::CStr(megabytes) + " mByte" + end;
    Cls_XML_header& h = Header();
    // The suffix tests are case-sensitive, and only avi is also matched in capitals. Any other
    // suffix keeps just the name and size lines.
    if (m_file_suffix == "kd3") {
        // Assigned rather than appended, so the kd3 report drops the file name line built above.
        text = "File_size: " + vb::CStr(megabytes) + " MB" + end;
        text += "Progressive : " + Truth(!h.RGB_interlaced()) + end;
        text += "Frames : " + std::to_string(h.Frames_no()) + end;
        text += "Dimensions : " + std::to_string(width_) + "*" + std::to_string(height_) + end;
        text += "Rotated : " + Truth(RGB_Rotated()) + end;  // the file's, not the next header's
        text += "Fourcc : " + fourcc_ + end;
        text += "Codec : " + codec_ + end;
        text += "Quality : " + std::to_string(file_quality_) + end;
        text += "Measured fps : " + h.RGB_fps() + end;
        text += "Phidget serial  : " + h.Phidget_serial() + end;
        text += "Comment : " + h.comment(1) + end;
    }
    else if (m_file_suffix == "dv") {
        text += "Num frames = " + std::to_string(frame_count_) + end;
        text += "Dimensions w*h = " + std::to_string(width_) + " * " + std::to_string(height_) + end;
        text += "NTSC: " + Truth(NTSC()) + end;
        // Clip_length is in milliseconds and is shown as seconds: 12345 prints 12.3.
        text += "Clip length = " + vb::CStr(vb::Round(Clip_length() / 1000.0, 1)) + " sec" + end;
    } else if (m_file_suffix == "avi" || m_file_suffix == "AVI") {
        text += "Num frames = " + std::to_string(frame_count_) + end;
        text += "Dimensions w*h = " + std::to_string(width_) + " * " + std::to_string(height_) + end;
        text += "NTSC: " + Truth(NTSC()) + end;
        text += "Fourcc = " + video_codec_ + end;
        // Frames per second from milliseconds per frame: 40 gives 25.0. The line is skipped when
        // the value is not positive, which avoids dividing by zero.
        if (mill_per_frame_ > 0) text += "Fps = " + vb::CStr(vb::Round(1000.0 / mill_per_frame_, 1)) + end;
        if (frame_count_ > 0)
            text += "kByte/frame =   " +
                    vb::CStr(vb::Round(static_cast<double>(fs::File_Size(m_File_Name)) / frame_count_ / 1024, 0)) + end;
        text += "Has XML chunk = " + Truth(Has_XML_header()) + end;
    } else if (m_file_suffix == "kd1" || m_file_suffix == "kd2") {
        // With more than one stream the count is shown as a product, such as "Num frames = 500*2".
        const int16_t streams = Num_Video_streams();
        text += "Num frames = " + std::to_string(frame_count_);
        if (streams > 1) text += "*" + std::to_string(streams);
        text += end;
        text += "Num streams = " + std::to_string(streams) + end;
        text += "Clip length = " + vb::CStr(vb::Round(Clip_length() / 1000.0, 1)) + " sec" + end;
        // Rotation is taken from stream 1 only. When it is set, the extra text swaps width and
        // height.
        const bool rotated = streams >= 1 && Stream_rotated(1);
        text += "Dimensions w*h = " + std::to_string(width_) + " * " + std::to_string(height_);
        if (rotated) text += " Rotated dimensions = " + std::to_string(height_) + " * " + std::to_string(width_);
        text += end;
        text += "NTSC: " + Truth(NTSC()) + end;
        if (is_DV()) text += "Wide-screen = " + Truth(Wide_Screen()) + end;
        text += "Rotated = " + Truth(rotated) + end;
        text += "Fourcc = " + Module_Vantorel::DV_Fourcc + end;
        if (mill_per_frame_ > 0) text += "Fps = " + vb::CStr(vb::Round(1000.0 / mill_per_frame_, 1)) + end;
        for (int16_t n = 1; n <= 3; ++n) text += "Comment" + std::to_string(n) + "= " + h.comment(n) + end;
        text += "Subject name = " + h.Subject_name() + end;
    }
    // Added for every kind that has header text, kd3 included. The GOLF test ignores case through
    // UCase.
    if (Has_XML_header()) {
        text += "Selection start/end = " + std::to_string(Selection_start()) + "/" + std::to_string(Selection_end()) + end;
        text += "Special application =  " + h.SpecApp() + end;
        if (vb::UCase(h.SpecApp()) == "GOLF") {
            text += "Swing top at =  " + std::to_string(Top_field()) + end;
            text += "Swing impact at =  " + std::to_string(Impact_field()) + end;
        }
        // The offset is shown only when there are exactly two streams.
        if (Num_Video_streams() == 2) text += "Stream 2 offset =  " + std::to_string(h.Offset_fields(2)) + end;
    }
    return text;
}
