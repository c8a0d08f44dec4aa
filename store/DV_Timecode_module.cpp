/*
 * Decodes one DV frame's metadata into a single module-wide record that every accessor reads
 * afterwards. DV_Header_Parse clears the record, lets Module_dependant check the frame, and, for
 * frames holding the six header blocks, walks the VAUX packs and then the subcode packs; each
 * pack's type byte chooses which fields it fills. The number and text functions only format that
 * record, so they report whichever frame was parsed last. Before any parse they report the zeroed
 * defaults.
 */
#include "DV_Timecode_module.h"

#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/Vb_text.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant.h"

#include <cmath>

namespace DV_Timecode_module {

namespace {

// Blocks are 80 bytes, so a block's number times this is where it starts in the frame.
constexpr int32_t Block = 80;
// A VAUX block holds 15 five-byte packs after 3 leading bytes, filling 3 + 75 = 78 of its 80
// bytes.
constexpr int32_t Packs_Per_VAUX_Block = 15;
// Each subcode block is read as six 8-byte sync blocks after its 3 leading bytes, with the pack 3
// bytes into each.
constexpr int32_t Sync_Blocks_Per_Subcode_Block = 6;
const char* const No_Information = "No information";

// Everything one parse yields; it is reset at each parse, so a pack the frame lacks leaves its
// fields zero or empty.
struct Values {
    int16_t field_rate = 0;
    int16_t wide_screen = 0;
    int16_t year = 0, month = 0, day = 0;
    int16_t hours = 0, minutes = 0, seconds = 0;
    double f_number = 0;
    std::string ae_mode;
    int16_t agc = 0;
    std::string wb_mode, wb;
    int16_t focal_length = 0, zoom = 0;
    double shutter = 0;
    bool timecode_found = false;
    int32_t tc_hours = 0, tc_minutes = 0, tc_seconds = 0;
    int16_t tc_frames = 0;
};

// The one record all accessors read, tied to no frame: a second parse replaces the first one's
// results.
Values values;

// A two-digit BCD field: the tens under `tens_mask`, the units in the low nibble, taken as they are.
int32_t Bcd(uint8_t byte, uint8_t tens_mask) { return 10 * ((byte & tens_mask) >> 4) + (byte & 0x0F); }

// The high nibble of the camera pack's byte 2; 5 to 15 fall to "No information".
std::string AE_Mode(int32_t mode) {
    switch (mode) {
    case 0: return "Fully automatic";
    case 1: return "Gain priority";
    case 2: return "Shutter priority";
    case 3: return "Iris priority";
    case 4: return "Manual";
    default: return No_Information;
    }
}

// The top three bits of byte 3; 4 to 6 read "Invalid", 7 the pack's own "No Information".
std::string WB_Mode(int32_t mode) {
    switch (mode) {
    case 0: return "auto";
    case 1: return "Hold";
    case 2: return "One Push";
    case 3: return "Preset";
    case 7: return "No Information";
    default: return "Invalid";
    }
}

// The low five bits of the same byte; 7 to 31 give "No information".
std::string White_Balance(int32_t wb) {
    switch (wb) {
    case 0: return "Candle";
    case 1: return "Incandescent lamp";
    case 2: return "Incandescent lamp (low temperature)";
    case 3: return "Incandescent lamp (high temperature)";
    case 4: return "Sunlight";
    case 5: return "Cloudiness";
    case 6: return "Others";
    default: return No_Information;
    }
}

// Pads to two digits, so 7 becomes "07".
std::string Two(int32_t value) { return vb::Format(value, "00"); }

// Decodes one five-byte pack chosen by its type byte, ignoring types not listed; `frame` is needed
// only by the shutter case, which reads outside the pack.
void VAUX_Pack(std::span<const uint8_t> frame, const uint8_t* pack) {
    const uint8_t pc1 = pack[1], pc2 = pack[2], pc3 = pack[3], pc4 = pack[4];
    Values& v = values;
    switch (pack[0]) {
    case 0x60:
        // Bit 0x20 of byte 3 selects 50 fields; without it the rate is 60.
        v.field_rate = (pc3 & 0x20) ? 50 : 60;
        break;
    case 0x61:
        // Keeps bits 0 and 2 of byte 2; either one set makes DV_Wide_Screen true.
        v.wide_screen = static_cast<int16_t>(pc2 & 5);
        break;
    case 0x62: {
        // Years 40 to 99 map to 1940 to 1999 and 0 to 39 to 2000 to 2039: byte 0x98 gives 98 and
        // so 1998, while 0x05 gives 5 and so 2005.
        const int32_t year = Bcd(pc4, 0xF0);
        v.day = static_cast<int16_t>(Bcd(pc2, 0x30));
        v.month = static_cast<int16_t>(Bcd(pc3, 0x10));
        v.year = static_cast<int16_t>(year > 39 ? 1900 + year : 2000 + year);
        break;
    }
    case 0x63:
        // Mask 0x70 keeps three tens bits, so byte 0x37 gives 37 seconds.
        v.seconds = static_cast<int16_t>(Bcd(pc2, 0x70));
        v.minutes = static_cast<int16_t>(Bcd(pc3, 0x70));
        v.hours = static_cast<int16_t>(Bcd(pc4, 0x30));
        break;
    case 0x70:
        // Aperture is 2 to the power of the six low bits divided by 8, rounded to one decimal. For
        // 12 that is 2^1.5 ≈ 2.828, so 28.28 + 0.5 floors to 28, giving 2.8.
        v.f_number = std::floor(std::pow(2.0, (pc1 & 0x3F) / 8.0) * 10 + 0.5) / 10;
        v.ae_mode = AE_Mode(pc2 >> 4);
        v.agc = static_cast<int16_t>(pc2 & 0x0F);
        v.wb_mode = WB_Mode(pc3 >> 5);
        v.wb = White_Balance(pc3 & 0x1F);
        break;
    case 0x71:
        // 255 marks an unknown value and leaves the reset zero, which the texts show as "No info".
        if (pc3 != 255) v.focal_length = pc3;
        if (pc4 != 255) v.zoom = static_cast<int16_t>((pc4 & 0x70) >> 4);
        break;
    case 0x7F: {
        // The shutter speed sits at two fixed bytes of the header blocks, whichever pack carried the type.
        if (frame.size() < 258) break;
        // Fifteen bits over bytes 256 and 257, low byte first. A raw value of 300 gives 15000 /
        // 300 = 50, shown as "1/50".
        const int32_t raw = 256 * (frame[257] & 0x7F) + frame[256];
        if (raw == 0) vb::Raise(vb::Err_Division_By_Zero, "The shutter pack gives a speed of 0", "DV_Timecode_module");
        v.shutter = vb::Round(15000.0 / raw);
        break;
    }
    default:
        break;
    }
}

void Subcode_Pack(const uint8_t* pack) {
    Values& v = values;
    // Only the first pack of type 0x13 counts; later ones in other sync blocks are skipped.
    if (pack[0] != 0x13 || v.timecode_found) return;
    v.timecode_found = true;
    v.tc_frames = static_cast<int16_t>(Bcd(pack[1], 0x30));
    v.tc_seconds = Bcd(pack[2], 0x70);
    v.tc_minutes = Bcd(pack[3], 0x70);
    v.tc_hours = Bcd(pack[4], 0x30);
}

}  // namespace

void DV_Header_Parse(std::span<const uint8_t> frame) {
    // The reset comes before the early returns, so an empty or short frame reports zeros and empty
    // texts rather than the last frame's values.
    values = Values{};
    if (frame.empty()) return;
    // Runs for every non-empty frame, before the length check.
    Module_dependant::Check_DV_Header(frame);
    if (frame.size() < static_cast<size_t>(Header_Blocks_Length)) return;
    // In the built program a failing pack is reported and the values decoded so far stay.
    vb::Trap(Module_Vantorel::Is_Compiled, "DV_Header_Parse of Module DV_Timecode_module", [&] {
        // Blocks 3 to 5 are walked as VAUX: block 3's pack 0 starts at 3·80 + 3 = 243 and its pack
        // 14 at 243 + 70 = 313.
        for (int32_t block = 3; block <= 5; ++block)
            for (int32_t pack = 0; pack < Packs_Per_VAUX_Block; ++pack)
                VAUX_Pack(frame, frame.data() + block * Block + 3 + 5 * pack);
        // In block 1 the pack of sync block s starts at 80 + 3 + 8s + 3, so at 86 through 126.
        for (int32_t block = 1; block <= 2; ++block)
            for (int32_t sync = 0; sync < Sync_Blocks_Per_Subcode_Block; ++sync)
                Subcode_Pack(frame.data() + block * Block + 3 + 8 * sync + 3);
    });
}

int16_t DV_Field_Rate() { return values.field_rate; }
bool DV_Wide_Screen() { return values.wide_screen != 0; }
int16_t DV_Rec_Hours() { return values.hours; }
int16_t DV_Rec_Minutes() { return values.minutes; }

namespace {
bool Timecode_Valid() {
    const Values& v = values;
    // Only hours up to 24 and minutes and seconds up to 59 are checked; the frame count is used as
    // decoded.
    return !(v.tc_hours > 24 || v.tc_minutes > 59 || v.tc_seconds > 59);
}
}  // namespace

int32_t DV_Timecode_Frame_Number() {
    const Values& v = values;
    if (!Timecode_Valid()) return 0;
    // For example, 01:00:00 frame 5 gives (60·60)·25 + 5 = 90005.
    return ((v.tc_hours * 60 + v.tc_minutes) * 60 + v.tc_seconds) * 25 + v.tc_frames;
}

std::string DV_Rec_Date_Text() {
    const Values& v = values;
    // The year is not padded, and every part is shown even when no date or time pack was read, in
    // which case each holds its reset zero.
    return std::to_string(v.year) + "-" + Two(v.month) + "-" + Two(v.day) + " " + Two(v.hours) + ":" + Two(v.minutes) +
           ":" + Two(v.seconds);
}

std::string DV_Timecode_Text() {
    const Values& v = values;
    if (!Timecode_Valid()) return No_Information;
    return Two(v.tc_hours) + ":" + Two(v.tc_minutes) + ":" + Two(v.tc_seconds) + " frame: " + std::to_string(v.tc_frames);
}

// Shows the rounded shutter after "1/"; a frame without the shutter pack reports the reset 0.
std::string DV_Shutter_Text() { return "1/" + vb::CStr(values.shutter); }

std::string DV_White_Balance_Text() { return "Wb mode = " + values.wb_mode + " ,Wb = " + values.wb; }
std::string DV_Iris_Text() { return vb::CStr(values.f_number); }
std::string DV_AE_Mode_Text() { return values.ae_mode; }
std::string DV_AGC_Text() { return std::to_string(values.agc); }
// Zero, the reset value, reads "No info"; so does a negative value.
std::string DV_Focal_Length_Text() { return values.focal_length <= 0 ? "No info" : std::to_string(values.focal_length); }
std::string DV_Zoom_Text() { return values.zoom <= 0 ? "No info" : std::to_string(values.zoom); }

std::string Details_Text() {
    const std::string br = "\r\n";
    return br + "Rec. date " + DV_Rec_Date_Text() + br + "Timecode: " + DV_Timecode_Text() + br + "Shutterspeed " +
           DV_Shutter_Text() + br + DV_White_Balance_Text() + br + "Iris = " + DV_Iris_Text() + br + "AE mode = " +
           DV_AE_Mode_Text() + br + "AGC = " + DV_AGC_Text() + br + "Focal length = " + DV_Focal_Length_Text() + br +
           "Zoom = " + DV_Zoom_Text();
}

}  // namespace DV_Timecode_module
