#pragma once
// A folder of one benchmark run's own under the temporary folder, "vantorel_<name>-XXXXXX", so that a rerun
// or runs side by side neither share nor reuse each other's files; removed whole with everything in it
// when the object goes. Held in a function-local static, it lasts the whole run.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

class Run_folder {
public:
    explicit Run_folder(const std::string& name) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("vantorel_" + name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no folder for the benchmark's files");
        path_ = pattern;
    }
    ~Run_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Run_folder(const Run_folder&) = delete;
    Run_folder& operator=(const Run_folder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
