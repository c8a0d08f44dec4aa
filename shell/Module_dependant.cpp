/*
 * Saves and restores window positions in the ini file through Non_dependant's Write_Ini and
 * Read_Ini, and wraps file checks, file deletion and a frame header check. Each body runs inside
 * vb::Trap_With or vb::Trap, whose handler shows a message box with the error line or number. The
 * functions share Module_Vantorel's Monitor_Count, Ini_file_path, Is_Compiled and Debug_Stop.
 */
#include "Module_dependant.h"

#include "Module_Vantorel.h"
#include "Non_dependant.h"
#include "mTrace.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/Vb_text.h"

namespace Module_dependant {

using namespace Module_Vantorel;

void Store_Form_Pos(const std::string& form_name, int32_t left, int32_t top, int32_t width, int32_t height) {
    vb::Trap_With(
        true,
        [&] {
            // The off-screen test applies only with one monitor; with more monitors, any position
            // is written as given.
            if (Monitor_Count == 1 && (left < -150 || top < -150)) return;
            Non_dependant::Write_Ini("windowpos", form_name,
                                     std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(width) +
                                         "," + std::to_string(height),
                                     Ini_file_path);
        },
        [](const VbError& e) { ui::MsgBox("Store_Form_Pos error" + std::to_string(e.Line())); });
}

void Get_Form_Pos(const std::string& form_name, int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
    vb::Trap_With(
        Is_Compiled,
        [&] {
            // The default "0,0" splits into two parts, so a window never stored gets left 0 and
            // top 0, and width and height keep the caller's values.
            std::vector<std::string> parts =
                vb::Split(Non_dependant::Read_Ini("windowpos", form_name, Ini_file_path, "0,0"), ",");
            // A stored value without a comma has one part, so it ends in the handler's box and
            // leaves all four outputs as they were.
            if (parts.size() < 2) vb::Raise(vb::Err_Subscript);
            left = vb::CLng(parts[0]);
            top = vb::CLng(parts[1]);
            if (parts.size() >= 3) width = vb::CLng(parts[2]);
            if (parts.size() >= 4) height = vb::CLng(parts[3]);
            // Only left and top are clamped. Width and height pass through unchecked. For example,
            // a left of 30000 twips on a narrower screen becomes 0.
            if (left < -150) left = 0;
            if (top < -150) top = 0;
            if (left > ui::Screen_Width_Twips()) left = 0;
            if (top > ui::Screen_Height_Twips()) top = 0;
        },
        [](const VbError& e) { ui::MsgBox("Get_Form_Pos error " + std::to_string(e.Line())); });
}

void Trace_String(const std::string& text) { mTrace::Trace(text); }

}  // namespace Module_dependant

// ---- Files, folders, the DV header check ----

#include "platform/fs/File_system.h"

#include <algorithm>

namespace Module_dependant {

bool FileExists(const std::string& path) {
    bool exists = false;
    vb::Trap_With(
        true, [&] { exists = fs::File_Exists(path); },
        [&](const VbError& e) {
            // The handler sets false again, because the body may have been cut off before it
            // assigned.
            exists = false;
            ui::MsgBox("FileExists error! " + std::to_string(e.Number()) + " " + e.Description());
        });
    return exists;
}

// The && short-circuits, so a path the account lacks rights to returns false without reaching
// FileExists and its message box.
bool Heat_File_Gone(const std::string& path) { return fs::Missing_Read_Right(path).empty() && !FileExists(path); }

bool FolderExists(const std::string& path) { return fs::Folder_Exists(path); }

void Kill_File(const std::string& path) {
    vb::Trap(true, "Kill_File of Module Module_dependant", [&] {
        try {
            fs::Delete_File(path);
        } catch (const VbError& e) {
            // Only file-not-found is swallowed. Any other error is rethrown to vb::Trap, which
            // reports it under the given name.
            if (e.Number() != vb::Err_File_Not_Found) throw;
        }
    });
}

void Check_DV_Header(std::span<const uint8_t> frame) {
    uint8_t header[10] = {};
    // Copying at most ten bytes into a zeroed buffer reads a short frame without going past its
    // end. An empty frame leaves the buffer all zero and sets Debug_Stop.
    std::copy_n(frame.begin(), std::min<size_t>(frame.size(), sizeof header), header);
    // Debug_Stop is only ever set here, never cleared.
    if (frame.size() < 2 || header[0] != 31 || header[1] != 7) Module_Vantorel::Debug_Stop = true;
}

}  // namespace Module_dependant
