#pragma once

#include "links/page_catalogue.h"
#include "os/message_boxes.h"

#include <QChar>
#include <QString>

#include <optional>

namespace kojiban {

// Removes leading and trailing blanks (code 32) only; tabs and line breaks stay.
QString trimSpaces(const QString &text);

// What each referral field shows while nothing has been entered.
namespace prompts {
inline const QString name = QStringLiteral("Your Name");
inline const QString email = QStringLiteral("Your Email Address");
inline const QString friendName = QStringLiteral("Friend's Name");
inline const QString friendEmail = QStringLiteral("Friend's Email Address");
inline const QString message = QStringLiteral("Your Message");
} // namespace prompts

// The hidden message field's first text. Its line break keeps it from counting as the prompt, so
// an untouched field is sent rather than refused.
QString initialMessageText();

bool showsPrompt(const QString &text, const QString &prompt);
QString textOnFocusGained(const QString &text, const QString &prompt);
QString textOnFocusLost(const QString &text, const QString &prompt);

// Typed into an e-mail field; pasted text is not examined.
bool refusesTypedCharacter(QChar c);
inline const QString spaceInEmailMessage = QStringLiteral("Email Address Cannot Contain Space");

// The five field texts as they stand, untrimmed.
struct ReferralFields {
    QString name;
    QString email;
    QString message;
    QString friendName;
    QString friendEmail;
};

// The e-mail checks, in order, on trimmed texts: the first refusal, or nothing.
std::optional<QString> addressRefusal(const QString &email, const QString &friendEmail);
// The checks of the other fields, in order, on trimmed texts: the first refusal, or nothing.
std::optional<QString> contentRefusal(const QString &name, const QString &message,
                                      const QString &friendName);

// Every value is percent-encoded, so no text typed into the form can add, change or cut off a
// parameter of the request.
QString referralUrl(const QString &name, const QString &email, const QString &message,
                    const QString &friendName, const QString &friendEmail);

// The refer-a-friend form's button: the only way to send a referral, and it always checks first.
class Referral {
public:
    Referral(MessageBoxes &messages, PageOpener &pages);

    // Trims the texts, checks the addresses, then the other fields, and only then hands the
    // referral to the browser. A refusal's box belongs to `owner`, the window of the form.
    void submit(const ReferralFields &typed, QWidget *owner);

private:
    MessageBoxes &messages_;
    PageOpener &pages_;
};

} // namespace kojiban
