#include "draft/CopilotSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "text/Graphemes.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "writing_ai/BookCopilot.h"

CopilotSheet::CopilotSheet(LibraryModel& model, const QString& passage, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("copilot-sheet"));
    setWindowTitle(uiText("Copilot"));
    setMinimumSize(390, 350);
    resize(490, 500);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    if (!model.library() || !model.selectedBookID()) return;
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(uiText("Copilot"), this);
    title->setFont(Font::system(15, QFont::DemiBold));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // Escape closes a dialog already; Done says so.
    auto* done = new StyledButton(ButtonKind::secondary, uiText("Done"), this);
    connect(done, &StyledButton::clicked, this, &QDialog::reject);
    header->addWidget(done, 0, Qt::AlignVCenter);
    column->addLayout(header);
    copilot_ = new BookCopilot(model, *model.selectedBookID(),
                               firstGraphemes(passage, BookCopilot::longestPassage), this);
    column->addWidget(copilot_, 1);
    followTheme(this, [title] { setTextColor(title, currentPalette().ink); });
}

CopilotSheet* CopilotSheet::open(LibraryModel& model, const QString& passage, QWidget* window) {
    auto* sheet = new CopilotSheet(model, passage, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->QDialog::open();
    return sheet;
}
