#pragma once
// The desktop as the window tests see it: the opener's table of
// applications, and the files handed to the desktop to open.
#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

namespace quenara::test {

// Takes the URLs the program hands the desktop (QDesktopServices::setUrlHandler).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QUrl url;
public slots:
    void take(const QUrl& u) { url = u; }
};

// A desktop whose xdg-mime names `application` (none: empty) for a file's
// type; gone with the object.
class FakeDesktop {
public:
    explicit FakeDesktop(const char* application) : path_(qgetenv("PATH")) {
        QFile script(dir_.filePath("xdg-mime"));
        script.open(QIODevice::WriteOnly);
        script.write(QByteArray("#!/bin/sh\necho '") + application + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir_.path().toUtf8() + ":" + path_);
    }
    ~FakeDesktop() { qputenv("PATH", path_); }

private:
    QTemporaryDir dir_;
    QByteArray path_;
};

}  // namespace quenara::test
