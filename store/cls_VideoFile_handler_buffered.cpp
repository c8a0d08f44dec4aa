// The older append path: frames a capture kept in memory, compressed by the store into the JPEG work
// buffer at falling quality until each fits the record's buffer.
#include "cls_VideoFile_handler.h"

#include "imaging/mIntelJPEGLibrary.h"
#include "platform/fs/File_system.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/VbError.h"
#include "platform/vb/Vb_convert.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/mTrace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* const Source = "cls_VideoFile_handler";

std::string Location(const char* procedure) { return std::string(procedure) + " of Class Module cls_VideoFile_handler"; }

}  // namespace

void cls_VideoFile_handler::Compress_Frame(int16_t index, int16_t quality) {
    vb::Trap(Module_Vantorel::Is_Compiled, Location("Compress_Frame"), [&] {
        if (index < 1 || static_cast<size_t>(index) > Frame_Buffers.size() || Frame_Buffers[static_cast<size_t>(index - 1)].picture == nullptr)
            vb::Raise(vb::Err_Subscript, "No buffered frame " + std::to_string(index), Source);
        if (codec_name_ != "Intel") return;
        const cDIBSection& picture = *Frame_Buffers[static_cast<size_t>(index - 1)].picture;
        if (picture.Width() != cropped_x_ || picture.Height() != cropped_y_ || compression_image_.SizeImage() != picture.SizeImage())
            vb::Raise(vb::Err_Invalid_Call,
                      "A buffered frame of " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) +
                          " is not of the crop size " + std::to_string(cropped_x_) + " x " + std::to_string(cropped_y_),
                      Source);
        std::memcpy(compression_image_.DIBSectionBitsPtr(), picture.DIBSectionBitsPtr(), static_cast<size_t>(picture.SizeImage()));
        int32_t size = static_cast<int32_t>(jpeg_work_.size()) - 2;  // the capacity offered: 999999 bytes
        if (!mIntelJPEGLibrary::Encode_DIB_To_JPG(compression_image_, jpeg_work_.data(), size, quality))
            vb::Raise(vb::Err_Invalid_Call, "The buffered frame " + std::to_string(index) + " could not be compressed", Source);
        last_jpeg_size_ = size;
    });
}

int32_t cls_VideoFile_handler::Calculate_Compressed_Size(const std::vector<CVideobuff_RGB>& Frames) {
    // Only the count comes from the collection passed; the samples are compressed from Frame_Buffers.
    const auto count = static_cast<int32_t>(Frames.size());
    const int32_t samples[] = {count - 1, static_cast<int32_t>(vb::Round(count / 2.0)), 2};
    int32_t largest = 0;
    if (codec_name_ == "Intel")
        for (int32_t index : samples) {
            last_jpeg_size_ = 0;
            Compress_Frame(vb::To_Int16(index), initial_quality_);
            largest = std::max(largest, last_jpeg_size_);
        }
    const int32_t size = (largest + 5500) / 1000 * 1000;
    rounded_compressed_size_ = size;
    buffer_size_ = size;
    write_record_.bytes.assign(static_cast<size_t>(kd3::Record_Length(size)), 0);
    std::memcpy(write_record_.JPEG_Buffer() + size, kd3::End_Mark.data(), kd3::End_Mark_Length);
    Header().RGB_Image_Size(size);
    Write_XML_Header();
    return Header().RGB_Image_Size();
}

void cls_VideoFile_handler::Open_For_Buffered_Append() {
    // The records keep the store's N, whatever the file's header gives.
    kd3::Record_Bytes kept = write_record_.bytes;
    Opened_damage damage;
    try {
        Open_Heat(Binary_file::Mode::read_write);
        m_file_suffix = Non_dependant::File_Suffix(m_File_Name);
        damage = Read_Opened_Header(file_.Size());
    } catch (...) {
        Close_Unfinished_Open();
        throw;
    }
    if (!damage.what.empty()) {
        Close_Unfinished_Open();
        vb::Raise(vb::Err_Invalid_Call, "Not a valid vantOrel file: " + m_File_Name + ": " + damage.Text(), Source);
    }
    Header_Was_Read();
    Position_at_End();
    write_record_.bytes = std::move(kept);
    buffer_size_ = static_cast<int64_t>(write_record_.bytes.size()) > kd3::Record_Overhead
                       ? vb::To_Int32(static_cast<int64_t>(write_record_.bytes.size()) - kd3::Record_Overhead)
                       : 0;
    // A file without records takes records of that length; one with records keeps its own.
    if (frame_count_ == 0 && buffer_size_ > 0) record_length_ = kd3::Record_Length(buffer_size_);
}

void cls_VideoFile_handler::Append_RGB_Frame(int16_t index) {
    vb::Trap(Module_Vantorel::Is_Compiled, Location("Append_RGB_Frame"), [&] {
        if (!File_open()) Open_For_Buffered_Append();
        if (index < 1 || static_cast<size_t>(index) > Frame_Buffers.size() || Frame_Buffers[static_cast<size_t>(index - 1)].picture == nullptr)
            vb::Raise(vb::Err_Subscript, "No buffered frame " + std::to_string(index), Source);
        const CVideobuff_RGB& frame = Frame_Buffers[static_cast<size_t>(index - 1)];
        int16_t quality = initial_quality_;
        for (;;) {
            last_jpeg_size_ = 0;
            Compress_Frame(index, quality);
            if (buffer_size_ >= last_jpeg_size_ && last_jpeg_size_ > 0) break;
            // Quality 1 is the least there is: a frame that does not fit then is refused, not tried forever.
            if (quality <= 1) {
                mTrace::Trace("*Append_RGB_Frame, frame refused at quality 1, size = ", last_jpeg_size_, " buffer = ", buffer_size_);
                ++refused_frames_;
                return;
            }
            // 85 % of a small quality rounds back to itself (3 x 0.85 is 2.55): it falls by 1 at least.
            quality = static_cast<int16_t>(std::clamp<int32_t>(static_cast<int32_t>(vb::Round(quality * 0.85)), 1, quality - 1));
        }
        const bool first_unmeasured = m_RGB_frames_appended == 0 && measured_record_length_ == 0;
        const int64_t noted = m_RGB_frames_appended == 0 ? file_.Size() : 0;
        Append_Compressed_RGB_Frame(frame.picture->Capture_Local(), frame.picture->Capture_Mill(), frame.Capture_Delta,
                                    quality, last_jpeg_size_, jpeg_work_.data(), 0);
        // The first record of an opening with no length measured yet gives the length; the file closes and
        // the next frame opens it again at its end, where the close after it stores that length.
        if (first_unmeasured && m_RGB_frames_appended == 1) {
            Close_File();
            measured_record_length_ = fs::File_Size(m_File_Name) - noted;
        }
    });
}
