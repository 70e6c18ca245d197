/*
 * Gives a test its own scratch folder, which lasts as long as its TempDir, and helpers that read
 * or write whole files and run shell commands.
 */
#pragma once
// A fresh folder per test, removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quenbar::testing {

class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X's in place, so it needs a writable string that ends in
        // them.
        std::string pattern = (std::filesystem::temp_directory_path() / "quenbar-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Runs a command and returns what it printed.
inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

inline std::string sqlite3_cli(const std::string& db, const std::string& sql) {
    // The SQL stands in double quotes for the shell, so it may hold single quotes but must hold no
    // double quotes, dollar signs or backticks. Error messages are merged into the result.
    return run("sqlite3 '" + db + "' \"" + sql + "\" 2>&1");
}

}  // namespace quenbar::testing
