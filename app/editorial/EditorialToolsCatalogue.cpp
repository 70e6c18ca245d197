/*
 * Builds a page for browsing, once, in the constructor: a row for each workflow, a button that
 * opens the editor without a pin id, and a folded description for each tool the library lists as
 * free. The workflow buttons lead to openWorkflowEditor, whose form reports a save that is passed
 * on as changed. No code here rebuilds the rows after a save, so they show what was stored at
 * construction until the owner replaces the widget.
 */
#include "editorial/EditorialToolsCatalogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/DisclosureGroup.h"
#include "editorial/EditorWorkflowForm.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"

EditorialToolsCatalogue::EditorialToolsCatalogue(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    // A failed read costs the workflow rows alone; the save button and the tools are built after
    // the catch.
    try {
        const auto workflows = model_.library()->editorialCatalogWorkflows("", false);
        auto cards = workflows.saved;
        cards.insert(cards.end(), workflows.starters.begin(), workflows.starters.end());
        for (const auto& card : cards) {
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(QString::fromStdString(card.name), this));
            auto* duplicate = new QPushButton(uiText("Duplicate"), this);
            // The pin id is copied, since card refers into a local vector that is gone by the time
            // of a click.
            connect(duplicate, &QPushButton::clicked, this, [this, pin = card.pinId] { openWorkflowEditor(pin, true); });
            row->addWidget(duplicate);
            if (card.templateId) {
                auto* edit = new QPushButton(uiText("Edit workflow"), this);
                connect(edit, &QPushButton::clicked, this, [this, pin = card.pinId] { openWorkflowEditor(pin, false); });
                row->addWidget(edit);
            }
            row->addStretch(1);
            column->addLayout(row);
        }
    } catch (const std::exception&) {
    }
    auto* save = new QPushButton(uiText("Save a workflow"), this);
    connect(save, &QPushButton::clicked, this, [this] { openWorkflowEditor({}, false); });
    column->addWidget(save, 0, Qt::AlignLeft);
    const auto tools = quenbar::bindings::editorialToolLibrary(quenbar::ToolFilter::free, "all", "", std::nullopt);
    for (const auto& tool : tools.tools) {
        auto* description = new QLabel(QString::fromStdString(tool.description));
        description->setWordWrap(true);
        column->addWidget(new DisclosureGroup(QString::fromStdString(tool.label).replace(u'&', QStringLiteral("&&")), description, this));
    }
}

void EditorialToolsCatalogue::openWorkflowEditor(const std::string& pinId, bool duplicate) {
    auto* form = EditorWorkflowForm::forPin(model_.library(), "en", pinId, duplicate, this);
    // No form means there is nothing to open, and the click ends without a message.
    if (!form) return;
    connect(form, &EditorWorkflowForm::saved, this, &EditorialToolsCatalogue::changed);
    form->open();
}
