/*
 * Adds to the two chapters made by TrackerLibrary by writing raw SQL rows, then offers the result
 * both as a cloud snapshot and as stored data. Writes go through the open library under its lock,
 * while sql and dump read the database file by its path. Rows are inserted after those they refer
 * to: threads before links, nodes before edges.
 */
#pragma once
// A throwaway library holding one book with a row in every collection that travels
// as a cloud document, for the cloud copy tests.

#include <string>

#include "support/tracker_library.h"

#include "account/cloud/cloud_library.h"
#include "store/connection.h"

namespace quenbar::testing {

struct CloudBook : TrackerLibrary {
    CloudBook() : TrackerLibrary({"Arrival", "The Keeper"}) {
        sql_exec("UPDATE project SET description='A desert planet',matrix_columns='{\"c1\":{\"x\":5.0}}',"
                 "revision_plan='{\"goal\":\"draft\",\"done\":[\"draft\"],\"intent\":\"\",\"token\":\"t1\"}' WHERE id=?1");
        // Both chapters get this text. It holds a control character, which JSON must escape, and a
        // four-byte UTF-8 character, so encoding mistakes show up in the document.
        sql_exec("UPDATE chapter SET content_html='<p>Sand and \x1f \xF0\x9F\x8C\xB5 spice</p>',"
                 "matrix_fields='{\"pov\":\"Paul\"}' WHERE project_id=?1");
        sql_exec("INSERT INTO story_bible_entry(id,project_id,type,name,data,created_at,updated_at) "
                 "VALUES('e1',?1,'character','Paul','{\"age\":15,\"height\":1.5}',1,1)");
        sql_exec("INSERT INTO plot_thread(id,project_id,title,created_at,updated_at) VALUES('t1',?1,'Spice',1,1)");
        sql_exec("INSERT INTO outline_card(id,project_id,title,tags,position,chapter_id) "
                 "VALUES('o1',?1,'Opening','[\"start\"]',0,'" + chapters[0] + "')");
        sql_exec("INSERT INTO chapter_thread_link(id,chapter_id,thread_id,created_at) VALUES('l1','" + chapters[1] +
                 "','t1',1)");
        // The coordinates mix a whole-valued real, a negative number and a fraction.
        sql_exec("INSERT INTO canvas_node(id,project_id,label,x,y,created_at,updated_at) VALUES('n1',?1,'A',5.0,-2,1,1)");
        sql_exec("INSERT INTO canvas_node(id,project_id,label,x,y,created_at,updated_at) VALUES('n2',?1,'B',0.25,3,1,1)");
        sql_exec("INSERT INTO canvas_edge(id,project_id,source,target,created_at) VALUES('g1',?1,'n1','n2',1)");
    }
    void sql_exec(const std::string& statement) {
        auto lock = library->lock();
        // execute rejects a parameter count that does not match, so the book id is passed just
        // when the statement mentions ?1.
        if (statement.find("?1") == std::string::npos)
            store::execute(lock.connection(), statement);
        else
            store::execute(lock.connection(), statement, {book});
    }
    std::string sql(const std::string& query) const { return sqlite3_cli(path, query); }
    std::string dump() const { return sqlite3_cli(path, ".dump"); }
    // Takes a new snapshot on each call and dereferences it unchecked, so the book must still
    // exist.
    CloudSnapshot snapshot() { return *cloud_library::cloud_snapshot(*library, book); }
    nlohmann::json document() { return nlohmann::json::parse(snapshot().document); }
};

}  // namespace quenbar::testing
