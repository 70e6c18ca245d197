/*
 * Shows one book as a card and turns clicks on it into calls to the library model. The helpers
 * supply cached symbols, text cut to a few lines and the wording for location and backup; the
 * constructor arranges them once from the data it's given. Nothing here reads that data again, so
 * a changed book needs a new card. Colours are pushed into the parts by a theme callback at the
 * end of the constructor. The title button and a click on the card both lead to open(), and both
 * menus are filled by the same function.
 */
#include "library_screens/LibraryBookCard.h"

#include "library/AccountWorkspace.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTextLayout>

#include <cmath>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/BookTile.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "text/UiText.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont serif(int pixelSize) {
    // Without Georgia the font system picks another serif face.
    QFont font(QStringLiteral("Georgia"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}


// Every card draws the same few symbols in the same colours: draw each once.
QPixmap symbolPixmap(const QString& symbol, const QColor& color, int pixelSize, qreal devicePixelRatio) {
    // Whatever changes the picture has to be in the key. A theme change brings a new colour and so
    // a new entry, and an entry the cache has thrown out is simply drawn again.
    const QString key = QStringLiteral("quenbar-card-symbol/%1/%2/%3/%4")
                            .arg(symbol)
                            .arg(color.rgba())
                            .arg(pixelSize)
                            .arg(devicePixelRatio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = icons::pixmap(symbol, color, pixelSize, devicePixelRatio);
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

QIcon symbolIcon(const QString& symbol, const QColor& color, int pixelSize) {
    QIcon result;
    // One picture for ordinary screens and one for double density, so that the icon needn't be
    // scaled up and blurred.
    result.addPixmap(symbolPixmap(symbol, color, pixelSize, 1.0));
    result.addPixmap(symbolPixmap(symbol, color, pixelSize, 2.0));
    return result;
}

QLabel* textLabel(const QString& text, const QFont& font, bool wrap, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // Titles and descriptions are the writer's own words: without this, Qt could take something
    // that looks like markup for rich text and format it.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

// Wrapped text of at most a few lines; the last one shown ends in an ellipsis
// when more would follow.
class ClampedText : public QWidget {
public:
    ClampedText(const QString& text, const QFont& font, int maxLines, QWidget* parent)
        : QWidget(parent), text_(text), maxLines_(maxLines) {
        setFont(font);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Layouts ask for heightForWidth() only when the policy says so; otherwise the wrapped
        // lines would get a height that ignores the width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // Rounded up, so that the last line isn't cut: two lines of 17.4 make 34.8, which becomes 35.
    int heightForWidth(int width) const override { return int(std::ceil(lines(width).height)); }
    QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(text_), heightForWidth(width())}; }
    // A minimum width of zero lets the card get narrower than its text, which then wraps or ends
    // in an ellipsis.
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font()).height()}; }

protected:
    void changeEvent(QEvent* event) override {
        // The cached layout is checked against the width alone, so a new font has to clear it
        // here.
        if (event->type() == QEvent::FontChange) laid_.reset();
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(color_);
        painter.setFont(font());
        // The writer's own text reads in its own direction; its lines keep to the window's leading edge.
        QTextOption option(Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
        // For right-to-left text Qt would swap left and right alignment. The absolute flag above
        // prevents that, so a Hebrew title in a left-to-right window keeps to the left edge.
        option.setTextDirection(ownDirection());
        // The lines were broken in layOut(); breaking them a second time here could push words out
        // of the one-line rectangle.
        option.setWrapMode(QTextOption::NoWrap);
        const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
        // The stored origin is a baseline, while the rectangle needs the top of the line, hence
        // the ascent taken off. With an ascent of 14 and a spacing of 18, baselines at 14 and 32
        // give tops at 0 and 18.
        for (const auto& [origin, text] : lines(width()).texts)
            painter.drawText(QRectF(0, origin.y() - QFontMetricsF(font()).ascent(), width(), lineHeight), text, option);
    }

private:
    struct Laid {
        std::vector<std::pair<QPointF, QString>> texts;
        qreal height = 0;
    };
    // Laid out once per width: layouts ask the height for the same width many times over.
    const Laid& lines(int width) const {
        // The text and the line limit don't change after construction, so width and font are all
        // the layout depends on. The cache is mutable because the const size queries fill it.
        if (!laid_ || laidWidth_ != width) {
            laid_ = layOut(width);
            laidWidth_ = width;
        }
        return *laid_;
    }

    Laid layOut(int width) const {
        Laid laid;
        const QFontMetricsF metrics(font());
        QTextLayout layout(text_, font());
        QTextOption option;
        option.setTextDirection(ownDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        for (int n = 0; n < maxLines_; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // Before the first layout the width can be zero, so at least one pixel is given; the
            // elision below does the same.
            line.setLineWidth(std::max(1, width));
            QString text = text_.mid(line.textStart(), line.textLength());
            // Tells whether text remains after this line. With two lines allowed, 60 characters
            // and a second line covering 25 to 48, 48 is less than 60, so that line is made again
            // from character 25 to the end of the text and shortened to fit. Cutting only the
            // characters up to 48 would give no ellipsis, because they fit already.
            const bool more = line.textStart() + line.textLength() < text_.size();
            if (n == maxLines_ - 1 && more)
                text = metrics.elidedText(text_.mid(line.textStart()), Qt::ElideRight, std::max(1, width));
            // The space at which a line was broken still belongs to it, so it is trimmed off
            // before drawing.
            laid.texts.emplace_back(QPointF(0, laid.height + metrics.ascent()), text.trimmed());
            laid.height += metrics.lineSpacing();
        }
        layout.endLayout();
        // With no line laid out, the widget keeps the height of one line instead of shrinking to
        // nothing.
        if (laid.texts.empty()) laid.height = metrics.lineSpacing();
        return laid;
    }

    // Taken from the text itself, not from the interface, since a book can be in another language
    // than the program.
    Qt::LayoutDirection ownDirection() const { return text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight; }

    QString text_;
    int maxLines_;
    QColor color_;
    mutable std::optional<Laid> laid_;
    mutable int laidWidth_ = 0;
};

// A rounded fill behind its content, in a palette colour.
class RoundedFill : public QWidget {
public:
    RoundedFill(qreal radius, QWidget* parent) : QWidget(parent), radius_(radius) {}
    void setFill(const QColor& color) {
        fill_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A fill without a border needs no half-pixel inset, unlike the outline in the card's own
        // paintEvent().
        shape.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.fillPath(shape, fill_);
    }

private:
    qreal radius_;
    QColor fill_;
};

// Both members point to string literals, so the struct can be returned freely. The text is still
// untranslated; the card puts it through uiText().
struct Location {
    const char* text;
    const char* symbol;
};

// First match wins; outside the account's library every book is on this computer.
Location location(std::optional<bool> onWeb, bool conflict, bool isSample) {
    if (!onWeb) return {QB_TEXT("On this computer"), "laptopcomputer"};
    // A conflict is told before the web state, so a book that is on the web and in conflict reads
    // as needing review. Further down, a sample that isn't on the web is kept from being called an
    // account draft.
    if (conflict) return {QB_TEXT("Sync needs review"), "exclamationmark.arrow.triangle.2.circlepath"};
    if (*onWeb) return {QB_TEXT("On this computer and the web"), "icloud"};
    if (isSample) return {QB_TEXT("On this computer"), "laptopcomputer"};
    return {QB_TEXT("Account draft on this computer"), "laptopcomputer"};
}

}  // namespace

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, const QFont& font, QWidget* parent)
    : QWidget(parent), symbol_(symbol), font_(font), icon_(new QLabel(this)), text_(new QLabel(text, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    text_->setFont(font);
    text_->setTextFormat(Qt::PlainText);
    // A symbol the icon table does not know leaves no gap.
    icon_->setVisible(!icons::ligature(symbol).isEmpty());
    row->addWidget(icon_);
    row->addWidget(text_);
    row->addStretch();
    // A starting colour from the widget's palette; the owner sets its own once it knows the theme.
    setColor(palette().color(QPalette::WindowText));
}

void SymbolLabel::setColor(const QColor& color) {
    // The symbol is as tall as a line of the label's font, so the two match at any text size. Its
    // colour is drawn in, so it is made anew at each call.
    const int size = QFontMetrics(font_).height();
    icon_->setPixmap(symbolPixmap(symbol_, color, size, devicePixelRatioF()));
    setTextColor(text_, color);
}

QString SymbolLabel::text() const { return text_->text(); }

namespace {

struct BackupText {
    QString text;
    const char* symbol;
    QString help;
};

BackupText backupText(const LibraryModel::BookBackupStatus& status) {
    using Kind = LibraryModel::BookBackupStatus::Kind;
    switch (status.kind) {
    case Kind::included: {
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(status.dateMs);
        const QLocale locale;
        // The label has room for the day alone; the year and the time go into the tooltip.
        const QString day = locale.toString(date.date(), QStringLiteral("MMM d"));
        const QString full = locale.toString(date.date(), QStringLiteral("MMM d, yyyy")) + " " +
                             locale.toString(date.time(), QLocale::ShortFormat);
        return {uiFormat("Backup copy · {date}", {{"date", day}}), "externaldrive.badge.checkmark",
                uiFormat("The last checked local backup contains this book as of {date}.", {{"date", full}})};
    }
    case Kind::unchecked: return {uiText("Backup status unchecked"), "externaldrive", {}};
    case Kind::noLocalBackup: return {uiText("No local backup found"), "externaldrive", {}};
    case Kind::outsideLatest: return {uiText("Outside latest local backup"), "externaldrive", {}};
    }
    // A kind without a case above gives empty texts and a null symbol.
    return {};
}

}  // namespace

BookBackupLabel::BookBackupLabel(const LibraryModel::BookBackupStatus& status, const QFont& font, QWidget* parent)
    : SymbolLabel(backupText(status).symbol, backupText(status).text, font, parent) {
    setToolTip(backupText(status).help);
}

// The entries keep copies of the id or the book, so the summary passed in may go away while the
// menu lives on. Rename and delete only raise a dialog here; nothing is changed until that is
// answered. With the model as the receiver, an entry does nothing once the model is gone.
void BookActions::fill(QMenu& menu, LibraryModel& model, const quenbar::ProjectSummary& book) {
    LibraryModel* target = &model;
    menu.addAction(qs(quenbar::bindings::copyText(quenbar::CopyKey::projectSettings)), target,
                   [target, id = book.id] { target->setBookForm(LibraryModel::BookForm::settings(id)); });
    menu.addAction(uiText("Rename…"), target, [target, book] { target->presentDialog(LibraryModel::RenameBook{book}); });
    menu.addAction(uiText("Export…"), target, [target, id = book.id] { target->setExportID(id); });
    menu.addSeparator();
    menu.addAction(uiText("Delete…"), target, [target, book] { target->presentDialog(LibraryModel::DeleteBook{book}); });
}

LibraryBookCard::LibraryBookCard(LibraryModel& model, const quenbar::BookCard& card, std::optional<bool> onWeb,
                                 QWidget* parent)
    : QWidget(parent), model_(model), card_(card), onWeb_(onWeb) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    const auto& book = card_.book;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::even(Space::l));
    column->setSpacing(14);

    // Title row: tile, title and details, the actions menu.
    auto* titleRow = new QWidget(this);
    // The fixed height keeps the rows below at the same level whether the title takes one line or
    // two.
    titleRow->setFixedHeight(64);
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(Space::m);
    auto* tile = new BookTile(qs(book.id), qs(book.title), 44, titleRow);
    titleLayout->addWidget(tile, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    // A tool button doesn't wrap its text, so it is left without any and a ClampedText inside it
    // shows the title. The accessible name gives screen readers what the button itself no longer
    // says.
    auto* title = new QToolButton(titleRow);
    title->setObjectName(QStringLiteral("title"));
    title->setAutoRaise(true);
    title->setFont(serif(17));
    title->setAccessibleName(uiFormat("Open {title}", {{"title", qs(book.title)}}));
    title->setCursor(Qt::PointingHandCursor);
    title->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    auto* titleText = new ClampedText(qs(book.title), serif(17), 2, title);
    // Lets clicks pass through to the button underneath, which would otherwise miss those that
    // land on the words.
    titleText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* titleTextLayout = new QHBoxLayout(title);
    titleTextLayout->setContentsMargins(0, 0, 0, 0);
    titleTextLayout->addWidget(titleText);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The button has no text of its own to measure, so it is held to the height of one title line
    // at least.
    title->setMinimumHeight(QFontMetrics(serif(17)).lineSpacing());
    connect(title, &QToolButton::clicked, this, &LibraryBookCard::open);
    names->addWidget(title);
    auto* details = textLabel(qs(card_.details), Type::body(), false, titleRow);
    details->setObjectName(QStringLiteral("details"));
    names->addWidget(details);
    names->addStretch();
    titleLayout->addLayout(names, 1);
    auto* actions = new QToolButton(titleRow);
    actions->setObjectName(QStringLiteral("bookActions"));
    actions->setAutoRaise(true);
    actions->setPopupMode(QToolButton::InstantPopup);
    actions->setToolTip(uiText("Book actions"));
    actions->setAccessibleName(uiText("Book actions"));
    actions->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; }"
                                          "QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(actions);
    BookActions::fill(*menu, model_, book);
    actions->setMenu(menu);
    titleLayout->addWidget(actions, 0, Qt::AlignTop);
    column->addWidget(titleRow);

    // Where the book lives and whether the last checked backup holds it.
    auto* status = new QVBoxLayout;
    status->setSpacing(5);
    const AccountWorkspace* account = model_.accountWorkspace();
    // Without an account workspace no conflict is looked up, and the book counts as having none.
    const Location where = location(onWeb_, account && account->conflicts().count(book.id), book.isSample);
    auto* place = new SymbolLabel(where.symbol, uiText(where.text), Type::caption(), this);
    place->setObjectName(QStringLiteral("location"));
    status->addWidget(place);
    auto* backup = new BookBackupLabel(model_.backupStatus(book.id), Type::caption(), this);
    backup->setObjectName(QStringLiteral("backup"));
    status->addWidget(backup);
    column->addLayout(status);

    // Stays null for a book without a description, and the theme callback checks for that; the
    // same goes for the hint.
    ClampedText* description = nullptr;
    if (card_.description) {
        description = new ClampedText(qs(*card_.description), Type::body(), 2, this);
        description->setObjectName(QStringLiteral("description"));
        column->addWidget(description);
    }
    QLabel* hint = nullptr;
    // The sample label takes the place of the start hint when both are there; with neither, no row
    // is added.
    if (const auto& text = card_.sampleLabel ? card_.sampleLabel : card_.startHint) {
        hint = textLabel(qs(*text), Type::caption(), true, this);
        hint->setObjectName(QStringLiteral("hint"));
        column->addWidget(hint);
    }

    auto* chip = new RoundedFill(8, this);
    auto* chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(10, 7, 10, 7);
    auto* edited = new SymbolLabel(QStringLiteral("clock"), qs(card_.edited), Type::caption(), chip);
    edited->setObjectName(QStringLiteral("edited"));
    chipLayout->addWidget(edited);
    column->addWidget(chip);
    // Takes up the spare height, so the rows stay together at the top when the card is made taller
    // than it needs.
    column->addStretch();

    // The widget pointers are copied into the callback, as the locals are gone when it runs on a
    // later theme change. The actions icon is made again because its colour is part of the
    // picture.
    followTheme(this, [=, this] {
        const Palette& colors = currentPalette();
        titleText->setColor(colors.ink);
        setTextColor(details, colors.muted);
        actions->setIcon(symbolIcon(QStringLiteral("ellipsis"), colors.muted, 18));
        place->setColor(colors.muted);
        backup->setColor(colors.muted);
        if (description) description->setColor(colors.ink);
        if (hint) setTextColor(hint, colors.ink);
        edited->setColor(colors.muted);
        chip->setFill(colors.bgSunken);
        update();
    });
}

void LibraryBookCard::open() { model_.selectBook(card_.book.id); }

void LibraryBookCard::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, colors.surface);
    // The enter and leave handlers set hovering_ and ask for a repaint, which is when the stronger
    // border appears or goes.
    painter.setPen(QPen(hovering_ ? colors.borderStrong : colors.border, 1));
    painter.drawPath(shape);
}

void LibraryBookCard::mouseReleaseEvent(QMouseEvent* event) {
    // Opens on release and only inside the card, so a press that is dragged off and let go
    // elsewhere does nothing. Other buttons are ignored, which leaves the right one to the context
    // menu.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void LibraryBookCard::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void LibraryBookCard::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

void LibraryBookCard::contextMenuEvent(QContextMenuEvent* event) {
    // Made afresh for each request and gone when the function ends; exec() returns only once the
    // menu has closed.
    QMenu menu(this);
    BookActions::fill(menu, model_, card_.book);
    menu.exec(event->globalPos());
}
