/*
 * Builds a column once, in its constructor: an import button, then for each stored version a
 * heading line with a flat button per chapter change. A press on a change asks the library for
 * that chapter's comparison and emits it, or emits the error's text when the call throws; what
 * happens next is up to the connected owner. The rows are read once, so showing a later version
 * takes a new widget.
 */
#include "editorial/EditorialRevisions.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"

EditorialRevisions::EditorialRevisions(std::shared_ptr<quenbar::bindings::BookLibrary> library,
                                       const quenbar::ReviewHeader& header, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    auto* import = new QPushButton(uiText("Import revision"), this);
    // Signal to signal: the press is passed on as it is.
    connect(import, &QPushButton::clicked, this, &EditorialRevisions::importRevision);
    column->addWidget(import, 0, Qt::AlignLeft);
    // Declared outside the try so that a failed read leaves it empty and the import button stays
    // usable.
    std::vector<quenbar::RevisionRow> rows;
    try {
        rows = library->editorialVersions(header.projectId);
    } catch (const std::exception&) {
    }
    const std::string project = header.projectId;
    for (const auto& row : rows) {
        auto* line = new QLabel(QString::fromStdString(row.versionLine), this);
        line->setFont(Type::headline());
        column->addWidget(line);
        for (const auto& change : row.changes) {
            auto* button = new QPushButton(QString::fromStdString(change.line), this);
            button->setFlat(true);
            // The captures are copies because the loop variables and the header reference do not
            // outlive the constructor; the shared pointer keeps the library alive for later
            // presses.
            connect(button, &QPushButton::clicked, this,
                    [this, library, project, ordinal = row.ordinal, chapter = change.chapterId] {
                        try {
                            emit compared(library->editorialVersionCompareFindings(project, ordinal, chapter));
                        } catch (const std::exception& error) {
                            emit failed(QString::fromUtf8(error.what()));
                        }
                    });
            column->addWidget(button, 0, Qt::AlignLeft);
        }
    }
}
