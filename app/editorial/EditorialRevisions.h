#pragma once
// The Revisions section of a review: the client versions taken in, each chapter
// change a button that opens that chapter's comparison.

#include <memory>

#include <QWidget>

#include <quenbar/bindings.h>

class EditorialRevisions : public QWidget {
    Q_OBJECT
public:
    EditorialRevisions(std::shared_ptr<quenbar::bindings::BookLibrary> library, const quenbar::ReviewHeader& header,
                       QWidget* parent = nullptr);

signals:
    void importRevision();
    void compared(const quenbar::ChapterComparison& comparison);
    void failed(const QString& message);
};
