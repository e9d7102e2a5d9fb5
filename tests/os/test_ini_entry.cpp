/*
 * Checks findIniEntry and setIniEntry, which read and rewrite one entry in INI bytes, against
 * QSettings as the reference reader and writer. Each _data slot fills rows that the matching slot
 * fetches with QFETCH. The read and round-trip tests write the same bytes to one file in a
 * temporary directory and require that QSettings reads the same IniEntry there, so both readers
 * must agree on every row. The write tests compare the output byte for byte, and a refused value
 * must come back as an empty optional.
 */
#include "os/system/ini_entry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace kojiban;

// Needed so that QTest::addColumn and QFETCH can store the State enum in a row.
Q_DECLARE_METATYPE(IniEntry::State)

namespace {

// Every row uses this section and key; QSettings addresses the pair as "Settings/Duration".
const QString section = QStringLiteral("Settings");
const QString key = QStringLiteral("Duration");

// What QSettings itself makes of the same file: the judge of what "one plain text" is.
IniEntry asQSettingsReadsIt(const QString &path) {
    // A fresh QSettings on each call reads whatever writeFile last put in the file.
    QSettings settings(path, QSettings::IniFormat);
    const QString name = section + QLatin1Char('/') + key;
    if (!settings.contains(name))
        return {IniEntry::State::Missing, {}};
    const QVariant value = settings.value(name);
    // Any non-string value counts as Foreign: an unquoted "2020-01-01, x" comes back as a string
    // list, and @Invalid(), @Variant and @ByteArray come back as other types.
    if (value.typeId() != QMetaType::QString)
        return {IniEntry::State::Foreign, {}};
    return {IniEntry::State::Text, value.toString()};
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // On failure these checks return from this helper only, but the test is already marked failed.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    // An unreadable file gives empty bytes, which read as Missing, like the "no file content" row.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class IniEntryTest : public QObject {
    Q_OBJECT
private slots:
    // The same file path is reused by every row, and writeFile truncates it each time.
    void init() { QVERIFY(dir.isValid()); }
    void readsAsQSettingsDoes_data();
    void readsAsQSettingsDoes();
    void unknownEscapesAreNotOurs_data();
    void unknownEscapesAreNotOurs();
    void writeChangesOnlyTheEntry_data();
    void writeChangesOnlyTheEntry();
    void writtenValuesReadBackInBoth_data();
    void writtenValuesReadBackInBoth();
    void controlCharactersAreNotWritten_data();
    void controlCharactersAreNotWritten();

private:
    QTemporaryDir dir;
    // The file lives in the temporary directory, which is removed when the test object is
    // destroyed.
    QString file() const { return dir.filePath(QStringLiteral("kojiban.conf")); }
};

void IniEntryTest::readsAsQSettingsDoes_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<IniEntry::State>("state");
    QTest::addColumn<QString>("text");
    using S = IniEntry::State;
    const QString date = QStringLiteral("2026-11-28T23:59:00");
    QTest::newRow("as written") << QByteArray("[Settings]\nDuration=2026-11-28T23:59:00\n")
                                << S::Text << date;
    QTest::newRow("no file content") << QByteArray() << S::Missing << QString();
    QTest::newRow("other section")
        << QByteArray("[Other]\nDuration=2026-11-28\n") << S::Missing << QString();
    QTest::newRow("other key") << QByteArray("[Settings]\nDurations=2026-11-28\n") << S::Missing
                               << QString();
    QTest::newRow("commented out")
        << QByteArray("[Settings]\n;Duration=2026-11-28\n") << S::Missing << QString();
    // The mark right before the section: left in place, it would hide the section.
    QTest::newRow("CRLF, blanks, BOM, comment")
        << QByteArray("\xef\xbb\xbf[ Settings ]\r\n; mine\r\n  Duration = 2026-11-28T23:59:00 "
                      " \r\n")
        << S::Text << date;
    // Surrounding quotes are stripped by both readers, so the quoted date reads the same as the
    // bare one.
    QTest::newRow("quoted") << QByteArray("[Settings]\nDuration=\"2026-11-28T23:59:00\"\n")
                            << S::Text << date;
    // An unquoted " ; kept" is a comment, and the blank before it is dropped from the text.
    QTest::newRow("trailing comment") << QByteArray("[Settings]\nDuration=2026-11-28 ; kept\n")
                                      << S::Text << QStringLiteral("2026-11-28");
    // With a section repeated, the last Duration in the file is the one read.
    QTest::newRow("later one wins")
        << QByteArray("[Settings]\nDuration=2020-01-01\n[Other]\nx=1\n[Settings]\nDuration="
                      "2026-11-28T23:59:00\n")
        << S::Text << date;
    QTest::newRow("escapes") << QByteArray("[Settings]\nDuration=\"a\\\\b\\\"c\\td\"\n") << S::Text
                             << QStringLiteral("a\\b\"c\td");
    // A leading @@ stands for one literal @ and keeps the value from being read as an @ type.
    QTest::newRow("doubled @") << QByteArray("[Settings]\nDuration=@@soon\n") << S::Text
                               << QStringLiteral("@soon");
    QTest::newRow("quoted comma") << QByteArray("[Settings]\nDuration=\"2020-01-01, x\"\n")
                                  << S::Text << QStringLiteral("2020-01-01, x");
    QTest::newRow("empty") << QByteArray("[Settings]\nDuration=\n") << S::Text << QString();
    QTest::newRow("empty quotes") << QByteArray("[Settings]\nDuration=\"\"\n") << S::Text
                                  << QString();
    // Without quotes, the comma makes a list, so the entry is Foreign; the quoted comma above
    // stays text.
    QTest::newRow("list") << QByteArray("[Settings]\nDuration=2020-01-01, x\n") << S::Foreign
                          << QString();
    QTest::newRow("list of blanks")
        << QByteArray("[Settings]\nDuration=,\n") << S::Foreign << QString();
    QTest::newRow("invalid") << QByteArray("[Settings]\nDuration=@Invalid()\n") << S::Foreign
                             << QString();
    QTest::newRow("variant")
        << QByteArray("[Settings]\nDuration=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0\\x1)\n")
        << S::Foreign << QString();
    QTest::newRow("byte array") << QByteArray("[Settings]\nDuration=@ByteArray(2026-11-28)\n")
                                << S::Foreign << QString();
}

// Every row is checked against QSettings too, so the two cannot drift apart unnoticed.
void IniEntryTest::readsAsQSettingsDoes() {
    QFETCH(QByteArray, ini);
    QFETCH(IniEntry::State, state);
    QFETCH(QString, text);
    const IniEntry expected{state, text};
    QCOMPARE(findIniEntry(ini, section, key), expected);
    writeFile(file(), ini);
    QCOMPARE(asQSettingsReadsIt(file()), expected);
}

// Escapes the program never writes: QSettings reads some of them its own way, and a value that
// might mean something else to another reader is left alone rather than rewritten.
void IniEntryTest::unknownEscapesAreNotOurs_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("a letter") << QByteArray("[Settings]\nDuration=2026\\q\n");
    QTest::newRow("a hex escape") << QByteArray("[Settings]\nDuration=\\x41\n");
    QTest::newRow("in quotes") << QByteArray("[Settings]\nDuration=\"a\\0b\"\n");
    // The value ends in a lone backslash with no line end after it.
    QTest::newRow("at the end") << QByteArray("[Settings]\nDuration=2026\\");
}

void IniEntryTest::unknownEscapesAreNotOurs() {
    QFETCH(QByteArray, ini);
    // Only the state is compared, since QSettings gives these escapes meanings of its own.
    QCOMPARE(findIniEntry(ini, section, key).state, IniEntry::State::Foreign);
}

void IniEntryTest::writeChangesOnlyTheEntry_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // From empty bytes, the section and the entry are both created, each on its own line.
    QTest::newRow("new file") << QByteArray() << QByteArray("[Settings]\nDuration=V\n");
    // Only the value and the blanks around "=" change: "Duration = 2020-01-01 ; old" becomes
    // "Duration=V; old", while the other lines and sections stay byte for byte.
    QTest::newRow("replaced, the rest kept")
        << QByteArray("; mine\n[Settings]\nOther = 1\nDuration = 2020-01-01 ; old\n[X]\ny=2\n")
        << QByteArray("; mine\n[Settings]\nOther = 1\nDuration=V; old\n[X]\ny=2\n");
    // The CRLF line end of the replaced line is kept.
    QTest::newRow("CRLF kept") << QByteArray("[Settings]\r\nDuration=2020-01-01\r\n")
                               << QByteArray("[Settings]\r\nDuration=V\r\n");
    // A missing key goes first in its section, right after the header line.
    QTest::newRow("added to its section")
        << QByteArray("[Settings]\nOther=1\n[X]\ny=2\n")
        << QByteArray("[Settings]\nDuration=V\nOther=1\n[X]\ny=2\n");
    QTest::newRow("section without line end")
        << QByteArray("[Settings]") << QByteArray("[Settings]\nDuration=V\n");
    // The last line gets its missing line end, then a blank line and the new section are appended.
    QTest::newRow("section added")
        << QByteArray("[X]\ny=2") << QByteArray("[X]\ny=2\n\n[Settings]\nDuration=V\n");
}

void IniEntryTest::writeChangesOnlyTheEntry() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // Every row here must be accepted, so a refusal fails as a mismatch against the wrapped bytes.
    QCOMPARE(setIniEntry(before, section, key, QStringLiteral("V")), std::optional(after));
}

void IniEntryTest::writtenValuesReadBackInBoth_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("date") << QStringLiteral("2026-12-13T10:11:12");
    QTest::newRow("blanks around") << QStringLiteral(" a b ");
    QTest::newRow("separators") << QStringLiteral("a,b;c=d");
    QTest::newRow("quotes and backslashes") << QStringLiteral("\"a\\b\"");
    QTest::newRow("line breaks") << QStringLiteral("a\nb\rc\td");
    QTest::newRow("at") << QStringLiteral("@Invalid()");
    QTest::newRow("empty") << QString();
}

// Each value is written over an existing "old" entry, then read back by both readers, and finally
// written by QSettings and read back by findIniEntry.
void IniEntryTest::writtenValuesReadBackInBoth() {
    QFETCH(QString, value);
    const std::optional<QByteArray> written =
        setIniEntry(QByteArray("[Settings]\nDuration=old\n"), section, key, value);
    QVERIFY(written);
    const IniEntry expected{IniEntry::State::Text, value};
    QCOMPARE(findIniEntry(*written, section, key), expected);
    writeFile(file(), *written);
    QCOMPARE(asQSettingsReadsIt(file()), expected);

    // And what QSettings writes, we read.
    QFile::remove(file());
    {
        // The braces end QSettings before readFile runs, so its destructor has written the file by
        // then.
        QSettings settings(file(), QSettings::IniFormat);
        settings.setValue(section + QLatin1Char('/') + key, value);
    }
    QCOMPARE(findIniEntry(readFile(file()), section, key), expected);
}

// QSettings writes these as escapes of its own that no other INI reader takes; the value is
// refused instead.
void IniEntryTest::controlCharactersAreNotWritten_data() {
    QTest::addColumn<QString>("value");
    // Each value holds one control character; the rows cover NUL, 0x01, 0x1f and 0x7f.
    QTest::newRow("NUL") << QString(QChar(0));
    QTest::newRow("start of heading") << QStringLiteral("a\x01b");
    QTest::newRow("unit separator") << QStringLiteral("a\x1f");
    QTest::newRow("delete") << QStringLiteral("a\x7f");
}

void IniEntryTest::controlCharactersAreNotWritten() {
    QFETCH(QString, value);
    // An empty optional is how setIniEntry refuses the value.
    QCOMPARE(setIniEntry(QByteArray("[Settings]\nDuration=old\n"), section, key, value),
             std::optional<QByteArray>());
}

// No widgets are needed, so a QCoreApplication-based main is enough.
QTEST_GUILESS_MAIN(IniEntryTest)
#include "test_ini_entry.moc"
