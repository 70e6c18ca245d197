/*
 * Offers to set a book's manuscript language when the core has a suggestion for its saved text.
 * Model signals reach fetch(), which starts a short wait after a save; ask() then queries the
 * core, and the buttons lead to apply() or dismiss(). All of them work through suggestion_ and
 * message_, from which rebuild() remakes the whole row before emitting changed(). Choosing another
 * book clears both.
 */
#include "settings/ManuscriptLanguagePrompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "controls/PromptSurface.h"
#include "library/LibraryModel.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// The name only becomes part of the key in fetch(), so it has to differ for each state.
const char* stateName(LibraryModel::SaveState state) {
    switch (state) {
        case LibraryModel::SaveState::saved: return "saved";
        case LibraryModel::SaveState::unsaved: return "unsaved";
        case LibraryModel::SaveState::failed: break;
    }
    return "failed";
}

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> languages;
    for (const QString& language : QLocale::system().uiLanguages()) languages.push_back(language.toStdString());
    return languages;
}

QLabel* wrapped(const QString& value, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setFont(font);
    label->setWordWrap(true);
    // Keeps markup in the core's wording from being interpreted: a "<b>" is shown as typed.
    label->setTextFormat(Qt::PlainText);
    alignToLeadingEdge(label);
    return label;
}

}  // namespace

ManuscriptLanguagePrompt::ManuscriptLanguagePrompt(LibraryModel& model, QWidget* parent)
    : QWidget(parent), model_(model), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("manuscript-language-prompt-row"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Space::xs);
    delay_.setSingleShot(true);
    delay_.setInterval(delayMs);
    connect(&delay_, &QTimer::timeout, this, &ManuscriptLanguagePrompt::ask);
    connect(&model_, &LibraryModel::openTokenChanged, this, &ManuscriptLanguagePrompt::fetch);
    connect(&model_, &LibraryModel::saveStateChanged, this, &ManuscriptLanguagePrompt::fetch);
    connect(&model_, &LibraryModel::selectedBookIDChanged, this, &ManuscriptLanguagePrompt::reset);
    followTheme(this, [this] { rebuild(); });
    // Covers a document that was already open and saved before the signals were connected.
    fetch();
}

void ManuscriptLanguagePrompt::fetch() {
    // The key joins the opening and the save state, so token "7" when saved gives "7saved". A
    // repeated signal with the same key returns early and does not restart the wait. Another save
    // of the same opening is noticed because the state passes through a different value in
    // between.
    const QString key = text(model_.openToken().value_or(std::string())) + QLatin1String(stateName(model_.saveState()));
    if (key == key_) return;
    key_ = key;
    // A newer save or opening drops the request still waiting.
    delay_.stop();
    // The key is recorded before this test, so an unsaved state cancels the wait and still lets
    // the next save count as new.
    if (model_.saveState() != LibraryModel::SaveState::saved || !model_.selectedBookID()) return;
    delay_.start();
}

void ManuscriptLanguagePrompt::ask() {
    const auto library = model_.library();
    const auto book = model_.selectedBookID();
    std::optional<quenbar::LanguageSuggestion> found;
    if (library && book) {
        try {
            found = library->pickLanguageSuggestion(*book, LibraryModel::plainText(model_.document()),
                                                    preferredLanguages());
        } catch (const std::exception&) {
            // Nobody asked for this check, so a failure just means no suggestion and raises no
            // alert.
            found = std::nullopt;
        }
    }
    // Replaces any earlier offer but leaves message_ alone, so the confirmation of an applied
    // language survives later saves.
    suggestion_ = found;
    rebuild();
}

void ManuscriptLanguagePrompt::reset() {
    // The offer and the confirmation both belong to the book that was selected before.
    message_.clear();
    suggestion_ = std::nullopt;
    rebuild();
}

void ManuscriptLanguagePrompt::apply() {
    const auto library = model_.library();
    const auto book = model_.selectedBookID();
    if (!suggestion_ || !library || !book) return;
    // Copied so that the call does not depend on suggestion_, which ask() and reset() can replace.
    const std::string language = suggestion_->language;
    model_.runAlerting([&] {
        const quenbar::LanguageApplied applied = library->pickLanguageApply(*book, language);
        message_ = text(applied.message);
        // Reached only when the core call returns. If it throws, the offer stays and can be tried
        // again.
        suggestion_ = std::nullopt;
    });
    rebuild();
}

void ManuscriptLanguagePrompt::dismiss() {
    const auto library = model_.library();
    const auto book = model_.selectedBookID();
    if (!suggestion_ || !library || !book) return;
    const std::string language = suggestion_->language;
    model_.runAlerting([&] {
        library->pickLanguageDismiss(*book, language);
        suggestion_ = std::nullopt;
    });
    rebuild();
}

void ManuscriptLanguagePrompt::rebuild() {
    // Taking an item only detaches it, so the item is deleted here. Its widget is deleted later,
    // because this may be running from a click on a button inside it.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // The same three conditions that apply() and dismiss() test, so buttons are not shown when a
    // click would be ignored.
    const bool offered = suggestion_ && model_.selectedBookID() && model_.library();
    if (offered) {
        auto* panel = new PromptSurface(this);
        panel->setObjectName(QStringLiteral("manuscript-language-prompt"));
        panel->setAccessibleName(text(suggestion_->title));
        auto* rows = new QVBoxLayout(panel);
        rows->setContentsMargins(Space::even(Space::m));
        rows->setSpacing(Space::s);
        rows->addWidget(wrapped(text(suggestion_->title), Type::headline(), panel));
        QLabel* body = wrapped(text(suggestion_->body), Type::body(), panel);
        QPalette colours = body->palette();
        colours.setColor(QPalette::WindowText, currentPalette().ink2);
        body->setPalette(colours);
        rows->addWidget(body);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(Space::s);
        auto* applyButton = new StyledButton(ButtonKind::primary, text(suggestion_->applyLabel), panel);
        applyButton->setObjectName(QStringLiteral("language-apply"));
        auto* dismissButton = new StyledButton(ButtonKind::secondary, text(suggestion_->dismissLabel), panel);
        dismissButton->setObjectName(QStringLiteral("language-dismiss"));
        connect(applyButton, &QAbstractButton::clicked, this, &ManuscriptLanguagePrompt::apply);
        connect(dismissButton, &QAbstractButton::clicked, this, &ManuscriptLanguagePrompt::dismiss);
        buttons->addWidget(applyButton, 0, Qt::AlignVCenter);
        buttons->addWidget(dismissButton, 0, Qt::AlignVCenter);
        buttons->addStretch(1);
        rows->addLayout(buttons);
        column_->addWidget(panel);
    }
    if (!message_.isEmpty()) {
        QLabel* note = wrapped(message_, Type::footnote(), this);
        note->setObjectName(QStringLiteral("language-message"));
        column_->addWidget(note);
    }
    // With neither an offer nor a message the row hides and takes up no room. The signal comes
    // after this, when content and visibility are settled.
    setVisible(offered || !message_.isEmpty());
    emit changed();
}
