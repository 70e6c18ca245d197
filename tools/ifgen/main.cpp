// ifgen DEFINITION OUTDIR [--namespace NS] [--prefix P] [--include-dir D] [--core-header H]
// Writes OUTDIR/D/{records,codec,records_testing,entries,entry_bodies,bindings}.h, OUTDIR/records.cpp,
// OUTDIR/entries.cpp and OUTDIR/bindings.cpp.
// ifgen --list DEFINITION
// Prints every entry, one a line, as "object<TAB>name<TAB>arg: type, ...<TAB>result<TAB>binding"
// (object "-" for a function, result "-" for none); the interface's own check reads it.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "emit.h"

namespace {

// An unchanged file keeps its time, so a new entry does not rebuild every user of the records.
void write_file(const std::filesystem::path& path, const std::string& text) {
    // A file that cannot be opened, as on a first run, skips the comparison and is written below.
    if (std::ifstream in(path, std::ios::binary); in) {
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == text) return;
    }
    std::filesystem::create_directories(path.parent_path());
    // The text goes to a neighbouring file that is then renamed, so a write that fails halfway
    // leaves the earlier file under the real name untouched.
    const auto partial = path.string() + ".partial";
    {
        // The inner block closes the stream, and so flushes it, before the rename.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + partial);
    }
    std::filesystem::rename(partial, path);
}

}  // namespace

int main(int argc, char** argv) {
    // Tested first because three arguments also fit the generating form, where "--list" would be
    // taken for the definition's path.
    if (argc == 3 && std::string(argv[1]) == "--list") {
        try {
            const auto definition = ifgen::parse_file(argv[2]);
            ifgen::validate(definition);
            std::cout << ifgen::entry_list(definition);
        } catch (const std::exception& e) {
            std::cerr << "ifgen: " << e.what() << "\n";
            return 1;
        }
        return 0;
    }
    if (argc < 3) {
        std::cerr << "usage: ifgen DEFINITION OUTDIR [--namespace NS] [--prefix P] [--include-dir D] [--core-header H]\n"
                     "       ifgen --list DEFINITION\n";
        return 2;
    }
    ifgen::Options options;
    // Options come in pairs after the two paths, so index 3 is a flag and 4 its value. A repeated
    // flag keeps its last value.
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--namespace") options.ns = value;
        else if (flag == "--prefix") options.prefix = value;
        else if (flag == "--include-dir") options.include_dir = value;
        else if (flag == "--core-header") options.core_header = value;
        else {
            std::cerr << "ifgen: unknown option " << flag << "\n";
            return 2;
        }
    }
    try {
        const auto definition = ifgen::parse_file(argv[1]);
        // validate throws on a bad definition before the first write_file, so such a definition
        // leaves the output folder as it was.
        ifgen::validate(definition);
        const std::filesystem::path out = argv[2];
        // Headers go one level down, so with the default options records.h lands in OUTDIR/quenbar
        // and is found as <quenbar/records.h> when OUTDIR is on the include path. The sources stay
        // in OUTDIR itself.
        const auto headers = out / options.include_dir;
        write_file(headers / "records.h", ifgen::emit_records(definition, options));
        write_file(headers / "codec.h", ifgen::emit_codec(definition, options));
        write_file(headers / "records_testing.h", ifgen::emit_testing(definition, options));
        write_file(headers / "entries.h", ifgen::emit_c_header(definition, options));
        write_file(headers / "entry_bodies.h", ifgen::emit_bodies(definition, options));
        write_file(headers / "bindings.h", ifgen::emit_bindings_h(definition, options));
        write_file(out / "records.cpp", ifgen::emit_records_cpp(definition, options));
        write_file(out / "entries.cpp", ifgen::emit_entries(definition, options));
        write_file(out / "bindings.cpp", ifgen::emit_bindings_cpp(definition, options));
    } catch (const std::exception& e) {
        // A failure partway leaves the files already written in place. Running again is enough,
        // since files whose text matches are skipped.
        std::cerr << "ifgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
