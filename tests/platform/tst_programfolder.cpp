#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace velmora;

// The backend's program folder, read without the window run time, is the folder the run time
// reports for the program file.
class ProgramFolder : public QObject {
    Q_OBJECT
private slots:
    void sameAsTheRunTimeGives() {
        const QString folder = QString::fromLocal8Bit(nativeProgramFolder());
        QCOMPARE(folder, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
        const QString file = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(QFileInfo::exists(folder + QDir::separator() + file));
    }
};

QTEST_GUILESS_MAIN(ProgramFolder)
#include "tst_programfolder.moc"
