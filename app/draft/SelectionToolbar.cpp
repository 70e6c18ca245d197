/*
 * Builds a row of quiet buttons that act on the text selected in a prose editor, and works out
 * where that row goes beside the selection. The buttons for rewriting, copilot and look-up pass
 * the stored model and view on to static functions, which take what they need as arguments and so
 * also work without a toolbar. Those functions read the selection at the moment of the click, not
 * when the bar was placed. Placement comes in two independent parts: a top edge, which may be
 * missing, and a left edge, which is always a number.
 */
#include "draft/SelectionToolbar.h"

#include <algorithm>

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "bible/DraftReferencePanel.h"
#include "controls/ButtonStyles.h"
#include "draft/CopilotSheet.h"
#include "library/LibraryModel.h"
#include "ProseTextView.h"
#include "text/UiText.h"
#include "theme/ControlColors.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "writing_ai/RewritePassage.h"
#include "writing_ai_service/WritingConnection.h"

SelectionToolbar::SelectionToolbar(LibraryModel& model, quenbar::editor::ProseTextView* view, QWidget* parent)
    : QFrame(parent), model_(model), view_(view) {
    setObjectName("selectionToolbar");
    // The same constant goes into toolbarTop, so the height drawn and the height reckoned with
    // stay equal.
    setFixedHeight(barHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 0, 3, 0);
    row->setSpacing(Space::hairline);
    auto* comment = new StyledButton(ButtonKind::quiet, uiText("Comment"), this);
    comment->setObjectName(QStringLiteral("comment"));
    comment->setAccessibleName(uiText("Add comment"));
    // This button asks the model for the editor of the key window and does nothing when there is
    // none; the other three work on the view given to the constructor.
    connect(comment, &StyledButton::clicked, this, [] {
        if (quenbar::editor::ProseTextView* editor = LibraryModel::keyWindowEditor()) editor->promptForComment();
    });
    row->addWidget(comment, 0, Qt::AlignVCenter);
    // The label colour is drawn into the icon itself, so a theme change needs a newly made icon.
    followTheme(comment, [comment] { comment->setIcon(icons::icon(QStringLiteral("text.bubble"), comment->currentLook().label, 14)); });
    auto* rewrite = new StyledButton(ButtonKind::quiet, uiText("Rewrite"), this);
    rewrite->setObjectName(QStringLiteral("rewrite"));
    rewrite->setAccessibleName(uiText("Rewrite selection"));
    connect(rewrite, &StyledButton::clicked, this, [this] { openRewrite(model_, view_, window()); });
    row->addWidget(rewrite, 0, Qt::AlignVCenter);
    followTheme(rewrite, [rewrite] { rewrite->setIcon(icons::icon(QStringLiteral("sparkles"), rewrite->currentLook().label, 14)); });
    auto* copilot = new StyledButton(ButtonKind::quiet, uiText("Copilot"), this);
    copilot->setObjectName(QStringLiteral("copilot"));
    copilot->setAccessibleName(uiText("Ask Copilot about selection"));
    connect(copilot, &StyledButton::clicked, this, [this] { openCopilot(model_, view_, window()); });
    row->addWidget(copilot, 0, Qt::AlignVCenter);
    followTheme(copilot, [copilot] { copilot->setIcon(icons::icon(QStringLiteral("sparkles"), copilot->currentLook().label, 14)); });
    lookUp_ = new StyledButton(ButtonKind::quiet, uiText("Look up"), this);
    lookUp_->setAccessibleName(uiText("Look up selection in story bible"));
    connect(lookUp_, &StyledButton::clicked, this, [this] { openLookUp(model_, view_, lookUp_); });
    row->addWidget(lookUp_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A shadow lifts the bar off the line of text it covers.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(Space::m);
    shadow->setOffset(0, Space::hairline);
    setGraphicsEffect(shadow);
    followTheme(this, [this, shadow] {
        // The shadow is black in both looks, but stronger on a dark ground: a background lightness
        // of 127 gives alpha 150, and 128 gives 60.
        shadow->setColor(QColor(0, 0, 0, currentPalette().bg.lightness() < 128 ? 150 : 60));
        lookUp_->setIcon(icons::icon(QStringLiteral("book"), lookUp_->currentLook().label, 14));
        update();
    });
}

void SelectionToolbar::openRewrite(LibraryModel& model, quenbar::editor::ProseTextView* view, QWidget* window) {
    // Readiness is checked before the selection, so the settings open even when nothing is
    // selected.
    if (!model.writingAI().configuration().isReady()) {
        model.setShowAISettings(true);
        return;
    }
    const auto passage = SelectedPassage::fromSelection(model, view);
    if (!passage) return;
    auto* sheet = new RewritePassage(*passage, model, window);
    // open() returns at once, so the sheet has to outlive this function and frees itself on
    // closing; without the attribute a closed sheet would stay until its parent window goes.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void SelectionToolbar::openCopilot(LibraryModel& model, quenbar::editor::ProseTextView* view, QWidget* window) {
    // The chat itself says when writing AI is not set up.
    const auto passage = SelectedPassage::fromSelection(model, view);
    if (passage) CopilotSheet::open(model, passage->words, window);
}

std::optional<qreal> SelectionToolbar::toolbarTop(const std::optional<quenbar::editor::ProseSelection>& selection) {
    if (!selection) return std::nullopt;
    // With the gap of 6 and the height of 28, a selection whose top is at 100 puts the bar at 66.
    // A top at 34 gives 0 and still counts as above; a top at 20 gives -14 and falls through to
    // the place below.
    const qreal above = selection->bounds.top() - gap - barHeight;
    if (above >= 0) return above;
    const qreal below = selection->bounds.bottom() + gap;
    // The whole bar must fit below: a selection ending at 40 gives 46, which needs a viewport at
    // least 74 high.
    if (selection->viewport.height() >= below + barHeight) return below;
    return std::nullopt;
}

qreal SelectionToolbar::barLeft(qreal centerX, qreal barWidth, qreal surfaceWidth) {
    // For a bar 200 wide on a surface of 600, a centre at 50 is held at 0, and a centre at 580
    // would give 480 but is cut to 400. On a surface of 150 the room is negative, so the bar
    // starts at 0 and runs over at the right end.
    qreal x = std::max<qreal>(0, centerX - barWidth / 2);
    const qreal room = surfaceWidth - barWidth;
    return room >= 0 ? std::min(x, room) : 0;
}

QString SelectionToolbar::lookUpWords(const quenbar::editor::ProseTextView* view) {
    if (!view) return {};
    const QTextCursor cursor = view->textCursor();
    // Start and end are in document order whichever way the selection was dragged, so the length
    // is not negative. A selection over the limit yields an empty string rather than its first 256
    // units.
    const int length = cursor.selectionEnd() - cursor.selectionStart();
    if (length < 1 || length > longestLookUp) return {};
    // Qt separates paragraphs in this text with U+2029, not with a newline.
    return cursor.selectedText();
}

void SelectionToolbar::openLookUp(LibraryModel& model, const quenbar::editor::ProseTextView* view, QWidget* anchor) {
    // Empty words still open the panel, so this also serves callers without a selection. The
    // anchor must not be null, as its window and position are read unconditionally.
    auto* panel = new DraftReferencePanel(model, lookUpWords(view).toStdString(), anchor->window());
    panel->move(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
    panel->show();
    panel->search()->setFocus();
}

void SelectionToolbar::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the middle of the 1-wide outline on pixel centres, so the straight
    // edges stay sharp and are not cut at the widget's border.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, colors.surfaceRaised);
    // Without an app theme object the outline takes its normal contrast.
    painter.setPen(QPen(ControlColors::of(colors, Theme::app() && Theme::app()->increasedContrast()).outline, 1));
    painter.drawPath(shape);
}
