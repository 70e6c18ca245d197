// Reads the interface definition language: records, enumerations, the error,
// objects with constructors and methods, and top-level functions.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "idl.h"

namespace ifgen {
namespace {

// line is where the token starts and serves the error messages.
struct Token {
    enum class Kind { Name, Text, Punct, End } kind = Kind::End;
    std::string value;
    int line = 0;
};

// The result ends in an End token even for empty text, and the parser relies on that to look at
// the current token without a bounds check. origin is used only in messages.
std::vector<Token> tokenize(const std::string& text, const std::string& origin) {
    std::vector<Token> tokens;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            // A double colon followed by a letter or underscore stays inside the name, so
            // core::open is one token. In x:i32 the character after the colon is no second colon,
            // so the name ends at x.
            while (j < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' ||
                    (text[j] == ':' && j + 1 < text.size() && text[j + 1] == ':' &&
                     (j + 2 < text.size() && (std::isalpha(static_cast<unsigned char>(text[j + 2])) || text[j + 2] == '_')))))
                j += text[j] == ':' ? 2 : 1;
            tokens.push_back({Token::Kind::Name, text.substr(i, j - i), line});
            i = j;
        } else if (c == '"') {
            // There are no escapes: a backslash is an ordinary character and the next quote ends
            // the text.
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos) throw IdlError(origin + ":" + std::to_string(line) + ": unterminated text");
            tokens.push_back({Token::Kind::Text, text.substr(i + 1, end - i - 1), line});
            i = end + 1;
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '>') {
            tokens.push_back({Token::Kind::Punct, "->", line});
            i += 2;
        } else if (std::string("{}()[]:;,?=").find(c) != std::string::npos) {
            tokens.push_back({Token::Kind::Punct, std::string(1, c), line});
            ++i;
        } else {
            throw IdlError(origin + ":" + std::to_string(line) + ": unexpected character '" + std::string(1, c) + "'");
        }
    }
    tokens.push_back({Token::Kind::End, "", line});
    return tokens;
}

// Recursive descent that looks one token ahead and never steps back. The definition and the set of
// seen files are references shared with the parsers of included files, while the origin, tokens
// and position belong to one file. The definition and the set must therefore outlive the parser.
class Parser {
public:
    Parser(Definition& out, std::set<std::string>& seen, bool allow_includes)
        : out_(out), seen_(seen), allow_includes_(allow_includes) {}

    void parse(const std::string& text, const std::string& origin) {
        origin_ = origin;
        tokens_ = tokenize(text, origin);
        pos_ = 0;
        while (peek().kind != Token::Kind::End) declaration();
    }

private:
    Definition& out_;
    std::set<std::string>& seen_;
    bool allow_includes_;
    std::string origin_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;

    // Stays in range because the End token is never consumed: the position moves only past a token
    // whose kind was checked first.
    const Token& peek() const { return tokens_[pos_]; }
    Token next() { return tokens_[pos_++]; }

    // Names the line of the next unread token, so a check made after consuming something may point
    // just behind it.
    [[noreturn]] void fail(const std::string& message) const {
        throw IdlError(origin_ + ":" + std::to_string(peek().line) + ": " + message);
    }
    bool accept(const std::string& punct) {
        if (peek().kind == Token::Kind::Punct && peek().value == punct) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expect(const std::string& punct) {
        if (!accept(punct)) fail("expected '" + punct + "' but found '" + peek().value + "'");
    }
    std::string name() {
        if (peek().kind != Token::Kind::Name) fail("expected a name but found '" + peek().value + "'");
        return next().value;
    }
    // Words are compared only where the grammar asks for them, so none is reserved and a field may
    // be called record or method.
    bool keyword(const std::string& word) {
        if (peek().kind == Token::Kind::Name && peek().value == word) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Reads one whole declaration and adds it to the shared definition. Type names are not
    // resolved here, so a type may be used before it is declared or from another file.
    void declaration() {
        if (keyword("include")) {
            if (peek().kind != Token::Kind::Text) fail("expected the included file's path");
            const std::string path = next().value;
            expect(";");
            // Refused before any path is resolved, so a parser without includes touches no files.
            if (!allow_includes_) fail("includes are not allowed here");
            include(path);
        } else if (keyword("record")) {
            Record record{name(), {}};
            expect("{");
            while (!accept("}")) {
                record.fields.push_back(field());
                expect(";");
            }
            accept(";");
            out_.records.push_back(std::move(record));
        } else if (keyword("enum")) {
            Enumeration enumeration{name(), {}};
            expect("{");
            while (!accept("}")) {
                Case item{name(), {}};
                if (accept("{")) {
                    while (!accept("}")) {
                        item.fields.push_back(field());
                        if (!accept(",")) accept(";");
                    }
                }
                enumeration.cases.push_back(std::move(item));
                // A comma may also stand after the last case, as the loop then meets the closing
                // brace; without a comma the brace must follow at once.
                if (!accept(",")) {
                    expect("}");
                    break;
                }
            }
            accept(";");
            out_.enumerations.push_back(std::move(enumeration));
        } else if (keyword("error")) {
            Error error{name(), {}};
            expect("{");
            while (!accept("}")) {
                error.cases.push_back(name());
                if (!accept(",")) {
                    expect("}");
                    break;
                }
            }
            accept(";");
            // The definition is shared, so this also catches a second error type in another
            // included file.
            if (out_.error) fail("a second error type");
            out_.error = std::move(error);
        } else if (keyword("function")) {
            out_.functions.push_back(entry(Entry::Kind::Function, ""));
        } else if (keyword("object")) {
            // An object may be declared again in another subject's file to add entries.
            const std::string object_name = name();
            Object* found = nullptr;
            for (auto& o : out_.objects)
                if (o.name == object_name) found = &o;
            if (!found) {
                out_.objects.push_back(Object{object_name, {}, {}});
                found = &out_.objects.back();
            }
            // The reference into the vector holds while the body is read, because entry() adds no
            // objects. Code that did so in this loop could move the vector and leave it dangling.
            Object& object = *found;
            if (!accept(";")) {
                expect("{");
                while (!accept("}")) {
                    if (keyword("constructor"))
                        object.constructors.push_back(entry(Entry::Kind::Constructor, object.name));
                    else if (keyword("method"))
                        object.methods.push_back(entry(Entry::Kind::Method, object.name));
                    else
                        fail("expected 'constructor' or 'method'");
                }
                accept(";");
            }
        } else {
            fail("expected a declaration but found '" + peek().value + "'");
        }
    }

    // "dir/*.idl" includes every .idl file of the folder, in name order.
    void include(const std::string& path) {
        // Paths are relative to the folder of the file that contains the include, not to the
        // working directory.
        const auto base = std::filesystem::path(origin_).parent_path();
        const std::filesystem::path given(path);
        if (given.filename() == "*.idl") {
            std::vector<std::string> files;
            std::error_code error;
            for (const auto& item : std::filesystem::directory_iterator(base / given.parent_path(), error))
                if (item.path().extension() == ".idl") files.push_back(item.path().lexically_normal().string());
            if (error) fail("cannot list " + (base / given.parent_path()).string());
            // A directory listing comes in no fixed order; without the sort, the order of
            // declarations could differ between machines.
            std::sort(files.begin(), files.end());
            for (const auto& file : files) include_file(file);
            return;
        }
        // Normalizing makes sub/../a.idl and a.idl the same key in the seen set. It works on the
        // text alone and does not resolve symbolic links.
        include_file((base / given).lexically_normal().string());
    }

    // The path is marked as seen before the file is read, so files that include each other end
    // here instead of recursing forever, and a repeated include does nothing.
    void include_file(const std::string& full) {
        if (!seen_.insert(full).second) return;
        std::ifstream in(full, std::ios::binary);
        if (!in) fail("cannot read included file " + full);
        std::stringstream text;
        text << in.rdbuf();
        // A parser of its own leaves this one's tokens and position alone, so reading goes on
        // after the include. Passing the full path as origin makes nested includes resolve from
        // the included file's folder.
        Parser inner(out_, seen_, true);
        inner.parse(text.str(), full);
    }

    Field field() {
        Field f;
        f.name = name();
        expect(":");
        f.type = type();
        return f;
    }

    // A question mark applies to everything before it: [u8?]? is an optional sequence of optional
    // u8.
    Type type() {
        Type t;
        if (accept("[")) {
            t.kind = Type::Kind::Sequence;
            t.element = std::make_shared<Type>(type());
            expect("]");
        } else {
            const std::string word = name();
            static const std::map<std::string, Type::Kind> primitives = {
                {"bool", Type::Kind::Bool}, {"u8", Type::Kind::U8},   {"i32", Type::Kind::I32},
                {"u32", Type::Kind::U32},   {"i64", Type::Kind::I64}, {"u64", Type::Kind::U64},
                {"f64", Type::Kind::F64},   {"string", Type::Kind::String}, {"bytes", Type::Kind::Bytes}};
            if (auto found = primitives.find(word); found != primitives.end()) {
                t.kind = found->second;
            } else {
                // Any word that is not a scalar is taken as a type name here; validate() finds out
                // whether it exists.
                t.kind = Type::Kind::Named;
                t.name = word;
            }
        }
        while (accept("?")) {
            Type optional;
            optional.kind = Type::Kind::Optional;
            // Copies the type read so far before t is replaced, so each further question mark
            // wraps one more layer.
            optional.element = std::make_shared<Type>(t);
            t = optional;
        }
        return t;
    }

    // The parts after the arguments are optional but their order is fixed: result, nothrow, then
    // the binding.
    Entry entry(Entry::Kind kind, const std::string& object) {
        Entry e;
        e.kind = kind;
        e.object = object;
        e.name = name();
        expect("(");
        while (!accept(")")) {
            e.args.push_back(field());
            if (!accept(",")) {
                expect(")");
                break;
            }
        }
        if (accept("->")) {
            if (kind == Entry::Kind::Constructor) fail("a constructor returns its object");
            e.result = type();
        }
        // The result is filled in as the object itself, so the checks and the signature treat a
        // constructor like any entry that returns an object.
        if (kind == Entry::Kind::Constructor) {
            Type self;
            self.kind = Type::Kind::Named;
            self.name = object;
            e.result = self;
        }
        if (keyword("nothrow")) e.throws = false;
        if (accept("=")) e.binding = name();
        expect(";");
        return e;
    }
};

}  // namespace

// A case written with empty braces has no fields and counts as one without payload.
bool Enumeration::has_payloads() const {
    for (const auto& c : cases)
        if (!c.fields.empty()) return true;
    return false;
}

// Returns null when nothing matches. The pointer leads into the vector, so adding records may
// invalidate it; the two lookups below work the same way.
const Record* Definition::record(const std::string& name) const {
    for (const auto& r : records)
        if (r.name == name) return &r;
    return nullptr;
}
const Enumeration* Definition::enumeration(const std::string& name) const {
    for (const auto& e : enumerations)
        if (e.name == name) return &e;
    return nullptr;
}
const Object* Definition::object(const std::string& name) const {
    for (const auto& o : objects)
        if (o.name == name) return &o;
    return nullptr;
}

// Only parses; validate() is a separate step. The file's own path starts out in the seen set, so
// an include that leads back to it, by name or through *.idl, does not read it twice.
Definition parse_file(const std::string& path) {
    Definition definition;
    std::set<std::string> seen{std::filesystem::path(path).lexically_normal().string()};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IdlError("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    Parser(definition, seen, true).parse(text.str(), path);
    return definition;
}

// The origin appears only in error messages here, since an include declaration is refused.
Definition parse_text(const std::string& text, const std::string& origin) {
    Definition definition;
    std::set<std::string> seen;
    Parser(definition, seen, false).parse(text, origin);
    return definition;
}

}  // namespace ifgen
