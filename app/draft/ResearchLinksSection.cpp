/*
 * Shows a chapter's research links under two input fields and keeps the list last shown in links_.
 * Adding and removing go through the library, which hands back the complete new list, and
 * showLinks then rebuilds all rows from it. reload feeds the same path from the chapter's details,
 * and a theme change runs it again with the stored list, because row colours are fixed at
 * creation.
 */
#include "draft/ResearchLinksSection.h"

#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "platform/UrlOpener.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "text/UiText.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A long address breaks after its separators instead of widening the panel.
QString breakable(const QString& url) {
    QString shown;
    // Room for the worst case, in which every character is a separator and gains a companion.
    shown.reserve(url.size() * 2);
    for (const QChar c : url) {
        shown += c;
        // U+200B is a zero-width space: invisible, but a place where the line may break. "a.b/c"
        // grows from 5 to 7 characters and looks the same, so the result is for display only and
        // must not be opened or stored.
        if (c == '/' || c == '.' || c == '?' || c == '&' || c == '=' || c == '-' || c == '_') shown += QChar(0x200B);
    }
    return shown;
}

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(Type::body());
    // Ignoring the width hint lets the layout make the label narrower than its text, which then
    // wraps.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace

ResearchLinksSection::ResearchLinksSection(LibraryModel& model, QWidget* parent)
    : DraftSection(model, parent),
      url_(new QLineEdit(this)),
      note_(new QLineEdit(this)),
      add_(new StyledButton(ButtonKind::secondary, uiText("Add research link"), this)) {
    url_->setObjectName(QStringLiteral("research-url"));
    url_->setPlaceholderText(uiText("Web address"));
    url_->setAccessibleName(url_->placeholderText());
    note_->setObjectName(QStringLiteral("research-note"));
    note_->setPlaceholderText(uiText("Research note"));
    note_->setAccessibleName(note_->placeholderText());
    add_->setObjectName(QStringLiteral("add-research-link"));
    column_->addWidget(url_);
    column_->addWidget(note_);
    column_->addWidget(add_, 0, Qt::AlignLeft);
    connect(url_, &QLineEdit::textChanged, this, &ResearchLinksSection::updateAddButton);
    connect(note_, &QLineEdit::textChanged, this, &ResearchLinksSection::updateAddButton);
    connect(add_, &StyledButton::clicked, this, &ResearchLinksSection::addResearchLink);
    // Both fields start empty, so the button starts disabled.
    updateAddButton();
    // The rows take their colours when they are made.
    followTheme(this, [this] { showLinks(links_); });
}

void ResearchLinksSection::reload(LibraryModel::Library& library, const std::string&, const std::string& chapterId) {
    showLinks(library.chapterDetails(chapterId).researchLinks);
}

void ResearchLinksSection::updateAddButton() {
    // Either field is enough, but one holding only spaces counts as empty.
    add_->setEnabled(!url_->text().trimmed().isEmpty() || !note_->text().trimmed().isEmpty());
}

void ResearchLinksSection::addResearchLink() {
    const auto chapterId = model_.selectedChapterID();
    const auto library = model_.library();
    // The chapter may have been deselected or the library closed since the rows were built.
    if (!chapterId || !library) return;
    std::vector<quenbar::ResearchLink> links;
    // Sent as typed: the core trims, completes and checks the address.
    const bool added = model_.runAlerting([&] {
        links = library->chapterBookmarkLink(*chapterId, url_->text().toStdString(), note_->text().toStdString());
    });
    // After a failure the rows and both fields stay as they were, so the typed text can be
    // corrected and sent again.
    if (!added) return;
    showLinks(std::move(links));
    // Clearing the fields fires textChanged, which disables the button again.
    url_->clear();
    note_->clear();
}

void ResearchLinksSection::removeResearchLink(const std::string& linkId) {
    const auto chapterId = model_.selectedChapterID();
    const auto library = model_.library();
    if (!chapterId || !library) return;
    std::vector<quenbar::ResearchLink> links;
    if (model_.runAlerting([&] { links = library->chapterRemoveLink(*chapterId, linkId); })) showLinks(std::move(links));
}

QWidget* ResearchLinksSection::addressLine(const QString& url) {
    const Palette& colors = currentPalette();
    QLabel* line = wrappedLabel(QString(), this);
    line->setObjectName(QStringLiteral("research-address"));
    // The accessible name carries the plain address, without the invisible break points.
    line->setAccessibleName(url);
    if (!UrlOpener::opens(url)) {
        // Any other scheme is shown as the text it is, never handed to a program.
        line->setTextFormat(Qt::PlainText);
        line->setText(breakable(url));
        setTextColor(line, colors.muted);
        return line;
    }
    line->setTextFormat(Qt::RichText);
    // The address is escaped because the label reads rich text: an "&" or "<" in it must appear as
    // a character, not act as markup. Break points go in before escaping, so none can split an
    // entity such as "&amp;". The "#" target only makes the text clickable.
    line->setText(QStringLiteral("<a href=\"#\" style=\"color: %1; text-decoration: none;\">%2</a>")
                      .arg(colors.link.name(), breakable(url).toHtmlEscaped()));
    line->setCursor(Qt::PointingHandCursor);
    line->setToolTip(url);
    // The stored address is opened, not whatever the label's markup holds.
    connect(line, &QLabel::linkActivated, this, [url] { UrlOpener::open(url); });
    return line;
}

void ResearchLinksSection::showLinks(std::vector<quenbar::ResearchLink> links) {
    // The theme callback passes links_ itself, but the parameter is a copy by then, so the list is
    // not moved onto itself.
    links_ = std::move(links);
    clearRows();
    const Palette& colors = currentPalette();
    for (const auto& link : links_) {
        const QString url = qs(link.url);
        // An address that does not parse is no link and is left out of the row.
        if (!url.isEmpty() && QUrl(url, QUrl::StrictMode).isValid()) addRowElement(addressLine(url));
        // A link may have only a note, so address and note are tested separately.
        if (!link.note.empty()) {
            QLabel* note = wrappedLabel(qs(link.note), this);
            note->setTextFormat(Qt::PlainText);
            setTextColor(note, colors.ink);
            addRowElement(note);
        }
        // Added for every link, even one whose address and note were both left out, so that it can
        // still be removed.
        auto* remove = new StyledButton(ButtonKind::quiet, uiText("Remove link"), this);
        remove->setObjectName(QStringLiteral("remove-link"));
        // The handler keeps its own copy of the id, since link refers into links_, which the next
        // showLinks replaces.
        const std::string id = link.id;
        connect(remove, &StyledButton::clicked, this, [this, id] { removeResearchLink(id); });
        addRowElement(remove, Qt::AlignLeft);
    }
}
