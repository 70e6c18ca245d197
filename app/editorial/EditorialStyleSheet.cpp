/*
 * Lists a manuscript's style rules as flat buttons under an add button, and holds the routine that
 * stores a single rule. Each press hands a rule to the edit callback; the widget neither edits nor
 * saves. The list is read once in the constructor, so a saved rule shows after the widget is built
 * again.
 */
#include "editorial/EditorialStyleSheet.h"

#include <algorithm>

#include <QPushButton>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/LeadingEdge.h"
#include "text/UiText.h"
#include "theme/Spacing.h"

EditorialStyleSheet::EditorialStyleSheet(std::shared_ptr<LibraryModel::Library> library,
                                         const quenbar::ReviewHeader& header,
                                         std::function<void(const quenbar::StyleRule&)> edit, QWidget* parent)
    : QWidget(parent), edit_(std::move(edit)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    auto* add = new QPushButton(uiText("Add style rule"), this);
    connect(add, &QPushButton::clicked, this, [this] {
        // The starting rule is fetched at the press, so each new form gets its own.
        if (edit_) edit_(quenbar::bindings::editorialStyleRules());
    });
    column->addWidget(add, 0, Qt::AlignLeft);
    // Stays empty when the read throws, leaving the add button alone.
    std::vector<quenbar::StyleRule> rules;
    try {
        rules = library->editorialHouseStyleSheet(header.projectId);
    } catch (const std::exception&) {
    }
    for (const auto& rule : rules) {
        auto* button = new QPushButton(QString::fromStdString(rule.term) + QStringLiteral(" \u2192 ") +
                                           QString::fromStdString(rule.preferred),
                                       this);
        button->setFlat(true);
        alignToLeadingEdge(button);
        // Captures a copy of the rule, since the list is local to the constructor.
        connect(button, &QPushButton::clicked, this, [this, rule] {
            if (edit_) edit_(rule);
        });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
}

void EditorialStyleSheet::saveStyleRule(LibraryModel::Library& library, const std::string& project,
                                        const quenbar::StyleRule& rule) {
    // The library stores the list as a whole, so it is read, changed and written back. If this
    // read throws, nothing is written.
    std::vector<quenbar::StyleRule> rules = library.editorialHouseStyleSheet(project);
    // With ids a, b, c, saving b gives a, c, b; an id not in the list is simply added.
    rules.erase(std::remove_if(rules.begin(), rules.end(), [&](const auto& r) { return r.id == rule.id; }), rules.end());
    rules.push_back(rule);
    library.editorialHouseStyleSave(project, rules);
}
