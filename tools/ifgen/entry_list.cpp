// The entries as a plain list: what the interface check compares with its tables.

#include <sstream>

#include "emit.h"

namespace ifgen {

namespace {

// Writes a type by recursion: an optional sequence of strings becomes "[string]?". Scalars are
// answered first, so only a named type reaches the default.
std::string type_text(const Type& t) {
    if (const char* scalar = scalar_name(t.kind)) return scalar;
    switch (t.kind) {
        case Type::Kind::Optional: return type_text(*t.element) + "?";
        case Type::Kind::Sequence: return "[" + type_text(*t.element) + "]";
        default: return t.name;
    }
}

void list_entry(std::ostringstream& out, const std::string& object, const Entry& e) {
    out << (object.empty() ? "-" : object) << '\t' << e.name << '\t';
    for (size_t i = 0; i < e.args.size(); ++i) out << (i ? ", " : "") << e.args[i].name << ": " << type_text(e.args[i].type);
    // The keyword rule is applied after the change of case, because it has to judge the final
    // spelling.
    out << '\t' << (e.result ? type_text(*e.result) : "-") << '\t' << cpp_name(camel_case(e.name)) << '\n';
}

}  // namespace

// Functions come first, then each object's constructors and methods, in definition order, so the
// same definition gives the same text.
std::string entry_list(const Definition& d) {
    std::ostringstream out;
    for (const auto& f : d.functions) list_entry(out, "", f);
    for (const auto& o : d.objects) {
        for (const auto& c : o.constructors) list_entry(out, o.name, c);
        for (const auto& m : o.methods) list_entry(out, o.name, m);
    }
    return out.str();
}

}  // namespace ifgen
