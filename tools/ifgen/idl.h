#pragma once
// The interface definition as the generator holds it after parsing.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ifgen {

struct Type {
    enum class Kind { Bool, U8, I32, U32, I64, U64, F64, String, Bytes, Optional, Sequence, Named };
    Kind kind = Kind::Bool;
    std::shared_ptr<Type> element;  // Optional, Sequence
    std::string name;               // Named: a record, enumeration, error or object
};

// The definition's own word for a scalar type; null for the composite kinds.
inline const char* scalar_name(Type::Kind kind) {
    switch (kind) {
        case Type::Kind::Bool: return "bool";
        case Type::Kind::U8: return "u8";
        case Type::Kind::I32: return "i32";
        case Type::Kind::U32: return "u32";
        case Type::Kind::I64: return "i64";
        case Type::Kind::U64: return "u64";
        case Type::Kind::F64: return "f64";
        case Type::Kind::String: return "string";
        case Type::Kind::Bytes: return "bytes";
        default: return nullptr;
    }
}

struct Field {
    std::string name;
    Type type;
};

struct Record {
    std::string name;
    std::vector<Field> fields;
};

struct Case {
    std::string name;
    std::vector<Field> fields;
};

struct Enumeration {
    std::string name;
    std::vector<Case> cases;
    bool has_payloads() const;
};

// The one error type; it maps to the hand-written quenbar::CoreError.
struct Error {
    std::string name;
    std::vector<std::string> cases;
};

struct Entry {
    enum class Kind { Function, Constructor, Method };
    Kind kind = Kind::Function;
    std::string object;  // constructors and methods
    std::string name;
    std::vector<Field> args;
    std::optional<Type> result;  // none: the entry returns nothing
    bool throws = true;
    std::string binding;  // qualified core function; empty: a hand-written body
};

struct Object {
    std::string name;
    std::vector<Entry> constructors;
    std::vector<Entry> methods;
};

struct Definition {
    std::vector<Record> records;
    std::vector<Enumeration> enumerations;
    std::optional<Error> error;
    std::vector<Object> objects;
    std::vector<Entry> functions;

    const Record* record(const std::string& name) const;
    const Enumeration* enumeration(const std::string& name) const;
    const Object* object(const std::string& name) const;
    bool is_error(const std::string& name) const { return error && error->name == name; }
};

struct IdlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the file and every file it includes (paths relative to the including file).
Definition parse_file(const std::string& path);
// Parses a definition held in memory; includes are refused.
Definition parse_text(const std::string& text, const std::string& origin = "<text>");
// Checks that every named type is declared, names are unique and records can be laid out.
void validate(const Definition& definition);

// The canonical signature of an entry with every record and enumeration expanded.
std::string canonical_signature(const Definition& definition, const Entry& entry);
uint16_t checksum(const Definition& definition, const Entry& entry);
// "Object::name" or "name".
std::string entry_name(const Entry& entry);

// Record and enumeration names in dependency order: each after every type it holds.
std::vector<std::string> dependency_order(const Definition& definition);

}  // namespace ifgen
