/*
 * Builds the SQL by plain concatenation, keys and columns unescaped. The json() wrapper makes
 * SQLite nest a stored JSON text as a value instead of quoting it as a string.
 */
#include "cloud_document.h"

namespace quenbar::cloud_document {

std::string json_object_sql(const std::vector<Field>& fields) {
    std::string sql = "json_object('id',id";
    for (const auto& field : fields) {
        sql += ",'";
        sql += field.key;
        sql += "',";
        if (field.kind == FieldKind::Json) {
            sql += "json(";
            sql += field.column;
            sql += ")";
        } else {
            sql += field.column;
        }
    }
    sql += ")";
    return sql;
}

}  // namespace quenbar::cloud_document
