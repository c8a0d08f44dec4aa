#include "Pdf_file.h"

#include "platform/fs/File_system.h"
#include "platform/sys/Sys_clock.h"

#include <QPdfWriter>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace printer {

namespace {

// A last word longer than this is part of a name (an event or heat without blanks), no kind of printout.
constexpr size_t Longest_Kind = 16;

}  // namespace

Pdf_file::Pdf_file(const std::string& folder, const std::string& job_name) {
    const sys::Local_Time t = sys::Get_Local_Time();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, " %04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    // A second document within the same second gets a name of its own instead of replacing the first. A
    // long job name is cut to what the folder takes; its last word (the printout's kind: "Results",
    // "Series", "Single"), the time and the suffix stay, so the printouts of one heat are told apart.
    const std::string name = fs::Portable_File_Name(job_name);
    const size_t blank = name.rfind(' ');
    const size_t kind_at = blank != std::string::npos && name.size() - blank <= Longest_Kind ? blank : name.size();
    const std::string base = folder + "/" + name.substr(0, kind_at);
    const std::string tail = name.substr(kind_at) + stamp;
    path_ = fs::Fitting_Path(base, tail + ".pdf");
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(path_, ec); ++n)
        path_ = fs::Fitting_Path(base, tail + " (" + std::to_string(n) + ").pdf");
    bytes_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&bytes_);
    writer_->setTitle(QString::fromStdString(job_name));
    writer_->setResolution(1200);
}

Pdf_file::~Pdf_file() = default;

int Pdf_file::Save() {
    const QByteArray& pdf = bytes_.data();
    if (pdf.isEmpty()) return EIO;
    // Saved beside its name and renamed when whole.
    return fs::Write_File_Atomic(path_, {pdf.constData(), static_cast<size_t>(pdf.size())});
}

}  // namespace printer
