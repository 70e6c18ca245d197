#include "chapters/ChapterSidebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/ChapterListModel.h"
#include "chapters/ChapterRows.h"
#include "chapters/ChapterStyle.h"
#include "theme/Icons.h"
#include "controls/Overline.h"
#include "controls/ProgressBar.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

SidebarFooter::SidebarFooter(ChapterListModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedHeight(38);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 0, 14, 0);
    content_ = new QWidget(this);
    outer->addWidget(content_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xs);
    auto* line = new QHBoxLayout;
    line->setSpacing(Space::s);
    book_ = new QLabel(ChapterListTexts::shared().book, content_);
    book_->setFont(Type::caption());
    bookLabel_ = new QLabel(content_);
    bookLabel_->setFont(Type::caption());
    line->addWidget(book_);
    line->addStretch(1);
    line->addWidget(bookLabel_);
    column->addLayout(line);
    bar_ = new ProgressBar(0, &Palette::accent, &Palette::border, 3, content_);
    column->addWidget(bar_);
    connect(&model_, &ChapterListModel::listChanged, this, &SidebarFooter::refresh);
    followTheme(this, [this] { refresh(); });
}

void SidebarFooter::refresh() {
    const auto& list = model_.list();
    content_->setVisible(list.has_value());
    if (!list) {
        setAccessibleName({});
        update();
        return;
    }
    const Palette& colors = currentPalette();
    setTextColor(book_, colors.ink2);
    setTextColor(bookLabel_, colors.muted);
    bookLabel_->setText(QString::fromStdString(list->bookLabel));
    bar_->setVisible(list->bookProgress.has_value());
    if (list->bookProgress) bar_->setFraction(*list->bookProgress);
    setAccessibleName(book_->text() + QStringLiteral(" ") + bookLabel_->text());
    update();
}

void SidebarFooter::paintEvent(QPaintEvent*) {
    // No list, no footer: not even its rule.
    if (!model_.list()) return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), currentPalette().border);
}

ChapterSidebar::ChapterSidebar(ChapterListModel& model, ChapterSidebarHost host, QWidget* parent)
    : QWidget(parent), host_(std::move(host)) {
    setFixedWidth(250);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(14, 10, 8, 4);
    line->setSpacing(0);
    const auto& texts = ChapterListTexts::shared();
    line->addWidget(new Overline(texts.chapters, header));
    line->addStretch(1);
    add_ = new StyledButton(ButtonKind::quiet, QString(), header);
    add_->setToolTip(texts.addChapter);
    add_->setAccessibleName(texts.addChapter);
    add_->setIconSize(QSize(14, 14));
    line->addWidget(add_);
    column->addWidget(header);

    rows_ = new ChapterRows(model, host_, this);
    column->addWidget(rows_, 1);
    footer_ = new SidebarFooter(model, this);
    column->addWidget(footer_);

    connect(add_, &QAbstractButton::clicked, this, [this] { host_.addChapter(); });
    followTheme(this, [this] {
        add_->setIcon(icons::icon(QStringLiteral("plus"), currentPalette().ink2, 14));
        update();
    });
}

void ChapterSidebar::selectionChanged() { rows_->selectionChanged(); }

void ChapterSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), currentPalette().bgSunken);
}
