#include "selfcheck/SmokeRun.h"

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <quenbar/bindings.h>

#include "selfcheck/Smoke.h"

namespace smoke {

std::string SmokeRun::path(const char* file) const { return QDir(folder).filePath(QString::fromUtf8(file)).toStdString(); }

std::string SmokeRun::summaryLine() const {
    return "quenbar-core " + quenbar::bindings::aboutInfo() + " ok: " + std::to_string(words) + " words, text \"" + text +
           "\", " + document + ", " + std::to_string(stages) + " stages, shell ok, saving ok, " +
           (chapters ? "chapters ok, " : "chapters ok (page title not checked), ") +
           (editor ? "editor ok, " : "editor not checked, ") +
           (windowChrome ? "window chrome ok" : "window chrome not checked (no window server in this session)");
}

// Whoever made this path first would receive the check's libraries, and a folder
// left by a killed run would spoil the fresh-library checks: only a new one will do.
QString makeCheckFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0) {
        if (errno == EEXIST) {
            struct stat entry {};
            const bool link = ::lstat(name.constData(), &entry) == 0 && S_ISLNK(entry.st_mode);
            throw SmokeFailure((link ? "the check folder is a link that was already there: "
                                     : "the check folder was already there: ") +
                               path.toStdString());
        }
        throw SmokeFailure("the check folder couldn't be made: " + path.toStdString() + ": " + std::strerror(errno));
    }
    // The mode asked for may have been narrowed, never widened, by the umask; say it exactly.
    ::chmod(name.constData(), 0700);
    return path;
}

int runSmokeTest(const std::vector<SmokePhase>& phases, std::FILE* out) {
    SmokeRun run;
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("quenbar-smoke-") + QString::number(qint64(::getpid())));
    bool made = false;
    std::string line;
    int status = 0;
    try {
        run.folder = makeCheckFolder(folder);
        made = true;
        for (const SmokePhase& phase : phases) phase(run);
        line = run.summaryLine();
    } catch (const std::exception& error) {
        line = std::string("quenbar-core failed: ") + error.what();
        status = 1;
    } catch (...) {
        line = "quenbar-core failed: an error without a description";
        status = 1;
    }
    std::fputs((line + "\n").c_str(), out);
    std::fflush(out);
    // Never someone else's folder: only the one this run made.
    if (made) QDir(folder).removeRecursively();
    return status;
}

void chooseOffscreenWithoutDisplay() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int runSmokeTest() { return runSmokeTest(smokePhases()); }

}  // namespace smoke
