// The icon file that velmora.exe carries, as the icon tool writes it: every size the shell asks
// for, each the drawing made for that size, read back by an icon reader that knows nothing of
// how it was written.
#include "forms/Pictures.h"

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class IconTool : public QObject {
    Q_OBJECT
private slots:
    void icoHoldsTheDrawingAtEachSize() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("velmora.ico"));
        QProcess tool;
        tool.start(QStringLiteral(VELMORA_ICON_TOOL), {QStringLiteral("ico"), file});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);

        QImageReader reader(file, "ico");
        QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
        const QList<int> sides = {16, 24, 32, 48, 64, 256};
        QCOMPARE(reader.imageCount(), int(sides.size()));
        for (int i = 0; i < sides.size(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage read = reader.read();
            QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
            const QImage drawn =
                velmora::iconImage(sides[i]).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(read.size(), QSize(sides[i], sides[i]));
            QCOMPARE(read.convertToFormat(QImage::Format_ARGB32), drawn);
        }
    }

    void aFileThatCannotBeWrittenFails() {
        QProcess tool;
        tool.start(QStringLiteral(VELMORA_ICON_TOOL),
                   {QStringLiteral("ico"), QStringLiteral("/nonexistent-folder/velmora.ico")});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 1);
    }
};

QTEST_GUILESS_MAIN(IconTool)
#include "tst_icontool.moc"
