#pragma once
// The bare programs' one argument: the chapter HTML file they show.

#include <QFile>
#include <QString>
#include <cstdio>

// Reads the file named by the only argument into html; else says why on stderr and
// returns the exit status (2 for a wrong call, 1 for a file that cannot be read).
inline int readChapterHtmlArgument(int argc, char* argv[], const char* program, QString& html) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <chapter HTML file>\n", program);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    html = QString::fromUtf8(file.readAll());
    return 0;
}
