/*
 * Checks the refer-a-friend form through the free helpers and the `Referral` object. The helpers
 * trim blanks, detect and clear prompt text on focus, and refuse typed spaces. `Referral::submit`
 * runs its checks in a fixed order and either shows one refusal box or opens one URL through a
 * `PageOpener`. The fixture pairs a scripted message box and a recording URL opener, so each test
 * inspects both what was refused and what was opened. The URL tests decode the query the way a web
 * form decoder would, to prove that every value arrives unchanged.
 */
#include "closing/referral.h"

#include "doubles/doubles.h"

#include <QTest>

using namespace kojiban;

namespace {

// Refusal texts in the order `submit` checks them: addresses distinct, addresses proper, then
// name, message and friend's name.
const QString distinct = QStringLiteral("Please Enter Distinct Email Addresses");
const QString proper = QStringLiteral("Please Enter Proper Email Address");
const QString nameMissing = QStringLiteral("Please Enter Your Name");
const QString messageMissing = QStringLiteral("Please Enter Your Message");
const QString friendMissing = QStringLiteral("Please Enter Your Friend's Name");

using Parameters = QList<std::pair<QString, QString>>;

// Reads a query the way a web form decoder does.
Parameters formDecoded(const QByteArray &query) {
    Parameters parameters;
    // Splitting on `&` is only correct if `referralUrl` percent-encodes every literal `&` inside a
    // value.
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        // A pair without `=` becomes a name with an empty value.
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // `+` means a space in form encoding, so it is replaced before percent decoding. A literal
        // plus must therefore arrive as `%2B`.
        name.replace('+', ' ');
        value.replace('+', ' ');
        parameters.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
    }
    return parameters;
}

// Members are built in declaration order: `help` needs `urls`, and `referral` needs `messages` and
// `help`. Reordering them would pass references to objects that are not yet constructed.
struct Fixture {
    test::RecordingUrlOpener urls;
    test::ScriptedMessageBoxes messages;
    PageOpener help{urls};
    Referral referral{messages, help};
};

} // namespace

class TestReferral : public QObject {
    Q_OBJECT

private slots:
    void trimming_data();
    void trimming();
    void promptRules_data();
    void promptRules();
    void enteringAndLeavingRestoresThePrompt();
    void typedCharacters_data();
    void typedCharacters();
    void submission_data();
    void submission();
    void urlCarriesEveryValueIntact_data();
    void urlCarriesEveryValueIntact();
    void urlText();
    void untouchedHiddenMessageIsSentWithItsLineBreak();
    void twoClicksOpenTwoIdenticalUrls();
};

void TestReferral::trimming_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blanks both ends") << "  Ann Lee  "
                                      << "Ann Lee";
    QTest::newRow("only blanks") << "   "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    // Only the ASCII space is trimmed. Tabs, line breaks and the no-break space all stay.
    QTest::newRow("tabs stay") << " \tAnn\t "
                               << "\tAnn\t";
    QTest::newRow("line breaks stay") << "Hi\r\n "
                                      << "Hi\r\n";
    QTest::newRow("no-break space stays")
        << QStringLiteral("\u00a0Ann ") << QStringLiteral("\u00a0Ann");
}

void TestReferral::trimming() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(trimSpaces(text), expected);
}

void TestReferral::promptRules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("shows");
    QTest::addColumn<QString>("afterEntering");
    QTest::addColumn<QString>("afterLeaving");

    QTest::newRow("prompt") << prompts::name << prompts::name << true << "" << prompts::name;
    // A prompt still counts with blanks around it, and leaving the field keeps those blanks rather
    // than rewriting the text.
    QTest::newRow("prompt with blanks around")
        << "  Friend's Name " << prompts::friendName << true << ""
        << "  Friend's Name ";
    // The prompt comparison is case-sensitive.
    QTest::newRow("other letter case") << "your name" << prompts::name << false << "your name"
                                       << "your name";
    // Text made only of blanks is not a prompt. Entering leaves it alone, while leaving the field
    // restores the prompt.
    QTest::newRow("only blanks") << "   " << prompts::email << false << "   " << prompts::email;
    QTest::newRow("empty") << "" << prompts::friendEmail << false << "" << prompts::friendEmail;
    // A tab survives trimming, so text that starts with a tab never matches the prompt.
    QTest::newRow("tab before the prompt")
        << "\tYour Name" << prompts::name << false << "\tYour Name"
        << "\tYour Name";
    QTest::newRow("typed text keeps its blanks") << " Ann " << prompts::name << false << " Ann "
                                                 << " Ann ";
    QTest::newRow("another field's prompt")
        << prompts::name << prompts::friendName << false << prompts::name << prompts::name;
    // The initial message, the prompt plus a trailing CR LF, is not treated as a prompt because
    // the line break is not trimmed. Focus changes leave it untouched.
    QTest::newRow("hidden message at creation") << initialMessageText() << prompts::message << false
                                                << initialMessageText() << initialMessageText();
    QTest::newRow("bare message prompt")
        << prompts::message << prompts::message << true << "" << prompts::message;
}

void TestReferral::promptRules() {
    QFETCH(QString, text);
    QFETCH(QString, prompt);
    QFETCH(bool, shows);
    QFETCH(QString, afterEntering);
    QFETCH(QString, afterLeaving);

    QCOMPARE(showsPrompt(text, prompt), shows);
    QCOMPARE(textOnFocusGained(text, prompt), afterEntering);
    QCOMPARE(textOnFocusLost(text, prompt), afterLeaving);
}

void TestReferral::enteringAndLeavingRestoresThePrompt() {
    QCOMPARE(initialMessageText(), QStringLiteral("Your Message\r\n"));
    for (const QString &prompt : {prompts::name, prompts::email, prompts::friendName,
                                  prompts::friendEmail, prompts::message}) {
        const QString entered = textOnFocusGained(prompt, prompt);
        QVERIFY(entered.isEmpty());
        // For every prompt, entering empties the field and leaving the empty field restores that
        // prompt exactly.
        QCOMPARE(textOnFocusLost(entered, prompt), prompt);
    }
}

void TestReferral::typedCharacters_data() {
    QTest::addColumn<QChar>("c");
    QTest::addColumn<bool>("refused");

    // Only the plain space is refused as a typed character. Tab and no-break space are let
    // through.
    QTest::newRow("space") << QChar(u' ') << true;
    QTest::newRow("letter") << QChar(u'a') << false;
    QTest::newRow("at sign") << QChar(u'@') << false;
    QTest::newRow("tab") << QChar(u'\t') << false;
    QTest::newRow("no-break space") << QChar(0x00a0) << false;
}

void TestReferral::typedCharacters() {
    QFETCH(QChar, c);
    QFETCH(bool, refused);
    QCOMPARE(refusesTypedCharacter(c), refused);
}

void TestReferral::submission_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("friendName");
    QTest::addColumn<QString>("friendEmail");
    QTest::addColumn<QString>("refusal"); // empty: the page opens

    const QString ann = QStringLiteral("Ann");
    const QString bob = QStringLiteral("Bob");
    const QString hi = QStringLiteral("Hi");
    const QString a = QStringLiteral("ann@one.example");
    const QString b = QStringLiteral("bob@two.example");

    QTest::newRow("all fine") << ann << a << hi << bob << b << "";
    // The distinct check runs first, on trimmed text, whether or not the values look like
    // addresses.
    QTest::newRow("equal texts, no addresses at all") << ann << "x" << hi << bob << "x" << distinct;
    QTest::newRow("equal after trimming") << ann << "  " + a << hi << bob << a + " " << distinct;
    // The comparison is case-sensitive, so addresses differing only in case count as distinct.
    QTest::newRow("differ only in case") << ann << "Ann@One.example" << hi << bob << a << "";
    QTest::newRow("both fields still prompts")
        << prompts::name << prompts::email << prompts::message << prompts::friendName
        << prompts::friendEmail << proper;
    QTest::newRow("both empty") << ann << "" << hi << bob << "" << distinct;
    QTest::newRow("own address without @") << ann << "ann.one.example" << hi << bob << b << proper;
    QTest::newRow("friend's address without @") << ann << a << hi << bob << "bob.two" << proper;
    QTest::newRow("own address without dot") << ann << "ann@one" << hi << bob << b << proper;
    QTest::newRow("friend's address without dot") << ann << a << hi << bob << "bob@two" << proper;
    // The address check only requires an `@` and a `.` somewhere, in any order.
    QTest::newRow("dot before @, anywhere") << ann << ".@" << hi << bob << "x.y@"
                                            << "";
    // The leading tab survives trimming, so the two addresses count as distinct.
    QTest::newRow("tab-wrapped addresses pass") << ann << "\ta@b.c" << hi << bob << "a@b.c"
                                                << "";
    QTest::newRow("name is the prompt") << prompts::name << a << hi << bob << b << nameMissing;
    QTest::newRow("name only blanks") << "    " << a << hi << bob << b << nameMissing;
    QTest::newRow("name prompt with blanks")
        << " Your Name  " << a << hi << bob << b << nameMissing;
    // Name prompts are matched case-sensitively, so a lower-case prompt is taken as a real name.
    QTest::newRow("name in small letters") << "your name" << a << hi << bob << b << "";
    QTest::newRow("message is the prompt")
        << ann << a << prompts::message << bob << b << messageMissing;
    QTest::newRow("message empty") << ann << a << "" << bob << b << messageMissing;
    // The untouched initial message passes because it differs from the bare prompt.
    QTest::newRow("hidden message untouched") << ann << a << initialMessageText() << bob << b << "";
    QTest::newRow("friend is the prompt")
        << ann << a << hi << prompts::friendName << b << friendMissing;
    QTest::newRow("friend empty") << ann << a << hi << "" << b << friendMissing;

    // Only the first failing check speaks.
    const QString none;
    const QString x = QStringLiteral("x");
    QTest::newRow("equal addresses before everything")
        << none << x << none << none << x << distinct;
    // `x` differs from the friend's address, so the distinct check passes; it then fails the
    // address check before the empty name is looked at.
    QTest::newRow("address before name") << none << x << none << none << a << proper;
    QTest::newRow("name before message") << none << a << none << none << b << nameMissing;
    // With a valid name, the empty message is reported before the empty friend's name.
    QTest::newRow("message before friend") << ann << a << none << none << b << messageMissing;
}

void TestReferral::submission() {
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QString, friendName);
    QFETCH(QString, friendEmail);
    QFETCH(QString, refusal);

    Fixture f;
    f.referral.submit({name, email, message, friendName, friendEmail}, nullptr);

    if (refusal.isEmpty()) {
        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(f.urls.opened.size(), 1);
        // Sent trimmed, as typed otherwise.
        QCOMPARE(f.urls.opened.front().toEncoded(),
                 referralUrl(trimSpaces(name), trimSpaces(email), trimSpaces(message),
                             trimSpaces(friendName), trimSpaces(friendEmail))
                     .toUtf8());
    } else {
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown.front().kind, test::ScriptedMessageBoxes::Kind::Refuse);
        QCOMPARE(f.messages.shown.front().text, refusal);
        QVERIFY(f.urls.opened.isEmpty());
    }
}

void TestReferral::urlCarriesEveryValueIntact_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("friendName");
    QTest::addColumn<QString>("friendEmail");

    // The `&` and `=` inside a name must be encoded, or the decoder would see an extra `taf5`
    // parameter.
    QTest::newRow("parameter smuggled into a name") << "Ann&taf5=someone@else.example"
                                                    << "ann@one.example"
                                                    << "Hi"
                                                    << "Bob"
                                                    << "bob@two.example";
    QTest::newRow("fragment mark") << "Ann"
                                   << "ann@one.example"
                                   << "See #2 and # more"
                                   << "Bob"
                                   << "bob@two.example";
    QTest::newRow("plus signs") << "A+B"
                                << "ann+tag@one.example"
                                << "1+1=2"
                                << "C + D"
                                << "bob@two.example";
    QTest::newRow("line breaks") << "Ann"
                                 << "ann@one.example"
                                 << "Line one\r\nLine two\nend\r"
                                 << "Bob"
                                 << "bob@two.example";
    QTest::newRow("non-ASCII") << QStringLiteral("Zoë 日本") << "zoe@one.example"
                               << QStringLiteral("Grüße – 🙂") << QStringLiteral("Ünal")
                               << "bob@two.example";
    QTest::newRow("percent and query marks") << "100%"
                                             << "ann@one.example"
                                             << "%41%zz?a=b;c"
                                             << "Bob/../x"
                                             << "bob@two.example";
    QTest::newRow("inner blanks and tabs") << "Ann  Lee"
                                           << "ann@one.example"
                                           << "\tHi\t"
                                           << "Bob"
                                           << "bob@two.example";
}

void TestReferral::urlCarriesEveryValueIntact() {
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QString, friendName);
    QFETCH(QString, friendEmail);

    Fixture f;
    f.referral.submit({name, email, message, friendName, friendEmail}, nullptr);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.urls.opened.size(), 1);

    const QUrl url = f.urls.opened.front();
    QVERIFY(url.isValid());
    // A `#` in a value must be encoded, or the rest of the URL would become a fragment.
    QVERIFY(!url.hasFragment());
    QCOMPARE(url.adjusted(QUrl::RemoveQuery).toString(),
             siteRootUrl() + QStringLiteral("/kojiban/ssd.php"));

    // The parameters must appear in this order and this number. The page key and the `taf6` site
    // URL are fixed.
    const Parameters expected{
        {QStringLiteral("page"), QStringLiteral("tuva-refer-a-friend")},
        {QStringLiteral("taf1"), name},
        {QStringLiteral("taf2"), email},
        {QStringLiteral("taf3"), message},
        {QStringLiteral("taf4"), friendName},
        {QStringLiteral("taf5"), friendEmail},
        {QStringLiteral("taf6"), siteRootUrl() + QStringLiteral("/kojiban/")}};
    // Decoding the fully encoded query must give back each typed value exactly, including plus
    // signs, line breaks, non-ASCII text and stray percent signs.
    QCOMPARE(formDecoded(url.query(QUrl::FullyEncoded).toLatin1()), expected);
}

void TestReferral::urlText() {
    // Everything before `&taf6=` is compared literally: space becomes `%20`, `@` becomes `%40`,
    // and `&` becomes `%26`.
    QCOMPARE(referralUrl(QStringLiteral("Ann Lee"), QStringLiteral("ann@one.example"),
                         QStringLiteral("a&b"), QStringLiteral("Bob"),
                         QStringLiteral("bob@two.example"))
                 .section(QStringLiteral("&taf6="), 0, 0),
             siteRootUrl() + QStringLiteral("/kojiban/ssd.php?page=tuva-refer-a-friend"
                                            "&taf1=Ann%20Lee&taf2=ann%40one.example&taf3=a%26b"
                                            "&taf4=Bob&taf5=bob%40two.example"));
    const QString url = referralUrl(QString(), QString(), QString(), QString(), QString());
    // Empty values still produce their parameters. `taf6` is the site root percent-encoded as a
    // whole, with its `/kojiban/` suffix encoded as well.
    QVERIFY(url.endsWith(QStringLiteral("&taf1=&taf2=&taf3=&taf4=&taf5=&taf6=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(siteRootUrl())) +
                         QStringLiteral("%2Fkojiban%2F")));
}

void TestReferral::untouchedHiddenMessageIsSentWithItsLineBreak() {
    Fixture f;
    f.referral.submit({QStringLiteral("Ann"), QStringLiteral("ann@one.example"),
                       initialMessageText(), QStringLiteral("Bob"),
                       QStringLiteral("bob@two.example")},
                      nullptr);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.urls.opened.size(), 1);
    // The CR LF of the initial message is sent as `%0D%0A`.
    QVERIFY(f.urls.opened.front().toEncoded().contains("&taf3=Your%20Message%0D%0A&taf4="));
}

void TestReferral::twoClicksOpenTwoIdenticalUrls() {
    Fixture f;
    const ReferralFields typed{QStringLiteral(" Ann "), QStringLiteral("ann@one.example"),
                               QStringLiteral("Hi"), QStringLiteral("Bob"),
                               QStringLiteral("bob@two.example")};
    f.referral.submit(typed, nullptr);
    // Nothing guards against repeats: each submit opens its own URL, and trimming makes both URLs
    // identical.
    f.referral.submit(typed, nullptr);
    QCOMPARE(f.urls.opened.size(), 2);
    QCOMPARE(f.urls.opened.at(0).toEncoded(), f.urls.opened.at(1).toEncoded());
    QVERIFY(f.messages.shown.isEmpty());
}

QTEST_APPLESS_MAIN(TestReferral)
#include "test_referral.moc"
