/*
 * Supplies the wording of the first-run pages and of the profile summary. The choice tables pair
 * each stored key with an English label and hint; the same tables fill the pages and turn a saved
 * answer back into its label, so both show the same words. Translation happens on each call and
 * not when the tables are built. Everything here works from its arguments alone and needs neither
 * the library nor its lock.
 */
#include <algorithm>

#include "help/first_run.h"
#include "localization/localization.h"

namespace quenbar::first_run {
namespace {

// The id must equal the key that the matching enum function returns, because label_of finds rows
// by it. The id is never translated; label and hint are English source texts until they are looked
// up.
struct ChoiceRow {
    const char* id;
    const char* label;
    const char* hint;
};

// Row order is the order in which the page receives the choices.
constexpr ChoiceRow writer_types[] = {
    {"professional", QB_TEXT("Professional"), QB_TEXT("Writing is my work.")},
    {"aspiring", QB_TEXT("Aspiring author"), QB_TEXT("Working toward publishing.")},
    {"hobbyist", QB_TEXT("Hobbyist"), QB_TEXT("I write for the love of it.")},
    {"student", QB_TEXT("Student"), QB_TEXT("Learning the craft.")},
    {"other", QB_TEXT("Something else"), QB_TEXT("None of these quite fit.")},
};

constexpr ChoiceRow processes[] = {
    {"pantser", QB_TEXT("I discover as I go"), QB_TEXT("The story finds its shape while I write.")},
    {"planner", QB_TEXT("I plan first"), QB_TEXT("I like an outline before I draft.")},
    {"both", QB_TEXT("A bit of both"), QB_TEXT("Some planning, plenty of surprises.")},
};

constexpr ChoiceRow phases[] = {
    {"new", QB_TEXT("I'm starting something new"),
     QB_TEXT("A blank page. We will set up a shaped project and stay out of your way while you draft.")},
    {"draft", QB_TEXT("I have a draft in progress"), QB_TEXT("Bring your chapters and keep writing.")},
    {"finished", QB_TEXT("My manuscript is finished"), QB_TEXT("Review your draft and get it ready to share.")},
};

// Its ids are the same four that support_from_key accepts. The labels are whole sentences, and the
// summary shows them in full too.
constexpr ChoiceRow supports_table[] = {
    {"improve", QB_TEXT("I write the prose, you catch problems and help me improve it"), QB_TEXT("Proofread as you write.")},
    {"draft", QB_TEXT("Help me keep writing"), QB_TEXT("Writing prompts when you pause.")},
    {"organize", QB_TEXT("Help me organize my story"), QB_TEXT("Story bible, outline, and timeline.")},
    {"analyze", QB_TEXT("Help me analyze my manuscript"), QB_TEXT("Review the patterns in your draft.")},
};

// Taking the array by reference lets the compiler work out its length, so rows can be added to a
// table without a count to update.
template <size_t N>
std::vector<FirstRunChoice> localized_choices(const ChoiceRow (&rows)[N]) {
    std::vector<FirstRunChoice> choices;
    for (const ChoiceRow& row : rows)
        choices.push_back({row.id, localization::text(row.label), localization::text(row.hint)});
    return choices;
}

// An id without a row falls back to "Not set", so a key missing from its table shows up as an
// unanswered question and not as an error.
template <size_t N>
std::string label_of(const ChoiceRow (&rows)[N], const std::string& id) {
    for (const ChoiceRow& row : rows)
        if (id == row.id) return localization::text(row.label);
    return localization::text("Not set");
}

// Gives a note such as "On: you want problems caught", or just "Off", where the reason is dropped.
// The two parts are translated separately and joined with a colon.
std::string aid_note(bool on, const char* reason) {
    if (!on) return localization::text("Off");
    return localization::text("On") + ": " + localization::text(reason);
}

}  // namespace

std::vector<FirstRunChoice> writer_type_choices() { return localized_choices(writer_types); }
std::vector<FirstRunChoice> process_choices() { return localized_choices(processes); }
std::vector<FirstRunChoice> phase_choices() { return localized_choices(phases); }
std::vector<FirstRunChoice> support_choices() { return localized_choices(supports_table); }

// Returned without a lookup, unlike the other texts, so the genre stored with a book does not
// depend on the interface language.
std::vector<std::string> genre_presets() {
    return {QB_TEXT("Fantasy"),    QB_TEXT("Science Fiction"),    QB_TEXT("Romance"),     QB_TEXT("Mystery"),      QB_TEXT("Thriller"),  QB_TEXT("Horror"),
            QB_TEXT("Literary Fiction"), QB_TEXT("Historical Fiction"), QB_TEXT("Young Adult"), QB_TEXT("Contemporary"), QB_TEXT("Dystopian"), QB_TEXT("Other")};
}

std::vector<FirstRunStepInfo> step_labels() {
    return {{FirstRunStep::aboutYou, localization::text("About you")},
            {FirstRunStep::yourBook, localization::text("Your book")},
            {FirstRunStep::whatHelps, localization::text("What helps")},
            {FirstRunStep::library, localization::text("Your library")},
            {FirstRunStep::ready, localization::text("Ready")}};
}

std::vector<AidRow> aid_rows(const WritingAids& aids) {
    return {{WritingAid::proofread, localization::text("Proofread"), aid_note(aids.proofread, QB_TEXT("you want problems caught"))},
            {WritingAid::typewriter, localization::text("Typewriter mode"), aid_note(aids.typewriter, QB_TEXT("off by default"))},
            {WritingAid::stuckNudge, localization::text("Offer starters when I stall"),
             aid_note(aids.stuckNudge, QB_TEXT("after 10 quiet minutes"))}};
}

// The strings fill the record by position, so their order matters. They are in the interface
// language, and create_first_book stores the names and descriptions it is given, so these become
// ordinary book content that does not change with the language later.
StarterBible starter_bible() {
    return {localization::text("Untitled Novel"),
            localization::text("Protagonist"),
            localization::text("Your main character"),
            localization::text("Their wants, flaws, and the lie they believe. Edit or delete this."),
            localization::text("Main Setting"),
            localization::text("Where your story unfolds. Edit or delete this.")};
}

// Always gives four rows, answered or not, so the ready page and the stored profile have the same
// shape. The goal is a plain number here; callers put in the default before calling.
std::vector<SetupRow> summary_rows(std::optional<WriterType> writer_type, std::optional<WritingProcess> process,
                                   const std::vector<SupportWanted>& supports, uint32_t daily_goal) {
    const std::string not_set = localization::text("Not set");
    std::string helps;
    for (SupportWanted support : supports) {
        // The separator goes before every label but the first: improve and draft together give
        // their two labels with one comma between them.
        if (!helps.empty()) helps += ", ";
        helps += label_of(supports_table, support_value(support));
    }
    // Enums are turned into their stored keys first, because the tables are searched by key.
    return {{localization::text("Writer"), writer_type ? label_of(writer_types, writer_type_value(*writer_type)) : not_set},
            {localization::text("How you work"), process ? label_of(processes, writing_process_value(*process)) : not_set},
            {localization::text("What helps"), supports.empty() ? not_set : helps},
            {localization::text("Daily word goal"), localization::word_count_text(daily_goal)}};
}

// The phase decides the main button: a draft or a finished manuscript offers import, while a new
// book or an unanswered phase offers to start writing. The other two buttons are the same in every
// case.
ReadyStep ready_step(const FirstRunAnswers& answers) {
    const bool has_draft = answers.phase == BookPhase::draft || answers.phase == BookPhase::finished;
    return {localization::text("You're ready"),
            localization::text("Your writing workspace"),
            summary_rows(answers.writerType, answers.process, answers.supports, answers.dailyGoal.value_or(1000)),
            localization::text("You can change these preferences in Settings."),
            has_draft ? ReadyAction{FirstRunFinish::import, localization::text("Import manuscript")}
                      : ReadyAction{FirstRunFinish::startWriting, localization::text("Start writing")},
            {FirstRunFinish::library, localization::text("Go to your library")},
            {FirstRunFinish::sample, localization::text("Explore a sample book")}};
}

// Asking to improve turns on proofreading; asking for help drafting, or discovering the story
// while writing, turns on the nudge. Typewriter mode is never suggested. With draft as the only
// support and no process, the result is off, off, on.
WritingAids suggested_aids(const std::vector<SupportWanted>& supports, std::optional<WritingProcess> process) {
    const auto wants = [&](SupportWanted s) { return std::find(supports.begin(), supports.end(), s) != supports.end(); };
    return {wants(SupportWanted::improve), false, wants(SupportWanted::draft) || process == WritingProcess::pantser};
}

}  // namespace quenbar::first_run
