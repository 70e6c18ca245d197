/*
 * Shows and edits a few fields of the writing-AI configuration and keeps no copy of them. A
 * control reads the current configuration, changes one field and stores the whole back; the
 * connection's change signal then runs `refresh`, which sets the switches, the speed marks and the
 * visibility of the rows from what was stored. Data therefore goes round through the model, and a
 * change made elsewhere shows up here by the same way.
 */
#include "draft/AutocompleteSettingsPopover.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

// Each entry pairs a delay to store with its row's words. The titles and hints stay plain literals
// here and go through `uiText` when a row is built. The row count of three is repeated in the
// loops of the constructor and of `refresh`.
const AutocompleteSettingsPopover::Speed AutocompleteSettingsPopover::speeds[3] = {
    {400, QB_TEXT("Quickly"), QB_TEXT("almost as soon as you pause")},
    {800, QB_TEXT("After a short pause"), QB_TEXT("waits a beat before offering")},
    {1600, QB_TEXT("Only when I stop"), QB_TEXT("stays quiet unless you really pause")},
};

namespace {

QLabel* wrapped(const QString& text, int size, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps characters such as "<" in a translated string from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Font::system(size));
    return label;
}

// A speed row: a radio mark, the title and its hint. The whole row is one button, reached
// with Tab and pressed with Space, that screen readers name by its title.
class SpeedRow : public QAbstractButton {
public:
    // `hint_` comes from `wrapped`, so a long hint breaks over lines inside the row. The button's
    // own text is set for its name only, as `paintEvent` draws just the focus ring.
    SpeedRow(const AutocompleteSettingsPopover::Speed& speed, QWidget* parent)
        : QAbstractButton(parent), mark_(new QLabel(this)), title_(new QLabel(uiText(speed.title), this)),
          hint_(wrapped(uiText(speed.hint), 11, this)) {
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        setText(title_->text());
        setAccessibleName(title_->text());
        setAccessibleDescription(hint_->text());
        // The labels cover most of the row, so they let mouse events through to the button below
        // them.
        for (QLabel* label : {mark_, title_, hint_}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(Space::even(Space::hairline));
        row->setSpacing(Space::s);
        row->addWidget(mark_, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        title_->setFont(Font::system(12, QFont::Medium));
        texts->addWidget(title_);
        texts->addWidget(hint_);
        row->addLayout(texts, 1);
    }
    // Takes the chosen state from the caller and draws the mark and text colours afresh. It hides
    // `QWidget::show`, which takes no argument, so this call does not make the row visible;
    // `refresh` does that with `setVisible`.
    void show(bool chosen) {
        setChecked(chosen);
        const Palette& colors = currentPalette();
        mark_->setPixmap(icons::icon(chosen ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                                     colors.accent, 12)
                             .pixmap(14, 14));
        setTextColor(title_, colors.ink);
        setTextColor(hint_, colors.muted);
    }

protected:
    // Pressing chooses the row; the mark follows the stored setting, never the press.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override {
        // The labels paint themselves, so without focus there is nothing to draw.
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(currentPalette().accent, 1.5));
        // Half of the 1.5 wide pen lies outside the path. The inset of 0.75 keeps the whole stroke
        // within the row.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }

private:
    QLabel* mark_;
    QLabel* title_;
    QLabel* hint_;
};

}  // namespace

AutocompleteSettingsPopover::AutocompleteSettingsPopover(LibraryModel& model, QWidget* parent)
    : QWidget(parent), model_(model), suggest_(new QCheckBox(this)),
      automatic_(new QCheckBox(uiText("Suggest automatically while typing"), this)),
      question_(new QLabel(uiText("How soon should suggestions appear?"), this)),
      keyHint_(wrapped(uiText("Press Alt+\\ any time you want a suggestion right away."), 11, this)),
      settings_(new StyledButton(ButtonKind::quiet, uiText("Writing AI settings…"), this)) {
    setObjectName(QStringLiteral("autocomplete-settings"));
    setFixedWidth(280);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::even(Space::m));
    column->setSpacing(Space::m);

    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(suggest_, 0, Qt::AlignTop);
    auto* label = new QVBoxLayout;
    label->setSpacing(Space::hairline);
    auto* title = new QLabel(uiText("Suggest as I write"), this);
    title->setFont(Font::system(13, QFont::Medium));
    auto* help = wrapped(uiText("Faded text appears when you pause. Press Tab to keep it, keep typing to ignore it."), 11, this);
    // The switch's words sit beside it; screen readers get them from the switch itself.
    suggest_->setAccessibleName(title->text());
    suggest_->setAccessibleDescription(help->text());
    label->addWidget(title);
    label->addWidget(help);
    first->addLayout(label, 1);
    column->addLayout(first);
    automatic_->setFont(Type::caption());
    column->addWidget(automatic_);
    question_->setFont(Font::system(11, QFont::DemiBold));
    column->addWidget(question_);
    for (int i = 0; i < 3; ++i) {
        auto* row = new SpeedRow(speeds[i], this);
        // `i` is captured by value, so each row keeps its own index after the loop has ended.
        connect(row, &QAbstractButton::clicked, this, [this, i] { chooseSpeed(i); });
        speedRows_.append(row);
        column->addWidget(row);
    }
    column->addWidget(keyHint_);
    column->addWidget(settings_, 0, Qt::AlignLeft);

    WritingConnection& connection = model_.writingAI();
    // Starts from the stored configuration and writes it back whole, so the other fields keep
    // their values.
    connect(suggest_, &QCheckBox::toggled, this, [this](bool on) {
        WritingConfiguration c = model_.writingAI().configuration();
        c.autocomplete = on;
        model_.writingAI().setConfiguration(c);
    });
    connect(automatic_, &QCheckBox::toggled, this, [this](bool on) {
        WritingConfiguration c = model_.writingAI().configuration();
        c.automatic = on;
        model_.writingAI().setConfiguration(c);
    });
    connect(settings_, &StyledButton::clicked, this, [this] { model_.setShowAISettings(true); });
    connect(&connection, &WritingConnection::configurationChanged, this, &AutocompleteSettingsPopover::refresh);
    // The speed marks are pixmaps drawn in the accent colour, so a theme change has to run
    // `refresh` as well as recolour the labels.
    followTheme(this, [this, title, help] {
        const Palette& colors = currentPalette();
        setTextColor(title, colors.ink);
        setTextColor(help, colors.muted);
        setTextColor(question_, colors.muted);
        setTextColor(keyHint_, colors.muted);
        setTextColor(automatic_, colors.ink);
        refresh();
    });
}

// `index` goes straight into `speeds` and must be 0 to 2. The row's mark is not touched here; it
// moves when the stored configuration comes back through `refresh`.
void AutocompleteSettingsPopover::chooseSpeed(int index) {
    WritingConfiguration c = model_.writingAI().configuration();
    c.delay = speeds[index].delay;
    model_.writingAI().setConfiguration(c);
}

void AutocompleteSettingsPopover::refresh() {
    const WritingConfiguration c = model_.writingAI().configuration();
    // Without the blockers `setChecked` would emit `toggled`, and the handlers would write the
    // configuration back while it is being shown.
    const QSignalBlocker a(suggest_), b(automatic_);
    suggest_->setChecked(c.autocomplete);
    automatic_->setChecked(c.automatic);
    automatic_->setVisible(c.autocomplete);
    // The question and the speed rows matter only when suggestions are on and come by themselves.
    // With `autocomplete` on and `automatic` off, just the switches and the key hint remain,
    // besides the settings button if it is needed.
    question_->setVisible(c.autocomplete && c.automatic);
    for (int i = 0; i < 3; ++i) {
        speedRows_[i]->setVisible(c.autocomplete && c.automatic);
        // The cast holds because the constructor puts only `SpeedRow` objects in the list. A
        // stored delay of 800 marks the second row; one that matches no entry, such as 1000, marks
        // none.
        static_cast<SpeedRow*>(speedRows_[i])->show(c.delay == speeds[i].delay);
    }
    keyHint_->setVisible(c.autocomplete);
    settings_->setVisible(!c.isReady());
    // Rows may have appeared or gone, so the panel takes a new height at its fixed width.
    adjustSize();
}
