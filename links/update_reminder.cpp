#include "update_reminder.h"

#include "links/reminder_date.h"

namespace kojiban {

namespace {

const QString section = QStringLiteral("Settings");
const QString key = QStringLiteral("Duration");

bool rememberNow(SettingsStore &settings, const Clock &clock) {
    return settings.write(section, key, formatReminderDate(clock.localNow()));
}

} // namespace

void UpdateReminder(SettingsStore &settings, const Clock &clock, MessageBoxes &messages,
                    modHelp &help) {
    // An unreadable store must not be overwritten by a fresh date.
    const std::optional<QString> stored = settings.read(section, key);
    if (!stored)
        return;
    if (stored->isEmpty()) {
        rememberNow(settings, clock);
        return;
    }
    // An entry we cannot read stays as it is, and so does the user's start-up.
    const std::optional<QDateTime> last = parseReminderDate(*stored);
    if (!last)
        return;
    if (!reminderDue(calendarDaysFromTo(clock.localNow().date(), last->date())))
        return;

    const bool check = messages.ask(reminderQuestion);
    // The date is taken after the answer, and a page opens only once the date is safely stored.
    if (!rememberNow(settings, clock))
        return;
    if (check)
        help.OpenDownloadWebPage();
}

} // namespace kojiban
