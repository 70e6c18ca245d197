#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// English by design, like the file confirmation; the nouns stay plural for every count.
std::string fn_word_file_note(WordFileInfo info) {
    return "Original Word document: " + std::to_string(info.comments) + " comments and " +
           std::to_string(info.changes) +
           " tracked changes. Keep this file for the Word handoff; Quenbar's reading view uses the accepted text.";
}

}  // namespace quenbar::entries
