/*
 * Checks how the user name is looked up and handed over in a caller's buffer, once against the
 * real user database and then with substituted sources. The size argument goes in as the room
 * available and comes out as the length with the closing zero; a nonzero return means success.
 */
#include "LinuxSystemQueries.h"

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <array>

using namespace velmora;
using namespace velmora::linux_backend;

namespace {

// The user database without an entry for the running user.
class NoUserEntry : public LinuxSources {
public:
    // A fixed id makes the fallback text predictable.
    uid_t effectiveUserId() override { return 4242; }
    std::optional<std::string> loginName(uid_t) override { return std::nullopt; }
};

class FixedUser : public LinuxSources {
public:
    // Looked up at the time of each call, so a test can change it between two queries on the same
    // object.
    std::string name;
    std::optional<std::string> loginName(uid_t) override { return name; }
};

QString command(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    // A program that cannot start or takes over ten seconds gives an empty string, which the
    // caller must check for.
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace

class LinuxBackend : public QObject {
    Q_OBJECT
private slots:
    void userNameAgreesWithUserDatabase() {
        const QString expected = command("id", {"-un"});
        QVERIFY(!expected.isEmpty());
        std::array<char, 200> buffer{};
        std::int32_t size = 199;
        LinuxSystemQueries queries;
        QVERIFY(queries.GetUserNameA(buffer.data(), &size) != 0);
        QCOMPARE(QString::fromLocal8Bit(buffer.data()), expected);
        QCOMPARE(size, expected.toLocal8Bit().size() + 1);
    }

    void userWithoutEntryIsNamedByUserId() {
        NoUserEntry sources;
        LinuxSystemQueries queries(sources);
        std::array<char, 200> buffer{};
        std::int32_t size = 199;
        QVERIFY(queries.GetUserNameA(buffer.data(), &size) != 0);
        QCOMPARE(QByteArray(buffer.data()), QByteArray("4242"));
        // Four digits and the closing zero.
        QCOMPARE(size, 5);
    }

    void nameThatDoesNotFitWritesNothing() {
        FixedUser sources;
        sources.name = std::string(199, 'x');
        LinuxSystemQueries queries(sources);
        std::array<char, 200> buffer{};
        // The buffer holds 200 bytes but only 199 are declared, and 199 letters need 200 with the
        // closing zero. The call must go by the declared size and report the 200 it needs.
        std::int32_t size = 199;
        QCOMPARE(queries.GetUserNameA(buffer.data(), &size), 0);
        QCOMPARE(size, 200);
        QVERIFY(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 0; }));

        // One letter fewer needs exactly 199, so the name now fits. The size is set again because
        // the failed call changed it.
        sources.name = std::string(198, 'x');
        size = 199;
        QVERIFY(queries.GetUserNameA(buffer.data(), &size) != 0);
        QCOMPARE(size, 199);
        QCOMPARE(buffer[197], 'x');
        QCOMPARE(buffer[198], '\0');
    }
};

QTEST_APPLESS_MAIN(LinuxBackend)
#include "tst_linuxbackend.moc"
