/*
 * Edits a working copy of the workbench settings and stores it when Save is pressed. The
 * constructor loads the copy, and rebuild creates all the controls from it; each control writes
 * its value back into settings_ at once, through a reference or a member pointer. Changes that
 * alter the set of rows, such as moving a pin or resetting, change settings_ first and then
 * schedule another rebuild. Cancelling drops the copy, so nothing reaches the library before save.
 */
#include "editorial/EditorialWorkbenchForm.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/DisclosureGroup.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"

namespace {

// Makes a combo box bound to one enum field. The box keeps a reference to the field and writes to
// it on each choice, so the field must outlive the box; here the fields are members of settings_,
// and the boxes are children of the form.
template <typename E>
QComboBox* picker(const QString& label, std::initializer_list<std::pair<const char*, E>> choices, E& field,
                  QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setAccessibleName(label);
    for (const auto& [text, value] : choices) {
        // The enum travels as an int in the item data and is cast back on a choice, so the order
        // of the entries need not match the order of the enumerators.
        box->addItem(uiText(text), int(value));
        // The entry just added has index count() - 1. If no entry matches, the box stays on its
        // first one and the field keeps its value until the user picks something.
        if (value == field) box->setCurrentIndex(box->count() - 1);
    }
    QObject::connect(box, &QComboBox::activated, box, [box, &field] { field = E(box->currentData().toInt()); });
    return box;
}

}  // namespace

EditorialWorkbenchForm::EditorialWorkbenchForm(std::shared_ptr<Library> db, QWidget* parent)
    : Sheet(QString(), parent), db_(std::move(db)), settings_(quenbar::bindings::editorialDefaultWorkflow()) {
    // The sheet deletes itself on closing, so the opener must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(380);
    try {
        settings_ = db_->editorialCatalogSettings().settings;
    } catch (const std::exception&) {
        // The defaults stay; saving them stores the defaults.
    }
    layout()->setContentsMargins(Space::even(Space::xl));
    setCloseControl(uiText("Cancel"));
    auto* save = addActionButton(SheetAction::primary, uiText("Save"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &EditorialWorkbenchForm::save);
    rebuild();
}

void EditorialWorkbenchForm::rebuild() {
    // The old controls are deleted at once, not later, so a handler of one of them must not call
    // rebuild directly; they go through a zero timer. On the first call content_ is null and the
    // delete does nothing.
    delete content_;
    content_ = new QWidget(this);
    body()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    auto* form = new QFormLayout;
    using namespace quenbar;
    auto& s = settings_;
    form->addRow(uiText("Open manuscript to"),
                 picker<Landing>(uiText("Open manuscript to"),
                                 {{QB_TEXT("Read"), Landing::read}, {QB_TEXT("Overview"), Landing::overview}}, s.landing,
                                 content_));
    const auto toggle = [&](const char* label, bool& field) {
        auto* box = new QCheckBox(uiText(label), content_);
        box->setChecked(field);
        // Capturing field by reference binds to the settings_ member itself and not to the
        // lambda's parameter, so it stays valid after toggle returns.
        connect(box, &QCheckBox::toggled, this, [&field](bool on) { field = on; });
        form->addRow(QString(), box);
    };
    toggle(QB_TEXT("Show chapter list"), s.chapters);
    toggle(QB_TEXT("Show review panel"), s.inspector);
    form->addRow(uiText("Panel position"),
                 picker<PanelSide>(uiText("Panel position"),
                                   {{QB_TEXT("Start"), PanelSide::start}, {QB_TEXT("End"), PanelSide::end}},
                                   s.inspectorSide, content_));
    form->addRow(uiText("Panel width"),
                 picker<PanelWidth>(uiText("Panel width"),
                                    {{QB_TEXT("Compact"), PanelWidth::compact}, {QB_TEXT("Wide"), PanelWidth::wide}},
                                    s.inspectorWidth, content_));
    form->addRow(uiText("Reading width"),
                 picker<ReadingWidth>(uiText("Reading width"),
                                      {{QB_TEXT("Focused"), ReadingWidth::focused}, {QB_TEXT("Wide"), ReadingWidth::wide}},
                                      s.readingWidth, content_));
    form->addRow(uiText("Text size"),
                 picker<TextSize>(uiText("Text size"),
                                  {{QB_TEXT("Normal"), TextSize::normal}, {QB_TEXT("Large"), TextSize::large}},
                                  s.textSize, content_));
    form->addRow(uiText("Spacing"),
                 picker<Density>(uiText("Spacing"),
                                 {{QB_TEXT("Comfortable"), Density::comfortable}, {QB_TEXT("Compact"), Density::compact}},
                                 s.density, content_));
    column->addLayout(form);

    // The label is made anew on each rebuild, so the message lives in error_ and is put back from
    // there.
    auto* error = new QLabel(error_, content_);
    error->setObjectName(QStringLiteral("formError"));
    error->setWordWrap(true);
    error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error->setVisible(!error_.isEmpty());
    column->addWidget(error);

    // The member pointer tells addPins which of the two lists to show and change.
    addPins(column, QStringLiteral("Chapter shortcuts"), &WorkbenchSettings::chapterPins);
    addPins(column, QStringLiteral("Overview shortcuts"), &WorkbenchSettings::overviewPins);

    auto* reset = new QPushButton(uiText("Reset workspace"), content_);
    connect(reset, &QPushButton::clicked, this, [this] {
        // The assignment replaces the values inside settings_ and leaves the object in place, so
        // references held by the old controls stay valid until the rebuild. Nothing is stored
        // until Save.
        settings_ = bindings::editorialDefaultWorkflow();
        QTimer::singleShot(0, this, &EditorialWorkbenchForm::rebuild);
    });
    column->addWidget(reset, 0, Qt::AlignLeft);
}

// Lists one group of pins with buttons to move and remove them. The handlers hold the member
// pointer and an index or id, and look the list up again in settings_ when clicked.
void EditorialWorkbenchForm::addPins(QVBoxLayout* column, const QString& title,
                                     std::vector<std::string> quenbar::WorkbenchSettings::*pins) {
    auto* list = new QWidget(content_);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(Space::m, 0, 0, 0);
    auto& entries = settings_.*pins;
    if (entries.empty()) rows->addWidget(new QLabel(uiText("No shortcuts yet."), list));
    const int count = int(entries.size());
    for (int i = 0; i < count; ++i) {
        auto* line = new QHBoxLayout;
        QString name = QString::fromStdString(entries[i]);
        try {
            // An entry whose pin cannot be resolved, or whose lookup throws, is shown by its raw
            // id, so it can still be moved or removed.
            if (const auto launch = db_->editorialCatalogForSurface(entries[i])) name = QString::fromStdString(launch->name);
        } catch (const std::exception&) {
        }
        line->addWidget(new QLabel(name, list), 1);
        const auto button = [&](const char* text, bool enabled, auto action) {
            auto* b = new QPushButton(uiText(text), list);
            b->setEnabled(enabled);
            connect(b, &QPushButton::clicked, this, [this, action] {
                action();
                // The clicked button is itself a child of content_, so the rebuild must wait until
                // its handler has returned.
                QTimer::singleShot(0, this, &EditorialWorkbenchForm::rebuild);
            });
            line->addWidget(b);
        };
        // The enabled flags keep the swaps in range. With A, B, C, moving up at index 2 gives A,
        // C, B; index 0 cannot move up and index 2 cannot move down.
        button(QB_TEXT("Move up"), i > 0, [this, pins, i] { std::swap((settings_.*pins)[i], (settings_.*pins)[i - 1]); });
        button(QB_TEXT("Move down"), i + 1 < count,
               [this, pins, i] { std::swap((settings_.*pins)[i], (settings_.*pins)[i + 1]); });
        // Removal goes by value, so equal entries go together. The id is a copy because erase
        // shifts the elements of the vector while it compares.
        button(QB_TEXT("Remove"), true, [this, pins, pin = entries[i]] { std::erase(settings_.*pins, pin); });
        rows->addLayout(line);
    }
    // The titles are shown as they stand, not looked up.
    auto* group = new DisclosureGroup(title, list, content_);
    // The reference is to a member of the form, so the handler below can keep it and the fold
    // state survives the next rebuild.
    bool& open = pins == &quenbar::WorkbenchSettings::chapterPins ? chapterPinsOpen_ : overviewPinsOpen_;
    // The state is restored before the signal is connected, so restoring it does not count as a
    // change by the user.
    group->setExpanded(open);
    connect(group, &DisclosureGroup::expandedChanged, this, [&open](bool expanded) { open = expanded; });
    column->addWidget(group);
}

void EditorialWorkbenchForm::save() {
    try {
        db_->editorialCatalogSaveSettings(settings_);
    } catch (const std::exception& failure) {
        // The sheet stays open with the edited settings, and the rebuild brings the message into
        // view.
        error_ = QString::fromStdString(LibraryModel::errorMessage(failure));
        QTimer::singleShot(0, this, &EditorialWorkbenchForm::rebuild);
        return;
    }
    // saved goes out before accept, so a directly connected slot can still read settings() from
    // the living sheet.
    emit saved();
    accept();
}
