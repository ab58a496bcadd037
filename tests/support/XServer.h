#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmora::test {

// An X server of a test's own (Xvfb), on a display it picks itself, with one screen of the
// given size and colour depth; killed with the object, or before by kill().
class XServer {
public:
    explicit XServer(int depth, const QString& size = QStringLiteral("1024x768")) {
        server_.setStandardErrorFile(QProcess::nullDevice());
        // Xvfb writes the number of the display it took to standard output once it is ready.
        server_.start(QStringLiteral("Xvfb"),
                      {"-displayfd", "1", "-screen", "0", size + 'x' + QString::number(depth),
                       "-nolisten", "tcp"});
        if (!server_.waitForStarted(5000))
            return;
        while (!server_.canReadLine())
            if (!server_.waitForReadyRead(5000))
                return;
        display_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine().trimmed());
    }
    ~XServer() {
        if (server_.state() != QProcess::NotRunning)
            kill();
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The display, as DISPLAY takes it; empty when the server did not start.
    QString display() const { return display_; }
    void kill() {
        server_.kill();
        server_.waitForFinished(5000);
    }

private:
    QProcess server_;
    QString display_;
};

} // namespace velmora::test
