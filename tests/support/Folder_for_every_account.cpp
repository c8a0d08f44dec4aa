#include "Folder_for_every_account.h"

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether every account may pass through each folder from the root down to `folder`.
bool Every_Account_Reaches(const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::canonical(folder, ec);
    if (ec) return false;
    std::filesystem::path on_the_way;
    for (const std::filesystem::path& part : whole) {
        on_the_way /= part;
        struct stat st {};
        if (::stat(on_the_way.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IXOTH)) return false;
    }
    return true;
}

}  // namespace

Folder_for_every_account::Folder_for_every_account() {
    std::error_code ec;
    std::filesystem::path where = std::filesystem::temp_directory_path(ec);
    // Only root takes another account's rights: an ordinary account's tests keep to the temporary folder.
    const bool others_enter = ::geteuid() == 0;
    if (ec || (others_enter && !Every_Account_Reaches(where))) where = "/tmp";
    std::string name = (where / "vantorel-accounts-XXXXXX").string();
    if ((others_enter && !Every_Account_Reaches(where)) || !::mkdtemp(name.data()) || ::chmod(name.c_str(), 0755) != 0)
        throw std::runtime_error("no folder every account may enter could be made in " + where.string());
    path_ = name;
}

Folder_for_every_account::~Folder_for_every_account() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}
