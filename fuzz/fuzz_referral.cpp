// Five arbitrary field texts through the prompt rules, the checks and the referral URL. Input:
// the texts of name, e-mail, message, friend's name and friend's e-mail in UTF-8, separated by
// the byte 0xFF (which UTF-8 never uses).

#include "closing/referral.h"
#include "doubles/doubles.h"
#include "links/page_catalogue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace kojiban;

namespace {

// Aborting makes libFuzzer keep the input as a crash, and the message names the property that
// failed.
void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_referral: %s\n", what);
        std::abort();
    }
}

// Accepts both letter cases; -1 lets the caller reject anything that is not a hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Form decoding as a web server does it: '+' is a blank, %XY a byte, the bytes UTF-8. A stray
// '%' means the URL is broken.
QString formDecoded(const QByteArray &value) {
    QByteArray bytes;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '+') {
            bytes.append(' ');
        } else if (c == '%') {
            // Two bytes must follow the '%'. For "a%4" (size 3, i = 1), 3 < 3 fails, so a
            // truncated escape aborts instead of reading past the end.
            check(i + 2 < value.size(), "'%' too near the end of a value");
            const int high = hexValue(value.at(i + 1));
            const int low = hexValue(value.at(i + 2));
            check(high >= 0 && low >= 0, "'%' not followed by two hex digits");
            // Two digits make one byte, for example "%C3" gives 12 * 16 + 3 = 195. The bytes are
            // only read as UTF-8 once the whole value is collected.
            bytes.append(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            bytes.append(c);
        }
    }
    return QString::fromUtf8(bytes);
}

// The parameters of the referral request as the site receives them, in order.
QList<std::pair<QByteArray, QString>> receivedParameters(const QByteArray &url) {
    const QByteArray start = (siteRootUrl() + QStringLiteral("/kojiban/ssd.php?")).toUtf8();
    check(url.startsWith(start), "the URL does not lead to the site's page script");
    // Only bytes 0x21 to 0x7E pass, so blanks, controls and non-ASCII in the values must reach the
    // URL escaped.
    for (const char c : url)
        check(c > ' ' && c < 0x7f, "the URL carries a blank, a control or a non-ASCII byte");
    check(!url.contains('#'), "the URL carries a fragment");
    QList<std::pair<QByteArray, QString>> parameters;
    // Splitting on every '&' means an unescaped '&' inside a value adds a parameter and fails the
    // count of seven in checkReceived.
    for (const QByteArray &pair : url.mid(start.size()).split('&')) {
        const qsizetype equals = pair.indexOf('=');
        // indexOf finds the first '=', so -1 (no '=') and 0 (empty name) both fail, and any later
        // '=' stays in the value.
        check(equals > 0, "a parameter without a name");
        parameters.append({pair.left(equals), formDecoded(pair.mid(equals + 1))});
    }
    return parameters;
}

void checkReceived(const QByteArray &url, const std::array<QString, 5> &values) {
    const auto parameters = receivedParameters(url);
    const std::array<QByteArray, 7> names = {"page", "taf1", "taf2", "taf3",
                                             "taf4", "taf5", "taf6"};
    check(parameters.size() == 7, "not exactly seven parameters");
    for (std::size_t i = 0; i < names.size(); ++i)
        check(parameters.at(i).first == names[i], "parameters out of order or misnamed");
    // The first parameter names the page, and taf1 to taf5 must equal name, e-mail, message,
    // friend's name and friend's e-mail in that order.
    check(parameters.at(0).second == QStringLiteral("tuva-refer-a-friend"), "wrong page");
    for (std::size_t i = 0; i < values.size(); ++i)
        check(parameters.at(i + 1).second == values[i], "a value arrives changed");
    check(parameters.at(6).second == siteRootUrl() + QStringLiteral("/kojiban/"),
          "taf6 is not the product's page");
}

// Holds for any text and prompt: leaving a field is idempotent and never leaves it blank. Entering
// a field either empties it or keeps it, and doing either twice changes nothing more.
void checkPromptRules(const QString &typed, const QString &prompt) {
    const QString left = textOnFocusLost(typed, prompt);
    check(textOnFocusLost(left, prompt) == left, "leaving a field twice changes it");
    check(!trimSpaces(left).isEmpty(), "a field left blank shows no prompt");
    if (!trimSpaces(typed).isEmpty())
        check(left == typed, "leaving a field changes what was typed");
    const QString entered = textOnFocusGained(left, prompt);
    check(entered.isEmpty() || entered == left, "entering a field changes typed text");
    check(textOnFocusGained(entered, prompt) == entered, "entering a field twice changes it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::array<QString, 5> typed;
    std::size_t field = 0;
    std::size_t begin = 0;
    // Running to i == size closes the last field at the end of the input. Splitting stops after
    // five fields, so further 0xFF bytes stay inside the fifth. With fewer separators the later
    // fields stay empty: "a", 0xFF, "b" gives "a", "b", "", "", "".
    for (std::size_t i = 0; i <= size && field < typed.size(); ++i) {
        if (i == size || data[i] == 0xff) {
            typed[field++] = QString::fromUtf8(reinterpret_cast<const char *>(data + begin),
                                               static_cast<qsizetype>(i - begin));
            begin = i + 1;
        }
    }

    // What each field holds once the user has typed into it and moved on.
    const std::array<QString, 5> prompt = {prompts::name, prompts::email, prompts::message,
                                           prompts::friendName, prompts::friendEmail};
    std::array<QString, 5> shown;
    std::array<QString, 5> trimmed;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        checkPromptRules(typed[i], prompt[i]);
        // shown is what the form holds after focus leaves the field, trimmed is what the checks
        // and the URL see.
        shown[i] = textOnFocusLost(typed[i], prompt[i]);
        trimmed[i] = trimSpaces(shown[i]);
        check(!trimmed[i].startsWith(QLatin1Char(' ')) && !trimmed[i].endsWith(QLatin1Char(' ')),
              "trimming leaves a blank at an end");
    }

    // Address checks come first and get the untrimmed texts, while the content checks get trimmed
    // ones. The button further down must report whichever refusal this order finds first.
    std::optional<QString> refusal = addressRefusal(shown[1], shown[4]);
    if (!refusal)
        refusal = contentRefusal(trimmed[0], trimmed[2], trimmed[3]);

    if (!refusal) {
        // Only a form that passes every check may be sent.
        check(trimmed[1] != trimmed[4], "equal addresses were accepted");
        for (const QString &address : {trimmed[1], trimmed[4]})
            check(address.contains(QLatin1Char('@')) && address.contains(QLatin1Char('.')),
                  "an address without '@' or '.' was accepted");
        check(!trimmed[0].isEmpty() && trimmed[0] != prompts::name, "no name was accepted");
        check(!trimmed[2].isEmpty() && trimmed[2] != prompts::message, "no message accepted");
        check(!trimmed[3].isEmpty() && trimmed[3] != prompts::friendName,
              "no friend's name was accepted");
        // Decoded straight from the returned string, the URL must give back the trimmed values
        // unchanged.
        const QString url = referralUrl(trimmed[0], trimmed[1], trimmed[2], trimmed[3], trimmed[4]);
        checkReceived(url.toUtf8(), trimmed);
    }

    // The same form through the referral button: one refusal, or one page handed over, and
    // what the browser receives decodes to the same values.
    test::ScriptedMessageBoxes messages;
    test::RecordingUrlOpener urls;
    PageOpener help(urls);
    Referral referral(messages, help);
    // The button gets the shown texts, not the trimmed ones, so any trimming must happen inside
    // submit.
    referral.submit({shown[0], shown[1], shown[2], shown[3], shown[4]}, nullptr);
    if (refusal) {
        // Exactly one box with the same text as the direct checks, so the button keeps their
        // order.
        check(messages.shown.size() == 1 && messages.shown.at(0).text == *refusal,
              "the button does not show the first refusal");
        check(urls.opened.isEmpty(), "a refused form was sent");
    } else {
        check(messages.shown.isEmpty(), "a message for a form that passes");
        check(urls.opened.size() == 1, "a passing form was not sent exactly once");
        check(urls.opened.at(0).isValid(), "the URL handed over is not valid");
        // toEncoded gives the bytes the browser is handed, so the escaping is checked as it leaves
        // the program.
        checkReceived(urls.opened.at(0).toEncoded(), trimmed);
    }
    // libFuzzer expects 0 from every run; failures are reported by aborting instead.
    return 0;
}
