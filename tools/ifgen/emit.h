#pragma once
// Turns a checked definition into C++ sources.

#include <string>

#include "idl.h"

namespace ifgen {

struct Options {
    std::string ns = "quenbar";           // records; objects, entries and bindings nest in it
    std::string prefix = "quenbar_";      // of every exported symbol
    std::string include_dir = "quenbar";  // generated headers are <include_dir/...>
    std::string core_header;              // hand-written: objects and the core functions entries call
};

std::string cpp_name(const std::string& name);  // the keyword rule: trailing underscore
std::string snake_case(const std::string& name);
std::string camel_case(const std::string& name);

std::string emit_records(const Definition& d, const Options& o);      // records.h
std::string emit_codec(const Definition& d, const Options& o);        // codec.h
std::string emit_records_cpp(const Definition& d, const Options& o);  // records.cpp
std::string emit_testing(const Definition& d, const Options& o);      // records_testing.h
std::string emit_c_header(const Definition& d, const Options& o);     // entries.h
std::string emit_bodies(const Definition& d, const Options& o);       // entry_bodies.h
std::string emit_entries(const Definition& d, const Options& o);      // entries.cpp
std::string emit_bindings_h(const Definition& d, const Options& o);   // bindings.h
std::string emit_bindings_cpp(const Definition& d, const Options& o); // bindings.cpp
std::string entry_list(const Definition& d);                          // ifgen --list

}  // namespace ifgen
