#include "controls/DeleteConfirmation.h"

#include <QPushButton>

#include "text/UiText.h"

QMessageBox* openDeleteConfirmation(QWidget* parent, const QString& question, std::function<void()> confirmed) {
    auto* box = new QMessageBox(QMessageBox::Warning, question, QString(), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("confirm-delete"));
    box->addButton(uiText("Cancel"), QMessageBox::RejectRole);
    QPushButton* remove = box->addButton(uiText("Delete"), QMessageBox::DestructiveRole);
    QObject::connect(remove, &QAbstractButton::clicked, box, std::move(confirmed));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}
