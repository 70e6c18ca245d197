// Checks on a parsed definition, the dependency order of its types and the
// canonical entry signatures that the checksums are taken from.

#include <functional>
#include <set>

#include "idl.h"

namespace ifgen {
namespace {

// Descends through optionals and sequences to the name at the core. The descent passes false, so
// an object Engine is accepted as a plain argument but refused as [Engine] or Engine?.
void check_type(const Definition& d, const Type& t, const std::string& where, bool object_allowed) {
    switch (t.kind) {
        case Type::Kind::Optional:
        case Type::Kind::Sequence: check_type(d, *t.element, where, false); return;
        case Type::Kind::Named:
            if (d.record(t.name) || d.enumeration(t.name)) return;
            if (d.object(t.name)) {
                if (!object_allowed) throw IdlError(where + ": an object travels only as a whole argument or result");
                return;
            }
            if (d.is_error(t.name)) throw IdlError(where + ": the error type is never a value");
            throw IdlError(where + ": unknown type " + t.name);
        default: return;
    }
}

// Whether a value of the type always takes at least one byte; a sequence of
// empty values could announce billions of elements in no bytes at all.
bool takes_bytes(const Definition& d, const Type& t, std::set<std::string>& visiting) {
    if (t.kind != Type::Kind::Named) return true;
    if (d.enumeration(t.name)) return true;
    const Record* r = d.record(t.name);
    // A record already on the path answers true merely to end the recursion; such a cycle of plain
    // fields is turned down later by dependency_order().
    if (!r || !visiting.insert(r->name).second) return true;
    bool any = false;
    for (const auto& f : r->fields) any = any || takes_bytes(d, f.type, visiting);
    // Keeps the set to the current path. Otherwise a second field of the same empty record would
    // find its name there and count as bytes.
    visiting.erase(r->name);
    return any;
}

// Spells a type out in full, so a renamed, retyped or reordered field deep inside changes the
// signature of the entries that carry it. path holds the names being expanded, and one met again
// is written bare, which ends the recursion: record Tree { children: [Tree]; } gives record
// Tree{children:[Tree];}.
std::string type_signature(const Definition& d, const Type& t, std::set<std::string>& path) {
    if (const char* scalar = scalar_name(t.kind)) return scalar;
    switch (t.kind) {
        case Type::Kind::Optional: return type_signature(d, *t.element, path) + "?";
        case Type::Kind::Sequence: return "[" + type_signature(d, *t.element, path) + "]";
        default: break;
    }
    // An object goes in by name only, so a new method on it leaves the signatures of entries that
    // pass it unchanged.
    if (d.object(t.name)) return "object " + t.name;
    if (!path.insert(t.name).second) return t.name;
    std::string out;
    auto fields = [&](const std::vector<Field>& list) {
        std::string s = "{";
        for (const auto& f : list) s += f.name + ":" + type_signature(d, f.type, path) + ";";
        return s + "}";
    };
    if (const Record* r = d.record(t.name)) {
        out = "record " + t.name + fields(r->fields);
    } else if (const Enumeration* e = d.enumeration(t.name)) {
        out = "enum " + t.name + "{";
        for (const auto& c : e->cases) out += c.name + (c.fields.empty() ? "" : fields(c.fields)) + ",";
        out += "}";
    }
    // Lets a sibling field of the same type be expanded in full again instead of shrinking to its
    // name.
    path.erase(t.name);
    return out;
}

}  // namespace

std::string entry_name(const Entry& entry) {
    return entry.kind == Entry::Kind::Function ? entry.name : entry.object + "::" + entry.name;
}

// Throws IdlError at the first broken rule. Type names come first because the lookups return the
// first match, so a duplicate would hide behind it. Records, enumerations, objects and the error
// share one set of names.
void validate(const Definition& d) {
    std::set<std::string> types;
    auto unique = [&](const std::string& name) {
        if (!types.insert(name).second) throw IdlError("type " + name + " declared twice");
    };
    for (const auto& r : d.records) unique(r.name);
    for (const auto& e : d.enumerations) unique(e.name);
    for (const auto& o : d.objects) unique(o.name);
    if (d.error) unique(d.error->name);

    for (const auto& r : d.records) {
        std::set<std::string> names;
        for (const auto& f : r.fields) {
            if (!names.insert(f.name).second) throw IdlError("record " + r.name + ": field " + f.name + " twice");
            check_type(d, f.type, "record " + r.name + "." + f.name, false);
        }
        std::set<std::string> visiting;
        Type self{Type::Kind::Named, nullptr, r.name};
        if (!takes_bytes(d, self, visiting)) throw IdlError("record " + r.name + " encodes to no bytes");
    }
    for (const auto& e : d.enumerations) {
        if (e.cases.empty()) throw IdlError("enum " + e.name + " has no cases");
        std::set<std::string> names;
        for (const auto& c : e.cases) {
            if (!names.insert(c.name).second) throw IdlError("enum " + e.name + ": case " + c.name + " twice");
            for (const auto& f : c.fields) check_type(d, f.type, "enum " + e.name + "." + c.name + "." + f.name, false);
        }
    }
    std::set<std::string> entries;
    // Constructors and methods both read Object::name here, so they cannot share a name within one
    // object.
    auto check_entry = [&](const Entry& entry) {
        const std::string where = entry_name(entry);
        if (!entries.insert(where).second) throw IdlError("entry " + where + " declared twice");
        std::set<std::string> names;
        for (const auto& a : entry.args) {
            if (!names.insert(a.name).second) throw IdlError(where + ": argument " + a.name + " twice");
            check_type(d, a.type, where + "(" + a.name + ")", true);
        }
        if (entry.result) check_type(d, *entry.result, where + " result", true);
    };
    for (const auto& f : d.functions) check_entry(f);
    for (const auto& o : d.objects) {
        for (const auto& c : o.constructors) check_entry(c);
        for (const auto& m : o.methods) check_entry(m);
    }
    // Called for its exception alone, which reports a type that holds itself; the order is
    // dropped.
    dependency_order(d);
}

// Walks depth first and lists a type after the types it holds: with record A { b: B; }, visiting A
// visits B first and gives B, A. done holds the names already listed, active those on the current
// path.
std::vector<std::string> dependency_order(const Definition& d) {
    std::vector<std::string> order;
    std::set<std::string> done, active;
    // Only direct and optional holdings need the held type complete; a sequence does not.
    std::function<void(const std::string&)> visit;
    auto visit_type = [&](const Type& t, bool by_value) {
        const Type* inner = &t;
        while (inner->kind == Type::Kind::Optional) inner = inner->element.get();
        if (inner->kind == Type::Kind::Sequence) {
            const Type* element = inner->element.get();
            while (element->kind == Type::Kind::Optional || element->kind == Type::Kind::Sequence)
                element = element->element.get();
            // An element type still being visited is passed over, so record Tree { children:
            // [Tree]; } is accepted.
            if (element->kind == Type::Kind::Named && !done.count(element->name) && !active.count(element->name))
                visit(element->name);
            return;
        }
        if (inner->kind != Type::Kind::Named) return;
        // Optionals were stripped above, so record Node { next: Node?; } arrives here with Node
        // active and is refused like a plain field.
        if (active.count(inner->name)) {
            if (by_value) throw IdlError("type " + inner->name + " holds itself");
            return;
        }
        if (!done.count(inner->name)) visit(inner->name);
    };
    visit = [&](const std::string& name) {
        active.insert(name);
        if (const Record* r = d.record(name))
            for (const auto& f : r->fields) visit_type(f.type, true);
        if (const Enumeration* e = d.enumeration(name))
            for (const auto& c : e->cases)
                for (const auto& f : c.fields) visit_type(f.type, true);
        active.erase(name);
        // The loops below also visit types already reached through a field; the insert keeps those
        // from being listed twice.
        if (done.insert(name).second) order.push_back(name);
    };
    for (const auto& e : d.enumerations) visit(e.name);
    for (const auto& r : d.records) visit(r.name);
    return order;
}

// Argument names, their order, the result and nothrow all count, while the binding does not.
// function close(e: Engine) nothrow; with an object Engine gives "function close(e:object Engine,)
// nothrow".
std::string canonical_signature(const Definition& d, const Entry& entry) {
    std::set<std::string> path;
    std::string out = entry.kind == Entry::Kind::Function      ? "function "
                      : entry.kind == Entry::Kind::Constructor ? "constructor "
                                                               : "method ";
    out += entry_name(entry) + "(";
    for (const auto& a : entry.args) out += a.name + ":" + type_signature(d, a.type, path) + ",";
    out += ")";
    if (entry.result) out += "->" + type_signature(d, *entry.result, path);
    out += entry.throws ? " throws" : " nothrow";
    return out;
}

// Runs 64-bit FNV-1a over the signature's bytes, then folds the four 16-bit quarters together with
// xor so that all of them reach the result: 0x0001000200030004 folds to 4. Different signatures
// can still share a checksum.
uint16_t checksum(const Definition& d, const Entry& entry) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : canonical_signature(d, entry)) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return static_cast<uint16_t>(h ^ (h >> 16) ^ (h >> 32) ^ (h >> 48));
}

}  // namespace ifgen
