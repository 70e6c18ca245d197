/*
 * Edits the connection's writing configuration through a fixed-width sheet that keeps no copy of
 * it. A control's handler takes the current configuration, changes its own setting and passes the
 * result to write(); sync() then redraws the controls from what the connection holds. The rows
 * that depend on the service sit in a block of their own, which sync() has rebuilt when the
 * service, or the credit state shown for it, is no longer the one it was built for. Lists of local
 * models arrive later through callbacks, and a run number drops replies that a newer listing has
 * overtaken.
 */
#include "writing_ai/WritingAISettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "library/AccountWorkspace.h"
#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "controls/Sheet.h"
#include "platform/UrlOpener.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "library/LibraryModel.h"
#include "theme/TypeScale.h"
#include "writing_ai/VoiceLibrarySheet.h"

namespace {

// Used for the sheet's width, for the height worked out in sync() and for the test in
// buildCloudBlock() of whether two buttons fit on one line, so the three agree.
constexpr int sheetWidth = 500;

// The number travels as the combo box's item data into the configuration, and sync() finds the
// entry again by that number: a stored 800 shows "Balanced". If a number changes here, a
// configuration that still holds the old one matches no entry.
const struct {
    const char* label;
    int delay;
} delays[] = {{QB_TEXT("Quick"), 400}, {QB_TEXT("Balanced"), 800}, {QB_TEXT("Patient"), 1600}};

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(Type::footnote());
    alignToLeadingEdge(label);
    return label;
}

// Unlike a caption, this text can be selected with the mouse, so that a status or an error can be
// copied. It is not added to captions_, so restyle() leaves its colour alone.
QLabel* callout(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(Type::caption());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    alignToLeadingEdge(label);
    return label;
}

// A toggle whose label wraps within the sheet's width, as a long translation needs; a
// click on the label toggles it too.
class WrappingToggle : public QLabel {
public:
    // A check box draws its own text without wrapping, hence the separate label. The label does
    // not own the box; wrappingToggle() gives both the same parent row, so they go together.
    WrappingToggle(QCheckBox* box, const QString& text, QWidget* parent) : QLabel(text, parent), box_(box) {
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setBuddy(box_);
    }

protected:
    // Toggles on release and only inside the label, so a press that is dragged off the text before
    // release changes nothing. toggle() emits the box's toggled signal, so the handlers run just
    // as for a click on the box itself.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (box_->isEnabled() && rect().contains(event->position().toPoint())) box_->toggle();
        QLabel::mouseReleaseEvent(event);
    }

private:
    QCheckBox* box_;
};

// Returns the box, not the row, because callers connect to it and set its state. The box carries
// no text of its own, so the accessible name is what tells a screen reader its purpose.
QCheckBox* wrappingToggle(const QString& text, QWidget* parent, QBoxLayout* into) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::s);
    auto* box = new QCheckBox(row);
    box->setAccessibleName(text);
    line->addWidget(box, 0, Qt::AlignTop);
    line->addWidget(new WrappingToggle(box, text, row), 1);
    into->addWidget(row);
    return box;
}

// The field rows sit in separate forms as the service changes; one label width for all
// of them keeps their fields in one column.
QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Measures the translated labels, since the widest one differs by language. A new row label
    // has to join this list, or a longer text than these would push its own form's fields out of
    // the column.
    int widest = 0;
    for (const char* other : {QB_TEXT("Provider"), QB_TEXT("API key"), QB_TEXT("Model name"), QB_TEXT("Local port"),
                               QB_TEXT("Installed models"), QB_TEXT("Embedding model")})
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(uiText(other)));
    label->setMinimumWidth(widest);
    return label;
}

}  // namespace

WritingAISettings::WritingAISettings(WritingConnection& connection, QWidget* parent)
    : Sheet(uiText("Writing AI"), parent), connection_(connection) {
    setObjectName(QStringLiteral("writing-ai-settings"));
    setWindowTitle(uiText("Writing AI"));
    setFixedWidth(sheetWidth);

    QVBoxLayout* column = body();

    auto* form = new QVBoxLayout;
    form->setSpacing(Space::s);
    column->addLayout(form);

    enabled_ = new QCheckBox(uiText("Enable writing AI"), this);
    form->addWidget(enabled_);
    // The handlers read the configuration afresh at the moment of the change instead of capturing
    // one, so a setting changed elsewhere in the meantime is not written back with its old value.
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
        WritingConfiguration c = connection_.configuration();
        c.enabled = on;
        write(c);
    });

    auto* providerRow = new QFormLayout;
    provider_ = new QComboBox(this);
    provider_->setObjectName(QStringLiteral("provider"));
    for (const ModelService service : model_service::offered())
        provider_->addItem(model_service::title(service), int(service));
    providerRow->addRow(fieldLabel(uiText("Provider"), this), provider_);
    form->addLayout(providerRow);
    // activated comes only from the user's choice, unlike currentIndexChanged, so the index that
    // sync() sets does not count as choosing a service.
    connect(provider_, &QComboBox::activated, this, &WritingAISettings::chooseService);

    // A fixed place in the form for the service's block: a rebuilt block lands here, between the
    // provider and the model name, whatever rows follow.
    blockHost_ = new QVBoxLayout;
    form->addLayout(blockHost_);

    modelRow_ = new QWidget(this);
    auto* modelForm = new QFormLayout(modelRow_);
    modelForm->setContentsMargins(0, 0, 0, 0);
    model_ = new QLineEdit(modelRow_);
    model_->setObjectName(QStringLiteral("model-name"));
    modelForm->addRow(fieldLabel(uiText("Model name"), modelRow_), model_);
    form->addWidget(modelRow_);
    // textEdited is emitted for typing but not for setText(), so the text that sync() fills in is
    // not written back. Each keystroke is written; the model's name is no part of the listing
    // identity, so typing does not ask the server for its models again.
    connect(model_, &QLineEdit::textEdited, this, [this](const QString& text) {
        WritingConfiguration c = connection_.configuration();
        c.setModel(text);
        write(c);
    });

    backgroundChecks_ =
        wrappingToggle(uiText("Update chapter summaries and story bible suggestions after saving"), this, form);
    backgroundChecks_->setObjectName(QStringLiteral("background-checks"));
    connect(backgroundChecks_, &QCheckBox::toggled, this, [this](bool on) {
        WritingConfiguration c = connection_.configuration();
        c.backgroundChecks = on;
        write(c);
    });
    // This must stay the first entry of captions_ and the only one outside the block: sync() cuts
    // the list to one entry before a rebuild, taking the rest to belong to the old block.
    captions_ << caption(uiText("Reads saved chapters of 200 words or more with the selected provider. Your own chapter "
                                "summaries take precedence. New story bible entries wait for your review."),
                         this);
    form->addWidget(captions_.back());

    autocomplete_ = new QCheckBox(uiText("Autocomplete"), this);
    form->addWidget(autocomplete_);
    connect(autocomplete_, &QCheckBox::toggled, this, [this](bool on) {
        WritingConfiguration c = connection_.configuration();
        c.autocomplete = on;
        write(c);
    });
    automatic_ = new QCheckBox(uiText("Suggest automatically while typing"), this);
    form->addWidget(automatic_);
    connect(automatic_, &QCheckBox::toggled, this, [this](bool on) {
        WritingConfiguration c = connection_.configuration();
        c.automatic = on;
        write(c);
    });
    delayRow_ = new QWidget(this);
    auto* delayForm = new QFormLayout(delayRow_);
    delayForm->setContentsMargins(0, 0, 0, 0);
    delay_ = new QComboBox(delayRow_);
    for (const auto& d : delays) delay_->addItem(uiText(d.label), d.delay);
    delayForm->addRow(uiText("Pause before suggesting"), delay_);
    form->addWidget(delayRow_);
    connect(delay_, &QComboBox::activated, this, [this](int index) {
        WritingConfiguration c = connection_.configuration();
        c.delay = delay_->itemData(index).toInt();
        write(c);
    });

    status_ = callout(this);
    status_->setObjectName(QStringLiteral("status-line"));
    column->addWidget(status_);
    messageLine_ = callout(this);
    messageLine_->setObjectName(QStringLiteral("message-line"));
    column->addWidget(messageLine_);

    auto* done = addActionButton(SheetAction::primary, uiText("Done"));
    done->setObjectName(QStringLiteral("done"));
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);

    connect(&connection_, &WritingConnection::configurationChanged, this, &WritingAISettings::sync);
    connect(&connection_, &WritingConnection::statusChanged, this, &WritingAISettings::sync);
    // A sign-in, a change of library or a new balance alters creditState() without touching the
    // configuration, so the account's own signal has to reach sync() as well.
    if (AccountWorkspace* account = connection_.accountWorkspace())
        connect(account, &AccountWorkspace::changed, this, &WritingAISettings::sync);
    followTheme(this, [this] { restyle(); });
    blockService_ = connection_.configuration().service;
    // The block has to exist before the first sync(), which looks up labels inside it. restyle()
    // comes after it because it colours the captions the block has just added.
    buildBlock();
    restyle();
    sync();
    listModels();
}

void WritingAISettings::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad carries the keypad modifier, so that one is masked out and closes
    // the sheet too. With another modifier, such as Shift, the key goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & ~Qt::KeypadModifier))
        return accept();
    Sheet::keyPressEvent(event);
}

void WritingAISettings::offerVoiceLibrary(LibraryModel& model) {
    QVBoxLayout* column = body();
    auto* button = new StyledButton(ButtonKind::secondary, uiText("Voice Library…"), this);
    button->setObjectName(QStringLiteral("voice-library"));
    // Inserted by the position of the status line, so the button stands above the status and
    // message lines though it is added after the constructor built them.
    column->insertWidget(column->indexOf(status_), button, 0, Qt::AlignLeft);
    // The model is captured by reference and used at each click, so it must outlive this sheet.
    // Each click makes a new voice library sheet, which deletes itself on closing.
    connect(button, &QAbstractButton::clicked, this, [this, &model] {
        auto* sheet = new VoiceLibrarySheet(model, model.voices(), connection_, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
}

// Stores the configuration and lists the models again only if the service or the port has changed
// since the last listing. Moving the port from 8080 to 8081 changes the identity and starts a
// listing; ticking a box or editing the model's name leaves it equal and does not.
void WritingAISettings::write(const WritingConfiguration& next) {
    const QString before = listingIdentity_;
    connection_.setConfiguration(next);
    // Read back instead of using next, so the comparison rests on what the connection actually
    // holds after the call.
    const WritingConfiguration c = connection_.configuration();
    const QString identity = model_service::rawValue(c.service) + '/' + QString::number(c.port()) + '/' + QString::number(reload_);
    if (identity != before) listModels();
}

void WritingAISettings::chooseService(int index) {
    WritingConfiguration c = connection_.configuration();
    // Taken from the combo box before setMessage() below, whose sync() still sees the old
    // configuration and sets the box back to the old service. The box follows the new one once
    // write() has stored it.
    c.service = ModelService(provider_->itemData(index).toInt());
    // Every change of service withdraws the consent to send manuscript text.
    c.allowedCloudService.reset();
    // Cleared before write(), because the block built for the new service fills its key field from
    // apiKey_; a key typed for one provider would otherwise appear under the next.
    apiKey_.clear();
    setMessage({});
    write(c);
}

void WritingAISettings::buildBlock() {
    if (block_) {
        // Out of the sheet at once, deleted once the signal that got here has returned.
        block_->hide();
        block_->setParent(nullptr);
        block_->deleteLater();
    }
    // These pointers tell sync() which rows exist, so all are cleared before one of the builders
    // sets its own. Leaving one set would have sync() write to a widget of the discarded block.
    port_ = nullptr;
    installed_ = nullptr;
    embedding_ = nullptr;
    key_ = nullptr;
    saveKey_ = nullptr;
    consent_ = nullptr;
    creditConsent_ = nullptr;
    block_ = new QWidget(this);
    auto* block = new QVBoxLayout(block_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(Space::s);
    const WritingConfiguration c = connection_.configuration();
    // A service that fits none of these branches gets an empty block, so block_ is valid after
    // this in every case.
    if (c.service == ModelService::quenbar) {
        buildCreditBlock(block, c);
    } else if (model_service::isLocal(c.service)) {
        buildLocalBlock(block, c);
    } else if (model_service::isCloud(c.service)) {
        buildCloudBlock(block, c);
    }
    blockHost_->addWidget(block_);
    blockService_ = c.service;
    // Recorded together with the service as what the block was built for. sync() compares both,
    // but the credit state only while the Quenbar service is chosen.
    blockCredits_ = creditState();
}

// Empty without a signed-in account, "device" while this is not the account's library,
// else the balance line.
QString WritingAISettings::creditState() const {
    const AccountWorkspace* account = connection_.accountWorkspace();
    if (!account || !account->summary()) return {};
    // Credits apply only while the open library is the account's own cloud library, so the two are
    // compared by identity and not merely for being present.
    if (!account->cloud() || account->cloud() != connection_.libraryModel()) return QStringLiteral("device");
    // Shown as written, the count in plain digits.
    const auto& credits = account->summary()->credits;
    return credits ? QStringLiteral("Quenbar balance · %1 credits").arg(*credits)
                   : QStringLiteral("Unlimited Quenbar credits");
}

// Only a signed-in account with its own library open gets the consent box; in the two other states
// the text stands alone and creditConsent_ stays null, which sync() checks. The balance is part of
// the state, so going from 120 to 119 credits rebuilds this block.
void WritingAISettings::buildCreditBlock(QVBoxLayout* block, const WritingConfiguration& c) {
    const QString state = creditState();
    auto* text = callout(block_);
    text->setObjectName(QStringLiteral("credit-block"));
    block->addWidget(text);
    if (state.isEmpty()) return text->setText(uiText("Sign in from Quenbar Account to use your web credit balance."));
    if (state == QLatin1String("device"))
        return text->setText(
            uiText("Switch to your Quenbar web library and open an editable project to use account credits."));
    text->setText(state);
    creditConsent_ = wrappingToggle(uiText("Allow requests from account books to use Quenbar account credits"), block_, block);
    creditConsent_->setObjectName(QStringLiteral("credit-consent"));
    // Set before the signal is connected, so showing the stored consent does not write it again.
    // The same order is kept in buildCloudBlock().
    creditConsent_->setChecked(c.allowedCloudService == ModelService::quenbar);
    connect(creditConsent_, &QCheckBox::toggled, this, [this](bool on) {
        WritingConfiguration next = connection_.configuration();
        // The configuration names at most one allowed service, so consent given here replaces one
        // given to another service, and unticking leaves none.
        next.allowedCloudService = on ? std::optional(ModelService::quenbar) : std::nullopt;
        write(next);
    });
}

void WritingAISettings::buildLocalBlock(QVBoxLayout* block, const WritingConfiguration& c) {
    auto* portForm = new QFormLayout;
    port_ = new QLineEdit(block_);
    port_->setObjectName(QStringLiteral("local-port"));
    port_->setText(QString::number(c.port()));
    portForm->addRow(fieldLabel(uiText("Local port"), block_), port_);
    block->addLayout(portForm);
    connect(port_, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const uint value = port_->text().trimmed().toUInt(&ok);
        WritingConfiguration next = connection_.configuration();
        // Text that is no number, or one above 65535, is not stored: for "70000" the last line of
        // this handler puts the stored port back. It sets the field itself because sync() skips a
        // field that still has the focus, as after Return.
        if (ok && value <= 65535) {
            next.setPort(quint16(value));
            write(next);
        }
        port_->setText(QString::number(connection_.configuration().port()));
    });

    auto* row = new QHBoxLayout;
    installed_ = new QComboBox(block_);
    installed_->setObjectName(QStringLiteral("installed-models"));
    auto* installedLabel = fieldLabel(uiText("Installed models"), block_);
    row->addWidget(installedLabel);
    row->addWidget(installed_, 1);
    auto* refresh = new StyledButton(ButtonKind::secondary, uiText("Refresh models"), block_);
    refresh->setObjectName(QStringLiteral("refresh-models"));
    row->addStretch(0);
    row->addWidget(refresh);
    block->addLayout(row);
    connect(refresh, &QAbstractButton::clicked, this, [this] {
        // Counting up makes this listing's identity differ from the earlier one though service and
        // port are the same. listModels() records the new identity, so the next write() does not
        // list a second time.
        ++reload_;
        listModels();
    });
    connect(installed_, &QComboBox::activated, this, [this](int index) {
        WritingConfiguration next = connection_.configuration();
        next.setModel(installed_->itemText(index));
        write(next);
    });
    // sync() finds the label by this name to hide it together with its combo box; the embedding
    // model's label works the same way. A renamed label would stay visible beside a hidden box.
    installedLabel->setObjectName(QStringLiteral("installed-models-label"));

    // Meaning search's sentence vectors come from this server's embedding model.
    auto* embeddingForm = new QFormLayout;
    embedding_ = new QComboBox(block_);
    embedding_->setObjectName(QStringLiteral("embedding-model"));
    auto* embeddingLabel = fieldLabel(uiText("Embedding model"), block_);
    embeddingLabel->setObjectName(QStringLiteral("embedding-model-label"));
    embeddingForm->addRow(embeddingLabel, embedding_);
    block->addLayout(embeddingForm);
    connect(embedding_, &QComboBox::activated, this, [this](int index) {
        WritingConfiguration next = connection_.configuration();
        next.setEmbeddingModel(embedding_->itemText(index));
        write(next);
    });

    captions_ << caption(uiText("Requests go to the model service on this computer."), block_);
    block->addWidget(captions_.back());
}

void WritingAISettings::buildCloudBlock(QVBoxLayout* block, const WritingConfiguration& c) {
    if (c.service == ModelService::openRouter) {
        auto* connect_ = new StyledButton(ButtonKind::secondary, uiText("Connect OpenRouter in browser…"), block_);
        connect_->setObjectName(QStringLiteral("connect-openrouter"));
        auto* line = new QHBoxLayout;
        line->addWidget(connect_);
        line->addStretch(1);
        block->addLayout(line);
        connect(connect_, &QAbstractButton::clicked, this, [this] {
            // Yields either an error text, shown in the message line, or the address to open. The
            // address is passed on fully encoded, so its reserved characters stay escaped on the
            // way to the browser.
            const auto started = connection_.connectOpenRouter();
            if (const auto* error = std::get_if<QString>(&started)) return setMessage(*error);
            UrlOpener::open(std::get<QUrl>(started).toString(QUrl::FullyEncoded));
        });
    }
    auto* keyForm = new QFormLayout;
    key_ = new QLineEdit(block_);
    key_->setObjectName(QStringLiteral("api-key"));
    key_->setEchoMode(QLineEdit::Password);
    // apiKey_ outlives the field, which goes with its block, so a key typed but not yet saved is
    // still there when the block is built again.
    key_->setText(apiKey_);
    keyForm->addRow(fieldLabel(uiText("API key"), block_), key_);
    block->addLayout(keyForm);

    auto* buttons = new QHBoxLayout;
    saveKey_ = new StyledButton(ButtonKind::secondary, uiText("Save key in Keychain"), block_);
    saveKey_->setObjectName(QStringLiteral("save-key"));
    saveKey_->setEnabled(!apiKey_.isEmpty());
    auto* removeKey = new StyledButton(ButtonKind::quiet, uiText("Remove saved key"), block_);
    removeKey->setObjectName(QStringLiteral("remove-key"));
    buttons->addWidget(saveKey_);
    buttons->addWidget(removeKey);
    buttons->addStretch(1);
    // A language whose two labels do not fit side by side stacks them.
    if (saveKey_->sizeHint().width() + buttons->spacing() + removeKey->sizeHint().width() > sheetWidth - layout()->contentsMargins().left() - layout()->contentsMargins().right()) {
        buttons->setDirection(QBoxLayout::TopToBottom);
        buttons->setAlignment(saveKey_, Qt::AlignLeft);
        buttons->setAlignment(removeKey, Qt::AlignLeft);
    }
    block->addLayout(buttons);
    connect(key_, &QLineEdit::textEdited, this, [this](const QString& text) {
        apiKey_ = text;
        saveKey_->setEnabled(!apiKey_.isEmpty());
    });
    // Captured by value, so the buttons and the consent box of this block act on the service they
    // were built for and not on whatever is chosen when they are used.
    const ModelService service = c.service;
    connect(saveKey_, &QAbstractButton::clicked, this, [this, service] {
        saveKey_->setEnabled(false);
        connection_.saveProviderKey(apiKey_, service, [self = QPointer<WritingAISettings>(this)](const std::optional<ModelError>& failed) {
            if (!self) return;
            if (failed) {
                self->saveKey_->setEnabled(!self->apiKey_.isEmpty());
                return self->setMessage(failed->message());
            }
            self->connection_.setKeyProblem(std::nullopt);
            self->connection_.setDismissedKeyProblem(false);
            // Once stored, the typed key is dropped from the sheet. Clearing the field does not
            // emit textEdited, so apiKey_ has to be emptied separately.
            self->apiKey_.clear();
            if (self->key_) self->key_->clear();
            self->setMessage(uiText("Key saved."));
        });
    });
    connect(removeKey, &QAbstractButton::clicked, this, [this, service] {
        // The reply can arrive after the sheet has been closed and deleted, hence the guarded
        // pointer instead of a plain this.
        connection_.removeProviderKey(service, [self = QPointer<WritingAISettings>(this)](const std::optional<ModelError>& failed) {
            if (self) self->setMessage(failed ? failed->message() : uiText("Key removed."));
        });
    });

    consent_ = new QCheckBox(uiFormat("Allow manuscript text to be sent to {service}", {{"service", model_service::rawValue(service)}}),
                             block_);
    consent_->setObjectName(QStringLiteral("consent"));
    consent_->setChecked(c.allowedCloudService == service);
    block->addWidget(consent_);
    connect(consent_, &QCheckBox::toggled, this, [this, service](bool on) {
        WritingConfiguration next = connection_.configuration();
        next.allowedCloudService = on ? std::optional(service) : std::nullopt;
        write(next);
    });
    captions_ << caption(uiText("Your provider bills your API account. Each suggestion uses up to 45 output tokens. A "
                                "proofreading pass uses up to 800."),
                         block_);
    block->addWidget(captions_.back());
}

// Brings every row in line with the connection, the listed models and the message, then fits the
// height. It runs for any change, including those the sheet made itself, so it must not write to
// the configuration.
void WritingAISettings::sync() {
    const WritingConfiguration c = connection_.configuration();
    if (c.service != blockService_ || (c.service == ModelService::quenbar && creditState() != blockCredits_)) {
        // Drops the captions of the block about to be discarded, keeping the one that belongs to
        // the sheet. It has to come before buildBlock(), which appends new captions, and before
        // restyle(), which would otherwise reach labels due for deletion.
        captions_.resize(1);
        buildBlock();
        restyle();
    }
    // Without the blockers, setChecked() would emit toggled, whose handler writes the
    // configuration and so leads back here.
    const QSignalBlocker b1(enabled_), b2(provider_), b3(backgroundChecks_), b4(autocomplete_), b5(automatic_), b6(delay_);
    enabled_->setChecked(c.enabled);
    provider_->setCurrentIndex(provider_->findData(int(c.service)));
    const bool named = c.service != ModelService::quenbar && c.service != ModelService::appleIntelligence;
    modelRow_->setVisible(named);
    // The field is left alone while the writer is typing in it, and when the text is already
    // right, so the cursor does not jump.
    if (named && model_->text() != c.model() && !model_->hasFocus()) model_->setText(c.model());
    backgroundChecks_->setChecked(c.backgroundChecks.value_or(false));
    autocomplete_->setChecked(c.autocomplete);
    automatic_->setChecked(c.automatic);
    automatic_->setEnabled(c.autocomplete);
    delayRow_->setVisible(c.automatic);
    // A stored pause that matches none of the choices shows none of them.
    delay_->setCurrentIndex(delay_->findData(c.delay));
    if (consent_) {
        const QSignalBlocker b(consent_);
        consent_->setChecked(c.allowedCloudService == c.service);
    }
    if (creditConsent_) {
        const QSignalBlocker b(creditConsent_);
        creditConsent_->setChecked(c.allowedCloudService == ModelService::quenbar);
    }
    if (port_ && !port_->hasFocus()) port_->setText(QString::number(c.port()));
    if (installed_) {
        QStringList entries = models_;
        // The configured model is listed even if the server does not report it, as when its name
        // was typed by hand: with "b" and "a" listed and "c" configured, the box holds a, b, c and
        // selects index 2. An empty name is removed again, and nothing is selected.
        if (!entries.contains(c.model())) entries << c.model();
        entries.removeAll(QString());
        entries.removeDuplicates();
        // By character values, upper case before lower case, not by locale.
        std::sort(entries.begin(), entries.end());
        const QSignalBlocker b(installed_);
        installed_->clear();
        installed_->addItems(entries);
        installed_->setCurrentIndex(entries.indexOf(c.model()));
        // Judged by the server's list and not by entries, which can hold the configured name
        // alone; the row stays hidden until a listing has brought something to choose from.
        const bool shown = !models_.isEmpty();
        installed_->setVisible(shown);
        if (auto* label = block_->findChild<QLabel*>(QStringLiteral("installed-models-label"))) label->setVisible(shown);
    }
    if (embedding_) {
        const QSignalBlocker b(embedding_);
        embedding_->clear();
        embedding_->addItems(embeddingModels_);
        // The first listed serves until the writer picks another.
        const int chosen = int(embeddingModels_.indexOf(c.embeddingModel()));
        // An unknown or unset choice gives -1 from indexOf and is raised to 0, the first entry; an
        // empty list keeps -1, no selection. Only the display changes here, the configuration is
        // not touched.
        embedding_->setCurrentIndex(embeddingModels_.isEmpty() ? -1 : std::max(chosen, 0));
        const bool shown = !embeddingModels_.isEmpty();
        embedding_->setVisible(shown);
        if (auto* label = block_->findChild<QLabel*>(QStringLiteral("embedding-model-label"))) label->setVisible(shown);
    }
    status_->setText(connection_.status().value_or(QString()));
    status_->setVisible(connection_.status().has_value());
    messageLine_->setText(message_);
    messageLine_->setVisible(!message_.isEmpty());
    // The sheet's height follows the rows the chosen service shows.
    layout()->activate();
    // Wrapped labels grow taller as the width shrinks, so the height is asked for at the sheet's
    // fixed width. The layout is activated first so that rows just shown or hidden are counted.
    setFixedHeight(layout()->hasHeightForWidth() ? layout()->heightForWidth(sheetWidth) : layout()->sizeHint().height());
}

void WritingAISettings::setMessage(const QString& text) {
    // Goes through sync() because showing or hiding the message line also changes the sheet's
    // height.
    message_ = text;
    sync();
}

void WritingAISettings::listModels() {
    const WritingConfiguration c = connection_.configuration();
    // Must be put together exactly as in write(), which compares the two strings; a difference in
    // form would start a listing at every change.
    listingIdentity_ = model_service::rawValue(c.service) + '/' + QString::number(c.port()) + '/' + QString::number(reload_);
    // Gives this listing its number and so outdates earlier ones: if run 3 is still waiting when
    // run 4 starts, the reply to 3 no longer matches and is dropped, and a former service's models
    // cannot fill the list.
    const int run = ++listingRun_;
    models_.clear();
    embeddingModels_.clear();
    // Shows the emptied lists at once, which hides both model rows until replies arrive. For a
    // service that is not local this is the last step, as there is nothing to ask.
    sync();
    if (!model_service::isLocal(c.service)) return;
    listEmbeddingModels(run);
    const ModelService service = c.service;
    connection_.localModels([self = QPointer<WritingAISettings>(this), run, service](const std::variant<QStringList, WritingFailure>& result) {
        if (!self || run != self->listingRun_) return;
        if (const auto* failure = std::get_if<WritingFailure>(&result)) {
            // A server with no models shows an empty row and no message.
            const bool none = failure->source == WritingFailure::Source::model &&
                              failure->model.kind == ModelError::Kind::noModels;
            return self->setMessage(none ? QString()
                                         : uiFormat("Start {service} on this computer, load a model, then refresh.",
                                                    {{"service", model_service::rawValue(service)}}));
        }
        self->models_ = std::get<QStringList>(result);
        self->message_.clear();
        // Read again here because the configuration may have changed while the reply was under
        // way. Only an empty model name is filled, with the first one listed, so a model already
        // chosen is kept.
        WritingConfiguration next = self->connection_.configuration();
        if (next.model().isEmpty()) {
            next.setModel(self->models_.value(0));
            self->connection_.setConfiguration(next);
        }
        // Needed even if no model was filled in, since the new list and the cleared message have
        // yet to be shown.
        self->sync();
    });
}

// Shares the run number of the listing that started it, so both replies go stale together. They
// may arrive in either order, and each redraws the sheet for itself.
void WritingAISettings::listEmbeddingModels(int run) {
    connection_.embeddingModels([self = QPointer<WritingAISettings>(this), run](const std::variant<QStringList, WritingFailure>& result) {
        // The installed models' listing speaks for an unreachable server.
        if (!self || run != self->listingRun_ || !std::holds_alternative<QStringList>(result)) return;
        self->embeddingModels_ = std::get<QStringList>(result);
        self->sync();
    });
}

void WritingAISettings::restyle() {
    const Palette& palette = currentPalette();
    // The local palette above hides the widget's function of that name, so this call needs the
    // explicit this.
    QPalette p = this->palette();
    p.setColor(QPalette::Window, palette.surface);
    p.setColor(QPalette::WindowText, palette.ink);
    setPalette(p);
    setAutoFillBackground(true);
    for (QLabel* label : captions_) {
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, palette.muted);
        label->setPalette(lp);
    }
}
