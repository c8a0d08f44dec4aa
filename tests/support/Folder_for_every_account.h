#pragma once
// A folder of the test's own that every account may enter, for the steps a test takes as another account: in the
// temporary folder where every account may reach it, else in /tmp, since a private temporary folder (mode 0700, as
// `mktemp -d` makes it) lets no other account through. Tests that do not run as root take no other account's
// rights, so theirs is in the temporary folder, whoever may reach it.
#include <string>

class Folder_for_every_account {
public:
    // Made with mode 0755; raises std::runtime_error, which fails the test, where none can be made.
    Folder_for_every_account();
    // Removed, with everything in it.
    ~Folder_for_every_account();
    Folder_for_every_account(const Folder_for_every_account&) = delete;
    Folder_for_every_account& operator=(const Folder_for_every_account&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
