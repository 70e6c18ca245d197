/*
 * Edits one story-bible entry at a time. setEntry() stores a copy of the entry, then placeFields()
 * matches the field widgets to it and readMentions() builds the chapter list again. Texts are
 * written through the saves that the host makes for each field, and a custom field through the
 * host's run(). Until the first setEntry() there is no entry, so the actions that need one check
 * entry_ and do nothing without it.
 */
#include "bible/StoryBibleEntryView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "bible/BibleFieldAssistant.h"
#include "bible/BibleImpactView.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "library/LibraryModel.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A name of spaces alone counts as blank, both for enabling the add button and for the check in
// addCustomField().
bool blankName(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

StoryBibleEntryView::StoryBibleEntryView(PlanningView& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("storyBibleEntry");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);

    back_ = new StyledButton(ButtonKind::quiet, uiText("All entries"), this);
    connect(back_, &StyledButton::clicked, this, &StoryBibleEntryView::back);
    column->addWidget(back_, 0, Qt::AlignLeft);
    impact_ = new StyledButton(ButtonKind::secondary, uiText("Trace continuity impact…"), this);
    connect(impact_, &StyledButton::clicked, this, &StoryBibleEntryView::openImpact);
    fieldAssistant_ = new StyledButton(ButtonKind::secondary, uiText("Suggest field content…"), this);
    connect(fieldAssistant_, &StyledButton::clicked, this, &StoryBibleEntryView::openFieldAssistant);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(Space::s);
    tools->addWidget(impact_);
    tools->addWidget(fieldAssistant_);
    tools->addStretch(1);
    column->addLayout(tools);

    // The fields have a layout of their own, so placeFields() can take them out and append them
    // again without moving the tools above or the custom field below.
    fieldColumn_ = new QVBoxLayout;
    fieldColumn_->setSpacing(Space::m);
    column->addLayout(fieldColumn_);

    auto* customBody = new QWidget;
    auto* customColumn = new QVBoxLayout(customBody);
    customColumn->setContentsMargins(0, 0, 0, 0);
    customColumn->setSpacing(Space::s);
    customKey_ = new QLineEdit(customBody);
    customKey_->setPlaceholderText(uiText("Field name"));
    customValue_ = new QLineEdit(customBody);
    customValue_->setPlaceholderText(uiText("Value"));
    addField_ = new StyledButton(ButtonKind::secondary, uiText("Add field"), customBody);
    // The key starts empty and textChanged has not fired yet, so the starting state is set by
    // hand.
    addField_->setEnabled(false);
    customColumn->addWidget(customKey_);
    customColumn->addWidget(customValue_);
    customColumn->addWidget(addField_, 0, Qt::AlignLeft);
    connect(customKey_, &QLineEdit::textChanged, this,
            [this](const QString& text) { addField_->setEnabled(!blankName(text)); });
    connect(addField_, &StyledButton::clicked, this, &StoryBibleEntryView::addCustomField);
    custom_ = new DisclosureGroup(uiText("Custom field"), customBody, this);
    column->addWidget(custom_);

    mentionsLabel_ = new QLabel(this);
    mentionsLabel_->setFont(Type::headline());
    mentionsLabel_->setTextFormat(Qt::PlainText);
    column->addWidget(mentionsLabel_);
    mentionColumn_ = new QVBoxLayout;
    mentionColumn_->setSpacing(Space::xs);
    column->addLayout(mentionColumn_);

    delete_ = new StyledButton(ButtonKind::secondary, uiText("Delete entry"), this);
    // Only asks for the deletion; the entry stays shown until the receiver of the signal acts.
    connect(delete_, &StyledButton::clicked, this, [this] {
        if (entry_) emit deleteRequested(entry_->id);
    });
    column->addWidget(delete_, 0, Qt::AlignLeft);

    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        setTextColor(mentionsLabel_, colors.ink);
        impact_->setIcon(icons::icon(QStringLiteral("point.3.connected.trianglepath.dotted"), colors.ink, 14));
        // Snippets are found by name because readMentions() replaces them on each call, so
        // pointers kept here would go stale.
        for (auto* label : findChildren<QLabel*>(QStringLiteral("mentionSnippet"))) setTextColor(label, colors.ink2);
    });
}

// Gives null when no entry is open or the open one has no such key; the name is not among these
// fields and has nameField().
PlanField* StoryBibleEntryView::field(const std::string& key) const {
    if (!entry_) return nullptr;
    const auto found = fields_.find({entry_->id, key});
    return found == fields_.end() ? nullptr : found->second;
}

std::vector<StyledButton*> StoryBibleEntryView::mentionButtons() const {
    std::vector<StyledButton*> buttons;
    for (int i = 0; i < mentionColumn_->count(); ++i)
        if (auto* row = mentionColumn_->itemAt(i)->widget())
            if (auto* button = row->findChild<StyledButton*>()) buttons.push_back(button);
    return buttons;
}

// entry_ is set first because both steps read it and dereference it without a check.
void StoryBibleEntryView::setEntry(const quenbar::BibleEntry& entry) {
    entry_ = entry;
    placeFields();
    readMentions();
}

void StoryBibleEntryView::placeFields() {
    const quenbar::BibleEntry& entry = *entry_;
    // The name field lasts as long as the same entry stays open, so a reload does not take away a
    // name being typed; only a different id replaces it.
    if (!name_ || nameFor_ != entry.id) {
        if (name_) {
            fieldColumn_->removeWidget(name_);
            name_->hide();
            name_->deleteLater();
        }
        // The save keeps its own id. It may run after entry_ has moved on to another entry, and
        // reading entry_ then would rename the wrong one.
        const std::string id = entry.id;
        name_ = new PlanField(host_.model(), qs(entry.typeLabel), entry.name, PlanField::Style::labeled,
                              host_.textSave([id](PlanningView::Library& library, const std::string& text) {
                                  library.bibleRenameEntry(id, text);
                              }),
                              {}, this);
        nameFor_ = id;
    }
    // Taking a widget out and adding it again moves it to the end. Done for the name and then for
    // each field in turn, this gives the entry's current order: a reload that brings B before A
    // shows name, B, A, with the widgets kept.
    fieldColumn_->removeWidget(name_);
    fieldColumn_->addWidget(name_);

    std::vector<quenbar::EntryField> all = entry.fields;
    all.insert(all.end(), entry.otherFields.begin(), entry.otherFields.end());
    // Collects the fields that belong to the entry now; reused ones move here out of fields_.
    std::map<std::pair<std::string, std::string>, PlanField*> kept;
    for (const auto& item : all) {
        const std::pair<std::string, std::string> key{entry.id, item.info.key};
        // Say the store held "blue". A field showing "blue" is reused, and so is one where "green"
        // is typed and still waiting to be saved. If the store now says "grey" and nothing is
        // waiting, a new field is made with "grey".
        PlanField* field = nullptr;
        // A field changed elsewhere (the field assistant) while nothing typed is waiting is
        // made afresh with the stored text; the stale one goes with the others below.
        if (const auto found = fields_.find(key);
            found != fields_.end() && (found->second->pending() || found->second->value() == item.value)) {
            field = found->second;
            // Once the reused fields are out, what is left in fields_ after the loop is just what
            // has to go.
            fields_.erase(found);
        } else {
            const std::string id = entry.id;
            const std::string fieldKey = item.info.key;
            field = new PlanField(host_.model(), qs(item.info.label), item.value, PlanField::Style::labeled,
                                  host_.textSave([id, fieldKey](PlanningView::Library& library,
                                                                const std::string& text) {
                                      library.bibleSetData(id, {quenbar::FieldValue{fieldKey, text}});
                                  }),
                                  {}, this);
        }
        fieldColumn_->removeWidget(field);
        fieldColumn_->addWidget(field);
        field->show();
        kept[key] = field;
    }
    // Fields of another entry, or gone from this one, commit what they hold as they go.
    for (auto& [key, field] : fields_) {
        fieldColumn_->removeWidget(field);
        // Deletion waits for the event loop, so the field is hidden now to keep it from showing
        // over the new ones meanwhile.
        field->hide();
        field->deleteLater();
    }
    fields_ = std::move(kept);
}

void StoryBibleEntryView::readMentions() {
    while (QLayoutItem* item = mentionColumn_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    // Stays empty without a library or when the read fails, and then the heading is hidden too. A
    // read that succeeds with no items still shows its label.
    std::optional<quenbar::Appearances> appearances;
    const std::string id = entry_->id;
    if (const auto library = host_.model().library()) {
        try {
            appearances = library->bibleEntryMentions(id, std::nullopt);
        } catch (const std::exception&) {
            // Mentions that cannot be read are left out.
        }
    }
    mentionsLabel_->setVisible(appearances.has_value());
    if (!appearances) return;
    mentionsLabel_->setText(qs(appearances->label));
    for (const auto& item : appearances->items) {
        auto* row = new QWidget(this);
        auto* rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(Space::hairline);
        auto* open = new StyledButton(ButtonKind::quiet, qs(item.title), row);
        // appearances ends with this method, so the click handler needs a copy of the id.
        const std::string chapterId = item.chapterId;
        connect(open, &StyledButton::clicked, this, [this, chapterId] {
            host_.model().showScreen(LibraryModel::draftScreenId);
            host_.model().selectChapter(chapterId);
        });
        auto* snippet = new QLabel(qs(item.snippet), row);
        snippet->setObjectName(QStringLiteral("mentionSnippet"));
        snippet->setTextFormat(Qt::PlainText);
        snippet->setWordWrap(true);
        snippet->setFont(Type::body());
        // The theme callback colours only the snippets that exist when it runs, so a new one gets
        // its colour here.
        setTextColor(snippet, currentPalette().ink2);
        rowColumn->addWidget(open, 0, Qt::AlignLeft);
        rowColumn->addWidget(snippet);
        mentionColumn_->addWidget(row);
    }
}

void StoryBibleEntryView::addCustomField() {
    // Checked again because this method is public and can be called without the button, whose
    // enabled state guards only clicks.
    if (!entry_ || blankName(customKey_->text())) return;
    // The id and the texts are copied before run(), so the write does not depend on entry_ or on
    // the boxes while it is under way.
    const std::string id = entry_->id;
    const quenbar::FieldValue value{customKey_->text().toStdString(), customValue_->text().toStdString()};
    // When the write fails the typed texts stay in the boxes, so the writer can try again.
    if (!host_.run([&](PlanningView::Library& library) { library.bibleSetData(id, {value}); })) return;
    // Emptying the key also disables the add button, through textChanged.
    customKey_->clear();
    customValue_->clear();
}

void StoryBibleEntryView::openImpact() {
    // Waiting text is saved first, and if that fails no sheet opens, so the impact is not traced
    // from an entry with unsaved edits.
    if (!entry_ || !host_.model().flushPendingSave()) return;
    auto* sheet = new BibleImpactView(host_.model(), host_.book(), *entry_, window());
    // The sheet deletes itself on closing; no pointer to it is kept.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void StoryBibleEntryView::openFieldAssistant() {
    if (!entry_) return;
    LibraryModel& model = host_.model();
    // Without a ready AI configuration the click leads to the AI settings, and no sheet is made.
    if (!model.writingAI().configuration().isReady()) return model.setShowAISettings(true);
    // The sheet belongs to the window and not to the host, so it can outlive the host; the guarded
    // pointer then turns null and the callback does nothing.
    QPointer<PlanningView> host(&host_);
    auto* sheet = new BibleFieldAssistant(model, host_.book().id, *entry_, [host] {
        // The entry changed: the page reads it again.
        if (host) host->run([](PlanningView::Library&) {});
    }, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}
