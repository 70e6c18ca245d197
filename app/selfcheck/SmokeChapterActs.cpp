// Acts and collapsed acts, chapter targets typed as text, and notes and summaries
// saved after a pause.

#include "selfcheck/SmokeChapterScenario.h"

using Field = ChapterListModel::Field;
using Acts = std::set<uint32_t>;

namespace smoke {

namespace {

// Without a list the result is empty, so an expectation of any label fails rather than crashes.
std::vector<std::string> groupLabels(const ChapterListModel& list) {
    std::vector<std::string> labels;
    if (list.list())
        for (const auto& group : list.list()->groups) labels.push_back(group.label);
    return labels;
}

// Nothing means there is no list at all, which keeps that case apart from a list shown without act
// headers.
std::optional<bool> grouped(const ChapterListModel& list) {
    return list.list() ? std::optional(list.list()->grouped) : std::nullopt;
}

// Moves the two chapters between acts and watches the headers, the badge and the collapsed acts.
// It ends with c1 open in Act 1 and c2 in Act 2, which the later checks build on.
void checkActs(ChapterScenario& s) {
    LibraryModel& model = *s.model;
    ChapterListModel& list = s.list;
    list.setAct(s.c2, 2);
    expect(grouped(list), std::optional(true), "the list shows act headers with two acts");
    expect(groupLabels(list), {"Act 1", "Act 2"}, "the acts' labels");
    std::vector<std::string> choices;
    if (list.list())
        for (const auto& act : list.list()->acts) choices.push_back(act.label);
    expect(choices, {"Act 1", "Act 2"}, "the act picker's labels");
    expect(s.row(s.c2).actBadge, std::string("A2"), "the act badge");
    expect(s.summaryOnDisk(s.c2).act, uint32_t(2), "the act on disk");
    list.toggleAct(1);
    expect(list.collapsedActs(), Acts{1}, "the collapsed acts");
    // Opening a chapter inside a collapsed act must expand that act, or the open chapter's row
    // would stay hidden.
    model.selectChapter(s.c1);
    expect(list.collapsedActs(), Acts{}, "the collapsed acts after opening a chapter of Act 1");
    list.toggleAct(2);
    expect(list.collapsedActs(), Acts{2}, "the collapsed acts with Act 2 collapsed");
    // c1 is in Act 1, so selecting it gives no reason to expand Act 2.
    model.selectChapter(s.c1);
    expect(list.collapsedActs(), Acts{2}, "an act that doesn't hold the open chapter stays collapsed");
    // The open chapter enters a collapsed act here, so Act 2 must expand. Act 1 is left empty and
    // its group disappears.
    list.setAct(s.c1, 2);
    expect(list.collapsedActs(), Acts{}, "the collapsed acts after the open chapter moved into Act 2");
    expect(groupLabels(list), {"Act 2"}, "the groups when every chapter is in Act 2");
    expect(grouped(list), std::optional(true), "a list whose only act isn't the first shows its header");
    // Restores one chapter per act; the arranging check expects c2 in Act 2 without putting it
    // there.
    list.setAct(s.c1, 1);
    expect(groupLabels(list), {"Act 1", "Act 2"}, "the groups after the chapter moved back");
}

// Targets arrive as the text of a field. Digits set one, with spaces round them ignored, while
// letters, zero and empty text all leave the chapter without a target.
void checkTargets(ChapterScenario& s) {
    ChapterListModel& list = s.list;
    const std::string& c1 = s.c1;
    list.setTarget(c1, "2000");
    expect(s.row(c1).targetLabel, std::string("Target: 2,000w"), "the target after 2000");
    const auto target = s.row(c1).target;
    // The chapter has no words yet, so 0 of 2,000 is 0%.
    expect(target ? std::optional(target->label) : std::nullopt, std::optional<std::string>("0 / 2,000w (0%)"),
           "the progress towards it");
    expect(s.summaryOnDisk(c1).targetWordCount, std::optional(uint64_t(2000)), "the target on disk");
    list.setTarget(c1, " 150 ");
    expect(s.row(c1).targetLabel, std::string("Target: 150w"), "the target after spaces round the digits");
    list.setTarget(c1, "abc");
    expect(s.row(c1).targetLabel, std::string("Set chapter target\u2026"), "the target after abc");
    require(!s.row(c1).target, "progress towards a target that isn't there");
    // A real target is set again first, so the next line shows that 0 removes one; after "abc"
    // there was none left to remove.
    list.setTarget(c1, "2000");
    list.setTarget(c1, "0");
    expect(s.row(c1).targetLabel, std::string("Set chapter target\u2026"), "the target after 0");
    list.setTarget(c1, "");
    expect(s.row(c1).targetLabel, std::string("Set chapter target\u2026"), "the target after nothing");
}

// Typed notes and summaries are held back for a pause, and several actions save them sooner. Each
// step compares the disk, read through the second handle, with what the panel shows.
void checkNotes(ChapterScenario& s) {
    LibraryModel& model = *s.model;
    ChapterListModel& list = s.list;
    const std::string &c1 = s.c1, &c2 = s.c2;
    const auto notes = [&](const std::string& id) { return s.disk->chapterDetails(id).notes; };
    const auto summary = [&](const std::string& id) { return s.disk->chapterDetails(id).summary; };
    // Nothing stands for a closed panel, so it can't be mistaken for a chapter with empty notes.
    const auto shownNotes = [&] { return list.details() ? std::optional(list.details()->notes) : std::nullopt; };
    using Text = std::optional<std::string>;

    expect(model.openChapterID(), std::optional(c1), "the chapter open before typing notes");
    list.edit(Field::notes, c1, "Remember the key.");
    // Still empty on disk, because the edit is waiting for its pause.
    expect(notes(c1), std::string(), "the notes straight after typing");
    // Opening another chapter saves the waiting notes at once; no event loop is run here for a
    // timer to do it.
    model.selectChapter(c2);
    expect(notes(c1), std::string("Remember the key."), "the notes after the chapter changed");
    // The notes panel follows its own chapter: it shows c1's notes while c2 stays open in the
    // editor.
    list.showNotes(c1);
    expect(model.openChapterID(), std::optional(c2), "the chapter open while another chapter's notes are");
    expect(shownNotes(), Text("Remember the key."), "the notes the panel opens with");
    expect(list.details() ? list.details()->summary : Text("(no details)"), std::nullopt, "the summary the panel opens with");
    list.edit(Field::notes, c1, "Remember the key. Twice.");
    expect(shownNotes(), Text("Remember the key. Twice."), "the notes the panel shows while typing");
    expect(notes(c1), std::string("Remember the key."), "the notes on disk while typing");
    // Nothing else is done here, so the save has to come from the pause itself, which needs the
    // event loop that the wait runs.
    waitUntil("the notes to save after typing stops", 2, [&] { return notes(c1) == "Remember the key. Twice."; });
    list.edit(Field::summary, c1, "Mara finds the key.");
    expect(summary(c1), std::nullopt, "the summary straight after typing");
    // Closing the panel is another action that saves without the pause.
    list.showNotes(std::nullopt);
    require(!list.details(), "the details after the notes closed");
    expect(summary(c1), Text("Mara finds the key."), "the summary after the notes closed");
    list.showNotes(c1);
    list.edit(Field::notes, c1, "Before the other chapter's notes.");
    // Switching the panel from c1 to c2 must save c1's notes first and then show c2's, which are
    // empty.
    list.showNotes(c2);
    expect(notes(c1), std::string("Before the other chapter's notes."), "the notes after another chapter's opened");
    expect(shownNotes(), Text(""), "the other chapter's notes");
    // Text of nothing but spaces is stored as no summary rather than as an empty one.
    list.edit(Field::summary, c2, "   ");
    list.showNotes(std::nullopt);
    expect(summary(c2), std::nullopt, "a summary of nothing but spaces");
    list.edit(Field::notes, c1, "One.");
    // Typing for a second chapter saves what was waiting for the first, so "One." is on disk while
    // "Two." still waits for the flush below.
    list.edit(Field::notes, c2, "Two.");
    expect(notes(c1), std::string("One."), "the first chapter's notes after the second's were typed");
    expect(list.flushPending(), true, "saving what was typed");
    expect(notes(c2), std::string("Two."), "the second chapter's notes after saving");
}

}  // namespace

// The order matters: the acts check leaves c1 open, which the notes check expects at its start.
void checkActsTargetsAndNotes(ChapterScenario& scenario) {
    checkActs(scenario);
    checkTargets(scenario);
    checkNotes(scenario);
}

}  // namespace smoke
