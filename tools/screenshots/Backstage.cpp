/*
 * Builds the surroundings for taking a picture: a temporary folder with its own preferences, a
 * theme set to the wanted look, and library models stored in that folder. A scene creates the
 * stage first, then its models and windows, and passes a window to show(), which runs the event
 * loop until the window is on screen and has settled. The waiting helpers pump events themselves.
 * Failures surface as SceneError, apart from the alerts of opened models, which alert() collects.
 */
#include "Backstage.h"

#include <QApplication>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEvent>
#include <QLayout>
#include <QThread>
#include <QWidget>
#include <QWindow>

// Members are built in the order the class declares them, so dir_ must stand before prefs_ and
// system_ before theme_.
Backstage::Backstage(ThemeChoice choice, bool increasedContrast)
    : prefs_(dir_.filePath("prefs.ini"), QSettings::IniFormat), theme_(prefs_, system_) {
    if (!dir_.isValid()) throw SceneError("no temporary folder: " + dir_.errorString().toStdString());
    // The first theme made is the app's; the previous picture's theme is gone by now.
    if (Theme::app() != &theme_) throw SceneError("another theme is still the app's");
    theme_.setChoice(choice);
    if (increasedContrast &&
        !QMetaObject::invokeMethod(&system_, "portalSettingChanged", Q_ARG(QString, QStringLiteral("org.freedesktop.appearance")),
                                   Q_ARG(QString, QStringLiteral("contrast")), Q_ARG(QDBusVariant, QDBusVariant(1u))))
        throw SceneError("the desktop's contrast setting could not be set");
}

// Removes the last entry first, while prefs_, system_ and theme_ still exist, since members are
// destroyed only after this body.
Backstage::~Backstage() {
    while (!kept_.empty()) kept_.pop_back();
}

LibraryModel& Backstage::model(bool withBackups, LibraryModel::OpenDocument openDocument) {
    auto& model = make<LibraryModel>(path("library.sqlite").toStdString(), prefs_,
                                     withBackups ? std::optional(path("backups").toStdString()) : std::nullopt,
                                     nullptr, std::move(openDocument));
    if (!model.library()) throw SceneError("the library did not open: " + model.alert().value_or("no reason given"));
    models_.push_back(&model);
    return model;
}

void Backstage::show(QWidget& window, std::optional<QSize> size) {
    if (size) window.resize(*size);
    window.show();
    window.activateWindow();
    // The native handle may still be null, so it is tested before exposure.
    waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, "the window to be exposed");
    QCoreApplication::processEvents();
    if (window.layout()) window.layout()->activate();
    settle();
}

std::optional<std::string> Backstage::alert() const {
    for (const LibraryModel* model : models_)
        if (model->alert()) return model->alert();
    return std::nullopt;
}

void waitFor(const std::function<bool()>& condition, const char* what, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            throw SceneError(std::string("gave up waiting for ") + what + " after " + std::to_string(timeoutMs) + " ms");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() can leave objects given to deleteLater() waiting, so a condition that
        // depends on their deletion needs this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
}

// Makes at least one pass, even for zero milliseconds.
void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    } while (timer.elapsed() < ms);
}

// Only sends the event; the real pointer does not move.
void hover(QWidget* widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

QWidget& sheet(Backstage& stage) {
    auto& window = stage.make<QWidget>();
    window.setAutoFillBackground(true);
    return window;
}
