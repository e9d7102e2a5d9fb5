/*
 * Holds the rules of the refer-a-friend form apart from its window: the prompt each field shows
 * when empty, the blank-only trimming, the checks that refuse a submission, and the building of
 * the request address. Referral::submit ties them together. It checks the addresses, trims every
 * field, checks the rest, and only then hands the percent-encoded address to the page opener. Any
 * refusal goes to the message boxes and stops the submission.
 */
#include "referral.h"

#include <QUrl>

namespace kojiban {

namespace {

const QLatin1Char space(' ');

QString encoded(const QString &value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// Moves two indices inward past blanks: "  ab " gives first 2 and last 4, so "ab". A text of
// blanks only makes the indices meet and gives an empty text.
QString trimSpaces(const QString &text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == space)
        ++first;
    while (last > first && text.at(last - 1) == space)
        --last;
    return text.mid(first, last - first);
}

QString initialMessageText() {
    return prompts::message + QStringLiteral("\r\n");
}

bool showsPrompt(const QString &text, const QString &prompt) {
    return trimSpaces(text) == prompt;
}

// Entering a field clears it only if it shows its prompt, with surrounding blanks ignored; typed
// text stays as it is.
QString textOnFocusGained(const QString &text, const QString &prompt) {
    return showsPrompt(text, prompt) ? QString() : text;
}

QString textOnFocusLost(const QString &text, const QString &prompt) {
    // Typed text keeps its surrounding blanks; the submission trims them.
    return trimSpaces(text).isEmpty() ? prompt : text;
}

bool refusesTypedCharacter(QChar c) {
    return c == space;
}

std::optional<QString> addressRefusal(const QString &email, const QString &friendEmail) {
    const QString mine = trimSpaces(email);
    const QString theirs = trimSpaces(friendEmail);
    // Equal texts are refused before anyone asks whether they are addresses at all.
    if (mine == theirs)
        return QStringLiteral("Please Enter Distinct Email Addresses");
    const QString improper = QStringLiteral("Please Enter Proper Email Address");
    if (!mine.contains(QLatin1Char('@')) || !theirs.contains(QLatin1Char('@')))
        return improper;
    if (!mine.contains(QLatin1Char('.')) || !theirs.contains(QLatin1Char('.')))
        return improper;
    return std::nullopt;
}

std::optional<QString> contentRefusal(const QString &name, const QString &message,
                                      const QString &friendName) {
    if (name.isEmpty() || name == prompts::name)
        return QStringLiteral("Please Enter Your Name");
    if (message.isEmpty() || message == prompts::message)
        return QStringLiteral("Please Enter Your Message");
    if (friendName.isEmpty() || friendName == prompts::friendName)
        return QStringLiteral("Please Enter Your Friend's Name");
    return std::nullopt;
}

QString referralUrl(const QString &name, const QString &email, const QString &message,
                    const QString &friendName, const QString &friendEmail) {
    return siteRootUrl() + QStringLiteral("/kojiban/ssd.php?page=tuva-refer-a-friend") +
           QStringLiteral("&taf1=") + encoded(name) + QStringLiteral("&taf2=") + encoded(email) +
           QStringLiteral("&taf3=") + encoded(message) + QStringLiteral("&taf4=") +
           encoded(friendName) + QStringLiteral("&taf5=") + encoded(friendEmail) +
           QStringLiteral("&taf6=") + encoded(siteRootUrl() + QStringLiteral("/kojiban/"));
}

Referral::Referral(MessageBoxes &messages, PageOpener &pages)
    : messages_(messages)
    , pages_(pages) {}

// The address checks trim for themselves, so they get the typed texts; the other checks and the
// request address get the trimmed copies.
void Referral::submit(const ReferralFields &typed, QWidget *owner) {
    if (const auto refusal = addressRefusal(typed.email, typed.friendEmail)) {
        messages_.refuse(owner, *refusal);
        return;
    }
    const ReferralFields trimmed{trimSpaces(typed.name), trimSpaces(typed.email),
                                 trimSpaces(typed.message), trimSpaces(typed.friendName),
                                 trimSpaces(typed.friendEmail)};
    if (const auto refusal = contentRefusal(trimmed.name, trimmed.message, trimmed.friendName)) {
        messages_.refuse(owner, *refusal);
        return;
    }
    const QString url = referralUrl(trimmed.name, trimmed.email, trimmed.message,
                                    trimmed.friendName, trimmed.friendEmail);
    pages_.openUrl(QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode));
}

} // namespace kojiban
