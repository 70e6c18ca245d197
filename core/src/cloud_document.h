#pragma once
// The online copy of a book as one JSON document.

#include <string>
#include <vector>

namespace quenbar::cloud_document {

enum class FieldKind { Text, Integer, Real, Json };

// One member of a row's JSON object: key, column expression, kind. Fields come
// from fixed tables of the program only, never from data.
struct Field {
    const char* key;
    const char* column;
    FieldKind kind;
};

// An SQL expression that reads one row as a JSON object with "id" first.
std::string json_object_sql(const std::vector<Field>& fields);

}  // namespace quenbar::cloud_document
