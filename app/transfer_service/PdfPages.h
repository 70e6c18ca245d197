#pragma once
// The typeset pages in Qt's PDF view: one continuous column fitted to the width, each page
// a sheet with an edge on a darker desk, moved to a page or to the last line of the text
// on every navigation request.

#include <optional>

#include <QPdfSelection>
#include <QPdfView>
#include <QPointer>
#include <QString>

#include <QPdfDocument>

struct PreviewDestination {
    enum class Kind { page, ending };
    Kind kind = Kind::page;
    int page = 0;
};

// The last line of text on the page above a closing "\n{label}", or none.
std::optional<QPdfSelection> lastTextLineSelection(QPdfDocument& document, int page, const QString& label);

class PdfPages : public QPdfView {
    Q_OBJECT
public:
    explicit PdfPages(QWidget* parent = nullptr);

    // Shows the document and, when `navigation` is new for it, goes to the destination.
    void showDestination(QPdfDocument* document, PreviewDestination destination, int navigation,
                const std::optional<QString>& wordCountLabel);

    // Where a navigation went: the page and the point on it.
    // The page's rectangle in the viewport, from the view's own layout of the column.
    QRect pageRect(int page) const;

    int shownPage() const { return shownPage_; }
    QPointF shownLocation() const { return shownLocation_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void go(int page, QPointF location);

    int lastNavigation_ = -1;
    QPointer<QPdfDocument> lastDocument_;
    int shownPage_ = -1;
    QPointF shownLocation_;
};
