/*
 * Stacks a mark, a title, a short text, three buttons and a note in a centred column over a
 * rounded panel. Each button hands over to the library model, which must outlive the view because
 * the handlers hold it by reference. The texts are chosen once, while the view is built; only the
 * colours, the icon of the new-project button and the sample button's enabled state change later.
 */
#include "library_screens/EmptyLibraryView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/AccountWorkspace.h"
#include "controls/ButtonStyles.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "library/LibraryModel.h"
#include "controls/QuenbarMark.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "text/UiText.h"

namespace {

QString copy(quenbar::CopyKey key) { return QString::fromStdString(quenbar::bindings::copyText(key)); }


}  // namespace

EmptyLibraryView::EmptyLibraryView(LibraryModel& model, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(48, 48, 48, 48);
    column->setSpacing(14);

    auto* mark = new QuenbarMark(40, this);
    column->addWidget(mark, 0, Qt::AlignHCenter);

    auto* title = new QLabel(copy(quenbar::CopyKey::noProjectsYet), this);
    title->setObjectName(QStringLiteral("title"));
    QFont serif = QFont(QStringLiteral("Georgia"));
    // Where Georgia isn't installed, the hint makes Qt look for another serif face.
    serif.setStyleHint(QFont::Serif);
    serif.setPixelSize(22);
    serif.setWeight(QFont::DemiBold);
    title->setFont(serif);
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto* body = new QLabel(copy(quenbar::CopyKey::emptyLibraryBody), this);
    body->setObjectName(QStringLiteral("body"));
    body->setFont(Type::body());
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignHCenter);
    body->setFixedWidth(380);
    // The height of wrapped text depends on its width, so it is measured at the fixed 380 pixels.
    // This has to come after the font and the wrapping are set, or the measure would be for other
    // text and the last lines could be squeezed out.
    body->setMinimumHeight(body->heightForWidth(380));
    column->addWidget(body, 0, Qt::AlignHCenter);

    column->addSpacing(Space::xs);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* importBook = new StyledButton(ButtonKind::primary, copy(quenbar::CopyKey::importManuscript), this);
    importBook->setObjectName(QStringLiteral("importManuscript"));
    importBook->setIcon(icons::icon(QStringLiteral("square.and.arrow.down"), importBook->currentLook().label, 14));
    connect(importBook, &StyledButton::clicked, this, [&model] { model.setShowImporter(true); });
    buttons->addWidget(importBook);
    auto* newBook = new StyledButton(ButtonKind::secondary, copy(quenbar::CopyKey::newProjectButton), this);
    newBook->setObjectName(QStringLiteral("newProject"));
    connect(newBook, &StyledButton::clicked, this,
            [&model] { model.setBookForm(LibraryModel::BookForm::newBook()); });
    buttons->addWidget(newBook);
    column->addLayout(buttons);
    // The layout finds the row by searching its own items, so this works only once the row has
    // been added. Without it the row would take the full width of the column.
    column->setAlignment(buttons, Qt::AlignHCenter);

    auto* sample = new QPushButton(copy(quenbar::CopyKey::exploreSample), this);
    sample->setObjectName(QStringLiteral("exploreSample"));
    // Adds room around the label whatever its length in the current language: a hint of 120 by 24
    // gives a minimum of 140 by 32.
    sample->setMinimumSize(sample->sizeHint() + QSize(20, 8));
    sample->setEnabled(!model.importing());
    connect(sample, &QPushButton::clicked, this, [&model] { model.openSampleBook(); });
    // Follows the model after the first read above, so a second sample can't be asked for from
    // here while an import runs.
    connect(&model, &LibraryModel::importingChanged, sample, [sample, &model] { sample->setEnabled(!model.importing()); });
    column->addWidget(sample, 0, Qt::AlignHCenter);

    // Without an account workspace the note says the books stay on this computer. The choice is
    // made once, so a later change of account shows only in a newly built view.
    const AccountWorkspace* account = model.accountWorkspace();
    auto* note = new QLabel(account && account->usingCloud() ? uiText("Projects created here sync to your Quenbar web library.")
                                                             : uiText("Your books stay on this computer."),
                            this);
    note->setObjectName(QStringLiteral("note"));
    note->setFont(Type::caption());
    column->addWidget(note, 0, Qt::AlignHCenter);

    followTheme(this, [=, this] {
        const Palette& colors = currentPalette();
        setTextColor(mark, colors.accent);
        setTextColor(title, colors.ink);
        setTextColor(body, colors.muted);
        setTextColor(note, colors.muted);
        // The icon carries its colour with it, so it is drawn again from the button's present
        // label colour.
        newBook->setIcon(icons::icon(QStringLiteral("plus"), newBook->currentLook().label, 14));
        update();
    });
}

void EmptyLibraryView::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in on each side, so the one-pixel border lies on whole pixels and inside the
    // widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, colors.surface);
    painter.setPen(QPen(colors.border, 1));
    painter.drawPath(shape);
}
