/*
 * Checks the checked integer operations, the rounding to 32 bits and driveRootOf at the edges of
 * what they accept. The arithmetic rows carry a callable that operations runs inside a try block:
 * it either yields the expected value or throws a RuntimeError whose number the row names.
 * Rounding follows the same pattern with a flag in place of the number, and driveRoot simply
 * compares text.
 */
#include "Checked.h"
#include "DriveRoot.h"
#include "RuntimeError.h"

#include <QTest>
#include <functional>
#include <limits>

using namespace velmora;

class CheckedArithmetic : public QObject {
    Q_OBJECT
private slots:
    void operations_data();
    void operations();
    void rounding_data();
    void rounding();
    void driveRoot_data();
    void driveRoot();
};

using Op = std::function<qint64()>;
// Lets a test column hold a callable, so one function can run operations that differ in arguments
// and width.
Q_DECLARE_METATYPE(Op)

void CheckedArithmetic::operations_data() {
    // Results of 16, 32 and 64 bits are widened to qint64 to share a column. In rows with an error
    // the expected 0 is only a filler.
    QTest::addColumn<Op>("op");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<int>("error"); // 0 when the operation gives a value

    constexpr auto max32 = std::numeric_limits<std::int32_t>::max();
    constexpr auto min32 = std::numeric_limits<std::int32_t>::min();
    constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
    QTest::newRow("add fits") << Op([] { return checked::add32(max32 - 1, 1); }) << qint64(max32)
                              << 0;
    QTest::newRow("add past max") << Op([] { return checked::add32(max32, 1); }) << qint64(0)
                                  << int(ErrOverflow);
    QTest::newRow("add past min") << Op([] { return checked::add32(min32, -1); }) << qint64(0)
                                  << int(ErrOverflow);
    // 64 times 65535 is 4194240, and times 512 that is 2147450880, which is 32767 below the limit.
    QTest::newRow("mul 64x512x65535 fits")
        << Op([] { return checked::mul32(checked::mul32(64, 65535), 512); }) << qint64(2147450880)
        << 0;
    // One step more in the middle factor gives 4194304 times 512, or 2147483648, just one past the
    // largest 32-bit value.
    QTest::newRow("mul 64x512x65536 overflows")
        << Op([] { return checked::mul32(checked::mul32(64, 65536), 512); }) << qint64(0)
        << int(ErrOverflow);
    // The product is exactly -2147483648. The range reaches one further down than up, so a check
    // on the absolute value would wrongly reject it.
    QTest::newRow("mul negative fits")
        << Op([] { return checked::mul32(-65536, 32768); }) << qint64(min32) << 0;
    // Half the maximum plus one is 2 to the power 62; doubled, it is one past the largest 64-bit
    // value.
    QTest::newRow("mul64 past range")
        << Op([] { return checked::mul64(max64 / 2 + 1, 2); }) << qint64(0) << int(ErrOverflow);
    QTest::newRow("mul64 2^31 fits")
        << Op([] { return checked::mul64(64 * 65536, 512); }) << qint64(2147483648LL) << 0;
    QTest::newRow("narrow 32767") << Op([] { return checked::narrow16(32767); }) << qint64(32767)
                                  << 0;
    QTest::newRow("narrow -32768")
        << Op([] { return checked::narrow16(-32768); }) << qint64(-32768) << 0;
    QTest::newRow("narrow 32768") << Op([] { return checked::narrow16(32768); }) << qint64(0)
                                  << int(ErrOverflow);
    QTest::newRow("narrow -32769")
        << Op([] { return checked::narrow16(-32769); }) << qint64(0) << int(ErrOverflow);
    // -3.5 is cut toward zero to -3, as C++ division does; rounding down would give -4.
    QTest::newRow("divide truncates")
        << Op([] { return checked::div32(-7, 2); }) << qint64(-3) << 0;
    QTest::newRow("divide 15360 by 15")
        << Op([] { return checked::div32(15360, 15); }) << qint64(1024) << 0;
    QTest::newRow("divide by zero")
        << Op([] { return checked::div32(1, 0); }) << qint64(0) << int(ErrDivisionByZero);
    // The quotient would be 2147483648, which has no 32-bit form, and the plain C++ division is
    // undefined. It must be caught separately from a zero divisor.
    QTest::newRow("divide min by -1")
        << Op([] { return checked::div32(min32, -1); }) << qint64(0) << int(ErrOverflow);
}

void CheckedArithmetic::operations() {
    QFETCH(Op, op);
    QFETCH(qint64, expected);
    QFETCH(int, error);
    try {
        const qint64 value = op();
        // Fails a row that expected an error but got a value. In the opposite case the handler
        // below compares the thrown number with 0 and fails there.
        QCOMPARE(error, 0);
        QCOMPARE(value, expected);
    } catch (const RuntimeError& e) {
        QCOMPARE(e.number(), error);
        QVERIFY(!e.description().empty());
    }
}

void CheckedArithmetic::rounding_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("overflows");
    // Halves go to the even neighbour, so 7.5 becomes 8 but 6.5 becomes 6 and -2.5 becomes -2.
    // Rounding halves away from zero would give 7 and -3.
    QTest::newRow("7.5 to 8") << 7.5 << qint64(8) << false;
    QTest::newRow("6.5 to 6") << 6.5 << qint64(6) << false;
    QTest::newRow("-2.5 to -2") << -2.5 << qint64(-2) << false;
    QTest::newRow("15.4 to 15") << 15.4 << qint64(15) << false;
    QTest::newRow("15.6 to 16") << 15.6 << qint64(16) << false;
    // The range applies to the rounded result: 2147483647.4 still comes down to the maximum, while
    // the half in the next row goes up to the even 2147483648 and overflows.
    QTest::newRow("largest") << 2147483647.4 << qint64(2147483647) << false;
    QTest::newRow("past largest") << 2147483647.5 << qint64(0) << true;
    QTest::newRow("past smallest") << -2147483649.0 << qint64(0) << true;
    // Comparisons such as less or greater are false for NaN, so a range test written to spot
    // values outside the limits would let it through.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0) << true;
}

void CheckedArithmetic::rounding() {
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QFETCH(bool, overflows);
    try {
        QCOMPARE(qint64(checked::roundToInt32(value)), expected);
        QVERIFY(!overflows);
    } catch (const RuntimeError& e) {
        QVERIFY(overflows);
        QCOMPARE(e.number(), int(ErrOverflow));
    }
}

void CheckedArithmetic::driveRoot_data() {
    // The rows agree with one rule: take the first two characters, cut them at the first blank,
    // and add a backslash unless one already ends the result. "D Drive\x" goes from "D " to "D" to
    // "D\".
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("root");
    QTest::newRow("drive root") << "C:\\"
                                << "C:\\";
    QTest::newRow("one deep") << "C:\\TOOLS"
                              << "C:\\";
    QTest::newRow("deep") << "C:\\Program Files\\Velmora\\bin"
                          << "C:\\";
    // The first two characters are both backslashes, so no third is added.
    QTest::newRow("network path") << "\\\\server\\share\\velmora"
                                  << "\\\\";
    QTest::newRow("space second") << "D Drive\\x"
                                  << "D\\";
    // The blank comes first, so nothing is left before it and the added backslash is the whole
    // answer.
    QTest::newRow("space first") << " :\\x"
                                 << "\\";
    QTest::newRow("one character") << "C"
                                   << "C\\";
    QTest::newRow("empty") << ""
                           << "\\";
    QTest::newRow("linux folder") << "/usr/lib"
                                  << "/u\\";
}

void CheckedArithmetic::driveRoot() {
    QFETCH(QString, folder);
    QFETCH(QString, root);
    QCOMPARE(QString::fromStdString(driveRootOf(folder.toStdString())), root);
}

QTEST_APPLESS_MAIN(CheckedArithmetic)
#include "tst_checked.moc"
