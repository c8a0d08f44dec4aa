/*
 * Registers a file extension with the freedesktop desktop for the current user. It writes a
 * shared-mime-info package under the data home that maps the extension's glob to a MIME type
 * carrying the description, then a hidden desktop entry that opens files of that type with the
 * program, and then runs the desktop's cache tools if they are installed. The escaping helpers
 * keep the description, paths and title valid inside XML and desktop-entry values. A failed write
 * shows a message box and returns false, and the steps after it are skipped.
 */
#include "File_Commands.h"

#include "Module_AppUserData.h"
#include "platform/fs/File_system.h"
#include "platform/ui/Dialog_service.h"

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>

namespace File_Commands {

namespace {

// Escapes the four characters that could end an attribute value or open markup; every other byte
// is copied unchanged.
std::string Xml_Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// One argument of a desktop entry's Exec line: quoted, with the characters that stay special inside
// quotes escaped, then escaped once more as every desktop-entry string is.
std::string Exec_Argument(const std::string& arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        // A path such as a$b becomes "a\$b" here, so that the shell-like Exec parsing does not
        // expand the dollar sign.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        // The second pass doubles every backslash, including those just added, so "a\$b" is
        // written as "a\\$b". A '%' becomes %% so that it is not read as a field code like %f.
        if (c == '\\') out += "\\\\";
        else if (c == '%') out += "%%";
        else out += c;
    }
    return out;
}

// A desktop-entry string value on one line.
std::string Entry_Value(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Backslash is escaped first so that the \n and \r sequences it produces cannot be
        // confused with a literal backslash followed by a letter.
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

bool Make_Folder(const std::string& folder) {
    // Create_Folders and Write_File_Atomic report success with 0; any other value counts as
    // failure.
    if (fs::Create_Folders(folder) == 0) return true;
    ui::MsgBox("Error: Creating Key!", ui::vbOKOnly);
    return false;
}

bool Write_Value(const std::string& path, const std::string& content) {
    if (fs::Write_File_Atomic(path, content) == 0) return true;
    ui::MsgBox("Error Setting String Value!", ui::vbOKOnly);
    return false;
}

// The desktop's caches are rebuilt where the tools are installed; without them the files are read at
// their next rebuild.
void Refresh_Caches(const std::string& data_home) {
    // Each tool is given its own folder under the data home. A tool that is not on the PATH is
    // skipped.
    for (const auto& [tool, folder] : {std::pair{"update-mime-database", "/mime"}, {"update-desktop-database", "/applications"}}) {
        QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty()) continue;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, {QString::fromStdString(data_home + folder)});
        // Waits at most 30 s for each tool. The exit status is not examined.
        process.waitForFinished(30000);
    }
}

}  // namespace

std::string Mime_Type_Of(const std::string& class_name) { return "application/x-" + class_name; }

std::string Mime_Package_Path(const std::string& class_name) {
    return Module_AppUserData::Data_Home() + "/mime/packages/vantorel-" + class_name + ".xml";
}

std::string Desktop_Entry_Path(const std::string& class_name) {
    return Module_AppUserData::Data_Home() + "/applications/vantorel-" + class_name + ".desktop";
}

bool Create_File_Association(const std::string& ext, const std::string& exe_path, std::string& class_name,
                             const std::string& description, const std::string& icon_path) {
    const std::string data_home = Module_AppUserData::Data_Home();
    const std::string type = Mime_Type_Of(class_name);
    // A leading dot is kept, so both "vtr" and ".vtr" give the glob "*.vtr".
    const std::string glob = "*" + (ext.rfind('.', 0) == 0 ? ext : "." + ext);

    // The extension names the kind, the kind carries the description.
    Make_Folder(data_home + "/mime/packages");
    if (!Write_Value(Mime_Package_Path(class_name),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                     "  <mime-type type=\"" + Xml_Escaped(type) + "\">\n"
                     "    <comment>" + Xml_Escaped(description) + "</comment>\n"
                     "    <glob pattern=\"" + Xml_Escaped(glob) + "\"/>\n"
                     "  </mime-type>\n"
                     "</mime-info>\n"))
        return false;

    // The icon and the open command.
    const std::string entry_path = Desktop_Entry_Path(class_name);
    Make_Folder(data_home + "/applications");
    // The type and entry path were already taken from the unchanged name. The caller's class_name
    // comes back with "\shell\open\command" appended.
    class_name += "\\shell";
    class_name += "\\open";
    class_name += "\\command";
    if (!Write_Value(entry_path, "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=" + Entry_Value(ui::Program_Title) + "\n"
                                 "Comment=" + Entry_Value(description) + "\n"
                                 "Exec=" + Exec_Argument(exe_path) + " %f\n"
                                 "Icon=" + Entry_Value(icon_path) + "\n"
                                 "MimeType=" + Entry_Value(type) + ";\n"
                                 "NoDisplay=true\n"
                                 "Terminal=false\n"))
        return false;

    Refresh_Caches(data_home);
    return true;
}

}  // namespace File_Commands
