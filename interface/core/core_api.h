#pragma once
// What the generated entries reach in the core: the type behind each object
// handle, and the headers of the core functions that entries call.

#include "backup/backup_files.h"
#include "backup/panel.h"
#include "backup/restore.h"
#include "backup/settings.h"
#include "bible.h"
#include "bible_lists.h"
#include "comments.h"
#include "count_table_books.h"
#include "document.h"
#include "editor_text.h"
#include "export/markdown.h"
#include "find.h"
#include "help.h"
#include "import/review.h"
#include "import/source.h"
#include "input_rules.h"
#include "job_progress.h"
#include "languages.h"
#include "localization.h"
#include "localization/language_suggestion.h"
#include "location.h"
#include "matrix.h"
#include "matrix_export.h"
#include "matrix_acts.h"
#include "mentions.h"
#include "move_library.h"
#include "outline_board.h"
#include "outline_dock.h"
#include "outline_views.h"
#include "paste.h"
#include "preferences.h"
#include "project.h"
#include "release.h"
#include "revision_plan.h"
#include "sample.h"
#include "search.h"
#include "search_choices.h"
#include "search_presets.h"
#include "save_status.h"
#include "screens.h"
#include "shortcuts.h"
#include "store/book_view.h"
#include "store/books.h"
#include "store/chapter_fields.h"
#include "store/chapter_list.h"
#include "store/chapters.h"
#include "store/import_project.h"
#include "store/library.h"
#include "store/research_links.h"
#include "store/library_home.h"
#include "store/save.h"
#include "store/versions.h"
#include "submissions.h"
#include "threads.h"
#include "tool_grid.h"
#include "updates.h"

namespace quenbar::objects {

using BookLibrary = store::Library;
using ImportDraft = import::ImportDraft;
using InstanceLock = release::InstanceLock;
using JobProgress = ::quenbar::JobProgress;

}  // namespace quenbar::objects
