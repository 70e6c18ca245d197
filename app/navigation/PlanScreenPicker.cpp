/*
 * Runs the sheet in which the user searches the screens of the selected book and pins, unpins,
 * reorders or resets those of the current stage. The constructor sets up the fixed frame: search
 * field, scrolled list and Done button. rebuild fills the list from the library and runs again on
 * each change of search text, library, book, stage or theme. toggle, move and reset each hand one
 * library call to act, which runs it, raises the pins revision and rebuilds, so the rows are never
 * adjusted in place.
 */
#include "navigation/PlanScreenPicker.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QLabel* heading(const std::string& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(qs(text), parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    setTextColor(label, color);
    alignToLeadingEdge(label);
    return label;
}

}  // namespace

PlanScreenPicker::PlanScreenPicker(LibraryModel& model, QWidget* parent)
    : Sheet(uiText("Add a screen to this row"), parent), model_(model) {
    setObjectName(QStringLiteral("plan-screen-picker"));
    setWindowTitle(uiText("Add a screen to this row"));
    setMinimumSize(460, 480);
    resize(460, 560);

    QVBoxLayout* column = body();

    query_ = new QLineEdit(this);
    query_->setPlaceholderText(uiText("Search all screens…"));
    query_->setAccessibleName(query_->placeholderText());
    query_->setClearButtonEnabled(true);
    column->addWidget(query_);

    auto* scroller = new QScrollArea(this);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("picker-list"));
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(Space::xs);
    scroller->setWidget(list_);
    column->addWidget(scroller, 1);

    done_ = addActionButton(SheetAction::primary, uiText("Done"));
    connect(done_, &QAbstractButton::clicked, this, &QDialog::accept);
    // Return and the keypad's Enter are separate keys in Qt, so each gets its own shortcut. They
    // work from the search field too, closing the sheet as Done does.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, &QDialog::accept);

    // The text is passed to screenSelectPicker, which does the filtering, so each change reads the
    // list anew.
    connect(query_, &QLineEdit::textChanged, this, &PlanScreenPicker::rebuild);
    for (auto changed : {&LibraryModel::libraryChanged, &LibraryModel::selectedBookIDChanged, &LibraryModel::stageChanged})
        connect(&model_, changed, this, &PlanScreenPicker::rebuild);
    followTheme(this, [this] { rebuild(); });
    rebuild();
}

void PlanScreenPicker::rebuild() {
    // Later: the clicked toggle or arrow is still inside its signal.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // takeAt hands over the layout item only; the widget remains a child of list_. It is
        // hidden at once so that old rows do not show among the new ones until they are deleted.
        // Spacers have no widget.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Cleared before anything can return early, so no picker from another book or search is left
    // behind.
    picker_.reset();
    bookId_ = model_.selectedBookID();
    const auto& library = model_.library();
    if (!library || !bookId_) return;
    try {
        picker_ = library->screenSelectPicker(*bookId_, model_.stage(), query_->text().toStdString());
    } catch (const std::exception&) {
        // A list that cannot be read is left out; the search and Done still work.
        return;
    }
    const Palette& colors = currentPalette();
    // The current order of the row, read once per rebuild; addItem looks up each screen's position
    // in it.
    const auto row = model_.layoutScreens(model_.currentLayout());
    for (const auto& section : picker_->sections) {
        // Only sections after the first are set apart from what precedes them.
        rows_->addSpacing(rows_->count() == 0 ? 0 : Space::m);
        rows_->addWidget(heading(section.section, Type::captionStrong(), colors.muted, list_));
        for (const auto& group : section.groups) {
            // A group without a name gets no heading, and its items follow directly.
            if (!group.group.empty()) {
                rows_->addSpacing(Space::s);
                rows_->addWidget(heading(group.group, Type::bodyStrong(), colors.ink, list_));
            }
            for (const auto& item : group.items) addItem(item, row);
        }
    }
    if (picker_->empty) rows_->addWidget(heading(*picker_->empty, Type::body(), colors.muted, list_));
    // The button appears only when the picker supplies a text for it.
    if (picker_->reset) {
        auto* reset = new StyledButton(ButtonKind::secondary, qs(*picker_->reset), list_);
        reset->setObjectName(QStringLiteral("picker-reset"));
        connect(reset, &QAbstractButton::clicked, this, &PlanScreenPicker::reset);
        rows_->addSpacing(Space::s);
        rows_->addWidget(reset, 0, Qt::AlignLeading);
    }
    // Takes up the spare height, so a short list stays at the top.
    rows_->addStretch(1);
}

void PlanScreenPicker::addItem(const quenbar::PickerItem& item, const std::vector<quenbar::Screen>& row) {
    const Palette& colors = currentPalette();
    auto* line = new QWidget(list_);
    line->setProperty("screenId", qs(item.id));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::xs);
    auto* box = new QCheckBox(qs(item.label), line);
    box->setChecked(item.pinned);
    setTextColor(box, colors.ink2);
    QPalette look = box->palette();
    look.setColor(QPalette::Window, colors.borderStrong.lighter(140));
    look.setColor(QPalette::Base, colors.surface);
    box->setPalette(look);
    const std::string id = item.id;
    // The core flips the pin itself; the box's new state is not sent.
    connect(box, &QCheckBox::clicked, this, [this, id] { toggle(id); });
    layout->addWidget(box, 0, Qt::AlignVCenter);
    const auto at = std::find_if(row.begin(), row.end(), [&](const quenbar::Screen& screen) { return screen.id == id; });
    // Arrows need a position to move from, so a pinned screen that is not in the row gets none.
    if (item.pinned && at != row.end()) {
        const auto index = static_cast<int64_t>(at - row.begin());
        for (const auto& [step, symbol, name] :
             {std::tuple{-1, "arrow.up", QB_TEXT("Move Up")}, std::tuple{1, "arrow.down", QB_TEXT("Move Down")}}) {
            auto* arrow = new QToolButton(line);
            arrow->setAutoRaise(true);
            QIcon icon = icons::icon(QString::fromLatin1(symbol), colors.ink2, 14);
            // Qt's own greying barely differs from the enabled arrow in either look.
            icon.addPixmap(icons::pixmap(QString::fromLatin1(symbol), colors.borderStrong, 14), QIcon::Disabled);
            arrow->setIcon(icon);
            arrow->setAccessibleName(uiText(name));
            arrow->setToolTip(arrow->accessibleName());
            const int64_t target = index + step;
            // Signed arithmetic lets the step above the top be seen as -1. In a row of three,
            // index 0 has targets -1 and 1, so only down is enabled; index 2 has 1 and 3, so only
            // up is. The casts to unsigned below are thus reached only with positions inside the
            // row.
            arrow->setEnabled(target >= 0 && target < static_cast<int64_t>(row.size()));
            connect(arrow, &QToolButton::clicked, this,
                    [this, index, target] { move(static_cast<uint32_t>(index), static_cast<uint32_t>(target)); });
            layout->addWidget(arrow, 0, Qt::AlignVCenter);
        }
    }
    layout->addStretch(1);
    rows_->addWidget(line);
}

void PlanScreenPicker::toggle(const std::string& screenId) {
    // The library is dereferenced without a check here, as in move and reset; act makes the call
    // only when there is one.
    act([&](const std::string& bookId) { model_.library()->screenSwitch(bookId, model_.stage(), screenId); });
}

void PlanScreenPicker::move(uint32_t from, uint32_t to) {
    act([&](const std::string& bookId) { model_.library()->screenMove(bookId, model_.stage(), from, to); });
}

void PlanScreenPicker::reset() {
    // No screen is named: the call concerns the book's stage as a whole.
    act([&](const std::string& bookId) { model_.library()->screenRemove(bookId, model_.stage()); });
}

void PlanScreenPicker::act(const std::function<void(const std::string& bookId)>& call) {
    if (model_.library() && bookId_) {
        // A copy, because a model signal during the call may run rebuild, which assigns bookId_
        // anew.
        const std::string bookId = *bookId_;
        // Both lambdas refer to locals and arguments, so the call has to finish before act
        // returns.
        model_.runAlerting([&] { call(bookId); });
    }
    // Even after a failure: the list and the row show what is stored.
    model_.setPinsRevision(model_.pinsRevision() + 1);
    // Called directly, since the constructor connects rebuild to no signal about pins.
    rebuild();
}
